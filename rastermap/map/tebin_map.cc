// The raster map object's life cycle, the map-set file and the coordinate
// conversions. Area files, extents and the index cache, compensation and
// drawing are in the other files of this folder.
#include "rastermap/map/tebin_map.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "rastermap/image/dib.h"
#include "rastermap/map/map_texts.h"
#include "tebin/core/path_text.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"

namespace tebin {

namespace {

// The error text when the listed areas add up to no map at all; an area file that cannot be read
// gets its own text from CountAreaMaps.
constexpr const char kFileNotFound[] = "File non trovato";

// "%lu" of a profile value: leading digits, `fallback` without any.
uint32_t ParseUnsigned(const std::string& text, uint32_t fallback) {
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  // A sign is refused here because strtoull would accept "-1" and wrap it round to a huge value.
  if (*p < '0' || *p > '9') return fallback;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(p, &end, 10);
  // Too large a number becomes the 32-bit maximum: "5000000000" gives 4294967295. strtoull returns
  // its own maximum on overflow, so that case ends here too.
  return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

}  // namespace

CTebinMap::CTebinMap(Env* env) : env_(env ? env : Env::Default()) {
  // Until a set is read, CurrentProjection returns null, so the conversions fail before they
  // divide by the ratios of an empty header.
  header_.current_projection = kNoProjection;
}

CTebinMap::~CTebinMap() { DeleteContents(); }

// Only stores the pair; the caller still has to return the code itself.
void CTebinMap::SetError(int code, std::string text) {
  last_error_ = code;
  error_text_ = std::move(text);
}

// Runs both in the destructor and at the start of OpenProject. Nothing is asked or saved here, so
// edited images that should be kept need SaveModifiedImages first. The view's settings, such as
// draw mode and display depth, and the last error stay as they are.
void CTebinMap::DeleteContents() {
  maps_.clear();
  cache_.clear();
  areas_.clear();
  left_order_.clear();
  top_order_.clear();
  scales_.clear();
  projections_ = {};
  image_folders_.clear();
  vector_drawings_.clear();
  loaded_drawings_.clear();
  hole_pattern_.clear();
  header_ = MapSetHeader{};
  // The assignment above replaced the whole header, so the constructor's setting has to be made
  // again.
  header_.current_projection = kNoProjection;
  cache_bytes_ = 0;
  maps_shown_ = true;
  flag_bmp_handles_ = 1;
  save_all_ = false;
  compensation_ = false;
  compensation_changed_ = false;
  pairs_.clear();
  pairs_capacity_ = 0;
  old_pairs_.clear();
  old_capacity_ = 0;
  substitute_ = false;
  open_ = false;
  zoom_ = 0;
  current_area_ = -1;
  last_found_area_ = 0;
  // The tile renderer holds the closed set's palette: the next set makes its own.
  vectors_.reset();
}

// A Windows path of a data file, as a Linux path: relative names and names
// with a drive letter or a leading backslash are taken below the set folder
// (the drive is meaningless here); an absolute Linux path stays as it is.
std::string CTebinMap::ResolveSetPath(const std::string& windows_path, bool* had_drive) const {
  bool drive = false;
  // The set's file holds cp1252; the file system wants its own spelling.
  std::string p = FromWindowsPath(PathFromCp1252(windows_path), &drive);
  // Tested on the raw text, because after the conversion a leading backslash can no longer be told
  // from the slash of a Linux path.
  const bool root_relative = !windows_path.empty() && windows_path[0] == '\\';
  if (had_drive) *had_drive = drive || root_relative;
  // With the set in /data/set/, "/srv/a.txt" stays where it is, while "\maps\a.txt" has its slash
  // removed below and becomes /data/set/maps/a.txt.
  if (!p.empty() && p[0] == '/' && !drive && !root_relative) return ResolvePath(p, env_);
  while (!p.empty() && p[0] == '/') p.erase(0, 1);
  return ResolvePath(JoinPath(set_folder_, p), env_);
}

// Reads the set file anew on each call instead of keeping the values, which is how
// ReloadTileFolders sees a [DISKS] entry changed since the set was opened.
std::string CTebinMap::TileFolderForDisk(int disk) const {
  IniFile ini(header_.path, env_);
  ini.Load();
  const std::string value = ini.GetString("DISKS", "Disk" + std::to_string(disk));
  // A disk without an entry uses the "cartine" folder beside the set file.
  if (value.empty()) return default_tile_folder_;
  return WithTrailingSlash(ResolveSetPath(value));
}

void CTebinMap::ReloadTileFolders() {
  for (MapArea& a : areas_) a.tile_folder = TileFolderForDisk(a.disk);
}

// Loads the file, changes one key and saves it, so the other entries survive.
bool CTebinMap::WriteFlag(const char* section, const char* key, const char* value) {
  IniFile ini(header_.path, env_);
  // Going on after a failed load would save a file holding little more than this one key.
  if (!ini.Load()) return false;
  ini.SetString(section, key, value);
  return ini.Save();
}

// Reads no more than the count from an area file, because OpenProject needs the total of all areas
// before it can size the map table. `*count` is written only on success.
int CTebinMap::CountAreaMaps(const std::string& area_name, int* count) {
  std::string text;
  const std::string path = ResolveSetPath(area_name);
  if (!env_->ReadFileToString(path, &text)) {
    SetError(kMapFileNotFound, FileNotFoundText(path));
    return kMapFileNotFound;
  }
  // Line 1 is ignored; then "Version = %f" and "totalMaps = %d".
  size_t pos = 0;
  int line_no = 0;
  int found = -1;
  // Stops after the third line; a file with fewer lines leaves `found` at -1 and is reported as
  // bad data.
  while (pos < text.size() && line_no < 3) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    std::string line = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++line_no;
    if (line_no == 3) {
      const size_t eq = line.find('=');
      // The key must start the line, with no blanks before it and in this exact case.
      if (line.compare(0, 9, "totalMaps") == 0 && eq != std::string::npos) {
        const char* p = line.c_str() + eq + 1;
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        // `end == p` means there were no digits. strtol skips blanks and stops at a carriage
        // return, so "totalMaps = 12" with a Windows line end gives 12. A count equal to kNoMap
        // passes here but is refused by the total check in OpenProject.
        if (end != p && v >= 0 && v <= kNoMap) found = static_cast<int>(v);
      }
    }
  }
  if (found < 0) {
    SetError(kMapBadData,
             FillPlaceholders(LoadResString(res::kStrSetMapCountMissing,
                                            "Il file \"%s\" non indica il numero delle mappe (totalMaps)"),
                              {PathForText(path)}));
    return kMapBadData;
  }
  *count = found;
  return kMapOk;
}

// Closes the old set before anything is checked, so a failed open leaves no set open rather than
// the previous one. Tables may be partly filled after an error; is_open() tells whether they can
// be used.
int CTebinMap::OpenProject(const std::string& path) {
  DeleteContents();
  uniform_size_ = true;
  last_error_ = kMapOk;
  error_text_.clear();

  IniFile ini(path, env_);
  ini.Load();
  // Set before any area is read, because TileFolderForDisk and WriteFlag open the file named in
  // the header, and DeleteContents has just emptied it.
  header_.path = path;
  set_folder_ = FolderOf(path);
  // A bare file name has no folder part; "./" keeps the joined paths relative to the working
  // directory.
  if (set_folder_.empty()) set_folder_ = "./";
  default_tile_folder_ = WithTrailingSlash(ResolvePath(set_folder_ + "cartine", env_));
  cache_path_ = ReplaceExtension(path, "map");

  // The first missing number ends the list: with Path1 and Path3 but no Path2, only Path1 is used.
  for (size_t n = 1; n <= kMaxImageFolders; ++n) {
    const std::string value = ini.GetString("PATHS", "Path" + std::to_string(n));
    if (value.empty()) break;
    image_folders_.push_back(WithTrailingSlash(ResolveSetPath(value)));
  }
  for (size_t n = 1; n <= kMaxSetDrawings; ++n) {
    const std::string value = ini.GetString("VECTORS", "Vector" + std::to_string(n));
    if (value.empty()) break;
    vector_drawings_.push_back(ResolveSetPath(value));
  }

  // Without the key the set counts as modified, so the area files are parsed and the index cache
  // is not tried.
  const int modified = ini.GetInt("FLAGS", "Modified", 1);
  maps_shown_ = ini.GetInt("FLAGS", "Bitmaps", 0) != 0;
  // The value is in units of 1024 bytes: the default "2000" gives 2,048,000 bytes. A value that
  // does not start with a digit gives a budget of 0, not the default.
  cache_budget_ = static_cast<size_t>(ParseUnsigned(ini.GetString("MEMORY", "SpaceForBitmaps", "2000"), 0)) * 1024;
  flag_bmp_handles_ = ini.GetInt("FLAGS", "FlagBmpHandles", 1);

  // A cache that is missing or fails a check leaves everything untouched;
  // the area files are read instead.
  bool from_cache = false;
  if (modified == 0) {
    from_cache = ReadIndexCache(path) == kMapOk;
    // A cache that cannot be used is no failure of the open, so its error must not stay behind.
    last_error_ = kMapOk;
    error_text_.clear();
  }

  // Works in two passes: the first checks the area names and adds up the map counts, the second
  // reads the files into tables already at full size.
  if (!from_cache) {
    std::vector<std::string> area_names;
    int total = 0;
    for (int n = 1;; ++n) {
      const std::string name = ini.GetString("AREAS", "Area" + std::to_string(n));
      if (name.empty()) break;
      if (name.size() > kAreaNameChars) {
        SetError(kMapBadData, FillPlaceholders(LoadResString(res::kStrAreaNameTooLong,
                                                             "Il nome del file di area \"%s\" supera i %s caratteri"),
                                               {name, std::to_string(kAreaNameChars)}));
        return kMapBadData;
      }
      // Tested before the name is added, so 255 areas are accepted and the 256th is refused.
      if (area_names.size() >= 255) {
        SetError(kMapBadData, FillPlaceholders(LoadResString(res::kStrTooManyAreaFiles,
                                                             "Troppi file di area nel file \"%s\""),
                                               {PathForText(path)}));
        return kMapBadData;
      }
      int count = 0;
      const int r = CountAreaMaps(name, &count);
      // CountAreaMaps has already stored the code and text.
      if (r != kMapOk) return r;
      total += count;
      // kNoMap is the map number that means "none", so the total must stay below it. Checking
      // after each area also keeps the sum from overflowing and makes the 16-bit cast below exact.
      if (total >= kNoMap) {
        SetError(kMapBadData, TooManyMapsText(path));
        return kMapBadData;
      }
      area_names.push_back(name);
    }
    if (total == 0) {
      SetError(kMapFileNotFound, kFileNotFound);
      return kMapFileNotFound;
    }
    WriteFlag("FLAGS", "Modified", "0");

    // The extra entry is the spare one for holes, at index total_maps().
    maps_.assign(static_cast<size_t>(total) + 1, MapEntry{});
    areas_.assign(area_names.size(), MapArea{});
    projections_ = {};
    header_.total_maps = static_cast<uint16_t>(total);
    header_.area_count = static_cast<uint16_t>(area_names.size());
    header_.current_projection = kNoProjection;
    for (size_t k = 0; k < area_names.size(); ++k) {
      // ReadAreaFile gets only the area's number, so the name has to be in the table before the
      // call.
      areas_[k].name = area_names[k];
      areas_[k].index = static_cast<uint16_t>(k);
      const int r = ReadAreaFile(static_cast<int>(k));
      if (r != kMapOk) return r;
    }
    // Needs the maps of all areas, so it runs after the loop.
    const int r = ComputeSetExtents();
    if (r != kMapOk) return r;
  }

  cache_.clear();
  // One slot for each map entry, the spare included, so a map number indexes both tables. The
  // slots hold unique_ptr members and cannot be copied, which rules out assign().
  cache_.resize(maps_.size());
  // Runs for entries from the index cache as well as from the area files, since no image is loaded
  // yet in either case.
  for (MapEntry& m : maps_) m.flags = 0;
  cache_bytes_ = 0;

  int r = 0, g = 255, b = 255;
  // All three numbers are needed: "10,20" fills r and g but returns 2, and the default colour is
  // used.
  if (std::sscanf(ini.GetString("Flags", "HoleColor", "0,255,255").c_str(), "%d,%d,%d", &r, &g, &b) == 3) {
    hole_colour_ = MakeColorRef(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
  } else {
    hole_colour_ = MakeColorRef(0, 255, 255);
  }
  hole_pattern_.clear();
  // Only displays of 8 bits or fewer get a pattern; otherwise it stays empty. SetDisplayBits
  // therefore has to be called before the set is opened to have an effect here.
  if (display_bits_ <= 8) hole_pattern_ = CDib::CreateSolidDib(hole_colour_, 0, nullptr, display_bits_);

  compensation_ = ini.GetInt("FLAGS", "Compensation", 0) != 0;
  if (compensation_) ReadCompensation();  // a missing file leaves no pairs

  // Set last, after every return that reports an error.
  open_ = true;
  last_error_ = kMapOk;
  return kMapOk;
}

// ---- Coordinates -----------------------------------------------------------

const ProjectionParams* CTebinMap::CurrentProjection() const {
  const int16_t i = header_.current_projection;
  if (i < 0 || static_cast<size_t>(i) >= kMaxProjections) return nullptr;
  const ProjectionParams& p = projections_[static_cast<size_t>(i)];
  // Depends on the three projection types being consecutive values. A table entry with another
  // type counts as no projection, so callers need only test for null.
  if (p.type < kProjLinear || p.type > kProjSimpleConic) return nullptr;
  return &p;
}

// Linear placement through the set header:
//   x = trunc((lon - west) / ratio x) + origin x,  y = trunc((north - lat) / ratio y) + origin y
// with west and north the set's north-west corner.
bool CTebinMap::LinearForward(int32_t lon, int32_t lat, MapPoint* out) const {
  int32_t x = 0, y = 0;
  // With west 1000, ratio 4 and origin 10, longitude 1030 gives 30 / 4 = 7.5, cut to 7, and x =
  // 17. Longitude 970 gives -7.5, cut towards zero to -7, and x = 3.
  if (!proj::TruncToInt32((static_cast<double>(lon) - header_.nw_lon) / header_.ratio_x, &x) ||
      !proj::TruncToInt32((static_cast<double>(header_.nw_lat) - lat) / header_.ratio_y, &y))
    return false;
  // Added in 64 bits so that a sum outside the 32-bit range is refused below instead of
  // overflowing.
  const int64_t rx = static_cast<int64_t>(x) + header_.origin_x;
  const int64_t ry = static_cast<int64_t>(y) + header_.origin_y;
  if (rx < INT32_MIN || rx > INT32_MAX || ry < INT32_MIN || ry > INT32_MAX) return false;
  *out = {static_cast<int32_t>(rx), static_cast<int32_t>(ry)};
  return true;
}

// Every type but Lambert is taken as simple conic, so the caller must have sorted out linear and
// unknown types, as GeoToMap does.
bool CTebinMap::ProjectionForward(const ProjectionParams& p, int32_t lon, int32_t lat, MapPoint* out) const {
  double px = 0, py = 0;
  const bool ok = p.type == kProjLambert ? proj::ProjectLambert(p, lon, lat, &px, &py)
                                         : proj::ProjectSimpleConic(p, lon, lat, &px, &py);
  if (!ok) return false;
  int32_t x = 0, y = 0;
  // The y difference is reversed because the projected y grows northwards while map y grows
  // downwards.
  if (!proj::TruncToInt32((px - p.x_first) / p.x_ratio, &x) || !proj::TruncToInt32((p.y_first - py) / p.y_ratio, &y))
    return false;
  const int64_t rx = static_cast<int64_t>(x) + p.xy_first_x;
  const int64_t ry = static_cast<int64_t>(y) + p.xy_first_y;
  if (rx < INT32_MIN || rx > INT32_MAX || ry < INT32_MIN || ry > INT32_MAX) return false;
  *out = {static_cast<int32_t>(rx), static_cast<int32_t>(ry)};
  return true;
}

bool CTebinMap::GeoToMap(int32_t lon, int32_t lat, MapPoint* out) const {
  *out = {};
  const ProjectionParams* p = CurrentProjection();
  if (!p) return false;
  GeoPoint g{lon, lat};
  // The control pairs work on geographic positions, so they are applied before projecting;
  // MapToGeo takes them off after its inverse formula.
  if (compensation_) CompensatePoint(&g);
  MapPoint m;
  const bool ok = p->type == kProjLinear ? LinearForward(g.lon, g.lat, &m) : ProjectionForward(*p, g.lon, g.lat, &m);
  if (!ok) return false;
  *out = m;
  return true;
}

bool CTebinMap::Conversion(MapConversion* out) const {
  *out = {};
  const ProjectionParams* p = CurrentProjection();
  if (!open_ || p == nullptr || compensation_) return false;
  // The linear formula uses the set header's corner, origin and ratios, the conic ones use the
  // values inside the projection, so both are handed over.
  out->projection = *p;
  out->nw_lon = header_.nw_lon;
  out->nw_lat = header_.nw_lat;
  out->origin_x = header_.origin_x;
  out->origin_y = header_.origin_y;
  out->ratio_x = header_.ratio_x;
  out->ratio_y = header_.ratio_y;
  return true;
}

bool CTebinMap::MapToGeo(int32_t x, int32_t y, GeoPoint* out) const {
  *out = {};
  const ProjectionParams* p = CurrentProjection();
  if (!p) return false;
  GeoPoint g;
  if (p->type == kProjLinear) {
    int32_t dlon = 0, dlat = 0;
    // Undoes LinearForward but not its truncation: with west 1000, ratio 4 and origin 10, x = 17
    // gives 1028, though 1030 also maps to 17.
    if (!proj::TruncToInt32((static_cast<double>(x) - header_.origin_x) * header_.ratio_x, &dlon) ||
        !proj::TruncToInt32((static_cast<double>(y) - header_.origin_y) * header_.ratio_y, &dlat))
      return false;
    const int64_t lon = static_cast<int64_t>(dlon) + header_.nw_lon;
    const int64_t lat = static_cast<int64_t>(header_.nw_lat) - dlat;
    if (lon < INT32_MIN || lon > INT32_MAX || lat < INT32_MIN || lat > INT32_MAX) return false;
    g = {static_cast<int32_t>(lon), static_cast<int32_t>(lat)};
  } else {
    // Scales the pixel back to plane units, then through degrees to radians, the unit the inverse
    // formulas work in.
    const double px = ((static_cast<double>(x) - p->xy_first_x) * p->x_ratio + p->x_first) *
                      proj::kInvGeoUnitsPerDeg * proj::kDegToRad;
    const double py = (p->y_first - (static_cast<double>(y) - p->xy_first_y) * p->y_ratio) *
                      proj::kInvGeoUnitsPerDeg * proj::kDegToRad;
    double phi = 0, lambda = 0;
    const bool ok = p->type == kProjLambert ? proj::LambertInverse(*p, px, py, &phi, &lambda)
                                            : proj::SimpleConicInverse(*p, px, py, &phi, &lambda);
    // lambda is the longitude and phi the latitude, both turned from radians back into geographic
    // units.
    if (!ok || !proj::TruncToInt32(lambda * proj::kRadToDeg * proj::kGeoUnitsPerDeg, &g.lon) ||
        !proj::TruncToInt32(phi * proj::kRadToDeg * proj::kGeoUnitsPerDeg, &g.lat))
      return false;
  }
  if (compensation_) UncompensatePoint(&g);
  *out = g;
  return true;
}

bool CTebinMap::CalibrateProjection(MapPoint p1, MapPoint p2, GeoPoint g1, GeoPoint g2, int type) {
  if (type < kProjLinear || type > kProjSimpleConic) return true;
  const int16_t cur = header_.current_projection;
  if (cur < 0 || static_cast<size_t>(cur) >= kMaxProjections) {
    SetError(kMapNoProjection, "Calibrazione impossibile: nessuna proiezione corrente");
    return false;
  }
  // The map differences are divisors below, and equal longitudes or latitudes would give a linear
  // ratio of 0, by which GeoToMap divides.
  if (p1.x == p2.x || p1.y == p2.y || g1.lon == g2.lon || g1.lat == g2.lat) {
    SetError(kMapBadData, "Calibrazione impossibile: i due punti coincidono in longitudine o in latitudine");
    return false;
  }
  const double ox = header_.origin_x;
  const double oy = header_.origin_y;
  if (type == kProjLinear) {
    // Ratio in geographic units per map unit: x 100 and 300 at longitudes 5000 and 5800 give 800 /
    // 200 = 4. The operands become double before subtracting, so far-apart values cannot overflow.
    const double rx = static_cast<double>(g2.lon - static_cast<double>(g1.lon)) / (p2.x - static_cast<double>(p1.x));
    const double ry = static_cast<double>(g1.lat - static_cast<double>(g2.lat)) / (p2.y - static_cast<double>(p1.y));
    int32_t dx = 0, dy = 0;
    // Checked before the header is touched, so a refusal leaves the old calibration in place.
    if (!proj::TruncToInt32((p1.x - ox) * rx, &dx) || !proj::TruncToInt32((p1.y - oy) * ry, &dy)) {
      SetError(kMapBadData, "Calibrazione impossibile: valori fuori misura");
      return false;
    }
    header_.ratio_x = rx;
    header_.ratio_y = ry;
    // The corner is the position of the origin pixel: with origin 0, point x 100 at longitude 5000
    // and ratio 4, it is 5000 - 400 = 4600.
    header_.nw_lon = g1.lon - dx;
    header_.nw_lat = dy + g1.lat;
    // The pixel boxes stay fixed and the geographic boxes are worked out again from them with the
    // new ratios. The spare entry after the last map is left out.
    for (int i = 0; i < header_.total_maps; ++i) {
      MapEntry& m = maps_[static_cast<size_t>(i)];
      int32_t a = 0, b = 0, c = 0, d = 0;
      proj::TruncToInt32((m.box.left - ox) * rx, &a);
      proj::TruncToInt32((m.box.top - oy) * ry, &b);
      proj::TruncToInt32((m.box.right - ox) * rx, &c);
      proj::TruncToInt32((m.box.bottom - oy) * ry, &d);
      m.geo = {a + header_.nw_lon, header_.nw_lat - b, c + header_.nw_lon, header_.nw_lat - d};
    }
    return true;
  }
  ProjectionParams& p = projections_[static_cast<size_t>(cur)];
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const bool ok = type == kProjLambert
                      ? proj::ProjectLambert(p, g1.lon, g1.lat, &x1, &y1) && proj::ProjectLambert(p, g2.lon, g2.lat, &x2, &y2)
                      : proj::ProjectSimpleConic(p, g1.lon, g1.lat, &x1, &y1) &&
                            proj::ProjectSimpleConic(p, g2.lon, g2.lat, &x2, &y2);
  // Equal plane coordinates would make a ratio 0, which ProjectionForward divides by.
  if (!ok || x1 == x2 || y1 == y2) {
    SetError(kMapBadData, "Calibrazione impossibile: la proiezione non da' valori validi");
    return false;
  }
  p.x_ratio = (x2 - x1) / (p2.x - static_cast<double>(p1.x));
  p.y_ratio = (y1 - y2) / (p2.y - static_cast<double>(p1.y));
  // Plane position of the origin pixel, found from the second point: plane x 1000 and 1800 at map
  // x 100 and 300 give ratio 4 and, with origin 0, 1800 - 1200 = 600. The first point then checks:
  // (1000 - 600) / 4 = 100.
  p.x_first = x2 - (p2.x - ox) * p.x_ratio;
  p.y_first = (p2.y - oy) * p.y_ratio + y2;
  // x_first and y_first were computed for the set's origin pixel, so the projection's reference
  // pixel must be that same origin.
  p.xy_first_x = static_cast<uint32_t>(header_.origin_x);
  p.xy_first_y = static_cast<uint32_t>(header_.origin_y);
  return true;
}

// Keeps the zoom, device rectangle and map position for RestoreDrawState; the width and height of
// the request are not part of it.
CTebinMap::DrawState CTebinMap::SaveDrawState() const {
  return DrawState{zoom_, request_.device, request_.x, request_.y};
}

void CTebinMap::RestoreDrawState(const DrawState& state) {
  // The scale class follows the zoom, or the next draw at this zoom would
  // keep the nested draw's class.
  ChooseScaleClass(state.zoom);
  zoom_ = state.zoom;
  request_.device = state.device;
  request_.x = state.map_x;
  request_.y = state.map_y;
}

}  // namespace tebin
