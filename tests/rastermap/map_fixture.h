// A small map set made by the tests through the program's own writers: a
// ".ktr", one area file with two scales, BMP and GIF tiles.
//
//   map 0  "0\a.bmp"   scale 10000, box (1000,2000)-(1063,2063), 64 x 64, index 1
//   map 1  "0\b.gif"   scale 10000, box (1064,2000)-(1127,2063), 64 x 64, index 2
//   map 2  "0\c.bmp"   scale 10000, box (1000,2064)-(1063,2127), 64 x 64, index 3
//   (no map at (1064,2064)-(1127,2127): a hole)
//   map 3  "1\big.bmp" scale 20000, box (1000,2000)-(1127,2063), 64 x 32, index 4
// Every tile has a 4 x 4 square of index 5 at its top-left corner. The
// placement is linear: 100 GeoPoint units per map unit east, 80 south, from
// 10 E 45 N.
#pragma once

#include <string>
#include <vector>

#include "rastermap/image/palette.h"
#include "rastermap/map/area_file.h"
#include "tests/support/temp_dir.h"

namespace tebin::testing {

inline constexpr int32_t kTestWest = 36000000;    // 10 E
inline constexpr int32_t kTestNorth = 162000000;  // 45 N
inline constexpr int32_t kTestRatioX = 100;
inline constexpr int32_t kTestRatioY = 80;

// The palette of the test set: index i has a distinct colour.
Palette TestPalette();
// An 8-bit DIB filled with `index`, with a 4 x 4 square of `corner` at the
// top-left.
PackedDib MakeTileDib(int width, int height, uint8_t index, uint8_t corner, const Palette& palette);
// The geographic box of a pixel box in the test placement.
GeoRect TestGeoRect(const PixelBox& box);

class TestMapSet {
 public:
  TestMapSet();
  // Writes everything; extra lines for the map-set file may be given as
  // "Section", "Key", "Value" triples before.
  void Write();
  void SetKtrValue(const std::string& section, const std::string& key, const std::string& value);

  const std::string& folder() const { return dir_.path(); }
  std::string ktr() const { return dir_.File("test.ktr"); }
  std::string area_file() const { return dir_.File("test.are"); }
  AreaFileContent& area() { return area_; }

 private:
  TempDir dir_;
  AreaFileContent area_;
  std::vector<std::vector<std::string>> ktr_values_;
};

}  // namespace tebin::testing
