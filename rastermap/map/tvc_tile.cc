// Vector map tile layout (little-endian).
//
// Tile header (26):
//   0 char[7] "tvc100\0"   7 reserved   8 i16 width   10 i16 height
//  12 i16 piece width  14 i16 piece height  16 i16 piece count
//  18 i32 file length  22 i16 palette entries  24 i16 kind of every image
// then palette entries x 4 (red, green, blue, flags), then with two or more
// images an i32 file offset per image, then the images back to back.
//
// Vector image header (18):
//   0 i16 width  2 i16 height  4 i32 length (header .. objects)
//   8 i16 object records  10 unused  12 i16 layer list words
//  14 i16 palette entries  16 u8 background index  17 unused
// then palette x 4, the layer list (i16 words), the object records.
//
// Object record: 0 u8 kind  1 u8 layer  2 u16 total length, then by kind:
//   1 polygon:   4 u8 fill  5 u8 outline  6 u8 outline width  7 u8 pen style
//                8 i16 n  10 n x (i16 x, i16 y)
//   6 cased:     4 u16 pass counter (0)  6 u8 outer  7 u8 inner  8 u8 centre
//                9 u8 outer w  10 u8 inner w  11 u8 centre w  12 u16 pen style
//               14 i16 n  16 n x (i16 x, i16 y)
//   8 text:      4 f32 size factor  8 i16 style  10 i16 height  12 i16 colour
//               14 i16 stacking  16 u8 font  17 u8 lines, then per line:
//               i16 x, i16 y, f32 angle, i16 count, text, 0, spare byte
//               (12 + count bytes)
#include "rastermap/map/tvc_tile.h"

#include <algorithm>

#include "tebin/core/coding.h"

namespace tebin {

namespace {

constexpr char kMagic[] = "tvc100";

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

bool ReadPalette(ByteReader* in, int count, Palette* out) {
  out->clear();
  uint8_t bytes[4];
  for (int i = 0; i < count && in->ReadBytes(4, bytes); ++i) out->push_back(DecodePaletteEntry(bytes));
  return in->ok();
}

void PutPalette(std::string* dst, const Palette& palette) {
  for (const PaletteEntry& e : palette) AppendPaletteEntry(e, dst);
}

bool ReadPoints(ByteReader* in, std::vector<TvcPoint>* points) {
  int16_t n = 0;
  if (!in->ReadI16(&n) || n < 0 || n > kTvcMaxPoints) return false;
  if (in->remaining() < static_cast<size_t>(n) * 4) return false;
  points->resize(static_cast<size_t>(n));
  for (TvcPoint& p : *points) {
    in->ReadI16(&p.x);
    in->ReadI16(&p.y);
  }
  return in->ok();
}

void PutPoints(std::string* dst, const std::vector<TvcPoint>& points) {
  PutInt16(dst, static_cast<int16_t>(points.size()));
  for (const TvcPoint& p : points) {
    PutInt16(dst, p.x);
    PutInt16(dst, p.y);
  }
}

bool DecodeText(ByteReader* in, TvcText* t) {
  uint8_t lines = 0;
  in->ReadFloat(&t->size_factor);
  in->ReadI16(&t->style);
  in->ReadI16(&t->height);
  in->ReadI16(&t->colour);
  in->ReadI16(&t->stacking);
  in->ReadU8(&t->font);
  in->ReadU8(&lines);
  for (int i = 0; i < lines && in->ok(); ++i) {
    TvcTextLine line;
    int16_t count = 0;
    in->ReadI16(&line.x);
    in->ReadI16(&line.y);
    in->ReadFloat(&line.angle);
    if (!in->ReadI16(&count) || count < 0) return false;
    in->ReadBytes(static_cast<size_t>(count), &line.text);
    in->Skip(2);  // terminating zero and the spare byte
    t->lines.push_back(std::move(line));
  }
  return in->ok();
}

}  // namespace

bool TvcTile::ParseHeader(std::string_view bytes, TvcHeader* h) {
  if (bytes.size() < kTvcHeaderSize || bytes.substr(0, 6) != std::string_view(kMagic, 6)) return false;
  ByteReader in(bytes.substr(8, kTvcHeaderSize - 8));
  in.ReadI16(&h->width);
  in.ReadI16(&h->height);
  in.ReadI16(&h->piece_width);
  in.ReadI16(&h->piece_height);
  in.ReadI16(&h->piece_count);
  in.ReadI32(&h->file_length);
  in.ReadI16(&h->palette_count);
  in.ReadI16(&h->kind);
  return in.ok();
}

bool TvcTile::Parse(std::string bytes, TvcTile* out, std::string* error) {
  TvcTile t;
  if (!ParseHeader(bytes, &t.header_)) return Fail(error, "not a vector tile (magic \"tvc100\" missing)");
  const TvcHeader& h = t.header_;
  if (h.piece_count < 1 || h.piece_width < 1 || h.piece_height < 1 || h.width < 1 || h.height < 1)
    return Fail(error, "vector tile: bad sizes or piece count");
  if (h.palette_count < 0 || h.palette_count > 256) return Fail(error, "vector tile: bad palette count");
  if (h.kind < 0 || h.kind > kTvcKindVector) return Fail(error, "vector tile: unknown image kind");
  if (h.file_length < static_cast<int32_t>(kTvcHeaderSize) || static_cast<size_t>(h.file_length) > bytes.size())
    return Fail(error, "vector tile: file length field does not match the file");
  const int cols = (h.width + h.piece_width - 1) / h.piece_width;
  const int rows = (h.height + h.piece_height - 1) / h.piece_height;
  if (h.piece_count > cols * rows) return Fail(error, "vector tile: more pieces than the grid holds");

  const uint32_t length = static_cast<uint32_t>(h.file_length);
  ByteReader in(std::string_view(bytes).substr(kTvcHeaderSize, length - kTvcHeaderSize));
  if (!ReadPalette(&in, h.palette_count, &t.palette_)) return Fail(error, "vector tile: palette cut short");
  const uint32_t table_start = static_cast<uint32_t>(kTvcHeaderSize + 4 * h.palette_count);
  if (h.piece_count == 1) {
    t.images_.push_back({table_start, length - table_start});
  } else {
    std::vector<uint32_t> offsets(static_cast<size_t>(h.piece_count));
    for (uint32_t& o : offsets) in.ReadU32(&o);
    if (!in.ok()) return Fail(error, "vector tile: offset table cut short");
    const uint32_t data_start = table_start + 4u * static_cast<uint32_t>(h.piece_count);
    for (size_t i = 0; i < offsets.size(); ++i) {
      const uint32_t end = i + 1 < offsets.size() ? offsets[i + 1] : length;
      if (offsets[i] < data_start || offsets[i] > end || end > length)
        return Fail(error, "vector tile: image offsets out of order or past the file");
      t.images_.push_back({offsets[i], end - offsets[i]});
    }
  }
  t.data_ = std::move(bytes);
  *out = std::move(t);
  return true;
}

int TvcTile::columns() const {
  return header_.piece_width > 0 ? (header_.width + header_.piece_width - 1) / header_.piece_width : 0;
}

int TvcTile::rows() const {
  return header_.piece_height > 0 ? (header_.height + header_.piece_height - 1) / header_.piece_height : 0;
}

std::string_view TvcTile::ImageBytes(int i) const {
  const Span& s = images_[static_cast<size_t>(i)];
  return std::string_view(data_).substr(s.offset, s.length);
}

void TvcTile::PieceRect(int i, int* x, int* y, int* width, int* height) const {
  const int cols = std::max(1, columns());
  *x = (i % cols) * header_.piece_width;
  *y = (i / cols) * header_.piece_height;
  *width = std::min<int>(header_.piece_width, header_.width - *x);
  *height = std::min<int>(header_.piece_height, header_.height - *y);
}

bool TvcTile::DecodeVectorImage(int i, TvcImage* out, std::string* error) const {
  if (i < 0 || i >= image_count()) return Fail(error, "vector tile: no such image");
  const std::string_view bytes = ImageBytes(i);
  ByteReader in(bytes);
  TvcImage img;
  int32_t length = 0;
  int16_t records = 0, layer_words = 0, palette_count = 0;
  in.ReadI16(&img.width);
  in.ReadI16(&img.height);
  in.ReadI32(&length);
  in.ReadI16(&records);
  in.Skip(2);
  in.ReadI16(&layer_words);
  in.ReadI16(&palette_count);
  in.ReadU8(&img.background);
  in.Skip(1);
  if (!in.ok()) return Fail(error, "vector image: header cut short");
  if (img.width < 0 || img.height < 0 || records < 0 || layer_words < 0 || palette_count < 0 ||
      palette_count > 256)
    return Fail(error, "vector image: negative or excessive counts");
  if (length < static_cast<int32_t>(kTvcImageHeaderSize) || static_cast<size_t>(length) > bytes.size())
    return Fail(error, "vector image: length field does not fit the tile");
  ByteReader body(bytes.substr(kTvcImageHeaderSize, static_cast<size_t>(length) - kTvcImageHeaderSize));
  if (!ReadPalette(&body, palette_count, &img.palette)) return Fail(error, "vector image: palette cut short");
  img.layers.resize(static_cast<size_t>(layer_words));
  for (int16_t& w : img.layers) body.ReadI16(&w);
  if (!body.ok()) return Fail(error, "vector image: layer list cut short");

  for (int r = 0; r < records; ++r) {
    const char* start = body.position();
    uint8_t kind = 0, layer = 0;
    uint16_t rec_len = 0;
    body.ReadU8(&kind);
    body.ReadU8(&layer);
    body.ReadU16(&rec_len);
    // A record shorter than its own four-byte head would never advance.
    if (!body.ok() || rec_len < 4 || static_cast<size_t>(rec_len) - 4 > body.remaining())
      return Fail(error, "vector image: object record " + std::to_string(r) + " has a bad length");
    ByteReader rec(start + 4, rec_len - 4u);
    body.Skip(rec_len - 4u);
    TvcObject obj;
    obj.kind = kind;
    obj.layer = layer;
    bool ok = true;
    switch (kind) {
      case 1:
        rec.ReadU8(&obj.polygon.fill);
        rec.ReadU8(&obj.polygon.outline);
        rec.ReadU8(&obj.polygon.outline_width);
        rec.ReadU8(&obj.polygon.pen_style);
        ok = ReadPoints(&rec, &obj.polygon.points);
        break;
      case 6:
        rec.Skip(2);  // the pass counter: renderers keep their own
        rec.ReadU8(&obj.line.outer);
        rec.ReadU8(&obj.line.inner);
        rec.ReadU8(&obj.line.centre);
        rec.ReadU8(&obj.line.outer_width);
        rec.ReadU8(&obj.line.inner_width);
        rec.ReadU8(&obj.line.centre_width);
        rec.ReadU16(&obj.line.pen_style);
        ok = ReadPoints(&rec, &obj.line.points);
        break;
      case 8:
        ok = DecodeText(&rec, &obj.text);
        break;
      default:
        continue;  // other kinds are skipped
    }
    if (!ok) return Fail(error, "vector image: object record " + std::to_string(r) + " is damaged");
    img.objects.push_back(std::move(obj));
  }
  *out = std::move(img);
  return true;
}

std::string BuildTvcTile(const TvcHeader& header, const Palette& palette, const std::vector<std::string>& images) {
  std::string out(kMagic, 7);
  out.push_back('\0');
  TvcHeader h = header;
  h.piece_count = static_cast<int16_t>(images.size());
  h.palette_count = static_cast<int16_t>(palette.size());
  const uint32_t table = static_cast<uint32_t>(kTvcHeaderSize + 4 * palette.size());
  uint32_t offset = table + (images.size() >= 2 ? 4u * static_cast<uint32_t>(images.size()) : 0u);
  std::vector<uint32_t> offsets;
  for (const std::string& img : images) {
    offsets.push_back(offset);
    offset += static_cast<uint32_t>(img.size());
  }
  h.file_length = static_cast<int32_t>(offset);
  PutInt16(&out, h.width);
  PutInt16(&out, h.height);
  PutInt16(&out, h.piece_width);
  PutInt16(&out, h.piece_height);
  PutInt16(&out, h.piece_count);
  PutInt32(&out, h.file_length);
  PutInt16(&out, h.palette_count);
  PutInt16(&out, h.kind);
  PutPalette(&out, palette);
  if (images.size() >= 2) {
    for (uint32_t o : offsets) PutFixed32(&out, o);
  }
  for (const std::string& img : images) out += img;
  return out;
}

std::string BuildTvcVectorImage(const TvcImage& image) {
  std::string objects;
  for (const TvcObject& obj : image.objects) {
    std::string rec;
    switch (obj.kind) {
      case 1:
        PutFixed8(&rec, obj.polygon.fill);
        PutFixed8(&rec, obj.polygon.outline);
        PutFixed8(&rec, obj.polygon.outline_width);
        PutFixed8(&rec, obj.polygon.pen_style);
        PutPoints(&rec, obj.polygon.points);
        break;
      case 6:
        PutFixed16(&rec, 0);
        PutFixed8(&rec, obj.line.outer);
        PutFixed8(&rec, obj.line.inner);
        PutFixed8(&rec, obj.line.centre);
        PutFixed8(&rec, obj.line.outer_width);
        PutFixed8(&rec, obj.line.inner_width);
        PutFixed8(&rec, obj.line.centre_width);
        PutFixed16(&rec, obj.line.pen_style);
        PutPoints(&rec, obj.line.points);
        break;
      case 8:
        PutFloat(&rec, obj.text.size_factor);
        PutInt16(&rec, obj.text.style);
        PutInt16(&rec, obj.text.height);
        PutInt16(&rec, obj.text.colour);
        PutInt16(&rec, obj.text.stacking);
        PutFixed8(&rec, obj.text.font);
        PutFixed8(&rec, static_cast<uint8_t>(obj.text.lines.size()));
        for (const TvcTextLine& line : obj.text.lines) {
          PutInt16(&rec, line.x);
          PutInt16(&rec, line.y);
          PutFloat(&rec, line.angle);
          PutInt16(&rec, static_cast<int16_t>(line.text.size()));
          rec += line.text;
          rec.push_back('\0');
          rec.push_back('\0');
        }
        break;
      default:
        break;
    }
    PutFixed8(&objects, obj.kind);
    PutFixed8(&objects, obj.layer);
    PutFixed16(&objects, static_cast<uint16_t>(rec.size() + 4));
    objects += rec;
  }
  std::string out;
  const size_t length = kTvcImageHeaderSize + 4 * image.palette.size() + 2 * image.layers.size() + objects.size();
  PutInt16(&out, image.width);
  PutInt16(&out, image.height);
  PutInt32(&out, static_cast<int32_t>(length));
  PutInt16(&out, static_cast<int16_t>(image.objects.size()));
  PutFixed16(&out, 0);
  PutInt16(&out, static_cast<int16_t>(image.layers.size()));
  PutInt16(&out, static_cast<int16_t>(image.palette.size()));
  PutFixed8(&out, image.background);
  PutFixed8(&out, 0);
  PutPalette(&out, image.palette);
  for (int16_t w : image.layers) PutInt16(&out, w);
  out += objects;
  return out;
}

}  // namespace tebin
