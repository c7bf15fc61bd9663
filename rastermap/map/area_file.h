// The text of an area file, for CTebinMap::SaveAreaInAscii and for the tools
// and tests that make map sets. The reader is CTebinMap::ReadAreaFile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geo/geo_point.h"
#include "rastermap/map/map_types.h"

namespace tebin {

struct AreaFileEntry {
  int number = 1;    // the "[MAP%d]" number (set-wide map number + 1)
  std::string name;  // image file, relative to the area's tile folder (Windows form)
  GeoRect geo;
  PixelBox box;
  uint32_t scale = 10000;
  int16_t width = 0;
  int16_t height = 0;
  bool has_projection = false;  // write a projection block after this entry
  ProjectionParams projection;
};

struct AreaFileContent {
  int disk = 1;
  uint32_t max_scale_to_draw = 0;
  std::vector<AreaFileEntry> entries;
  Palette palette;  // empty: no palette block
};

// Version 1.1 text with one-line entries and CRLF line ends; the map count
// line equals the entries written.
std::string FormatAreaFile(const AreaFileContent& content);

}  // namespace tebin
