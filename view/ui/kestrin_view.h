// CKestrinView: the map view of a map-set document. It keeps the viewport
// (zoom, scrolling, conversions) and the zoom state, and forwards its work
// to one topic class each (view/ui/view_*_topic.h): painting, scrolling and
// zoom, mouse and keys, lens and field glass, ruler and measurer, region
// selection, settings. Map production and printing have their own classes.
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
#include <vector>

#include <QImage>

#include "tebin/res/command_ids.h"
#include "tebin/res/string_ids.h"
#include "tebin/ui/document.h"
#include "view/ui/map_view_host.h"
#include "view/ui/preview_circle.h"
#include "view/ui/view_image_edit_topic.h"
#include "view/ui/view_input_topic.h"
#include "view/ui/view_lens_topic.h"
#include "view/ui/view_measure_topic.h"
#include "view/ui/view_paint_topic.h"
#include "view/ui/view_scroll_topic.h"
#include "view/ui/view_selection_topic.h"
#include "view/ui/view_settings_topic.h"
#include "view/ui/zoom_dialog.h"
#include "view/viewport/viewport.h"

namespace tebin {

namespace gdi {
class DeviceContext;
}

class CPaletteDlg;
class CPositionDlg;
class MapPrinter;
class MapProduction;

// The question before an edited map image is saved: the yes / no / yes to
// all dialog (190); its answer 6, 7 or 13, 0 when closed.
int AskSaveImage(const std::string& question);

class CKestrinView : public View, public ZoomClient {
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
  // The position window shared by all views ("Cursore..."), made on first
  // use; null until then unless `make`.
  static CPositionDlg* position_dialog(bool make = false);
  static int view_count();

  MapViewHost* host() const;
  CTebinMap* raster_map() const;
  bool map_set_open() const;

  // ---- Topics ----------------------------------------------------------------
  ViewPaintTopic& paint() { return paint_; }
  const ViewPaintTopic& paint() const { return paint_; }
  ViewScrollTopic& scroll() { return scroll_; }
  ViewInputTopic& input() { return input_; }
  ViewLensTopic& lens() { return lens_; }
  ViewMeasureTopic& measure() { return measure_; }
  ViewSelectionTopic& selection() { return selection_; }
  ViewImageEditTopic& image_edit() { return image_edit_; }
  // Every topic, in the order their hooks run (layers are drawn in it).
  const std::vector<ViewTopic*>& topics() const { return topics_; }

  // ---- Geometry (see Viewport) ---------------------------------------------
  Viewport& viewport() { return viewport_; }
  const Viewport& viewport() const { return viewport_; }
  double zoom() const { return viewport_.zoom(); }
  static int32_t RoundCoord(double v) { return Viewport::RoundCoord(v); }
  void RecalcScrollRanges(bool invalidate) { scroll_.RecalcScrollRanges(invalidate); }
  void ZoomAt(double zoom, int x, int y, bool move_cursor) { scroll_.ZoomAt(zoom, x, y, move_cursor); }
  int ScrollToPoint(int32_t a, int32_t b, int x, int y, bool geographic, bool keep_inside) {
    return scroll_.ScrollToPoint(a, b, x, y, geographic, keep_inside);
  }
  int FollowPosition(int32_t lon, int32_t lat) { return scroll_.FollowPosition(lon, lat); }
  void ZoomToArea(GeoPoint corner1, GeoPoint corner2) { scroll_.ZoomToArea(corner1, corner2); }
  void ZoomToListScaleHolding(GeoPoint corner1, GeoPoint corner2) {
    scroll_.ZoomToListScaleHolding(corner1, corner2);
  }
  void TrackMousePosition(int x, int y) { scroll_.TrackMousePosition(x, y); }
  GeoPoint mouse_position() const { return scroll_.mouse_position(); }
  GeoPoint centre_position() const { return scroll_.centre_position(); }
  // The zoom state follows the viewport's zoom.
  void SyncZoomState() { zoom_state_.zoom = viewport_.zoom(); }
  // The area of the route legs drawn last, widened by the overlay pass.
  void ResetDrawnArea() { paint_.ResetDrawnArea(); }
  void ExtendDrawnArea(WindowPoint a, WindowPoint b) { paint_.ExtendDrawnArea(a, b); }
  QRect drawn_area() const { return paint_.drawn_area(); }

  // ---- Painting ------------------------------------------------------------
  // Hide the window layer's calls of the same name: these mark the picture
  // stale, as the program's drawing code expects of a repaint request.
  void Invalidate() { paint_.Invalidate(); }
  void InvalidateRect(const QRect& rect) { paint_.InvalidateRect(rect); }
  void UpdateWindow() { paint_.UpdateWindow(); }
  void RefreshWithFleet() { paint_.RefreshWithFleet(); }
  // Shows what was drawn into the backing image, without redrawing.
  void RefreshScreen(const QRect& rect) { Window::InvalidateRect(rect); }
  // The client area alone: the scroll bars are painted when they change.
  void RefreshScreen() { Window::InvalidateRect(ClientRect()); }
  // Repaints a rectangle at once (maps and overlays).
  void RedrawRect(const QRect& rect) { paint_.RedrawRect(rect); }
  // Repaints a rectangle at once with the maps only: the overlays are left
  // out of this one repaint (a tool hides what it is about to move).
  void RedrawRectWithoutOverlays(const QRect& rect) { paint_.RedrawRectWithoutOverlays(rect); }
  void InvalidateMapBitmap(int = 0) { paint_.InvalidateMapBitmap(); }
  void EnableMapBitmap(bool on) { paint_.EnableMapBitmap(on); }
  bool map_bitmap_enabled() const { return paint_.map_bitmap_enabled(); }
  // A device context on the backing image for drawing outside painting.
  std::unique_ptr<gdi::DeviceContext> BeginWindowDrawing();
  // Draws the whole view into an image of the client size (screen capture).
  QImage CaptureClientBitmap() { return paint_.CaptureClientBitmap(); }
  // The screen capture of the client area, drawn afresh, saved as a BM
  // bitmap of the set's palette (16 colours when asked); false, with the
  // message shown, when it cannot be made or written.
  bool SaveClientCapture(const std::string& path, bool sixteen_colours) {
    return paint_.SaveClientCapture(path, sixteen_colours);
  }
  bool tools_enabled() const { return paint_.tools_enabled(); }
  // The circle inverted over the picture for a moment (a pick radius).
  PreviewCircle& preview_circle() { return preview_circle_; }

  // ---- Overlay switches, view tools -----------------------------------------
  bool network_shown() const { return paint_.network_shown(); }
  bool signs_shown() const { return paint_.signs_shown(); }
  bool maps_shown() const { return paint_.maps_shown(); }
  bool lens_on() const { return lens_.on(); }
  bool clicks_to_document() const { return input_.clicks_to_document(); }
  bool selection_mode() const { return selection_.mode(); }
  // The finished selection: north-west and south-east corners.
  bool selection_shown() const { return selection_.shown(); }
  GeoPoint selection_north_west() const { return selection_.north_west(); }
  GeoPoint selection_south_east() const { return selection_.south_east(); }
  bool ruler_shown() const { return measure_.ruler_shown(); }
  const CRuler& ruler() const { return measure_.ruler(); }
  bool measurer_on() const { return measure_.measurer_on(); }
  const CMeasureTool* measurer() const { return measure_.measurer(); }
  // The text a tool tip shows at the last mouse position (cut to 79 bytes);
  // empty for an unknown tool or when there is none.
  std::string ToolTipText(int tool) const;
  // The position window's state for the settings ("StateCursorDialog":
  // shown, left, top, width, height).
  const int* cursor_dialog_state() const { return settings_.cursor_dialog_state(); }
  int EndViewTool(int passed);
  int EndAllTools(int passed);
  double field_glass_scale() const { return lens_.field_glass_scale(); }
  void SetFieldGlassScale(double scale) { lens_.SetFieldGlassScale(scale); }
  // Paints the field glass (scale, picture rectangle of the target window)
  // around a window point of this view; (-100, -100) repeats the last one.
  void DrawFieldGlass(gdi::DeviceContext* dc, const QRect& area, int header, WindowPoint point) {
    lens_.DrawFieldGlass(dc, area, header, point);
  }

  // The text of a status-bar indicator, or nothing when it keeps its text.
  std::optional<std::string> IndicatorText(uint32_t id) const { return scroll_.IndicatorText(id); }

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
  // The tools that paint on the map images (ViewImageEditTopic::kBrushTool,
  // kFillTool, kTextTool), switched on with the brush they paint with; no
  // menu offers them.
  void SetImageEditTools(int tools, std::optional<ImageBrush> brush) { image_edit_.SetTools(tools, std::move(brush)); }
  // Map repositioning mode: the arrow keys shift every map.
  bool repositioning() const { return input_.repositioning(); }
  void SetRepositioning(bool on) { input_.SetRepositioning(on); }

  // ---- Settings --------------------------------------------------------------
  void ReadViewSettings() { settings_.Read(); }
  // False when the set's file could not be written.
  bool WriteViewSettings() { return settings_.Write(); }
  void RestoreCentre() { settings_.RestoreCentre(); }

  // ---- Document view ---------------------------------------------------------
  void OnInitialUpdate() override;
  void OnUpdate(View* sender, intptr_t hint, void* object) override;
  void OnActivateView(bool activate) override;

  // ---- ZoomClient -------------------------------------------------------------
  ZoomState& zoom_state() override { return zoom_state_; }
  double min_scale() const override;
  double max_scale() const override;
  std::string map_set_file() const override;
  void OnZoomChosen(bool erase) override { scroll_.OnZoomChosen(); }

  // Zoom steps (commands 32831 in, 32830 out).
  void OnScaleDown() { scroll_.OnScaleDown(); }
  void OnScaleUp() { scroll_.OnScaleUp(); }
  void OnLens() { lens_.Toggle(); }
  void OnSelection() { selection_.Toggle(); }
  void OnRuler() { measure_.OnRuler(); }
  void OnMeasurer() { measure_.OnMeasurer(); }

 protected:
  void OnPaint(QPainter& painter, const QRect& dirty) override { paint_.Paint(painter, dirty); }
  void OnMouseMove(uint32_t flags, QPoint point) override { input_.OnMouseMove(flags, point); }
  void OnLButtonDown(uint32_t flags, QPoint point) override { input_.OnLButtonDown(flags, point); }
  void OnLButtonUp(uint32_t flags, QPoint point) override { input_.OnLButtonUp(flags, point); }
  void OnLButtonDblClk(uint32_t flags, QPoint point) override;
  void OnRButtonDown(uint32_t flags, QPoint point) override { input_.OnRButtonDown(flags, point); }
  void OnRButtonUp(uint32_t flags, QPoint point) override { input_.OnRButtonUp(flags, point); }
  bool OnKeyDown(int virtual_key, int, uint32_t) override { return input_.OnKeyDown(virtual_key); }
  bool OnKeyUp(int virtual_key, int, uint32_t) override { return input_.OnKeyUp(virtual_key); }
  void OnSetFocus() override { input_.OnSetFocus(); }
  void OnTimer(uint32_t) override { selection_.OnTimer(); }
  void OnSize(int, int, int) override { scroll_.OnSize(); }
  void OnHScroll(int code, int position, QWidget*) override { scroll_.Scroll(Axis::kX, code, position); }
  void OnVScroll(int code, int position, QWidget*) override { scroll_.Scroll(Axis::kY, code, position); }
  bool event(QEvent* event) override;

 private:
  void BindCommands();

  Viewport viewport_;
  ZoomState zoom_state_;
  ViewPaintTopic paint_;
  ViewScrollTopic scroll_;
  ViewInputTopic input_;
  ViewMeasureTopic measure_;
  ViewLensTopic lens_;
  ViewSelectionTopic selection_;
  ViewImageEditTopic image_edit_;
  ViewSettingsTopic settings_;
  PreviewCircle preview_circle_{*this};
  std::vector<ViewTopic*> topics_;
  std::unique_ptr<MapPrinter> printer_;
  std::unique_ptr<MapProduction> production_;
};

}  // namespace tebin
