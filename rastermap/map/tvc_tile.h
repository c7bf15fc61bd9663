// Vector map tiles (".tvc", magic "tvc100"): a map image cut into a grid of
// pieces, each a small vector drawing, a GIF or a bitmap file. TvcTile owns
// the file's bytes and checks every count, offset and length once when it
// parses them; the decoded images are plain values that renderers walk
// without touching the tile. Layout in tvc_tile.cc.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rastermap/image/palette.h"

namespace tebin {

class Env;

inline constexpr size_t kTvcHeaderSize = 26;
inline constexpr size_t kTvcImageHeaderSize = 18;
inline constexpr int kTvcMaxPoints = 6000;
inline constexpr int16_t kTvcKindGif = 4;
inline constexpr int16_t kTvcKindVector = 5;

struct TvcHeader {
  int16_t width = 0;  // whole map image
  int16_t height = 0;
  int16_t piece_width = 0;
  int16_t piece_height = 0;
  int16_t piece_count = 0;
  int32_t file_length = 0;
  int16_t palette_count = 0;
  int16_t kind = 0;  // 0..3 bitmap files, 4 GIF, 5 vector images
};

// A vertex as the tile stores it: two 16-bit values in the tile's own units.
struct TvcPoint {
  int16_t x = 0;
  int16_t y = 0;
};

// Kind 1.
struct TvcPolygon {
  uint8_t fill = 0;
  uint8_t outline = 0;
  uint8_t outline_width = 0;  // 0: no outline
  uint8_t pen_style = 0;
  std::vector<TvcPoint> points;
};

// Kind 6: a road drawn as an outer line, then an inner and a centre line on a
// later pass.
struct TvcCasedLine {
  uint8_t outer = 0;
  uint8_t inner = 0;
  uint8_t centre = 0;
  uint8_t outer_width = 0;
  uint8_t inner_width = 0;
  uint8_t centre_width = 0;
  uint16_t pen_style = 0;
  std::vector<TvcPoint> points;
};

struct TvcTextLine {
  int16_t x = 0;
  int16_t y = 0;
  float angle = 0;  // radians, clockwise on the screen
  std::string text;
};

// Kind 8.
struct TvcText {
  float size_factor = 1;
  int16_t style = 0;  // >= 0 scales the font; -1..-4 normal/italic/bold/bold italic; -11..-14 underlined
  int16_t height = 0;
  int16_t colour = 0;
  int16_t stacking = 0;
  uint8_t font = 0;
  std::vector<TvcTextLine> lines;
};

struct TvcObject {
  uint8_t kind = 0;  // 1, 6 or 8 (others are not kept)
  uint8_t layer = 0;
  TvcPolygon polygon;
  TvcCasedLine line;
  TvcText text;
};

// One decoded vector image (kind 5).
struct TvcImage {
  int16_t width = 0;
  int16_t height = 0;
  uint8_t background = 0;
  Palette palette;               // empty: none of its own
  std::vector<int16_t> layers;   // groups: count, then that many layer numbers
  std::vector<TvcObject> objects;
};

class TvcTile {
 public:
  TvcTile() = default;

  // Takes the whole file. False, with a reason, for anything that does not
  // hold together: magic, counts, offsets, lengths.
  static bool Parse(std::string bytes, TvcTile* out, std::string* error);
  // Only the 26-byte header; false when it is short or the magic differs.
  static bool ParseHeader(std::string_view bytes, TvcHeader* header);

  const TvcHeader& header() const { return header_; }
  const Palette& palette() const { return palette_; }
  int image_count() const { return static_cast<int>(images_.size()); }
  int columns() const;
  int rows() const;
  // Bytes held (the budget of the image cache counts them).
  size_t bytes() const { return data_.size(); }
  // The stored bytes of image i (REQUIRES: 0 <= i < image_count()).
  std::string_view ImageBytes(int i) const;
  // Decodes vector image i; false, with a reason, for a damaged image.
  bool DecodeVectorImage(int i, TvcImage* out, std::string* error) const;
  // The piece rectangle of image i in the whole map image.
  void PieceRect(int i, int* x, int* y, int* width, int* height) const;

 private:
  std::string data_;
  TvcHeader header_;
  Palette palette_;
  struct Span {
    uint32_t offset = 0;
    uint32_t length = 0;
  };
  std::vector<Span> images_;
};

// The palette of a tile: its own, else that of vector image `image`; empty
// when neither has entries.
Palette TilePalette(const TvcTile& tile, int image);

// Map-maker tools over tile files, through `env` (the real file system when
// null). Both replace the file only when the new content is complete.
// Moves every object record of layer 16 to layer 0; false (file unchanged)
// unless the file is a tile of vector images.
bool MoveTileLayer16ToLayer0(const std::string& path, std::string* error, Env* env = nullptr);
// Rewrites a tile of bitmap pieces (kinds 1 to 3) with GIF pieces (kind 4),
// converting each piece with the program's own GIF writer (no outside
// converter is needed). A tile of vector images is left alone (true).
bool ConvertTileImagesToGif(const std::string& path, std::string* error, Env* env = nullptr);

// Writes a tile: header, palette, offset table (two or more images) and the
// images as given (each already in its stored form). For tools and tests.
std::string BuildTvcTile(const TvcHeader& header, const Palette& palette, const std::vector<std::string>& images);
// The stored form of a vector image.
std::string BuildTvcVectorImage(const TvcImage& image);

}  // namespace tebin
