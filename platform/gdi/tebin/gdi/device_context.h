// DeviceContext: the drawing target of every drawing pass, with the
// vocabulary of the program's drawing code (selected pen, brush, font and
// palette, raster operations, mapping modes, clipping, block transfers and
// DIB stretching), drawn with QPainter on a QImage.
//
// Coordinates of drawing calls are logical units, mapped to device pixels by
// the mapping mode (MM_TEXT: one unit one pixel, y down). Rectangles have
// exclusive right and bottom edges. Drawing is aliased, so that every pixel
// is exact and an XOR drawing repeated erases itself.
//
// The target image must be Format_RGB32, Format_ARGB32 or
// Format_ARGB32_Premultiplied (the raster operations need 32-bit pixels).
// Pixels drawn are visible in the image at once; do not touch the image
// through another QPainter while the context is alive, and call Flush()
// before copying the image elsewhere.
#pragma once

#include <QImage>
#include <QPainter>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "tebin/gdi/objects.h"
#include "tebin/gdi/types.h"

namespace tebin::gdi {

// What GetDeviceCaps reports. The display is true colour: 32 bits, 1 plane,
// no palette (tests may set other figures through SetDisplayCaps).
struct DeviceCaps {
  int technology = DT_RASDISPLAY;
  int horz_res = 1280;  // pixels
  int vert_res = 1024;
  int logpixels_x = 96;
  int logpixels_y = 96;
  int horz_size_mm = 339;  // horz_res * 25.4 / logpixels_x
  int vert_size_mm = 271;
  int bits_pixel = 32;  // BITSPIXEL; a test may ask for a palette display (8)
  int planes = 1;

  // The display's figures: SetDisplayCaps' values, else those of the primary
  // screen when a QGuiApplication runs, else the defaults above.
  static DeviceCaps Display();
};
// Set by the window layer from the screen (and by tests).
void SetDisplayCaps(const DeviceCaps& caps);

// On a true-colour display there is no system palette: 0 entries.
int GetSystemPaletteEntries(int start, int count, PaletteEntry* out);

struct TextMetrics {
  int height = 0;  // ascent + descent
  int ascent = 0;
  int descent = 0;
  int internal_leading = 0;
  int external_leading = 0;
  int ave_char_width = 0;
  int max_char_width = 0;
  int weight = FW_NORMAL;
};

class DeviceContext {
 public:
  // A context that draws into `target`, which must outlive it.
  explicit DeviceContext(QImage* target, const DeviceCaps& caps = DeviceCaps::Display());
  // A memory context compatible with the display (CreateCompatibleDC): it
  // draws into the Bitmap selected into it; until one is, into a 1 x 1 one.
  DeviceContext();
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  // The image drawn into (the selected bitmap's for a memory context).
  QImage* image() const { return target_; }
  // Ends the painter so that the image may be read or copied by others.
  // Drawing afterwards starts a new one.
  void Flush();

  int GetDeviceCaps(int index) const;

  // ---- Objects --------------------------------------------------------
  // Each returns the object that was selected before.
  Pen SelectObject(const Pen& pen);
  Brush SelectObject(const Brush& brush);
  Font SelectObject(const Font& font);
  // Memory contexts only: draws into the bitmap from now on. A null bitmap
  // selects the 1 x 1 default. Returns the previous bitmap (null for the
  // default one, and always null for a context over an image).
  Bitmap SelectObject(const Bitmap& bitmap);
  int SelectObject(const Region& region) { return SelectClipRgn(&region); }
  Pen SelectStockPen(int which) { return SelectObject(GetStockPen(which)); }
  Brush SelectStockBrush(int which) { return SelectObject(GetStockBrush(which)); }

  const Pen& GetCurrentPen() const { return state_.pen; }
  const Brush& GetCurrentBrush() const { return state_.brush; }
  const Font& GetCurrentFont() const { return state_.font; }
  const Bitmap& GetCurrentBitmap() const { return bitmap_; }

  // Palettes: the selected palette resolves PALETTEINDEX colours and
  // DIB_PAL_COLORS tables. Realising changes nothing on the true-colour
  // display and maps no entry: RealizePalette returns 0.
  Palette SelectPalette(const Palette& palette, bool force_background);
  int RealizePalette() { return 0; }
  const Palette& GetCurrentPalette() const { return state_.palette; }
  // The RGB a colour draws in here (resolving PALETTEINDEX / PALETTERGB).
  COLORREF ResolveColor(COLORREF color) const;
  // True colour: the colour itself (palette index colours resolved).
  COLORREF GetNearestColor(COLORREF color) const { return ResolveColor(color); }

  // ---- Attributes (each setter returns the previous value) -------------
  COLORREF SetTextColor(COLORREF color);
  COLORREF GetTextColor() const { return state_.text_color; }
  COLORREF SetBkColor(COLORREF color);
  COLORREF GetBkColor() const { return state_.bk_color; }
  int SetBkMode(int mode);  // TRANSPARENT, OPAQUE (the default)
  int GetBkMode() const { return state_.bk_mode; }
  int SetROP2(int rop2);    // R2_*; R2_COPYPEN by default
  int GetROP2() const { return state_.rop2; }
  int SetPolyFillMode(int mode);  // ALTERNATE (default), WINDING
  int GetPolyFillMode() const { return state_.poly_fill_mode; }
  int SetStretchBltMode(int mode);  // BLACKONWHITE (default) .. HALFTONE
  int GetStretchBltMode() const { return state_.stretch_mode; }
  unsigned SetTextAlign(unsigned align);  // TA_*; TA_TOP | TA_LEFT by default
  unsigned GetTextAlign() const { return state_.text_align; }
  Point SetBrushOrg(int x, int y);  // device pixels
  Point GetBrushOrg() const { return state_.brush_org; }

  // ---- Mapping ----------------------------------------------------------
  // device = (logical - window origin) * viewport extent / window extent
  //          + viewport origin, per axis, rounded to the nearest pixel.
  // MM_TEXT ignores the extents; MM_ISOTROPIC keeps units square by
  // shrinking a viewport extent; the metric and English modes fix the
  // extents from the device's pixels per inch with y upwards.
  int SetMapMode(int mode);
  int GetMapMode() const { return state_.map_mode; }
  Point SetWindowOrg(int x, int y);
  Point GetWindowOrg() const { return state_.window_org; }
  Size SetWindowExt(int cx, int cy);  // ignored (and returns the old) unless anisotropic or isotropic
  Size GetWindowExt() const { return state_.window_ext; }
  Point SetViewportOrg(int x, int y);
  Point GetViewportOrg() const { return state_.viewport_org; }
  Size SetViewportExt(int cx, int cy);
  Size GetViewportExt() const { return state_.viewport_ext; }
  Point OffsetWindowOrg(int dx, int dy);
  Point OffsetViewportOrg(int dx, int dy);
  Size ScaleWindowExt(int x_num, int x_denom, int y_num, int y_denom);
  Size ScaleViewportExt(int x_num, int x_denom, int y_num, int y_denom);
  void LPtoDP(Point* points, int count) const;
  void DPtoLP(Point* points, int count) const;
  Point LPtoDP(Point p) const;
  Point DPtoLP(Point p) const;

  // ---- Clipping (regions in device pixels, rectangles in logical units) --
  // Results are NULLREGION, SIMPLEREGION, COMPLEXREGION (ERROR for none).
  // SelectClipRgn copies the region; a null pointer removes the clip.
  int SelectClipRgn(const Region* region);
  int IntersectClipRect(int left, int top, int right, int bottom);
  int ExcludeClipRect(int left, int top, int right, int bottom);
  int OffsetClipRgn(int dx, int dy);  // logical units
  // The bounds of the visible area (clip region and image) in logical units.
  int GetClipBox(Rect* rect) const;
  // 1 and the region when a clip region is selected, 0 when none.
  int GetClipRgn(Region* region) const;
  bool PtVisible(int x, int y) const;
  bool RectVisible(const Rect& rect) const;

  // ---- State ------------------------------------------------------------
  // Saves everything above (objects, attributes, mapping, clip, current
  // position); returns the new depth, starting at 1.
  int SaveDC();
  // A positive level restores that SaveDC's state; -1 the last one, -n the
  // n-th from the top. False when there is no such state.
  bool RestoreDC(int level);

  // ---- Lines and shapes (pen outlines, brush fills, the ROP2) ---------
  Point MoveTo(int x, int y);  // returns the old current position
  Point GetCurrentPosition() const { return state_.current; }
  // What a caller keeps of a line or mark it draws again and again (a map's
  // road legs and their dots at every repaint of one view), so that the
  // next drawing of the same shape finds its pixels without looking them
  // up. Zeroed, it holds nothing.
  struct StampMemo {
    const void* cache = nullptr;
    const void* stamp = nullptr;
    uint64_t generation = 0;
  };
  // Draws from the current position, leaving out the last pixel; moves it.
  bool LineTo(int x, int y, StampMemo* memo = nullptr);
  bool Polyline(const Point* points, int count);
  bool PolyPolyline(const Point* points, const int* counts, int polylines);
  // Filled with the brush by the poly fill mode, then outlined.
  bool Polygon(const Point* points, int count);
  bool PolyPolygon(const Point* points, const int* counts, int polygons);
  // Box shapes: the outline runs inside [left, right - 1] x [top, bottom - 1].
  bool Rectangle(int left, int top, int right, int bottom, StampMemo* memo = nullptr);
  bool RoundRect(int left, int top, int right, int bottom, int ellipse_w, int ellipse_h);
  bool Ellipse(int left, int top, int right, int bottom, StampMemo* memo = nullptr);
  // Counter-clockwise from the radial through (xs, ys) to the one through (xe, ye).
  bool Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
  bool Pie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
  bool Chord(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);

  // ---- Fills --------------------------------------------------------------
  // FillRect and FrameRect ignore the ROP2 and the pen, as GDI does.
  void FillRect(const Rect& rect, const Brush& brush);
  void FrameRect(const Rect& rect, const Brush& brush);
  void InvertRect(const Rect& rect);
  // Regions here are in device pixels.
  bool FillRgn(const Region& region, const Brush& brush);
  bool PaintRgn(const Region& region);  // with the selected brush
  bool FrameRgn(const Region& region, const Brush& brush, int width, int height);
  bool InvertRgn(const Region& region);
  COLORREF SetPixel(int x, int y, COLORREF color);
  COLORREF GetPixel(int x, int y) const;  // CLR_INVALID outside the image or clip
  // Fills with the selected brush from (x, y): FLOODFILLBORDER up to pixels
  // of `color`, FLOODFILLSURFACE over the connected pixels of `color`.
  bool ExtFloodFill(int x, int y, COLORREF color, int type);
  bool FloodFill(int x, int y, COLORREF color) { return ExtFloodFill(x, y, color, FLOODFILLBORDER); }

  // ---- Text (cp1252), with the selected font's escapement -------------
  // The reference point is placed by the text alignment; the text colour
  // draws the glyphs and, in OPAQUE mode, the background colour fills the
  // text's cell. The ROP2 does not apply to text.
  bool TextOut(int x, int y, std::string_view text);
  // ETO_OPAQUE fills `rect` with the background colour first; ETO_CLIPPED
  // clips the text to it. `dx` (may be null) gives each character's advance.
  bool ExtTextOut(int x, int y, unsigned options, const Rect* rect, std::string_view text, const int* dx = nullptr);
  // Single-line or word-broken text in a rectangle; returns the text height.
  // DT_CALCRECT only measures and sets rect's right and bottom.
  int DrawText(std::string_view text, Rect* rect, unsigned format);
  // Extent of the text in logical units, unrotated.
  Size GetTextExtent(std::string_view text) const;
  bool GetTextMetrics(TextMetrics* metrics) const;

  // ---- Block transfers (logical coordinates, any ternary ROP) ----------
  // The source is another context's image (it may be this one). Shrinking
  // follows the stretch mode; a negative width or height mirrors.
  bool BitBlt(int x, int y, int width, int height, DeviceContext* src, int xsrc, int ysrc, DWORD rop);
  bool StretchBlt(int x, int y, int width, int height, DeviceContext* src, int xsrc, int ysrc, int wsrc,
                  int hsrc, DWORD rop);
  // Pattern (selected brush) and destination only: PATCOPY, PATINVERT,
  // DSTINVERT, BLACKNESS, WHITENESS...
  bool PatBlt(int x, int y, int width, int height, DWORD rop);
  // The source rectangle of a packed DIB; ysrc counts from the DIB's bottom
  // row (so the top row of the rectangle is height - ysrc - hsrc).
  // Returns the number of scan lines (the DIB's height), 0 on failure.
  int StretchDIBits(int x, int y, int width, int height, int xsrc, int ysrc, int wsrc, int hsrc,
                    const uint8_t* dib, size_t size, int usage, DWORD rop);
  int StretchDIBits(int x, int y, int width, int height, int xsrc, int ysrc, int wsrc, int hsrc,
                    const std::vector<uint8_t>& dib, int usage, DWORD rop) {
    return StretchDIBits(x, y, width, height, xsrc, ysrc, wsrc, hsrc, dib.data(), dib.size(), usage, rop);
  }
  // Copies unstretched: (xsrc, ysrc) from the DIB's bottom-left corner; the
  // block holds rows start_scan .. start_scan + num_scans - 1 (bottom-up
  // numbering) of a bitmap whose header gives the full size. Returns the
  // lines drawn, 0 on failure.
  int SetDIBitsToDevice(int x, int y, int width, int height, int xsrc, int ysrc, int start_scan, int num_scans,
                        const uint8_t* dib, size_t size, int usage);

 private:
  struct State {
    Pen pen;
    Brush brush;
    Font font;
    Palette palette;
    COLORREF text_color = 0;
    COLORREF bk_color = RGB(255, 255, 255);
    int bk_mode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int poly_fill_mode = ALTERNATE;
    int stretch_mode = BLACKONWHITE;
    unsigned text_align = TA_TOP | TA_LEFT;
    Point brush_org;
    int map_mode = MM_TEXT;
    Point window_org;
    Size window_ext{1, 1};
    Point viewport_org;
    Size viewport_ext{1, 1};
    bool has_clip = false;
    QRegion clip;  // device pixels, when has_clip
    Point current;
  };

  class Impl;
  friend class Impl;

  QPainter* Painter();
  void SetTarget(QImage* image);
  void ApplyClip(QPainter* p) const;
  QRegion VisibleRegion() const;

  QImage* target_ = nullptr;
  Bitmap bitmap_;           // memory contexts: the selected bitmap
  QImage default_surface_;  // memory contexts: the 1 x 1 default
  bool memory_ = false;
  DeviceCaps caps_;
  State state_;
  std::vector<State> saved_;
  std::unique_ptr<QPainter> painter_;
  mutable bool clip_dirty_ = true;  // the painter's clip lags state_.clip
  mutable std::optional<LogFont> font_cache_key_;  // device-scaled LOGFONT of font_cache_
  mutable QFont font_cache_;
  // The painter pen of the last solid outline, reused while its colour and
  // width stay: the painter then sees the same pen and sets nothing up.
  mutable std::optional<std::pair<QRgb, int>> outline_pen_key_;
  mutable QPen outline_pen_;
};

}  // namespace tebin::gdi
