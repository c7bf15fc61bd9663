#include "thematic/draw/thematic_painter.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "thematic/engine/analysis.h"
#include "tebin/core/hooks.h"

namespace tebin {

namespace {

constexpr int kClamp = 16000;

gdi::Point Clamped(gdi::Point p) {
  return gdi::Point{std::clamp(p.x, -kClamp, kClamp), std::clamp(p.y, -kClamp, kClamp)};
}

bool EscapePressed() { return GetUiHooks().PollCancel(); }

// Restores the context's state at the end of a scope.
class SavedDC {
 public:
  explicit SavedDC(gdi::DeviceContext* dc) : dc_(dc), level_(dc->SaveDC()) {}
  ~SavedDC() { dc_->RestoreDC(level_); }
  SavedDC(const SavedDC&) = delete;
  SavedDC& operator=(const SavedDC&) = delete;

 private:
  gdi::DeviceContext* dc_;
  int level_;
};

std::vector<gdi::Point> WindowRing(const ThematicView& view, const std::vector<GeoPoint>& ring) {
  std::vector<gdi::Point> w;
  w.reserve(ring.size());
  for (const GeoPoint& g : ring) w.push_back(Clamped(view.GeoToWindow(g)));
  return w;
}

bool Meets(const GeoRect& a, const GeoRect& b) {
  return a.east >= b.west && a.west <= b.east && a.south <= b.north && a.north >= b.south;
}

// True when a ring drawn with a pen `pen_width` wide may touch the clip box.
bool RingMeetsClip(const gdi::DeviceContext& dc, const std::vector<gdi::Point>& ring, int pen_width) {
  if (ring.empty()) return false;
  gdi::Rect clip;
  dc.GetClipBox(&clip);
  int left = ring[0].x, right = ring[0].x, top = ring[0].y, bottom = ring[0].y;
  for (const gdi::Point& p : ring) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  const int reach = std::max(pen_width, 1) + 2;
  return right + reach >= clip.left && left - reach < clip.right && bottom + reach >= clip.top &&
         top - reach < clip.bottom;
}

// Sample positions spread evenly over the boxes of a polygon's rings,
// however far apart they lie: a box is picked by its size, a position in
// it, and a position that also lies in an earlier box is left to that box,
// so that no place where boxes overlap counts twice. One box takes two
// results of the generator per position, as the dots always have.
class DotSpread {
 public:
  explicit DotSpread(std::vector<gdi::Rect> boxes) : boxes_(std::move(boxes)) {
    for (const gdi::Rect& b : boxes_) total_ += (b.Width() + 1.0) * (b.Height() + 1.0);
  }

  // False when the position is not this try's to keep.
  bool Sample(DotRandom& random, int* x, int* y) const {
    size_t k = 0;
    if (boxes_.size() > 1) {
      double at = random.Next() / 32768.0 * total_;
      while (k + 1 < boxes_.size() && (at -= (boxes_[k].Width() + 1.0) * (boxes_[k].Height() + 1.0)) >= 0) ++k;
    }
    const gdi::Rect& b = boxes_[k];
    const int r1 = random.Next();
    const int r2 = random.Next();
    *x = b.left + static_cast<int>(static_cast<int64_t>(r1) * b.Width() / 32767);
    *y = b.top + static_cast<int>(static_cast<int64_t>(r2) * b.Height() / 32767);
    for (size_t e = 0; e < k; ++e) {
      const gdi::Rect& o = boxes_[e];
      if (*x >= o.left && *x <= o.right && *y >= o.top && *y <= o.bottom) return false;
    }
    return true;
  }

 private:
  std::vector<gdi::Rect> boxes_;
  double total_ = 0;
};

}  // namespace

gdi::Font ThematicPainter::LabelFont() const {
  const ThematicFont& f = project_->DefFont;
  if (f.face_name.empty()) return gdi::Font();  // the system font
  gdi::LogFont lf;
  lf.height = f.height;
  lf.width = f.width;
  lf.escapement = f.escapement;
  lf.orientation = f.orientation;
  lf.weight = f.weight;
  lf.italic = f.italic;
  lf.underline = f.underline;
  lf.strike_out = f.strike_out;
  lf.char_set = f.char_set;
  lf.out_precision = f.out_precision;
  lf.clip_precision = f.clip_precision;
  lf.quality = f.quality;
  lf.pitch_and_family = f.pitch_and_family;
  lf.face_name = f.face_name.substr(0, 31);
  return gdi::Font(lf);
}

ThematicPainter::Appearance ThematicPainter::AppearanceOf(const CGisPolygon& p) const {
  const CGisProject& g = *project_;
  Appearance a;
  if (g.UseDefault) {
    a.fill = g.ShowBackground;
    a.outline = g.ShowBoundary;
    a.name = g.ShowText;
    a.centre = g.ShowCenter;
    a.outline_pen = gdi::Pen(gdi::PS_SOLID, g.BoundaryWidth, g.DefBoundary);
    a.fill_color = g.DefBackground;
    a.fill_pen_width = g.BoundaryWidth;
  } else {
    a.fill = p.Flags & kPolyFill;
    a.outline = p.Flags & kPolyOutline;
    a.name = p.Flags & kPolyName;
    a.centre = p.Flags & kPolyCentre;
    a.outline_pen = gdi::Pen(gdi::PS_SOLID, p.LineWidth, p.LineColor);
    a.fill_color = p.BackColor;
    a.fill_pen_width = p.LineWidth;
  }
  a.fill_brush = gdi::Brush::Solid(a.fill_color);
  return a;
}

void ThematicPainter::Draw(const ThematicView& view, gdi::DeviceContext* dc, int pass) {
  CGisProject& g = *project_;
  if (!g.IsShown || (g.UseDefault && !g.ShowTownPoly && !g.ShowUserPoly)) {
    // The editor's rubber lines are on screen whether or not the polygons
    // are; a repaint keeps them so the next move erases them.
    if (pass == 2 && !view.IsPrinting() && !g.RubberPoints.empty()) DrawOutlineUnderConstruction(view, dc);
    return;
  }
  SavedDC saved(dc);
  dc->SelectObject(LabelFont());
  if (pass == 1) {
    FreeLabelGrid();
    if (GridNames()) PrepareLabelGrid(view, dc);
  }
  bool walk = !g.UseDefault;
  if (g.UseDefault) {
    walk = pass == 1 ? (g.ShowBackground || g.ShowBoundary || g.ShowText)
                     : (g.ShowCenter || !g.DotsLayers.empty() || !g.CirclesLayers.empty());
  }
  if (walk) {
    const GeoRect visible = view.GetVisibleArea();
    for (size_t i = 0; i < g.Polygons.size(); ++i) {
      if (EscapePressed()) break;
      const CGisPolygon& p = g.Polygons[i];
      const bool town = p.Kind == kTownPolygon;
      if (g.UseDefault && (town ? !g.ShowTownPoly : !g.ShowUserPoly)) continue;
      if (town && !Meets(g.GetRect(static_cast<int>(i)), visible)) continue;
      DrawPolygon(view, dc, static_cast<int>(i), pass);
    }
  }
  if (pass == 2) {
    if (GridNames()) DrawGridLabels(view, dc);
    if (!view.IsPrinting()) {
      for (size_t k = 0; k < g.Selection.size(); ++k) DrawSelectionHandles(view, dc, k);
      if (!g.RubberPoints.empty()) DrawOutlineUnderConstruction(view, dc);
    }
    FreeLabelGrid();
  }
}

void ThematicPainter::DrawOnePolygon(const ThematicView& view, gdi::DeviceContext* dc, int index) {
  SavedDC saved(dc);
  dc->SelectObject(LabelFont());
  DrawPolygon(view, dc, index, 1);
  DrawPolygon(view, dc, index, 2);
}

void ThematicPainter::DrawRing(gdi::DeviceContext* dc, const std::vector<gdi::Point>& ring, const gdi::Pen& pen,
                               const gdi::Brush& brush) {
  // A repaint of a small part (a stop marker) leaves out the rings that
  // cannot reach it, outline included.
  if (!RingMeetsClip(*dc, ring, pen.IsNull() ? 0 : pen.width())) return;
  SavedDC saved(dc);
  dc->SetROP2(gdi::R2_COPYPEN);
  dc->SelectObject(pen);
  dc->SelectObject(brush);
  dc->Polygon(ring.data(), static_cast<int>(ring.size()));
}

void ThematicPainter::DrawPolygon(const ThematicView& view, gdi::DeviceContext* dc, int index, int pass) {
  CGisProject& g = *project_;
  if (index < 0 || static_cast<size_t>(index) >= g.Polygons.size()) return;
  const CGisPolygon& p = g.Polygons[static_cast<size_t>(index)];
  const Appearance a = AppearanceOf(p);
  const gdi::Point centre = Clamped(view.GeoToWindow(g.GetCentre(index)));
  const std::vector<std::vector<GeoPoint>> rings = SplitRings(g.GetPoints(index));
  if (pass == 1) {
    for (const std::vector<GeoPoint>& geo_ring : rings) {
      if (a.fill || a.outline) {
        const std::vector<gdi::Point> ring = WindowRing(view, geo_ring);
        if (!g.ProgressiveLayer.IsUsed()) {
          gdi::Pen pen = gdi::GetStockPen(gdi::NULL_PEN);
          if (a.outline) {
            pen = a.outline_pen;
          } else if (a.fill) {
            pen = gdi::Pen(gdi::PS_SOLID, a.fill_pen_width, a.fill_color);  // the edge matches the fill
          }
          DrawRing(dc, ring, pen, a.fill ? a.fill_brush : gdi::Brush::Null());
        } else {
          DrawProgressive(dc, p, ring);
        }
      }
      if (GridNames()) PlaceLabel(index, centre, dc);
    }
    return;
  }
  // The second pass draws for the polygon as a whole, once however many rings.
  if (rings.empty()) return;
  if (p.Kind == kTownPolygon && a.centre) {
    SavedDC saved(dc);
    dc->SetROP2(gdi::R2_COPYPEN);
    dc->SelectObject(gdi::Pen(gdi::PS_SOLID, 1, gdi::RGB(0, 0, 0)));
    dc->SelectObject(gdi::Brush::Solid(gdi::RGB(0, 0, 0)));
    dc->Ellipse(centre.x - 3, centre.y - 3, centre.x + 3, centre.y + 3);
  }
  if (!g.UseDefault && a.name) DrawPolygonLabel(dc, p, centre);
  if (!g.DotsLayers.empty()) {
    std::vector<std::vector<gdi::Point>> window_rings;
    for (const std::vector<GeoPoint>& geo_ring : rings) window_rings.push_back(WindowRing(view, geo_ring));
    for (const DotsAnalysis& layer : g.DotsLayers) DrawDots(dc, p, window_rings, layer);
  }
  for (const CirclesAnalysis& layer : g.CirclesLayers) DrawCircle(dc, p, layer, centre);
}

void ThematicPainter::DrawProgressive(gdi::DeviceContext* dc, const CGisPolygon& p,
                                      const std::vector<gdi::Point>& ring) {
  const CGisProject& g = *project_;
  // An empty or unreadable value draws nothing: no fill, no outline.
  const auto v = ParseAttributeValue(p.GetValue(static_cast<int>(g.ProgressiveLayer.Attribute) - 1));
  if (!v) return;
  const ProgressiveAnalysis& defaults = g.ProgressiveDefaults;
  const int step = ProgressiveStep(g.ProgressiveLayer, *v);
  if (step < 0 || static_cast<size_t>(step) >= defaults.Colors.size()) return;
  const ColorRef colour = defaults.Colors[static_cast<size_t>(step)];
  const Appearance a = AppearanceOf(p);
  gdi::Pen pen = gdi::GetStockPen(gdi::NULL_PEN);
  if (a.outline) {
    pen = a.outline_pen;
  } else if (a.fill) {
    pen = gdi::Pen(gdi::PS_SOLID, g.BoundaryWidth, colour);
  }
  DrawRing(dc, ring, pen, a.fill ? gdi::Brush::Solid(colour) : gdi::Brush::Null());
}

void ThematicPainter::DrawDots(gdi::DeviceContext* dc, const CGisPolygon& p,
                               const std::vector<std::vector<gdi::Point>>& rings, const DotsAnalysis& layer) {
  const auto v = ParseAttributeValue(p.GetValue(static_cast<int>(layer.Attribute) - 1));
  if (!v) return;
  int32_t n = DotCount(*v, layer.Value);
  if (n <= 0) return;
  // The dots stand for the whole polygon: one region of all its rings,
  // filled alternately as the polygon is, so a ring inside another is a
  // hole.
  gdi::Region region;
  std::vector<gdi::Rect> boxes;
  for (const std::vector<gdi::Point>& ring : rings) {
    if (ring.size() < 3) continue;
    const gdi::Region part = gdi::Region::CreatePolygonRgn(ring.data(), static_cast<int>(ring.size()), gdi::ALTERNATE);
    gdi::Rect box;
    if (part.GetRgnBox(&box) == gdi::NULLREGION) continue;
    boxes.push_back(box);
    region.CombineRgn(region, part, gdi::RGN_XOR);
  }
  gdi::Rect whole;
  region.GetRgnBox(&whole);
  if (whole.Width() < 3 && whole.Height() < 3) return;
  const DotSpread spread(std::move(boxes));
  DotRandom random(dot_seed ? dot_seed() : 0);
  SavedDC saved(dc);
  dc->SetROP2(gdi::R2_COPYPEN);
  dc->SelectObject(gdi::Pen(gdi::PS_SOLID, 1, layer.Color));
  dc->SelectObject(gdi::Brush::Solid(layer.Color));
  const int d = layer.Width / 2;
  // Bounded tries: a sliver region may have no inside point on the samples.
  int64_t tries = static_cast<int64_t>(n) * kDotTriesPerDot;
  while (n > 0 && tries-- > 0) {
    int x = 0, y = 0;
    if (!spread.Sample(random, &x, &y) || !region.PtInRegion(x, y)) continue;
    dc->Ellipse(x - d, y - d, x + d, y + d);
    --n;
  }
}

void ThematicPainter::DrawCircle(gdi::DeviceContext* dc, const CGisPolygon& p, const CirclesAnalysis& layer,
                                 gdi::Point c) {
  const auto v = ParseAttributeValue(p.GetValue(static_cast<int>(layer.Attribute) - 1));
  if (!v) return;
  const int32_t r = CircleRadius(*v, layer.Value);
  if (r < 1) return;
  SavedDC saved(dc);
  dc->SetROP2(gdi::R2_COPYPEN);
  dc->SelectObject(gdi::Pen(gdi::PS_SOLID, 1, layer.Boundary));
  dc->SelectObject(gdi::Brush::Solid(layer.Background));
  dc->Ellipse(c.x - r, c.y - r, c.x + r, c.y + r);
}

void ThematicPainter::DrawPolygonLabel(gdi::DeviceContext* dc, const CGisPolygon& p, gdi::Point c) {
  if (p.Name.empty()) return;
  const int h = dc->GetTextExtent("A").cy;
  SavedDC saved(dc);
  dc->SetBkMode(gdi::TRANSPARENT);
  dc->SetTextColor(project_->FontColor);
  const std::vector<std::string> lines = SplitLabel(p.Name);
  for (size_t j = 0; j < lines.size(); ++j) {
    dc->TextOut(c.x + p.TextDx, c.y + p.TextDy - h + static_cast<int>(j) * h, lines[j]);
  }
}

void ThematicPainter::DrawOutlineUnderConstruction(const ThematicView& view, gdi::DeviceContext* dc) {
  const CGisProject& g = *project_;
  SavedDC saved(dc);
  dc->SetROP2(gdi::R2_NOT);
  dc->SelectObject(gdi::Pen(gdi::PS_SOLID, 1, gdi::RGB(0, 0, 0)));
  gdi::Rect clip;
  dc->GetClipBox(&clip);
  auto inside = [&](gdi::Point p) {
    return p.x >= clip.left && p.x < clip.right && p.y >= clip.top && p.y < clip.bottom;
  };
  std::vector<gdi::Point> pts;
  for (const GeoPoint& p : g.RubberPoints) pts.push_back(Clamped(view.GeoToWindow(p)));
  if (!IsNoPoint(g.RubberEnd)) {
    const gdi::Point end = Clamped(view.GeoToWindow(g.RubberEnd));
    if (inside(pts.back()) && inside(end)) {
      dc->MoveTo(pts.back().x, pts.back().y);
      dc->LineTo(end.x, end.y);
    }
  }
  for (size_t i = 1; i < pts.size(); ++i) {
    if (inside(pts[i - 1]) && inside(pts[i])) {
      dc->MoveTo(pts[i - 1].x, pts[i - 1].y);
      dc->LineTo(pts[i].x, pts[i].y);
    }
  }
}

void ThematicPainter::DrawSelectionHandles(const ThematicView& view, gdi::DeviceContext* dc, size_t k) {
  CGisProject& g = *project_;
  if (k >= g.Selection.size()) return;
  const int index = g.Selection[k];
  if (index < 0 || static_cast<size_t>(index) >= g.Polygons.size()) return;
  SavedDC saved(dc);
  dc->SetROP2(gdi::R2_COPYPEN);
  dc->SelectObject(gdi::Pen(gdi::PS_SOLID, 1, gdi::RGB(0, 0, 0)));
  dc->SelectObject(gdi::Brush::Solid(gdi::RGB(255, 255, 255)));
  for (const GeoPoint& p : g.GetPoints(index)) {
    if (IsNoPoint(p)) continue;
    const gdi::Point w = Clamped(view.GeoToWindow(p));
    dc->Rectangle(w.x - 5, w.y - 5, w.x + 5, w.y + 5);
  }
  const CGisPolygon& p = g.Polygons[static_cast<size_t>(index)];
  if (p.Kind == kUserPolygon && !p.Points.empty()) {
    const gdi::Point c = Clamped(view.GeoToWindow(p.GetCentre()));
    dc->Ellipse(c.x - 7, c.y - 7, c.x + 7, c.y + 7);
  }
}

gdi::Rect ThematicPainter::SelectionRect(const ThematicView& view, size_t k) {
  CGisProject& g = *project_;
  if (k >= g.Selection.size()) return gdi::Rect{};
  const GeoRect r = g.GetRect(g.Selection[k]);
  if (r.IsEmpty()) return gdi::Rect{};
  const gdi::Point a = Clamped(view.GeoToWindow(GeoPoint{r.west, r.north}));
  const gdi::Point b = Clamped(view.GeoToWindow(GeoPoint{r.east, r.south}));
  return gdi::Rect{std::min(a.x, b.x) - 10, std::min(a.y, b.y) - 10, std::max(a.x, b.x) + 10,
                   std::max(a.y, b.y) + 10};
}

// ---- Label grid ------------------------------------------------------------

void ThematicPainter::FreeLabelGrid() {
  grid_.clear();
  grid_columns_ = grid_rows_ = 0;
}

void ThematicPainter::SetGrid(int columns, int rows, gdi::Size cell) {
  FreeLabelGrid();
  if (columns <= 0 || rows <= 0 || cell.cx <= 0 || cell.cy <= 0 ||
      static_cast<int64_t>(columns) * rows > kMaxLabelGridCells) {
    return;
  }
  char_size_ = cell;
  grid_columns_ = columns;
  grid_rows_ = rows;
  grid_.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
}

int32_t ThematicPainter::GridCell(int column, int row) const {
  if (column < 0 || row < 0 || column >= grid_columns_ || row >= grid_rows_) return 0;
  return grid_[static_cast<size_t>(row) * grid_columns_ + column];
}

void ThematicPainter::PrepareLabelGrid(const ThematicView& view, gdi::DeviceContext* dc) {
  const GeoRect v = view.GetVisibleArea();
  const gdi::Point lt = Clamped(view.GeoToWindow(GeoPoint{v.west, v.north}));
  const gdi::Point rb = Clamped(view.GeoToWindow(GeoPoint{v.east, v.south}));
  const gdi::Size cell = dc->GetTextExtent("A");
  // A font without extent gives no grid, and so no names through it.
  if (cell.cx <= 0 || cell.cy <= 0) return;
  SetGrid((rb.x - lt.x) / cell.cx + 1, (rb.y - lt.y) / cell.cy + 1, cell);
}

void ThematicPainter::PlaceLabel(int i, gdi::Point c, const gdi::DeviceContext* dc) {
  const CGisProject& g = *project_;
  if (grid_.empty() || i < 0 || static_cast<size_t>(i) >= g.Polygons.size()) return;
  const CGisPolygon& p = g.Polygons[static_cast<size_t>(i)];
  if (p.Name.empty()) return;
  const std::vector<std::string> lines = SplitLabel(p.Name);
  if (lines.empty()) return;
  // Extent of the widest line; without a context, one cell per character.
  int32_t widest = 0;
  for (const std::string& l : lines) {
    widest = std::max(widest, dc != nullptr ? dc->GetTextExtent(l).cx
                                            : static_cast<int32_t>(l.size()) * char_size_.cx);
  }
  const double wpx = widest;
  const double x = c.x + p.TextDx, y = c.y + p.TextDy;
  const int r0 = static_cast<int>(std::trunc(y / char_size_.cy)) - 1;
  const int r1 = r0 + static_cast<int>(lines.size());
  const int c0 = static_cast<int>(std::trunc(x / char_size_.cx));
  const int c1 = static_cast<int>(std::ceil((x + wpx) / char_size_.cx));
  if (r0 < 0 || r1 >= grid_rows_ || c0 < 0 || c1 >= grid_columns_) return;
  for (int r = r0; r <= r1; ++r) {
    for (int col = c0; col <= c1; ++col) {
      const int32_t v = GridCell(col, r);
      if (v > 0 && g.Polygons[static_cast<size_t>(v - 1)].Priority >= p.Priority) return;
    }
  }
  for (int r = r0; r <= r1; ++r) {
    for (int col = c0; col <= c1; ++col) {
      if (GridCell(col, r) > 0) RemoveLabel(col, r);
      grid_[static_cast<size_t>(r) * grid_columns_ + col] = i + 1;
    }
  }
}

void ThematicPainter::ClearLabelRun(int column, int row, int32_t v) {
  int32_t* cells = &grid_[static_cast<size_t>(row) * grid_columns_];
  for (int col = column; col >= 0 && cells[col] == v; --col) cells[col] = 0;
  for (int col = column + 1; col < grid_columns_ && cells[col] == v; ++col) cells[col] = 0;
}

void ThematicPainter::RemoveLabel(int column, int row) {
  const int32_t v = GridCell(column, row);
  if (v == 0) return;
  std::vector<int> rows;
  for (int r = row; r >= 0 && GridCell(column, r) == v; --r) rows.push_back(r);
  for (int r = row + 1; r < grid_rows_ && GridCell(column, r) == v; ++r) rows.push_back(r);
  for (int r : rows) ClearLabelRun(column, r, v);
}

void ThematicPainter::DrawGridLabels(const ThematicView& view, gdi::DeviceContext* dc) {
  CGisProject& g = *project_;
  if (grid_.empty()) return;
  SavedDC saved(dc);
  dc->SetBkMode(gdi::TRANSPARENT);
  dc->SetTextColor(g.FontColor);
  const int h = char_size_.cy;
  for (int r = 0; r < grid_rows_; ++r) {
    for (int col = 0; col < grid_columns_; ++col) {
      if (EscapePressed()) return;
      const int32_t v = GridCell(col, r);
      if (v <= 0 || static_cast<size_t>(v - 1) >= g.Polygons.size()) continue;
      RemoveLabel(col, r);  // drawn once
      const CGisPolygon& p = g.Polygons[static_cast<size_t>(v - 1)];
      const gdi::Point c = Clamped(view.GeoToWindow(g.GetCentre(v - 1)));
      const std::vector<std::string> lines = SplitLabel(p.Name);
      for (size_t j = 0; j < lines.size(); ++j) {
        dc->TextOut(c.x + p.TextDx, c.y + p.TextDy - h + static_cast<int>(j) * h, lines[j]);
      }
    }
  }
}

}  // namespace tebin
