#include "rastermap/image/tiff.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "rastermap/image/byte_source.h"
#include "rastermap/image/lzw_decoder.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"

namespace tebin {

// Decodes the first image of an Intel-order TIFF file (all numbers low byte
// first):
//   header     "II", 42 (u16), offset of the first directory (u32)
//   directory  entry count (u16), then 12-byte entries:
//              tag (u16), type (u16), count (u32), value or offset (u32)
//              A value of at most 4 bytes stands in the last field itself.
// Tags read: 256 width, 257 height, 258 bits per sample, 259 compression
// (1 none, 5 LZW), 262 photometric (0 white is zero, 1 black is zero, 2 RGB,
// 3 palette), 266 fill order, 273 strip offsets, 277 samples per pixel,
// 278 rows per strip, 279 strip byte counts, 282/283 resolutions (rationals),
// 284 planar configuration, 317 predictor, 320 colour map (all red values,
// then green, then blue, 16 bits each).
//
// Every count, offset and dimension is checked against the file and the DIB
// limits before anything is allocated or read.

namespace {

constexpr char kTextFileError[] = "FILE ERROR";
constexpr char kTextNotTiff[] = "This isn't a TIFF file";
constexpr char kTextNoMemory[] = "FREE MEMORY NOT SUFFICIENT";
constexpr char kTextBadFile[] = "Bad tiff file";
constexpr char kTextUnsupported[] = "Unsupported TIFF format";

enum TagId : uint16_t {
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kFillOrder = 266,
  kStripOffsets = 273,
  kSamplesPerPixel = 277,
  kRowsPerStrip = 278,
  kStripByteCounts = 279,
  kXResolution = 282,
  kYResolution = 283,
  kPlanarConfiguration = 284,
  kPredictor = 317,
  kColorMap = 320,
};

enum TagType : uint16_t { kByte = 1, kShort = 3, kLong = 4, kRational = 5 };

constexpr size_t kEntrySize = 12;  // 2 + 2 + 4 + 4
constexpr uint64_t kWholeFileLimit = uint64_t{256} << 20;

int32_t TruncateResolution(double v) {
  if (!(v > 0)) return 0;  // also NaN
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

}  // namespace

CTiff::CTiff() = default;
CTiff::~CTiff() = default;

bool CTiff::Fail(int code, const char* text) {
  result_ = code;
  if (text) error_text_ = text;
  return false;
}

bool CTiff::ReadWord(uint64_t offset, uint16_t* v) {
  char b[2];
  if (!source_->ReadExact(offset, b, 2)) return false;
  *v = DecodeFixed16(b);
  return true;
}

bool CTiff::ReadLong(uint64_t offset, uint32_t* v) {
  char b[4];
  if (!source_->ReadExact(offset, b, 4)) return false;
  *v = DecodeFixed32(b);
  return true;
}

bool CTiff::ReadTag(uint64_t offset, Tag* tag) {
  char b[kEntrySize];
  if (!source_->ReadExact(offset, b, kEntrySize)) return false;
  tag->tag = DecodeFixed16(b);
  tag->type = DecodeFixed16(b + 2);
  tag->count = DecodeFixed32(b + 4);
  tag->value = DecodeFixed32(b + 8);
  return true;
}

bool CTiff::ReadValues(const Tag& tag, uint32_t max, std::vector<uint32_t>* out) {
  size_t size;
  switch (tag.type) {
    case kByte: size = 1; break;
    case kShort: size = 2; break;
    case kLong: size = 4; break;
    default: return false;
  }
  if (tag.count == 0) return false;
  const uint32_t n = std::min(tag.count, max);
  std::vector<uint8_t> raw(n * size);
  if (uint64_t{tag.count} * size <= 4) {
    char inline_bytes[4];
    EncodeFixed32(inline_bytes, tag.value);
    std::memcpy(raw.data(), inline_bytes, raw.size());
  } else if (uint64_t{tag.value} + uint64_t{tag.count} * size > source_->size() ||
             !source_->ReadExact(tag.value, raw.data(), raw.size())) {
    // Every value the entry claims must lie inside the file.
    return false;
  }
  out->resize(n);
  const char* p = reinterpret_cast<const char*>(raw.data());
  for (uint32_t i = 0; i < n; ++i) {
    switch (size) {
      case 1: (*out)[i] = raw[i]; break;
      case 2: (*out)[i] = DecodeFixed16(p + 2 * i); break;
      default: (*out)[i] = DecodeFixed32(p + 4 * i); break;
    }
  }
  return true;
}

bool CTiff::ReadRational(const Tag& tag, double* v) {
  uint32_t num = 0;
  uint32_t den = 0;
  if (tag.type != kRational || !ReadLong(tag.value, &num) || !ReadLong(uint64_t{tag.value} + 4, &den)) {
    return false;
  }
  *v = den == 0 ? 0.0 : static_cast<double>(num) / den;
  return true;
}

PackedDib CTiff::ReadTiff(const std::string& path, Palette* palette) {
  result_ = kOk;
  error_text_.clear();
  if (palette) palette->clear();
  auto file = Env::Default()->Open(ResolvePath(path), OpenMode::kRead);
  if (!file) {
    Fail(kFileError, kTextFileError);
    return {};
  }
  FileSource source(file.get(), 0, UINT64_MAX);
  return ReadTiffFrom(&source, palette);
}

PackedDib CTiff::ReadTiffFrom(ByteSource* source, Palette* palette) {
  source_ = source;
  result_ = kOk;
  error_text_.clear();
  if (palette) palette->clear();
  ResetDirectory();
  uint32_t directory = 0;
  int dib_bits = 0;
  uint32_t strips = 0;
  if (!ReadHeader(&directory) || !ReadDirectory(directory) || !CheckFormat(&dib_bits) ||
      !ReadStripTables(&strips)) {
    return {};
  }
  PackedDib dib;
  DibLayout layout;
  if (!AllocateImage(dib_bits, palette, &dib, &layout) || !DecodeStrips(strips, &dib, layout)) {
    if (palette) palette->clear();
    return {};
  }
  return dib;
}

void CTiff::ResetDirectory() {
  // Defaults before the directory: no compression, white is zero, 1 bit.
  width_ = height_ = 0;
  bits_ = 1;
  compression_ = 1;
  photometric_ = 0;
  samples_ = 1;
  rows_per_strip_ = 0xFFFFFFFF;
  planar_ = 1;
  predictor_ = 1;
  fill_order_ = 1;
  x_resolution_ = y_resolution_ = 0;
  has_offsets_ = has_counts_ = has_color_map_ = false;
  strip_offsets_.clear();
  strip_counts_.clear();
}

bool CTiff::ReadHeader(uint32_t* directory) {
  uint8_t order[2];
  if (!source_->ReadExact(0, order, 2) || order[0] != 'I' || order[1] != 'I') {
    return Fail(kNotTiff, kTextNotTiff);
  }
  uint16_t magic = 0;
  if (!ReadWord(2, &magic) || magic != 42) return Fail(kNotTiff, kTextNotTiff);
  if (!ReadLong(4, directory)) return Fail(kBadFile, kTextBadFile);
  return true;
}

bool CTiff::ReadDirectory(uint32_t directory) {
  uint16_t entries = 0;
  if (!ReadWord(directory, &entries)) return Fail(kBadFile, kTextBadFile);
  std::vector<uint32_t> v;
  for (uint32_t i = 0; i < entries; ++i) {
    Tag tag;
    if (!ReadTag(uint64_t{directory} + 2 + kEntrySize * i, &tag)) {
      return Fail(kBadFile, kTextBadFile);
    }
    uint32_t* field = nullptr;
    switch (tag.tag) {
      case kImageWidth: field = &width_; break;
      case kImageLength: field = &height_; break;
      case kBitsPerSample: field = &bits_; break;
      case kCompression: field = &compression_; break;
      case kPhotometric: field = &photometric_; break;
      case kFillOrder: field = &fill_order_; break;
      case kSamplesPerPixel: field = &samples_; break;
      case kRowsPerStrip: field = &rows_per_strip_; break;
      case kPlanarConfiguration: field = &planar_; break;
      case kPredictor: field = &predictor_; break;
      case kStripOffsets:
        strip_offsets_tag_ = tag;
        has_offsets_ = true;
        break;
      case kStripByteCounts:
        strip_counts_tag_ = tag;
        has_counts_ = true;
        break;
      case kColorMap:
        color_map_tag_ = tag;
        has_color_map_ = true;
        break;
      case kXResolution:
        if (!ReadRational(tag, &x_resolution_)) x_resolution_ = 0;
        break;
      case kYResolution:
        if (!ReadRational(tag, &y_resolution_)) y_resolution_ = 0;
        break;
      default: break;  // stored by other readers, no effect here
    }
    if (field) {
      if (!ReadValues(tag, 1, &v)) return Fail(kBadFile, kTextBadFile);
      *field = v[0];
    }
  }
  return true;
}

bool CTiff::CheckFormat(int* dib_bits) {
  if (compression_ != 1 && compression_ != 5) return Fail(kNotTiff, kTextUnsupported);
  if (width_ == 0 || height_ == 0) return Fail(kBadFile, kTextBadFile);
  if (width_ > static_cast<uint32_t>(kMaxDibDimension) ||
      height_ > static_cast<uint32_t>(kMaxDibDimension)) {
    return Fail(kNoMemory, kTextNoMemory);
  }
  if ((planar_ != 1 && samples_ > 1) || fill_order_ != 1) {
    return Fail(kNotTiff, kTextUnsupported);
  }
  if (photometric_ == 2) {
    // RGB: 8 bits per sample; a fourth (extra) sample is dropped.
    if (samples_ < 3) samples_ = 3;
    if (samples_ > 4 || bits_ != 8) return Fail(kNotTiff, kTextUnsupported);
    *dib_bits = 24;
    file_row_bytes_ = size_t{width_} * samples_;
  } else if (photometric_ <= 1 || photometric_ == 3) {
    if (samples_ != 1 || (bits_ != 1 && bits_ != 4 && bits_ != 8)) {
      return Fail(kNotTiff, kTextUnsupported);
    }
    *dib_bits = static_cast<int>(bits_);
    file_row_bytes_ = (size_t{width_} * bits_ + 7) / 8;
  } else {
    return Fail(kNotTiff, kTextUnsupported);
  }
  if (predictor_ != 1 && !(predictor_ == 2 && bits_ == 8)) {
    return Fail(kNotTiff, kTextUnsupported);
  }
  if (photometric_ == 3 && !has_color_map_) return Fail(kBadFile, kTextBadFile);
  return true;
}

bool CTiff::ReadStripTables(uint32_t* strips) {
  if (rows_per_strip_ == 0 || rows_per_strip_ > height_) rows_per_strip_ = height_;
  const uint32_t n = (height_ + rows_per_strip_ - 1) / rows_per_strip_;
  if (!has_offsets_ || !ReadValues(strip_offsets_tag_, n, &strip_offsets_) ||
      strip_offsets_.size() < n) {
    return Fail(kBadFile, kTextBadFile);
  }
  if (has_counts_ &&
      (!ReadValues(strip_counts_tag_, n, &strip_counts_) || strip_counts_.size() < n)) {
    return Fail(kBadFile, kTextBadFile);
  }
  // Every strip must start inside the file, and plain strips must fit in it.
  const uint64_t file_size = source_->size();
  for (uint32_t s = 0; s < n; ++s) {
    const uint64_t rows = std::min(rows_per_strip_, height_ - s * rows_per_strip_);
    const uint64_t need = compression_ == 1 ? rows * file_row_bytes_ : 1;
    if (strip_offsets_[s] > file_size || file_size - strip_offsets_[s] < need) {
      return Fail(kBadFile, kTextBadFile);
    }
  }
  *strips = n;
  return true;
}

bool CTiff::AllocateImage(int dib_bits, Palette* palette, PackedDib* dib, DibLayout* layout) {
  BitmapInfoHeader h;
  h.width = static_cast<int32_t>(width_);
  h.height = static_cast<int32_t>(height_);
  h.planes = 1;
  h.bit_count = static_cast<uint16_t>(dib_bits);
  h.x_pels_per_meter = TruncateResolution(x_resolution_);
  h.y_pels_per_meter = TruncateResolution(y_resolution_);
  if (!ComputeDibLayout(h, layout)) return Fail(kNoMemory, kTextNoMemory);
  layout->header.size_image = static_cast<uint32_t>(layout->bits_size);
  *dib = AllocateDib(*layout);
  if (dib->empty()) return Fail(kNoMemory, kTextNoMemory);
  if (!ReadColorTable(dib, *layout, palette)) return Fail(kBadFile, kTextBadFile);
  return true;
}

bool CTiff::DecodeStrips(uint32_t strips, PackedDib* dib, const DibLayout& layout) {
  // Files of a reasonable size are read in one go: strips are often single
  // rows, and one read per strip costs more than decoding it.
  file_bytes_.clear();
  if (source_->size() <= kWholeFileLimit && !source_->ReadAll(&file_bytes_, kWholeFileLimit)) {
    file_bytes_.clear();
  }
  for (uint32_t s = 0; s < strips; ++s) {
    const uint32_t first_row = s * rows_per_strip_;
    const uint32_t rows = std::min(rows_per_strip_, height_ - first_row);
    if (!ReadStripRows(s, first_row, rows, dib, layout)) {
      return Fail(result_ == kOk ? kBadFile : result_, result_ == kOk ? kTextBadFile : nullptr);
    }
  }
  strip_buffer_ = {};
  coded_buffer_ = {};
  file_bytes_ = {};
  return true;
}

bool CTiff::ReadColorTable(PackedDib* dib, const DibLayout& layout, Palette* palette) {
  const uint32_t n = layout.colors;
  if (n == 0) return true;
  if (photometric_ == 3) {
    std::vector<uint32_t> map;
    if (!ReadValues(color_map_tag_, 3 * n, &map) || map.size() < 3 * n) return false;
    // Maps written with 8-bit values and maps of 16-bit values both occur;
    // a value above 255 anywhere marks a 16-bit map, whose colour is the
    // high byte.
    const bool wide = std::any_of(map.begin(), map.end(), [](uint32_t x) { return x > 0xFF; });
    auto component = [&](uint32_t x) {
      return static_cast<uint8_t>(wide ? (x >> 8) & 0xFF : x & 0xFF);
    };
    for (uint32_t i = 0; i < n; ++i) {
      SetDibColor(dib, layout, i, component(map[i]), component(map[n + i]),
                  component(map[2 * n + i]));
    }
  } else {
    // Grey ramps: black is zero (1) rises, white is zero (0) falls.
    for (uint32_t i = 0; i < n; ++i) {
      const auto level = static_cast<uint8_t>(i * 255 / (n - 1));
      const uint8_t g = photometric_ == 0 ? static_cast<uint8_t>(255 - level) : level;
      SetDibColor(dib, layout, i, g, g, g);
    }
  }
  if (palette) {
    palette->resize(n);
    for (uint32_t i = 0; i < n; ++i) (*palette)[i] = DibColor(*dib, layout, i);
  }
  return true;
}

bool CTiff::ReadStripRows(uint32_t strip, uint32_t first_row, uint32_t rows, PackedDib* dib,
                          const DibLayout& layout) {
  const size_t need = size_t{rows} * file_row_bytes_;
  const uint64_t offset = strip_offsets_[strip];
  const uint8_t* src = nullptr;  // the strip's rows, decoded
  if (compression_ == 1) {
    if (!file_bytes_.empty()) {
      src = reinterpret_cast<const uint8_t*>(file_bytes_.data()) + offset;  // checked fit
    } else {
      if (!GrowBuffer(&strip_buffer_, need) ||
          !source_->ReadExact(offset, strip_buffer_.data(), need)) {
        return false;
      }
      src = strip_buffer_.data();
    }
  } else {
    uint64_t available = source_->size() - offset;
    if (!strip_counts_.empty()) available = std::min<uint64_t>(available, strip_counts_[strip]);
    const uint8_t* coded;
    if (!file_bytes_.empty()) {
      coded = reinterpret_cast<const uint8_t*>(file_bytes_.data()) + offset;
    } else {
      if (!GrowBuffer(&coded_buffer_, static_cast<size_t>(available)) ||
          !source_->ReadExact(offset, coded_buffer_.data(), static_cast<size_t>(available))) {
        return false;
      }
      coded = coded_buffer_.data();
    }
    // Strips coded with the old bit order (least significant bit first)
    // start with a 0 byte; they are not read.
    if (available >= 2 && coded[0] == 0 && (coded[1] & 1)) return Fail(kNotTiff, kTextUnsupported);
    if (!GrowBuffer(&strip_buffer_, need)) return false;
    if (!lzw_table_) lzw_table_ = std::make_unique<lzw::Table>();
    size_t produced = 0;
    const lzw::Result r = lzw::Decode<true, true>(lzw_table_.get(), 8, coded,
                                                  static_cast<size_t>(available),
                                                  strip_buffer_.data(), need, &produced);
    if (r == lzw::Result::kBadCode || produced < need) return false;
    src = strip_buffer_.data();
  }
  // The first file row is the top of the picture: the last row of the DIB.
  // The horizontal predictor stores each sample as its difference from the
  // same sample of the pixel on its left; it is undone while copying.
  const bool differences = compression_ == 5 && predictor_ == 2;
  uint8_t* bits = dib->data() + layout.bits_offset;
  for (uint32_t r = 0; r < rows; ++r, src += file_row_bytes_) {
    uint8_t* dst = bits + size_t{height_ - 1 - (first_row + r)} * layout.stride;
    if (photometric_ == 2) {
      const size_t step = samples_;
      const uint8_t* p = src;
      if (differences) {
        uint8_t red = 0, green = 0, blue = 0;
        for (uint32_t x = 0; x < width_; ++x, p += step, dst += 3) {
          red = static_cast<uint8_t>(red + p[0]);
          green = static_cast<uint8_t>(green + p[1]);
          blue = static_cast<uint8_t>(blue + p[2]);
          dst[0] = blue;
          dst[1] = green;
          dst[2] = red;
        }
      } else {
        for (uint32_t x = 0; x < width_; ++x, p += step, dst += 3) {
          dst[0] = p[2];
          dst[1] = p[1];
          dst[2] = p[0];
        }
      }
    } else if (differences) {
      uint8_t value = 0;
      for (size_t i = 0; i < file_row_bytes_; ++i) {
        value = static_cast<uint8_t>(value + src[i]);
        dst[i] = value;
      }
    } else {
      std::memcpy(dst, src, file_row_bytes_);
    }
  }
  return true;
}

bool CTiff::GrowBuffer(std::vector<uint8_t>* buffer, size_t size) {
  try {
    if (buffer->size() < size) buffer->resize(size);
  } catch (const std::bad_alloc&) {
    return Fail(kNoMemory, kTextNoMemory);
  }
  return true;
}

}  // namespace tebin
