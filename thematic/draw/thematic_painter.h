// Draws a thematic-map project over a map view, in two passes per drawing:
// pass 1 (under the roads) the fills and outlines, with the progressive
// colours, and the placement of names; pass 2 (over the roads) the centre
// marks, names, dots, circles, selection handles and the outline being drawn.
//
// A painter belongs to one project (which must outlive it) and keeps the
// label grid from pass 1 to the end of pass 2 of one drawing.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "thematic/engine/gis_project.h"
#include "tebin/gdi/device_context.h"

namespace tebin {

// What the drawing needs of the map view or printed page it draws into.
class ThematicView {
 public:
  virtual ~ThematicView() = default;
  // Window coordinates of a geographic point, each clamped to +-16000.
  virtual gdi::Point GeoToWindow(const GeoPoint& p) const = 0;
  // The geographic rectangle the view shows.
  virtual GeoRect GetVisibleArea() const = 0;
  // True while the view renders a printed page.
  virtual bool IsPrinting() const { return false; }
};

class ThematicPainter {
 public:
  explicit ThematicPainter(CGisProject* project) : project_(project) {}
  ThematicPainter(const ThematicPainter&) = delete;
  ThematicPainter& operator=(const ThematicPainter&) = delete;

  // Seconds that seed the dot placement (default: the clock), for tests.
  std::function<uint32_t()> dot_seed = [] { return static_cast<uint32_t>(std::time(nullptr)); };

  // One pass (1 or 2) of the project over `view` into `dc`.
  void Draw(const ThematicView& view, gdi::DeviceContext* dc, int pass);
  // Pass 1 then pass 2 of one polygon (after it was added).
  void DrawOnePolygon(const ThematicView& view, gdi::DeviceContext* dc, int index);
  // Handles of the polygon of Selection entry k.
  void DrawSelectionHandles(const ThematicView& view, gdi::DeviceContext* dc, size_t k);
  // The window rectangle to invalidate for Selection entry k (10 pixels
  // around the polygon's rectangle).
  gdi::Rect SelectionRect(const ThematicView& view, size_t k);

  // The label grid of the drawing under way (tests).
  int grid_columns() const { return grid_columns_; }
  int grid_rows() const { return grid_rows_; }
  int32_t GridCell(int column, int row) const;
  // Places the name of polygon i with its window centre through the grid;
  // lines are measured in `dc` (without one, one cell per character).
  void PlaceLabel(int i, gdi::Point centre, const gdi::DeviceContext* dc = nullptr);
  // Prepares a grid of `columns` x `rows` cells of `cell` pixels (tests).
  void SetGrid(int columns, int rows, gdi::Size cell);

 private:
  struct Appearance {
    bool fill, outline, name, centre;
    gdi::Pen outline_pen;
    gdi::Brush fill_brush;
    ColorRef fill_color;
    int fill_pen_width;
  };
  Appearance AppearanceOf(const CGisPolygon& p) const;
  void DrawPolygon(const ThematicView& view, gdi::DeviceContext* dc, int index, int pass);
  void DrawRing(gdi::DeviceContext* dc, const std::vector<gdi::Point>& ring, const gdi::Pen& pen,
                const gdi::Brush& brush);
  void DrawProgressive(gdi::DeviceContext* dc, const CGisPolygon& p, const std::vector<gdi::Point>& ring);
  // The polygon's dots, once over all its rings.
  void DrawDots(gdi::DeviceContext* dc, const CGisPolygon& p, const std::vector<std::vector<gdi::Point>>& rings,
                const DotsAnalysis& layer);
  void DrawCircle(gdi::DeviceContext* dc, const CGisPolygon& p, const CirclesAnalysis& layer, gdi::Point centre);
  void DrawPolygonLabel(gdi::DeviceContext* dc, const CGisPolygon& p, gdi::Point centre);
  void DrawOutlineUnderConstruction(const ThematicView& view, gdi::DeviceContext* dc);
  void PrepareLabelGrid(const ThematicView& view, gdi::DeviceContext* dc);
  void RemoveLabel(int column, int row);
  void ClearLabelRun(int column, int row, int32_t v);
  void DrawGridLabels(const ThematicView& view, gdi::DeviceContext* dc);
  void FreeLabelGrid();
  gdi::Font LabelFont() const;
  bool GridNames() const { return project_->UseDefault && project_->ShowText; }

  CGisProject* project_;
  std::vector<int32_t> grid_;
  int grid_columns_ = 0;
  int grid_rows_ = 0;
  gdi::Size char_size_;
};

// The cap on sampled positions per dot, so that a region without inside
// points on the sampled grid ends the placement.
inline constexpr int kDotTriesPerDot = 64;
// A label grid larger than this many cells is not made (no names through it).
inline constexpr int64_t kMaxLabelGridCells = 4 * 1024 * 1024;

}  // namespace tebin
