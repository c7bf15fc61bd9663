#include "tebin/gdi/device_context.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/gdi/blit_internal.h"
#include "platform/gdi/shape_stamps.h"
#include "tebin/gdi/dib.h"
#include "tebin/gdi/text.h"

namespace tebin::gdi {

namespace {

std::optional<DeviceCaps>& DisplayOverride() {
  static std::optional<DeviceCaps> caps;
  return caps;
}

bool HaveGuiApp() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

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
    default: return QPainter::CompositionMode_SourceOver;
  }
}

// The 8 x 8 hatch tiles; a set bit is a line pixel.
bool HatchBit(int hatch, int x, int y) {
  switch (hatch) {
    case HS_HORIZONTAL: return y == 0;
    case HS_VERTICAL: return x == 0;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 0 || y == 0;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
  }
}

QImage HatchTile(int hatch, QRgb fg, std::optional<QRgb> bg) {
  QImage tile(8, 8, QImage::Format_ARGB32);
  for (int y = 0; y < 8; ++y) {
    auto* row = reinterpret_cast<QRgb*>(tile.scanLine(y));
    for (int x = 0; x < 8; ++x) row[x] = HatchBit(hatch, x, y) ? fg : (bg ? *bg : 0u);
  }
  return tile;
}

// Dash patterns of one-pixel pens, in pixels.
QVector<qreal> DashPattern(int style) {
  switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
  }
}

// Kinds of stamped shapes.
constexpr int kStampRectangle = 1;
constexpr int kStampEllipse = 2;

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
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (QScreen* screen = app->primaryScreen()) {
      caps.horz_res = screen->size().width();
      caps.vert_res = screen->size().height();
      caps.logpixels_x = std::max(1, static_cast<int>(std::lround(screen->logicalDotsPerInchX())));
      caps.logpixels_y = std::max(1, static_cast<int>(std::lround(screen->logicalDotsPerInchY())));
    }
  }
  caps.horz_size_mm = static_cast<int>(caps.horz_res * 25.4 / caps.logpixels_x + 0.5);
  caps.vert_size_mm = static_cast<int>(caps.vert_res * 25.4 / caps.logpixels_y + 0.5);
  return caps;
}

void SetDisplayCaps(const DeviceCaps& caps) { DisplayOverride() = caps; }

int GetSystemPaletteEntries(int, int, PaletteEntry*) { return 0; }

// ---- Helpers with access to the context --------------------------------------

class DeviceContext::Impl {
 public:
  // Direct pixel work needs the 32-bit formats the context requires; any
  // other target is left alone.
  static bool Pixels32(const DeviceContext& dc) {
    return dc.target_ != nullptr && !dc.target_->isNull() && dc.target_->depth() == 32;
  }

  // Device-space scale of the mapping, per axis (signed).
  static double ScaleX(const DeviceContext& dc) {
    if (dc.state_.map_mode == MM_TEXT) return 1.0;
    return static_cast<double>(dc.state_.viewport_ext.cx) / dc.state_.window_ext.cx;
  }
  static double ScaleY(const DeviceContext& dc) {
    if (dc.state_.map_mode == MM_TEXT) return 1.0;
    return static_cast<double>(dc.state_.viewport_ext.cy) / dc.state_.window_ext.cy;
  }

  static QColor Color(const DeviceContext& dc, COLORREF c) {
    return QColor::fromRgb(ToQRgb(dc.ResolveColor(c)));
  }

  static QPolygon DevicePolygon(const DeviceContext& dc, const Point* pts, int n) {
    QPolygon poly(n);
    for (int i = 0; i < n; ++i) {
      Point d = dc.LPtoDP(pts[i]);
      poly.setPoint(i, d.x, d.y);
    }
    return poly;
  }

  static QRect DeviceBox(const DeviceContext& dc, int l, int t, int r, int b) {
    Point a = dc.LPtoDP(Point{l, t});
    Point c = dc.LPtoDP(Point{r, b});
    return NormRect(a.x, a.y, c.x, c.y);
  }

  // Device width of the selected pen; 1 for cosmetic pens.
  static int PenWidth(const DeviceContext& dc, const Pen& pen) {
    if (pen.width() <= 1) return 1;
    int w = static_cast<int>(std::lround(pen.width() * std::fabs(ScaleX(dc))));
    return std::max(1, w);
  }

  static QBrush MakeBrush(const DeviceContext& dc, const Brush& brush) {
    switch (brush.style()) {
      case BS_NULL:
        return Qt::NoBrush;
      case BS_SOLID:
        return QBrush(Color(dc, brush.color()));
      case BS_HATCHED: {
        std::optional<QRgb> bg;
        if (dc.state_.bk_mode == OPAQUE) bg = Color(dc, dc.state_.bk_color).rgb();
        return QBrush(HatchTile(brush.hatch(), Color(dc, brush.color()).rgb(), bg));
      }
      default:
        if (brush.pattern().isNull()) return Qt::NoBrush;
        return QBrush(brush.pattern());
    }
  }

  static internal::PatternSource MakePattern(const DeviceContext& dc, const Brush& brush) {
    internal::PatternSource p;
    p.org_x = dc.state_.brush_org.x;
    p.org_y = dc.state_.brush_org.y;
    switch (brush.style()) {
      case BS_NULL:
        break;
      case BS_SOLID:
        p.kind = internal::PatternSource::kSolid;
        p.solid = Color(dc, brush.color()).rgb();
        break;
      case BS_HATCHED: {
        std::optional<QRgb> bg;
        if (dc.state_.bk_mode == OPAQUE) bg = Color(dc, dc.state_.bk_color).rgb();
        p.kind = internal::PatternSource::kTile;
        p.tile = HatchTile(brush.hatch(), Color(dc, brush.color()).rgb(), bg);
        break;
      }
      default:
        if (!brush.pattern().isNull()) {
          p.kind = internal::PatternSource::kTile;
          p.tile = brush.pattern().convertToFormat(QImage::Format_ARGB32);
        }
        break;
    }
    return p;
  }

  // Sets the painter for one drawing call: clip, composition by the ROP2.
  // Null when nothing is to be drawn (R2_NOP, no painter).
  static QPainter* Begin(DeviceContext& dc) {
    if (dc.state_.rop2 == R2_NOP) return nullptr;
    QPainter* p = dc.Painter();
    if (p == nullptr) return nullptr;
    dc.ApplyClip(p);
    p->setCompositionMode(Rop2Mode(dc.state_.rop2));
    // Setting even the same origin makes the painter set its brush up again.
    const QPoint origin(dc.state_.brush_org.x, dc.state_.brush_org.y);
    if (p->brushOrigin() != origin) p->setBrushOrigin(origin);
    return p;
  }

  // The ROP2 colour overrides of R2_BLACK and R2_WHITE.
  static QColor RopColor(const DeviceContext& dc, const QColor& c) {
    if (dc.state_.rop2 == R2_BLACK) return Qt::black;
    if (dc.state_.rop2 == R2_WHITE) return Qt::white;
    return c;
  }
  static QBrush RopBrush(const DeviceContext& dc, const QBrush& b) {
    if (b.style() == Qt::NoBrush) return b;
    if (dc.state_.rop2 == R2_BLACK) return QBrush(Qt::black);
    if (dc.state_.rop2 == R2_WHITE) return QBrush(Qt::white);
    return b;
  }

  // Draws a shape: fill with the brush (when `fill`), then the pen outline
  // (dashes over an opaque background colour for one-pixel styled pens).
  // `draw` issues the shape with the painter's current pen and brush;
  // its argument tells whether the outline is being drawn.
  template <typename DrawFn>
  static bool Shape(DeviceContext& dc, bool fill, DrawFn draw) {
    QPainter* p = Begin(dc);
    if (p == nullptr) return true;
    PaintShape(dc, p, fill, draw);
    return true;
  }

  // Shape's drawing on a painter made ready for it.
  template <typename DrawFn>
  static void PaintShape(const DeviceContext& dc, QPainter* p, bool fill, DrawFn draw) {
    const Pen& pen = dc.state_.pen;
    if (fill) {
      QBrush brush = RopBrush(dc, MakeBrush(dc, dc.state_.brush));
      if (brush.style() != Qt::NoBrush) {
        p->setPen(Qt::NoPen);
        p->setBrush(brush);
        draw(p, false);
      }
    }
    if (pen.IsNull()) return;
    p->setBrush(Qt::NoBrush);
    const int width = PenWidth(dc, pen);
    QColor color = RopColor(dc, Color(dc, pen.color()));
    QVector<qreal> dashes = width == 1 ? DashPattern(pen.style()) : QVector<qreal>();
    if (!dashes.isEmpty() && dc.state_.bk_mode == OPAQUE) {
      // The gaps in the background colour: the complementary pattern.
      QVector<qreal> gaps;
      qreal period = 0;
      for (qreal v : dashes) period += v;
      for (int i = 1; i < dashes.size(); ++i) gaps.push_back(dashes[i]);
      gaps.push_back(dashes[0]);
      QPen gap_pen(RopColor(dc, Color(dc, dc.state_.bk_color)), 0);
      gap_pen.setCosmetic(true);
      gap_pen.setCapStyle(Qt::FlatCap);
      gap_pen.setDashPattern(gaps);
      gap_pen.setDashOffset(period - dashes[0]);
      p->setPen(gap_pen);
      draw(p, true);
    }
    if (dashes.isEmpty()) {
      p->setPen(SolidPen(dc, color, width));
      draw(p, true);
      return;
    }
    QPen qpen(color, 0);
    qpen.setCosmetic(true);
    qpen.setCapStyle(Qt::FlatCap);
    qpen.setJoinStyle(Qt::MiterJoin);
    qpen.setDashPattern(dashes);
    p->setPen(qpen);
    draw(p, true);
  }

  // The painter pen of a solid outline: cosmetic with flat ends at one
  // pixel, round ends and joins when wider.
  static const QPen& SolidPen(const DeviceContext& dc, const QColor& color, int width) {
    const std::pair<QRgb, int> key{color.rgba(), width};
    if (dc.outline_pen_key_ == key) return dc.outline_pen_;
    QPen qpen(color, width == 1 ? 0 : width);
    if (width == 1) {
      qpen.setCosmetic(true);
      qpen.setCapStyle(Qt::FlatCap);
      qpen.setJoinStyle(Qt::MiterJoin);
    } else {
      qpen.setCapStyle(Qt::RoundCap);
      qpen.setJoinStyle(Qt::RoundJoin);
    }
    dc.outline_pen_ = qpen;
    dc.outline_pen_key_ = key;
    return dc.outline_pen_;
  }

  // A small box shape in the plain copy pen and solid colours is drawn from
  // a stamp of its look (shape_stamps.h), made on first use, when it lies
  // wholly inside the visible area; one cut by the clip or the image's edge
  // is drawn by the painter, which clips its outline its own way. `draw(p,
  // outline, box)` issues the shape for a device box as Shape's callback
  // does. False when the shape does not qualify: the caller draws it.
  template <typename BoxDrawFn>
  static bool StampShape(DeviceContext& dc, int kind, const QRect& box, BoxDrawFn draw) {
    using internal::ShapeStampCache;
    const Pen& pen = dc.state_.pen;
    const Brush& brush = dc.state_.brush;
    if (dc.state_.rop2 != R2_COPYPEN || !Pixels32(dc)) return false;
    if (box.width() > ShapeStampCache::kMaxBox || box.height() > ShapeStampCache::kMaxBox) return false;
    if (brush.style() != BS_NULL && brush.style() != BS_SOLID) return false;
    internal::StampKey key;
    key.kind = kind;
    key.width = box.width();
    key.height = box.height();
    if (!pen.IsNull()) {
      key.pen_width = PenWidth(dc, pen);
      if (key.pen_width > ShapeStampCache::kMaxPen || (key.pen_width == 1 && !DashPattern(pen.style()).isEmpty()))
        return false;
      key.pen = Color(dc, pen.color()).rgb();
    }
    if (brush.style() == BS_SOLID) {
      key.fill = true;
      key.brush = Color(dc, brush.color()).rgb();
    }
    const QRect extent = ShapeStampCache::Extent(box, key.pen_width);
    bool inside = dc.target_->rect().contains(extent);
    if (inside && dc.state_.has_clip) {
      if (!dc.state_.clip.intersects(extent)) return true;  // nothing of it shows
      inside = false;
      for (const QRect& r : dc.state_.clip) {
        if (r.contains(extent)) {
          inside = true;
          break;
        }
      }
    }
    if (!inside) return false;
    // A painter on pixels shared with another image would not see the
    // stamp: the bits would be copied away from under it.
    if (dc.painter_ && !dc.target_->isDetached()) return false;
    ShapeStampCache::SetBinades(extent, &key);
    ShapeStampCache& stamps = ShapeStampCache::ForThisThread();
    const internal::ShapeStamp* stamp = stamps.Find(key);
    if (stamp == nullptr) {
      stamp = stamps.Make(key, box, [&](QPainter* p, const QRect& at) {
        PaintShape(dc, p, true, [&](QPainter* q, bool outline) { draw(q, outline, at); });
      });
      if (stamp == nullptr) return false;
    }
    stamp->Stamp(dc.target_, box.topLeft());
    return true;
  }

  // The QFont of the selected font scaled to device pixels.
  static QFont DeviceFont(const DeviceContext& dc) {
    LogFont log = dc.state_.font.GetLogFont();
    if (log.height != 0) {
      double h = log.height * std::fabs(ScaleY(dc));
      log.height = static_cast<int32_t>(std::lround(h));
      if (log.height == 0) log.height = dc.state_.font.GetLogFont().height < 0 ? -1 : 1;
    }
    if (log.width != 0) log.width = std::max(1, static_cast<int32_t>(std::lround(log.width * std::fabs(ScaleX(dc)))));
    if (dc.font_cache_key_ && *dc.font_cache_key_ == log) return dc.font_cache_;
    dc.font_cache_ = LogFontToQFont(log);
    dc.font_cache_key_ = log;
    return dc.font_cache_;
  }

  // Draws text with its reference point at device `ref`, rotated by the
  // font's escapement; `advances` (device pixels) places each character.
  static double DrawTextAt(DeviceContext& dc, QPoint ref, const QString& text, const std::vector<double>* advances,
                           const QRect* clip) {
    QPainter* p = dc.Painter();
    if (p == nullptr) return 0;
    dc.ApplyClip(p);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    QFont font = DeviceFont(dc);
    QFontMetricsF m(font);
    double width = 0;
    if (advances != nullptr) {
      for (double a : *advances) width += a;
    } else {
      width = m.horizontalAdvance(text);
    }
    const unsigned align = dc.state_.text_align;
    double dx = 0;
    if ((align & TA_CENTER) == TA_CENTER) {
      dx = -width / 2;
    } else if (align & TA_RIGHT) {
      dx = -width;
    }
    double baseline = m.ascent();
    if ((align & TA_BASELINE) == TA_BASELINE) {
      baseline = 0;
    } else if (align & TA_BOTTOM) {
      baseline = -m.descent();
    }
    p->save();
    if (clip != nullptr) p->setClipRect(*clip, Qt::IntersectClip);
    p->translate(ref);
    const double angle = dc.state_.font.GetLogFont().escapement / 10.0;
    if (angle != 0) p->rotate(-angle);
    if (dc.state_.bk_mode == OPAQUE) {
      p->fillRect(QRectF(dx, baseline - m.ascent(), width, m.ascent() + m.descent()),
                  Color(dc, dc.state_.bk_color));
    }
    p->setFont(font);
    p->setPen(Color(dc, dc.state_.text_color));
    if (advances == nullptr) {
      p->drawText(QPointF(dx, baseline), text);
    } else {
      double x = dx;
      for (qsizetype i = 0; i < text.size(); ++i) {
        p->drawText(QPointF(x, baseline), QString(text[i]));
        x += i < static_cast<qsizetype>(advances->size()) ? (*advances)[static_cast<size_t>(i)] : 0;
      }
    }
    p->restore();
    return width;
  }

  static bool DoBlit(DeviceContext& dc, int x, int y, int w, int h, const internal::PixelSource* src, QRect src_rect,
                     bool src_flip_x, bool src_flip_y, DWORD rop) {
    Point a = dc.LPtoDP(Point{x, y});
    Point b = dc.LPtoDP(Point{x + w, y + h});
    internal::BlitRequest rq;
    rq.dest = NormRect(a.x, a.y, b.x, b.y);
    rq.flip_x = (b.x < a.x) != src_flip_x;
    rq.flip_y = (b.y < a.y) != src_flip_y;
    rq.source = src;
    rq.source_rect = src_rect;
    rq.rop = static_cast<uint8_t>((rop >> 16) & 0xFF);
    rq.stretch_mode = dc.state_.stretch_mode;
    internal::PatternSource pattern;
    if (internal::RopUsesPattern(rq.rop)) {
      pattern = MakePattern(dc, dc.state_.brush);
      rq.pattern = &pattern;
    }
    if (!Pixels32(dc)) return false;
    dc.Flush();
    internal::Blit(dc.target_, dc.VisibleRegion(), rq);
    return true;
  }

  // Applies a per-pixel function to the visible part of a device region.
  template <typename Fn>
  static void ForEachPixel(DeviceContext& dc, const QRegion& region, Fn fn) {
    if (!Pixels32(dc)) return;
    dc.Flush();
    QRegion area = dc.VisibleRegion().intersected(region);
    for (const QRect& r : area) {
      for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(dc.target_->scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) line[x] = fn(x, y, line[x]) | 0xFF000000u;
      }
    }
  }

  static void FixIsotropic(DeviceContext& dc) {
    State& s = dc.state_;
    if (s.map_mode != MM_ISOTROPIC) return;
    double sx = std::fabs(static_cast<double>(s.viewport_ext.cx) / s.window_ext.cx);
    double sy = std::fabs(static_cast<double>(s.viewport_ext.cy) / s.window_ext.cy);
    if (sx < sy) {
      int cy = static_cast<int>(std::lround(std::fabs(static_cast<double>(s.window_ext.cy)) * sx));
      s.viewport_ext.cy = (s.viewport_ext.cy < 0 ? -1 : 1) * std::max(1, cy) * (s.window_ext.cy < 0 ? -1 : 1);
    } else if (sy < sx) {
      int cx = static_cast<int>(std::lround(std::fabs(static_cast<double>(s.window_ext.cx)) * sy));
      s.viewport_ext.cx = (s.viewport_ext.cx < 0 ? -1 : 1) * std::max(1, cx) * (s.window_ext.cx < 0 ? -1 : 1);
    }
  }

  static QRect LogicalToDeviceRect(const DeviceContext& dc, int l, int t, int r, int b) {
    return DeviceBox(dc, l, t, r, b);
  }

  static void SetClip(DeviceContext& dc, const QRegion& region) {
    dc.state_.has_clip = true;
    dc.state_.clip = region;
    dc.clip_dirty_ = true;
  }

  static int ClipKind(const DeviceContext& dc) {
    QRegion r = dc.VisibleRegion();
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
  }

  // Points of an arc: start and sweep angles (degrees, counter-clockwise on
  // screen) of the box's ellipse for the radials through s and e.
  static void ArcAngles(const DeviceContext& dc, const QRect& box, Point s, Point e, double* start, double* sweep) {
    Point ds = dc.LPtoDP(s), de = dc.LPtoDP(e);
    const double cx = box.left() + box.width() / 2.0, cy = box.top() + box.height() / 2.0;
    double a0 = std::atan2(-(ds.y - cy), ds.x - cx) * 180.0 / M_PI;
    double a1 = std::atan2(-(de.y - cy), de.x - cx) * 180.0 / M_PI;
    // A mapping that mirrors one axis turns the direction round.
    if ((ScaleX(dc) < 0) != (ScaleY(dc) < 0)) std::swap(a0, a1);
    double sw = a1 - a0;
    while (sw <= 0) sw += 360.0;
    while (sw > 360.0) sw -= 360.0;
    *start = a0;
    *sweep = sw;
  }
};

// ---- Construction ------------------------------------------------------------

DeviceContext::DeviceContext(QImage* target, const DeviceCaps& caps) : target_(target), caps_(caps) {}

DeviceContext::DeviceContext() : memory_(true), caps_(DeviceCaps::Display()) {
  default_surface_ = QImage(1, 1, QImage::Format_RGB32);
  default_surface_.fill(qRgb(0, 0, 0));
  target_ = &default_surface_;
}

DeviceContext::~DeviceContext() { Flush(); }

void DeviceContext::Flush() {
  if (painter_) {
    if (painter_->isActive()) painter_->end();
    painter_.reset();
  }
}

QPainter* DeviceContext::Painter() {
  if (target_ == nullptr || target_->isNull()) return nullptr;
  if (!painter_) {
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(target_)) {
      painter_.reset();
      return nullptr;
    }
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, false);
    clip_dirty_ = true;
  }
  return painter_.get();
}

void DeviceContext::SetTarget(QImage* image) {
  Flush();
  target_ = image;
  clip_dirty_ = true;
}

void DeviceContext::ApplyClip(QPainter* p) const {
  if (!clip_dirty_) return;
  if (state_.has_clip) {
    p->setClipRegion(state_.clip);
  } else {
    p->setClipping(false);
  }
  clip_dirty_ = false;
}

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
  if (!memory_) return Bitmap();
  Bitmap old = bitmap_;
  bitmap_ = bitmap;
  SetTarget(bitmap.IsNull() ? &default_surface_ : bitmap.image());
  return old;
}

Palette DeviceContext::SelectPalette(const Palette& palette, bool) {
  Palette old = state_.palette;
  state_.palette = palette;
  return old;
}

COLORREF DeviceContext::ResolveColor(COLORREF color) const {
  switch (color >> 24) {
    case 0x01: return state_.palette.EntryColor(static_cast<int>(color & 0xFFFF));
    default: return color & 0x00FFFFFF;
  }
}

// ---- Attributes ----------------------------------------------------------------

COLORREF DeviceContext::SetTextColor(COLORREF color) { return std::exchange(state_.text_color, color); }
COLORREF DeviceContext::SetBkColor(COLORREF color) { return std::exchange(state_.bk_color, color); }
int DeviceContext::SetBkMode(int mode) {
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
    default:
      break;
  }
  font_cache_key_.reset();
  return old;
}

Point DeviceContext::SetWindowOrg(int x, int y) { return std::exchange(state_.window_org, Point{x, y}); }
Point DeviceContext::SetViewportOrg(int x, int y) { return std::exchange(state_.viewport_org, Point{x, y}); }

Size DeviceContext::SetWindowExt(int cx, int cy) {
  Size old = state_.window_ext;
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
  if (s.map_mode == MM_TEXT) return {p.x - s.window_org.x + s.viewport_org.x, p.y - s.window_org.y + s.viewport_org.y};
  int64_t x = RoundDiv(static_cast<int64_t>(p.x - s.window_org.x) * s.viewport_ext.cx, s.window_ext.cx);
  int64_t y = RoundDiv(static_cast<int64_t>(p.y - s.window_org.y) * s.viewport_ext.cy, s.window_ext.cy);
  return {static_cast<int32_t>(x + s.viewport_org.x), static_cast<int32_t>(y + s.viewport_org.y)};
}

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
    Point a = LPtoDP(Point{0, 0});
    Point b = LPtoDP(Point{dx, dy});
    state_.clip.translate(b.x - a.x, b.y - a.y);
    clip_dirty_ = true;
  }
  return Impl::ClipKind(*this);
}

int DeviceContext::GetClipBox(Rect* rect) const {
  QRect r = VisibleRegion().boundingRect();
  Point a = DPtoLP(Point{r.left(), r.top()});
  Point b = DPtoLP(Point{r.left() + r.width(), r.top() + r.height()});
  QRect n = NormRect(a.x, a.y, b.x, b.y);
  *rect = r.isEmpty() ? Rect{} : Rect{n.left(), n.top(), n.left() + n.width(), n.top() + n.height()};
  return Impl::ClipKind(*this);
}

int DeviceContext::GetClipRgn(Region* region) const {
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
  saved_.push_back(state_);
  return static_cast<int>(saved_.size());
}

bool DeviceContext::RestoreDC(int level) {
  const int depth = static_cast<int>(saved_.size());
  int target = level < 0 ? depth + level + 1 : level;  // the SaveDC level to go back to
  if (level == 0 || target < 1 || target > depth) return false;
  state_ = saved_[static_cast<size_t>(target - 1)];
  saved_.resize(static_cast<size_t>(target - 1));
  clip_dirty_ = true;
  font_cache_key_.reset();
  return true;
}

// ---- Lines and shapes ----------------------------------------------------------------

Point DeviceContext::MoveTo(int x, int y) { return std::exchange(state_.current, Point{x, y}); }

bool DeviceContext::LineTo(int x, int y) {
  Point from = LPtoDP(state_.current);
  Point to = LPtoDP(Point{x, y});
  state_.current = {x, y};
  return Impl::Shape(*this, false, [&](QPainter* p, bool) { p->drawLine(from.x, from.y, to.x, to.y); });
}

bool DeviceContext::Polyline(const Point* points, int count) {
  if (count < 2) return count >= 0;
  QPolygon poly = Impl::DevicePolygon(*this, points, count);
  return Impl::Shape(*this, false, [&](QPainter* p, bool) { p->drawPolyline(poly); });
}

bool DeviceContext::PolyPolyline(const Point* points, const int* counts, int polylines) {
  for (int i = 0; i < polylines; ++i) {
    Polyline(points, counts[i]);
    points += counts[i];
  }
  return true;
}

bool DeviceContext::Polygon(const Point* points, int count) {
  if (count < 2) return count >= 0;
  QPolygon poly = Impl::DevicePolygon(*this, points, count);
  const Qt::FillRule rule = state_.poly_fill_mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
  return Impl::Shape(*this, true, [&](QPainter* p, bool) { p->drawPolygon(poly, rule); });
}

bool DeviceContext::PolyPolygon(const Point* points, const int* counts, int polygons) {
  QPainterPath path;
  path.setFillRule(state_.poly_fill_mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  std::vector<QPolygon> polys;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 0) return false;
    QPolygon poly = Impl::DevicePolygon(*this, points, counts[i]);
    points += counts[i];
    if (poly.size() < 2) continue;
    path.addPolygon(QPolygonF(poly));
    path.closeSubpath();
    polys.push_back(poly);
  }
  return Impl::Shape(*this, true, [&](QPainter* p, bool outline) {
    if (!outline) {
      p->drawPath(path);
    } else {
      for (const QPolygon& poly : polys) p->drawPolygon(poly);
    }
  });
}

bool DeviceContext::Rectangle(int left, int top, int right, int bottom) {
  QRect box = Impl::DeviceBox(*this, left, top, right, bottom);
  if (box.width() < 1 || box.height() < 1) return true;
  const Pen& pen = state_.pen;
  const int w = Impl::PenWidth(*this, pen);
  if (!pen.IsNull() && pen.style() == PS_INSIDEFRAME && w > 1) box.adjust(w / 2, w / 2, -(w - 1) / 2, -(w - 1) / 2);
  const bool cosmetic = !pen.IsNull() && w == 1;
  auto draw = [cosmetic](QPainter* p, bool outline, const QRect& at) {
    if (outline) {
      p->drawRect(at.adjusted(0, 0, -1, -1));
    } else if (cosmetic) {
      // Inside the one-pixel outline, so that no pixel is drawn twice.
      p->drawRect(at.adjusted(1, 1, -1, -1));
    } else {
      p->drawRect(at.adjusted(0, 0, -1, -1));
    }
  };
  if (!box.isEmpty() && Impl::StampShape(*this, kStampRectangle, box, draw)) return true;
  return Impl::Shape(*this, true, [&](QPainter* p, bool outline) { draw(p, outline, box); });
}

bool DeviceContext::RoundRect(int left, int top, int right, int bottom, int ellipse_w, int ellipse_h) {
  QRect box = Impl::DeviceBox(*this, left, top, right, bottom);
  if (box.width() < 1 || box.height() < 1) return true;
  const double rx = std::fabs(ellipse_w * Impl::ScaleX(*this)) / 2, ry = std::fabs(ellipse_h * Impl::ScaleY(*this)) / 2;
  return Impl::Shape(*this, true, [&](QPainter* p, bool) {
    p->drawRoundedRect(box.adjusted(0, 0, -1, -1), rx, ry);
  });
}

bool DeviceContext::Ellipse(int left, int top, int right, int bottom) {
  QRect box = Impl::DeviceBox(*this, left, top, right, bottom);
  if (box.width() < 1 || box.height() < 1) return true;
  auto draw = [](QPainter* p, bool, const QRect& at) { p->drawEllipse(at.adjusted(0, 0, -1, -1)); };
  if (Impl::StampShape(*this, kStampEllipse, box, draw)) return true;
  return Impl::Shape(*this, true, [&](QPainter* p, bool outline) { draw(p, outline, box); });
}

bool DeviceContext::Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  QRect box = Impl::DeviceBox(*this, left, top, right, bottom);
  if (box.width() < 1 || box.height() < 1) return true;
  double start = 0, sweep = 0;
  Impl::ArcAngles(*this, box, {xs, ys}, {xe, ye}, &start, &sweep);
  QRectF r = QRectF(box.adjusted(0, 0, -1, -1));
  QPainterPath path;
  path.arcMoveTo(r, start);
  path.arcTo(r, start, sweep);
  return Impl::Shape(*this, false, [&](QPainter* p, bool) { p->drawPath(path); });
}

bool DeviceContext::Pie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  QRect box = Impl::DeviceBox(*this, left, top, right, bottom);
  if (box.width() < 1 || box.height() < 1) return true;
  double start = 0, sweep = 0;
  Impl::ArcAngles(*this, box, {xs, ys}, {xe, ye}, &start, &sweep);
  QRectF r = QRectF(box.adjusted(0, 0, -1, -1));
  QPainterPath path;
  path.moveTo(r.center());
  path.arcTo(r, start, sweep);
  path.closeSubpath();
  return Impl::Shape(*this, true, [&](QPainter* p, bool) { p->drawPath(path); });
}

bool DeviceContext::Chord(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  QRect box = Impl::DeviceBox(*this, left, top, right, bottom);
  if (box.width() < 1 || box.height() < 1) return true;
  double start = 0, sweep = 0;
  Impl::ArcAngles(*this, box, {xs, ys}, {xe, ye}, &start, &sweep);
  QRectF r = QRectF(box.adjusted(0, 0, -1, -1));
  QPainterPath path;
  path.arcMoveTo(r, start);
  path.arcTo(r, start, sweep);
  path.closeSubpath();
  return Impl::Shape(*this, true, [&](QPainter* p, bool) { p->drawPath(path); });
}

// ---- Fills -------------------------------------------------------------------------------

void DeviceContext::FillRect(const Rect& rect, const Brush& brush) {
  QRect box = Impl::DeviceBox(*this, rect.left, rect.top, rect.right, rect.bottom);
  if (box.isEmpty()) return;
  QPainter* p = Painter();
  if (p == nullptr) return;
  ApplyClip(p);
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  p->setBrushOrigin(state_.brush_org.x, state_.brush_org.y);
  QBrush b = Impl::MakeBrush(*this, brush);
  if (b.style() != Qt::NoBrush) p->fillRect(box, b);
}

void DeviceContext::FrameRect(const Rect& rect, const Brush& brush) {
  QRect box = Impl::DeviceBox(*this, rect.left, rect.top, rect.right, rect.bottom);
  if (box.isEmpty()) return;
  QRegion frame = QRegion(box).subtracted(box.adjusted(1, 1, -1, -1));
  FillRgn(Region(frame), brush);
}

void DeviceContext::InvertRect(const Rect& rect) {
  QRect box = Impl::DeviceBox(*this, rect.left, rect.top, rect.right, rect.bottom);
  Impl::ForEachPixel(*this, QRegion(box), [](int, int, QRgb d) { return ~d; });
}

bool DeviceContext::FillRgn(const Region& region, const Brush& brush) {
  QPainter* p = Painter();
  if (p == nullptr) return false;
  ApplyClip(p);
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  p->setBrushOrigin(state_.brush_org.x, state_.brush_org.y);
  QBrush b = Impl::MakeBrush(*this, brush);
  if (b.style() == Qt::NoBrush) return true;
  for (const QRect& r : region.qregion()) p->fillRect(r, b);
  return true;
}

bool DeviceContext::PaintRgn(const Region& region) {
  QPainter* p = Impl::Begin(*this);
  if (p == nullptr) return true;
  QBrush b = Impl::RopBrush(*this, Impl::MakeBrush(*this, state_.brush));
  if (b.style() == Qt::NoBrush) return true;
  for (const QRect& r : region.qregion()) p->fillRect(r, b);
  return true;
}

bool DeviceContext::FrameRgn(const Region& region, const Brush& brush, int width, int height) {
  const QRegion& r = region.qregion();
  QRegion inner = r.intersected(r.translated(width, 0))
                      .intersected(r.translated(-width, 0))
                      .intersected(r.translated(0, height))
                      .intersected(r.translated(0, -height));
  return FillRgn(Region(r.subtracted(inner)), brush);
}

bool DeviceContext::InvertRgn(const Region& region) {
  Impl::ForEachPixel(*this, region.qregion(), [](int, int, QRgb d) { return ~d; });
  return true;
}

COLORREF DeviceContext::SetPixel(int x, int y, COLORREF color) {
  Point d = LPtoDP(Point{x, y});
  if (!VisibleRegion().contains(QPoint(d.x, d.y))) return CLR_INVALID;
  const QRgb c = ToQRgb(ResolveColor(color));
  Impl::ForEachPixel(*this, QRegion(d.x, d.y, 1, 1), [c](int, int, QRgb) { return c; });
  return FromQRgb(c);
}

COLORREF DeviceContext::GetPixel(int x, int y) const {
  Point d = LPtoDP(Point{x, y});
  if (!Impl::Pixels32(*this) || !VisibleRegion().contains(QPoint(d.x, d.y))) return CLR_INVALID;
  return FromQRgb(reinterpret_cast<const QRgb*>(target_->constScanLine(d.y))[d.x]);
}

bool DeviceContext::ExtFloodFill(int x, int y, COLORREF color, int type) {
  Point d = LPtoDP(Point{x, y});
  const QRegion visible = VisibleRegion();
  if (!Impl::Pixels32(*this) || !visible.contains(QPoint(d.x, d.y))) return false;
  Flush();
  const QRgb key = ToQRgb(ResolveColor(color)) & 0x00FFFFFFu;
  const int w = target_->width(), h = target_->height();
  auto inside = [&](int px, int py) {
    QRgb v = reinterpret_cast<const QRgb*>(target_->constScanLine(py))[px] & 0x00FFFFFFu;
    return type == FLOODFILLSURFACE ? v == key : v != key;
  };
  if (!inside(d.x, d.y)) return false;
  // Scan-line fill into a mask first, then paint the mask with the brush.
  std::vector<uint8_t> mask(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  auto at = [&](int px, int py) -> uint8_t& { return mask[static_cast<size_t>(py) * w + px]; };
  std::vector<QPoint> stack{QPoint(d.x, d.y)};
  while (!stack.empty()) {
    QPoint s = stack.back();
    stack.pop_back();
    int py = s.y();
    if (at(s.x(), py) || !inside(s.x(), py)) continue;
    int lx = s.x(), rx = s.x();
    while (lx > 0 && !at(lx - 1, py) && inside(lx - 1, py) && visible.contains(QPoint(lx - 1, py))) --lx;
    while (rx < w - 1 && !at(rx + 1, py) && inside(rx + 1, py) && visible.contains(QPoint(rx + 1, py))) ++rx;
    for (int px = lx; px <= rx; ++px) {
      at(px, py) = 1;
      for (int ny : {py - 1, py + 1}) {
        if (ny < 0 || ny >= h || at(px, ny) || !inside(px, ny) || !visible.contains(QPoint(px, ny))) continue;
        stack.push_back(QPoint(px, ny));
      }
    }
  }
  internal::PatternSource pattern = Impl::MakePattern(*this, state_.brush);
  if (pattern.kind == internal::PatternSource::kNone) return true;
  for (int py = 0; py < h; ++py) {
    auto* line = reinterpret_cast<QRgb*>(target_->scanLine(py));
    for (int px = 0; px < w; ++px) {
      if (!at(px, py)) continue;
      QRgb v = pattern.solid;
      if (pattern.kind == internal::PatternSource::kTile) {
        const QImage& t = pattern.tile;
        int tx = ((px - pattern.org_x) % t.width() + t.width()) % t.width();
        int ty = ((py - pattern.org_y) % t.height() + t.height()) % t.height();
        v = reinterpret_cast<const QRgb*>(t.constScanLine(ty))[tx];
        if (qAlpha(v) == 0) continue;
      }
      line[px] = v | 0xFF000000u;
    }
  }
  return true;
}

// ---- Text ---------------------------------------------------------------------------------------

bool DeviceContext::TextOut(int x, int y, std::string_view text) {
  return ExtTextOut(x, y, 0, nullptr, text, nullptr);
}

bool DeviceContext::ExtTextOut(int x, int y, unsigned options, const Rect* rect, std::string_view text,
                               const int* dx) {
  if (!HaveGuiApp()) return false;
  QRect box;
  if (rect != nullptr) box = Impl::DeviceBox(*this, rect->left, rect->top, rect->right, rect->bottom);
  if (rect != nullptr && (options & ETO_OPAQUE)) {
    QPainter* p = Painter();
    if (p == nullptr) return false;
    ApplyClip(p);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->fillRect(box, Impl::Color(*this, state_.bk_color));
  }
  if (text.empty()) return true;
  const bool update_cp = (state_.text_align & TA_UPDATECP) != 0;
  Point ref = update_cp ? state_.current : Point{x, y};
  std::optional<std::vector<double>> advances;
  if (dx != nullptr) {
    advances.emplace();
    for (size_t i = 0; i < text.size(); ++i) advances->push_back(dx[i] * std::fabs(Impl::ScaleX(*this)));
  }
  Point d = LPtoDP(ref);
  const QRect* clip = (rect != nullptr && (options & ETO_CLIPPED)) ? &box : nullptr;
  double width = Impl::DrawTextAt(*this, QPoint(d.x, d.y), Cp1252ToQString(text),
                                  advances ? &*advances : nullptr, clip);
  if (update_cp) {
    const double sx = std::fabs(Impl::ScaleX(*this));
    state_.current.x += static_cast<int>(std::lround(width / (sx == 0 ? 1 : sx)));
  }
  return true;
}

Size DeviceContext::GetTextExtent(std::string_view text) const {
  if (!HaveGuiApp()) return {};
  QFontMetricsF m(Impl::DeviceFont(*this));
  const double w = m.horizontalAdvance(Cp1252ToQString(text));
  const double h = m.ascent() + m.descent();
  const double sx = std::fabs(Impl::ScaleX(*this)), sy = std::fabs(Impl::ScaleY(*this));
  return {static_cast<int32_t>(std::lround(w / sx)), static_cast<int32_t>(std::lround(h / sy))};
}

bool DeviceContext::GetTextMetrics(TextMetrics* tm) const {
  if (!HaveGuiApp()) return false;
  QFont font = Impl::DeviceFont(*this);
  QFontMetricsF m(font);
  const double sy = std::fabs(Impl::ScaleY(*this)), sx = std::fabs(Impl::ScaleX(*this));
  tm->ascent = static_cast<int>(std::lround(m.ascent() / sy));
  tm->descent = static_cast<int>(std::lround(m.descent() / sy));
  tm->height = tm->ascent + tm->descent;
  tm->internal_leading = std::max(0, tm->height - static_cast<int>(std::lround(font.pixelSize() / sy)));
  tm->external_leading = static_cast<int>(std::lround(std::max(0.0, m.leading()) / sy));
  tm->ave_char_width = static_cast<int>(std::lround(m.averageCharWidth() / sx));
  tm->max_char_width = static_cast<int>(std::lround(m.maxWidth() / sx));
  tm->weight = font.weight();
  return true;
}

int DeviceContext::DrawText(std::string_view text, Rect* rect, unsigned format) {
  if (!HaveGuiApp() || rect == nullptr) return 0;
  const int line_h = std::max(1, GetTextExtent("X").cy);
  // Break into lines: at CR/LF unless single-line, and at blanks that would
  // pass the right edge with DT_WORDBREAK.
  std::vector<std::string> lines;
  if (format & DT_SINGLELINE) {
    lines.emplace_back(text);
  } else {
    std::string cur;
    auto flush = [&] { lines.push_back(cur); cur.clear(); };
    size_t i = 0;
    while (i < text.size()) {
      char c = text[i];
      if (c == '\r' || c == '\n') {
        flush();
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        ++i;
        continue;
      }
      if ((format & DT_WORDBREAK) && c != ' ') {
        size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\r' && text[j] != '\n') ++j;
        std::string word(text.substr(i, j - i));
        std::string trial = cur + word;
        if (!cur.empty() && GetTextExtent(trial).cx > rect->Width()) {
          while (!cur.empty() && cur.back() == ' ') cur.pop_back();
          flush();
          trial = word;
        }
        cur = trial;
        i = j;
        continue;
      }
      cur.push_back(c);
      ++i;
    }
    if (!cur.empty() || lines.empty()) flush();
  }
  int max_w = 0;
  for (const std::string& l : lines) max_w = std::max(max_w, GetTextExtent(l).cx);
  const int total_h = line_h * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    rect->right = rect->left + max_w;
    rect->bottom = rect->top + total_h;
    return total_h;
  }
  int y = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) {
      y = rect->top + (rect->Height() - line_h) / 2;
    } else if (format & DT_BOTTOM) {
      y = rect->bottom - line_h;
    }
  }
  const unsigned old_align = SetTextAlign(TA_TOP | TA_LEFT);
  for (const std::string& l : lines) {
    const int w = GetTextExtent(l).cx;
    int x = rect->left;
    if (format & DT_CENTER) {
      x = rect->left + (rect->Width() - w) / 2;
    } else if (format & DT_RIGHT) {
      x = rect->right - w;
    }
    ExtTextOut(x, y, (format & DT_NOCLIP) ? 0 : ETO_CLIPPED, rect, l, nullptr);
    y += line_h;
  }
  SetTextAlign(old_align);
  return total_h;
}

// ---- Block transfers ---------------------------------------------------------------------------------

bool DeviceContext::BitBlt(int x, int y, int width, int height, DeviceContext* src, int xsrc, int ysrc, DWORD rop) {
  // The same logical extent on both sides; differing mappings stretch.
  return StretchBlt(x, y, width, height, src, xsrc, ysrc, width, height, rop);
}

bool DeviceContext::StretchBlt(int x, int y, int width, int height, DeviceContext* src, int xsrc, int ysrc, int wsrc,
                               int hsrc, DWORD rop) {
  const uint8_t code = static_cast<uint8_t>((rop >> 16) & 0xFF);
  if (!internal::RopUsesSource(code) || src == nullptr) {
    if (internal::RopUsesSource(code)) return false;
    return PatBlt(x, y, width, height, rop);
  }
  if (src->target_ == nullptr || src->target_->isNull()) return false;
  Point a = src->LPtoDP(Point{xsrc, ysrc}), b = src->LPtoDP(Point{xsrc + wsrc, ysrc + hsrc});
  QRect srect = NormRect(a.x, a.y, b.x, b.y);
  src->Flush();
  // A source that is also the destination is read from a copy.
  QImage copy;
  const QImage* image = src->target_;
  if (src->target_ == target_ || (src->target_->constBits() == target_->constBits())) {
    copy = target_->copy(srect);
    image = &copy;
    srect.moveTo(0, 0);
  }
  QImage converted;
  if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32 &&
      image->format() != QImage::Format_ARGB32_Premultiplied) {
    converted = image->convertToFormat(QImage::Format_RGB32);
    image = &converted;
  }
  internal::ImageSource source(image);
  return Impl::DoBlit(*this, x, y, width, height, &source, srect, b.x < a.x, b.y < a.y, rop);
}

bool DeviceContext::PatBlt(int x, int y, int width, int height, DWORD rop) {
  const uint8_t code = static_cast<uint8_t>((rop >> 16) & 0xFF);
  if (internal::RopUsesSource(code)) return false;
  return Impl::DoBlit(*this, x, y, width, height, nullptr, QRect(), false, false, rop);
}

int DeviceContext::StretchDIBits(int x, int y, int width, int height, int xsrc, int ysrc, int wsrc, int hsrc,
                                 const uint8_t* dib, size_t size, int usage, DWORD rop) {
  DibView view;
  if (!DibView::Parse(dib, size, &view, nullptr, usage, &state_.palette)) return 0;
  // ysrc counts from the bottom row of a bottom-up DIB.
  int top = view.top_down() ? ysrc : view.height() - ysrc - hsrc;
  QRect srect = NormRect(xsrc, top, xsrc + wsrc, top + hsrc);
  const bool flip_x = wsrc < 0;
  const bool flip_y = hsrc < 0;
  if (wsrc < 0 || hsrc < 0) {
    int sx = wsrc < 0 ? xsrc + wsrc : xsrc;
    int sy = hsrc < 0 ? ysrc + hsrc : ysrc;
    int sw = std::abs(wsrc), sh = std::abs(hsrc);
    int t = view.top_down() ? sy : view.height() - sy - sh;
    srect = QRect(sx, t, sw, sh);
  }
  internal::DibSource source(&view);
  if (!Impl::DoBlit(*this, x, y, width, height, &source, srect, flip_x, flip_y, rop)) return 0;
  return view.height();
}

int DeviceContext::SetDIBitsToDevice(int x, int y, int width, int height, int xsrc, int ysrc, int start_scan,
                                     int num_scans, const uint8_t* dib, size_t size, int usage) {
  BitmapInfoHeader header;
  if (!DecodeInfoHeader(dib, size, &header) || header.height == 0 ||
      header.height == INT32_MIN || start_scan < 0 || num_scans <= 0) {
    return 0;
  }
  const int full = std::abs(header.height);
  if (start_scan == 0 && num_scans >= full) {
    return StretchDIBits(x, y, width, height, xsrc, ysrc, width, height, dib, size, usage, SRCCOPY) != 0 ? full : 0;
  }
  // A band of rows: a DIB of just those rows, with the source moved into it.
  if (header.size != kInfoHeaderSize || header.height < 0) return 0;
  DibView probe;
  BitmapInfoHeader band_header = header;
  band_header.height = std::min(num_scans, full - start_scan);
  if (band_header.height <= 0) return 0;
  std::vector<uint8_t> band(dib, dib + size);
  EncodeInfoHeader(band_header, band.data());
  if (!DibView::Parse(band.data(), band.size(), &probe, nullptr, usage, &state_.palette)) return 0;
  if (StretchDIBits(x, y, width, height, xsrc, ysrc - start_scan, width, height, band.data(), band.size(), usage,
                    SRCCOPY) == 0) {
    return 0;
  }
  return band_header.height;
}

}  // namespace tebin::gdi
