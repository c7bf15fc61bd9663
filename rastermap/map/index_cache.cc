// The index cache: the tables of an opened map set, so that the next open
// needs no parsing. Beside the map-set file, named after it with ".map".
//
//   22              "map4.0" and zeros (missing in the earlier form)
//   216             MapSetHeader
//   5 x 74          ProjectionParams
//   areas x 380     MapArea records
//   per area        its grid words (2 bytes each; the count is in its record)
//   2 x areas       area numbers ordered by left edge
//   2 x areas       area numbers ordered by top edge
//   8 x maps        MapRecord
//   20 x maps       names, zero-terminated
//   4 x maps        scales
//   16 x maps       pixel boxes (left, top, right, bottom)
//   16 x maps       geographic rectangles (west, north, east, south)
//   120             the scale list, 30 u32 (unused entries 0)
// Record layouts in map_records.cc. The reader checks every count, offset
// and map number against the file; a cache that fails any check is refused
// and the set is read from its area files instead.
#include "rastermap/map/tebin_map.h"
#include "rastermap/map/map_texts.h"
#include "tebin/core/path_text.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"

namespace tebin {

namespace {

constexpr char kCacheMagic[] = "map4.0";

}  // namespace

int CTebinMap::WriteIndexCache() {
  std::string out(kCacheMagic, 6);
  out.append(kMagicBlockSize - 6, '\0');
  EncodeHeader(header_, &out);
  for (const ProjectionParams& p : projections_) EncodeProjection(p, &out);
  for (const MapArea& a : areas_) EncodeArea(a, &out);
  for (const MapArea& a : areas_) {
    for (uint16_t w : a.grid) PutFixed16(&out, w);
  }
  for (uint16_t v : left_order_) PutFixed16(&out, v);
  for (uint16_t v : top_order_) PutFixed16(&out, v);
  const size_t n = header_.total_maps;
  for (size_t i = 0; i < n; ++i) EncodeMapRecord(maps_[i].record, &out);
  for (size_t i = 0; i < n; ++i) PutFixedText(&out, maps_[i].name.substr(0, kMapNameChars), kMapNameSize);
  for (size_t i = 0; i < n; ++i) PutFixed32(&out, maps_[i].scale);
  for (size_t i = 0; i < n; ++i) {
    const PixelBox& b = maps_[i].box;
    for (int32_t v : {b.left, b.top, b.right, b.bottom}) PutInt32(&out, v);
  }
  for (size_t i = 0; i < n; ++i) {
    const GeoRect& g = maps_[i].geo;
    for (int32_t v : {g.west, g.north, g.east, g.south}) PutInt32(&out, v);
  }
  for (size_t i = 0; i < kMaxScales; ++i) PutFixed32(&out, i < scales_.size() ? scales_[i] : 0);

  // The cache is the program's own: whatever stands at its name, a link
  // included, is replaced and never written through.
  if (!env_->ReplaceFileContents(cache_path_, out, {}, FileKind::kWork)) {
    SetError(kMapFileNotFound, DiskProblemText());
    return kMapFileNotFound;
  }
  return kMapOk;
}

int CTebinMap::ReadIndexCache(const std::string& set_path) {
  const std::string path = ReplaceExtension(set_path, "map");
  std::string data;
  if (!env_->FileExists(path) || !env_->ReadFileToString(path, &data, FileKind::kWork)) {
    SetError(kMapFileNotFound, "File non trovato");
    return kMapFileNotFound;
  }
  auto damaged = [&](const std::string& what) {
    SetError(kMapBadData, "Indice delle mappe \"" + PathForText(path) + "\" danneggiato: " + what);
    return kMapBadData;
  };
  ByteReader in(data);
  if (data.size() >= 6 && data.compare(0, 6, kCacheMagic) == 0) in.Skip(kMagicBlockSize);

  MapSetHeader h;
  if (!DecodeHeader(&in, &h)) return damaged("header cut short");
  if (h.total_maps == 0 || h.total_maps >= kNoMap) return damaged("bad map count");
  if (h.area_count == 0 || h.area_count > 255) return damaged("bad area count");
  if (h.scale_count == 0 || h.scale_count > kMaxScales) return damaged("bad scale count");
  if (h.current_projection != kNoProjection &&
      (h.current_projection < 0 || static_cast<size_t>(h.current_projection) >= kMaxProjections))
    return damaged("bad current projection");
  const size_t total = h.total_maps;
  const size_t nareas = h.area_count;

  std::array<ProjectionParams, kMaxProjections> projections{};
  for (ProjectionParams& p : projections) {
    if (!DecodeProjection(&in, &p)) return damaged("projections cut short");
    if (p.type < kProjEmpty || p.type > kProjSimpleConic) return damaged("unknown projection type");
  }
  std::vector<MapArea> areas(nareas);
  std::vector<int32_t> words(nareas);
  size_t maps_in_areas = 0;
  for (size_t k = 0; k < nareas; ++k) {
    MapArea& a = areas[k];
    if (!DecodeArea(&in, &a, &words[k])) return damaged("area records cut short");
    const size_t cells = static_cast<size_t>(a.columns) * a.rows;
    if (a.columns > kGridMaxCells || a.rows > kGridMaxCells || words[k] < 0 ||
        static_cast<size_t>(words[k]) < 2 * cells || static_cast<size_t>(words[k]) > in.remaining() / 2)
      return damaged("bad grid size of area " + std::to_string(k + 1));
    if (cells > 0 && (a.cell_width <= 0 || a.cell_height <= 0)) return damaged("bad grid cells");
    maps_in_areas += a.map_count;
    a.index = static_cast<uint16_t>(k);
  }
  if (maps_in_areas != total) return damaged("area map counts do not add up");
  for (size_t k = 0; k < nareas; ++k) {
    MapArea& a = areas[k];
    a.grid.resize(static_cast<size_t>(words[k]));
    for (uint16_t& w : a.grid) in.ReadU16(&w);
    if (!in.ok()) return damaged("grid cut short");
    const size_t cells = static_cast<size_t>(a.columns) * a.rows;
    for (size_t cell = 0; cell < cells; ++cell) {
      const size_t offset = a.grid[2 * cell] | (static_cast<size_t>(a.grid[2 * cell + 1]) << 16);
      if (offset == 0) continue;
      if (offset < 2 * cells || offset >= a.grid.size() || offset + 1 + a.grid[offset] > a.grid.size())
        return damaged("grid list out of range");
      for (size_t j = 0; j < a.grid[offset]; ++j) {
        if (a.grid[offset + 1 + j] >= total) return damaged("grid names a map that does not exist");
      }
    }
  }
  std::vector<uint16_t> left(nareas), top(nareas);
  for (uint16_t& v : left) in.ReadU16(&v);
  for (uint16_t& v : top) in.ReadU16(&v);
  if (!in.ok()) return damaged("area orders cut short");
  for (size_t k = 0; k < nareas; ++k) {
    if (left[k] >= nareas || top[k] >= nareas) return damaged("bad area order");
  }

  std::vector<MapEntry> maps(total + 1);
  for (size_t i = 0; i < total; ++i) {
    if (!DecodeMapRecord(&in, &maps[i].record)) return damaged("map records cut short");
    if (maps[i].record.projection >= kMaxProjections || maps[i].record.area >= nareas)
      return damaged("map " + std::to_string(i + 1) + " names a bad projection or area");
  }
  for (size_t i = 0; i < total; ++i) in.ReadFixedText(kMapNameSize, &maps[i].name);
  for (size_t i = 0; i < total; ++i) in.ReadU32(&maps[i].scale);
  for (size_t i = 0; i < total; ++i) {
    PixelBox& b = maps[i].box;
    for (int32_t* v : {&b.left, &b.top, &b.right, &b.bottom}) in.ReadI32(v);
  }
  for (size_t i = 0; i < total; ++i) {
    GeoRect& g = maps[i].geo;
    for (int32_t* v : {&g.west, &g.north, &g.east, &g.south}) in.ReadI32(v);
  }
  std::vector<uint32_t> scales(kMaxScales);
  for (uint32_t& s : scales) in.ReadU32(&s);
  if (!in.ok()) return damaged("map tables cut short");
  if (in.remaining() != 0) return damaged("unexpected bytes after the tables");
  for (size_t i = 0; i < total; ++i) {
    if (maps[i].scale == 0) return damaged("map " + std::to_string(i + 1) + " has scale 0");
  }
  scales.resize(h.scale_count);

  // Everything checked: take it.
  h.path = set_path;
  header_ = h;
  projections_ = projections;
  areas_ = std::move(areas);
  left_order_ = std::move(left);
  top_order_ = std::move(top);
  maps_ = std::move(maps);
  scales_ = std::move(scales);
  for (MapArea& a : areas_) {
    IniFile ini(set_path, env_);
    ini.Load();
    a.tile_folder_source = ini.GetString("DISKS", "Disk" + std::to_string(a.disk));
    a.tile_folder = TileFolderForDisk(a.disk);
    ReadAreaPalette(&a, nullptr, nullptr);  // an area file gone only costs its palette
  }
  last_error_ = kMapOk;
  error_text_.clear();
  return kMapOk;
}

}  // namespace tebin
