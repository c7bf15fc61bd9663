/*
 * Draws lines, outlined and filled shapes, region fills, single pixels and flood fills onto a
 * device context. Points and boxes arrive in logical units and are mapped to device pixels first,
 * while regions are used unmapped. Outline-style calls hand Impl::Shape a callback; some first try
 * a stamp, and only when that returns false does the callback route run. Brush fills set up the
 * painter themselves, and the flood fill and pixel reads go straight to the target's scan lines.
 * Pen, brush, fill mode and current position all come from state_.
 */
#include "tebin/gdi/device_context.h"

#include "platform/gdi/device_context_impl.h"

namespace tebin::gdi {

namespace {

// Kinds of stamped shapes.
constexpr int kStampRectangle = 1;
constexpr int kStampEllipse = 2;
constexpr int kStampLine = 3;

}  // namespace

// ---- Lines and shapes ----------------------------------------------------------------

Point DeviceContext::MoveTo(int x, int y) { return std::exchange(state_.current, Point{x, y}); }

bool DeviceContext::LineTo(int x, int y, StampMemo* memo) {
  // The start must be mapped before the current position is overwritten. The position then moves
  // to the new end before drawing, so it advances even when the drawing call returns false.
  Point from = LPtoDP(state_.current);
  Point to = LPtoDP(Point{x, y});
  state_.current = {x, y};
  if (Impl::StampLine(*this, kStampLine, from, to, memo)) return true;
  return Impl::Shape(*this, false, [&](QPainter* p, bool) { p->drawLine(from.x, from.y, to.x, to.y); });
}

bool DeviceContext::Polyline(const Point* points, int count) {
  // Zero or one point draws nothing and counts as success; only a negative count is an error.
  if (count < 2) return count >= 0;
  QPolygon poly = Impl::DevicePolygon(*this, points, count);
  return Impl::Shape(*this, false, [&](QPainter* p, bool) { p->drawPolyline(poly); });
}

bool DeviceContext::PolyPolyline(const Point* points, const int* counts, int polylines) {
  // Each polyline starts where the previous one's points ended, so the counts must add up to the
  // length of the points array.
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
  if (Impl::StampPolygon(*this, poly, rule)) return true;
  return Impl::Shape(*this, true, [&](QPainter* p, bool) { p->drawPolygon(poly, rule); });
}

bool DeviceContext::PolyPolygon(const Point* points, const int* counts, int polygons) {
  // The polygons share one path so that the fill rule works across them: under odd-even filling, a
  // square inside a larger square becomes a hole. The outline pass strokes them one by one
  // instead. Nothing is drawn until the loop ends, so a negative count fails without leaving a
  // partial figure.
  QPainterPath path;
  path.setFillRule(state_.poly_fill_mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  std::vector<QPolygon> polys;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 0) return false;
    QPolygon poly = Impl::DevicePolygon(*this, points, counts[i]);
    points += counts[i];
    // Polygons with fewer than two points are skipped, but only after points has moved past them,
    // which keeps the later ones aligned with their counts.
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

bool DeviceContext::Rectangle(int left, int top, int right, int bottom, StampMemo* memo) {
  QRect box = Impl::DeviceBox(*this, left, top, right, bottom);
  if (box.width() < 1 || box.height() < 1) return true;
  const Pen& pen = state_.pen;
  const int w = Impl::PenWidth(*this, pen);
  // Moves the outline inwards so that a wide pen stays within the box. With w = 4 and a box 20
  // pixels wide starting at 0, the box becomes x = 2, width 17; drawRect gets width 16, so the
  // stroke is centred on 2 and 18 and covers 0 to 20.
  if (!pen.IsNull() && pen.style() == PS_INSIDEFRAME && w > 1) box.adjust(w / 2, w / 2, -(w - 1) / 2, -(w - 1) / 2);
  const bool cosmetic = !pen.IsNull() && w == 1;
  auto draw = [cosmetic](QPainter* p, bool outline, const QRect& at) {
    if (outline) {
      // Qt strokes a rectangle of width n over n + 1 pixels with a one-pixel pen, hence the -1.
      // For a box 10 wide the outline sits at columns 0 and 9, and the cosmetic fill below covers
      // the 8 columns between.
      p->drawRect(at.adjusted(0, 0, -1, -1));
    } else if (cosmetic) {
      // Inside the one-pixel outline, so that no pixel is drawn twice.
      p->drawRect(at.adjusted(1, 1, -1, -1));
    } else {
      p->drawRect(at.adjusted(0, 0, -1, -1));
    }
  };
  // The inset above can use up a small box (3 wide with w = 4 leaves 0), so the size is tested
  // again before stamping.
  if (!box.isEmpty() && Impl::StampShape(*this, kStampRectangle, box, draw, memo)) return true;
  return Impl::Shape(*this, true, [&](QPainter* p, bool outline) { draw(p, outline, box); });
}

bool DeviceContext::RoundRect(int left, int top, int right, int bottom, int ellipse_w, int ellipse_h) {
  QRect box = Impl::DeviceBox(*this, left, top, right, bottom);
  if (box.width() < 1 || box.height() < 1) return true;
  // The corner ellipse is given as full logical sizes, while Qt wants radii in pixels: a width of
  // 20 at scale 1.5 gives 15. The absolute value covers a mirrored axis, whose scale is negative.
  const double rx = std::fabs(ellipse_w * Impl::ScaleX(*this)) / 2, ry = std::fabs(ellipse_h * Impl::ScaleY(*this)) / 2;
  return Impl::Shape(*this, true, [&](QPainter* p, bool) {
    p->drawRoundedRect(box.adjusted(0, 0, -1, -1), rx, ry);
  });
}

bool DeviceContext::Ellipse(int left, int top, int right, int bottom, StampMemo* memo) {
  QRect box = Impl::DeviceBox(*this, left, top, right, bottom);
  if (box.width() < 1 || box.height() < 1) return true;
  auto draw = [](QPainter* p, bool, const QRect& at) { p->drawEllipse(at.adjusted(0, 0, -1, -1)); };
  if (Impl::StampShape(*this, kStampEllipse, box, draw, memo)) return true;
  return Impl::Shape(*this, true, [&](QPainter* p, bool outline) { draw(p, outline, box); });
}

bool DeviceContext::Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  QRect box = Impl::DeviceBox(*this, left, top, right, bottom);
  if (box.width() < 1 || box.height() < 1) return true;
  double start = 0, sweep = 0;
  Impl::ArcAngles(*this, box, {xs, ys}, {xe, ye}, &start, &sweep);
  QRectF r = QRectF(box.adjusted(0, 0, -1, -1));
  QPainterPath path;
  // Without this move, arcTo would join the path's starting point at (0, 0) to the arc with a
  // line.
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
  // Starting at the centre makes arcTo add the first radius as a line to the arc's start; closing
  // the path adds the second.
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
  // Closing joins the two arc ends with a straight line, which makes this a chord and not a pie.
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
  // Patterns are anchored at the context's brush origin and not at the box corner, so neighbouring
  // fills line up. Source-over mode is set here too, so the fill does not go through RopBrush as
  // PaintRgn does.
  p->setBrushOrigin(state_.brush_org.x, state_.brush_org.y);
  QBrush b = Impl::MakeBrush(*this, brush);
  if (b.style() != Qt::NoBrush) p->fillRect(box, b);
}

void DeviceContext::FrameRect(const Rect& rect, const Brush& brush) {
  QRect box = Impl::DeviceBox(*this, rect.left, rect.top, rect.right, rect.bottom);
  if (box.isEmpty()) return;
  // In a box up to two pixels wide or high the inner rectangle is empty, so the whole box is
  // filled.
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
  // A null brush paints nothing yet succeeds; false is returned only when there is no painter.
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
  // A pixel is interior when the pixels width to its left and right and height above and below it
  // are all in the region. For a 10 by 10 square with width 2 and height 1, columns 2 to 7 and
  // rows 1 to 8 are interior, and the rest is the frame.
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
  // The result is the colour after resolving and conversion, not a value read back from the
  // target.
  return FromQRgb(c);
}

COLORREF DeviceContext::GetPixel(int x, int y) const {
  Point d = LPtoDP(Point{x, y});
  // The scan line is read as 32-bit pixels, so the format is checked first. The visible region is
  // the only bound on d, and it has to lie within the target.
  if (!Impl::Pixels32(*this) || !VisibleRegion().contains(QPoint(d.x, d.y))) return CLR_INVALID;
  return FromQRgb(reinterpret_cast<const QRgb*>(target_->constScanLine(d.y))[d.x]);
}

bool DeviceContext::ExtFloodFill(int x, int y, COLORREF color, int type) {
  Point d = LPtoDP(Point{x, y});
  const QRegion visible = VisibleRegion();
  if (!Impl::Pixels32(*this) || !visible.contains(QPoint(d.x, d.y))) return false;
  Flush();
  // Alpha is masked off on both sides, so only red, green and blue decide a match.
  // FLOODFILLSURFACE spreads over pixels of this colour; other types spread until they meet it.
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
  // Each popped seed grows into a horizontal run, then seeds the rows above and below, so the fill
  // never crosses diagonally. A pixel may be pushed more than once; the mask test on popping drops
  // repeats and makes the loop end. Painting later keeps new brush colours from affecting the
  // matching.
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
        // The % operator keeps the sign of its left operand, so the width is added to reach a
        // valid index left of the origin: px = 2, origin 5 and width 8 give -3, then 5.
        int tx = ((px - pattern.org_x) % t.width() + t.width()) % t.width();
        int ty = ((py - pattern.org_y) % t.height() + t.height()) % t.height();
        v = reinterpret_cast<const QRgb*>(t.constScanLine(ty))[tx];
        // Fully transparent tile pixels leave the target as it was, so gaps in a pattern show what
        // lies beneath.
        if (qAlpha(v) == 0) continue;
      }
      line[px] = v | 0xFF000000u;
    }
  }
  return true;
}

}  // namespace tebin::gdi
