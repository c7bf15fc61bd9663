/*
 * Gives a GDI-style device context over a QImage: it holds the drawing attributes, maps logical to
 * device coordinates and tracks the clip. Painter opens a QPainter when one is first needed, and
 * Flush ends it, which has to happen before the target image changes. The clip is held in device
 * pixels; a change only sets clip_dirty_, and ApplyClip later passes it to the painter. Setters
 * return the previous value so that callers can put it back, while SaveDC and RestoreDC keep whole
 * copies of the state on a stack.
 */
#include "tebin/gdi/device_context.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/gdi/device_context_impl.h"

namespace tebin::gdi {

namespace internal {

// Takes corners in either order, with the right and bottom edges excluded: x from 10 to 2 becomes
// left 2, width 8. Mappings that flip an axis produce such swapped corners.
QRect NormRect(int x0, int y0, int x1, int y1) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  return QRect(x0, y0, x1 - x0, y1 - y0);
}

QPainter::CompositionMode Rop2Mode(int rop2) {
  switch (rop2) {
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    // Modes without a case of their own, R2_COPYPEN among them, paint as plain source-over.
    default: return QPainter::CompositionMode_SourceOver;
  }
}

namespace {

// A set bit of the 8 x 8 hatch tiles is a line pixel.
bool HatchBit(int hatch, int x, int y) {
  switch (hatch) {
    case HS_HORIZONTAL: return y == 0;
    case HS_VERTICAL: return x == 0;
    // Rows count downwards, so x == y falls to the right and x + y == 7 rises to the right.
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 0 || y == 0;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
  }
}

}  // namespace

// Without bg the gaps are written as 0, fully transparent, and Blit skips such pixels; that is why
// the tile needs a format with alpha. fg and bg are stored as given, so they must carry their own
// opaque alpha.
QImage HatchTile(int hatch, QRgb fg, std::optional<QRgb> bg) {
  QImage tile(8, 8, QImage::Format_ARGB32);
  for (int y = 0; y < 8; ++y) {
    auto* row = reinterpret_cast<QRgb*>(tile.scanLine(y));
    for (int x = 0; x < 8; ++x) row[x] = HatchBit(hatch, x, y) ? fg : (bg ? *bg : 0u);
  }
  return tile;
}

// Lengths alternate between dash and gap, and Qt wants an even number of them. PS_DASH, PS_DASHDOT
// and PS_DASHDOTDOT each repeat after 24 units, PS_DOT after 6. Other styles get an empty list.
QVector<qreal> DashPattern(int style) {
  switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
  }
}

}  // namespace internal

namespace {

// Returns a reference to the one stored value, so SetDisplayCaps can assign through it; it is
// empty until then.
std::optional<DeviceCaps>& DisplayOverride() {
  static std::optional<DeviceCaps> caps;
  return caps;
}

// Rounds to nearest, halves away from zero, the same on both sides of the origin: 7 / -2 becomes
// -7 / 2 and gives -4. The divisor may be negative, as viewport heights are in the metric modes,
// but must not be zero.
int64_t RoundDiv(int64_t num, int64_t den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}

}  // namespace

// ---- Display ---------------------------------------------------------------

DeviceCaps DeviceCaps::Display() {
  if (DisplayOverride()) return *DisplayOverride();
  DeviceCaps caps;
  // Without a GUI application or a screen, the defaults of DeviceCaps stand.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (QScreen* screen = app->primaryScreen()) {
      caps.horz_res = screen->size().width();
      caps.vert_res = screen->size().height();
      // At least 1, because the size in millimetres is divided by it below.
      caps.logpixels_x = std::max(1, static_cast<int>(std::lround(screen->logicalDotsPerInchX())));
      caps.logpixels_y = std::max(1, static_cast<int>(std::lround(screen->logicalDotsPerInchY())));
    }
  }
  // Worked out from pixels and dots per inch, so that the three figures agree: 1920 pixels at 96
  // dpi give 508 mm.
  caps.horz_size_mm = static_cast<int>(caps.horz_res * 25.4 / caps.logpixels_x + 0.5);
  caps.vert_size_mm = static_cast<int>(caps.vert_res * 25.4 / caps.logpixels_y + 0.5);
  return caps;
}

// Once set, the override is what Display() returns, and the Qt screen is no longer asked.
void SetDisplayCaps(const DeviceCaps& caps) { DisplayOverride() = caps; }

// Reports no palette entries and leaves the buffer untouched, in line with the SIZEPALETTE answer
// of 0.
int GetSystemPaletteEntries(int, int, PaletteEntry*) { return 0; }

// ---- Construction ------------------------------------------------------------

DeviceContext::DeviceContext(QImage* target, const DeviceCaps& caps) : target_(target), caps_(caps) {}

// A memory context starts on a black surface of one pixel, so there is a valid target before a
// bitmap is selected. target_ then points at a member of this same object.
DeviceContext::DeviceContext() : memory_(true), caps_(DeviceCaps::Display()) {
  default_surface_ = QImage(1, 1, QImage::Format_RGB32);
  default_surface_.fill(qRgb(0, 0, 0));
  target_ = &default_surface_;
}

// The painter has to end while the image it paints on still exists.
DeviceContext::~DeviceContext() { Flush(); }

// Ends the painter so that the image can be replaced or its pixels touched directly. The
// attributes live in state_ and survive; the next Painter() call starts a new painter.
void DeviceContext::Flush() {
  if (painter_) {
    if (painter_->isActive()) painter_->end();
    painter_.reset();
  }
}

QPainter* DeviceContext::Painter() {
  // Callers must expect null: there may be no image, or Qt may refuse to begin on it.
  if (target_ == nullptr || target_->isNull()) return nullptr;
  if (!painter_) {
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(target_)) {
      painter_.reset();
      return nullptr;
    }
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, false);
    // A new painter knows nothing of the clip, so it has to be applied again even if state_ has
    // not changed.
    clip_dirty_ = true;
  }
  return painter_.get();
}

void DeviceContext::SetTarget(QImage* image) {
  // Must come first, as the open painter is still bound to the old image.
  Flush();
  target_ = image;
  clip_dirty_ = true;
}

void DeviceContext::ApplyClip(QPainter* p) const {
  // Setting a clip region on each drawing call would be wasted work, so this acts only after a
  // change. Call it on the painter that Painter() returned, since opening one raises the flag.
  if (!clip_dirty_) return;
  if (state_.has_clip) {
    p->setClipRegion(state_.clip);
  } else {
    p->setClipping(false);
  }
  clip_dirty_ = false;
}

// The clip may reach beyond the image, so it is cut to the image here; with no target the region
// is empty.
QRegion DeviceContext::VisibleRegion() const {
  QRegion all(target_ != nullptr ? target_->rect() : QRect());
  return state_.has_clip ? all.intersected(state_.clip) : all;
}

int DeviceContext::GetDeviceCaps(int index) const {
  switch (index) {
    case TECHNOLOGY: return caps_.technology;
    case HORZSIZE: return caps_.horz_size_mm;
    case VERTSIZE: return caps_.vert_size_mm;
    case HORZRES: return caps_.horz_res;
    case VERTRES: return caps_.vert_res;
    case BITSPIXEL: return caps_.bits_pixel;
    case PLANES: return caps_.planes;
    // GDI answers -1 for devices with more than 8 bits per pixel.
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX: return caps_.logpixels_x;
    case LOGPIXELSY: return caps_.logpixels_y;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    default: return 0;
  }
}

// ---- Objects -----------------------------------------------------------------

Pen DeviceContext::SelectObject(const Pen& pen) {
  Pen old = state_.pen;
  state_.pen = pen;
  return old;
}

Brush DeviceContext::SelectObject(const Brush& brush) {
  Brush old = state_.brush;
  state_.brush = brush;
  return old;
}

Font DeviceContext::SelectObject(const Font& font) {
  Font old = state_.font;
  state_.font = font;
  return old;
}

Bitmap DeviceContext::SelectObject(const Bitmap& bitmap) {
  // Only a memory context can change its bitmap; others ignore the call and return a null Bitmap.
  if (!memory_) return Bitmap();
  Bitmap old = bitmap_;
  bitmap_ = bitmap;
  // Selecting a null bitmap leads back to the one-pixel surface, so the context is never left
  // without a target by this call.
  SetTarget(bitmap.IsNull() ? &default_surface_ : bitmap.image());
  return old;
}

Palette DeviceContext::SelectPalette(const Palette& palette, bool) {
  Palette old = state_.palette;
  state_.palette = palette;
  return old;
}

COLORREF DeviceContext::ResolveColor(COLORREF color) const {
  // The top byte tells the kind of colour. With 0x01 the low 16 bits are a palette index, so
  // 0x01000005 is entry 5; otherwise the byte is dropped and 0x02112233 becomes 0x00112233.
  switch (color >> 24) {
    case 0x01: return state_.palette.EntryColor(static_cast<int>(color & 0xFFFF));
    default: return color & 0x00FFFFFF;
  }
}

// ---- Attributes ----------------------------------------------------------------

COLORREF DeviceContext::SetTextColor(COLORREF color) { return std::exchange(state_.text_color, color); }
COLORREF DeviceContext::SetBkColor(COLORREF color) { return std::exchange(state_.bk_color, color); }
int DeviceContext::SetBkMode(int mode) {
  // An unknown mode changes nothing and returns 0, which is not a valid mode, so callers can tell
  // failure from a previous value.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return std::exchange(state_.bk_mode, mode);
}
int DeviceContext::SetROP2(int rop2) {
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  return std::exchange(state_.rop2, rop2);
}
int DeviceContext::SetPolyFillMode(int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return std::exchange(state_.poly_fill_mode, mode);
}
int DeviceContext::SetStretchBltMode(int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return std::exchange(state_.stretch_mode, mode);
}
unsigned DeviceContext::SetTextAlign(unsigned align) { return std::exchange(state_.text_align, align); }
Point DeviceContext::SetBrushOrg(int x, int y) { return std::exchange(state_.brush_org, Point{x, y}); }

// ---- Mapping --------------------------------------------------------------------

int DeviceContext::SetMapMode(int mode) {
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  int old = state_.map_mode;
  state_.map_mode = mode;
  // Sets one inch in logical units against one inch in pixels. The negative height makes y grow
  // upwards: in MM_LOMETRIC at 96 dpi, y = 254 lies 96 pixels above the origin.
  auto fixed = [this](int units_per_inch) {
    state_.window_ext = {units_per_inch, units_per_inch};
    state_.viewport_ext = {caps_.logpixels_x, -caps_.logpixels_y};
  };
  switch (mode) {
    case MM_TEXT:
      state_.window_ext = {1, 1};
      state_.viewport_ext = {1, 1};
      break;
    case MM_LOMETRIC: fixed(254); break;
    case MM_HIMETRIC: fixed(2540); break;
    case MM_LOENGLISH: fixed(100); break;
    case MM_HIENGLISH: fixed(1000); break;
    case MM_TWIPS: fixed(1440); break;
    case MM_ISOTROPIC:
      Impl::FixIsotropic(*this);
      break;
    // MM_ANISOTROPIC keeps the extents of the mode before it until the caller sets others.
    default:
      break;
  }
  // A font sized under the old mapping must not be reused under the new one.
  font_cache_key_.reset();
  return old;
}

Point DeviceContext::SetWindowOrg(int x, int y) { return std::exchange(state_.window_org, Point{x, y}); }
Point DeviceContext::SetViewportOrg(int x, int y) { return std::exchange(state_.viewport_org, Point{x, y}); }

Size DeviceContext::SetWindowExt(int cx, int cy) {
  Size old = state_.window_ext;
  // Extents can be set only in the two free modes. Zero is refused because the conversions divide
  // by the extents; the old value is returned either way, so it does not show a refusal.
  if ((state_.map_mode != MM_ANISOTROPIC && state_.map_mode != MM_ISOTROPIC) || cx == 0 || cy == 0) return old;
  state_.window_ext = {cx, cy};
  Impl::FixIsotropic(*this);
  return old;
}

Size DeviceContext::SetViewportExt(int cx, int cy) {
  Size old = state_.viewport_ext;
  if ((state_.map_mode != MM_ANISOTROPIC && state_.map_mode != MM_ISOTROPIC) || cx == 0 || cy == 0) return old;
  state_.viewport_ext = {cx, cy};
  Impl::FixIsotropic(*this);
  return old;
}

Point DeviceContext::OffsetWindowOrg(int dx, int dy) {
  Point old = state_.window_org;
  state_.window_org = {old.x + dx, old.y + dy};
  return old;
}

Point DeviceContext::OffsetViewportOrg(int dx, int dy) {
  Point old = state_.viewport_org;
  state_.viewport_org = {old.x + dx, old.y + dy};
  return old;
}

// Multiplies before dividing, in 64 bits, and drops the fraction. A result of 0, such as 1 * 1 /
// 2, is refused by SetWindowExt and leaves the extent as it was, as do the fixed modes.
Size DeviceContext::ScaleWindowExt(int xn, int xd, int yn, int yd) {
  Size old = state_.window_ext;
  if (xd == 0 || yd == 0) return old;
  SetWindowExt(static_cast<int>(static_cast<int64_t>(old.cx) * xn / xd),
               static_cast<int>(static_cast<int64_t>(old.cy) * yn / yd));
  return old;
}

Size DeviceContext::ScaleViewportExt(int xn, int xd, int yn, int yd) {
  Size old = state_.viewport_ext;
  if (xd == 0 || yd == 0) return old;
  SetViewportExt(static_cast<int>(static_cast<int64_t>(old.cx) * xn / xd),
                 static_cast<int>(static_cast<int64_t>(old.cy) * yn / yd));
  return old;
}

Point DeviceContext::LPtoDP(Point p) const {
  const State& s = state_;
  // MM_TEXT is one unit to a pixel, so only the origins count and no division is needed.
  if (s.map_mode == MM_TEXT) return {p.x - s.window_org.x + s.viewport_org.x, p.y - s.window_org.y + s.viewport_org.y};
  // Scales the distance from the window origin, then adds the viewport origin. In MM_LOENGLISH at
  // 96 dpi with both origins at zero, (50, 50) becomes (48, -48).
  int64_t x = RoundDiv(static_cast<int64_t>(p.x - s.window_org.x) * s.viewport_ext.cx, s.window_ext.cx);
  int64_t y = RoundDiv(static_cast<int64_t>(p.y - s.window_org.y) * s.viewport_ext.cy, s.window_ext.cy);
  return {static_cast<int32_t>(x + s.viewport_org.x), static_cast<int32_t>(y + s.viewport_org.y)};
}

// The inverse of LPtoDP, but for rounding: in MM_LOMETRIC at 96 dpi, logical 1 falls on pixel 0
// and comes back as 0.
Point DeviceContext::DPtoLP(Point p) const {
  const State& s = state_;
  if (s.map_mode == MM_TEXT) return {p.x - s.viewport_org.x + s.window_org.x, p.y - s.viewport_org.y + s.window_org.y};
  int64_t x = RoundDiv(static_cast<int64_t>(p.x - s.viewport_org.x) * s.window_ext.cx, s.viewport_ext.cx);
  int64_t y = RoundDiv(static_cast<int64_t>(p.y - s.viewport_org.y) * s.window_ext.cy, s.viewport_ext.cy);
  return {static_cast<int32_t>(x + s.window_org.x), static_cast<int32_t>(y + s.window_org.y)};
}

void DeviceContext::LPtoDP(Point* points, int count) const {
  for (int i = 0; i < count; ++i) points[i] = LPtoDP(points[i]);
}

void DeviceContext::DPtoLP(Point* points, int count) const {
  for (int i = 0; i < count; ++i) points[i] = DPtoLP(points[i]);
}

// ---- Clipping ---------------------------------------------------------------------

int DeviceContext::SelectClipRgn(const Region* region) {
  // The region is taken in device pixels and is not mapped, unlike the rectangles of
  // IntersectClipRect and ExcludeClipRect. Null removes the clip, so the whole target is drawable
  // again.
  if (region == nullptr) {
    state_.has_clip = false;
    state_.clip = QRegion();
    clip_dirty_ = true;
  } else {
    Impl::SetClip(*this, region->qregion());
  }
  return Impl::ClipKind(*this);
}

int DeviceContext::IntersectClipRect(int left, int top, int right, int bottom) {
  QRect r = Impl::LogicalToDeviceRect(*this, left, top, right, bottom);
  // Starting from VisibleRegion makes this work without a clip too: the whole image then stands in
  // for it.
  Impl::SetClip(*this, VisibleRegion().intersected(r));
  return Impl::ClipKind(*this);
}

int DeviceContext::ExcludeClipRect(int left, int top, int right, int bottom) {
  QRect r = Impl::LogicalToDeviceRect(*this, left, top, right, bottom);
  Impl::SetClip(*this, VisibleRegion().subtracted(r));
  return Impl::ClipKind(*this);
}

int DeviceContext::OffsetClipRgn(int dx, int dy) {
  if (state_.has_clip) {
    // The offset is logical, so two points are mapped and subtracted, which cancels the origins.
    // In MM_LOENGLISH at 96 dpi, (100, 100) moves the clip by (96, -96).
    Point a = LPtoDP(Point{0, 0});
    Point b = LPtoDP(Point{dx, dy});
    state_.clip.translate(b.x - a.x, b.y - a.y);
    clip_dirty_ = true;
  }
  return Impl::ClipKind(*this);
}

int DeviceContext::GetClipBox(Rect* rect) const {
  // A clip of one rectangle, the usual case (a repaint's stale part), needs
  // no region arithmetic: the overlays ask for the box once per segment.
  int kind = 0;
  QRect r;
  // An empty clip has no rectangles and also comes this way; the intersection is then empty and
  // gives NULLREGION.
  if (!state_.has_clip || state_.clip.rectCount() <= 1) {
    r = target_ != nullptr ? target_->rect() : QRect();
    if (state_.has_clip) r &= state_.clip.boundingRect();
    kind = r.isEmpty() ? NULLREGION : SIMPLEREGION;
  } else {
    r = VisibleRegion().boundingRect();
    kind = Impl::ClipKind(*this);
  }
  Point a = DPtoLP(Point{r.left(), r.top()});
  // Adds the width and height because QRect's right() and bottom() are one less than the excluded
  // edge that a Rect holds.
  Point b = DPtoLP(Point{r.left() + r.width(), r.top() + r.height()});
  // A mapping with y upwards swaps top and bottom, so the corners are put in order again.
  QRect n = internal::NormRect(a.x, a.y, b.x, b.y);
  *rect = r.isEmpty() ? Rect{} : Rect{n.left(), n.top(), n.left() + n.width(), n.top() + n.height()};
  return kind;
}

int DeviceContext::GetClipRgn(Region* region) const {
  // Without a clip the caller's region is left as it was, and the 0 says so.
  if (!state_.has_clip) return 0;
  *region = Region(state_.clip);
  return 1;
}

bool DeviceContext::PtVisible(int x, int y) const {
  Point d = LPtoDP(Point{x, y});
  return VisibleRegion().contains(QPoint(d.x, d.y));
}

bool DeviceContext::RectVisible(const Rect& rect) const {
  return VisibleRegion().intersects(Impl::DeviceBox(*this, rect.left, rect.top, rect.right, rect.bottom));
}

// ---- State ----------------------------------------------------------------------------

int DeviceContext::SaveDC() {
  // Saves state_ alone: the target image and the selected bitmap are not part of it. Levels count
  // from 1.
  saved_.push_back(state_);
  return static_cast<int>(saved_.size());
}

bool DeviceContext::RestoreDC(int level) {
  const int depth = static_cast<int>(saved_.size());
  // A negative level counts back from the newest: with three saved, -1 means level 3 and -3 means
  // level 1.
  int target = level < 0 ? depth + level + 1 : level;  // the SaveDC level to go back to
  if (level == 0 || target < 1 || target > depth) return false;
  state_ = saved_[static_cast<size_t>(target - 1)];
  // Drops the restored level and those above it, so going back to level 2 of 3 leaves one saved
  // state. The copy above has to come first.
  saved_.resize(static_cast<size_t>(target - 1));
  // The restored state may differ in clip, mapping and font, so neither the painter's clip nor the
  // cached font key can be kept.
  clip_dirty_ = true;
  font_cache_key_.reset();
  return true;
}


}  // namespace tebin::gdi
