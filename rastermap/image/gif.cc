#include "rastermap/image/gif.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "rastermap/image/byte_source.h"
#include "rastermap/image/lzw_decoder.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"

namespace tebin {

// GIF87a as WriteGif lays it out (little-endian):
//   header        "GIF87a"
//   screen        width (u16), height (u16),
//                 packed 0x80 | (bits - 1) << 4 | (bits - 1), background 0, aspect 0
//   global table  2^bits x (red, green, blue)
//   image         ',' left 0 (u16), top 0 (u16), width (u16), height (u16),
//                 packed bits - 1 (no local table, not interlaced)
//   data          LZW minimum code size (bits, 2 for 1-bit images), then the
//                 LZW codes, least significant bit first, in sub-blocks of a
//                 length byte and up to 254 bytes, then a 0-length block
//   trailer       ';'
// Readers also take GIF89a, extensions before the image, local colour
// tables and interlaced images.

namespace {

constexpr char kTextHeader[] = "Error reading GIF header";
constexpr char kTextNotGif[] = "This is not a gif file";
constexpr char kTextNoImage[] = "This File doesn't contain an image";
constexpr char kTextImageBlock[] = "Error reading image block";
constexpr char kTextCodeSize[] = "Bad initial code size";
constexpr char kTextNoMemory[] = "FREE MEMORY NOT SUFFICIENT";
constexpr char kTextBadData[] = "Bad GIF image data";

constexpr int kMaxCodeBits = lzw::kMaxCodeBits;
constexpr int kMaxCodes = lzw::kMaxCodes;
// Larger files are not GIF images the program makes or reads.
constexpr uint64_t kMaxGifFileSize = uint64_t{1} << 30;

// The parsed structure of the first image.
struct GifImage {
  int width = 0;
  int height = 0;
  bool interlaced = false;
  int table_bits = 0;             // bits per entry of the table used, 1..8
  const uint8_t* table = nullptr;  // 3 x 2^table_bits bytes, or null
  int code_size = 0;
  size_t data_pos = 0;             // first sub-block of the LZW data
};

int DibBitsFor(int table_bits) { return table_bits <= 1 ? 1 : table_bits <= 4 ? 4 : 8; }

// Walks the sub-blocks from `pos`; returns the position after the
// terminating 0-length block, or `n` when the data ends first.
size_t SkipSubBlocks(const uint8_t* d, size_t n, size_t pos) {
  while (pos < n) {
    const uint8_t len = d[pos++];
    if (len == 0) return pos;
    pos += len;
  }
  return n;
}

// Picture row of the i-th row of an interlaced image: rows 0, 8, 16...,
// then 4, 12..., then 2, 6..., then 1, 3...
std::vector<int> InterlacedRowOrder(int height) {
  std::vector<int> order;
  order.reserve(static_cast<size_t>(height));
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int r = kStart[pass]; r < height; r += kStep[pass]) order.push_back(r);
  }
  return order;
}

void PackRow(const uint8_t* pixels, int width, int dib_bits, uint8_t* dst) {
  switch (dib_bits) {
    case 8:
      std::memcpy(dst, pixels, static_cast<size_t>(width));
      break;
    case 4:
      for (int x = 0; x + 1 < width; x += 2) {
        dst[x / 2] = static_cast<uint8_t>(((pixels[x] & 0x0F) << 4) | (pixels[x + 1] & 0x0F));
      }
      if (width & 1) dst[width / 2] = static_cast<uint8_t>((pixels[width - 1] & 0x0F) << 4);
      break;
    default:
      for (int x = 0; x < width; ++x) {
        if (pixels[x] & 1) dst[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      }
      break;
  }
}

}  // namespace

CGif::CGif(Env* env) : env_(env ? env : Env::Default()) {}

void CGif::Fail(Status status, const char* text) {
  status_ = status;
  error_text_ = text;
}

PackedDib CGif::ReadGif(const std::string& path, Palette* palette) {
  status_ = kOk;
  error_text_.clear();
  auto file = env_->Open(ResolvePath(path, env_), OpenMode::kRead);
  if (!file) {
    Fail(kReadError, kTextHeader);
    return {};
  }
  return ReadGifFromFile(file.get(), 0, 0, palette);
}

PackedDib CGif::ReadGifFromFile(FileHandle* file, uint64_t offset, uint64_t length,
                                Palette* palette) {
  FileSource source(file, offset, length == 0 ? UINT64_MAX : length);
  return Read(&source, palette);
}

PackedDib CGif::ReadGifMemory(const uint8_t* data, size_t length, Palette* palette) {
  MemorySource source(data, length);
  return Read(&source, palette);
}

namespace {

// Parses up to the LZW code size byte of the first image. On failure sets
// *status and *text and returns false.
bool ParseGif(const uint8_t* d, size_t n, GifImage* image, CGif::Status* status,
              const char** text) {
  auto fail = [&](CGif::Status s, const char* t) {
    *status = s;
    *text = t;
    return false;
  };
  if (n < 13) return fail(CGif::kReadError, kTextHeader);
  if (d[0] != 'G' || d[1] != 'I' || d[2] != 'F') return fail(CGif::kNotGif, kTextNotGif);
  const uint8_t screen_packed = d[10];
  size_t pos = 13;
  const uint8_t* global_table = nullptr;
  int global_bits = 0;
  if (screen_packed & 0x80) {
    global_bits = (screen_packed & 7) + 1;
    const size_t size = size_t{3} << global_bits;
    if (n - pos < size) return fail(CGif::kReadError, kTextHeader);
    global_table = d + pos;
    pos += size;
  }
  // Blocks up to the first image. Every extension is a label followed by
  // sub-blocks (its fixed part is the first of them).
  for (;;) {
    if (pos >= n) return fail(CGif::kReadError, kTextNoImage);
    const uint8_t c = d[pos++];
    if (c == ',') break;
    if (c == 0) return fail(CGif::kReadError, kTextNoImage);
    if (c == '!') {
      if (pos >= n) return fail(CGif::kReadError, kTextNoImage);
      ++pos;  // label
      pos = SkipSubBlocks(d, n, pos);
    }
  }
  if (n - pos < 9) return fail(CGif::kReadError, kTextImageBlock);
  const char* c = reinterpret_cast<const char*>(d + pos);
  image->width = DecodeFixed16(c + 4);
  image->height = DecodeFixed16(c + 6);
  const uint8_t packed = d[pos + 8];
  pos += 9;
  image->interlaced = (packed & 0x40) != 0;
  if (packed & 0x80) {
    // A local table colours this image in place of the global one.
    const int bits = (packed & 7) + 1;
    const size_t size = size_t{3} << bits;
    if (n - pos < size) return fail(CGif::kReadError, kTextImageBlock);
    image->table = d + pos;
    image->table_bits = bits;
    pos += size;
  } else {
    image->table = global_table;
    image->table_bits = global_bits;
  }
  if (image->width == 0 || image->height == 0) return fail(CGif::kReadError, kTextImageBlock);
  if (pos >= n) return fail(CGif::kReadError, kTextCodeSize);
  image->code_size = d[pos++];
  if (image->code_size < 2 || image->code_size > 9) return fail(CGif::kReadError, kTextCodeSize);
  if (!image->table) {
    // No colour table at all: a grey ramp as wide as the codes.
    image->table_bits = std::min(image->code_size, 8);
  }
  image->data_pos = pos;
  return true;
}

}  // namespace

PackedDib CGif::Read(ByteSource* source, Palette* palette) {
  status_ = kOk;
  error_text_.clear();
  if (palette) palette->clear();
  std::string bytes;
  if (!source->ReadAll(&bytes, kMaxGifFileSize)) {
    Fail(kReadError, kTextHeader);
    return {};
  }
  const auto* d = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  GifImage image;
  Status status = kOk;
  const char* text = nullptr;
  if (!ParseGif(d, n, &image, &status, &text)) {
    Fail(status, text);
    return {};
  }

  const int dib_bits = DibBitsFor(image.table_bits);
  BitmapInfoHeader h;
  h.width = image.width;
  h.height = image.height;
  h.bit_count = static_cast<uint16_t>(dib_bits);
  h.x_pels_per_meter = image.width;
  h.y_pels_per_meter = image.width;
  DibLayout layout;
  if (!ComputeDibLayout(h, &layout)) {
    Fail(kReadError, kTextImageBlock);
    return {};
  }
  layout.header.size_image = static_cast<uint32_t>(layout.bits_size);
  const size_t pixel_count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  if (pixel_count > kMaxDibBytes) {
    Fail(kReadError, kTextImageBlock);
    return {};
  }

  // The LZW data without its sub-block lengths.
  std::vector<uint8_t> data;
  std::vector<uint8_t> pixels;
  PackedDib dib;
  try {
    data.reserve(n - image.data_pos);
    size_t pos = image.data_pos;
    while (pos < n) {
      const size_t len = d[pos++];
      if (len == 0) break;
      const size_t take = std::min(len, n - pos);
      data.insert(data.end(), d + pos, d + pos + take);
      pos += take;
    }
    pixels.resize(pixel_count);
  } catch (const std::bad_alloc&) {
    Fail(kReadError, kTextNoMemory);
    return {};
  }
  dib = AllocateDib(layout);
  if (dib.empty()) {
    Fail(kReadError, kTextNoMemory);
    return {};
  }

  auto table = std::make_unique<lzw::Table>();
  size_t produced = 0;
  const lzw::Result result = lzw::Decode<false, false>(
      table.get(), image.code_size, data.data(), data.size(), pixels.data(), pixel_count,
      &produced);
  // An end code before the last pixel leaves the rest of the image 0; data
  // that stops short of both is a damaged file.
  if (result == lzw::Result::kBadCode ||
      (result == lzw::Result::kDataEnded && produced < pixel_count)) {
    Fail(kReadError, kTextBadData);
    return {};
  }

  // Colour table: the GIF's entries, then a palette of them when asked.
  const uint32_t entries = std::min<uint32_t>(1u << image.table_bits, layout.colors);
  for (uint32_t i = 0; i < entries; ++i) {
    if (image.table) {
      SetDibColor(&dib, layout, i, image.table[3 * i], image.table[3 * i + 1],
                  image.table[3 * i + 2]);
    } else {
      const auto grey = static_cast<uint8_t>(entries > 1 ? i * 255 / (entries - 1) : 0);
      SetDibColor(&dib, layout, i, grey, grey, grey);
    }
  }
  if (palette) {
    palette->resize(layout.colors);
    for (uint32_t i = 0; i < layout.colors; ++i) (*palette)[i] = DibColor(dib, layout, i);
  }

  // Rows, first row of the picture at the top of the DIB.
  const std::vector<int> order =
      image.interlaced ? InterlacedRowOrder(image.height) : std::vector<int>{};
  uint8_t* bits = dib.data() + layout.bits_offset;
  for (int i = 0; i < image.height; ++i) {
    const int row = image.interlaced ? order[static_cast<size_t>(i)] : i;
    uint8_t* dst = bits + static_cast<size_t>(image.height - 1 - row) * layout.stride;
    PackRow(pixels.data() + static_cast<size_t>(i) * static_cast<size_t>(image.width),
            image.width, dib_bits, dst);
  }
  return dib;
}

bool CGif::ReadGifInfo(const std::string& path, GifInfo* info) {
  status_ = kOk;
  error_text_.clear();
  auto file = env_->Open(ResolvePath(path, env_), OpenMode::kRead);
  if (!file) {
    Fail(kReadError, kTextHeader);
    return false;
  }
  return ReadGifInfoFromFile(file.get(), 0, 0, info);
}

bool CGif::ReadGifInfoFromFile(FileHandle* file, uint64_t offset, uint64_t length,
                               GifInfo* info) {
  FileSource source(file, offset, length == 0 ? UINT64_MAX : length);
  return ReadInfo(&source, info);
}

bool CGif::ReadInfo(ByteSource* source, GifInfo* info) {
  status_ = kOk;
  error_text_.clear();
  std::string bytes;
  if (!source->ReadAll(&bytes, kMaxGifFileSize)) {
    Fail(kReadError, kTextHeader);
    return false;
  }
  GifImage image;
  Status status = kOk;
  const char* text = nullptr;
  if (!ParseGif(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &image, &status,
                &text)) {
    Fail(status, text);
    return false;
  }
  *info = GifInfo{};
  info->file_length = bytes.size();
  info->width = image.width;
  info->height = image.height;
  info->bits = image.table_bits;
  info->byte_size = static_cast<uint64_t>(image.height) * ((image.width + 7) / 8) *
                    static_cast<uint64_t>(image.table_bits);
  if (image.table_bits == 1) {
    info->colors = {PaletteEntry{0, 0, 0, 0}, PaletteEntry{255, 255, 255, 0}};
  } else {
    const int n = 1 << image.table_bits;
    info->colors.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      if (image.table) {
        info->colors[i] = {image.table[3 * i], image.table[3 * i + 1], image.table[3 * i + 2], 0};
      } else {
        const auto grey = static_cast<uint8_t>(i * 255 / (n - 1));
        info->colors[i] = {grey, grey, grey, 0};
      }
    }
  }
  return true;
}

GifLayout CGif::ComputeLayout(const GifInfo& info) {
  GifLayout layout;
  layout.dib_bits = info.bits <= 1 ? 1 : info.bits <= 4 ? 4 : info.bits <= 8 ? 8 : 24;
  layout.row_bytes = static_cast<int>(DibRowBytes(info.width, layout.dib_bits));
  layout.height = info.height;
  return layout;
}

// ---- Writing

namespace {

// LZW encoder of GIF image data. The string table is a hash of
// (prefix code, next byte) -> code; only the emitted codes matter to a
// reader, not how the table finds them.
class GifLzwEncoder {
 public:
  GifLzwEncoder(int code_size, std::string* out)
      : code_size_(code_size), clear_(1 << code_size), out_(out) {}

  void Encode(const uint8_t* pixels, size_t n);

 private:
  static constexpr int kHashSize = 8192;  // a power of two, twice the codes

  void ResetTable() {
    std::fill(std::begin(keys_), std::end(keys_), 0u);
    next_free_ = clear_ + 2;
  }
  void Output(int code);
  void FlushBlock(bool all);

  const int code_size_;
  const int clear_;
  std::string* out_;
  int width_ = 0;
  int next_free_ = 0;
  bool reset_width_ = false;
  uint32_t keys_[kHashSize];   // (prefix << 8 | byte) + 1; 0 is empty
  uint16_t codes_[kHashSize];
  uint64_t bits_ = 0;
  int bit_count_ = 0;
  std::string block_;
};

void GifLzwEncoder::FlushBlock(bool all) {
  // Whole sub-blocks of 254 bytes, then (at the end) the rest.
  while (block_.size() >= 254 || (all && !block_.empty())) {
    const size_t len = std::min<size_t>(254, block_.size());
    out_->push_back(static_cast<char>(len));
    out_->append(block_, 0, len);
    block_.erase(0, len);
  }
}

void GifLzwEncoder::Output(int code) {
  bits_ |= static_cast<uint64_t>(code) << bit_count_;
  bit_count_ += width_;
  while (bit_count_ >= 8) {
    block_.push_back(static_cast<char>(bits_ & 0xFF));
    bits_ >>= 8;
    bit_count_ -= 8;
  }
  if (block_.size() >= 254) FlushBlock(false);
  // The reader widens its codes once its table reaches the current limit;
  // it defines each entry one code later than this side does.
  if (reset_width_) {
    width_ = code_size_ + 1;
    reset_width_ = false;
  } else if (next_free_ > (1 << width_) - 1 && width_ < kMaxCodeBits) {
    ++width_;
  }
}

void GifLzwEncoder::Encode(const uint8_t* pixels, size_t n) {
  width_ = code_size_ + 1;
  ResetTable();
  Output(clear_);
  if (n > 0) {
    int prefix = pixels[0];
    for (size_t i = 1; i < n; ++i) {
      const uint8_t c = pixels[i];
      const uint32_t key = ((static_cast<uint32_t>(prefix) << 8) | c) + 1;
      uint32_t h = ((static_cast<uint32_t>(c) << 5) ^ static_cast<uint32_t>(prefix)) &
                   (kHashSize - 1);
      while (keys_[h] != 0 && keys_[h] != key) h = (h + 1) & (kHashSize - 1);
      if (keys_[h] == key) {
        prefix = codes_[h];
        continue;
      }
      Output(prefix);
      prefix = c;
      if (next_free_ < kMaxCodes) {
        keys_[h] = key;
        codes_[h] = static_cast<uint16_t>(next_free_++);
      } else {
        // Table full: start again with a clear code at the current width.
        ResetTable();
        reset_width_ = true;
        Output(clear_);
      }
    }
    Output(prefix);
  }
  Output(clear_ + 1);
  if (bit_count_ > 0) block_.push_back(static_cast<char>(bits_ & 0xFF));
  bits_ = 0;
  bit_count_ = 0;
  FlushBlock(true);
}

}  // namespace

bool CGif::EncodeGif(const PackedDib& dib, std::string* out) {
  DibLayout layout;
  if (!InspectDib(dib, &layout)) return false;
  const int bits = layout.header.bit_count;
  if (bits != 1 && bits != 4 && bits != 8) return false;
  const int width = layout.header.width;
  const int height = layout.header.height;
  const int entries = 1 << bits;

  out->clear();
  out->append("GIF87a");
  PutFixed16(out, static_cast<uint16_t>(width));
  PutFixed16(out, static_cast<uint16_t>(height));
  PutFixed8(out, static_cast<uint8_t>(0x80 | ((bits - 1) << 4) | (bits - 1)));
  PutFixed8(out, 0);
  PutFixed8(out, 0);
  for (int i = 0; i < entries; ++i) {
    const PaletteEntry c = static_cast<uint32_t>(i) < layout.colors
                               ? DibColor(dib, layout, static_cast<uint32_t>(i))
                               : PaletteEntry{};
    PutFixed8(out, c.red);
    PutFixed8(out, c.green);
    PutFixed8(out, c.blue);
  }
  out->push_back(',');
  PutFixed16(out, 0);
  PutFixed16(out, 0);
  PutFixed16(out, static_cast<uint16_t>(width));
  PutFixed16(out, static_cast<uint16_t>(height));
  PutFixed8(out, static_cast<uint8_t>(bits - 1));
  const int code_size = bits == 1 ? 2 : bits;
  PutFixed8(out, static_cast<uint8_t>(code_size));

  // One index per pixel, top row first.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const uint8_t* row =
        dib.data() + layout.bits_offset + static_cast<size_t>(height - 1 - y) * layout.stride;
    uint8_t* dst = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      switch (bits) {
        case 8: dst[x] = row[x]; break;
        case 4: dst[x] = (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4); break;
        default: dst[x] = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
      }
    }
  }
  auto encoder = std::make_unique<GifLzwEncoder>(code_size, out);
  encoder->Encode(pixels.data(), pixels.size());
  out->push_back('\0');
  out->push_back(';');
  return true;
}

int CGif::WriteGif(const std::string& path, const PackedDib& dib) {
  std::string bytes;
  if (!EncodeGif(dib, &bytes)) return 0;
  return env_->ReplaceFileContents(path, bytes) ? 1 : 0;
}

}  // namespace tebin
