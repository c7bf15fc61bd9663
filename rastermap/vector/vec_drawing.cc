// Vector drawing files. All numbers little-endian.
//
// File:
//   0   char[8]  signature "vec111" / "vec112", zero padded (7 bytes compared)
//   8   header   52 bytes (111) or 72 bytes (112):
//         8 i32 width          12 i32 height        16 8 unused
//        24 i32 tile width     28 i32 tile height   32 i32 columns   36 i32 rows
//        40 u8[4] background red, green, blue, 0
//        44 i16 sub-drawings stored                 46 i16 sub-drawings to allocate
//        48 i32 font kind (0: vector font block)    52 i32 background fill
//        56 4 unused
//       -- version 112 only --
//        60 1 unused  61 u8 external tiles  62 i16 external names
//        64 i16 group columns  66 i16 group rows
//        68 i32 origin x  72 i32 origin y  76 i32 origin z
//   tile table, columns x rows entries: 111: i32 offset; 112: i16 file, i32 offset
//   112 with external tiles: names, char[16] each
//   without external tiles: the tile blocks in tile-number order
//   sub-drawing table: stored x { char[30] name, 4 zero bytes }
//   font kind != 0: i32 count, then per font 72 bytes (112) or 1096 (111):
//         i32 x 3, LOGFONT (60); a 111 record is followed by 256 glyph
//         records (34-byte head whose first i32 n is followed by n bytes
//         when n > 1)
//   font kind 0: vector font block: 1034 bytes (i32 size at 1024, i32 used at
//         1028), then used - 1034 bytes
//   palette: 256 x { red, green, blue, flags }
//
// Tile block (file and memory):
//   0 i32 block size  4 i32 records  8 i32 used bytes (head included)
//  12 i32 origin x   16 i32 origin y  20 i32 origin z   24 records
//
// Object records; common head (every kind but 3):
//   0 u8 kind  1 u8 flags  2 u8 layer  3 pad  4 u16 length
//   6 i32 min x  10 i32 max x  14 i32 min y  18 i32 max y  22 i16 pass
// Kind 3, reference: 0 u8 kind  1 pad  2 u16 length  4 i32 tile  8 i32 offset
// Kind 1: 24 u8 fill  25 u8 outline  26 u8 width  27 pad  28 i32 pen style
//         32 i16 n  34 u8 closed  35 pad  36 vertices
// Kind 6: 24 u8 colour  25 u8 second  26 u8 width  27 u8 second width
//         28 i32 style  32 i16 n  34 vertices
//   vertices, small form: i16 x, y, z relative to the tile origin (6 bytes);
//   large form (max x or max y more than 30000 past the tile origin):
//   i32 x, y, z in drawing coordinates (12 bytes)
// Kind 7: 24 u8 fill  25 pad  26 i16 n  28 n x { i16 x, y, z; u8 width, colour }
// Kind 2: 24 i16 x  26 i16 y  28 pad  30 f64 angle  38 f32 size  42 pad
//         44 i32 text end  48 i32 font  52 text, zero-terminated
// Kind 4: 24 u16 slot  26 char[15] file name  41 u8 n  42 n x rgbf
// Kind 5: 24 i16 entry  26 f64 angle  34 f32 zoom            (38 bytes)
// Kind 8: 24 f32 size  28 i16 style  30 i16 height  32 i16 colour  34 4 unused
//         38 i16 stacking  40 u8 font  41 u8 lines  42 lines:
//           0 i32 x  4 i32 y  8 i32 z (low 16 bits of x and y, relative to
//           the tile origin)  12 f64 angle  20 i16 chars  22 text, 0, spare
//           byte: 24 + text length bytes
#include "rastermap/vector/vec_drawing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"

namespace tebin {

namespace {

constexpr int64_t kMaxTiles = 1 << 20;
// Tile origins and the grid's extent stay within this, so that a tile's
// place and an origin plus a 16-bit offset never overflow 32 bits.
constexpr int64_t kMaxExtent = int64_t{1} << 30;
// No tile block, font block or table is believed beyond this.
constexpr int64_t kMaxBlockBytes = int64_t{64} << 20;
constexpr size_t kKind3Size = 12;
constexpr size_t kHeadSize = 24;
constexpr size_t kGlyphHeadSize = 34;

int16_t I16(const std::string& b, size_t p) { return static_cast<int16_t>(DecodeFixed16(b.data() + p)); }
uint16_t U16(const std::string& b, size_t p) { return DecodeFixed16(b.data() + p); }
int32_t I32(const std::string& b, size_t p) { return static_cast<int32_t>(DecodeFixed32(b.data() + p)); }
uint8_t U8(const std::string& b, size_t p) { return static_cast<uint8_t>(b[p]); }
double F64(const std::string& b, size_t p) {
  const uint64_t bits = DecodeFixed64(b.data() + p);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}
float F32(const std::string& b, size_t p) {
  const uint32_t bits = DecodeFixed32(b.data() + p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}
std::string TextAt(const std::string& b, size_t p, size_t max) {
  const size_t end = std::min(b.size(), p + max);
  size_t n = 0;
  while (p + n < end && b[p + n] != '\0') ++n;
  return b.substr(p, n);
}

bool Bad(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// Vertices of kinds 1 and 6 from `p`; false when they do not fit in `end`.
bool ReadVertices(const std::string& b, size_t p, size_t end, int n, bool large, const VecTile& tile,
                  std::vector<VecVertex>* out) {
  const size_t each = large ? 12 : 6;
  if (n < 0 || p + static_cast<size_t>(n) * each > end) return false;
  out->resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i, p += each) {
    VecVertex& v = (*out)[static_cast<size_t>(i)];
    if (large) {
      v.x = I32(b, p);
      v.y = I32(b, p + 4);
      v.z = I32(b, p + 8);
    } else {
      v.x = tile.origin_x + I16(b, p);
      v.y = tile.origin_y + I16(b, p + 2);
      v.z = tile.origin_z + I16(b, p + 4);
    }
  }
  return true;
}

// The header fields after the signature; `hb` holds the whole header of
// h->version.
void DecodeVecHeaderFields(const std::string& hb, VecHeader* h) {
  h->width = I32(hb, 0);
  h->height = I32(hb, 4);
  h->tile_width = I32(hb, 16);
  h->tile_height = I32(hb, 20);
  h->columns = I32(hb, 24);
  h->rows = I32(hb, 28);
  h->bg_red = U8(hb, 32);
  h->bg_green = U8(hb, 33);
  h->bg_blue = U8(hb, 34);
  h->sub_stored = I16(hb, 36);
  h->sub_allocated = I16(hb, 38);
  h->font_kind = I32(hb, 40);
  h->background_fill = I32(hb, 44);
  if (h->version != 112) return;
  h->external = U8(hb, 53);
  h->external_names = I16(hb, 54);
  h->group_columns = I16(hb, 56);
  h->group_rows = I16(hb, 58);
  h->origin_x = I32(hb, 60);
  h->origin_y = I32(hb, 64);
  h->origin_z = I32(hb, 68);
}

// The bodies of the object kinds, from the record at `p` whose length is
// `len`; each false when the body does not fit in the record.
bool DecodePolygonBody(const std::string& b, size_t p, size_t len, const VecTile& tile, VecObject* o) {
  if (len < 36) return false;
  o->fill = U8(b, p + 24);
  o->outline = U8(b, p + 25);
  o->outline_width = U8(b, p + 26);
  o->pen_style = I32(b, p + 28);
  o->closed = U8(b, p + 34) != 0;
  return ReadVertices(b, p + 36, p + len, I16(b, p + 32), o->large, tile, &o->vertices);
}

bool DecodeRoadBody(const std::string& b, size_t p, size_t len, const VecTile& tile, VecObject* o) {
  if (len < 34) return false;
  o->line_colour = U8(b, p + 24);
  o->second_colour = U8(b, p + 25);
  o->line_width = U8(b, p + 26);
  o->second_width = U8(b, p + 27);
  o->style = I32(b, p + 28);
  return ReadVertices(b, p + 34, p + len, I16(b, p + 32), o->large, tile, &o->vertices);
}

bool DecodeEdgePolygonBody(const std::string& b, size_t p, size_t len, const VecTile& tile, VecObject* o) {
  if (len < 28) return false;
  o->fill = U8(b, p + 24);
  const int n = I16(b, p + 26);
  if (n < 0 || 28 + 8 * static_cast<size_t>(n) > len) return false;
  for (int k = 0; k < n; ++k) {
    const size_t q = p + 28 + 8 * static_cast<size_t>(k);
    o->vertices.push_back({tile.origin_x + I16(b, q), tile.origin_y + I16(b, q + 2), tile.origin_z + I16(b, q + 4),
                           U8(b, q + 6), U8(b, q + 7)});
  }
  return true;
}

bool DecodeTextBody(const std::string& b, size_t p, size_t len, const VecTile& tile, VecObject* o) {
  if (len < 53) return false;
  VecTextLine line;
  line.x = tile.origin_x + I16(b, p + 24);
  line.y = tile.origin_y + I16(b, p + 26);
  line.angle = F64(b, p + 30);
  line.text = TextAt(b, p + 52, len - 52);
  o->size_factor = F32(b, p + 38);
  o->font = I32(b, p + 48);
  o->lines.push_back(std::move(line));
  return true;
}

bool DecodePictureBody(const std::string& b, size_t p, size_t len, const VecTile&, VecObject* o) {
  if (len < 42) return false;
  o->picture = TextAt(b, p + 26, 15);
  const size_t n = U8(b, p + 41);
  if (42 + 4 * n > len) return false;
  for (size_t k = 0; k < n; ++k) {
    const size_t q = p + 42 + 4 * k;
    o->transparent.push_back({U8(b, q), U8(b, q + 1), U8(b, q + 2), U8(b, q + 3)});
  }
  return true;
}

bool DecodeSubDrawingBody(const std::string& b, size_t p, size_t len, const VecTile&, VecObject* o) {
  if (len < 38) return false;
  o->sub_drawing = I16(b, p + 24);
  o->sub_angle = F64(b, p + 26);
  o->sub_zoom = F32(b, p + 34);
  return true;
}

bool DecodeTextLinesBody(const std::string& b, size_t p, size_t len, const VecTile& tile, VecObject* o) {
  if (len < 42) return false;
  const size_t end = p + len;
  o->size_factor = F32(b, p + 24);
  o->style_code = I16(b, p + 28);
  o->height = I16(b, p + 30);
  o->colour = I16(b, p + 32);
  o->stacking = I16(b, p + 38);
  o->font = U8(b, p + 40);
  const int n = U8(b, p + 41);
  size_t q = p + 42;
  for (int k = 0; k < n; ++k) {
    if (q + 24 > end) return false;
    VecTextLine line;
    line.x = tile.origin_x + I16(b, q);
    line.y = tile.origin_y + I16(b, q + 4);
    line.angle = F64(b, q + 12);
    // The text runs to its zero byte, which must lie before the spare byte.
    line.text = TextAt(b, q + 22, end - (q + 22));
    q += 24 + line.text.size();
    o->lines.push_back(std::move(line));
    if (q > end) return false;
  }
  return true;
}

// The body of a record of a known kind; other kinds are skipped by their length.
bool DecodeObjectBody(const std::string& b, size_t p, size_t len, const VecTile& tile, VecObject* o) {
  switch (o->kind) {
    case 1: return DecodePolygonBody(b, p, len, tile, o);
    case 2: return DecodeTextBody(b, p, len, tile, o);
    case 4: return DecodePictureBody(b, p, len, tile, o);
    case 5: return DecodeSubDrawingBody(b, p, len, tile, o);
    case 6: return DecodeRoadBody(b, p, len, tile, o);
    case 7: return DecodeEdgePolygonBody(b, p, len, tile, o);
    case 8: return DecodeTextLinesBody(b, p, len, tile, o);
    default: return true;
  }
}

// The common head of every kind but 3: flags, layer and box.
void DecodeObjectHead(const std::string& b, size_t p, const VecTile& tile, VecObject* o) {
  o->flags = U8(b, p + 1);
  o->layer = U8(b, p + 2);
  o->min_x = I32(b, p + 6);
  o->max_x = I32(b, p + 10);
  o->min_y = I32(b, p + 14);
  o->max_y = I32(b, p + 18);
  o->large = static_cast<int64_t>(o->max_x) - tile.origin_x > kVecSmallFormReach ||
             static_cast<int64_t>(o->max_y) - tile.origin_y > kVecSmallFormReach;
}

}  // namespace

const VecObject* VecTile::ObjectAt(uint32_t offset) const {
  auto it = std::lower_bound(objects.begin(), objects.end(), offset,
                             [](const VecObject& o, uint32_t off) { return o.offset < off; });
  if (it == objects.end() || it->offset != offset) return nullptr;
  return &*it;
}

bool DecodeVecTile(const std::string& b, VecTile* tile, std::string* error) {
  tile->objects.clear();
  if (b.size() < kHeadSize) return Bad(error, "tile block shorter than its head");
  const size_t used = b.size();
  size_t p = kHeadSize;
  for (int32_t i = 0; i < tile->count; ++i) {
    if (p == used) break;  // fewer records than counted: the block ends here
    if (p + 4 > used) return Bad(error, "object record cut short");
    VecObject o;
    o.kind = U8(b, p);
    o.offset = static_cast<uint32_t>(p);
    if (o.kind == 3) {
      const size_t len = U16(b, p + 2);
      if (len < kKind3Size || p + len > used) return Bad(error, "reference record of a bad length");
      o.ref_tile = I32(b, p + 4);
      o.ref_offset = I32(b, p + 8);
      tile->objects.push_back(std::move(o));
      p += len;
      continue;
    }
    if (p + kHeadSize > used) return Bad(error, "object record cut short");
    const size_t len = U16(b, p + 4);
    if (len < kHeadSize || p + len > used) return Bad(error, "object record of a bad length");
    DecodeObjectHead(b, p, *tile, &o);
    if (!DecodeObjectBody(b, p, len, *tile, &o))
      return Bad(error, "object record of kind " + std::to_string(o.kind) + " is damaged");
    tile->objects.push_back(std::move(o));
    p += len;
  }
  return true;
}

// ---- Settings and paths ------------------------------------------------

std::string VecSettingsPath(const std::string& drawing_path) { return ReplaceExtension(drawing_path, "ini"); }
std::string VecFolder(const std::string& drawing_path) { return FolderOf(drawing_path); }

std::string VecNamedPath(const std::string& folder, const std::string& stored_name, Env* env) {
  return ResolvePath(JoinPath(folder, FromWindowsPath(stored_name)), env);
}

bool ReadVecSettings(const std::string& ini_path, VecSettings* s, Env* env) {
  IniFile ini(ini_path, env);
  if (!ini.Load()) return false;
  auto get = [&](const char* key) { return ini.GetString("Records", key, "0"); };
  auto to_int = [](const std::string& text) {
    int v = 0;
    return std::sscanf(text.c_str(), "%d", &v) == 1 ? v : 0;
  };
  s->pen_colour = to_int(get("colorPen"));
  s->pen_thickness = to_int(get("thicknessPen"));
  s->brush_colour = to_int(get("brushColor"));
  s->pen_style = to_int(get("penStyle"));
  s->detail = static_cast<uint8_t>(to_int(get("detailForImages")) & 0xFF);
  double zoom = 0;
  s->zoom = std::sscanf(get("zoom").c_str(), "%lf", &zoom) == 1 ? zoom : 0;
  return true;
}

bool WriteVecSettings(const std::string& ini_path, const VecSettings& s, Env* env) {
  IniFile ini(ini_path, env);
  // A file that cannot be read would be replaced by the Records keys alone.
  if (!ini.Load()) return false;
  char buf[64];
  ini.SetInt("Records", "colorPen", s.pen_colour);
  ini.SetInt("Records", "thicknessPen", s.pen_thickness);
  ini.SetInt("Records", "brushColor", s.brush_colour);
  ini.SetInt("Records", "penStyle", s.pen_style);
  ini.SetInt("Records", "detailForImages", s.detail);
  std::snprintf(buf, sizeof buf, "%lf", s.zoom);
  ini.SetString("Records", "zoom", buf);
  return ini.Save();
}

// ---- Loading --------------------------------------------------------------

// Sequential reads from an open file; every read checks the file's size.
class VecDrawing::Reader {
 public:
  explicit Reader(std::unique_ptr<FileHandle> file) : file_(std::move(file)) {
    size_ = file_ ? file_->Size() : -1;
  }
  bool ok() const { return size_ >= 0; }
  int64_t remaining() const { return size_ - pos_; }
  bool Read(size_t n, std::string* out) {
    if (static_cast<int64_t>(n) > remaining()) return false;
    out->resize(n);
    size_t got = 0;
    if (n > 0 && (!file_->ReadAt(static_cast<uint64_t>(pos_), out->data(), n, &got) || got != n)) return false;
    pos_ += static_cast<int64_t>(n);
    return true;
  }
  bool Skip(int64_t n) {
    if (n < 0 || n > remaining()) return false;
    pos_ += n;
    return true;
  }

 private:
  std::unique_ptr<FileHandle> file_;
  int64_t size_ = -1;
  int64_t pos_ = 0;
};

VecDrawing::VecDrawing(Env* env) : env_(env ? env : Env::Default()) {}
VecDrawing::~VecDrawing() = default;

bool VecDrawing::Fail(const std::string& text) {
  error_ = path_ + ": " + text;
  return false;
}

bool VecDrawing::ReadTileBlock(Reader* in, VecTile* tile) {
  std::string block;
  if (!in->Read(kHeadSize, &block)) return Fail("tile head cut short");
  tile->size = I32(block, 0);
  tile->count = I32(block, 4);
  tile->used = I32(block, 8);
  tile->origin_x = I32(block, 12);
  tile->origin_y = I32(block, 16);
  tile->origin_z = I32(block, 20);
  if (tile->used < static_cast<int32_t>(kHeadSize) || tile->used > kMaxBlockBytes || tile->count < 0)
    return Fail("tile block of a bad length");
  if (std::abs(static_cast<int64_t>(tile->origin_x)) > kMaxExtent ||
      std::abs(static_cast<int64_t>(tile->origin_y)) > kMaxExtent)
    return Fail("tile origin out of range");
  // A used length beyond the block's size: the block grows to hold it.
  tile->size = std::max(tile->size, tile->used);
  std::string rest;
  if (!in->Read(static_cast<size_t>(tile->used) - kHeadSize, &rest)) return Fail("tile block cut short");
  block += rest;
  std::string why;
  if (!DecodeVecTile(block, tile, &why)) return Fail(why);
  tile_bytes_ += static_cast<uint64_t>(tile->size);
  return true;
}

bool VecDrawing::Load(const std::string& path) {
  Release();
  path_ = path;
  folder_ = VecFolder(path);
  Reader in(env_->Open(ResolvePath(path, env_), OpenMode::kRead));
  if (!in.ok()) return Fail("cannot open the file");
  if (!ReadHeader(&in) || !ReadTileTable(&in) || !ReadTiles(&in) || !ReadSubDrawings(&in)) return false;
  const bool fonts_read = header_.font_kind != 0 ? ReadFontRecords(&in) : ReadVectorFontBlock(&in);
  if (!fonts_read || !ReadPalette(&in)) return false;
  loaded_ = true;
  error_.clear();
  return true;
}

bool VecDrawing::ReadHeader(Reader* in) {
  std::string sig;
  if (!in->Read(kVecSignatureSize, &sig)) return Fail("not a vector drawing");
  VecHeader& h = header_;
  if (std::memcmp(sig.data(), "vec111", 7) == 0) {
    h.version = 111;
  } else if (std::memcmp(sig.data(), "vec112", 7) == 0) {
    h.version = 112;
  } else {
    return Fail("not a vector drawing");
  }
  std::string hb;
  if (!in->Read(h.version == 111 ? kVecHeader111Size : kVecHeader112Size, &hb)) return Fail("header cut short");
  DecodeVecHeaderFields(hb, &h);
  if (h.tile_width <= 0 || h.tile_height <= 0 || h.columns <= 0 || h.rows <= 0 ||
      static_cast<int64_t>(h.columns) * h.rows > kMaxTiles ||
      static_cast<int64_t>(h.columns) * h.tile_width > kMaxExtent ||
      static_cast<int64_t>(h.rows) * h.tile_height > kMaxExtent)
    return Fail("bad tile grid");
  if (h.sub_stored < 0 || h.sub_allocated < 0) return Fail("bad sub-drawing count");
  if (h.external && (h.external_names <= 0 || h.group_columns <= 0 || h.group_rows <= 0))
    return Fail("bad external tile grouping");
  return true;
}

bool VecDrawing::ReadTileTable(Reader* in) {
  const VecHeader& h = header_;
  const size_t tiles = static_cast<size_t>(h.columns) * static_cast<size_t>(h.rows);
  const size_t entry = h.version == 111 ? 4 : 6;
  if (static_cast<int64_t>(tiles * entry) > in->remaining()) return Fail("tile table cut short");
  std::string tb;
  if (!in->Read(tiles * entry, &tb)) return Fail("tile table cut short");
  table_.resize(tiles);
  for (size_t t = 0; t < tiles; ++t) {
    if (h.version == 111) {
      table_[t].offset = I32(tb, 4 * t);
    } else {
      table_[t].file = I16(tb, 6 * t);
      table_[t].offset = I32(tb, 6 * t + 2);
    }
  }
  tiles_.resize(tiles);
  tile_budget_ = tiles * 20000 > 5000000 ? static_cast<int32_t>(5000000 / tiles) : 20000;
  return true;
}

// The names of the external tile files, or every tile block stored inline.
bool VecDrawing::ReadTiles(Reader* in) {
  const VecHeader& h = header_;
  if (h.external) {
    std::string nb;
    if (!in->Read(kVecExternalNameSize * static_cast<size_t>(h.external_names), &nb))
      return Fail("external file names cut short");
    for (int i = 0; i < h.external_names; ++i)
      external_names_.push_back(TextAt(nb, kVecExternalNameSize * static_cast<size_t>(i), kVecExternalNameSize));
    return true;
  }
  for (std::unique_ptr<VecTile>& slot : tiles_) {
    auto tile = std::make_unique<VecTile>();
    if (!ReadTileBlock(in, tile.get())) return false;
    slot = std::move(tile);
  }
  return true;
}

bool VecDrawing::ReadSubDrawings(Reader* in) {
  const VecHeader& h = header_;
  // Room for the allocated number, at least the stored one.
  sub_drawings_.assign(static_cast<size_t>(std::max(h.sub_stored, h.sub_allocated)), std::string());
  std::string sb;
  if (!in->Read(kVecSubDrawingSize * static_cast<size_t>(h.sub_stored), &sb)) return Fail("sub-drawing table cut short");
  for (int i = 0; i < h.sub_stored; ++i)
    sub_drawings_[static_cast<size_t>(i)] = TextAt(sb, kVecSubDrawingSize * static_cast<size_t>(i), kVecSubDrawingNameSize);
  return true;
}

bool VecDrawing::ReadFontRecords(Reader* in) {
  std::string cb;
  if (!in->Read(4, &cb)) return Fail("font table cut short");
  const int32_t count = I32(cb, 0);
  if (count < 0) return Fail("bad font count");
  for (int32_t i = 0; i < count; ++i) {
    std::string fb;
    if (!in->Read(kVecFontRecordSize, &fb)) return Fail("font table cut short");
    if (header_.version == 111 && !SkipFontGlyphs(in)) return false;
    // The renderer's table holds 50 fonts; further records are passed over.
    if (i >= kVecMaxFonts) continue;
    VecFont f;
    for (int k = 0; k < 3; ++k) f.values[k] = I32(fb, 4 * static_cast<size_t>(k));
    f.logfont = fb.substr(12);
    fonts_.push_back(std::move(f));
  }
  return true;
}

// The rest of a 1096-byte font record, then 256 glyph records that texts do
// not use: a 34-byte head whose first i32 n is followed by n bytes when n > 1.
bool VecDrawing::SkipFontGlyphs(Reader* in) {
  if (!in->Skip(static_cast<int64_t>(kVecFontRecord111Size - kVecFontRecordSize))) return Fail("font table cut short");
  for (int g = 0; g < 256; ++g) {
    std::string gh;
    if (!in->Read(kGlyphHeadSize, &gh)) return Fail("font glyphs cut short");
    const int32_t n = I32(gh, 0);
    if (n > 1 && !in->Skip(n)) return Fail("font glyphs cut short");
  }
  return true;
}

bool VecDrawing::ReadVectorFontBlock(Reader* in) {
  if (!in->Read(kVecFontBlockHeadSize, &font_block_)) return Fail("vector font block cut short");
  const int32_t used = I32(font_block_, 1028);
  if (used <= static_cast<int32_t>(kVecFontBlockHeadSize)) return true;
  if (used > kMaxBlockBytes) return Fail("vector font block of a bad length");
  std::string rest;
  if (!in->Read(static_cast<size_t>(used) - kVecFontBlockHeadSize, &rest)) return Fail("vector font block cut short");
  font_block_ += rest;
  return true;
}

bool VecDrawing::ReadPalette(Reader* in) {
  std::string pb;
  if (!in->Read(kVecPaletteBytes, &pb)) return Fail("palette cut short");
  palette_.resize(256);
  const auto* bytes = reinterpret_cast<const uint8_t*>(pb.data());
  for (size_t i = 0; i < 256; ++i) palette_[i] = DecodePaletteEntry(bytes + 4 * i);
  return true;
}

void VecDrawing::Release() {
  if (header_.external) {
    for (const std::string& name : external_names_) {
      if (name.size() < 3) continue;
      const std::string tmp = "tmp" + name.substr(3);
      // A tile file whose own name begins with "tmp" is not its own temporary.
      if (FileNameOf(FromWindowsPath(tmp)) == FileNameOf(FromWindowsPath(name))) continue;
      const std::string p = VecNamedPath(folder_, tmp, env_);
      if (env_->FileExists(p)) env_->RemoveFile(p);
    }
  }
  loaded_ = false;
  header_ = VecHeader{};
  path_.clear();
  folder_.clear();
  table_.clear();
  tiles_.clear();
  external_names_.clear();
  sub_drawings_.clear();
  fonts_.clear();
  font_block_.clear();
  palette_.clear();
  tile_bytes_ = 0;
  tile_budget_ = 20000;
}

VecTile VecDrawing::EmptyTile(int t) const {
  VecTile tile;
  tile.size = tile_budget_;
  tile.count = 0;
  tile.used = static_cast<int32_t>(kHeadSize);
  tile.origin_x = (t % header_.columns) * header_.tile_width;
  tile.origin_y = (t / header_.columns) * header_.tile_height;
  return tile;
}

bool VecDrawing::ReadExternalGroup(int t) {
  const VecHeader& h = header_;
  const int col0 = ((t % h.columns) / h.group_columns) * h.group_columns;
  const int row0 = ((t / h.columns) / h.group_rows) * h.group_rows;
  const int col1 = std::min(h.columns, col0 + h.group_columns);
  const int row1 = std::min(h.rows, row0 + h.group_rows);
  const int file = table_[static_cast<size_t>(t)].file;
  std::unique_ptr<FileHandle> handle;
  if (file >= 0 && static_cast<size_t>(file) < external_names_.size())
    handle = env_->Open(VecNamedPath(folder_, external_names_[static_cast<size_t>(file)], env_), OpenMode::kRead);
  if (!handle) {
    // A missing group file: every tile of the group is empty, at its own place.
    for (int r = row0; r < row1; ++r)
      for (int c = col0; c < col1; ++c) {
        const int n = r * h.columns + c;
        if (!tiles_[static_cast<size_t>(n)]) tiles_[static_cast<size_t>(n)] = std::make_unique<VecTile>(EmptyTile(n));
      }
    return true;
  }
  Reader in(std::move(handle));
  std::vector<std::pair<int, std::unique_ptr<VecTile>>> read;
  for (int r = row0; r < row1; ++r)
    for (int c = col0; c < col1; ++c) {
      auto tile = std::make_unique<VecTile>();
      if (!ReadTileBlock(&in, tile.get())) return false;
      read.emplace_back(r * h.columns + c, std::move(tile));
    }
  for (auto& [n, tile] : read)
    if (!tiles_[static_cast<size_t>(n)]) tiles_[static_cast<size_t>(n)] = std::move(tile);
  return true;
}

const VecTile* VecDrawing::LockTile(int t) {
  if (!loaded_ || t < 0 || static_cast<size_t>(t) >= tiles_.size()) return nullptr;
  if (!tiles_[static_cast<size_t>(t)]) {
    if (!header_.external) return nullptr;  // inline tiles are all read at load
    if (!ReadExternalGroup(t)) return nullptr;
  }
  return tiles_[static_cast<size_t>(t)].get();
}

// ---- Writers --------------------------------------------------------------

VecTileBuilder::VecTileBuilder(int32_t origin_x, int32_t origin_y) : origin_x_(origin_x), origin_y_(origin_y) {}

bool VecTileBuilder::IsLarge(int32_t max_x, int32_t max_y) const {
  return static_cast<int64_t>(max_x) - origin_x_ > kVecSmallFormReach ||
         static_cast<int64_t>(max_y) - origin_y_ > kVecSmallFormReach;
}

uint32_t VecTileBuilder::Head(uint8_t kind, uint8_t layer, uint8_t flags, int32_t min_x, int32_t max_x,
                              int32_t min_y, int32_t max_y) {
  const uint32_t start = static_cast<uint32_t>(kHeadSize + records_.size());
  PutFixed8(&records_, kind);
  PutFixed8(&records_, flags);
  PutFixed8(&records_, layer);
  PutFixed8(&records_, 0);
  PutFixed16(&records_, 0);  // length, set by Close
  PutInt32(&records_, min_x);
  PutInt32(&records_, max_x);
  PutInt32(&records_, min_y);
  PutInt32(&records_, max_y);
  PutInt16(&records_, 0);  // pass
  ++count_;
  return start;
}

void VecTileBuilder::Close(uint32_t start) {
  const size_t at = start - kHeadSize;
  if (records_.size() - at > UINT16_MAX) ok_ = false;
  EncodeFixed16(records_.data() + at + 4, static_cast<uint16_t>(records_.size() - at));
}

void VecTileBuilder::PutVertices(const std::vector<VecVertex>& vs, bool large) {
  if (vs.size() > INT16_MAX) ok_ = false;
  for (const VecVertex& v : vs) {
    if (large) {
      PutInt32(&records_, v.x);
      PutInt32(&records_, v.y);
      PutInt32(&records_, v.z);
    } else {
      PutInt16(&records_, static_cast<int16_t>(v.x - origin_x_));
      PutInt16(&records_, static_cast<int16_t>(v.y - origin_y_));
      PutInt16(&records_, static_cast<int16_t>(v.z));
    }
  }
}

uint32_t VecTileBuilder::ShapeHead(uint8_t kind, uint8_t layer, uint8_t flags, const std::vector<VecVertex>& vs,
                                   bool* large) {
  int32_t x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
  for (const VecVertex& v : vs) {
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y);
    y1 = std::max(y1, v.y);
  }
  if (vs.empty()) x0 = x1 = y0 = y1 = 0;
  if (large) *large = IsLarge(x1, y1);
  return Head(kind, layer, flags, x0, x1, y0, y1);
}

uint32_t VecTileBuilder::AddPolygon(uint8_t layer, uint8_t flags, uint8_t fill, uint8_t outline, uint8_t width,
                                    int32_t pen_style, bool closed, const std::vector<VecVertex>& vs) {
  bool large = false;
  const uint32_t start = ShapeHead(1, layer, flags, vs, &large);
  PutFixed8(&records_, fill);
  PutFixed8(&records_, outline);
  PutFixed8(&records_, width);
  PutFixed8(&records_, 0);
  PutInt32(&records_, pen_style);
  PutInt16(&records_, static_cast<int16_t>(vs.size()));
  PutFixed8(&records_, closed ? 1 : 0);
  PutFixed8(&records_, 0);
  PutVertices(vs, large);
  Close(start);
  return start;
}

uint32_t VecTileBuilder::AddRoad(uint8_t layer, uint8_t flags, uint8_t colour, uint8_t second, uint8_t width,
                                 uint8_t second_width, int32_t style, const std::vector<VecVertex>& vs) {
  bool large = false;
  const uint32_t start = ShapeHead(6, layer, flags, vs, &large);
  PutFixed8(&records_, colour);
  PutFixed8(&records_, second);
  PutFixed8(&records_, width);
  PutFixed8(&records_, second_width);
  PutInt32(&records_, style);
  PutInt16(&records_, static_cast<int16_t>(vs.size()));
  PutVertices(vs, large);
  Close(start);
  return start;
}

uint32_t VecTileBuilder::AddEdgePolygon(uint8_t layer, uint8_t flags, uint8_t fill, const std::vector<VecVertex>& vs) {
  const uint32_t start = ShapeHead(7, layer, flags, vs, nullptr);
  PutFixed8(&records_, fill);
  PutFixed8(&records_, 0);
  PutInt16(&records_, static_cast<int16_t>(vs.size()));
  if (vs.size() > INT16_MAX) ok_ = false;
  for (const VecVertex& v : vs) {
    PutInt16(&records_, static_cast<int16_t>(v.x - origin_x_));
    PutInt16(&records_, static_cast<int16_t>(v.y - origin_y_));
    PutInt16(&records_, static_cast<int16_t>(v.z));
    PutFixed8(&records_, v.width);
    PutFixed8(&records_, v.colour);
  }
  Close(start);
  return start;
}

uint32_t VecTileBuilder::AddText(uint8_t layer, uint8_t flags, int32_t x, int32_t y, double angle, float size_factor,
                                 int32_t font, const std::string& text, int32_t min_x, int32_t max_x, int32_t min_y,
                                 int32_t max_y) {
  const uint32_t start = Head(2, layer, flags, min_x, max_x, min_y, max_y);
  PutInt16(&records_, static_cast<int16_t>(x - origin_x_));
  PutInt16(&records_, static_cast<int16_t>(y - origin_y_));
  PutFixed16(&records_, 0);
  PutDouble(&records_, angle);
  PutFloat(&records_, size_factor);
  PutFixed16(&records_, 0);
  PutInt32(&records_, 0);  // text end, a renderer's scratch
  PutInt32(&records_, font);
  records_ += text;
  PutFixed8(&records_, 0);
  Close(start);
  return start;
}

uint32_t VecTileBuilder::AddTextLines(uint8_t layer, uint8_t flags, float size_factor, int16_t style_code,
                                      int16_t height, int16_t colour, int16_t stacking, uint8_t font,
                                      const std::vector<VecTextLine>& lines, int32_t min_x, int32_t max_x,
                                      int32_t min_y, int32_t max_y) {
  const uint32_t start = Head(8, layer, flags, min_x, max_x, min_y, max_y);
  PutFloat(&records_, size_factor);
  PutInt16(&records_, style_code);
  PutInt16(&records_, height);
  PutInt16(&records_, colour);
  PutFixed32(&records_, 0);
  PutInt16(&records_, stacking);
  PutFixed8(&records_, font);
  if (lines.size() > UINT8_MAX) ok_ = false;
  PutFixed8(&records_, static_cast<uint8_t>(lines.size()));
  for (const VecTextLine& l : lines) {
    PutInt32(&records_, l.x - origin_x_);
    PutInt32(&records_, l.y - origin_y_);
    PutInt32(&records_, 0);
    PutDouble(&records_, l.angle);
    PutInt16(&records_, static_cast<int16_t>(l.text.size()));
    records_ += l.text;
    PutFixed8(&records_, 0);
    PutFixed8(&records_, 0);  // spare
  }
  Close(start);
  return start;
}

uint32_t VecTileBuilder::AddPicture(uint8_t layer, uint8_t flags, const std::string& name,
                                    const std::vector<PaletteEntry>& transparent, int32_t min_x, int32_t max_x,
                                    int32_t min_y, int32_t max_y) {
  const uint32_t start = Head(4, layer, flags, min_x, max_x, min_y, max_y);
  PutFixed16(&records_, 0);  // slot
  PutFixedText(&records_, name.substr(0, 14), 15);
  PutFixed8(&records_, static_cast<uint8_t>(transparent.size()));
  for (const PaletteEntry& e : transparent) {
    PutFixed8(&records_, e.red);
    PutFixed8(&records_, e.green);
    PutFixed8(&records_, e.blue);
    PutFixed8(&records_, e.flags);
  }
  Close(start);
  return start;
}

uint32_t VecTileBuilder::AddSubDrawing(uint8_t layer, uint8_t flags, int16_t entry, double angle, float zoom,
                                       int32_t min_x, int32_t max_x, int32_t min_y, int32_t max_y) {
  const uint32_t start = Head(5, layer, flags, min_x, max_x, min_y, max_y);
  PutInt16(&records_, entry);
  PutDouble(&records_, angle);
  PutFloat(&records_, zoom);
  Close(start);
  return start;
}

uint32_t VecTileBuilder::AddReference(int32_t tile, int32_t offset) {
  const uint32_t start = static_cast<uint32_t>(kHeadSize + records_.size());
  PutFixed8(&records_, 3);
  PutFixed8(&records_, 0);
  PutFixed16(&records_, static_cast<uint16_t>(kKind3Size));
  PutInt32(&records_, tile);
  PutInt32(&records_, offset);
  ++count_;
  return start;
}

std::string VecTileBuilder::Finish(int32_t size) const {
  std::string out;
  const int32_t used = static_cast<int32_t>(kHeadSize + records_.size());
  PutInt32(&out, std::max(size, used));
  PutInt32(&out, count_);
  PutInt32(&out, used);
  PutInt32(&out, origin_x_);
  PutInt32(&out, origin_y_);
  PutInt32(&out, 0);
  return out + records_;
}

std::string BuildVecFontBlock(size_t extra) {
  std::string b(kVecFontBlockHeadSize + extra, '\0');
  EncodeFixed32(b.data() + 1024, static_cast<uint32_t>(b.size()));
  EncodeFixed32(b.data() + 1028, static_cast<uint32_t>(b.size()));
  return b;
}

std::string BuildVecTileGroup(const std::vector<std::string>& blocks) {
  std::string out;
  for (const std::string& b : blocks) out += b;
  return out;
}

std::string BuildVecFile(const VecFileContent& c) {
  const VecHeader& h = c.header;
  std::string out;
  PutFixedText(&out, h.version == 111 ? "vec111" : "vec112", kVecSignatureSize);
  PutInt32(&out, h.width);
  PutInt32(&out, h.height);
  out.append(8, '\0');
  PutInt32(&out, h.tile_width);
  PutInt32(&out, h.tile_height);
  PutInt32(&out, h.columns);
  PutInt32(&out, h.rows);
  PutFixed8(&out, h.bg_red);
  PutFixed8(&out, h.bg_green);
  PutFixed8(&out, h.bg_blue);
  PutFixed8(&out, 0);
  PutInt16(&out, h.sub_stored);
  PutInt16(&out, h.sub_allocated);
  PutInt32(&out, h.font_kind);
  PutInt32(&out, h.background_fill);
  out.append(4, '\0');
  if (h.version != 111) {
    PutFixed8(&out, 0);
    PutFixed8(&out, h.external);
    PutInt16(&out, h.external_names);
    PutInt16(&out, h.group_columns);
    PutInt16(&out, h.group_rows);
    PutInt32(&out, h.origin_x);
    PutInt32(&out, h.origin_y);
    PutInt32(&out, h.origin_z);
  }
  // Tile table: inline tiles get the offsets they land at.
  const size_t entry = h.version == 111 ? 4 : 6;
  const size_t tiles = c.table.size();
  size_t at = out.size() + tiles * entry;
  if (h.external) at += kVecExternalNameSize * c.external_names.size();
  for (size_t t = 0; t < tiles; ++t) {
    int32_t offset = c.table[t].offset;
    if (!h.external && t < c.tiles.size()) {
      offset = static_cast<int32_t>(at);
      at += c.tiles[t].size();
    }
    if (h.version != 111) PutInt16(&out, c.table[t].file);
    PutInt32(&out, offset);
  }
  if (h.external) {
    for (const std::string& n : c.external_names) PutFixedText(&out, n.substr(0, 15), kVecExternalNameSize);
  } else {
    for (const std::string& b : c.tiles) out += b;
  }
  for (int i = 0; i < h.sub_stored; ++i) {
    const std::string name = static_cast<size_t>(i) < c.sub_drawings.size() ? c.sub_drawings[static_cast<size_t>(i)] : "";
    PutFixedText(&out, name.substr(0, 29), kVecSubDrawingNameSize);
    PutFixed32(&out, 0);
  }
  if (h.font_kind != 0) {
    PutInt32(&out, static_cast<int32_t>(c.fonts.size()));
    for (const VecFont& f : c.fonts) {
      for (int32_t v : f.values) PutInt32(&out, v);
      std::string lf = f.logfont;
      lf.resize(60, '\0');
      out += lf;
      if (h.version == 111) {
        // The rest of the 1096-byte record, then 256 empty glyph records.
        out.append(kVecFontRecord111Size - kVecFontRecordSize, '\0');
        out.append(256 * kGlyphHeadSize, '\0');
      }
    }
  } else {
    out += c.vector_font_block.empty() ? BuildVecFontBlock(0) : c.vector_font_block;
  }
  for (size_t i = 0; i < 256; ++i) {
    AppendPaletteEntry(i < c.palette.size() ? c.palette[i] : PaletteEntry{}, &out);
  }
  return out;
}

}  // namespace tebin
