#include "view/production/map_cutter.h"

#include <QImage>
#include <cmath>
#include <cstdio>

#include "rastermap/image/dib.h"
#include "rastermap/image_draw/dib_draw.h"
#include "rastermap/map_draw/map_drawer.h"
#include "rastermap/map/map_texts.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"
#include "tebin/res/string_ids_shown.h"
#include "tebin/gdi/device_context.h"
#include "tebin/gdi/objects.h"

namespace tebin {

void CCutBitmapsDlg::DoDataExchange(DataExchange& dx) {
  dx.Text(kFileName, file_name, 70);
  dx.Path(kFolder, folder, 150);
  dx.Int(kOffsetX, offset_x, 0, 30000);
  dx.Int(kOffsetY, offset_y, 0, 30000);
  dx.Int(kWidth, width, 0, 30000);
  dx.Int(kHeight, height, 1, 30000);
  dx.Int(kScale, scale, 1, 2000000000);
  dx.Int(kFirstNumber, first_number, 1, 10000);
  dx.Check(kNetwork, network);
  dx.Check(kHoles, holes);
  dx.Check(kOverwrite, overwrite);
  dx.Check(kStructuresOnly, structures_only);
}

CutGrid PlanCut(const PixelBox& area, const CutParams& params) {
  CutGrid g;
  g.tile_width = params.width * static_cast<double>(params.scale) * 0.0001;
  g.tile_height = params.height * static_cast<double>(params.scale) * 0.0001;
  if (!(g.tile_width > 0) || !(g.tile_height > 0) || area.right <= area.left || area.bottom <= area.top) return g;
  g.columns = static_cast<int64_t>(std::ceil((area.right - area.left) / g.tile_width));
  g.rows = static_cast<int64_t>(std::ceil((area.bottom - area.top) / g.tile_height));
  return g;
}

namespace {

// Draws one tile from the set at the cut's scale into an 8-bit DIB of the
// set's palette, white where no map lies.
PackedDib DrawTile(CTebinMap* map, double x, double y, double w, double h, int pw, int ph, int32_t scale,
                   const Palette& palette) {
  gdi::Bitmap bitmap = gdi::Bitmap::Create(pw, ph);
  bitmap.image()->fill(Qt::white);
  {
    gdi::DeviceContext dc(bitmap.image());
    DrawMap(map, &dc, 0, 0, pw, ph, x, y, w, h, scale);
    dc.Flush();
  }
  CDibDraw converter;
  return converter.BitmapToDib(bitmap, &palette, nullptr);
}

}  // namespace

CutResult CutMaps(CTebinMap* map, const PixelBox& area, const CutParams& params,
                  const std::function<bool(const std::string&)>& progress) {
  CutResult result;
  const CutGrid grid = PlanCut(area, params);
  if (!map || !map->is_open() || grid.columns <= 0 || grid.rows <= 0) return result;
  const MapSetHeader& h = map->GetSetHeader();
  const Palette palette = map->areas().empty() ? Palette(256) : map->areas().front().palette;
  const double to_pixels = 10000.0 / params.scale;
  for (int64_t r = 0; r < grid.rows && !result.cancelled; ++r) {
    for (int64_t c = 0; c < grid.columns && !result.cancelled; ++c) {
      const double x = area.left + c * grid.tile_width;
      const double y = area.top + r * grid.tile_height;
      const double w = std::min(grid.tile_width, area.right - x);
      const double hgt = std::min(grid.tile_height, area.bottom - y);
      const int pw = static_cast<int>(w * to_pixels);
      const int ph = static_cast<int>(hgt * to_pixels);
      if (pw <= 1 || ph <= 1) continue;
      char name[64];
      std::snprintf(name, sizeof name, "%lu_%lu.teb", static_cast<unsigned long>(c + params.offset_x),
                    static_cast<unsigned long>(r + params.offset_y));
      if (progress && !progress(FillPlaceholders(
                          LoadResString(res::kStrCuttingMap, "E' IN CORSO IL TAGLIO DELLA MAPPA :%s"), {name})))
        result.cancelled = true;
      const std::string path = JoinPath(params.folder, name);
      const bool exists = map->env()->FileExists(path);
      if (!params.structures_only && (params.overwrite || !exists)) {
        const PackedDib dib = DrawTile(map, x, y, w, hgt, pw, ph, params.scale, palette);
        CDib writer(map->env());
        if (dib.empty() || writer.SaveDib(dib, path, CDib::kRmCoded) == 0) {
          result.ok = false;
          result.error = CannotWriteImageText(path);
          return result;
        }
      }
      AppendedMap m;
      m.name = name;
      m.box = PixelBox{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + w) - 1,
                       static_cast<int32_t>(y + hgt) - 1};
      m.geo.west = h.nw_lon + static_cast<int32_t>((m.box.left - h.origin_x) * h.ratio_x);
      m.geo.east = h.nw_lon + static_cast<int32_t>((m.box.right - h.origin_x) * h.ratio_x);
      m.geo.north = h.nw_lat - static_cast<int32_t>((m.box.top - h.origin_y) * h.ratio_y);
      m.geo.south = h.nw_lat - static_cast<int32_t>((m.box.bottom - h.origin_y) * h.ratio_y);
      m.width = static_cast<int16_t>(std::min(pw, 32767));
      m.height = static_cast<int16_t>(std::min(ph, 32767));
      m.scale = static_cast<uint32_t>(params.scale);
      result.maps.push_back(std::move(m));
    }
  }
  if (!result.maps.empty() && map->AppendMaps(result.maps, true) != kMapOk) {
    result.ok = false;
    result.error = map->error_text();
    // Not every failure of the area rewrite leaves a text behind.
    if (result.error.empty()) result.error = DiskProblemText();
  }
  return result;
}

}  // namespace tebin
