/*
 * Implements the drawing objects that a device context works with: bitmaps, brushes, fonts,
 * palettes, regions and the stock items. Factories return an object by value, and bad input mostly
 * gives a null or empty object, though DibPattern reports it with nullopt. Bitmaps and palettes
 * hold their data through shared pointers that may be null, while brushes keep their own pattern
 * image. Fonts are kept as LogFont records, with conversions to and from QFont and a fixed-size
 * byte form.
 */
#include "tebin/gdi/objects.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QGuiApplication>
#include <algorithm>
#include <new>

#include "tebin/core/coding.h"
#include "tebin/gdi/dib.h"
#include "tebin/gdi/text.h"

namespace tebin::gdi {

// ---- Bitmap ---------------------------------------------------------------

Bitmap Bitmap::Create(int width, int height) {
  Bitmap b;
  if (width < 1 || height < 1) return b;
  auto image = std::make_shared<QImage>(width, height, QImage::Format_RGB32);
  if (image->isNull()) return b;
  // A new QImage has uninitialised pixels, so the bitmap is cleared to black.
  image->fill(qRgb(0, 0, 0));
  b.image_ = std::move(image);
  return b;
}

Bitmap Bitmap::FromImage(const QImage& image) {
  Bitmap b;
  if (image.isNull()) return b;
  auto copy = std::make_shared<QImage>(image.convertToFormat(QImage::Format_RGB32));
  if (copy->isNull()) return b;
  // convertToFormat may share the original's pixels; the bitmap owns its own.
  copy->detach();
  b.image_ = std::move(copy);
  return b;
}

// ---- Brush ----------------------------------------------------------------

Brush Brush::Solid(COLORREF color) {
  Brush b;
  b.log_ = {BS_SOLID, color, 0};
  return b;
}

Brush Brush::Hatched(int hatch, COLORREF color) {
  Brush b;
  b.log_ = {BS_HATCHED, color, hatch};
  return b;
}

Brush Brush::Null() {
  Brush b;
  b.log_ = {BS_NULL, 0, 0};
  return b;
}

Brush Brush::Pattern(const Bitmap& bitmap) {
  if (bitmap.IsNull()) return Null();
  Brush b;
  b.log_ = {BS_PATTERN, 0, 0};
  // A deep copy, so drawing into the bitmap later does not change the brush.
  b.pattern_ = bitmap.image()->copy();
  return b;
}

std::optional<Brush> Brush::DibPattern(const uint8_t* dib, size_t size, int usage, const Palette* palette) {
  QImage image = DibToImage(dib, size, usage, palette);
  if (image.isNull()) return std::nullopt;
  Brush b;
  b.log_ = {BS_DIBPATTERN, 0, 0};
  b.pattern_ = image.convertToFormat(QImage::Format_RGB32);
  return b;
}

Brush Brush::FromLogBrush(const LogBrush& log) {
  switch (log.style) {
    case BS_SOLID:
      return Solid(log.color);
    case BS_HATCHED:
      return Hatched(log.hatch, log.color);
    default:
      // Pattern styles end up here too, since only a style, colour and hatch are read and no
      // pixels are available to rebuild them.
      return Null();
  }
}

// ---- LogFont / Font ---------------------------------------------------------

bool LogFont::Decode(const char* p, size_t n, LogFont* out) {
  // The layout is five 4-byte numbers, eight single bytes at offsets 20 to 27, then the face name
  // at 28. EncodeTo writes the same order, so the two must change together.
  if (n < kEncodedSize) return false;
  LogFont f;
  f.height = static_cast<int32_t>(DecodeFixed32(p));
  f.width = static_cast<int32_t>(DecodeFixed32(p + 4));
  f.escapement = static_cast<int32_t>(DecodeFixed32(p + 8));
  f.orientation = static_cast<int32_t>(DecodeFixed32(p + 12));
  f.weight = static_cast<int32_t>(DecodeFixed32(p + 16));
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  f.italic = b[20];
  f.underline = b[21];
  f.strike_out = b[22];
  f.char_set = b[23];
  f.out_precision = b[24];
  f.clip_precision = b[25];
  f.quality = b[26];
  f.pitch_and_family = b[27];
  const char* name = p + 28;
  // The scan stops at the field's end, so a name that fills it without a terminator is still read
  // correctly.
  size_t len = 0;
  while (len < kFaceNameSize && name[len] != '\0') ++len;
  f.face_name.assign(name, len);
  *out = std::move(f);
  return true;
}

void LogFont::EncodeTo(std::string* dst) const {
  PutInt32(dst, height);
  PutInt32(dst, width);
  PutInt32(dst, escapement);
  PutInt32(dst, orientation);
  PutInt32(dst, weight);
  for (uint8_t v : {italic, underline, strike_out, char_set, out_precision, clip_precision, quality,
                    pitch_and_family}) {
    PutFixed8(dst, v);
  }
  // The name is zero-terminated inside its 32 bytes.
  PutFixedText(dst, face_name.substr(0, kFaceNameSize - 1), kFaceNameSize);
}

Font::Font() {
  log_.height = 16;
  log_.weight = FW_BOLD;
  log_.face_name = "Arial";
}

bool FontFamilyExists(std::string_view face) {
  if (face.empty() || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
  const QString family = Cp1252ToQString(face);
  if (QFontDatabase::hasFamily(family)) return true;
  // An unknown family falls to the default one; a known alias does not.
  const QString fallback = QFontInfo(QFont(QStringLiteral("\x01 no such family"))).family();
  return QFontInfo(QFont(family)).family() != fallback;
}

QFont LogFontToQFont(const LogFont& log) {
  QFont font(Cp1252ToQString(log.face_name.empty() ? std::string("Arial") : log.face_name));
  font.setStyleStrategy(QFont::NoAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  int h = log.height;
  // Height 0 means the default, a 12-pixel character height. Negative heights give the character
  // size directly, so -16 becomes 16 pixels.
  if (h == 0) h = -12;
  if (h < 0) {
    font.setPixelSize(std::max(1, -h));
  } else {
    // A positive height is the cell (ascent + descent): find the character
    // height that gives that cell.
    font.setPixelSize(std::max(1, h));
    QFontMetricsF m(font);
    double cell = m.ascent() + m.descent();
    // Measures the font at h pixels and scales down in proportion. If h = 16 gives a cell of 18.4,
    // the size becomes 256 / 18.4 = 13.9, rounded to 14.
    if (cell > 0) font.setPixelSize(std::max(1, static_cast<int>(h * h / cell + 0.5)));
  }
  // Weight 0 stands for normal; the clamp keeps other values in the range Qt accepts.
  font.setWeight(static_cast<QFont::Weight>(std::clamp(log.weight == 0 ? FW_NORMAL : log.weight, 1, 1000)));
  font.setItalic(log.italic != 0);
  font.setUnderline(log.underline != 0);
  font.setStrikeOut(log.strike_out != 0);
  // Without kerning, a character's advance does not depend on its neighbour.
  font.setKerning(false);
  if (log.width > 0) {
    // The natural width is measured after size, weight and slant are set, since these affect it. A
    // wanted width of 6 against a natural 8 gives a stretch of 75 percent.
    QFontMetricsF m(font);
    double natural = m.averageCharWidth();
    if (natural > 0) {
      int stretch = static_cast<int>(100.0 * log.width / natural + 0.5);
      font.setStretch(std::clamp(stretch, 1, 4000));
    }
  }
  return font;
}

LogFont QFontToLogFont(const QFont& font) {
  LogFont log;
  int px = font.pixelSize();
  // Qt reports no pixel size for a font set in points, so it is worked out at 96 dots per inch: 12
  // points become 16 pixels.
  if (px <= 0) px = static_cast<int>(font.pointSizeF() * 96.0 / 72.0 + 0.5);
  // Stored as negative, which LogFontToQFont reads back as a character height without the cell
  // correction.
  log.height = -px;
  log.weight = font.weight();
  log.italic = font.italic() ? 1 : 0;
  log.underline = font.underline() ? 1 : 0;
  log.strike_out = font.strikeOut() ? 1 : 0;
  log.face_name = QStringToCp1252(font.family()).substr(0, LogFont::kFaceNameSize - 1);
  return log;
}

// ---- Palette --------------------------------------------------------------

Palette Palette::Create(std::vector<PaletteEntry> entries) {
  Palette p;
  p.entries_ = std::make_shared<std::vector<PaletteEntry>>(std::move(entries));
  return p;
}

const std::vector<PaletteEntry>& Palette::entries() const {
  // A palette with no storage returns this shared empty vector, so the reference stays valid.
  static const std::vector<PaletteEntry> kNone;
  return entries_ ? *entries_ : kNone;
}

int Palette::GetEntries(int start, int count, PaletteEntry* out) const {
  if (!entries_ || start < 0 || count <= 0 || start >= size()) return 0;
  // The count is cut at the end of the table: with 20 entries, start 16 and count 10 copy 4, and 4
  // is returned.
  int n = std::min(count, size() - start);
  std::copy_n(entries_->begin() + start, n, out);
  return n;
}

int Palette::SetEntries(int start, int count, const PaletteEntry* in) {
  if (!entries_ || start < 0 || count <= 0 || start >= size()) return 0;
  int n = std::min(count, size() - start);
  // Writes into the vector behind entries_, so any other holder of that pointer sees the change.
  std::copy_n(in, n, entries_->begin() + start);
  return n;
}

void Palette::Resize(int count) {
  // Also gives storage to a palette that had none. Added entries are zeroed, and a negative count
  // empties the table.
  if (!entries_) entries_ = std::make_shared<std::vector<PaletteEntry>>();
  entries_->resize(static_cast<size_t>(std::max(0, count)));
}

int Palette::GetNearestPaletteIndex(COLORREF color) const {
  int best = 0;
  long best_d = -1;
  for (int i = 0; i < size(); ++i) {
    const PaletteEntry& e = (*entries_)[static_cast<size_t>(i)];
    long dr = e.red - GetRValue(color), dg = e.green - GetGValue(color), db = e.blue - GetBValue(color);
    long d = dr * dr + dg * dg + db * db;
    // Compares squared distances, and the strict test keeps the lowest index on a tie. For (200,
    // 0, 0), an entry of (255, 0, 0) scores 3025 and beats (128, 0, 0) at 5184. An empty palette
    // yields 0.
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

COLORREF Palette::EntryColor(int index) const {
  if (!entries_ || index < 0 || index >= size()) return 0;
  const PaletteEntry& e = (*entries_)[static_cast<size_t>(index)];
  return RGB(e.red, e.green, e.blue);
}

// ---- Region ---------------------------------------------------------------

namespace {
QRect BoxRect(int left, int top, int right, int bottom) {
  // Accepts corners in either order. Right and bottom are exclusive, so 10 and 5 give a box
  // starting at 5 with width 5.
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  return QRect(left, top, right - left, bottom - top);
}
}  // namespace

Region Region::CreateRectRgn(int left, int top, int right, int bottom) {
  return Region(QRegion(BoxRect(left, top, right, bottom)));
}

Region Region::CreateEllipticRgn(int left, int top, int right, int bottom) {
  return Region(QRegion(BoxRect(left, top, right, bottom), QRegion::Ellipse));
}

Region Region::CreatePolygonRgn(const Point* points, int count, int fill_mode) {
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << QPoint(points[i].x, points[i].y);
  return Region(QRegion(poly, fill_mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

Region Region::CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipse_w, int ellipse_h) {
  QRect r = BoxRect(left, top, right, bottom);
  QPainterPath path;
  // Qt takes corner radii, so the full ellipse sizes are halved; the curve is then flattened to a
  // polygon with whole-number points.
  path.addRoundedRect(QRectF(r), ellipse_w / 2.0, ellipse_h / 2.0);
  return Region(QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill));
}

int Region::Kind() const {
  if (region_.isEmpty()) return NULLREGION;
  return region_.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int Region::CombineRgn(const Region& a, const Region& b, int mode) {
  switch (mode) {
    case RGN_AND: region_ = a.region_.intersected(b.region_); break;
    case RGN_OR: region_ = a.region_.united(b.region_); break;
    case RGN_XOR: region_ = a.region_.xored(b.region_); break;
    case RGN_DIFF: region_ = a.region_.subtracted(b.region_); break;
    case RGN_COPY: region_ = a.region_; break;
    // An unknown mode leaves the region as it was.
    default: return ERROR;
  }
  return Kind();
}

int Region::OffsetRgn(int dx, int dy) {
  region_.translate(dx, dy);
  return Kind();
}

int Region::GetRgnBox(Rect* box) const {
  // QRect::right() is one less than left plus width, so the exclusive edges are computed from the
  // width and height.
  QRect r = region_.boundingRect();
  *box = region_.isEmpty() ? Rect{} : Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  return Kind();
}

bool Region::RectInRegion(const Rect& r) const {
  // Any overlap is enough; the rectangle need not lie wholly inside.
  return region_.intersects(BoxRect(r.left, r.top, r.right, r.bottom));
}

// ---- Stock objects --------------------------------------------------------

Pen GetStockPen(int which) {
  switch (which) {
    case WHITE_PEN: return Pen(PS_SOLID, 0, RGB(255, 255, 255));
    case NULL_PEN: return Pen(PS_NULL, 0, 0);
    // Unknown values fall back to the black pen, as GetStockBrush falls back to white.
    default: return Pen(PS_SOLID, 0, 0);
  }
}

Brush GetStockBrush(int which) {
  switch (which) {
    case LTGRAY_BRUSH: return Brush::Solid(RGB(192, 192, 192));
    case GRAY_BRUSH: return Brush::Solid(RGB(128, 128, 128));
    case DKGRAY_BRUSH: return Brush::Solid(RGB(64, 64, 64));
    case BLACK_BRUSH: return Brush::Solid(0);
    case NULL_BRUSH: return Brush::Null();
    default: return Brush::Solid(RGB(255, 255, 255));
  }
}

// The argument is ignored: every stock font is the default bold Arial with a cell height of 16.
Font GetStockFont(int) { return Font(); }

}  // namespace tebin::gdi
