// The fixed-layout records of a map set: the per-map record, the set header,
// the area record and the projection entry. In memory they are plain structs
// with owned strings and tables; the index cache stores them byte for byte in
// the layouts drawn in map_records.cc (pointer and handle fields are zeros on
// disk and rebuilt on load).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rastermap/image/palette.h"

namespace tebin {

class ByteReader;

// A position in the map set's pixel space. A map of scale s has one image
// pixel per s / 10000 units. Its own type, so that a window point cannot be
// passed where a map point is due.
struct MapPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend constexpr bool operator==(const MapPoint&, const MapPoint&) = default;
};

// Result codes of the raster map object.
inline constexpr int kMapOk = 1;
inline constexpr int kMapFileNotFound = 0;      // also: the index cache could not be written
inline constexpr int kMapImageMissing = -2;     // a map image is in no folder
inline constexpr int kMapBadProjection = -3;    // unrecognised projection name
inline constexpr int kMapNoProjection = -4;     // no projection before the first map
inline constexpr int kMapAreaFileError = -6;    // area file cannot be opened
inline constexpr int kMapBadData = -7;          // a file's content breaks a limit or does not parse
inline constexpr int kMapNoMemory = -8;         // no memory for an image even after emptying the cache

inline constexpr size_t kMaxProjections = 5;
inline constexpr size_t kMaxScales = 30;
inline constexpr size_t kMaxImageFolders = 10;
// Vector drawings named by the set's [VECTORS] section.
inline constexpr size_t kMaxSetDrawings = 10;
inline constexpr size_t kMapNameChars = 19;    // char[20]
inline constexpr size_t kAreaNameChars = 19;   // char[20]
inline constexpr size_t kHeaderPathChars = 69; // char[70]
inline constexpr size_t kFolderChars = 259;    // char[260]
inline constexpr uint16_t kNoMap = 0xFFFF;
inline constexpr int16_t kNoProjection = 30000;
inline constexpr uint16_t kGridMaxCells = 100;

// Map formats (MapRecord::format).
inline constexpr uint8_t kFormatRaster = 0;
inline constexpr uint8_t kFormatVectorTile = 5;

// Projection types (ProjectionParams::type).
inline constexpr int16_t kProjEmpty = 0;
inline constexpr int16_t kProjLinear = 1;   // "U.T.M": linear through the set header
inline constexpr int16_t kProjLambert = 2;  // "Lambert"
inline constexpr int16_t kProjSimpleConic = 3;  // "SimpleConic"

// 8 bytes.
struct MapRecord {
  uint8_t stamp = 0;       // drawing counter when last drawn
  uint8_t projection = 0;  // index into the projection table
  int16_t width = 0;       // image pixels (0: hole or empty entry)
  int16_t height = 0;
  uint8_t area = 0;
  uint8_t format = kFormatRaster;
  friend bool operator==(const MapRecord&, const MapRecord&) = default;
};

// Inclusive pixel box in MapPoint units: right and bottom belong to the box,
// unlike the drawing layer's Rect and the x/y/width/height ImageRect.
struct PixelBox {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// 74 bytes.
struct ProjectionParams {
  int16_t type = kProjEmpty;
  double central_meridian = 0;  // radians
  double lower_parallel = 0;    // radians
  double upper_parallel = 0;    // radians
  double k = 0;                 // scale factor ("sferoid")
  double x_ratio = 0;           // projected units per MapPoint unit
  double y_ratio = 0;
  double x_first = 0;           // projected x of the reference point
  double y_first = 0;
  uint32_t xy_first_x = 0;      // MapPoint of the reference point
  uint32_t xy_first_y = 0;
  friend bool operator==(const ProjectionParams&, const ProjectionParams&) = default;
};

// What converting a position to the set's map pixels reads: two sets with
// equal conversions place every position on the same pixel.
struct MapConversion {
  ProjectionParams projection;
  int32_t nw_lon = 0, nw_lat = 0;
  int32_t origin_x = 0, origin_y = 0;
  double ratio_x = 0, ratio_y = 0;
  friend bool operator==(const MapConversion&, const MapConversion&) = default;
};

// 216 bytes on disk. `path` holds the whole path in memory; the cache field
// keeps its first 69 characters.
struct MapSetHeader {
  std::string path;
  int32_t min_geo_width = 0;
  int32_t min_geo_height = 0;
  int32_t min_pixel_width = 0;
  int32_t min_pixel_height = 0;
  int32_t west = 0;
  int32_t south = 0;
  int32_t east = 0;
  int32_t north = 0;
  int32_t nw_lon = 0;
  int32_t nw_lat = 0;
  int32_t origin_x = 0;
  int32_t origin_y = 0;
  int32_t se_lon = 0;
  int32_t se_lat = 0;
  int32_t max_right = 0;
  int32_t max_bottom = 0;
  int32_t pixel_width = 0;
  int32_t pixel_height = 0;
  int32_t geo_height = 50000;
  int32_t geo_width = 50000;
  double ratio_x = 58.23;
  double ratio_y = 41.01;
  uint16_t total_maps = 0;
  int16_t current_projection = 0;
  uint16_t area_count = 0;
  uint16_t scale_count = 0;
  friend bool operator==(const MapSetHeader&, const MapSetHeader&) = default;
};

// 380 bytes on disk, one per area file.
struct MapArea {
  std::string name;         // area file name from the map-set file
  Palette palette;          // run time only; empty: none yet
  std::string tile_folder;  // resolved Linux folder ending in '/'
  std::string tile_folder_source;  // as the map-set file wrote it (run time only)
  int16_t disk = 0;
  PixelBox box;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint16_t> grid;  // cell table then the cell lists
  int32_t cell_width = 0;
  int32_t cell_height = 0;
  uint16_t columns = 0;
  uint16_t rows = 0;
  double min_scale = -1;
  double max_scale = -1;
  uint32_t max_scale_to_draw = 0;
  uint16_t left_order_pos = 0;
  uint16_t top_order_pos = 0;
  uint16_t reference_map = 0;
  uint16_t map_count = 0;
  uint16_t index = 0;
  double ratio_x = 0;
  double ratio_y = 0;
};

// Record sizes on disk.
inline constexpr size_t kMapRecordSize = 8;
inline constexpr size_t kHeaderSize = 216;
inline constexpr size_t kProjectionSize = 74;   // 2 + 8 x 8 + 2 x 4
inline constexpr size_t kAreaSize = 380;
inline constexpr size_t kMagicBlockSize = 22;
inline constexpr size_t kMapNameSize = 20;

void EncodeMapRecord(const MapRecord& r, std::string* dst);
bool DecodeMapRecord(ByteReader* in, MapRecord* r);
void EncodeHeader(const MapSetHeader& h, std::string* dst);
bool DecodeHeader(ByteReader* in, MapSetHeader* h);
void EncodeProjection(const ProjectionParams& p, std::string* dst);
bool DecodeProjection(ByteReader* in, ProjectionParams* p);
// The grid words are not part of the record; `grid_words` gets the stored count.
void EncodeArea(const MapArea& a, std::string* dst);
bool DecodeArea(ByteReader* in, MapArea* a, int32_t* grid_words);

}  // namespace tebin
