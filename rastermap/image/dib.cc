#include "rastermap/image/dib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "rastermap/image/byte_source.h"
#include "rastermap/image/gif.h"
#include "rastermap/image/image_renderers.h"
#include "rastermap/image/tiff.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"

namespace tebin {

// RM header, 40 bytes, little-endian:
//   0 planes (u16)         2 bits per pixel (u16)   4 coding: 1 run-length coded
//   8 image size          12 x pels/metre          16 y pels/metre
//  20 colours used        24 important colours     28 header size (40)
//  32 width               36 height
// PM header, 28 bytes, little-endian; always followed by a coded stream:
//   0 y pels/metre         4 bits per pixel (u16)   6 planes (u16)
//   8 width               12 image size            16 x pels/metre
//  20 header size (40)    24 height
//
// The colour table and the rows follow the header as one stream. Coded
// streams use the run-length code of run_length.h; readers take them in
// pieces of at most kPieceSize bytes.

namespace {

constexpr char kTextNotDib[] = "NOT DIB";
constexpr char kTextUnsupported[] = "Formato non supportato";
constexpr char kTextInvalidFormat[] = "Invalid format";
constexpr char kTextReadError[] = "Read file error";
constexpr char kTextNoMemory[] = "FREE MEMORY NOT SUFFICIENT";
constexpr char kTextReadData[] = "ERROR ON READ FROM FILE";
constexpr char kTextCannotConvert[] = "IMPOSSIBILE CONVERTIRE IL BITMAP";
constexpr char kTextCannotWrite[] = "IMPOSSIBILE SCRIVERE IL FILE ";
constexpr char kTextFileNotFound[] = "FILE NOT FOUND";
constexpr char kTextFileError[] = "FILE ERROR";
constexpr char kTextBadBitmap[] = "Invalid bitmap";

constexpr size_t kPieceSize = 32767;
// The largest header a BM file may carry (the version-5 header); the
// fields past the first 40 bytes are skipped.
constexpr uint32_t kMaxBmHeaderSize = 124;
// One coded pair (count, value) yields at most 127 bytes.
constexpr uint64_t kMaxRunExpansion = 64;

const char* Magic(int type) {
  switch (type) {
    case CDib::kBm: return "BM";
    case CDib::kRmPlain:
    case CDib::kRmCoded: return "RM";
    default: return "PM";
  }
}

void AppendFileHeader(int type, uint32_t size_field, uint32_t offset_field, std::string* out) {
  out->append(Magic(type), 2);
  PutFixed32(out, size_field);
  PutFixed16(out, 0);
  PutFixed16(out, 0);
  PutFixed32(out, offset_field);
}

void AppendBody(const uint8_t* data, size_t n, bool coded, std::string* out) {
  if (coded) {
    AppendRunLength(data, n, out);
  } else {
    out->append(reinterpret_cast<const char*>(data), n);
  }
}

// The 16 colours of a 16-colour display, in their standard order; the
// targets of WriteBitmap16 when no palette is given.
constexpr PaletteEntry kStandardColors[16] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},   {0, 128, 0, 0},   {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0}, {0, 128, 128, 0}, {192, 192, 192, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},   {0, 255, 0, 0},   {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0}, {0, 255, 255, 0}, {255, 255, 255, 0},
};

// A DIB whose colour table is the full 2^bits entries (none above 8 bits),
// as a PM header, which has no colours-used field, implies.
bool NormaliseForPm(const PackedDib& dib, const DibLayout& layout, PackedDib* out,
                    DibLayout* out_layout) {
  BitmapInfoHeader h = layout.header;
  h.clr_used = 0;
  h.clr_important = 0;
  if (!ComputeDibLayout(h, out_layout)) return false;
  *out = AllocateDib(*out_layout);
  if (out->empty()) return false;
  const uint32_t keep = std::min(layout.colors, out_layout->colors);
  std::memcpy(out->data() + out_layout->table_offset, dib.data() + layout.table_offset, 4 * keep);
  std::memcpy(out->data() + out_layout->bits_offset, dib.data() + layout.bits_offset,
              layout.bits_size);
  return true;
}

}  // namespace

// ---- Headers

BitmapInfoHeader CDib::InitDibHeader(int width, int height, int bits) {
  BitmapInfoHeader h;
  h.width = width;
  h.height = height;
  h.planes = 1;
  h.bit_count = bits <= 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : 24;
  h.size_image = static_cast<uint32_t>(static_cast<uint64_t>(height < 0 ? 0 : height) *
                                       DibRowBytes(width < 0 ? 0 : width, h.bit_count));
  return h;
}

BitmapInfoHeader CDib::FromRmHeader(const uint8_t* p, bool* coded) {
  const char* c = reinterpret_cast<const char*>(p);
  BitmapInfoHeader h;
  h.planes = DecodeFixed16(c);
  h.bit_count = DecodeFixed16(c + 2);
  if (coded) *coded = DecodeFixed32(c + 4) == 1;
  h.compression = BI_RGB;
  h.size_image = DecodeFixed32(c + 8);
  h.x_pels_per_meter = static_cast<int32_t>(DecodeFixed32(c + 12));
  h.y_pels_per_meter = static_cast<int32_t>(DecodeFixed32(c + 16));
  h.clr_used = DecodeFixed32(c + 20);
  h.clr_important = DecodeFixed32(c + 24);
  h.size = DecodeFixed32(c + 28);
  h.width = static_cast<int32_t>(DecodeFixed32(c + 32));
  h.height = static_cast<int32_t>(DecodeFixed32(c + 36));
  return h;
}

BitmapInfoHeader CDib::FromPmHeader(const uint8_t* p) {
  const char* c = reinterpret_cast<const char*>(p);
  BitmapInfoHeader h;
  h.y_pels_per_meter = static_cast<int32_t>(DecodeFixed32(c));
  h.bit_count = DecodeFixed16(c + 4);
  h.planes = DecodeFixed16(c + 6);
  h.width = static_cast<int32_t>(DecodeFixed32(c + 8));
  h.size_image = DecodeFixed32(c + 12);
  h.x_pels_per_meter = static_cast<int32_t>(DecodeFixed32(c + 16));
  h.size = DecodeFixed32(c + 20);
  h.height = static_cast<int32_t>(DecodeFixed32(c + 24));
  h.compression = BI_RGB;
  h.clr_used = 0;
  h.clr_important = 0;
  return h;
}

void CDib::ToRmHeader(const BitmapInfoHeader& h, bool coded, std::string* dst) {
  PutFixed16(dst, h.planes);
  PutFixed16(dst, h.bit_count);
  PutFixed32(dst, coded ? 1 : 0);
  PutFixed32(dst, h.size_image);
  PutInt32(dst, h.x_pels_per_meter);
  PutInt32(dst, h.y_pels_per_meter);
  PutFixed32(dst, h.clr_used);
  PutFixed32(dst, h.clr_important);
  PutFixed32(dst, h.size);
  PutInt32(dst, h.width);
  PutInt32(dst, h.height);
}

void CDib::ToPmHeader(const BitmapInfoHeader& h, std::string* dst) {
  PutInt32(dst, h.y_pels_per_meter);
  PutFixed16(dst, h.bit_count);
  PutFixed16(dst, h.planes);
  PutInt32(dst, h.width);
  PutFixed32(dst, h.size_image);
  PutInt32(dst, h.x_pels_per_meter);
  PutFixed32(dst, h.size);
  PutInt32(dst, h.height);
}

size_t CDib::WriteRunLength(const uint8_t* data, size_t n, std::string* out) {
  const size_t before = out->size();
  AppendRunLength(data, n, out);
  return out->size() - before;
}

// ---- Reading

CDib::CDib(Env* env) : env_(env ? env : Env::Default()) {}

PackedDib CDib::ReadDibFile(FileHandle* file, Palette* palette, uint64_t length) {
  if (length == 0) length = UINT64_MAX;
  FileSource source(file, 0, length);
  return ReadDibSource(&source, palette, /*check_compression=*/true);
}

PackedDib CDib::ReadDibMemory(const uint8_t* data, size_t length, Palette* palette) {
  MemorySource source(data, length);
  return ReadDibSource(&source, palette, /*check_compression=*/false);
}

PackedDib CDib::ReadDibSource(ByteSource* source, Palette* palette, bool check_compression) {
  ClearError();
  if (palette) palette->clear();
  uint8_t file_header[kFileHeaderSize];
  if (!source->ReadExact(0, file_header, sizeof(file_header))) {
    SetError(kReadWriteError, kTextNotDib);
    return {};
  }
  uint64_t pos = kFileHeaderSize;
  BitmapInfoHeader h;
  bool coded = false;
  uint8_t header[kMaxBmHeaderSize] = {};
  uint8_t masks[kBitFieldMasksSize];
  bool masks_in_header = false;
  const char m0 = static_cast<char>(file_header[0]);
  const char m1 = static_cast<char>(file_header[1]);
  if (m0 == 'R' && m1 == 'M') {
    if (!source->ReadExact(pos, header, kRmHeaderSize)) {
      SetError(kReadWriteError, kTextReadError);
      return {};
    }
    h = FromRmHeader(header, &coded);
    pos += kRmHeaderSize;
  } else if (m0 == 'P' && m1 == 'M') {
    if (!source->ReadExact(pos, header, kPmHeaderSize)) {
      SetError(kReadWriteError, kTextReadError);
      return {};
    }
    h = FromPmHeader(header);
    coded = true;
    pos += kPmHeaderSize;
  } else if (m0 == 'B' && m1 == 'M') {
    if (!source->ReadExact(pos, header, kInfoHeaderSize)) {
      SetError(kReadWriteError, kTextReadError);
      return {};
    }
    // Later header versions add fields after the first 40 bytes; with bit
    // fields their first 12 bytes are the colour masks. The extension is
    // read before the header is judged; a failed read counts only once the
    // header itself passes.
    const uint32_t header_size = DecodeFixed32(reinterpret_cast<const char*>(header));
    const bool extended = header_size > kInfoHeaderSize && header_size <= kMaxBmHeaderSize;
    const bool extension_read =
        !extended || source->ReadExact(pos + kInfoHeaderSize, header + kInfoHeaderSize,
                                       header_size - kInfoHeaderSize);
    if (!DecodeInfoHeader(header, extended ? header_size : kInfoHeaderSize, &h) ||
        (check_compression && h.compression != BI_RGB && h.compression != BI_BITFIELDS) ||
        h.size < kInfoHeaderSize || h.size > kMaxBmHeaderSize) {
      SetError(kReadWriteError, kTextUnsupported);
      return {};
    }
    if (!extension_read) {
      SetError(kReadWriteError, kTextReadError);
      return {};
    }
    if (h.compression == BI_BITFIELDS && h.size >= kInfoHeaderSize + kBitFieldMasksSize) {
      std::memcpy(masks, header + kInfoHeaderSize, sizeof(masks));
      masks_in_header = true;
    }
    pos += h.size;
  } else {
    SetError(kFormatError, kTextInvalidFormat);
    return {};
  }
  h.size = kInfoHeaderSize;

  DibLayout layout;
  if (!ComputeDibLayout(h, &layout)) {
    SetError(kReadWriteError, kTextUnsupported);
    return {};
  }
  // Masks come from the header or the stream; the rest of the DIB comes
  // from the stream. Refuse before allocating when the file cannot hold it.
  const bool stream_masks =
      layout.table_offset > kInfoHeaderSize && !masks_in_header;
  const size_t stream_start = stream_masks ? kInfoHeaderSize : layout.table_offset;
  const uint64_t wanted = layout.total - stream_start;
  const uint64_t available = source->size() > pos ? source->size() - pos : 0;
  if (coded ? available * kMaxRunExpansion < wanted : available < wanted) {
    SetError(kReadWriteError, kTextReadData);
    return {};
  }
  PackedDib dib = AllocateDib(layout);
  if (dib.empty()) {
    SetError(kNoMemory, kTextNoMemory);
    return {};
  }
  if (masks_in_header) std::memcpy(dib.data() + kInfoHeaderSize, masks, sizeof(masks));

  uint8_t* dst = dib.data() + stream_start;
  bool ok = true;
  if (coded) {
    RunLengthDecoder decoder(dst, static_cast<size_t>(wanted));
    std::unique_ptr<uint8_t[]> piece(new uint8_t[kPieceSize]);
    while (!decoder.full() && pos < source->size()) {
      const size_t got = source->ReadAt(pos, piece.get(), kPieceSize);
      if (got == 0) break;
      decoder.Feed(piece.get(), got);
      pos += got;
    }
    ok = decoder.full();
  } else {
    for (uint64_t done = 0; ok && done < wanted; done += kPieceSize) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(kPieceSize, wanted - done));
      ok = source->ReadExact(pos + done, dst + done, n);
    }
  }
  if (!ok) {
    SetError(kReadWriteError, kTextReadData);
    return {};
  }
  if (palette) *palette = CreateDibPalette(dib);
  return dib;
}

// ---- Writing

bool CDib::EncodeDibFile(const PackedDib& dib, int type, std::string* out) {
  DibLayout layout;
  if (!InspectDib(dib, &layout) || type < kBm || type > kPm) {
    SetError(kReadWriteError, kTextBadBitmap);
    return false;
  }
  const bool masks = layout.table_offset > kInfoHeaderSize;
  if (masks && type != kBm) {
    // RM and PM headers have no room for bit-field masks.
    SetError(kReadWriteError, kTextUnsupported);
    return false;
  }
  const PackedDib* src = &dib;
  PackedDib normalised;
  const int bits = layout.header.bit_count;
  const uint32_t full_table = bits <= 8 ? (1u << bits) : 0;
  if (type == kPm && layout.colors != full_table) {
    DibLayout normalised_layout;
    if (!NormaliseForPm(dib, layout, &normalised, &normalised_layout)) {
      SetError(kNoMemory, kTextNoMemory);
      return false;
    }
    src = &normalised;
    layout = normalised_layout;
  }
  const uint32_t size_field = static_cast<uint32_t>(layout.total + kFileHeaderSize);
  const uint32_t offset_field = static_cast<uint32_t>(kFileHeaderSize + layout.bits_offset);
  out->clear();
  out->reserve(layout.total + kFileHeaderSize);
  AppendFileHeader(type, size_field, offset_field, out);
  switch (type) {
    case kBm: AppendInfoHeader(layout.header, out); break;
    case kRmPlain:
    case kRmCoded: ToRmHeader(layout.header, type == kRmCoded, out); break;
    case kPm: ToPmHeader(layout.header, out); break;
  }
  const uint8_t* body = src->data() + kInfoHeaderSize;
  AppendBody(body, layout.total - kInfoHeaderSize, type == kRmCoded || type == kPm, out);
  return true;
}

uint32_t CDib::WriteDibFile(const std::string& path, const PackedDib& dib, int type) {
  ClearError();
  std::string bytes;
  if (!EncodeDibFile(dib, type, &bytes)) return 0;
  if (!env_->ReplaceFileContents(path, bytes)) {
    SetError(kReadWriteError, kTextCannotWrite);
    return 0;
  }
  return DecodeFixed32(bytes.data() + 2);
}

bool CDib::EncodeBitmap16(const PackedDib& dib, int type, const Palette* palette,
                          std::string* out) {
  DibLayout layout;
  if (!InspectDib(dib, &layout) || layout.header.bit_count != 8 || type < kBm || type > kPm) {
    SetError(kReadWriteError, kTextBadBitmap);
    return false;
  }
  PaletteEntry targets[16];
  for (int i = 0; i < 16; ++i) {
    targets[i] = palette && static_cast<size_t>(i) < palette->size() ? (*palette)[i]
                                                                     : kStandardColors[i];
  }
  int map[256];
  std::fill(std::begin(map), std::end(map), -1);

  BitmapInfoHeader h = layout.header;
  h.bit_count = 4;
  h.compression = BI_RGB;
  h.clr_used = 0;
  h.clr_important = 0;
  const size_t stride = static_cast<size_t>(DibRowBytes(h.width, 4));
  h.size_image = static_cast<uint32_t>(stride * static_cast<size_t>(h.height));
  // 14 + 40 + 16 x 4
  constexpr uint32_t kOffset = 118;
  const bool coded = type == kRmCoded || type == kPm;
  out->clear();
  AppendFileHeader(type, h.size_image + kOffset, kOffset, out);
  switch (type) {
    case kBm: AppendInfoHeader(h, out); break;
    case kRmPlain:
    case kRmCoded: ToRmHeader(h, type == kRmCoded, out); break;
    case kPm: ToPmHeader(h, out); break;
  }
  uint8_t table[64];
  for (int i = 0; i < 16; ++i) {
    table[4 * i] = targets[i].blue;
    table[4 * i + 1] = targets[i].green;
    table[4 * i + 2] = targets[i].red;
    table[4 * i + 3] = 0;
  }
  AppendBody(table, sizeof(table), coded, out);

  std::vector<uint8_t> rows(h.size_image, 0);
  const size_t width = static_cast<size_t>(h.width);
  for (int32_t y = 0; y < h.height; ++y) {
    const uint8_t* src = dib.data() + layout.bits_offset + static_cast<size_t>(y) * layout.stride;
    uint8_t* dst = rows.data() + static_cast<size_t>(y) * stride;
    for (size_t x = 0; x < width; ++x) {
      const uint8_t index = src[x];
      if (map[index] < 0) {
        const PaletteEntry c =
            index < layout.colors ? DibColor(dib, layout, index) : PaletteEntry{};
        int best = 0;
        int best_distance = INT32_MAX;
        for (int t = 0; t < 16; ++t) {
          const int d = std::abs(c.blue - targets[t].blue) + std::abs(c.green - targets[t].green) +
                        std::abs(c.red - targets[t].red);
          if (d < best_distance) {
            best = t;
            best_distance = d;
          }
        }
        map[index] = best;
      }
      const uint8_t nibble = static_cast<uint8_t>(map[index]);
      dst[x / 2] |= (x % 2 == 0) ? static_cast<uint8_t>(nibble << 4) : nibble;
    }
  }
  AppendBody(rows.data(), rows.size(), coded, out);
  return true;
}

uint32_t CDib::WriteBitmap16(const std::string& path, const PackedDib& dib, int type,
                             const Palette* palette) {
  ClearError();
  std::string bytes;
  if (!EncodeBitmap16(dib, type, palette, &bytes)) return 0;
  if (!env_->ReplaceFileContents(path, bytes)) {
    SetError(kReadWriteError, kTextCannotWrite);
    return 0;
  }
  return DecodeFixed32(bytes.data() + 2);
}

uint32_t CDib::WriteDibWithMessage(const PackedDib& dib, const std::string& path, int type) {
  if (dib.empty()) {
    SetError(kConvertError, kTextCannotConvert);
    return 0;
  }
  const uint32_t result = WriteDibFile(path, dib, type);
  if (result == 0) SetError(kReadWriteError, kTextCannotWrite);
  return result;
}

uint32_t CDib::SaveDib(const PackedDib& dib, const std::string& path, int type) {
  ClearError();
  if (dib.empty()) {
    SetError(kConvertError, kTextCannotConvert);
    return 0;
  }
  uint32_t result = 0;
  if (type == kGif) {
    CGif gif(env_);
    result = static_cast<uint32_t>(gif.WriteGif(path, dib));
  } else {
    result = WriteDibFile(path, dib, type);
  }
  if (result == 0) SetError(kReadWriteError, kTextCannotWrite);
  return result;
}

// ---- Palettes and pixels

Palette CDib::CreateDibPalette(const PackedDib& dib, int entries) {
  DibLayout layout;
  if (!InspectDib(dib, &layout)) return {};
  const uint32_t n = entries > 0 ? static_cast<uint32_t>(entries) : layout.colors;
  Palette palette(n);
  for (uint32_t i = 0; i < n && i < layout.colors; ++i) palette[i] = DibColor(dib, layout, i);
  return palette;
}

void CDib::SetDibColors(PackedDib* dib, const Palette& palette) {
  DibLayout layout;
  if (!InspectDib(*dib, &layout)) return;
  const uint32_t n = std::min<uint32_t>(layout.colors, static_cast<uint32_t>(palette.size()));
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t* q = dib->data() + layout.table_offset + 4 * i;
    q[0] = palette[i].blue;
    q[1] = palette[i].green;
    q[2] = palette[i].red;
    q[3] = palette[i].flags;
  }
}

void CDib::SetColorTable(PackedDib* dib, ColorRef colour, const PaletteEntry* entries) {
  DibLayout layout;
  if (!InspectDib(*dib, &layout) || layout.colors == 0) return;
  if (entries) {
    for (uint32_t i = 0; i < layout.colors && i < 256; ++i) {
      uint8_t* q = dib->data() + layout.table_offset + 4 * i;
      q[0] = entries[i].blue;
      q[1] = entries[i].green;
      q[2] = entries[i].red;
      q[3] = entries[i].flags;
    }
  } else {
    SetDibColor(dib, layout, 0, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  }
}

void CDib::FillBits(PackedDib* dib, uint8_t value) {
  DibLayout layout;
  if (!InspectDib(*dib, &layout)) return;
  std::memset(dib->data() + layout.bits_offset, value, layout.bits_size);
}

uint8_t* CDib::FindBits(PackedDib* dib) {
  DibLayout layout;
  return InspectDib(*dib, &layout) ? dib->data() + layout.bits_offset : nullptr;
}

const uint8_t* CDib::FindBits(const PackedDib& dib) {
  DibLayout layout;
  return InspectDib(dib, &layout) ? dib.data() + layout.bits_offset : nullptr;
}

const uint8_t* CDib::GetBits(const uint8_t* dib, size_t size) {
  BitmapInfoHeader h;
  if (!DecodeInfoHeader(dib, size, &h) || h.size > kMaxBmHeaderSize) return nullptr;
  // A core header has 3-byte colour entries; a 40-byte header with bit
  // fields is followed by the masks, which later versions hold inside.
  const bool core = h.size == kCoreHeaderSize;
  const bool masks = h.compression == BI_BITFIELDS && h.size == kInfoHeaderSize;
  const uint64_t offset = uint64_t{h.size} + (masks ? kBitFieldMasksSize : 0) +
                          (core ? 3 : 4) * uint64_t{DibColorCount(h)};
  return offset <= size ? dib + offset : nullptr;
}

namespace {

// An 8 x 8 DIB at `display_bits` whose pixels are all `index` (with a
// colour table) or all `colour` (without); the table is left 0.
PackedDib UniformDib(ColorRef colour, uint8_t index, int display_bits, DibLayout* layout) {
  if (!ComputeDibLayout(CDib::InitDibHeader(8, 8, display_bits), layout)) return {};
  PackedDib dib = AllocateDib(*layout);
  if (dib.empty()) return {};
  uint8_t* p = dib.data() + layout->bits_offset;
  for (int y = 0; y < 8; ++y, p += layout->stride) {
    switch (layout->header.bit_count) {
      case 1: p[0] = (index & 1) ? 0xFF : 0x00; break;
      case 4: std::memset(p, ((index & 0xF) << 4) | (index & 0xF), 4); break;
      case 8: std::memset(p, index, 8); break;
      default:
        for (int x = 0; x < 8; ++x) {
          p[3 * x] = (colour >> 16) & 0xFF;
          p[3 * x + 1] = (colour >> 8) & 0xFF;
          p[3 * x + 2] = colour & 0xFF;
        }
    }
  }
  return dib;
}

}  // namespace

PackedDib CDib::CreateSolidDib(ColorRef colour, uint8_t index, const PaletteEntry* entries,
                               int display_bits) {
  DibLayout layout;
  PackedDib dib = UniformDib(colour, index, display_bits, &layout);
  if (!dib.empty() && layout.colors > 0) SetColorTable(&dib, colour, entries);
  return dib;
}

PackedDib CDib::CreatePatternDib(ColorRef colour, uint8_t index, const Palette* palette,
                                 int display_bits) {
  DibLayout layout;
  PackedDib dib = UniformDib(colour, index, display_bits, &layout);
  if (!dib.empty() && layout.colors > 0 && palette) {
    Palette full(*palette);
    full.resize(256);
    SetColorTable(&dib, 0, full.data());
  }
  return dib;
}

Palette CDib::StandardColors16() { return Palette(std::begin(kStandardColors), std::end(kStandardColors)); }

void CDib::RemapColors(PackedDib* dib, const uint8_t table[256]) {
  DibLayout layout;
  if (!InspectDib(*dib, &layout)) return;
  uint8_t* p = dib->data() + layout.bits_offset;
  const size_t n = layout.bits_size;
  if (layout.header.bit_count == 4) {
    for (size_t i = 0; i < n; ++i) {
      p[i] = static_cast<uint8_t>(table[p[i] & 0x0F] + 16 * table[p[i] >> 4]);
    }
  } else if (layout.header.bit_count == 8) {
    for (size_t i = 0; i < n; ++i) p[i] = table[p[i]];
  }
}

// ---- Loading

PackedDib CDib::LoadImageFile(const std::string& path, Palette* palette, bool keep_palette) {
  ClearError();
  const std::string resolved = ResolvePath(path, env_);
  auto file = env_->Open(resolved, OpenMode::kRead);
  if (!file) {
    SetError(kFileNotFound, kTextFileNotFound);
    return {};
  }
  Palette file_palette;
  PackedDib dib = ReadDibFile(file.get(), &file_palette);
  if (dib.empty() && LastError() == kFormatError) {
    CTiff tiff;
    FileSource source(file.get(), 0, UINT64_MAX);
    dib = tiff.ReadTiffFrom(&source, &file_palette);
    if (dib.empty()) SetError(tiff.result(), tiff.error_text());
  }
  if (dib.empty() && LastError() == kFormatError) {
    CGif gif;
    dib = gif.ReadGifFromFile(file.get(), 0, 0, &file_palette);
    if (dib.empty() && gif.status() != CGif::kNotGif) {
      SetError(kReadWriteError, gif.error_text());
    }
  }
  file.reset();
  ImageRenderers* renderers = GetImageRenderers();
  if (dib.empty() && LastError() == kFormatError && renderers) {
    dib = renderers->RenderVectorTile(resolved, &file_palette);
  }
  if (dib.empty() && renderers) {
    file_palette.clear();
    dib = renderers->RenderMetafile(resolved, render_width_, render_height_);
  }
  if (dib.empty()) return {};
  ClearError();
  if (palette && !keep_palette) *palette = std::move(file_palette);
  return dib;
}

PackedDib CDib::LoadDibFile(const std::string& path, Palette* palette) {
  ClearError();
  if (palette) palette->clear();
  const std::string resolved = ResolvePath(path, env_);
  auto file = env_->Open(resolved, OpenMode::kRead);
  if (!file) {
    if (env_->FileExists(resolved)) {
      SetError(kReadWriteError, kTextFileError);
    } else {
      SetError(kFileNotFound, kTextFileNotFound);
    }
    return {};
  }
  PackedDib dib = ReadDibFile(file.get(), palette);
  ImageRenderers* renderers = GetImageRenderers();
  if (dib.empty() && LastError() == kFormatError && renderers) {
    dib = renderers->RenderVectorTile(resolved, palette);
  }
  if (dib.empty() && LastError() == kFormatError) {
    CGif gif;
    dib = gif.ReadGifFromFile(file.get(), 0, 0, palette);
    if (dib.empty()) {
      SetError(gif.status() == CGif::kNotGif ? kFormatError : kReadWriteError, gif.error_text());
    }
  }
  if (!dib.empty()) ClearError();
  return dib;
}

// ---- Transparent pictures

bool CDib::LoadPicture(const std::string& path, VectorPicture* picture) {
  ClearError();
  *picture = VectorPicture{};
  auto file = env_->Open(ResolvePath(path, env_), OpenMode::kRead);
  if (!file) {
    SetError(kFileNotFound, kTextFileNotFound);
    return false;
  }
  picture->dib = ReadDibFile(file.get(), &picture->palette);
  if (picture->dib.empty() && LastError() == kFormatError) {
    CGif gif;
    picture->dib = gif.ReadGifFromFile(file.get(), 0, 0, &picture->palette);
    if (picture->dib.empty()) {
      SetError(gif.status() == CGif::kNotGif ? kFormatError : kReadWriteError, gif.error_text());
    } else {
      ClearError();
    }
  }
  return !picture->dib.empty();
}

bool CDib::LoadPictureFile(const std::string& path, CTransparentPicture* picture) {
  return LoadPicture(path, picture);
}

bool CDib::LoadVectorPicture(const std::string& path, VectorPicture* picture) {
  return LoadPicture(path, picture);
}

bool CDib::LoadPictureResource(int id, CTransparentPicture* picture) {
  ClearError();
  picture->Release();
  ImageRenderers* renderers = GetImageRenderers();
  if (renderers) picture->dib = renderers->LoadBitmapResource(id);
  DibLayout layout;
  if (picture->dib.empty() || !InspectDib(picture->dib, &layout)) {
    picture->dib.clear();
    SetError(kFileNotFound, kTextFileNotFound);
    return false;
  }
  return true;
}

void CDib::SetVectorPictureTransparency(VectorPicture* picture, const PaletteEntry* colors,
                                        int count) {
  Palette base = picture->palette.empty() ? CreateDibPalette(picture->dib) : picture->palette;
  if (base.empty()) {
    // A picture without colour table has no palette to mask: drawn plainly.
    picture->mask_a.clear();
    picture->mask_b.clear();
    return;
  }
  base.resize(256);
  picture->mask_a = base;
  picture->mask_b = base;
  for (size_t i = 0; i < base.size(); ++i) {
    bool transparent = false;
    for (int k = 0; k < count && !transparent; ++k) {
      transparent = base[i].red == colors[k].red && base[i].green == colors[k].green &&
                    base[i].blue == colors[k].blue;
    }
    PaletteEntry& a = picture->mask_a[i];
    PaletteEntry& b = picture->mask_b[i];
    if (transparent) {
      a.red = a.green = a.blue = 255;
      b.red = b.green = b.blue = 0;
    } else {
      a.red = a.green = a.blue = 0;
    }
  }
}

void CDib::SetPictureTransparency(CTransparentPicture* picture, const PaletteEntry* colors,
                                  int count) {
  SetVectorPictureTransparency(picture, colors, count);
}

// ---- Installed renderers

namespace {
ImageRenderers* g_renderers = nullptr;
}  // namespace

void SetImageRenderers(ImageRenderers* renderers) { g_renderers = renderers; }
ImageRenderers* GetImageRenderers() { return g_renderers; }

}  // namespace tebin
