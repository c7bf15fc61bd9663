/*
 * Converts between packed device-independent bitmaps in memory and QImage, Bitmap and Palette
 * objects. DibView::Parse checks a block in storage order (header, masks, colour table, rows) and
 * keeps pointers into it, so the caller's buffer must outlive the view. DibToImage reads pixels
 * through such a view, and ImageToDib builds a new bottom-up block from an image. The Bitmap
 * functions wrap these two, while the palette functions copy a view's colours.
 */
#include "tebin/gdi/dib.h"

#include <algorithm>
#include <cstring>

#include "tebin/core/coding.h"

namespace tebin::gdi {

namespace {

const char* C(const uint8_t* p) { return reinterpret_cast<const char*>(p); }

bool Fail(std::string* error, const char* why) {
  if (error != nullptr) *error = why;
  return false;
}

// Where a bit-field mask sits and how wide it is.
void MaskShape(uint32_t mask, int* shift, int* width) {
  *shift = 0;
  *width = 0;
  // A channel with no mask keeps width 0, which Scale8 turns into 0.
  if (mask == 0) return;
  while ((mask & 1u) == 0) {
    mask >>= 1;
    ++*shift;
  }
  // Only the lowest unbroken run of ones is counted. Mask 0x7C00 gives shift 10 and width 5.
  while ((mask & 1u) != 0) {
    mask >>= 1;
    ++*width;
  }
}

// A field of `width` bits scaled to 0..255.
int Scale8(uint32_t v, int width) {
  if (width <= 0) return 0;
  // Wide fields keep their top eight bits: a 10-bit 1023 becomes 255.
  if (width >= 8) return static_cast<int>(v >> (width - 8));
  uint32_t max = (1u << width) - 1;
  // Rounds to nearest and maps the largest field value to exactly 255. For 5 bits, 31 gives 255
  // and 16 gives (4080 + 15) / 31 = 132.
  return static_cast<int>((v * 255 + max / 2) / max);
}

}  // namespace

bool DibView::Parse(const uint8_t* dib, size_t size, DibView* out, std::string* error, int usage,
                    const Palette* palette) {
  // Everything is built in a local view and moved to out only at the end, so a failed parse leaves
  // out unchanged.
  DibView v;
  if (!DecodeInfoHeader(dib, size, &v.header_)) {
    return Fail(error, "DIB header is missing or truncated");
  }
  const BitmapInfoHeader& h = v.header_;
  const bool core = h.size == kCoreHeaderSize;
  if (h.planes != 1) return Fail(error, "DIB planes must be 1");
  switch (h.bit_count) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return Fail(error, "unsupported DIB bit count");
  }
  if (h.compression != BI_RGB &&
      !(h.compression == BI_BITFIELDS && (h.bit_count == 16 || h.bit_count == 32))) {
    return Fail(error, "compressed DIBs are not supported");
  }
  // A negative height marks rows stored top first, so -200 means 200 rows. INT32_MIN is refused
  // because it cannot be negated in 32 bits.
  if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN) return Fail(error, "bad DIB size");
  v.top_down_ = h.height < 0;
  v.height_ = v.top_down_ ? -h.height : h.height;

  // The offset is kept in 64 bits and moves past each part in turn; each size check must come
  // before that part is read.
  uint64_t offset = h.size;
  if (h.compression == BI_BITFIELDS) {
    // A 40-byte header is followed by the three masks; larger headers hold them.
    if (h.size == kInfoHeaderSize) {
      if (size < offset + kBitFieldMasksSize) return Fail(error, "DIB colour masks are truncated");
      for (int i = 0; i < 3; ++i) v.masks_[i] = DecodeFixed32(C(dib + offset + 4 * i));
      offset += kBitFieldMasksSize;
    } else {
      if (h.size < kInfoHeaderSize + kBitFieldMasksSize) return Fail(error, "DIB colour masks are missing");
      for (int i = 0; i < 3; ++i) v.masks_[i] = DecodeFixed32(C(dib + kInfoHeaderSize + 4 * i));
    }
  } else if (h.bit_count == 16) {
    // Without explicit masks, 16-bit pixels hold five bits per channel with the top bit unused.
    v.masks_[0] = 0x7C00;
    v.masks_[1] = 0x03E0;
    v.masks_[2] = 0x001F;
  } else {
    v.masks_[0] = 0x00FF0000;
    v.masks_[1] = 0x0000FF00;
    v.masks_[2] = 0x000000FF;
  }
  for (int i = 0; i < 3; ++i) MaskShape(v.masks_[i], &v.shifts_[i], &v.widths_[i]);

  const uint64_t count = DibColorCount(h);  // a core header has no colours-used field
  // Palette-index entries take 2 bytes, core-header colours 3 and other colours 4, so a 256-entry
  // table takes 512, 768 or 1024 bytes.
  const uint64_t entry = usage == DIB_PAL_COLORS ? 2 : (core ? 3 : 4);
  if (offset + count * entry > size) return Fail(error, "DIB colour table is truncated");
  v.colors_.reserve(static_cast<size_t>(count));
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* e = dib + offset + i * entry;
    if (usage == DIB_PAL_COLORS) {
      // With no palette, or an index outside it, the entry becomes black, as EntryColor returns 0
      // for a bad index.
      COLORREF c = palette != nullptr ? palette->EntryColor(DecodeFixed16(C(e))) : 0;
      v.colors_.push_back(ToQRgb(c));
    } else {
      // Colours are stored blue first, so the bytes are read in reverse for qRgb.
      v.colors_.push_back(qRgb(e[2], e[1], e[0]));
    }
  }
  offset += count * entry;
  v.stride_ = DibRowBytes(h.width, h.bit_count);
  // The pixel readers below do no bounds checks of their own. They depend on this test and on
  // callers keeping x and y within the image.
  if (offset + static_cast<uint64_t>(v.stride_) * static_cast<uint64_t>(v.height_) > size) {
    return Fail(error, "DIB rows are truncated");
  }
  v.base_ = dib;
  v.bits_ = dib + offset;
  *out = std::move(v);
  return true;
}

int DibView::PixelIndex(int x, int y) const {
  const uint8_t* row = Row(y);
  switch (header_.bit_count) {
    // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // Even columns use the high half of a byte and odd ones the low half.
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 8: return row[x];
    default: return 0;
  }
}

QRgb DibView::PixelRgb(int x, int y) const {
  const uint8_t* row = Row(y);
  switch (header_.bit_count) {
    case 1: case 4: case 8:
      return Color(PixelIndex(x, y));
    case 24: {
      const uint8_t* p = row + 3 * x;
      return qRgb(p[2], p[1], p[0]);
    }
    case 16: case 32: {
      uint32_t px = header_.bit_count == 16 ? DecodeFixed16(C(row + 2 * x)) : DecodeFixed32(C(row + 4 * x));
      int c[3];
      // With the default 16-bit masks, a pixel of 0x4000 gives a red field of 16, which scales to
      // 132.
      for (int i = 0; i < 3; ++i) c[i] = Scale8((px & masks_[i]) >> shifts_[i], widths_[i]);
      return qRgb(c[0], c[1], c[2]);
    }
    default:
      return qRgb(0, 0, 0);
  }
}

QImage DibToImage(const uint8_t* dib, size_t size, int usage, const Palette* palette) {
  DibView v;
  if (!DibView::Parse(dib, size, &v, nullptr, usage, palette)) return QImage();
  const int w = v.width(), h = v.height();
  QImage image;
  if (v.bit_count() == 1) {
    image = QImage(w, h, QImage::Format_Mono);
    if (image.isNull()) return image;
    // Format_Mono has the same bit order as the DIB, so rows are copied whole. Only the bytes that
    // hold pixels are taken, 2 for a width of 10, because the row padding of the two sides need
    // not match.
    const size_t n = static_cast<size_t>((w + 7) / 8);
    for (int y = 0; y < h; ++y) std::memcpy(image.scanLine(y), v.Row(y), n);
    QVector<QRgb> table(v.colors().begin(), v.colors().end());
    while (table.size() < 2) table.push_back(qRgb(0, 0, 0));
    image.setColorTable(table);
  } else if (v.bit_count() <= 8) {
    image = QImage(w, h, QImage::Format_Indexed8);
    if (image.isNull()) return image;
    int max_index = 0;
    for (int y = 0; y < h; ++y) {
      uchar* out = image.scanLine(y);
      if (v.bit_count() == 8) {
        std::memcpy(out, v.Row(y), static_cast<size_t>(w));
      } else {
        const uint8_t* row = v.Row(y);
        for (int x = 0; x < w; ++x) out[x] = (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
      }
      // The highest index used decides how far the colour table must be padded below.
      for (int x = 0; x < w; ++x) max_index = std::max<int>(max_index, out[x]);
    }
    QVector<QRgb> table(v.colors().begin(), v.colors().end());
    // Qt needs an entry for every index a pixel uses; a short table gets black.
    while (table.size() <= max_index) table.push_back(qRgb(0, 0, 0));
    image.setColorTable(table);
  } else {
    image = QImage(w, h, QImage::Format_RGB32);
    if (image.isNull()) return image;
    for (int y = 0; y < h; ++y) {
      auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
      if (v.bit_count() == 24) {
        const uint8_t* p = v.Row(y);
        for (int x = 0; x < w; ++x, p += 3) out[x] = qRgb(p[2], p[1], p[0]);
      } else {
        for (int x = 0; x < w; ++x) out[x] = v.PixelRgb(x, y);
      }
    }
  }
  // A missing or negative resolution leaves the image's default in place.
  if (v.header().x_pels_per_meter > 0) image.setDotsPerMeterX(v.header().x_pels_per_meter);
  if (v.header().y_pels_per_meter > 0) image.setDotsPerMeterY(v.header().y_pels_per_meter);
  return image;
}

PackedDib ImageToDib(const QImage& source, int bit_count) {
  if (source.isNull()) return {};
  // Zero means choose the depth from the source: 1 bit for mono, 8 for indexed and 24 for other
  // formats.
  if (bit_count == 0) {
    switch (source.format()) {
      case QImage::Format_Mono:
      case QImage::Format_MonoLSB: bit_count = 1; break;
      case QImage::Format_Indexed8: bit_count = 8; break;
      default: bit_count = 24; break;
    }
  }
  QImage image;
  std::vector<QRgb> table;
  if (bit_count == 1 || bit_count == 4 || bit_count == 8) {
    if (source.format() == QImage::Format_Indexed8) {
      image = source;
    } else if (source.format() == QImage::Format_Mono || source.format() == QImage::Format_MonoLSB) {
      image = source.convertToFormat(QImage::Format_Indexed8);
    } else {
      // Colours are never reduced: a source without a palette cannot become a 1, 4 or 8-bit DIB,
      // and the result is empty.
      return {};
    }
    const int limit = 1 << bit_count;
    QVector<QRgb> ct = image.colorTable();
    for (int y = 0; y < image.height(); ++y) {
      const uchar* row = image.constScanLine(y);
      for (int x = 0; x < image.width(); ++x) {
        // An index that does not fit the depth makes the conversion fail instead of being cut; at
        // 4 bits, 16 is the first refused.
        if (row[x] >= limit) return {};
      }
    }
    table.assign(ct.begin(), ct.begin() + std::min<qsizetype>(ct.size(), limit));
  } else if (bit_count == 24 || bit_count == 32) {
    image = source.convertToFormat(QImage::Format_RGB32);
  } else {
    return {};
  }
  if (image.isNull()) return {};

  const int w = image.width(), h = image.height();
  BitmapInfoHeader header;
  header.width = w;
  header.height = h;
  header.bit_count = static_cast<uint16_t>(bit_count);
  header.x_pels_per_meter = image.dotsPerMeterX();
  header.y_pels_per_meter = image.dotsPerMeterY();
  // A zero count means a full table by convention, so 200 colours at 8 bits are written as 200,
  // but 256 as 0.
  header.clr_used = bit_count <= 8 && table.size() < (1u << bit_count) ? static_cast<uint32_t>(table.size()) : 0;
  DibLayout layout;
  if (!ComputeDibLayout(header, &layout)) return {};
  // The image size has to be in the layout's header before AllocateDib receives it.
  layout.header.size_image = static_cast<uint32_t>(layout.bits_size);
  PackedDib dib = AllocateDib(layout);
  if (dib.empty()) return {};
  for (size_t i = 0; i < table.size(); ++i) {
    uint8_t* e = dib.data() + layout.table_offset + 4 * i;
    e[0] = static_cast<uint8_t>(qBlue(table[i]));
    e[1] = static_cast<uint8_t>(qGreen(table[i]));
    e[2] = static_cast<uint8_t>(qRed(table[i]));
    e[3] = 0;
  }
  for (int y = 0; y < h; ++y) {
    // The height is positive, so rows are stored bottom first: with h = 4, image row 0 goes to
    // stored row 3.
    uint8_t* out = dib.data() + layout.bits_offset + layout.stride * static_cast<size_t>(h - 1 - y);
    const uchar* in = image.constScanLine(y);
    switch (bit_count) {
      case 1:
        for (int x = 0; x < w; ++x) {
          // Packed pixels are ORed in, here and in the 4-bit case, so the rows must start out as
          // zeros.
          if (in[x]) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
        break;
      case 4:
        for (int x = 0; x < w; ++x) out[x >> 1] |= static_cast<uint8_t>((x & 1) ? in[x] : (in[x] << 4));
        break;
      case 8:
        std::memcpy(out, in, static_cast<size_t>(w));
        break;
      default: {
        const auto* px = reinterpret_cast<const QRgb*>(in);
        const int step = bit_count / 8;
        for (int x = 0; x < w; ++x) {
          uint8_t* o = out + step * x;
          o[0] = static_cast<uint8_t>(qBlue(px[x]));
          o[1] = static_cast<uint8_t>(qGreen(px[x]));
          o[2] = static_cast<uint8_t>(qRed(px[x]));
        }
        break;
      }
    }
  }
  return dib;
}

Bitmap DibToBitmap(const uint8_t* dib, size_t size, int usage, const Palette* palette) {
  QImage image = DibToImage(dib, size, usage, palette);
  if (image.isNull()) return Bitmap();
  return Bitmap::FromImage(image);
}

PackedDib BitmapToDib(const Bitmap& bitmap, int bit_count) {
  if (bitmap.IsNull()) return {};
  // Bitmaps made by Create or FromImage hold RGB32 pixels, so for them depth 0 gives 24 bits and
  // depths 1, 4 and 8 give an empty result.
  return ImageToDib(*bitmap.image(), bit_count);
}

std::vector<PaletteEntry> DibColorTable(const DibView& dib) {
  std::vector<PaletteEntry> out;
  out.reserve(dib.colors().size());
  for (QRgb c : dib.colors()) {
    out.push_back({static_cast<uint8_t>(qRed(c)), static_cast<uint8_t>(qGreen(c)), static_cast<uint8_t>(qBlue(c)), 0});
  }
  return out;
}

Palette CreateDibPalette(const DibView& dib) {
  if (dib.color_count() == 0) return Palette();
  return Palette::Create(DibColorTable(dib));
}

}  // namespace tebin::gdi
