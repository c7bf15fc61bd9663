// What the drawing calls of a device context share: the mapping of colours,
// brushes and pens onto the painter, shape outlines, text placement and the
// block transfer request. Private to the library.
#pragma once

#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/gdi/blit_internal.h"
#include "platform/gdi/shape_stamps.h"
#include "tebin/gdi/device_context.h"

namespace tebin::gdi {

namespace internal {

// The rectangle between two corners in any order.
QRect NormRect(int x0, int y0, int x1, int y1);
QPainter::CompositionMode Rop2Mode(int rop2);
// An 8 x 8 hatch tile; `bg` empty leaves the gaps transparent.
QImage HatchTile(int hatch, QRgb fg, std::optional<QRgb> bg);
// Dash patterns of one-pixel pens, in pixels; empty for solid styles.
QVector<qreal> DashPattern(int style);

}  // namespace internal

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

  static QColor Color(const DeviceContext& dc, COLORREF c) { return QColor::fromRgb(Rgb(dc, c)); }
  // Color(dc, c).rgb() without a QColor: stamp keys take it per leg drawn.
  static QRgb Rgb(const DeviceContext& dc, COLORREF c) { return ToQRgb(dc.ResolveColor(c)); }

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
    return internal::NormRect(a.x, a.y, c.x, c.y);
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
        return QBrush(internal::HatchTile(brush.hatch(), Rgb(dc, brush.color()), bg));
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
        p.solid = Rgb(dc, brush.color());
        break;
      case BS_HATCHED: {
        std::optional<QRgb> bg;
        if (dc.state_.bk_mode == OPAQUE) bg = Color(dc, dc.state_.bk_color).rgb();
        p.kind = internal::PatternSource::kTile;
        p.tile = internal::HatchTile(brush.hatch(), Rgb(dc, brush.color()), bg);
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
    p->setCompositionMode(internal::Rop2Mode(dc.state_.rop2));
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
  // False for the operations whose pixels ignore the pen's colour: gaps
  // drawn in the background colour would come out like the dashes.
  static bool RopUsesColour(const DeviceContext& dc) {
    const int rop = dc.state_.rop2;
    return rop != R2_NOT && rop != R2_BLACK && rop != R2_WHITE;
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
    QVector<qreal> dashes = width == 1 ? internal::DashPattern(pen.style()) : QVector<qreal>();
    if (!dashes.isEmpty() && dc.state_.bk_mode == OPAQUE && RopUsesColour(dc)) {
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

  // Where a stamp of pixels reaching `extent` may go.
  enum class StampPlace { kPainter, kNowhere, kStamp };
  static StampPlace PlaceStamp(const DeviceContext& dc, const QRect& extent) {
    bool inside = dc.target_->rect().contains(extent);
    if (inside && dc.state_.has_clip && dc.state_.clip.rectCount() == 1) {
      // The usual clip, one rectangle, without walking the region.
      const QRect clip = dc.state_.clip.boundingRect();
      if (!clip.intersects(extent)) return StampPlace::kNowhere;
      inside = clip.contains(extent);
    } else if (inside && dc.state_.has_clip) {
      if (!dc.state_.clip.intersects(extent)) return StampPlace::kNowhere;
      inside = false;
      for (const QRect& r : dc.state_.clip) {
        if (r.contains(extent)) {
          inside = true;
          break;
        }
      }
    }
    if (!inside) return StampPlace::kPainter;
    // A painter on pixels shared with another image would not see the
    // stamp: the bits would be copied away from under it.
    if (dc.painter_ && !dc.target_->isDetached()) return StampPlace::kPainter;
    return StampPlace::kStamp;
  }

  // The pen side of a stamp's key; false when the pen's pixels depend on
  // more than its colour and width (one-pixel dashes) or it is too wide.
  static bool PenKey(const DeviceContext& dc, internal::StampKey* key) {
    const Pen& pen = dc.state_.pen;
    if (pen.IsNull()) return true;
    key->pen_width = PenWidth(dc, pen);
    if (key->pen_width > internal::ShapeStampCache::kMaxPen ||
        (key->pen_width == 1 && !internal::DashPattern(pen.style()).isEmpty()))
      return false;
    key->pen = Rgb(dc, pen.color());
    return true;
  }

  // The memo's stamp when it still stands (its cache has not started again)
  // and has the look of `key`; else null.
  static const internal::ShapeStamp* Remembered(const internal::ShapeStampCache& stamps,
                                                const internal::StampKey& key, const StampMemo* memo) {
    if (memo == nullptr || memo->cache != &stamps || memo->generation != stamps.generation()) return nullptr;
    const auto* stamp = static_cast<const internal::ShapeStamp*>(memo->stamp);
    return stamp->key() == key ? stamp : nullptr;
  }

  // A small box shape in the plain copy pen and solid colours is drawn from
  // a stamp of its look (shape_stamps.h), made on first use, when it lies
  // wholly inside the visible area; one cut by the clip or the image's edge
  // is drawn by the painter, which clips its outline its own way. `draw(p,
  // outline, box)` issues the shape for a device box as Shape's callback
  // does. False when the shape does not qualify: the caller draws it.
  template <typename BoxDrawFn>
  static bool StampShape(DeviceContext& dc, int kind, const QRect& box, BoxDrawFn draw, StampMemo* memo = nullptr) {
    using internal::ShapeStampCache;
    const Brush& brush = dc.state_.brush;
    if (dc.state_.rop2 != R2_COPYPEN || !Pixels32(dc)) return false;
    if (box.width() > ShapeStampCache::kMaxBox || box.height() > ShapeStampCache::kMaxBox) return false;
    if (brush.style() != BS_NULL && brush.style() != BS_SOLID) return false;
    internal::StampKey key;
    key.kind = kind;
    key.width = box.width();
    key.height = box.height();
    if (!PenKey(dc, &key)) return false;
    if (brush.style() == BS_SOLID) {
      key.fill = true;
      key.brush = Rgb(dc, brush.color());
    }
    const QRect extent = ShapeStampCache::Extent(box, key.pen_width);
    const StampPlace place = PlaceStamp(dc, extent);
    if (place != StampPlace::kStamp) return place == StampPlace::kNowhere;
    ShapeStampCache::SetBinades(extent, &key);
    ShapeStampCache& stamps = ShapeStampCache::ForThisThread();
    const internal::ShapeStamp* stamp = Remembered(stamps, key, memo);
    if (stamp == nullptr) stamp = stamps.Find(key);
    if (stamp == nullptr) {
      stamp = stamps.Make(key, box.topLeft(), extent, [&](QPainter* p) {
        PaintShape(dc, p, true, [&](QPainter* q, bool outline) { draw(q, outline, box); });
      });
      if (stamp == nullptr) return false;
    }
    if (memo != nullptr) *memo = StampMemo{&stamps, stamp, stamps.generation()};
    stamp->Stamp(dc.target_, box.topLeft());
    return true;
  }

  // A line in the plain copy pen, wholly inside the visible area, is drawn
  // from a stamp of its pixels made on first use: a map repaint draws the
  // same road legs at the same scale again and again. False when the line
  // does not qualify: the caller draws it.
  static bool StampLine(DeviceContext& dc, int kind, Point from, Point to, StampMemo* memo) {
    using internal::ShapeStampCache;
    const Pen& pen = dc.state_.pen;
    if (dc.state_.rop2 != R2_COPYPEN || pen.IsNull() || !Pixels32(dc)) return false;
    internal::StampKey key;
    key.kind = kind;
    key.width = to.x - from.x;
    key.height = to.y - from.y;
    if (std::abs(key.width) > ShapeStampCache::kMaxLine || std::abs(key.height) > ShapeStampCache::kMaxLine)
      return false;
    if (!PenKey(dc, &key)) return false;
    const int margin = ShapeStampCache::Margin(key.pen_width);
    const QRect extent = QRect(QPoint(std::min(from.x, to.x), std::min(from.y, to.y)),
                               QPoint(std::max(from.x, to.x), std::max(from.y, to.y)))
                             .adjusted(-margin, -margin, margin, margin);
    const StampPlace place = PlaceStamp(dc, extent);
    if (place != StampPlace::kStamp) return place == StampPlace::kNowhere;
    ShapeStampCache::SetBinades(extent, &key);
    ShapeStampCache& stamps = ShapeStampCache::ForThisThread();
    const QPoint origin(from.x, from.y);
    const internal::ShapeStamp* stamp = Remembered(stamps, key, memo);
    if (stamp == nullptr) stamp = stamps.Find(key);
    if (stamp == nullptr) {
      stamp = stamps.Make(key, origin, extent, [&](QPainter* p) {
        PaintShape(dc, p, false, [&](QPainter* q, bool) { q->drawLine(from.x, from.y, to.x, to.y); });
      });
      if (stamp == nullptr) return false;
    }
    if (memo != nullptr) *memo = StampMemo{&stamps, stamp, stamps.generation()};
    stamp->Stamp(dc.target_, origin);
    return true;
  }

  // A large polygon in the plain copy pen and solid colours, drawn again
  // where it was drawn before, is copied from its pixels (shape_stamps.h).
  // False when it does not qualify or is not kept yet: the caller draws it.
  static bool StampPolygon(DeviceContext& dc, const QPolygon& poly, Qt::FillRule rule) {
    using internal::PolygonStampCache;
    if (poly.size() < PolygonStampCache::kMinPoints) return false;
    const Brush& brush = dc.state_.brush;
    if (dc.state_.rop2 != R2_COPYPEN || !Pixels32(dc)) return false;
    if (brush.style() != BS_NULL && brush.style() != BS_SOLID) return false;
    if (dc.painter_ && !dc.target_->isDetached()) return false;
    internal::StampKey pen;
    if (!PenKey(dc, &pen)) return false;
    internal::PolygonLook look;
    look.points = poly;
    look.rule = rule;
    look.pen_width = pen.pen_width;
    look.pen = pen.pen;
    look.fill = brush.style() == BS_SOLID;
    if (look.fill) look.brush = Rgb(dc, brush.color());
    look.target = dc.target_->size();
    const internal::PolygonStamp* stamp = PolygonStampCache::ForThisThread().Get(look, [&](QPainter* p) {
      PaintShape(dc, p, true, [&](QPainter* q, bool) { q->drawPolygon(poly, rule); });
    });
    if (stamp == nullptr) return false;
    stamp->Stamp(dc.target_, dc.VisibleRegion());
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
    rq.dest = internal::NormRect(a.x, a.y, b.x, b.y);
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

}  // namespace tebin::gdi
