// CKestrinView: the map view of a map-set document. It keeps the viewport
// (zoom, scrolling, conversions) in step with its scroll bars, paints the
// raster maps and then the document's overlays into its persistent backing
// image, and turns mouse, keys and its commands into view actions or hands
// clicks to the document's tool dispatcher (MapViewHost::DispatchMouse).
//
// Repainting: Invalidate() / InvalidateRect() mark part of the picture
// stale, so the next paint draws maps and overlays there again. Drawing done
// outside painting (lens, selection frame, tool feedback) goes into the
// backing image through BeginWindowDrawing() and is shown with
// RefreshScreen(), which copies without redrawing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <QRegion>

#include "tebin/ui/document.h"
#include "view/tools/measure_tool.h"
#include "view/tools/ruler.h"
#include "view/ui/map_view_host.h"
#include "view/ui/view_tool_tip.h"
#include "view/ui/zoom_dialog.h"
#include "view/viewport/view_input.h"
#include "view/viewport/viewport.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {

namespace gdi {
class DeviceContext;
}

class CPaletteDlg;
class MapPrinter;
class MapProduction;

class CKestrinView : public View, public ZoomClient, private RulerHost, private MeasureHost {
 public:
  // Command ids of the view.
  enum : int {
    kCmdZoomDialog = res::kCmdZoomDialog,
    kCmdNetwork = res::kCmdViewNetwork,
    kCmdGoto = res::kCmdGoto,
    kCmdLens = res::kCmdLens,
    kCmdRuler = res::kCmdRuler,
    kCmdSigns = res::kCmdViewSigns,
    kCmdRedraw = res::kCmdRedraw,
    kCmdScaleUp = res::kCmdScaleUp,
    kCmdScaleDown = res::kCmdScaleDown,
    kCmdZoomArea = res::kCmdZoomArea,
    kCmdCloseMap = 32854,
    kCmdSelection = res::kCmdSelection,
    kCmdNodeMovingA = res::kCmdNodeMovingA,
    kCmdRouteStart = res::kCmdKeyRouteStart,
    kCmdRouteEnd = res::kCmdKeyRouteEnd,
    kCmdNodeMovingB = res::kCmdNodeMovingB,
    kCmdMaps = res::kCmdViewMaps,
    kCmdHouseNumbers = res::kCmdViewHouseNumbers,
    kCmdMeasurer = res::kCmdMeasurer,
    kCmdPaletteDialog = res::kCmdPaletteDialog,
  };
  // Tool ids of the view's tool tips: the map tip and the measurer's.
  enum : int { kMapTipTool = 1, kMeasurerTipTool = 2 };
  // Status-bar indicators: scale, longitude, latitude, zone.
  enum : uint32_t { kIndicatorScale = res::kStrIndicatorScale, kIndicatorLon = res::kStrIndicatorLongitude, kIndicatorLat = res::kStrIndicatorLatitude, kIndicatorZone = res::kStrIndicatorZone };

  explicit CKestrinView(QWidget* parent = nullptr);
  ~CKestrinView() override;

  // The zoom dialog shared by all views (made with the first view).
  static CZoomDlg* zoom_dialog();
  static int view_count();

  MapViewHost* host() const;
  CTebinMap* raster_map() const;
  bool map_set_open() const;

  // ---- Geometry (see Viewport) ---------------------------------------------
  Viewport& viewport() { return viewport_; }
  const Viewport& viewport() const { return viewport_; }
  double zoom() const { return viewport_.zoom(); }
  static int32_t RoundCoord(double v) { return Viewport::RoundCoord(v); }
  void RecalcScrollRanges(bool invalidate);
  void ZoomAt(double zoom, int x, int y, bool move_cursor);
  int ScrollToPoint(int32_t a, int32_t b, int x, int y, bool geographic, bool keep_inside);
  int FollowPosition(int32_t lon, int32_t lat);
  void ZoomToArea(GeoPoint corner1, GeoPoint corner2);
  void TrackMousePosition(int x, int y);
  GeoPoint mouse_position() const { return mouse_position_; }
  GeoPoint centre_position() const { return centre_position_; }
  // The area of the route legs drawn last, widened by the overlay pass.
  void ResetDrawnArea();
  void ExtendDrawnArea(WindowPoint a, WindowPoint b);
  QRect drawn_area() const { return drawn_area_; }

  // ---- Painting ------------------------------------------------------------
  // Hide the window layer's calls of the same name: these mark the picture
  // stale, as the program's drawing code expects of a repaint request.
  void Invalidate();
  void InvalidateRect(const QRect& rect);
  void UpdateWindow();
  // Shows what was drawn into the backing image, without redrawing.
  void RefreshScreen(const QRect& rect);
  void RefreshScreen();
  // Repaints a rectangle at once (maps and overlays).
  void RedrawRect(const QRect& rect);
  // Repaints a rectangle at once with the maps only: the overlays are left
  // out of this one repaint (a tool hides what it is about to move).
  void RedrawRectWithoutOverlays(const QRect& rect);
  void InvalidateMapBitmap(int = 0) { copy_valid_ = false; }
  void EnableMapBitmap(bool on);
  bool map_bitmap_enabled() const { return copy_enabled_; }
  // A device context on the backing image for drawing outside painting.
  std::unique_ptr<gdi::DeviceContext> BeginWindowDrawing();
  // Draws the whole view into an image of the client size (screen capture).
  QImage CaptureClientBitmap();
  // The screen capture of the client area, drawn afresh, saved as a BM
  // bitmap of the set's palette (16 colours when asked); false, with the
  // message shown, when it cannot be made or written.
  bool SaveClientCapture(const std::string& path, bool sixteen_colours);
  bool tools_enabled() const { return tools_enabled_; }

  // ---- Overlay switches, view tools -----------------------------------------
  bool network_shown() const { return network_shown_; }
  bool signs_shown() const { return signs_shown_; }
  bool maps_shown() const { return maps_shown_; }
  bool lens_on() const { return lens_on_; }
  bool clicks_to_document() const { return clicks_to_document_; }
  bool selection_mode() const { return selection_.mode; }
  // The finished selection: north-west and south-east corners.
  bool selection_shown() const { return selection_.shown; }
  GeoPoint selection_north_west() const { return selection_.anchor; }
  GeoPoint selection_south_east() const { return selection_.corner; }
  bool ruler_shown() const { return ruler_.shown(); }
  const CRuler& ruler() const { return ruler_; }
  bool measurer_on() const { return measurer_ != nullptr; }
  const CMeasureTool* measurer() const { return measurer_.get(); }
  // The text a tool tip shows at the last mouse position (cut to 79 bytes);
  // empty for an unknown tool or when there is none.
  std::string ToolTipText(int tool) const;
  // The saved position dialog state ("StateCursorDialog": shown, left, top,
  // width, height), kept for the settings until that dialog exists.
  const int* cursor_dialog_state() const { return cursor_dialog_state_; }
  int EndViewTool(int passed);
  int EndAllTools(int passed);
  double field_glass_scale() const { return field_glass_scale_; }
  void SetFieldGlassScale(double scale) { field_glass_scale_ = scale; }
  // Paints the field glass (scale, picture rectangle of the target window)
  // around a window point of this view; (-100, -100) repeats the last one.
  void DrawFieldGlass(gdi::DeviceContext* dc, const QRect& area, int header, WindowPoint point);

  // The text of a status-bar indicator, or nothing when it keeps its text.
  std::optional<std::string> IndicatorText(uint32_t id) const;

  // ---- Printing (print/map_printer.h) ---------------------------------------
  MapPrinter& map_printer() { return *printer_; }
  bool OnPreparePrinting(PrintInfo& info) override;
  void OnBeginPrinting(QPainter& painter, PrintInfo& info) override;
  void OnPrint(QPainter& painter, PrintInfo& info) override;
  void OnEndPrinting(QPainter& painter, PrintInfo& info) override;
  // The print preview: the parameters first, then the preview window.
  void OnMapPrintPreview();

  // The colour table shared by every view (made on first use), or null.
  static CPaletteDlg* palette_dialog();
  void OnPaletteDialog();

  // ---- Map production and image editing (production/map_production.h) -----
  MapProduction& production() { return *production_; }
  // Map repositioning mode: the arrow keys shift every map.
  bool repositioning() const { return repositioning_; }
  void SetRepositioning(bool on) { repositioning_ = on; }

  // ---- Settings --------------------------------------------------------------
  void ReadViewSettings();
  void WriteViewSettings();
  void RestoreCentre();

  // ---- Document view ---------------------------------------------------------
  void OnInitialUpdate() override;
  void OnUpdate(View* sender, intptr_t hint, void* object) override;
  void OnActivateView(bool activate) override;

  // ---- ZoomClient -------------------------------------------------------------
  ZoomState& zoom_state() override { return zoom_state_; }
  double min_scale() const override;
  double max_scale() const override;
  std::string map_set_file() const override;
  void OnZoomChosen(bool erase) override;

  // Zoom steps (commands 32831 in, 32830 out).
  void OnScaleDown();
  void OnScaleUp();
  void OnLens();
  void OnSelection();
  void OnRuler();
  void OnMeasurer();

 protected:
  void OnPaint(QPainter& painter, const QRect& dirty) override;
  void OnMouseMove(uint32_t flags, QPoint point) override;
  void OnLButtonDown(uint32_t flags, QPoint point) override;
  void OnLButtonUp(uint32_t flags, QPoint point) override;
  void OnLButtonDblClk(uint32_t flags, QPoint point) override;
  void OnRButtonDown(uint32_t flags, QPoint point) override;
  void OnRButtonUp(uint32_t flags, QPoint point) override;
  bool OnKeyDown(int virtual_key, int repeat, uint32_t flags) override;
  bool OnKeyUp(int virtual_key, int repeat, uint32_t flags) override;
  void OnSetFocus() override;
  void OnTimer(uint32_t id) override;
  void OnSize(int type, int width, int height) override;
  void OnHScroll(int code, int position, QWidget* bar) override;
  void OnVScroll(int code, int position, QWidget* bar) override;
  bool event(QEvent* event) override;

 private:
  enum DrawParts { kDrawMaps = 1, kDrawOverlays = 2 };
  struct Selection {
    bool mode = false;
    bool dragging = false;
    bool shown = false;
    bool frame_drawn = false;
    GeoPoint anchor;
    GeoPoint corner;
    QRectF frame;           // document pixels
    QRectF previous;        // document pixels; null: none
    bool timer_started = false;
  };

  void BindCommands();
  void DrawStale();
  void ScheduleStaleDrawing();
  void DrawPass(gdi::DeviceContext* dc, int parts);
  void DrawLens(gdi::DeviceContext* dc, bool draw);
  void DrawViewTools(gdi::DeviceContext* dc);
  void EraseTransients();
  void HandleScroll(Axis axis, int code, int thumb);
  void SyncScrollBars();
  void SyncZoomState() { zoom_state_.zoom = viewport_.zoom(); }
  void ApplyZoomFromState(bool move_cursor, int x, int y);
  void ToggleZoomDialog();
  void GoToPoint();
  void ScrollToRouteEnd(bool start);
  void SetCursorForState();
  void SendMouse(MapMouseKind kind, uint32_t flags, QPoint point);
  void PostScroll(Axis axis, int code);
  void PushIndicators();
  void MoveCursorTo(int x, int y);
  // RulerHost, MeasureHost.
  void InvalidateWindowRect(const gdi::Rect& rect) override;
  void InvalidateView(bool erase) override;
  // The view tools' mouse handling.
  void MeasurerMouseMove(QPoint p);
  void RepeatEdgeMove();
  void RepaintTrackedPanes();
  void RelayMapTip(QPoint p);
  void ReadDialogStates(const std::string& file);
  // Region selection.
  void SelectionButtonDown(QPoint p);
  void SelectionMouseMove(QPoint p);
  void SelectionButtonUp(QPoint p);
  QRectF DocumentRect(GeoPoint a, GeoPoint b) const;
  void DrawSelectionFrame(const QRectF& window_rect, bool stored);

  Viewport viewport_;
  ZoomState zoom_state_;
  bool tools_enabled_ = false;
  bool network_shown_ = false;
  bool signs_shown_ = false;
  bool maps_shown_ = true;
  bool show_wait_text_ = true;
  bool clicks_to_document_ = true;
  bool button_down_ = false;
  bool node_moving_a_ = false;
  bool node_moving_b_ = false;
  bool repositioning_ = false;
  int kept_flags_[2] = {1, 1};
  GeoPoint mouse_position_;
  GeoPoint centre_position_;
  QPoint last_mouse_;
  QRect drawn_area_;
  double field_glass_scale_ = 200000.0;
  WindowPoint field_glass_point_{0, 0};

  // Painting.
  QRegion stale_;
  bool suppress_overlays_ = false;  // for the one repaint it was asked for
  bool painting_ = false;
  bool stale_drawing_posted_ = false;
  bool copy_enabled_ = false;
  bool copy_valid_ = false;
  QImage copy_;
  double last_zoom_ = 0;
  double last_pos_[2] = {-1.0, -1.0};
  QSize last_client_;
  DrawArea last_area_;
  int last_missing_map_ = -1;

  // Lens.
  bool lens_on_ = false;
  bool lens_drawn_ = false;
  QRect lens_rect_;  // left and top plus the scroll positions
  bool lens_busy_ = false;

  Selection selection_;
  int dash_phase_ = 0;
  bool timer_busy_ = false;

  // View tools.
  CRuler ruler_;
  QRect ruler_drag_area_;  // where the ruler stood when the drag began
  std::unique_ptr<CMeasureTool> measurer_;
  bool edge_move_posted_ = false;
  ViewToolTip map_tip_;
  std::unique_ptr<ViewToolTip> measurer_tip_;
  int cursor_dialog_state_[5] = {0, 0, 0, 0, 0};

  std::unique_ptr<MapPrinter> printer_;
  std::unique_ptr<MapProduction> production_;
};

}  // namespace tebin
