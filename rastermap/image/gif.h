// GIF files: the first image of a GIF87a or GIF89a file read into a packed
// DIB, and packed DIBs of 1, 4 or 8 bits per pixel written as GIF87a.
//
// Reading colours the image through its local colour table when it has one,
// else through the global table; interlaced images come out in picture
// order. Tables of 2 colours give 1-bit DIBs, of 4 to 16 colours 4-bit DIBs,
// of 32 to 256 colours 8-bit DIBs.
#pragma once

#include <cstdint>
#include <string>

#include "rastermap/image/palette.h"

namespace tebin {

class ByteSource;
class Env;
class FileHandle;

// What ReadGifInfo learns without decoding the image.
struct GifInfo {
  uint64_t file_length = 0;
  int width = 0;
  int height = 0;
  int bits = 0;              // bits per entry of the colour table, 1..8
  uint64_t byte_size = 0;    // height x ((width + 7) / 8) x bits
  Palette colors;            // for 1 bit per pixel: black and white
};

// A DIB shape for a GIF: bit count 1, 4, 8 (or 24 above 8 bits), the row
// size rounded up to 4 bytes, and the height.
struct GifLayout {
  int dib_bits = 0;
  int row_bytes = 0;
  int height = 0;
};

class CGif {
 public:
  enum Status { kOk = 0, kNotGif = 1, kReadError = 2 };

  // Files are read and written through `env` (the real file system when null).
  explicit CGif(Env* env = nullptr);
  CGif(const CGif&) = delete;
  CGif& operator=(const CGif&) = delete;

  // The first image as a packed DIB, or empty with status() and
  // error_text() set. With `palette`, also a palette of the colour table.
  PackedDib ReadGif(const std::string& path, Palette* palette);
  // The same from `length` bytes (0: to the end) of an open file from
  // `offset`; `file` is only read.
  PackedDib ReadGifFromFile(FileHandle* file, uint64_t offset, uint64_t length,
                            Palette* palette);
  PackedDib ReadGifMemory(const uint8_t* data, size_t length, Palette* palette);

  bool ReadGifInfo(const std::string& path, GifInfo* info);
  bool ReadGifInfoFromFile(FileHandle* file, uint64_t offset, uint64_t length, GifInfo* info);
  static GifLayout ComputeLayout(const GifInfo& info);

  // Writes a DIB of 1, 4 or 8 bits per pixel as a GIF87a file, replacing
  // the file only when the whole image is written. 1 on success, 0 on failure.
  int WriteGif(const std::string& path, const PackedDib& dib);
  // The GIF87a bytes of a DIB; false for depths other than 1, 4 or 8.
  static bool EncodeGif(const PackedDib& dib, std::string* out);

  int status() const { return status_; }
  const std::string& error_text() const { return error_text_; }

 private:
  PackedDib Read(ByteSource* source, Palette* palette);
  bool ReadInfo(ByteSource* source, GifInfo* info);
  void Fail(Status status, const char* text);

  Env* env_;
  int status_ = kOk;
  std::string error_text_;
};

}  // namespace tebin
