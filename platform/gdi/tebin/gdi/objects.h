// Drawing objects of the device-context layer: pens, brushes, fonts (built
// from 60-byte LOGFONT records), logical palettes, device-dependent bitmaps
// and regions.
//
// Pens, brushes, fonts and regions are immutable-after-creation values: a
// copy is as good as the original and selecting one into a DeviceContext
// copies it. Bitmap and Palette are handles: copies share the same pixels or
// entries, as the drawing code expects when it selects a bitmap into a
// memory context and reads it afterwards.
#pragma once

#include <QFont>
#include <QImage>
#include <QRegion>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tebin/core/dib_format.h"
#include "tebin/gdi/types.h"

namespace tebin::gdi {

class Palette;

// ---- Pens -----------------------------------------------------------------

struct LogPen {
  int style = PS_SOLID;  // PS_*
  int width = 0;         // logical units; 0 and 1 draw one device pixel
  COLORREF color = 0;
  friend bool operator==(const LogPen&, const LogPen&) = default;
};

// A pen wider than one device pixel draws solid whatever its dash style, with
// round ends and joins; a one-pixel pen draws the dash pattern of its style,
// its gaps filled with the background colour when the background mode is
// OPAQUE, and leaves out the last pixel of each line.
class Pen {
 public:
  Pen() = default;  // the stock black pen
  Pen(int style, int width, COLORREF color) : log_{style, width, color} {}
  explicit Pen(const LogPen& log) : log_(log) {}

  const LogPen& GetLogPen() const { return log_; }
  int style() const { return log_.style & PS_STYLE_MASK; }
  int width() const { return log_.width; }
  COLORREF color() const { return log_.color; }
  bool IsNull() const { return style() == PS_NULL; }

 private:
  LogPen log_;
};

// ---- Bitmaps --------------------------------------------------------------

// A device-dependent bitmap: true colour, Format_RGB32, one plane of 32 bits.
// A handle: copies share the pixels. A default-constructed Bitmap is null.
class Bitmap {
 public:
  Bitmap() = default;
  // CreateCompatibleBitmap: width x height, black. Null when either is < 1
  // or the memory cannot be had.
  static Bitmap Create(int width, int height);
  // Takes a copy of the image converted to Format_RGB32.
  static Bitmap FromImage(const QImage& image);

  bool IsNull() const { return image_ == nullptr; }
  explicit operator bool() const { return !IsNull(); }
  int width() const { return image_ ? image_->width() : 0; }
  int height() const { return image_ ? image_->height() : 0; }
  Size GetSize() const { return {width(), height()}; }
  // The pixels, shared with every copy of this handle; null for a null bitmap.
  QImage* image() const { return image_.get(); }
  friend bool operator==(const Bitmap& a, const Bitmap& b) { return a.image_ == b.image_; }

 private:
  std::shared_ptr<QImage> image_;
};

// ---- Brushes --------------------------------------------------------------

struct LogBrush {
  int style = BS_SOLID;  // BS_*
  COLORREF color = 0;
  int hatch = 0;  // HS_* for BS_HATCHED
  friend bool operator==(const LogBrush&, const LogBrush&) = default;
};

// Solid, hollow, hatched (the hatch in the brush colour over the background
// colour when the background mode is OPAQUE) or pattern brushes. Patterns are
// copied at creation and tiled from device pixel (0, 0) plus the brush origin.
class Brush {
 public:
  Brush() = default;  // the stock white brush
  static Brush Solid(COLORREF color);
  static Brush Hatched(int hatch, COLORREF color);
  static Brush Null();
  // Pattern from a bitmap (GDI takes its top-left 8 x 8 pixels; this takes
  // the whole bitmap). A null bitmap gives the null brush.
  static Brush Pattern(const Bitmap& bitmap);
  // Pattern from a packed DIB; DIB_PAL_COLORS tables are resolved through
  // `palette` (entries beyond it are black). Nothing when the DIB is bad.
  static std::optional<Brush> DibPattern(const uint8_t* dib, size_t size, int usage = DIB_RGB_COLORS,
                                         const Palette* palette = nullptr);
  static Brush FromLogBrush(const LogBrush& log);

  const LogBrush& GetLogBrush() const { return log_; }
  int style() const { return log_.style; }
  COLORREF color() const { return log_.color; }
  int hatch() const { return log_.hatch; }
  bool IsNull() const { return log_.style == BS_NULL; }
  // The tile of a pattern brush (Format_RGB32), null image otherwise.
  const QImage& pattern() const { return pattern_; }

 private:
  LogBrush log_{BS_SOLID, RGB(255, 255, 255), 0};
  QImage pattern_;
};

// ---- Fonts ----------------------------------------------------------------

// The Windows LOGFONT: 60 bytes, little-endian.
//   0 int32 height   (< 0: character height; > 0: cell height; 0: default)
//   4 int32 width    (average character width; 0: natural)
//   8 int32 escapement  (tenths of a degree, counter-clockwise)
//  12 int32 orientation
//  16 int32 weight   (0..1000; 400 normal, 700 bold)
//  20 uint8 italic, 21 underline, 22 strike-out, 23 char set,
//  24 uint8 out precision, 25 clip precision, 26 quality, 27 pitch and family
//  28 char[32] face name, cp1252, zero-terminated
struct LogFont {
  static constexpr size_t kEncodedSize = 60;  // 5 * 4 + 8 + 32
  static constexpr size_t kFaceNameSize = 32;

  int32_t height = 0;
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = FW_NORMAL;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strike_out = 0;
  uint8_t char_set = ANSI_CHARSET;
  uint8_t out_precision = OUT_DEFAULT_PRECIS;
  uint8_t clip_precision = CLIP_DEFAULT_PRECIS;
  uint8_t quality = DEFAULT_QUALITY;
  uint8_t pitch_and_family = 0;
  std::string face_name;  // cp1252, at most 31 bytes are stored

  // Decodes 60 bytes at p; false when n < 60.
  static bool Decode(const char* p, size_t n, LogFont* out);
  // Appends exactly 60 bytes.
  void EncodeTo(std::string* dst) const;
  friend bool operator==(const LogFont&, const LogFont&) = default;
};

// A font made from a LOGFONT. Sizes are logical units of the context that
// draws with it; the context scales them by its mapping mode.
class Font {
 public:
  Font();  // the stock system font: "Arial", 16 pixels cell height
  explicit Font(const LogFont& log) : log_(log) {}
  const LogFont& GetLogFont() const { return log_; }

 private:
  LogFont log_;
};

// The QFont for a LOGFONT whose sizes are device pixels (escapement is not
// part of a QFont; the context rotates the text). Needs a QGuiApplication.
QFont LogFontToQFont(const LogFont& log);
// The LOGFONT of a QFont (height as a negative character height in pixels),
// for the font dialog.
LogFont QFontToLogFont(const QFont& font);
// Whether text can be drawn in the font family `face` (cp1252): it is
// installed, or the font system stands in for it with a metric-compatible
// family (Liberation Sans for Arial), not with its default. False without a
// QGuiApplication.
bool FontFamilyExists(std::string_view face);

// ---- Palettes -------------------------------------------------------------

constexpr uint8_t PC_RESERVED = 0x01;
constexpr uint8_t PC_EXPLICIT = 0x02;
constexpr uint8_t PC_NOCOLLAPSE = 0x04;


// A logical palette: a colour table and nothing more, since the display is
// true colour. A handle: copies share the entries. Default-constructed is null.
class Palette {
 public:
  Palette() = default;
  static Palette Create(std::vector<PaletteEntry> entries);

  bool IsNull() const { return entries_ == nullptr; }
  explicit operator bool() const { return !IsNull(); }
  int size() const { return entries_ ? static_cast<int>(entries_->size()) : 0; }
  const std::vector<PaletteEntry>& entries() const;
  // Copies up to `count` entries from `start`; returns how many were copied.
  int GetEntries(int start, int count, PaletteEntry* out) const;
  int SetEntries(int start, int count, const PaletteEntry* in);
  // ResizePalette: new entries are black.
  void Resize(int count);
  // Index of the entry nearest to the colour (sum of squared differences,
  // first of equals); 0 for an empty palette.
  int GetNearestPaletteIndex(COLORREF color) const;
  // The RGB of an entry; black beyond the table.
  COLORREF EntryColor(int index) const;
  friend bool operator==(const Palette& a, const Palette& b) { return a.entries_ == b.entries_; }

 private:
  std::shared_ptr<std::vector<PaletteEntry>> entries_;
};

// ---- Regions --------------------------------------------------------------

// A region in device pixels (as clip regions are). Values; CombineRgn-style
// operations change the region they are called on.
class Region {
 public:
  Region() = default;  // empty
  explicit Region(const QRegion& r) : region_(r) {}
  static Region CreateRectRgn(int left, int top, int right, int bottom);
  static Region CreateRectRgn(const Rect& r) { return CreateRectRgn(r.left, r.top, r.right, r.bottom); }
  // The ellipse inscribed in the box (right and bottom exclusive).
  static Region CreateEllipticRgn(int left, int top, int right, int bottom);
  static Region CreatePolygonRgn(const Point* points, int count, int fill_mode);
  static Region CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipse_w, int ellipse_h);

  // this = a op b; returns NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int CombineRgn(const Region& a, const Region& b, int mode);
  int OffsetRgn(int dx, int dy);
  int GetRgnBox(Rect* box) const;
  bool PtInRegion(int x, int y) const { return region_.contains(QPoint(x, y)); }
  bool RectInRegion(const Rect& r) const;
  bool IsEmpty() const { return region_.isEmpty(); }
  int Kind() const;
  const QRegion& qregion() const { return region_; }

 private:
  QRegion region_;
};

// ---- Stock objects --------------------------------------------------------

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int ANSI_VAR_FONT = 12;
constexpr int DEFAULT_GUI_FONT = 17;

Pen GetStockPen(int which);      // WHITE_PEN, BLACK_PEN, NULL_PEN
Brush GetStockBrush(int which);  // WHITE_BRUSH .. NULL_BRUSH
Font GetStockFont(int which);    // every stock font is the system font

// ---- Colours --------------------------------------------------------------

inline QRgb ToQRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQRgb(QRgb c) {
  return RGB(static_cast<uint8_t>(qRed(c)), static_cast<uint8_t>(qGreen(c)), static_cast<uint8_t>(qBlue(c)));
}

}  // namespace tebin::gdi
