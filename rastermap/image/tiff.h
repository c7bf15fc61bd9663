// TIFF files: the first image of an Intel-order ("II") file into a packed
// DIB. Covered: uncompressed and LZW strips (with or without the horizontal
// predictor), bilevel, greyscale and palette images of 1, 4 or 8 bits and RGB
// images of 8 bits per sample (an extra fourth sample is dropped). Anything
// else is refused with a code, never guessed at.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rastermap/image/palette.h"

namespace tebin {

class ByteSource;
namespace lzw {
struct Table;
}

class CTiff {
 public:
  // Result codes (result()).
  static constexpr int kOk = 1;
  static constexpr int kFileError = -1;     // "FILE ERROR"
  static constexpr int kNotTiff = -3;       // "This isn't a TIFF file", or unsupported
  static constexpr int kNoMemory = -4;      // "FREE MEMORY NOT SUFFICIENT"
  static constexpr int kBadFile = -6;       // "Bad tiff file"

  CTiff();
  ~CTiff();
  CTiff(const CTiff&) = delete;
  CTiff& operator=(const CTiff&) = delete;

  // The image as a packed DIB, or empty with result() and error_text() set.
  // With `palette` and a colour table, also a palette of the same entries.
  PackedDib ReadTiff(const std::string& path, Palette* palette);
  PackedDib ReadTiffFrom(ByteSource* source, Palette* palette);

  int result() const { return result_; }
  const std::string& error_text() const { return error_text_; }

 private:
  // One directory entry.
  struct Tag {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0;  // the value itself when it fits in 4 bytes, else its offset
  };

  bool ReadWord(uint64_t offset, uint16_t* v);
  bool ReadLong(uint64_t offset, uint32_t* v);
  bool ReadTag(uint64_t offset, Tag* tag);
  // Up to `max` values of a SHORT, LONG or BYTE entry, widened to 32 bits.
  bool ReadValues(const Tag& tag, uint32_t max, std::vector<uint32_t>* out);
  bool ReadRational(const Tag& tag, double* v);
  // The steps of ReadTiffFrom; each one that fails sets result() and gives false.
  void ResetDirectory();
  bool ReadHeader(uint32_t* directory);
  bool ReadDirectory(uint32_t directory);
  bool CheckFormat(int* dib_bits);
  bool ReadStripTables(uint32_t* strips);
  bool AllocateImage(int dib_bits, Palette* palette, PackedDib* dib, DibLayout* layout);
  bool DecodeStrips(uint32_t strips, PackedDib* dib, const DibLayout& layout);
  bool ReadColorTable(PackedDib* dib, const DibLayout& layout, Palette* palette);
  bool ReadStripRows(uint32_t strip, uint32_t first_row, uint32_t rows, PackedDib* dib,
                     const DibLayout& layout);
  // Records the failure; always false.
  bool Fail(int code, const char* text);
  bool GrowBuffer(std::vector<uint8_t>* buffer, size_t size);

  ByteSource* source_ = nullptr;
  int result_ = kOk;
  std::string error_text_;

  // What the directory says.
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t bits_ = 1;
  uint32_t compression_ = 1;
  uint32_t photometric_ = 0;
  uint32_t samples_ = 1;
  uint32_t rows_per_strip_ = 0xFFFFFFFF;
  uint32_t planar_ = 1;
  uint32_t predictor_ = 1;
  uint32_t fill_order_ = 1;
  double x_resolution_ = 0;
  double y_resolution_ = 0;
  Tag strip_offsets_tag_;
  Tag strip_counts_tag_;
  Tag color_map_tag_;
  bool has_offsets_ = false;
  bool has_counts_ = false;
  bool has_color_map_ = false;
  std::vector<uint32_t> strip_offsets_;
  std::vector<uint32_t> strip_counts_;
  std::vector<uint8_t> strip_buffer_;
  std::vector<uint8_t> coded_buffer_;
  std::string file_bytes_;  // the whole file, when it is small enough
  std::unique_ptr<lzw::Table> lzw_table_;
  size_t file_row_bytes_ = 0;
};

}  // namespace tebin
