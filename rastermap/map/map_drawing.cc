// Drawing a map set and its image cache.
//
// A request (device rectangle, map rectangle, zoom) is clipped to the set,
// split along area boundaries, and drawn area by area: in each spot the map
// whose scale is nearest the zoom, piece by piece, each piece's destination
// then excluded from the clip so that the final hole fill only reaches the
// places no map covers. A map's box [left, right] is inclusive, so it covers
// the continuous span [left, right + 1) of map units.
//
// Cached images are charged to the set's own budget ([MEMORY]
// SpaceForBitmaps); loading past the budget trims the cache to half of it
// in map order, keeping the image just loaded.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "rastermap/image/dib.h"
#include "rastermap/image/gif.h"
#include "rastermap/map/map_texts.h"
#include "rastermap/map/tebin_map.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "tebin/core/paths.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/string_ids_shown.h"
#include "foundation/util/text_utils.h"

namespace tebin {

namespace {

// LoadTile's limit on a tile file, 67,108,864 bytes. A larger file is passed over as if that
// folder lacked it.
constexpr uint64_t kMaxTileFileBytes = uint64_t{64} << 20;
// Bounds DrawSplit's recursion and so its stack use: a request nested deeper returns kMapOk
// undrawn.
constexpr int kMaxSplitDepth = 4096;

// The conversion's own result is not checked. Starting from 0 gives callers a defined value even
// if nothing is stored.
int32_t TruncInt(double v) {
  int32_t out = 0;
  proj::TruncToInt32(v, &out);
  return out;
}

// A DIB with a negative height stores its rows top-down, so -256 is reported as 256. On failure *w
// and *h stay untouched.
bool ImageSize(const PackedDib& dib, int* w, int* h) {
  BitmapInfoHeader hdr;
  if (!DecodeInfoHeader(dib.data(), dib.size(), &hdr)) return false;
  *w = hdr.width;
  *h = hdr.height < 0 ? -hdr.height : hdr.height;
  return true;
}

// The source rectangle cut to an image of w x h.
ImageRect ClampToImage(ImageRect r, int w, int h) {
  // The far edges are taken before the origin moves, since clamping r.x first would shift the end.
  // With x = -10, width = 50 and w = 256, x2 is 40, x becomes 0 and the width 40.
  const int32_t x2 = std::clamp(r.x + r.width, 0, w);
  const int32_t y2 = std::clamp(r.y + r.height, 0, h);
  r.x = std::clamp(r.x, 0, w);
  r.y = std::clamp(r.y, 0, h);
  // A rectangle wholly outside ends up empty: x = 300, width = 20 in a 256-wide image puts both
  // edges at 256. Callers test for width and height above 0 before drawing.
  r.width = std::max(0, x2 - r.x);
  r.height = std::max(0, y2 - r.y);
  return r;
}

}  // namespace

// Finds the half-open interval [scales_[i], scales_[i + 1]) that holds the zoom, which needs
// scales_ in ascending order. With 10000, 25000 and 50000, a zoom of 30000 gives 25000; a zoom in
// none of the intervals gets the last entry.
void CTebinMap::ChooseScaleClass(double zoom) {
  if (scales_.empty()) {
    scale_class_ = 0;
    return;
  }
  scale_class_ = scales_.back();
  for (size_t i = 0; i + 1 < scales_.size(); ++i) {
    if (scales_[i] <= zoom && zoom < scales_[i + 1]) {
      scale_class_ = scales_[i];
      break;
    }
  }
}

// The map rectangle is in map units and the device one in pixels, with 10000 / zoom pixels to a
// unit: at zoom 20000, 100 units take 50 pixels. A map that cannot be drawn does not stop the
// others unless memory ran out; the first such failure is reported at the end.
int CTebinMap::DrawMap(MapCanvas* canvas, int dx, int dy, int dw, int dh, double mx, double my, double mw,
                       double mh, double zoom) {
  // Written as !(zoom > 0) so that NaN is refused too. This return comes before Begin, so no End
  // is owed.
  if (!canvas || !(zoom > 0) || !std::isfinite(zoom)) return kMapBadData;
  // Set for the length of this call: the drawing helpers below reach the canvas through this
  // member, and it is null again on return.
  canvas_ = canvas;
  canvas->Begin();
  if (zoom != zoom_) {
    ChooseScaleClass(zoom);
    zoom_ = zoom;
  }
  request_.device = {dx, dy, dw, dh};
  request_.x = mx;
  request_.y = my;
  request_.w = mw;
  request_.h = mh;
  // Numbers the draws. LoadAndDrawMap and LoadAndDrawTile stamp the maps they handle with it,
  // which tells the maps of this request from those of earlier ones.
  ++counter_;
  header_.current_projection = 0;
  failures_.clear();

  int result = kMapOk;
  if (!maps_shown_ || !open_) {
    canvas->FillWhite(request_.device);
  } else if (draw_mode_ == DrawMode::kSimple) {
    const Request& r = request_;
    // Simple mode goes through the maps in index order without excluding anything from the clip,
    // so where boxes overlap the later map is painted over the earlier one.
    for (int i = 0; i < header_.total_maps && result == kMapOk; ++i) {
      const MapEntry& m = maps_[static_cast<size_t>(i)];
      const double x1 = std::max<double>(r.x, m.box.left), y1 = std::max<double>(r.y, m.box.top);
      const double x2 = std::min<double>(r.x + r.w, m.box.right + 1.0);
      const double y2 = std::min<double>(r.y + r.h, m.box.bottom + 1.0);
      // Drops maps outside the request, whose difference is negative, along with slivers under a
      // tenth of a unit.
      if (x2 - x1 < 0.1 || y2 - y1 < 0.1) continue;
      // f is image pixels per map unit, g device pixels per map unit. For a map of scale 25000 at
      // zoom 50000 they are 0.4 and 0.2, so 1000 units read 400 image pixels and fill 200 on the
      // device.
      const double f = 10000.0 / m.scale, g = 10000.0 / zoom;
      const int32_t sx = TruncInt((x1 - m.box.left) * f), sy = TruncInt((y1 - m.box.top) * f);
      // Sizes are differences of truncated edges, not truncated lengths, so neighbouring pieces
      // share an edge. With f = 0.4, units 3 to 8 give edges 1 and 3, and a piece starting at unit
      // 8 begins at pixel 3.
      const ImageRect src{sx, sy, TruncInt((x2 - m.box.left) * f) - sx, TruncInt((y2 - m.box.top) * f) - sy};
      const int32_t ex = TruncInt((x1 - r.x) * g) + r.device.x, ey = TruncInt((y1 - r.y) * g) + r.device.y;
      const DeviceRect dst{ex, ey, TruncInt((x2 - r.x) * g) + r.device.x - ex, TruncInt((y2 - r.y) * g) + r.device.y - ey};
      const int res = LoadAndDrawMap(i, m.record.area, src, dst);
      if (res != kMapOk && !DrawAround(i, res)) result = res;
    }
  } else {
    // Clip to the set's pixel extent.
    Request r = request_;
    const double g = 10000.0 / zoom;
    // Cutting the near side moves the device rectangle by the same distance. At zoom 20000, a
    // request starting 100 units before the origin loses 100 units of width, and its device
    // rectangle starts 50 pixels later and is 50 narrower.
    if (r.x < header_.origin_x) {
      const double d = header_.origin_x - r.x;
      const int32_t dd = TruncInt(d * g);
      r.device.x += dd;
      r.device.width -= dd;
      r.w -= d;
      r.x = header_.origin_x;
    }
    if (r.y < header_.origin_y) {
      const double d = header_.origin_y - r.y;
      const int32_t dd = TruncInt(d * g);
      r.device.y += dd;
      r.device.height -= dd;
      r.h -= d;
      r.y = header_.origin_y;
    }
    // max_right is inclusive, hence the - 1 and + 1. With r.x = 0, r.w = 1500 and max_right = 999
    // the width becomes 1000. This must follow the left cut, as it works from the new r.x.
    if (r.x + r.w - 1 > header_.max_right) {
      r.w = header_.max_right - r.x + 1;
      r.device.width = TruncInt(std::floor(r.w * g + 0.5));
    }
    if (r.y + r.h - 1 > header_.max_bottom) {
      r.h = header_.max_bottom - r.y + 1;
      r.device.height = TruncInt(std::floor(r.h * g + 0.5));
    }
    // A request lying wholly beyond the set has a zero or negative size by now and draws nothing,
    // with kMapOk.
    if (r.w > 0 && r.h > 0 && r.device.width > 0 && r.device.height > 0) result = DrawSplit(r);
  }
  // Reached with failures that were drawn around. Later ones may have overwritten the error state,
  // so the first one's text, map and disk are put back.
  if (result == kMapOk && !failures_.empty()) {
    const MapImageFailure& first = failures_.front();
    missing_map_ = first.code == kMapImageMissing ? first.map : -1;
    missing_disk_ = first.disk;
    SetError(first.code, first.text);
    result = first.code;
  }
  // Errors during drawing come through here as well, so Begin is matched by End and the canvas
  // pointer does not outlive the call.
  canvas->End();
  canvas_ = nullptr;
  return result;
}

// Cuts the request where a neighbouring area (by left edge, then by top
// edge) should take over, draws the far part first, then the rest in the
// area under its top-left corner.
int CTebinMap::DrawSplit(const Request& req) {
  static thread_local int depth = 0;
  if (depth > kMaxSplitDepth) return kMapOk;
  // The destructor lowers the count on the error returns too. Otherwise later draws on this thread
  // would start with part of the depth used up.
  struct DepthGuard {
    DepthGuard() { ++depth; }
    ~DepthGuard() { --depth; }
  } guard;

  // A working copy: split_off shortens it to the near part while its top-left corner stays put.
  Request r = req;
  const double z = zoom_;
  const double g = 10000.0 / z;
  const int ai = FindAreaAt(TruncInt(r.x), TruncInt(r.y), z);
  if (ai < 0) return kMapOk;  // nothing of the set lies here
  const MapArea& a = areas_[static_cast<size_t>(ai)];

  // One axis: `order` by the edge, `lo`/`hi` the area's edges along it,
  // `olo`/`ohi` across it.
  auto find_cut = [&](bool horizontal, double* cut) {
    // The search starts just after this area's own place in the order, so it looks at areas that
    // come later along the axis.
    const std::vector<uint16_t>& order = horizontal ? left_order_ : top_order_;
    const size_t pos = horizontal ? a.left_order_pos : a.top_order_pos;
    const double start = horizontal ? r.x : r.y;
    // The last unit inside the request, inclusive like the box edges it is compared with.
    const double end = start + (horizontal ? r.w : r.h) - 1;
    const double across = horizontal ? r.y : r.x;
    const double across_len = horizontal ? r.h : r.w;
    const double a_far = horizontal ? a.box.right : a.box.bottom;
    for (size_t k = pos + 1; k < order.size(); ++k) {
      const MapArea& b = areas_[order[k]];
      const double b_near = horizontal ? b.box.left : b.box.top;
      if (b_near > a_far || b_near > end || b_near <= start) {
        // The area ends before the next one begins and before the request does. Cutting at its far
        // edge lets the remainder look up its own area.
        if (a_far < b_near && a_far < end) {
          *cut = a_far;
          return true;
        }
        return false;
      }
      const double b_lo = horizontal ? b.box.top : b.box.left;
      const double b_hi = horizontal ? b.box.bottom : b.box.right;
      // True when b's extent across the axis overlaps the request's: its near edge lies inside,
      // its far edge does, or it spans the whole.
      const bool meets = (b_lo >= across && b_lo < across + across_len) ||
                         (b_hi >= across && b_hi < across + across_len) ||
                         (b_lo <= across && b_hi >= across + across_len);
      // A neighbour takes over if its min_scale is strictly nearer the zoom. At zoom 50000 an area
      // of 25000 yields to one of 40000 (10000 against 25000), but not to one of 100000; a tie
      // keeps the current area.
      if (meets && std::fabs(b.min_scale - z) < std::fabs(a.min_scale - z)) {
        *cut = b_near;
        return true;
      }
    }
    // No later area called for a cut, but the request still runs past this one.
    if (a_far < end) {
      *cut = a_far;
      return true;
    }
    return false;
  };

  // Draws the part of `r` past `cut` along one axis as a request of its own
  // and keeps the near part in `r`.
  auto split_off = [&](bool horizontal, double cut) {
    const double start = horizontal ? r.x : r.y;
    double& length = horizontal ? r.w : r.h;
    // For a cut at the area's far edge: start 100, cut 399 and length 500 keep 300 units, and the
    // far part starts at 400 with 200.
    const double keep = cut - start + 1;
    // A cut that leaves one side empty is ignored. Both parts are therefore shorter than the
    // request, which keeps the recursion shrinking.
    if (keep <= 0 || keep >= length) return kMapOk;
    // Truncated once and used both as the near part's device size and as the far part's offset, so
    // the two meet without gap or overlap.
    const int32_t dev = TruncInt(keep * g);
    Request far = r;
    (horizontal ? far.x : far.y) = start + keep;
    (horizontal ? far.w : far.h) = length - keep;
    (horizontal ? far.device.x : far.device.y) += dev;
    (horizontal ? far.device.width : far.device.height) -= dev;
    const int res = DrawSplit(far);
    if (res != kMapOk) return res;
    length = keep;
    (horizontal ? r.device.width : r.device.height) = dev;
    return kMapOk;
  };
  // The second pass works on the near part left by the first, so the vertical cut applies to the
  // narrowed width.
  for (const bool horizontal : {true, false}) {
    double cut = 0;
    if (!find_cut(horizontal, &cut)) continue;
    const int res = split_off(horizontal, cut);
    if (res != kMapOk) return res;
  }
  // Both cuts kept the top-left corner, so the area found for it still applies.
  return DrawInArea(r, ai);
}

// Sweeps the request in rows. Within a row x jumps to the end of each piece; the next row starts
// at the nearest bottom edge met, so a taller map is drawn in several strips.
int CTebinMap::DrawInArea(const Request& r, int ai) {
  const MapArea& a = areas_[static_cast<size_t>(ai)];
  if (a.columns == 0 || a.rows == 0) return kMapOk;
  const double z = zoom_;
  const double g = 10000.0 / z;
  const double xr = r.x + r.w;
  const double yb = r.y + r.h;
  // maps_ and cache_ are indexed one past the real maps here: that spare entry stands for the
  // holes.
  const size_t hole = header_.total_maps;
  bool made_hole = false;

  double y = r.y;
  while (y < yb) {
    double x = r.x;
    double next_y = yb;
    while (x < xr) {
      const int32_t px = static_cast<int32_t>(std::floor(x));
      const int32_t py = static_cast<int32_t>(std::floor(y));
      int c = 0, row = 0;
      CellOf(a, px, py, &c, &row);
      const size_t cell = static_cast<size_t>(row) * a.columns + static_cast<size_t>(c);
      // The position of the cell's map list, held in two 16-bit words, low word first: 4 and 1
      // give 65540. Zero means the cell has no list.
      const uint32_t offset = a.grid[2 * cell] | (static_cast<uint32_t>(a.grid[2 * cell + 1]) << 16);
      int best = -1;
      double best_diff = 0;
      if (offset != 0) {
        // The list is a count followed by that many map indices.
        for (uint16_t k = 0; k < a.grid[offset]; ++k) {
          const uint16_t mi = a.grid[offset + 1 + k];
          const MapEntry& e = maps_[mi];
          // Being listed in the cell is not enough: the map's box must contain this very point.
          if (!(e.box.left <= x && x < e.box.right + 1.0 && e.box.top <= y && y < e.box.bottom + 1.0)) continue;
          const double diff = std::fabs(z - e.scale);
          // The strict comparison leaves a tie to the map listed first; an exact scale match ends
          // the search.
          if (best < 0 || diff < best_diff) {
            best = mi;
            best_diff = diff;
            if (diff == 0) break;
          }
        }
      }
      if (best < 0) {
        // The hole record in the spare slot: the grid cell's box.
        MapEntry& h = maps_[hole];
        h.name = "HOLE";
        h.box.left = a.box.left + c * a.cell_width;
        h.box.top = a.box.top + row * a.cell_height;
        h.box.right = h.box.left + a.cell_width - 1;
        h.box.bottom = h.box.top + a.cell_height - 1;
        // At this scale one map unit is one image pixel, since f comes out as 1.
        h.scale = 10000;
        h.record = MapRecord{};
        h.record.area = static_cast<uint8_t>(ai);
        best = static_cast<int>(hole);
        made_hole = true;
      }
      const MapEntry& e = maps_[static_cast<size_t>(best)];
      double x2 = std::min<double>(e.box.right + 1.0, xr);
      double y2 = std::min<double>(e.box.bottom + 1.0, yb);
      if (x2 <= x) x2 = xr;  // a clamped cell behind the point: the rest of the row is a hole
      if (y2 <= y) y2 = yb;
      // A sliver is left undrawn, but x and next_y still move past it below.
      if (x2 - x >= 0.1 && y2 - y >= 0.1) {
        const double f = 10000.0 / e.scale;
        const int32_t sx = TruncInt((x - e.box.left) * f), sy = TruncInt((y - e.box.top) * f);
        const ImageRect src{sx, sy, TruncInt((x2 - e.box.left) * f) - sx, TruncInt((y2 - e.box.top) * f) - sy};
        const int32_t dx = TruncInt((x - r.x) * g) + r.device.x;
        const int32_t dy = TruncInt((y - r.y) * g) + r.device.y;
        // A piece that reaches the request's edge reaches its device edge:
        // w x zoom / 10000 x 10000 / zoom may come back a hair under w.
        const int32_t right = x2 >= xr ? r.device.x + r.device.width : TruncInt((x2 - r.x) * g) + r.device.x;
        const int32_t bottom = y2 >= yb ? r.device.y + r.device.height : TruncInt((y2 - r.y) * g) + r.device.y;
        const DeviceRect dst{dx, dy, right - dx, bottom - dy};
        if (dst.width > 0 && dst.height > 0) {
          const int res = e.record.format == kFormatVectorTile
                              ? LoadAndDrawTile(best, ai, src, dst)
                              : LoadAndDrawMap(best, ai, src, dst);
          // A failed piece is not excluded from the clip, so the final fill covers it. Running out
          // of memory ends the draw instead.
          if (res != kMapOk) {
            if (!DrawAround(best, res)) return res;
            made_hole = true;  // its piece takes the hole fill
          } else if (static_cast<size_t>(best) != hole) {
            canvas_->ExcludeRect(dst);
          }
        }
      }
      // The corrections above make x2 > x and y2 > y, so both loops advance.
      next_y = std::min(next_y, y2);
      x = x2;
    }
    y = next_y;
  }
  // Covers the whole device rectangle but reaches just the parts not excluded above. Without a
  // hole or a failed piece it is not needed.
  if (made_hole) canvas_->FillHole(r.device, hole_colour_, hole_pattern_.empty() ? nullptr : &hole_pattern_);
  return kMapOk;
}

// Returns true when drawing may go on without this map, false for kMapNoMemory, which ends the
// request.
bool CTebinMap::DrawAround(int map, int code) {
  if (code == kMapNoMemory) return false;
  // A map drawn in several pieces fails once for each.
  for (const MapImageFailure& f : failures_)
    if (f.map == map) return true;
  // The text is copied now because the next failure overwrites error_text_; DrawMap reads the
  // first entry when it finishes.
  failures_.push_back(MapImageFailure{map, code, error_text_, code == kMapImageMissing ? missing_disk_ : 0});
  return true;
}

int CTebinMap::LoadAndDrawMap(int map, int ai, const ImageRect& src_in, const DeviceRect& dst) {
  MapEntry& e = maps_[static_cast<size_t>(map)];
  e.record.stamp = counter_;
  CacheSlot& slot = cache_[static_cast<size_t>(map)];
  // A record without width has no image to load and goes on to the hole fill below.
  if (slot.empty() && e.record.width > 0) {
    const int r = LoadImage(map, ai);
    if (r != kMapOk) return r;
  }
  MapArea& a = areas_[static_cast<size_t>(ai)];
  // Selected after loading, because LoadImage may just have given the area its palette.
  canvas_->SelectPalette(a.palette);
  if (e.record.width > 0 || e.record.height > 0) {
    int w = 0, h = 0;
    if (!slot.dib.empty() && ImageSize(slot.dib, &w, &h)) {
      const ImageRect src = ClampToImage(src_in, w, h);
      if (src.width > 0 && src.height > 0) canvas_->DrawDib(slot.dib, src, dst);
    } else if (slot.bitmap) {
      const ImageRect src = ClampToImage(src_in, slot.bitmap->width(), slot.bitmap->height());
      if (src.width > 0 && src.height > 0) canvas_->DrawImage(*slot.bitmap, src, dst);
    }
  } else {
    canvas_->FillHole(dst, hole_colour_, hole_pattern_.empty() ? nullptr : &hole_pattern_);
  }
  header_.current_projection = e.record.projection;
  current_area_ = ai;
  return kMapOk;
}

// The order is the search order: the area's own folder comes before the shared ones.
std::vector<std::string> CTebinMap::ImageFoldersOf(const MapArea& area) const {
  std::vector<std::string> folders{area.tile_folder};
  folders.insert(folders.end(), image_folders_.begin(), image_folders_.end());
  return folders;
}

// Tries the folders in turn and stops at the first image loaded. A file that exists but cannot be
// read ends the search with kMapBadData; a file absent from all the folders gives
// kMapImageMissing.
int CTebinMap::LoadImage(int map, int ai) {
  MapEntry& e = maps_[static_cast<size_t>(map)];
  MapArea& a = areas_[static_cast<size_t>(ai)];
  CacheSlot& slot = cache_[static_cast<size_t>(map)];
  const std::string name = FromWindowsPath(e.name);
  const std::vector<std::string> folders = ImageFoldersOf(a);
  for (size_t fi = 0; fi < folders.size(); ++fi) {
    const std::string path = ResolvePath(JoinPath(folders[fi], name), env_);
    if (!env_->FileExists(path)) continue;
    // Repeats the same file after FreeForMemory has released something. Each retry has emptied at
    // least one other slot, so the loop ends.
    for (;;) {
      CDib loader(env_);
      Palette pal;
      PackedDib dib = dib_cache() ? loader.LoadDibFile(path, &pal)
                                  : loader.LoadImageFile(path, a.palette.empty() ? &pal : &a.palette,
                                                         !a.palette.empty());
      if (dib.empty()) {
        // The file was there a moment ago but the loader no longer finds it.
        if (loader.LastError() == CDib::kFileNotFound) break;  // try the next folder
        if (loader.LastError() == CDib::kNoMemory) {
          if (FreeForMemory(map)) continue;
          SetError(kMapNoMemory, "LoadAndDrawMap:EM_MEMORY_PROBLEM");
          return kMapNoMemory;
        }
        // The loader's own codes overlap the map's (its read error is the
        // missing-image code): an image that is there but unreadable is bad
        // data, told in the interface's language.
        SetError(kMapBadData, UnreadableImageText(path));
        return kMapBadData;
      }
      if (substitute_) CDib::RemapColors(&dib, substitution_.data());
      // The first image loaded for an area without a palette supplies it, from the file's palette
      // or else the DIB's own colours. Later images are made to follow it.
      if (a.palette.empty()) {
        a.palette = pal.empty() ? CDib::CreateDibPalette(dib) : pal;
      } else if (dib_cache()) {
        CDib::SetDibColors(&dib, a.palette);
      }
      size_t bytes = 0;
      if (dib_cache()) {
        slot.dib = std::move(dib);
        // Read from the slot, since dib has been moved from.
        bytes = slot.dib.size();
      } else {
        slot.bitmap = canvas_->MakeDeviceImage(dib);
        if (!slot.bitmap) {
          SetError(kMapNoMemory, "LoadAndDrawMap:EM_MEMORY_PROBLEM");
          return kMapNoMemory;
        }
        bytes = slot.bitmap->bytes();
      }
      ChargeAndTrim(map, bytes);
      return kMapOk;
    }
  }
  missing_map_ = map;
  missing_disk_ = a.disk;
  std::string text = StringPrintf("Nella directory \"%s\" non esiste la mappa \"%s\":\n Inserire il nome della directory corretta",
                            a.tile_folder.c_str(), e.name.c_str());
  SetError(kMapImageMissing, std::move(text));
  return kMapImageMissing;
}

// Unlike LoadImage, a tile that is too large, unreadable or unparsable sends the search to the
// next folder, and ends as a missing image if no folder has a usable one.
int CTebinMap::LoadTile(int map, int ai) {
  MapEntry& e = maps_[static_cast<size_t>(map)];
  MapArea& a = areas_[static_cast<size_t>(ai)];
  CacheSlot& slot = cache_[static_cast<size_t>(map)];
  const std::string name = FromWindowsPath(e.name);
  const std::vector<std::string> folders = ImageFoldersOf(a);
  std::string reason;
  for (const std::string& folder : folders) {
    const std::string path = ResolvePath(JoinPath(folder, name), env_);
    const int64_t size = env_->FileSize(path);
    if (size < 0 || static_cast<uint64_t>(size) > kMaxTileFileBytes) continue;
    std::string bytes;
    if (!env_->ReadFileToString(path, &bytes)) continue;
    auto tile = std::make_unique<TvcTile>();
    if (!TvcTile::Parse(std::move(bytes), tile.get(), &reason)) continue;  // counts as missing
    if (a.palette.empty()) a.palette = TilePalette(*tile, 0);
    // One empty place per piece; LoadAndDrawTile renders into them as they come into view.
    slot.pieces.clear();
    slot.pieces.resize(static_cast<size_t>(tile->image_count()));
    slot.bytes = 0;
    // Taken before the move, which leaves tile null.
    const size_t charged = tile->bytes();
    slot.tile = std::move(tile);
    ChargeAndTrim(map, charged);
    return kMapOk;
  }
  missing_map_ = map;
  missing_disk_ = a.disk;
  SetError(kMapImageMissing,
           StringPrintf("Nella directory \"%s\" non esiste la mappa \"%s\":\n Inserire il nome della directory corretta",
                  a.tile_folder.c_str(), e.name.c_str()));
  return kMapImageMissing;
}

// Draws the part of a vector tile inside src_in, rendering the pieces it touches on first use and
// keeping them in the slot for later draws.
int CTebinMap::LoadAndDrawTile(int map, int ai, const ImageRect& src_in, const DeviceRect& dst) {
  MapEntry& e = maps_[static_cast<size_t>(map)];
  e.record.stamp = counter_;
  CacheSlot& slot = cache_[static_cast<size_t>(map)];
  if (!slot.tile && e.record.width > 0) {
    const int r = LoadTile(map, ai);
    if (r != kMapOk) return r;
  }
  MapArea& a = areas_[static_cast<size_t>(ai)];
  canvas_->SelectPalette(a.palette);
  if (!slot.tile) {
    canvas_->FillHole(dst, hole_colour_, hole_pattern_.empty() ? nullptr : &hole_pattern_);
  } else {
    if (!vectors_) vectors_ = canvas_->CreateTileRenderer(a.palette);
    const TvcTile& tile = *slot.tile;
    const TvcHeader& th = tile.header();
    const ImageRect src = ClampToImage(src_in, th.width, th.height);
    if (src.width > 0 && src.height > 0 && vectors_) {
      const double fx = static_cast<double>(dst.width) / src.width;
      const double fy = static_cast<double>(dst.height) / src.height;
      const int cols = tile.columns();
      // The - 1 makes the last column inclusive. With pieces 256 wide, x = 300 and width 200 stay
      // in column 1 (499 / 256), while width 300 reaches column 2 (599 / 256).
      const int c0 = src.x / th.piece_width, c1 = (src.x + src.width - 1) / th.piece_width;
      const int r0 = src.y / th.piece_height, r1 = (src.y + src.height - 1) / th.piece_height;
      for (int pr = r0; pr <= r1; ++pr) {
        for (int pc = c0; pc <= c1; ++pc) {
          const int index = pr * cols + pc;
          // The tile may hold fewer images than its grid has places.
          if (index >= tile.image_count()) continue;
          auto& piece = slot.pieces[static_cast<size_t>(index)];
          if (!piece) {
            piece = vectors_->RenderPiece(tile, index);
            // The place stays empty, so the next draw tries this piece again.
            if (!piece) continue;
            // Charged directly instead of through ChargeAndTrim, so nothing is trimmed while the
            // tile is being drawn; the next load checks the budget with these bytes included.
            slot.bytes += piece->bytes();
            cache_bytes_ += piece->bytes();
          }
          int px = 0, py = 0, pw = 0, ph = 0;
          tile.PieceRect(index, &px, &py, &pw, &ph);
          const int ix1 = std::max(px, src.x), iy1 = std::max(py, src.y);
          const int ix2 = std::min(px + pw, src.x + src.width), iy2 = std::min(py + ph, src.y + src.height);
          if (ix2 <= ix1 || iy2 <= iy1) continue;
          const ImageRect piece_src =
              ClampToImage({ix1 - px, iy1 - py, ix2 - ix1, iy2 - iy1}, piece->width(), piece->height());
          // Both edges use one formula, so neighbouring pieces share a device edge. At fx = 0.5, a
          // boundary 255 pixels into the source falls at 127 for the piece on either side.
          const int32_t ex1 = dst.x + TruncInt((ix1 - src.x) * fx), ey1 = dst.y + TruncInt((iy1 - src.y) * fy);
          const int32_t ex2 = dst.x + TruncInt((ix2 - src.x) * fx), ey2 = dst.y + TruncInt((iy2 - src.y) * fy);
          if (piece_src.width > 0 && piece_src.height > 0 && ex2 > ex1 && ey2 > ey1)
            canvas_->DrawImage(*piece, piece_src, {ex1, ey1, ex2 - ex1, ey2 - ey1});
        }
      }
    }
  }
  header_.current_projection = e.record.projection;
  current_area_ = ai;
  return kMapOk;
}

// With a budget of 1000 and 1100 bytes held, at least 500 are released if the other slots hold
// that much, leaving 600 or less. The map just loaded is spared because its caller is about to
// draw it.
void CTebinMap::ChargeAndTrim(int map, size_t bytes) {
  cache_[static_cast<size_t>(map)].bytes += bytes;
  cache_bytes_ += bytes;
  if (cache_bytes_ >= cache_budget_) FreeBitmapCache(static_cast<int64_t>(cache_budget_ / 2), map);
}

void CTebinMap::FreeSlot(int map) {
  CacheSlot& slot = cache_[static_cast<size_t>(map)];
  // The minimum keeps the unsigned total from wrapping below zero. It has to run before slot.bytes
  // is cleared.
  cache_bytes_ -= std::min(cache_bytes_, slot.bytes);
  slot.dib.clear();
  slot.dib.shrink_to_fit();
  slot.bitmap.reset();
  slot.tile.reset();
  slot.pieces.clear();
  slot.bytes = 0;
}

// A negative n asks for everything held, and keep = -1 spares no slot. Slots go in index order
// until n bytes are released, so the total may overshoot by part of the last one.
void CTebinMap::FreeBitmapCache(int64_t n, int keep) {
  if (n < 0) n = static_cast<int64_t>(cache_bytes_);
  for (size_t i = 0; i < cache_.size() && n > 0; ++i) {
    if (static_cast<int>(i) == keep || cache_[i].empty()) continue;
    // Offered for saving first, as the slot holds the edited pixels.
    if (maps_[i].flags & 1) SaveEditedImage(static_cast<int>(i));
    n -= static_cast<int64_t>(cache_[i].bytes);
    FreeSlot(static_cast<int>(i));
  }
}

// After a no-memory result: free images of other scales first, then those
// farthest from the map, until half of the budget is released.
bool CTebinMap::FreeForMemory(int map) {
  const MapEntry& target = maps_[static_cast<size_t>(map)];
  // At least 1, so that a budget of 0 or 1 still lets the loop release a slot.
  const size_t goal = std::max<size_t>(1, cache_budget_ / 2);
  size_t released = 0;
  bool any = false;
  while (released < goal) {
    int pick = -1;
    for (size_t i = 0; i < cache_.size(); ++i) {
      if (static_cast<int>(i) != map && !cache_[i].empty() && maps_[i].scale != target.scale) {
        pick = static_cast<int>(i);
        break;
      }
    }
    if (pick < 0) {
      // Starting at -1 lets a slot at distance 0 be picked. The distance adds the horizontal and
      // vertical gaps from the slot's bottom-right corner to the target's top-left, in 64 bits so
      // that differences of 32-bit coordinates fit.
      int64_t far = -1;
      for (size_t i = 0; i < cache_.size(); ++i) {
        if (static_cast<int>(i) == map || cache_[i].empty()) continue;
        const int64_t d = std::llabs(static_cast<int64_t>(maps_[i].box.right) - target.box.left) +
                          std::llabs(static_cast<int64_t>(maps_[i].box.bottom) - target.box.top);
        if (d > far) {
          far = d;
          pick = static_cast<int>(i);
        }
      }
    }
    if (pick < 0) break;
    released += cache_[static_cast<size_t>(pick)].bytes;
    if (maps_[static_cast<size_t>(pick)].flags & 1) SaveEditedImage(pick);
    FreeSlot(pick);
    any = true;
  }
  // False means there was nothing left to free, and LoadImage then gives up with kMapNoMemory.
  return any;
}

// Cached images and rendered pieces carry the old colours, so the whole cache goes and later draws
// load again. The renderer outlives the cache and is given the current area's palette, or that of
// area 0 when no valid area is current.
void CTebinMap::ApplyPaletteChange() {
  FreeBitmapCache(-1, -1);
  if (vectors_) {
    const int ai = current_area_ >= 0 && static_cast<size_t>(current_area_) < areas_.size() ? current_area_ : 0;
    if (!areas_.empty()) vectors_->SetPalette(areas_[static_cast<size_t>(ai)].palette);
  }
}

// A negative area stands for palette_area(). Images already cached keep their colours until
// ApplyPaletteChange is called.
void CTebinMap::SetAreaPalette(int area, const Palette& palette) {
  if (area < 0) area = palette_area();
  if (static_cast<size_t>(area) >= areas_.size()) return;
  areas_[static_cast<size_t>(area)].palette = palette;
}

// The caller must supply 256 entries. Images cached earlier were loaded without this table, so
// they are dropped.
void CTebinMap::SetColorSubstitution(const uint8_t table[256]) {
  std::copy(table, table + 256, substitution_.begin());
  substitute_ = true;
  FreeBitmapCache(-1, -1);
}

// Bit 0 makes the cache offer the image for saving before it frees the slot.
void CTebinMap::MarkImageEdited(int map) {
  if (map >= 0 && static_cast<size_t>(map) < maps_.size()) maps_[static_cast<size_t>(map)].flags |= 1;
}

// The slot keeps ownership, so the pointer is good until that slot is freed, which loading another
// map may do. Null for the spare hole entry, for another scale, and for a map held as a DIB or
// tile.
CanvasImage* CTebinMap::CachedBitmapAt(int map, double scale) {
  if (map < 0 || static_cast<size_t>(map) >= cache_.size() || map >= header_.total_maps) return nullptr;
  if (maps_[static_cast<size_t>(map)].scale != scale) return nullptr;
  return cache_[static_cast<size_t>(map)].bitmap.get();
}

bool CTebinMap::IsCached(int map) const {
  return map >= 0 && static_cast<size_t>(map) < cache_.size() && !cache_[static_cast<size_t>(map)].empty();
}

// Asks (unless the user said yes to all) and writes an edited image in its
// own file type under its own path, with its own colour depth: a 256-colour
// map stays a 256-colour map. The first save keeps the original beside it
// ("<name>.bak"); later saves replace only the image. Without a question of
// the window layer the message box uses MB_YESNOCANCEL: Yes saves, No
// leaves it, Cancel is the box's third answer, "yes to all".
bool CTebinMap::SaveEditedImage(int map) {
  MapEntry& e = maps_[static_cast<size_t>(map)];
  CacheSlot& slot = cache_[static_cast<size_t>(map)];
  // Nothing to write counts as success: the map is not marked edited, or the cache holds no DIB or
  // bitmap of it.
  if (!(e.flags & 1) || (slot.dib.empty() && !slot.bitmap)) return true;
  if (!save_all_) {
    constexpr int kYesToAll = 13;
    const std::string question =
        FillPlaceholders(LoadResString(res::kStrAskSaveImage, "Salvare l' immagine \"%s\" ?"), {e.name});
    int answer = 0;
    if (save_question_) {
      answer = save_question_(question);
    } else {
      answer = ShowMessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION);
      if (answer == IDCANCEL) answer = kYesToAll;
    }
    // On any other answer the edited mark stays, so the image can be offered again.
    if (answer != IDYES && answer != kYesToAll) return false;
    if (answer == kYesToAll) save_all_ = true;
  }
  const MapArea& a = areas_[e.record.area < areas_.size() ? e.record.area : 0];
  const std::string path = ResolvePath(JoinPath(a.tile_folder, FromWindowsPath(e.name)), env_);
  const std::string ext = FileExtension(path);
  // The first letter of the extension picks the format: b gives kBm, t gives kRmCoded, and the
  // rest keep kRmPlain.
  int type = CDib::kRmPlain;
  if (!ext.empty() && (ext[0] == 'b' || ext[0] == 'B')) type = CDib::kBm;
  if (!ext.empty() && (ext[0] == 't' || ext[0] == 'T')) type = CDib::kRmCoded;
  const PackedDib dib = slot.dib.empty() ? slot.bitmap->ToDib(a.palette.empty() ? nullptr : &a.palette) : slot.dib;
  CDib writer;
  std::string bytes;
  Env* env = env_ ? env_ : Env::Default();
  const std::string backup = path + ".bak";
  // A ".gif" map stays a GIF file (its palette image allows it), so that
  // the name still says what the file holds.
  const bool gif = !ext.empty() && (ext[0] == 'g' || ext[0] == 'G') && CGif::EncodeGif(dib, &bytes);
  // When the GIF encoder succeeded, bytes is already filled and the DIB encoder is skipped;
  // otherwise the image is written in the type chosen above.
  if ((!gif && !writer.EncodeDibFile(dib, type, &bytes)) ||
      !env->ReplaceFileContents(path, bytes, env->FileExists(backup) ? std::string() : backup)) {
    ShowMessageBox(LoadResString(res::kStrImageWriteError, "Errore in scrittura"), MB_OK | MB_ICONHAND);
    return false;
  }
  // Cleared after the write has succeeded, so a failed save leaves the image marked as edited.
  e.flags &= static_cast<uint8_t>(~1u);
  return true;
}

bool CTebinMap::SaveModifiedImages() {
  bool all = true;
  for (size_t i = 0; i < cache_.size(); ++i) {
    // The call stands left of && so that it runs even after an earlier image was refused or
    // failed; the other way round the first failure would skip the rest.
    if (maps_[i].flags & 1) all = SaveEditedImage(static_cast<int>(i)) && all;
  }
  return all;
}

}  // namespace tebin
