// Editing of polygons with the mouse: the add tool draws a new outline
// point by point, the select tool selects polygons, drags a vertex of a
// selected user polygon or drags the whole polygon by its centre handle.
//
// The editor is a state machine over a CGisProject; everything that needs
// the window (coordinate conversions, the R2_NOT rubber lines, invalidation,
// cursor confinement, the popup menu) goes through PolygonEditView, so that
// the machine runs without a window in tests.
#pragma once

#include <cstdint>
#include <vector>

#include "thematic/engine/gis_project.h"
#include "foundation/geo/geometry.h"
#include "tebin/res/string_ids.h"

namespace tebin {

// Window coordinates for invalidation. The drawing layer's Rect has the same
// shape, but the editor runs without it.
struct EditRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const EditRect&, const EditRect&) = default;
};

// What the editor needs of the map view.
class PolygonEditView {
 public:
  virtual ~PolygonEditView() = default;
  // Window point of a geographic position, clamped to the window range.
  virtual IntPoint GeoToWindow(GeoPoint g) = 0;
  virtual GeoPoint WindowToGeo(IntPoint p) = 0;
  // Window <-> raster map pixels.
  virtual IntPoint WindowToMap(IntPoint p) = 0;
  virtual IntPoint MapToWindow(IntPoint p) = 0;
  virtual GeoRect VisibleArea() = 0;
  virtual void InvalidateMapBitmap() = 0;
  // Invalidates a window rectangle without erasing.
  virtual void InvalidateWindow(const EditRect& r) = 0;
  // Confines the cursor to the client area (true) or releases it.
  virtual void ConfineCursor(bool confine) = 0;
  // A solid 1-pixel line drawn with R2_NOT: drawing it twice erases it.
  virtual void XorLine(IntPoint from, IntPoint to) = 0;
  // Draws polygon `index` of the project at once.
  virtual void DrawPolygon(int index) = 0;
  // Handles and invalidation of Selection entry `k`.
  virtual void DrawSelectionHandles(int k) = 0;
  virtual void InvalidateSelection(int k) = 0;
  // The polygon popup menu (Dati, Elimina, Seleziona poligono) at a window point.
  virtual void ShowPopupMenu(IntPoint at) = 0;
};

enum GisEditState : int32_t {
  kEditNone = 0,
  kEditAddIdle = 1,
  kEditSelectIdle = 2,
  kEditDrawing = 3,
  kEditMovingVertex = 4,
  kEditOverVertex = 5,
  kEditMovingPolygon = 6,
  kEditOverCentre = 7,
};

// Mouse key flag of the Ctrl key (MK_CONTROL).
inline constexpr uint32_t kEditKeyControl = 0x0008;

// Cursor resources by state.
inline constexpr int kCursorAddPolygon = 2118;
inline constexpr int kCursorVertex = 2078;
inline constexpr int kCursorMove = 2114;
inline constexpr int kCursorSelect = 2119;
inline constexpr int kCursorCross = 32515;  // the system cross (IDC_CROSS)

inline constexpr int kVertexSnapPixels = 7;
inline constexpr int kCentreSnapPixels = 9;

class PolygonEditor {
 public:
  PolygonEditor(CGisProject* project, PolygonEditView* view) : project_(project), view_(view) {}
  // The view of the next events (the editor of a document serves each of
  // its map views in turn). Must not be null.
  void SetView(PolygonEditView* view) { view_ = view; }

  // Tool selection: the add tool (state 1) or the select tool (state 2).
  void SelectAddTool();
  void SelectPickTool();
  // Leaving the polygon tools: ends any edit, empties the selection, state 0.
  void CancelTool();

  void OnLButtonDown(int32_t x, int32_t y, int32_t lon, int32_t lat, uint32_t keys);
  void OnMouseMove(int32_t x, int32_t y, uint32_t keys);
  void OnLButtonUp(int32_t x, int32_t y, int32_t lon, int32_t lat, uint32_t keys);
  void OnRButtonDown(int32_t x, int32_t y, uint32_t keys);
  // Cursor resource of the current state.
  int GetCursor() const;
  void EndMouseEdit(bool empty_selection);

  // Nearest vertex of a selected user polygon within 7 pixels; false when none.
  bool FindVertexNear(int32_t x, int32_t y, int* polygon, int* vertex);
  // Nearest centre handle of a selected user polygon within 9 pixels.
  bool FindCentreNear(int32_t x, int32_t y, int* polygon);

  GisEditState state() const { return state_; }

  // Editing fields. The rubber end is the project's (RubberEnd), where a
  // repaint of the outline under construction reads it.
  IntPoint LastClickMap, PointerMap, PrevVertexMap, NextVertexMap;
  int32_t EditPolygon = -1;
  int32_t EditVertex = -1, EditPrevVertex = -1, EditNextVertex = -1;

 private:
  bool IsEditableUser(int index) const;
  void SetVertexFields(int polygon, int vertex);
  void ClosePolygon();
  void Select(int32_t lon, int32_t lat, uint32_t keys);
  void DrawMovingOutline();
  void MoveVertex(int32_t lon, int32_t lat);
  void MovePolygon(int32_t lon, int32_t lat);
  void InvalidateGeo(const GeoRect& r, int inflate);

  CGisProject* project_;
  PolygonEditView* view_;
  GisEditState state_ = kEditNone;
  bool confined_ = false;
};

}  // namespace tebin
