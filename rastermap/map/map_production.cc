// Map production tools. Text files they write end their lines with CRLF.
//
// Exported area file (the area-file text of area_file.h):
//   [KESTRIN] / Version = 1.1 / totalMaps = %05d / disk = Disk1 /
//   maxScaleToDraw = 0, then per map "[MAP%d]" and its one-line entry, with
//   the projection block after the first map and after each map whose
//   projection differs from the one before.
// Exported map-set file: [AREAS] Area1 = <area file name>; without copies
//   [DISKS] Disk1 = <the source set's image folder>.
// MapInfo table (".tab" beside the image):
//   !table / !version 300 / !charset WindowsLatin1 / (empty) /
//   Definition Table / File "<image>" / Type "RASTER" /
//   (lon,lat) (0,0) Label "Pt 1", ... four corners NW, NE, SE, SW in degrees /
//   CoordSys Earth Projection 1, 0 / Units "degree" / RasterStyle 5 5
// World file (the image path with its last character replaced by 'w'):
//   x pixel size, 0.0, 0.0, y pixel size (negative: rows run south),
//   north-west easting, north-west northing (grid metres).
#include "rastermap/map/map_production.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "rastermap/image/dib.h"
#include "rastermap/map/area_file.h"
#include "rastermap/map/map_texts.h"
#include "rastermap/map/tvc_tile.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/path_text.h"
#include "tebin/core/paths.h"
#include "foundation/util/text_utils.h"

extern char** environ;

namespace tebin {

namespace {

Env* Or(Env* env) { return env ? env : Env::Default(); }

bool Inside(const PixelBox& b, int64_t x, int64_t y) {
  return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
}

std::string TileFolder0(const CTebinMap& map) {
  return map.areas().empty() ? std::string() : map.areas()[0].tile_folder;
}

// A map name as a path below a folder: the Windows form turned into ours,
// refused (empty result) when it could leave the folder or names nothing:
// an absolute path or drive, an empty component or a "." / ".." component.
std::string NameBelowFolder(const std::string& name) {
  bool had_drive = false;
  const std::string rel = FromWindowsPath(name, &had_drive);
  if (had_drive || rel.empty() || rel.front() == '/' || rel.back() == '/') return {};
  size_t start = 0;
  while (start <= rel.size()) {
    size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    const std::string_view part(rel.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") return {};
    start = end + 1;
  }
  return rel;
}

// `name` below `folder`, or empty when the name is refused.
std::string PathBelow(const std::string& folder, const std::string& name) {
  const std::string rel = NameBelowFolder(name);
  return rel.empty() ? std::string() : JoinPath(folder, rel);
}

// The image of map i in a tile folder (names are stored in Windows form).
std::string ImagePath(const std::string& folder, const std::string& name, Env* env) {
  const std::string path = PathBelow(folder, name);
  return path.empty() ? path : ResolvePath(path, env);
}

// The image of map i: in its own area's tile folder, else in the first
// other area's folder that holds it (sets whose areas share images).
std::string FindMapImage(const CTebinMap& map, int i, Env* env) {
  const auto& areas = map.areas();
  if (areas.empty()) return {};
  const size_t own = map.map_record(i).area < areas.size() ? map.map_record(i).area : 0;
  const std::string first = ImagePath(areas[own].tile_folder, map.map_name(i), env);
  if (first.empty() || env->FileExists(first)) return first;
  for (size_t a = 0; a < areas.size(); ++a) {
    if (a == own) continue;
    const std::string other = ImagePath(areas[a].tile_folder, map.map_name(i), env);
    if (!other.empty() && env->FileExists(other)) return other;
  }
  return first;
}

bool CopyFile(const std::string& from, const std::string& to, Env* env) {
  std::string bytes;
  if (!env->ReadFileToString(from, &bytes)) return false;
  if (!env->CreateDir(FolderOf(to))) return false;
  return env->ReplaceFileContents(to, bytes);
}

// The folder number before the first backslash of a map name, or -1.
int FolderNumber(const std::string& name) {
  const size_t slash = name.find('\\');
  if (slash == 0 || slash == std::string::npos) return -1;
  int n = 0;
  for (size_t i = 0; i < slash; ++i) {
    if (name[i] < '0' || name[i] > '9' || n > 100000) return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

}  // namespace

int IsFreeRect(const CTebinMap& map, int32_t x, int32_t y, int32_t width, int32_t height) {
  const int64_t xs[2] = {x, static_cast<int64_t>(x) + width};
  const int64_t ys[2] = {y, static_cast<int64_t>(y) + height};
  for (int i = 0; i < map.total_maps(); ++i) {
    if (map.map_record(i).width <= 0) continue;
    for (int64_t cx : xs)
      for (int64_t cy : ys)
        if (Inside(map.pixel_box(i), cx, cy)) return 0;
  }
  return 1;
}

bool ExportArea(const CTebinMap& map, int32_t west, int32_t north, int32_t east, int32_t south,
                const std::string& area_path, bool copy, std::string* error, Env* env, std::string* unstorable) {
  env = Or(env);
  auto fail = [&](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  const std::string nothing = LoadResString(res::kStrNothingToExport,
                                     "La zona non si pu\xF2 esportare: l'insieme di mappe non ha mappe o non ha una proiezione.");
  if (map.total_maps() <= 0) return fail(nothing);
  // What the new set's file will hold, as its cp1252 text.
  std::string area_name, disk;
  for (const auto& [path, stored] : {std::pair{FileNameOf(area_path), &area_name},
                                     std::pair{copy ? std::string() : TileFolder0(map), &disk}}) {
    if (PathToCp1252(path, stored)) continue;
    if (unstorable) *unstorable = path;
    return fail(FillPlaceholders(LoadResString(res::kStrPathNotStorable, "Il percorso\n%s\ncontiene lettere che il file\n%s\nnon sa "
                                                                   "conservare: non \xE8 stato scritto."),
                                 {PathForText(path), PathForText(ReplaceExtension(area_path, "ktr"))}));
  }
  MapPoint nw, se;
  if (!map.GeoToMap(west, north, &nw) || !map.GeoToMap(east, south, &se)) return fail(nothing);
  const PixelBox rect{std::min(nw.x, se.x), std::min(nw.y, se.y), std::max(nw.x, se.x), std::max(nw.y, se.y)};
  const std::string folder = FolderOf(area_path);
  const std::string image_folder = JoinPath(folder, "cartine/");

  AreaFileContent content;
  content.disk = 1;
  content.max_scale_to_draw = 0;
  const uint32_t base_scale = map.map_scale(0);
  std::vector<int> chosen;
  uint8_t last_projection = 0;
  for (int i = 0; i < map.total_maps(); ++i) {
    const PixelBox& b = map.pixel_box(i);
    if (map.map_scale(i) != base_scale || map.map_record(i).width <= 0) continue;
    if (b.right < rect.left || b.left > rect.right || b.bottom < rect.top || b.top > rect.bottom) continue;
    AreaFileEntry e;
    e.number = static_cast<int>(content.entries.size()) + 1;
    e.name = map.map_name(i);
    e.geo = map.geo_rect(i);
    e.box = b;
    e.scale = map.map_scale(i);
    e.width = map.map_record(i).width;
    e.height = map.map_record(i).height;
    // The area reader wants a projection before the first map: each map
    // whose projection differs from the one before carries its block.
    const uint8_t projection = map.map_record(i).projection;
    if (projection < map.projections().size() && (content.entries.empty() || projection != last_projection)) {
      e.has_projection = true;
      e.projection = map.projections()[projection];
    }
    last_projection = projection;
    content.entries.push_back(e);
    chosen.push_back(i);
  }
  // The count line in its fixed-width form.
  std::string text = FormatAreaFile(content);
  const std::string count_line = StringPrintf("totalMaps = %d\r\n", static_cast<int>(content.entries.size()));
  const size_t at = text.find(count_line);
  if (at != std::string::npos)
    text.replace(at, count_line.size(), StringPrintf("totalMaps = %05d\r\n", static_cast<int>(content.entries.size())));
  if (!env->CreateDir(folder) || !env->ReplaceFileContents(area_path, text))
    return fail(CannotWriteFileText(area_path));

  if (copy) {
    for (int i : chosen) {
      const MapArea& area = map.areas()[map.map_record(i).area < map.areas().size() ? map.map_record(i).area : 0];
      const std::string from = ImagePath(area.tile_folder, map.map_name(i), env);
      const std::string to = PathBelow(image_folder, map.map_name(i));
      if (from.empty() || to.empty()) continue;  // a name that would leave the folder
      if (from == to || ResolvePath(to, env) == from) continue;  // never onto itself
      CopyFile(from, to, env);
    }
  }
  IniFile ktr(ReplaceExtension(area_path, "ktr"), env);
  ktr.SetString("AREAS", "Area1", area_name);
  if (!copy) ktr.SetString("DISKS", "Disk1", disk);
  if (!ktr.Save()) return fail(CannotWriteFileText(ReplaceExtension(area_path, "ktr")));
  return true;
}

int RunProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The program ignores SIGXFSZ; the one started gets its default back.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, args[0], nullptr, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (started != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

std::string TabFile(const std::string& image_name, const GeoRect& g, int width, int height) {
  const double w = g.west / 3600000.0, n = g.north / 3600000.0, e = g.east / 3600000.0, s = g.south / 3600000.0;
  std::string out = "!table\r\n!version 300\r\n!charset WindowsLatin1\r\n\r\nDefinition Table\r\n";
  out += StringPrintf("File \"%s\"\r\nType \"RASTER\"\r\n", image_name.c_str());
  out += StringPrintf("(%lf,%lf) (0,0) Label \"Pt 1\",\r\n", w, n);
  out += StringPrintf("(%lf,%lf) (%d,0) Label \"Pt 2\",\r\n", e, n, width - 1);
  out += StringPrintf("(%lf,%lf) (%d,%d) Label \"Pt 3\",\r\n", e, s, width - 1, height - 1);
  out += StringPrintf("(%lf,%lf) (0,%d) Label \"Pt 4\"\r\n", w, s, height - 1);
  out += "CoordSys Earth Projection 1, 0\r\nUnits \"degree\"\r\nRasterStyle 5 5";
  return out;
}

std::string WorldFile(const CTebinMap& map, const GeoRect& g, int width, int height) {
  const proj::GridPoint nw = map.GeoToUtm(g.west, g.north);
  const proj::GridPoint se = map.GeoToUtm(g.east, g.south);
  std::string out;
  out += StringPrintf("%.10lf\r\n", (static_cast<double>(se.easting) - nw.easting) / std::max(1, width));
  out += "0.0\r\n0.0\r\n";
  // Rows run southwards, so the y size is negative.
  out += StringPrintf("%.10lf\r\n", (static_cast<double>(se.northing) - nw.northing) / std::max(1, height));
  out += StringPrintf("%d\r\n", nw.easting);
  out += StringPrintf("%d", nw.northing);
  return out;
}

}  // namespace

int WriteRegistrationFiles(const CTebinMap& map, const RegistrationOptions& o, Env* env) {
  env = Or(env);
  const std::string tiles = TileFolder0(map);
  const std::string dest = o.destination.empty() ? tiles : WithTrailingSlash(o.destination);
  if (dest.empty()) return 0;
  int written = 0;
  std::vector<std::string> bitmaps_written;  // mode 6: the converter's input
  auto one = [&](int i) {
    const std::string& name = map.map_name(i);
    const MapRecord& r = map.map_record(i);
    if (r.width <= 0 || name.empty()) return;
    std::string image = PathBelow(dest, name);
    if (image.empty() || !env->CreateDir(FolderOf(image))) return;
    std::string listed = FileNameOf(FromWindowsPath(name));
    if (o.mode == 6) {
      CDib codec(env);
      Palette pal;
      const PackedDib dib = codec.LoadImageFile(FindMapImage(map, i, env), &pal, false);
      image = ReplaceExtension(image, "bmp");
      if (dib.empty() || codec.WriteDibFile(image, dib, CDib::kBm) == 0) return;
      bitmaps_written.push_back(image);
      listed = ReplaceExtension(listed, "tif");
    }
    std::string path, text;
    if (o.kind == 1) {
      path = ReplaceExtension(image, "tab");
      text = TabFile(listed, map.geo_rect(i), r.width, r.height);
    } else if (o.kind == 2) {
      path = image;
      path.back() = 'w';
      text = WorldFile(map, map.geo_rect(i), r.width, r.height);
    } else {
      return;
    }
    if (env->ReplaceFileContents(path, text)) ++written;
  };
  if (o.mode != 6) {
    for (int i = 0; i < map.total_maps(); ++i) one(i);
    return written;
  }
  // Mode 6: folder by folder. Maps whose names start with no folder number
  // are left out (they would otherwise keep the loop from ending).
  std::map<int, std::vector<int>> folders;
  for (int i = 0; i < map.total_maps(); ++i) {
    const int n = FolderNumber(map.map_name(i));
    if (n >= 0) folders[n].push_back(i);
  }
  const ProgramRunner run = o.runner ? o.runner : ProgramRunner(RunProgram);
  for (const auto& [n, maps] : folders) {
    bitmaps_written.clear();
    for (int i : maps) one(i);
    const std::string sub = JoinPath(dest, std::to_string(n) + "/");
    if (!o.converter.empty()) run({o.converter, "-t", JoinPath(sub, "*.bmp"), sub});
    // Only the bitmaps written here go: others in the folder are the user's.
    for (const std::string& f : bitmaps_written) env->RemoveFile(f);
  }
  return written;
}

int CopyTilesTo(const CTebinMap& map, const std::string& folder, Env* env) {
  env = Or(env);
  int written = 0;
  for (int i = 0; i < map.total_maps(); ++i) {
    if (map.map_record(i).width <= 0 || map.map_name(i).empty()) continue;
    CDib codec(env);
    Palette pal;
    const std::string to = PathBelow(folder, map.map_name(i));
    if (to.empty()) continue;
    const PackedDib dib = codec.LoadImageFile(FindMapImage(map, i, env), &pal, false);
    if (dib.empty()) continue;
    if (!env->CreateDir(FolderOf(to))) continue;
    if (codec.WriteDibFile(to, dib, CDib::kPm) != 0) ++written;
  }
  return written;
}

int ConvertVectorTilesToGif(const CTebinMap& map, Env* env) {
  env = Or(env);
  int converted = 0;
  for (int i = 0; i < map.total_maps(); ++i) {
    if (map.map_name(i).empty()) continue;
    const std::string path = FindMapImage(map, i, env);
    if (path.empty()) continue;
    auto file = env->Open(path, OpenMode::kRead);
    if (!file) continue;
    std::string head(kTvcHeaderSize, '\0');
    size_t got = 0;
    if (!file->ReadAt(0, head.data(), head.size(), &got) || got != head.size()) continue;
    file.reset();
    TvcHeader h;
    if (!TvcTile::ParseHeader(head, &h) || (h.kind != 2 && h.kind != 3)) continue;
    if (ConvertTileImagesToGif(path, nullptr, env)) ++converted;
  }
  return converted;
}

int ConvertTiles(const CTebinMap& map, TileConversion direction, const std::string& conversion_folder, Env* env) {
  env = Or(env);
  int converted = 0;
  for (int i = 0; i < map.total_maps(); ++i) {
    if (map.map_scale(i) != 400000 || map.map_name(i).empty()) continue;
    const PixelBox& b = map.pixel_box(i);
    const int area = map.FindAreaAt(b.left + (b.right - b.left) / 2, b.top + (b.bottom - b.top) / 2, 400000);
    if (area < 0 || static_cast<size_t>(area) >= map.areas().size()) continue;
    const std::string tile = ImagePath(map.areas()[static_cast<size_t>(area)].tile_folder, map.map_name(i), env);
    const std::string bmp = PathBelow(conversion_folder, map.map_name(i));
    if (tile.empty() || bmp.empty()) continue;
    CDib codec(env);
    Palette pal;
    if (direction == TileConversion::kTilesToBmp) {
      const PackedDib dib = codec.LoadImageFile(tile, &pal, false);
      if (dib.empty() || !env->CreateDir(FolderOf(bmp))) continue;
      if (codec.WriteDibFile(bmp, dib, CDib::kBm) != 0) ++converted;
    } else {
      const PackedDib dib = codec.LoadImageFile(ResolvePath(bmp, env), &pal, false);
      if (dib.empty()) continue;
      // The tile keeps its own bitmap format.
      int type = CDib::kPm;
      if (auto f = env->Open(tile, OpenMode::kRead)) {
        char m[2] = {0, 0};
        size_t got = 0;
        if (f->ReadAt(0, m, 2, &got) && got == 2) {
          if (m[0] == 'B' && m[1] == 'M') type = CDib::kBm;
          if (m[0] == 'R' && m[1] == 'M') type = CDib::kRmCoded;
        }
      }
      if (!env->CreateDir(FolderOf(tile))) continue;
      if (codec.WriteDibFile(tile, dib, type) != 0) ++converted;
    }
  }
  return converted;
}

// ---- Changes to the set's own tables ---------------------------------------

namespace {

constexpr uint64_t kMaxPaletteTileBytes = uint64_t{64} << 20;

bool ValidBox(const PixelBox& b) { return b.left <= b.right && b.top <= b.bottom; }

}  // namespace

int CTebinMap::AppendMaps(std::vector<AppendedMap> added, bool rewrite) {
  if (!open_ || maps_.empty()) {
    SetError(kMapBadData, "AppendMaps: nessun insieme di mappe aperto");
    return kMapBadData;
  }
  // Everything is checked before any table changes: a refused call leaves
  // the set exactly as it was.
  const size_t total = header_.total_maps;
  if (added.size() >= kNoMap || total + added.size() >= kNoMap) {
    SetError(kMapBadData, TooManyMapsText(header_.path));
    return kMapBadData;
  }
  for (size_t k = 0; k < added.size(); ++k) {
    const AppendedMap& m = added[k];
    const char* fault = nullptr;
    if (m.name.empty() || m.name.size() > kMapNameChars) fault = "nome non valido";
    else if (m.area >= areas_.size()) fault = "area inesistente";
    else if (m.projection >= kMaxProjections) fault = "proiezione inesistente";
    else if (m.width < 0 || m.height < 0 || !ValidBox(m.box)) fault = "dimensioni non valide";
    else if (m.scale == 0) fault = "scala nulla";
    if (fault) {
      SetError(kMapBadData, StringPrintf("AppendMaps: mappa %zu (\"%s\"): %s", k + 1, m.name.c_str(), fault));
      return kMapBadData;
    }
  }

  // The extents allow only so many changes of scale in map order.
  size_t runs = 1;
  uint32_t last = maps_[0].scale;
  const auto count_run = [&](uint32_t scale) {
    if (scale != last) ++runs;
    last = scale;
  };
  for (size_t i = 1; i < total; ++i) count_run(maps_[i].scale);
  for (const AppendedMap& m : added) count_run(m.scale);
  if (runs > kMaxScales) {
    SetError(kMapBadData, "AppendMaps: piu' di 30 cambi di scala");
    return kMapBadData;
  }

  // The index cache no longer matches once the tables change: the next open
  // must parse the area files, whatever happens below; without the mark the
  // tables stay as they were.
  if (!WriteFlag("FLAGS", "Modified", "1")) {
    SetError(kMapFileNotFound, DiskProblemText());
    return kMapFileNotFound;
  }

  const auto at = static_cast<std::ptrdiff_t>(total);  // the spare entry moves to the end
  std::vector<MapEntry> entries(added.size());
  std::vector<CacheSlot> slots(added.size());
  for (size_t k = 0; k < added.size(); ++k) {
    AppendedMap& m = added[k];
    MapEntry& e = entries[k];
    e.record.stamp = m.stamp;
    e.record.projection = m.projection;
    e.record.width = m.width;
    e.record.height = m.height;
    e.record.area = m.area;
    e.name = std::move(m.name);
    e.scale = m.scale;
    e.box = m.box;
    e.geo = m.geo;
    // Each map counts in its own area: the cache check adds the area counts
    // up to the total.
    ++areas_[m.area].map_count;
    // Only the DIB form of the cache can hold an image without a device;
    // the bitmap form loads it on first draw.
    if (dib_cache() && !m.image.empty()) {
      // Cached DIBs carry the area's colours, as a loaded image would.
      if (substitute_) CDib::RemapColors(&m.image, substitution_.data());
      MapArea& a = areas_[m.area];
      if (a.palette.empty()) a.palette = CDib::CreateDibPalette(m.image);
      else CDib::SetDibColors(&m.image, a.palette);
      slots[k].bytes = m.image.size();
      cache_bytes_ += slots[k].bytes;
      slots[k].dib = std::move(m.image);
    }
  }
  maps_.insert(maps_.begin() + at, std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
  if (cache_.size() < total) cache_.resize(total);
  cache_.insert(cache_.begin() + at, std::make_move_iterator(slots.begin()), std::make_move_iterator(slots.end()));
  cache_.resize(maps_.size());
  header_.total_maps = static_cast<uint16_t>(total + added.size());

  // Extents, grids and orders in memory; the index cache is replaced whole.
  // A cache that cannot be written costs nothing: the set is marked modified.
  const int r = ComputeSetExtents();
  if (r == kMapBadData) return r;
  last_error_ = kMapOk;
  error_text_.clear();
  return rewrite ? SaveAreas() : kMapOk;
}

int CTebinMap::MoveMaps(double dx, double dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy) || std::fabs(dx) >= 2147483648.0 || std::fabs(dy) >= 2147483648.0) {
    SetError(kMapBadData, "MoveMaps: spostamento fuori dai limiti");
    return kMapBadData;
  }
  const auto ox = static_cast<int64_t>(dx);
  const auto oy = static_cast<int64_t>(dy);
  const auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
  bool ok = fits(header_.nw_lon + ox) && fits(header_.nw_lat + oy);
  for (int i = 0; ok && i < header_.total_maps; ++i) {
    const GeoRect& g = maps_[static_cast<size_t>(i)].geo;
    ok = fits(g.west + ox) && fits(g.east + ox) && fits(g.north + oy) && fits(g.south + oy);
  }
  if (!ok) {
    SetError(kMapBadData, "MoveMaps: spostamento fuori dai limiti");
    return kMapBadData;
  }
  for (int i = 0; i < header_.total_maps; ++i) {
    GeoRect& g = maps_[static_cast<size_t>(i)].geo;
    g.west = static_cast<int32_t>(g.west + ox);
    g.east = static_cast<int32_t>(g.east + ox);
    g.north = static_cast<int32_t>(g.north + oy);
    g.south = static_cast<int32_t>(g.south + oy);
  }
  header_.nw_lon = static_cast<int32_t>(header_.nw_lon + ox);
  header_.nw_lat = static_cast<int32_t>(header_.nw_lat + oy);
  return kMapOk;
}

int CTebinMap::MoveMapBy(int i, int32_t dx, int32_t dy, int32_t dlon, int32_t dlat) {
  const auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
  if (i < 0 || i >= header_.total_maps) {
    SetError(kMapBadData, "MoveMapBy: mappa inesistente");
    return kMapBadData;
  }
  MapEntry& e = maps_[static_cast<size_t>(i)];
  const int64_t moved[8] = {int64_t{e.box.left} + dx, int64_t{e.box.right} + dx,  int64_t{e.box.top} + dy,
                            int64_t{e.box.bottom} + dy, int64_t{e.geo.west} + dlon, int64_t{e.geo.east} + dlon,
                            int64_t{e.geo.north} + dlat, int64_t{e.geo.south} + dlat};
  for (int64_t v : moved) {
    if (!fits(v)) {
      SetError(kMapBadData, "MoveMapBy: spostamento fuori dai limiti");
      return kMapBadData;
    }
  }
  e.box = PixelBox{static_cast<int32_t>(moved[0]), static_cast<int32_t>(moved[2]), static_cast<int32_t>(moved[1]),
                   static_cast<int32_t>(moved[3])};
  e.geo.west = static_cast<int32_t>(moved[4]);
  e.geo.east = static_cast<int32_t>(moved[5]);
  e.geo.north = static_cast<int32_t>(moved[6]);
  e.geo.south = static_cast<int32_t>(moved[7]);
  return kMapOk;
}

int CTebinMap::SetMapName(int i, const std::string& name) {
  if (i < 0 || i >= header_.total_maps || name.empty()) {
    SetError(kMapBadData, "SetMapName: mappa inesistente");
    return kMapBadData;
  }
  maps_[static_cast<size_t>(i)].name = name;
  return kMapOk;
}

int CTebinMap::RestoreAreaPalette(int area_index) {
  if (area_index < 0 || static_cast<size_t>(area_index) >= areas_.size()) {
    SetError(kMapBadData, "RestoreAreaPalette: area inesistente");
    return kMapBadData;
  }
  MapArea& area = areas_[static_cast<size_t>(area_index)];
  // The reference map stands for the area only when it is one of its maps
  // with an image; else the area's first such map does.
  const auto usable = [&](size_t i) {
    return i < header_.total_maps && maps_[i].record.area == area_index && maps_[i].record.width > 0;
  };
  size_t ref = area.reference_map;
  if (!usable(ref)) {
    ref = header_.total_maps;
    for (size_t i = 0; i < header_.total_maps; ++i) {
      if (usable(i)) {
        ref = i;
        break;
      }
    }
  }
  if (ref >= header_.total_maps) {
    SetError(kMapBadData, "RestoreAreaPalette: l'area \"" + area.name + "\" non ha mappe");
    return kMapBadData;
  }
  const MapEntry& m = maps_[ref];
  const std::string name = FromWindowsPath(m.name);
  std::vector<std::string> folders{area.tile_folder};
  folders.insert(folders.end(), image_folders_.begin(), image_folders_.end());
  for (const std::string& folder : folders) {
    const std::string path = ResolvePath(JoinPath(folder, name), env_);
    if (!env_->FileExists(path)) continue;
    Palette pal;
    if (m.record.format == kFormatVectorTile) {
      const int64_t size = env_->FileSize(path);
      std::string bytes;
      TvcTile tile;
      std::string reason;
      if (size < 0 || static_cast<uint64_t>(size) > kMaxPaletteTileBytes || !env_->ReadFileToString(path, &bytes) ||
          !TvcTile::Parse(std::move(bytes), &tile, &reason)) {
        SetError(kMapBadData, UnreadableImageText(path));
        return kMapBadData;
      }
      pal = TilePalette(tile, 0);
    } else {
      CDib loader(env_);
      const PackedDib dib = loader.LoadDibFile(path, &pal);
      if (dib.empty()) {
        const int code = loader.LastError() < 0 ? loader.LastError() : kMapBadData;
        SetError(code, UnreadableImageText(path));
        return code;
      }
      if (pal.empty()) pal = CDib::CreateDibPalette(dib);
    }
    if (pal.empty()) {
      SetError(kMapBadData, "La mappa \"" + path + "\" non ha una tavolozza");
      return kMapBadData;
    }
    area.palette = std::move(pal);
    // Cached images carry the edited colours: drop them (edited ones are
    // saved first) and hand the renderer the restored palette.
    const int current = current_area_;
    current_area_ = area_index;
    ApplyPaletteChange();
    current_area_ = current;
    return kMapOk;
  }
  missing_map_ = static_cast<int>(ref);
  missing_disk_ = area.disk;
  SetError(kMapImageMissing, StringPrintf("Nella directory \"%s\" non esiste la mappa \"%s\"", area.tile_folder.c_str(),
                                    m.name.c_str()));
  return kMapImageMissing;
}

}  // namespace tebin
