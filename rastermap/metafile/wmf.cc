// Plays Windows metafiles (the records drawings of this kind use) into a
// DeviceContext. Every record's size is checked against the metafile and
// every parameter, count and embedded bitmap against its record, so that a
// damaged file ends the playback as failed instead of reading past the data.
#include "rastermap/metafile/wmf.h"

#include <algorithm>
#include <variant>

#include "tebin/core/coding.h"
#include "tebin/gdi/dib.h"

namespace tebin {

using gdi::COLORREF;
using gdi::DeviceContext;
using gdi::Point;

namespace {

// Record functions.
constexpr uint16_t META_EOF = 0x0000;
constexpr uint16_t META_SETBKCOLOR = 0x0201;
constexpr uint16_t META_SETBKMODE = 0x0102;
constexpr uint16_t META_SETMAPMODE = 0x0103;
constexpr uint16_t META_SETROP2 = 0x0104;
constexpr uint16_t META_SETPOLYFILLMODE = 0x0106;
constexpr uint16_t META_SETSTRETCHBLTMODE = 0x0107;
constexpr uint16_t META_SETTEXTCOLOR = 0x0209;
constexpr uint16_t META_SETWINDOWORG = 0x020B;
constexpr uint16_t META_SETWINDOWEXT = 0x020C;
constexpr uint16_t META_SETVIEWPORTORG = 0x020D;
constexpr uint16_t META_SETVIEWPORTEXT = 0x020E;
constexpr uint16_t META_OFFSETWINDOWORG = 0x020F;
constexpr uint16_t META_SCALEWINDOWEXT = 0x0410;
constexpr uint16_t META_OFFSETVIEWPORTORG = 0x0211;
constexpr uint16_t META_SCALEVIEWPORTEXT = 0x0412;
constexpr uint16_t META_LINETO = 0x0213;
constexpr uint16_t META_MOVETO = 0x0214;
constexpr uint16_t META_EXCLUDECLIPRECT = 0x0415;
constexpr uint16_t META_INTERSECTCLIPRECT = 0x0416;
constexpr uint16_t META_ARC = 0x0817;
constexpr uint16_t META_ELLIPSE = 0x0418;
constexpr uint16_t META_FLOODFILL = 0x0419;
constexpr uint16_t META_PIE = 0x081A;
constexpr uint16_t META_RECTANGLE = 0x041B;
constexpr uint16_t META_ROUNDRECT = 0x061C;
constexpr uint16_t META_PATBLT = 0x061D;
constexpr uint16_t META_SAVEDC = 0x001E;
constexpr uint16_t META_SETPIXEL = 0x041F;
constexpr uint16_t META_OFFSETCLIPRGN = 0x0220;
constexpr uint16_t META_TEXTOUT = 0x0521;
constexpr uint16_t META_BITBLT = 0x0922;
constexpr uint16_t META_STRETCHBLT = 0x0B23;
constexpr uint16_t META_POLYGON = 0x0324;
constexpr uint16_t META_POLYLINE = 0x0325;
constexpr uint16_t META_RESTOREDC = 0x0127;
constexpr uint16_t META_FILLREGION = 0x0228;
constexpr uint16_t META_FRAMEREGION = 0x0429;
constexpr uint16_t META_INVERTREGION = 0x012A;
constexpr uint16_t META_PAINTREGION = 0x012B;
constexpr uint16_t META_SELECTCLIPREGION = 0x012C;
constexpr uint16_t META_SELECTOBJECT = 0x012D;
constexpr uint16_t META_SETTEXTALIGN = 0x012E;
constexpr uint16_t META_CHORD = 0x0830;
constexpr uint16_t META_EXTTEXTOUT = 0x0A32;
constexpr uint16_t META_SETDIBTODEV = 0x0D33;
constexpr uint16_t META_SELECTPALETTE = 0x0234;
constexpr uint16_t META_REALIZEPALETTE = 0x0035;
constexpr uint16_t META_ANIMATEPALETTE = 0x0436;
constexpr uint16_t META_SETPALENTRIES = 0x0037;
constexpr uint16_t META_POLYPOLYGON = 0x0538;
constexpr uint16_t META_RESIZEPALETTE = 0x0139;
constexpr uint16_t META_DIBBITBLT = 0x0940;
constexpr uint16_t META_DIBSTRETCHBLT = 0x0B41;
constexpr uint16_t META_DIBCREATEPATTERNBRUSH = 0x0142;
constexpr uint16_t META_STRETCHDIB = 0x0F43;
constexpr uint16_t META_EXTFLOODFILL = 0x0548;
constexpr uint16_t META_DELETEOBJECT = 0x01F0;
constexpr uint16_t META_CREATEPALETTE = 0x00F7;
constexpr uint16_t META_CREATEPATTERNBRUSH = 0x01F9;
constexpr uint16_t META_CREATEPENINDIRECT = 0x02FA;
constexpr uint16_t META_CREATEFONTINDIRECT = 0x02FB;
constexpr uint16_t META_CREATEBRUSHINDIRECT = 0x02FC;
constexpr uint16_t META_CREATEREGION = 0x06FF;

constexpr size_t kMaxObjects = 65535;

// Checked access to the parameter words of one record. A read past the
// record marks the reader failed and gives 0.
class Params {
 public:
  explicit Params(const MetafileRecord& r) : p_(r.params), n_(r.params_size) {}
  bool ok() const { return ok_; }
  size_t words() const { return n_ / 2; }
  uint16_t U16(size_t word) {
    if (word * 2 + 2 > n_) return Fail();
    return DecodeFixed16(p_ + word * 2);
  }
  int I16(size_t word) { return static_cast<int16_t>(U16(word)); }
  // Two words, low word first.
  uint32_t U32(size_t word) {
    if (word * 2 + 4 > n_) return Fail();
    return DecodeFixed32(p_ + word * 2);
  }
  // n bytes from a byte offset; null (and failed) when they pass the end.
  const char* Bytes(size_t offset, size_t n) {
    if (offset > n_ || n > n_ - offset) {
      Fail();
      return nullptr;
    }
    return p_ + offset;
  }
  // The rest of the record from a word, for embedded bitmaps.
  const uint8_t* Tail(size_t word, size_t* size) {
    if (word * 2 > n_) {
      Fail();
      *size = 0;
      return nullptr;
    }
    *size = n_ - word * 2;
    return reinterpret_cast<const uint8_t*>(p_ + word * 2);
  }
  bool Points(size_t word, size_t count, std::vector<Point>* out) {
    if (count > words() / 2 || word + 2 * count > words()) {
      Fail();
      return false;
    }
    out->resize(count);
    for (size_t i = 0; i < count; ++i) (*out)[i] = {I16(word + 2 * i), I16(word + 2 * i + 1)};
    return ok_;
  }
  uint16_t Fail() {
    ok_ = false;
    return 0;
  }

 private:
  const char* p_;
  size_t n_;
  bool ok_ = true;
};

}  // namespace

// ---- Object table ------------------------------------------------------------

class MetafileObjectTable {
 public:
  using Object = std::variant<std::monostate, gdi::Pen, gdi::Brush, gdi::Font, gdi::Palette, gdi::Region>;

  explicit MetafileObjectTable(size_t count) : slots_(std::min(count, kMaxObjects)) {}

  // Puts the object into the lowest free slot; a table that the header made
  // too small grows, up to the 16-bit index limit.
  bool Add(Object object) {
    for (Object& slot : slots_) {
      if (std::holds_alternative<std::monostate>(slot)) {
        slot = std::move(object);
        return true;
      }
    }
    if (slots_.size() >= kMaxObjects) return false;
    slots_.push_back(std::move(object));
    return true;
  }
  const Object* Get(size_t index) const {
    if (index >= slots_.size() || std::holds_alternative<std::monostate>(slots_[index])) return nullptr;
    return &slots_[index];
  }
  void Delete(size_t index) {
    if (index < slots_.size()) slots_[index] = std::monostate();
  }

 private:
  std::vector<Object> slots_;
};

// ---- Metafile ------------------------------------------------------------------

std::optional<Metafile> Metafile::Parse(std::string bytes) {
  if (bytes.size() < kHeaderSize) return std::nullopt;
  const char* p = bytes.data();
  const uint16_t type = DecodeFixed16(p);
  const uint16_t header_words = DecodeFixed16(p + 2);
  const uint32_t size_words = DecodeFixed32(p + 6);
  if ((type != 1 && type != 2) || header_words != kHeaderSize / 2) return std::nullopt;
  const uint64_t size_bytes = static_cast<uint64_t>(size_words) * 2;
  if (size_bytes < kHeaderSize || size_bytes > bytes.size()) return std::nullopt;
  Metafile m;
  m.object_count_ = DecodeFixed16(p + 10);
  m.size_words_ = size_words;
  m.records_size_ = static_cast<size_t>(size_bytes) - kHeaderSize;
  m.bytes_ = std::move(bytes);
  return m;
}

// ---- Playing one record ----------------------------------------------------------

namespace {

gdi::LogFont DecodeLogFont16(Params& a, const MetafileRecord& r) {
  gdi::LogFont f;
  f.height = a.I16(0);
  f.width = a.I16(1);
  f.escapement = a.I16(2);
  f.orientation = a.I16(3);
  f.weight = a.I16(4);
  const char* b = a.Bytes(10, 8);
  if (b == nullptr) return f;
  f.italic = static_cast<uint8_t>(b[0]);
  f.underline = static_cast<uint8_t>(b[1]);
  f.strike_out = static_cast<uint8_t>(b[2]);
  f.char_set = static_cast<uint8_t>(b[3]);
  f.out_precision = static_cast<uint8_t>(b[4]);
  f.clip_precision = static_cast<uint8_t>(b[5]);
  f.quality = static_cast<uint8_t>(b[6]);
  f.pitch_and_family = static_cast<uint8_t>(b[7]);
  // The face name runs to its zero, at most 32 bytes, within the record.
  const size_t avail = r.params_size > 18 ? std::min<size_t>(r.params_size - 18, gdi::LogFont::kFaceNameSize) : 0;
  const char* name = r.params + 18;
  size_t len = 0;
  while (len < avail && name[len] != '\0') ++len;
  f.face_name.assign(name, std::min(len, gdi::LogFont::kFaceNameSize - 1));
  return f;
}

// A region object: header of 11 words, then the scans (count, top, bottom,
// count x-coordinates as left/right pairs, count again), in logical units.
bool DecodeRegion(Params& a, const DeviceContext& dc, gdi::Region* out) {
  const int scans = a.I16(5);
  if (!a.ok() || scans < 0) return false;
  gdi::Region region;
  size_t w = 11;
  for (int s = 0; s < scans; ++s) {
    const int count = a.U16(w);
    const int top = a.I16(w + 1), bottom = a.I16(w + 2);
    if (!a.ok() || count % 2 != 0 || w + 3 + static_cast<size_t>(count) + 1 > a.words()) return false;
    for (int i = 0; i < count; i += 2) {
      Point p0 = dc.LPtoDP(Point{a.I16(w + 3 + i), top});
      Point p1 = dc.LPtoDP(Point{a.I16(w + 4 + i), bottom});
      region.CombineRgn(region, gdi::Region::CreateRectRgn(p0.x, p0.y, p1.x, p1.y), gdi::RGN_OR);
    }
    w += 3 + static_cast<size_t>(count) + 1;
  }
  *out = std::move(region);
  return a.ok();
}

std::vector<PaletteEntry> DecodePaletteEntries(Params& a, size_t first_word, size_t count) {
  std::vector<PaletteEntry> entries;
  const char* b = a.Bytes(first_word * 2, count * 4);
  if (b == nullptr) return entries;
  for (size_t i = 0; i < count; ++i) {
    entries.push_back({static_cast<uint8_t>(b[4 * i]), static_cast<uint8_t>(b[4 * i + 1]),
                       static_cast<uint8_t>(b[4 * i + 2]), static_cast<uint8_t>(b[4 * i + 3])});
  }
  return entries;
}

template <typename T>
const T* GetAs(const MetafileObjectTable* table, size_t index) {
  const MetafileObjectTable::Object* o = table->Get(index);
  return o == nullptr ? nullptr : std::get_if<T>(o);
}

// Text of `count` bytes at a byte offset; false when it passes the record.
bool TextAt(Params& a, size_t offset, int count, std::string* out) {
  if (count < 0) return false;
  const char* t = a.Bytes(offset, static_cast<size_t>(count));
  if (t == nullptr) return false;
  out->assign(t, static_cast<size_t>(count));
  return true;
}

// One record being played: the context, the object table and the checked
// parameters. Each group below plays the records it knows and answers
// whether the record was one of them; a failed read marks `a`.
struct RecordPlayback {
  DeviceContext* dc;
  MetafileObjectTable* table;
  const MetafileRecord& record;
  Params a;
  uint16_t function() const { return record.function; }
};

// Modes, colours, the mapping, saved states and clip rectangles.
bool PlayStateRecord(RecordPlayback& p) {
  DeviceContext* dc = p.dc;
  Params& a = p.a;
  switch (p.function()) {
    case META_SETBKCOLOR: dc->SetBkColor(a.U32(0)); break;
    case META_SETBKMODE: dc->SetBkMode(a.U16(0)); break;
    case META_SETMAPMODE: dc->SetMapMode(a.U16(0)); break;
    case META_SETROP2: dc->SetROP2(a.U16(0)); break;
    case META_SETPOLYFILLMODE: dc->SetPolyFillMode(a.U16(0)); break;
    case META_SETSTRETCHBLTMODE: dc->SetStretchBltMode(a.U16(0)); break;
    case META_SETTEXTCOLOR: dc->SetTextColor(a.U32(0)); break;
    case META_SETTEXTALIGN: dc->SetTextAlign(a.U16(0)); break;
    case META_SETWINDOWORG: dc->SetWindowOrg(a.I16(1), a.I16(0)); break;
    case META_SETWINDOWEXT: dc->SetWindowExt(a.I16(1), a.I16(0)); break;
    case META_SETVIEWPORTORG: dc->SetViewportOrg(a.I16(1), a.I16(0)); break;
    case META_SETVIEWPORTEXT: dc->SetViewportExt(a.I16(1), a.I16(0)); break;
    case META_OFFSETWINDOWORG: dc->OffsetWindowOrg(a.I16(1), a.I16(0)); break;
    case META_OFFSETVIEWPORTORG: dc->OffsetViewportOrg(a.I16(1), a.I16(0)); break;
    case META_SCALEWINDOWEXT: dc->ScaleWindowExt(a.I16(3), a.I16(2), a.I16(1), a.I16(0)); break;
    case META_SCALEVIEWPORTEXT: dc->ScaleViewportExt(a.I16(3), a.I16(2), a.I16(1), a.I16(0)); break;
    case META_SAVEDC: dc->SaveDC(); break;
    case META_RESTOREDC: dc->RestoreDC(a.I16(0)); break;
    case META_MOVETO: dc->MoveTo(a.I16(1), a.I16(0)); break;
    case META_EXCLUDECLIPRECT: dc->ExcludeClipRect(a.I16(3), a.I16(2), a.I16(1), a.I16(0)); break;
    case META_INTERSECTCLIPRECT: dc->IntersectClipRect(a.I16(3), a.I16(2), a.I16(1), a.I16(0)); break;
    case META_OFFSETCLIPRGN: dc->OffsetClipRgn(a.I16(1), a.I16(0)); break;
    case META_REALIZEPALETTE: dc->RealizePalette(); break;
    default: return false;
  }
  return true;
}

void PlayPolyPolygon(DeviceContext* dc, Params& a) {
  const size_t polys = a.U16(0);
  if (!a.ok() || polys > a.words()) {
    a.Fail();
    return;
  }
  std::vector<int> counts(polys);
  size_t total = 0;
  for (size_t i = 0; i < polys; ++i) {
    counts[i] = a.U16(1 + i);
    total += static_cast<size_t>(counts[i]);
  }
  std::vector<Point> pts;
  if (!a.ok() || !a.Points(1 + polys, total, &pts)) return;
  dc->PolyPolygon(pts.data(), counts.data(), static_cast<int>(polys));
}

// Lines, rectangles, arcs and polygons.
bool PlayShapeRecord(RecordPlayback& p) {
  DeviceContext* dc = p.dc;
  Params& a = p.a;
  const uint16_t function = p.function();
  switch (function) {
    case META_LINETO: {
      const int x = a.I16(1), y = a.I16(0);
      if (a.ok()) dc->LineTo(x, y);
      break;
    }
    case META_RECTANGLE:
    case META_ELLIPSE: {
      const int l = a.I16(3), t = a.I16(2), r = a.I16(1), b = a.I16(0);
      if (!a.ok()) break;
      if (function == META_RECTANGLE) {
        dc->Rectangle(l, t, r, b);
      } else {
        dc->Ellipse(l, t, r, b);
      }
      break;
    }
    case META_ROUNDRECT: {
      const int h = a.I16(0), w = a.I16(1), b = a.I16(2), r = a.I16(3), t = a.I16(4), l = a.I16(5);
      if (a.ok()) dc->RoundRect(l, t, r, b, w, h);
      break;
    }
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
      const int ye = a.I16(0), xe = a.I16(1), ys = a.I16(2), xs = a.I16(3);
      const int b = a.I16(4), r = a.I16(5), t = a.I16(6), l = a.I16(7);
      if (!a.ok()) break;
      if (function == META_ARC) dc->Arc(l, t, r, b, xs, ys, xe, ye);
      if (function == META_PIE) dc->Pie(l, t, r, b, xs, ys, xe, ye);
      if (function == META_CHORD) dc->Chord(l, t, r, b, xs, ys, xe, ye);
      break;
    }
    case META_POLYGON:
    case META_POLYLINE: {
      std::vector<Point> pts;
      if (!a.Points(1, a.U16(0), &pts)) break;
      if (function == META_POLYGON) {
        dc->Polygon(pts.data(), static_cast<int>(pts.size()));
      } else {
        dc->Polyline(pts.data(), static_cast<int>(pts.size()));
      }
      break;
    }
    case META_POLYPOLYGON: PlayPolyPolygon(dc, a); break;
    default: return false;
  }
  return true;
}

// Single pixels, flood fills and pattern blits.
bool PlayFillRecord(RecordPlayback& p) {
  DeviceContext* dc = p.dc;
  Params& a = p.a;
  switch (p.function()) {
    case META_SETPIXEL: {
      const COLORREF c = a.U32(0);
      const int y = a.I16(2), x = a.I16(3);
      if (a.ok()) dc->SetPixel(x, y, c);
      break;
    }
    case META_FLOODFILL: {
      const COLORREF c = a.U32(0);
      const int y = a.I16(2), x = a.I16(3);
      if (a.ok()) dc->ExtFloodFill(x, y, c, gdi::FLOODFILLBORDER);
      break;
    }
    case META_EXTFLOODFILL: {
      const int mode = a.U16(0);
      const COLORREF c = a.U32(1);
      const int y = a.I16(3), x = a.I16(4);
      if (a.ok()) dc->ExtFloodFill(x, y, c, mode);
      break;
    }
    case META_PATBLT: {
      const uint32_t rop = a.U32(0);
      const int h = a.I16(2), w = a.I16(3), y = a.I16(4), x = a.I16(5);
      if (a.ok()) dc->PatBlt(x, y, w, h, rop);
      break;
    }
    default: return false;
  }
  return true;
}

void PlayTextOut(DeviceContext* dc, Params& a) {
  const int count = a.I16(0);
  std::string text;
  if (!a.ok() || !TextAt(a, 2, count, &text)) {
    a.Fail();
    return;
  }
  const size_t after = 1 + (static_cast<size_t>(count) + 1) / 2;  // words of count and padded text
  const int y = a.I16(after), x = a.I16(after + 1);
  if (a.ok()) dc->TextOut(x, y, text);
}

void PlayExtTextOut(DeviceContext* dc, Params& a) {
  const int y = a.I16(0), x = a.I16(1), count = a.I16(2);
  const unsigned options = a.U16(3);
  if (!a.ok() || count < 0) {
    a.Fail();
    return;
  }
  size_t word = 4;
  gdi::Rect rect;
  const bool has_rect = (options & (gdi::ETO_OPAQUE | gdi::ETO_CLIPPED)) != 0;
  if (has_rect) {
    rect = {a.I16(4), a.I16(5), a.I16(6), a.I16(7)};
    word = 8;
  }
  std::string text;
  if (!a.ok() || !TextAt(a, word * 2, count, &text)) {
    a.Fail();
    return;
  }
  word += (static_cast<size_t>(count) + 1) / 2;
  // The character advances are optional: present when the record holds them.
  std::vector<int> dx;
  if (a.words() >= word + static_cast<size_t>(count) && count > 0) {
    for (int i = 0; i < count; ++i) dx.push_back(a.I16(word + static_cast<size_t>(i)));
  }
  dc->ExtTextOut(x, y, options, has_rect ? &rect : nullptr, text, dx.empty() ? nullptr : dx.data());
}

bool PlayTextRecord(RecordPlayback& p) {
  switch (p.function()) {
    case META_TEXTOUT: PlayTextOut(p.dc, p.a); break;
    case META_EXTTEXTOUT: PlayExtTextOut(p.dc, p.a); break;
    default: return false;
  }
  return true;
}

// The four blit records: with a device-independent bitmap, or none at all.
void PlayBlit(DeviceContext* dc, Params& a, uint16_t function) {
  const uint32_t rop = a.U32(0);
  const bool stretch = function == META_DIBSTRETCHBLT || function == META_STRETCHBLT;
  const size_t fixed = stretch ? 10 : 8;  // rop and coordinates before the bitmap
  // A record of exactly (function >> 8) + 3 words carries no bitmap: a
  // pattern blit, with a reserved word before the destination.
  if (a.words() == static_cast<size_t>(function >> 8)) {
    const size_t first = stretch ? 7 : 5;  // h, w, y, x
    const int h = a.I16(first), w = a.I16(first + 1), y = a.I16(first + 2), x = a.I16(first + 3);
    if (a.ok()) dc->PatBlt(x, y, w, h, rop);
    return;
  }
  if (function == META_BITBLT || function == META_STRETCHBLT) return;  // old device bitmaps
  int sh, sw, sy, sx, dh, dw, dy, dx0;
  if (stretch) {
    sh = a.I16(2), sw = a.I16(3), sy = a.I16(4), sx = a.I16(5);
    dh = a.I16(6), dw = a.I16(7), dy = a.I16(8), dx0 = a.I16(9);
  } else {
    sy = a.I16(2), sx = a.I16(3), dh = a.I16(4), dw = a.I16(5), dy = a.I16(6), dx0 = a.I16(7);
    sh = dh;
    sw = dw;
  }
  size_t size = 0;
  const uint8_t* dib = a.Tail(fixed, &size);
  if (!a.ok()) return;
  gdi::DibView view;
  if (!gdi::DibView::Parse(dib, size, &view)) {
    a.Fail();
    return;
  }
  dc->StretchDIBits(dx0, dy, dw, dh, sx, sy, sw, sh, dib, size, gdi::DIB_RGB_COLORS, rop);
}

void PlayStretchDib(DeviceContext* dc, Params& a) {
  const uint32_t rop = a.U32(0);
  const int usage = a.U16(2);
  const int sh = a.I16(3), sw = a.I16(4), sy = a.I16(5), sx = a.I16(6);
  const int dh = a.I16(7), dw = a.I16(8), dy = a.I16(9), dx0 = a.I16(10);
  size_t size = 0;
  const uint8_t* dib = a.Tail(11, &size);
  if (!a.ok()) return;
  gdi::DibView view;
  if (!gdi::DibView::Parse(dib, size, &view, nullptr, usage, &dc->GetCurrentPalette())) {
    a.Fail();
    return;
  }
  dc->StretchDIBits(dx0, dy, dw, dh, sx, sy, sw, sh, dib, size, usage, rop);
}

void PlaySetDibToDevice(DeviceContext* dc, Params& a) {
  const int usage = a.U16(0), scans = a.U16(1), start = a.U16(2);
  const int ysrc = a.I16(3), xsrc = a.I16(4), h = a.I16(5), w = a.I16(6), y = a.I16(7), x = a.I16(8);
  size_t size = 0;
  const uint8_t* dib = a.Tail(9, &size);
  if (!a.ok()) return;
  if (dc->SetDIBitsToDevice(x, y, w, h, xsrc, ysrc, start, scans, dib, size, usage) == 0) {
    BitmapInfoHeader header;
    if (!DecodeInfoHeader(dib, size, &header)) a.Fail();
  }
}

bool PlayBitmapRecord(RecordPlayback& p) {
  switch (p.function()) {
    case META_DIBBITBLT:
    case META_DIBSTRETCHBLT:
    case META_BITBLT:
    case META_STRETCHBLT: PlayBlit(p.dc, p.a, p.function()); break;
    case META_STRETCHDIB: PlayStretchDib(p.dc, p.a); break;
    case META_SETDIBTODEV: PlaySetDibToDevice(p.dc, p.a); break;
    default: return false;
  }
  return true;
}

void SelectTableObject(DeviceContext* dc, const MetafileObjectTable::Object& o) {
  if (auto* pen = std::get_if<gdi::Pen>(&o)) dc->SelectObject(*pen);
  if (auto* brush = std::get_if<gdi::Brush>(&o)) dc->SelectObject(*brush);
  if (auto* font = std::get_if<gdi::Font>(&o)) dc->SelectObject(*font);
  if (auto* region = std::get_if<gdi::Region>(&o)) dc->SelectClipRgn(region);
  if (auto* palette = std::get_if<gdi::Palette>(&o)) dc->SelectPalette(*palette, false);
}

// Selecting and deleting the objects of the table.
bool PlaySelectRecord(RecordPlayback& p) {
  Params& a = p.a;
  switch (p.function()) {
    case META_SELECTOBJECT: {
      const size_t index = a.U16(0);
      if (!a.ok()) break;
      if (const MetafileObjectTable::Object* o = p.table->Get(index)) SelectTableObject(p.dc, *o);
      break;
    }
    case META_SELECTPALETTE: {
      if (const auto* palette = GetAs<gdi::Palette>(p.table, a.U16(0))) p.dc->SelectPalette(*palette, false);
      break;
    }
    case META_SELECTCLIPREGION: {
      const auto* region = GetAs<gdi::Region>(p.table, a.U16(0));
      if (a.ok()) p.dc->SelectClipRgn(region);
      break;
    }
    case META_DELETEOBJECT: {
      const size_t index = a.U16(0);
      if (a.ok()) p.table->Delete(index);
      break;
    }
    default: return false;
  }
  return true;
}

std::optional<gdi::Brush> DecodeDibPatternBrush(RecordPlayback& p) {
  Params& a = p.a;
  const int style = a.U16(0), usage = a.U16(1);
  size_t size = 0;
  const uint8_t* dib = a.Tail(2, &size);
  if (!a.ok()) return std::nullopt;
  // Style BS_PATTERN carries an old device bitmap: kept as a hollow brush.
  if (style == gdi::BS_PATTERN) return gdi::Brush::Null();
  std::optional<gdi::Brush> brush = gdi::Brush::DibPattern(dib, size, usage, &p.dc->GetCurrentPalette());
  if (!brush) a.Fail();
  return brush;
}

// The object a creating record describes, or nothing (and `a` failed) when
// the record is damaged.
std::optional<MetafileObjectTable::Object> DecodeObject(RecordPlayback& p) {
  Params& a = p.a;
  switch (p.function()) {
    case META_CREATEPENINDIRECT: return gdi::Pen(a.U16(0), a.I16(1), a.U32(3));
    case META_CREATEBRUSHINDIRECT: return gdi::Brush::FromLogBrush(gdi::LogBrush{a.U16(0), a.U32(1), a.U16(3)});
    case META_CREATEFONTINDIRECT: return gdi::Font(DecodeLogFont16(a, p.record));
    case META_CREATEPALETTE: return gdi::Palette::Create(DecodePaletteEntries(a, 2, a.U16(1)));
    case META_DIBCREATEPATTERNBRUSH: {
      std::optional<gdi::Brush> brush = DecodeDibPatternBrush(p);
      if (!brush) return std::nullopt;
      return *brush;
    }
    // Old device bitmaps are not drawn; the slot is taken so indexes stay right.
    case META_CREATEPATTERNBRUSH: return gdi::Brush::Null();
    case META_CREATEREGION: {
      gdi::Region region;
      if (!DecodeRegion(a, *p.dc, &region)) {
        a.Fail();
        return std::nullopt;
      }
      return region;
    }
    default: return std::nullopt;
  }
}

bool IsCreateRecord(uint16_t function) {
  switch (function) {
    case META_CREATEPENINDIRECT:
    case META_CREATEBRUSHINDIRECT:
    case META_CREATEFONTINDIRECT:
    case META_CREATEPALETTE:
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEPATTERNBRUSH:
    case META_CREATEREGION: return true;
    default: return false;
  }
}

// Creating objects into the lowest free slot of the table.
bool PlayCreateRecord(RecordPlayback& p) {
  if (!IsCreateRecord(p.function())) return false;
  std::optional<MetafileObjectTable::Object> object = DecodeObject(p);
  if (object && p.a.ok() && !p.table->Add(std::move(*object))) p.a.Fail();
  return true;
}

// Changing the selected palette, and painting with regions of the table.
bool PlayPaletteOrRegionRecord(RecordPlayback& p) {
  DeviceContext* dc = p.dc;
  Params& a = p.a;
  const uint16_t function = p.function();
  switch (function) {
    case META_SETPALENTRIES:
    case META_ANIMATEPALETTE: {
      const int start = a.U16(0);
      const size_t count = a.U16(1);
      std::vector<PaletteEntry> entries = DecodePaletteEntries(a, 2, count);
      if (!a.ok()) break;
      gdi::Palette palette = dc->GetCurrentPalette();
      if (!palette.IsNull()) palette.SetEntries(start, static_cast<int>(entries.size()), entries.data());
      break;
    }
    case META_RESIZEPALETTE: {
      const int count = a.U16(0);
      gdi::Palette palette = dc->GetCurrentPalette();
      if (a.ok() && !palette.IsNull()) palette.Resize(count);
      break;
    }
    case META_FILLREGION:
    case META_FRAMEREGION: {
      const auto* region = GetAs<gdi::Region>(p.table, a.U16(0));
      const auto* brush = GetAs<gdi::Brush>(p.table, a.U16(1));
      if (!a.ok() || region == nullptr || brush == nullptr) break;
      if (function == META_FILLREGION) {
        dc->FillRgn(*region, *brush);
      } else {
        const int h = a.I16(2), w = a.I16(3);
        if (a.ok()) dc->FrameRgn(*region, *brush, w, h);
      }
      break;
    }
    case META_INVERTREGION:
    case META_PAINTREGION: {
      const auto* region = GetAs<gdi::Region>(p.table, a.U16(0));
      if (region == nullptr) break;
      if (function == META_INVERTREGION) {
        dc->InvertRgn(*region);
      } else {
        dc->PaintRgn(*region);
      }
      break;
    }
    default: return false;
  }
  return true;
}

constexpr bool (*kRecordGroups[])(RecordPlayback&) = {
    PlayStateRecord, PlayShapeRecord,  PlayFillRecord,   PlayTextRecord,
    PlayBitmapRecord, PlaySelectRecord, PlayCreateRecord, PlayPaletteOrRegionRecord,
};

}  // namespace

int PlayMetafileRecordProc(DeviceContext* dc, MetafileObjectTable* table, const MetafileRecord& record) {
  RecordPlayback playback{dc, table, record, Params(record)};
  // Records that do not draw (escapes, mapper flags...) and unknown ones
  // belong to no group and are passed over.
  for (auto* play_group : kRecordGroups) {
    if (play_group(playback)) break;
  }
  return playback.a.ok() ? 1 : 0;
}

// ---- CWmf ---------------------------------------------------------------------------------

CWmf::CWmf(Env* env) : env_(env) {
  DeviceContext screen_compatible;
  planes_ = screen_compatible.GetDeviceCaps(gdi::PLANES);
  bits_pixel_ = screen_compatible.GetDeviceCaps(gdi::BITSPIXEL);
}

CWmf::~CWmf() = default;

std::optional<Metafile> CWmf::ReadPlaceable(FileHandle* file) {
  char placeable[Metafile::kPlaceableHeaderSize];
  char header[Metafile::kHeaderSize];
  size_t got = 0;
  if (!file->ReadAt(0, placeable, sizeof placeable, &got) || got != sizeof placeable) return std::nullopt;
  if (!file->ReadAt(sizeof placeable, header, sizeof header, &got) || got != sizeof header) return std::nullopt;
  const uint64_t bytes = static_cast<uint64_t>(DecodeFixed32(header + 6)) * 2;
  // The size is checked against the file before anything is allocated.
  const int64_t file_size = file->Size();
  if (file_size < 0 || bytes > static_cast<uint64_t>(file_size) - sizeof placeable) return std::nullopt;
  std::string data(static_cast<size_t>(bytes), '\0');
  if (!file->ReadAt(sizeof placeable, data.data(), data.size(), &got) || got != data.size()) return std::nullopt;
  return Metafile::Parse(std::move(data));
}

std::optional<Metafile> CWmf::OpenFile(const std::string& path) {
  std::unique_ptr<FileHandle> file = env_->Open(path, OpenMode::kRead);
  if (!file) return std::nullopt;
  char key[4];
  size_t got = 0;
  if (!file->ReadAt(0, key, sizeof key, &got) || got < sizeof key) return std::nullopt;
  if (DecodeFixed32(key) == Metafile::kPlaceableKey) return ReadPlaceable(file.get());
  const int64_t size = file->Size();
  if (size < 0) return std::nullopt;
  std::string data(static_cast<size_t>(size), '\0');
  if (!file->ReadAt(0, data.data(), data.size(), &got) || got != data.size()) return std::nullopt;
  return Metafile::Parse(std::move(data));
}

bool CWmf::Play(DeviceContext* dc, const Metafile& metafile) {
  MetafileObjectTable table(metafile.object_count());
  const char* p = metafile.records();
  size_t left = metafile.records_size();
  // The metafile's records leave the context as they found it.
  const int level = dc->SaveDC();
  bool ok = true;
  while (left > 0) {
    if (left < 6) {
      ok = false;
      break;
    }
    const uint64_t bytes = static_cast<uint64_t>(DecodeFixed32(p)) * 2;
    const uint16_t function = DecodeFixed16(p + 4);
    if (bytes < 6 || bytes > left) {
      ok = false;
      break;
    }
    if (function == META_EOF) break;
    MetafileRecord record{function, p + 6, static_cast<size_t>(bytes) - 6};
    if (PlayMetafileRecordProc(dc, &table, record) == 0) {
      ok = false;
      break;
    }
    p += bytes;
    left -= static_cast<size_t>(bytes);
  }
  dc->RestoreDC(level);
  return ok;
}

bool CWmf::PlayFile(DeviceContext* dc, const std::string& path) {
  std::optional<Metafile> metafile = OpenFile(path);
  return metafile && Play(dc, *metafile);
}

gdi::Bitmap CWmf::RenderToBitmap(const std::string& path, gdi::Palette* palette, int width, int height) {
  if (palette == nullptr || width < 1 || height < 1) return gdi::Bitmap();
  gdi::Bitmap bitmap = gdi::Bitmap::Create(width, height);
  if (bitmap.IsNull()) return bitmap;
  DeviceContext dc;
  dc.SelectObject(bitmap);
  dc.PatBlt(0, 0, width, height, gdi::WHITENESS);
  // A metafile drawn on an 800 x 800 logical area fills the bitmap.
  dc.SetMapMode(gdi::MM_ANISOTROPIC);
  dc.SetWindowOrg(0, 0);
  dc.SetWindowExt(800, 800);
  dc.SetViewportExt(width, height);
  if (!PlayFile(&dc, path)) return gdi::Bitmap();
  dc.SetMapMode(gdi::MM_TEXT);
  const int entries = dc.GetDeviceCaps(gdi::SIZEPALETTE);
  std::vector<PaletteEntry> system(static_cast<size_t>(std::max(0, entries)));
  const int got = gdi::GetSystemPaletteEntries(0, entries, system.data());
  system.resize(static_cast<size_t>(std::max(0, got)));
  *palette = gdi::Palette::Create(std::move(system));
  dc.SelectObject(gdi::Bitmap());
  return bitmap;
}

}  // namespace tebin
