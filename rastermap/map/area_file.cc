// Area files: the text that lists the maps of one area.
//
//   [KESTRIN]                       (any text; ignored)
//   Version = 1.1                   1.0: keyed entries; else one-line entries
//   totalMaps = <n>
//   disk = Disk<d>                  tile folder [DISKS] Disk<d> of the map-set file
//   maxScaleToDraw = <u>
//   then n entries, each "[MAP<k>]" and either
//     one line: name lon1 lat1 lon2 lat2 left top right bottom scale width height
//     or (1.0) twelve "key = value" lines in that order
//   optionally followed by a projection block:
//     projection = U.T.M | Lambert | SimpleConic
//     centralMeridian = <angle>  inferiorStandardParallel = <angle>
//     superiorStandardParallel = <angle>  sferoid = <real>  xFirstPoint = <real>
//     yFirstPoint = <real>  xyFirst = <u>,<u>  xLambRation = <real>  yLambRation = <real>
//   and after the last entry an optional palette block:
//     [Palette] and 32 lines "Colors = r,g,b.r,g,b. ... " (8 entries a line)
// Angles are dotted "DD.MM.SS.TTT" texts. Lines end in CRLF when written;
// blank lines are skipped when read.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/geo/angle_text.h"
#include "rastermap/map/area_file.h"
#include "rastermap/map/map_texts.h"
#include "rastermap/map/tebin_map.h"
#include "tebin/core/path_text.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids_shown.h"
#include "foundation/util/text_utils.h"

namespace tebin {

namespace {

using Line = AreaLine;

std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> out;
  size_t pos = 0;
  int number = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    std::string line = text.substr(pos, eol - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++number;
    pos = eol + 1;
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    out.push_back({std::move(line), number});
  }
  return out;
}

std::string Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// "key = value" with any blanks around '='; the value's first word when
// `word` (a scanf "%s"), else the trimmed rest.
bool KeyValue(const std::string& line, const char* key, std::string* value, bool word = true) {
  const size_t n = std::strlen(key);
  if (line.compare(0, n, key) != 0) return false;
  size_t p = n;
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
  if (p >= line.size() || line[p] != '=') return false;
  std::string rest = Trim(std::string_view(line).substr(p + 1));
  if (word) {
    const size_t sp = rest.find_first_of(" \t");
    if (sp != std::string::npos) rest.resize(sp);
  }
  if (rest.empty()) return false;
  *value = std::move(rest);
  return true;
}

bool ToInt64(const std::string& s, int64_t* out) {
  const char* p = s.c_str();
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(p, &end, 10);
  if (end == p || errno != 0) return false;
  *out = v;
  return true;
}

// "%lu" into a 32-bit field: negative texts wrap modulo 2^32, so files that
// hold them still read.
bool ToI32(const std::string& s, int32_t* out) {
  int64_t v = 0;
  if (!ToInt64(s, &v) || v < INT32_MIN || v > UINT32_MAX) return false;
  *out = static_cast<int32_t>(static_cast<uint32_t>(v));
  return true;
}

bool ToDouble(const std::string& s, double* out) {
  const char* p = s.c_str();
  char* end = nullptr;
  const double v = std::strtod(p, &end);
  if (end == p || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  size_t p = 0;
  while (p < line.size()) {
    p = line.find_first_not_of(" \t", p);
    if (p == std::string::npos) break;
    size_t e = line.find_first_of(" \t", p);
    if (e == std::string::npos) e = line.size();
    out.push_back(line.substr(p, e - p));
    p = e;
  }
  return out;
}

// The head of a damaged line's message, in the words the format has always
// used; what is wrong follows in the interface's language.
std::string LineError(int number, const std::string& path) {
  return StringPrintf("Error on line \"%d\" of file \"%s\": ", number, PathForText(path).c_str());
}

std::string KeyExpected(const char* key) {
  return FillPlaceholders(LoadResString(res::kStrAreaKeyExpected, "atteso \"%s = \"."), {key});
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = static_cast<char>(std::tolower(static_cast<unsigned char>(a[i])));
    const char y = static_cast<char>(std::tolower(static_cast<unsigned char>(b[i])));
    if (x != y) return false;
  }
  return true;
}

int32_t RadToGeoUnits(double radians) {
  int32_t v = 0;
  proj::TruncToInt32(radians * proj::kRadToDeg * proj::kGeoUnitsPerDeg, &v);
  return v;
}

// 32 lines of 8 "r,g,b" entries separated by '.'.
bool ParsePaletteLines(const std::vector<Line>& lines, size_t* pos, Palette* out) {
  Palette pal;
  for (int row = 0; row < 32; ++row) {
    if (*pos >= lines.size()) return false;
    std::string value;
    if (!KeyValue(lines[*pos].text, "Colors", &value, false)) return false;
    ++*pos;
    size_t p = 0;
    for (int k = 0; k < 8; ++k) {
      int r = 0, g = 0, b = 0;
      int used = 0;
      if (p >= value.size() || std::sscanf(value.c_str() + p, "%d,%d,%d%n", &r, &g, &b, &used) != 3) return false;
      pal.push_back(PaletteEntry{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 0});
      p += static_cast<size_t>(used);
      if (p < value.size() && value[p] == '.') ++p;
    }
  }
  *out = std::move(pal);
  return true;
}

}  // namespace

int CTebinMap::ReadAreaFile(int k) {
  MapArea& area = areas_[static_cast<size_t>(k)];
  const std::string path = ResolveSetPath(area.name);
  std::string text;
  if (!env_->ReadFileToString(path, &text)) {
    SetError(kMapAreaFileError, FillPlaceholders(LoadResString(res::kStrAreaFileUnopened,
                                                               "Impossibile aprire il file di area \"%s\""),
                                                 {PathForText(path)}));
    return kMapAreaFileError;
  }
  const std::vector<Line> lines = SplitLines(text);
  auto bad = [&](size_t at, const std::string& what) {
    const int number = at < lines.size() ? lines[at].number : (lines.empty() ? 1 : lines.back().number + 1);
    SetError(kMapBadData, LineError(number, path) + what);
    return kMapBadData;
  };

  size_t pos = 1;  // line 1 is ignored
  std::string value;
  double version = 0;
  int32_t count = 0;
  if (pos >= lines.size() || !KeyValue(lines[pos].text, "Version", &value) || !ToDouble(value, &version))
    return bad(pos, KeyExpected("Version"));
  ++pos;
  if (pos >= lines.size() || !KeyValue(lines[pos].text, "totalMaps", &value) || !ToI32(value, &count) || count < 0)
    return bad(pos, KeyExpected("totalMaps"));
  ++pos;
  if (pos >= lines.size() || !KeyValue(lines[pos].text, "disk", &value)) return bad(pos, KeyExpected("disk"));
  ++pos;
  int disk = 0;
  if (value.size() > 4 && EqualsNoCase(value.substr(0, 4), "Disk")) disk = std::atoi(value.c_str() + 4);
  area.disk = static_cast<int16_t>(disk);
  int32_t max_scale = 0;
  if (pos >= lines.size() || !KeyValue(lines[pos].text, "maxScaleToDraw", &value) || !ToI32(value, &max_scale))
    return bad(pos, KeyExpected("maxScaleToDraw"));
  ++pos;
  area.max_scale_to_draw = static_cast<uint32_t>(max_scale);
  {
    IniFile ini(header_.path, env_);
    ini.Load();
    area.tile_folder_source = ini.GetString("DISKS", "Disk" + std::to_string(disk));
  }
  area.tile_folder = TileFolderForDisk(disk);
  area.reference_map = 0;
  area.map_count = static_cast<uint16_t>(count);

  size_t first = 0;
  for (int a = 0; a < k; ++a) first += areas_[static_cast<size_t>(a)].map_count;
  if (first + static_cast<size_t>(count) > header_.total_maps)
    return bad(2, LoadResString(res::kStrAreaMoreMaps, "pi\xF9 mappe di quante contate all'apertura."));

  const bool keyed = static_cast<float>(version) == 1.0f;
  for (int j = 0; j < count; ++j) {
    MapEntry& m = maps_[first + static_cast<size_t>(j)];
    m.record = MapRecord{};
    m.record.area = static_cast<uint8_t>(k);
    if (pos >= lines.size() || lines[pos].text.compare(0, 4, "[MAP") != 0)
      return bad(pos, LoadResString(res::kStrAreaMapHeadExpected, "atteso \"[MAP\"."));
    ++pos;
    std::string fields[12];
    if (keyed) {
      static const char* const kKeys[12] = {"map",           "lon1",       "lat1",          "lon2",
                                            "lat2",          "LeftPosition", "UpPosition",  "RightPosition",
                                            "BottomPosition", "scale",      "bitmapWidth", "bitmapHeight"};
      for (int f = 0; f < 12; ++f, ++pos) {
        if (pos >= lines.size() || !KeyValue(lines[pos].text, kKeys[f], &fields[f]))
          return bad(pos, KeyExpected(kKeys[f]));
      }
    } else {
      if (pos >= lines.size())
        return bad(pos, LoadResString(res::kStrAreaMapEntryExpected, "attesa una voce di mappa."));
      const std::vector<std::string> words = Words(lines[pos].text);
      if (words.size() < 12)
        return bad(pos, LoadResString(res::kStrAreaTwelveFields, "una voce di mappa richiede dodici campi."));
      for (int f = 0; f < 12; ++f) fields[f] = words[static_cast<size_t>(f)];
      ++pos;
    }
    if (fields[0].size() > kMapNameChars)
      return bad(pos - 1, FillPlaceholders(LoadResString(res::kStrAreaMapNameTooLong,
                                                         "il nome di mappa \"%s\" supera i 19 caratteri."),
                                           {fields[0]}));
    m.name = fields[0];
    m.geo = {ParseAngle(fields[1]), ParseAngle(fields[2]), ParseAngle(fields[3]), ParseAngle(fields[4])};
    int32_t nums[7] = {};
    for (int f = 0; f < 7; ++f) {
      if (!ToI32(fields[5 + f], &nums[f]))
        return bad(pos - 1, FillPlaceholders(LoadResString(res::kStrAreaBadNumber, "numero non valido \"%s\"."),
                                             {fields[5 + f]}));
    }
    if (nums[5] < 0 || nums[5] > INT16_MAX || nums[6] < 0 || nums[6] > INT16_MAX)
      return bad(pos - 1, LoadResString(res::kStrAreaImageSize, "dimensioni dell'immagine fuori dai limiti."));
    m.box = {nums[0], nums[1], nums[2], nums[3]};
    m.scale = static_cast<uint32_t>(nums[4]);
    if (m.scale == 0) return bad(pos - 1, LoadResString(res::kStrAreaScaleZero, "scala 0."));
    m.record.width = static_cast<int16_t>(nums[5]);
    m.record.height = static_cast<int16_t>(nums[6]);
    m.record.format = (!keyed && EqualsNoCase(FileExtension(FromWindowsPath(m.name)), "tvc")) ? kFormatVectorTile
                                                                                                : kFormatRaster;
    const int r = ReadProjectionBlock(lines, &pos, first + static_cast<size_t>(j), path);
    if (r != kMapOk) return r;
  }
  return ReadAreaPalette(&area, &lines, &pos);
}

int CTebinMap::ReadProjectionBlock(const std::vector<Line>& lines, size_t* pos, size_t map, const std::string& file) {
  MapEntry& m = maps_[map];
  if (*pos >= lines.size() || lines[*pos].text.empty() || lines[*pos].text[0] != 'p') {
    if (header_.current_projection == kNoProjection) {
      const int number = *pos < lines.size() ? lines[*pos].number : (lines.empty() ? 1 : lines.back().number + 1);
      SetError(kMapNoProjection,
               StringPrintf("Error on line \"%d\" of file \"%s\": Type of projection not found.", number, file.c_str()));
      return kMapNoProjection;
    }
    m.record.projection = static_cast<uint8_t>(header_.current_projection);
    return kMapOk;
  }
  const int number = lines[*pos].number;
  std::string name;
  KeyValue(lines[*pos].text, "projection", &name);
  ProjectionParams p;
  if (name == "U.T.M") {
    p.type = kProjLinear;
  } else if (name == "Lambert") {
    p.type = kProjLambert;
  } else if (name == "SimpleConic") {
    p.type = kProjSimpleConic;
  } else {
    SetError(kMapBadProjection,
             StringPrintf("Error on line \"%d\" of file \"%s\":Type of projection not recognized.", number, file.c_str()));
    return kMapBadProjection;
  }
  ++*pos;
  if (p.type != kProjLinear) {
    static const char* const kKeys[9] = {"centralMeridian", "inferiorStandardParallel", "superiorStandardParallel",
                                         "sferoid",         "xFirstPoint",             "yFirstPoint",
                                         "xyFirst",         "xLambRation",             "yLambRation"};
    std::string v[9];
    for (int f = 0; f < 9; ++f, ++*pos) {
      if (*pos >= lines.size() || !KeyValue(lines[*pos].text, kKeys[f], &v[f])) {
        const int at = *pos < lines.size() ? lines[*pos].number : number + f + 1;
        SetError(kMapBadData, LineError(at, file) + KeyExpected(kKeys[f]));
        return kMapBadData;
      }
    }
    p.central_meridian = proj::GeoToRad(ParseAngle(v[0]));
    p.lower_parallel = proj::GeoToRad(ParseAngle(v[1]));
    p.upper_parallel = proj::GeoToRad(ParseAngle(v[2]));
    unsigned long fx = 0, fy = 0;
    const bool ok = ToDouble(v[3], &p.k) && ToDouble(v[4], &p.x_first) && ToDouble(v[5], &p.y_first) &&
                    std::sscanf(v[6].c_str(), "%lu,%lu", &fx, &fy) == 2 && ToDouble(v[7], &p.x_ratio) &&
                    ToDouble(v[8], &p.y_ratio);
    if (!ok) {
      SetError(kMapBadData,
               LineError(number, file) + LoadResString(res::kStrAreaBadProjection, "valori di proiezione non validi."));
      return kMapBadData;
    }
    p.xy_first_x = static_cast<uint32_t>(fx);
    p.xy_first_y = static_cast<uint32_t>(fy);
  }
  // The entry: the first empty one, or an existing one of the same type
  // (U.T.M always the first; the conics when their shape is the same).
  size_t found = kMaxProjections;
  for (size_t i = 0; i < kMaxProjections; ++i) {
    ProjectionParams& e = projections_[i];
    if (e.type == kProjEmpty) {
      e = p;
      found = i;
      break;
    }
    if (e.type != p.type) continue;
    if (p.type == kProjLinear || (e.central_meridian == p.central_meridian && e.lower_parallel == p.lower_parallel &&
                                  e.upper_parallel == p.upper_parallel && e.k == p.k)) {
      found = i;
      break;
    }
  }
  if (found == kMaxProjections) {
    SetError(kMapBadData, LineError(number, file) +
                              LoadResString(res::kStrAreaSixProjections, "pi\xF9 di cinque proiezioni diverse."));
    return kMapBadData;
  }
  header_.current_projection = static_cast<int16_t>(found);
  m.record.projection = static_cast<uint8_t>(found);
  return kMapOk;
}

int CTebinMap::ReadAreaPalette(MapArea* area, const std::vector<Line>* lines, size_t* pos) {
  std::vector<Line> own;
  size_t own_pos = 0;
  if (!lines) {
    const std::string path = ResolveSetPath(area->name);
    std::string text;
    if (!env_->ReadFileToString(path, &text)) {
      SetError(kMapAreaFileError, "EM_OPEN_FILE_FAILED");
      return kMapAreaFileError;
    }
    own = SplitLines(text);
    while (own_pos < own.size() && own[own_pos].text.compare(0, 9, "[Palette]") != 0) ++own_pos;
    lines = &own;
    pos = &own_pos;
  }
  area->palette.clear();
  if (*pos >= lines->size() || (*lines)[*pos].text.compare(0, 9, "[Palette]") != 0) return kMapOk;
  ++*pos;
  Palette pal;
  if (ParsePaletteLines(*lines, pos, &pal)) {
    area->palette = std::move(pal);
    current_area_ = area->index;
  }
  return kMapOk;
}

std::string FormatAreaFile(const AreaFileContent& content) {
  std::string out = "[KESTRIN]\r\nVersion = 1.1\r\n";
  out += StringPrintf("totalMaps = %d\r\ndisk = Disk%d\r\n", static_cast<int>(content.entries.size()), content.disk);
  out += StringPrintf("maxScaleToDraw = %u\r\n", content.max_scale_to_draw);
  for (const AreaFileEntry& m : content.entries) {
    out += StringPrintf("[MAP%d]\r\n", m.number);
    out += StringPrintf("%s %s %s %s %s %u %u %u %u %u %d %d\r\n", m.name.c_str(), FormatCoord(m.geo.west).c_str(),
                  FormatCoord(m.geo.north).c_str(), FormatCoord(m.geo.east).c_str(), FormatCoord(m.geo.south).c_str(),
                  static_cast<uint32_t>(m.box.left), static_cast<uint32_t>(m.box.top),
                  static_cast<uint32_t>(m.box.right), static_cast<uint32_t>(m.box.bottom), m.scale, m.width,
                  m.height);
    if (!m.has_projection) continue;
    const ProjectionParams& p = m.projection;
    if (p.type == kProjLambert || p.type == kProjSimpleConic) {
      out += p.type == kProjLambert ? "projection = Lambert\r\n" : "projection = SimpleConic\r\n";
      out += "centralMeridian = " + FormatCoord(RadToGeoUnits(p.central_meridian)) + "\r\n";
      out += "inferiorStandardParallel = " + FormatCoord(RadToGeoUnits(p.lower_parallel)) + "\r\n";
      out += "superiorStandardParallel = " + FormatCoord(RadToGeoUnits(p.upper_parallel)) + "\r\n";
      out += StringPrintf("sferoid = %30.30f\r\n", p.k);
      out += StringPrintf("xFirstPoint = %30.30f\r\n", p.x_first);
      out += StringPrintf("yFirstPoint = %30.30f\r\n", p.y_first);
      out += StringPrintf("xyFirst = %u,%u\r\n", p.xy_first_x, p.xy_first_y);
      out += StringPrintf("xLambRation = %30.30f\r\n", p.x_ratio);
      out += StringPrintf("yLambRation = %30.30f\r\n", p.y_ratio);
    } else {
      out += "projection = U.T.M\r\n";
    }
  }
  if (!content.palette.empty()) {
    out += "[Palette]\r\n";
    for (size_t row = 0; row < 32; ++row) {
      out += "Colors = ";
      for (size_t k = 0; k < 8; ++k) {
        const size_t i = row * 8 + k;
        const PaletteEntry e = i < content.palette.size() ? content.palette[i] : PaletteEntry{};
        if (k) out += ".";
        out += StringPrintf("%d,%d,%d", e.red, e.green, e.blue);
      }
      out += "\r\n";
    }
  }
  return out;
}

// Writes back the maps of one area that have an image (every map with a
// width except "ground.teb"), each area with its own disk number.
int CTebinMap::SaveAreaInAscii(int area_index, const std::string& folder) {
  if (area_index < 0) area_index = current_area_ < 0 ? 0 : current_area_;
  if (static_cast<size_t>(area_index) >= areas_.size()) {
    SetError(kMapAreaFileError, "SaveAreaInAscii::EM_OPEN_FILE_FAILED");
    return kMapAreaFileError;
  }
  const MapArea& area = areas_[static_cast<size_t>(area_index)];
  const std::string path =
      folder.empty() ? ResolveSetPath(area.name) : JoinPath(folder, FromWindowsPath(PathFromCp1252(area.name)));

  AreaFileContent content;
  content.disk = area.disk;
  content.max_scale_to_draw = area.max_scale_to_draw;
  content.palette = area.palette;
  int last_projection = -1;
  for (int i = 0; i < header_.total_maps; ++i) {
    const MapEntry& m = maps_[static_cast<size_t>(i)];
    if (m.record.area != area_index || m.record.width <= 0 || m.name == "ground.teb") continue;
    AreaFileEntry e;
    e.number = i + 1;
    e.name = m.name;
    e.geo = m.geo;
    e.box = m.box;
    e.scale = m.scale;
    e.width = m.record.width;
    e.height = m.record.height;
    if (m.record.projection != last_projection) {
      last_projection = m.record.projection;
      e.has_projection = true;
      e.projection = projections_[m.record.projection % kMaxProjections];
      if (e.projection.type == kProjEmpty) e.projection.type = kProjLinear;
    }
    content.entries.push_back(std::move(e));
  }
  if (!env_->ReplaceFileContents(path, FormatAreaFile(content))) {
    SetError(kMapAreaFileError, CannotWriteFileText(path));
    return kMapAreaFileError;
  }
  return kMapOk;
}

// The set is marked modified before the first file is replaced: a failure
// part way leaves some area files newer than the index cache, and the next
// open must parse them rather than trust the cache; without the mark no
// area file is replaced.
int CTebinMap::SaveAreas(const std::string& folder) {
  if (!WriteFlag("FLAGS", "Modified", "1")) return kMapAreaFileError;
  for (size_t k = 0; k < areas_.size(); ++k) {
    const int r = SaveAreaInAscii(static_cast<int>(k), folder);
    if (r != kMapOk) return r;
  }
  return kMapOk;
}

}  // namespace tebin
