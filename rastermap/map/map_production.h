// Map production tools over an open map set: free-rectangle test, export of a
// region as a new map set, georeference files for other programs (MapInfo
// tables and world files), copies of the tile images as PM files, and the
// conversions between tile images and BMP or GIF pieces. They read the set
// through CTebinMap's public interface and never change it; every file they
// write replaces its target only once complete (temporary file and rename).
// The tools that change the set's own tables are CTebinMap members
// (AppendMaps, MoveMaps, RestoreAreaPalette), defined in map_production.cc.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rastermap/map/tebin_map.h"

namespace tebin {

class Env;

// 1 when no map with a positive width has a corner of the rectangle
// (x, y)-(x + width, y + height) inside its pixel box (edges included).
int IsFreeRect(const CTebinMap& map, int32_t x, int32_t y, int32_t width, int32_t height);

// Exports the base-scale maps (map 0's scale) whose pixel boxes meet the
// geographic rectangle into a new area file at `area_path` (a Linux path),
// with a map-set file beside it (extension "ktr"). With `copy` the images
// are copied into "cartine/" beside the area file; without it the new set's
// Disk1 is the source set's image folder. The map-set file is cp1252 text:
// a path it would hold that cp1252 cannot spell is never stored as another,
// nothing is written and *unstorable names it. False, with *error, when the
// area file cannot be written (no map-set file is written then).
bool ExportArea(const CTebinMap& map, int32_t west, int32_t north, int32_t east, int32_t south,
                const std::string& area_path, bool copy, std::string* error, Env* env = nullptr,
                std::string* unstorable = nullptr);

// Runs an outside program from an argument vector (argv[0] the program) and
// waits for it to end; its result is the exit status, -1 when it cannot be
// started. The default starts the program directly, never through a shell.
using ProgramRunner = std::function<int(const std::vector<std::string>& argv)>;
int RunProgram(const std::vector<std::string>& argv);

struct RegistrationOptions {
  int kind = 1;               // 1 MapInfo table (".tab"), 2 world file
  std::string destination;    // empty: the tile folder of area 0
  int mode = 0;               // 6: by folder number, images as BMP, then the converter
  std::string converter;      // mode 6: the image converter program
  ProgramRunner runner;       // mode 6: how it is run (default RunProgram)
};
// Writes a georeference file for every map image; files that cannot be
// created are skipped. Returns the number written.
int WriteRegistrationFiles(const CTebinMap& map, const RegistrationOptions& options, Env* env = nullptr);

// Loads every map's image from the tile folder of area 0 and writes it as a
// PM file (type 3) under the same name below `folder`, creating subfolders.
// Returns the number written; images that cannot be read are skipped.
int CopyTilesTo(const CTebinMap& map, const std::string& folder, Env* env = nullptr);

// For every map whose file in the tile folder of area 0 is a vector tile of
// bitmap pieces of kind 2 or 3, rewrites it with GIF pieces. Returns the
// number converted.
int ConvertVectorTilesToGif(const CTebinMap& map, Env* env = nullptr);

// Between the images of the base-scale maps (scale 400000) in the tile
// folders of their areas and BMP files of the same names in
// `conversion_folder`: tiles to BMP copies each image as a BM file; BMP to
// tiles writes each BMP back in its tile's own bitmap format (PM when the
// tile is missing). Returns the number converted.
enum class TileConversion { kTilesToBmp, kBmpToTiles };
int ConvertTiles(const CTebinMap& map, TileConversion direction, const std::string& conversion_folder,
                 Env* env = nullptr);
inline int ConvertTilesToBmp(const CTebinMap& map, const std::string& folder) {
  return ConvertTiles(map, TileConversion::kTilesToBmp, folder);
}
inline int ConvertBmpToTiles(const CTebinMap& map, const std::string& folder) {
  return ConvertTiles(map, TileConversion::kBmpToTiles, folder);
}

}  // namespace tebin
