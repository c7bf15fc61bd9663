#include "view/ui/kestrin_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QCursor>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>

#include "tebin/gdi/device_context.h"

#include "foundation/geo/angle_text.h"
#include "rastermap/image_draw/dib_draw.h"
#include "rastermap/map/tebin_map.h"
#include "rastermap/map_draw/map_drawer.h"
#include "tebin/core/hooks.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/frame.h"
#include "tebin/ui/help.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/resources.h"
#include "view/palette/palette_dlg.h"
#include "view/print/map_printer.h"
#include "view/production/map_production.h"
#include "tebin/ui/document.h"
#include "view/ui/field_glass_dlg.h"
#include "view/ui/int_list_text.h"
#include "foundation/util/settings.h"
#include "tebin/res/string_ids.h"

namespace tebin {

void MapViewHost::DrawCoverPicture(gdi::DeviceContext* dc, int left, int top, int right, int bottom) {
  dc->FillRect(gdi::Rect{left, top, right, bottom}, gdi::Brush::Solid(gdi::RGB(255, 255, 255)));
}

namespace {

constexpr double kUnit = 0.0001;
constexpr int kLensSize = 300;
constexpr int kTimerId = 1;
constexpr int kTimerPeriod = 25;
constexpr uint32_t kWaitText = 57348;       // "Aspetta"
constexpr uint32_t kOutsideSet = 61598;     // the chosen position is outside the set
constexpr int kEdge = 6;                    // pixels from an edge that scroll
constexpr int kMeasurerTutorial = 25;
constexpr const char* kNoDialogState = "0,  0,  0,  0,  0";
constexpr size_t kDialogStateChars = 30;
constexpr const char* kBitmapCreateFailed = "La creazione della bitmap e' fallita";

std::vector<CKestrinView*>& Views() {
  static std::vector<CKestrinView*> views;
  return views;
}
CZoomDlg* g_zoom_dialog = nullptr;
// The colour table and the view it redraws (the one that showed it last).
CPaletteDlg* g_palette_dialog = nullptr;
CKestrinView* g_palette_view = nullptr;

// Moves the pixels of `image` by (dx, dy) in place; what the move uncovers
// keeps its old pixels (the caller redraws it). No copy of the image is made.
void ShiftPixels(QImage* image, int dx, int dy) {
  const int w = image->width(), h = image->height();
  if (std::abs(dx) >= w || std::abs(dy) >= h) return;
  const int bpp = image->depth() / 8;
  const qsizetype stride = image->bytesPerLine();
  uchar* bits = image->bits();
  const size_t row_bytes = static_cast<size_t>(w - std::abs(dx)) * bpp;
  auto move_row = [&](int to, int from) {
    uchar* dst = bits + to * stride + std::max(dx, 0) * bpp;
    const uchar* src = bits + from * stride + std::max(-dx, 0) * bpp;
    std::memmove(dst, src, row_bytes);
  };
  // Rows are taken in the order that reads each source before it is overwritten.
  if (dy > 0) {
    for (int y = h - 1; y >= dy; --y) move_row(y, y - dy);
  } else {
    for (int y = 0; y < h + dy; ++y) move_row(y, y - dy);
  }
}

StatusBar* MainStatusBar() {
  Application* app = Application::instance();
  FrameWindow* frame = app ? app->main_frame() : nullptr;
  return frame ? frame->status_bar() : nullptr;
}

QRect ToQRect(const gdi::Rect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

}  // namespace

CKestrinView::CKestrinView(QWidget* parent)
    : View(parent), map_tip_(this, [this] { return ToolTipText(kMapTipTool); }) {
  EnableBackingImage(true);
  ShowScrollBar(SB_HORZ, true);
  ShowScrollBar(SB_VERT, true);
  if (!g_zoom_dialog) g_zoom_dialog = new CZoomDlg();
  Views().push_back(this);
  stale_ = QRegion(ClientRect());
  printer_ = std::make_unique<MapPrinter>(this);
  production_ = std::make_unique<MapProduction>(this);
  BindCommands();
}

CKestrinView::~CKestrinView() {
  WriteViewSettings();
  if (CFieldGlassDlg* glass = CFieldGlassDlg::instance()) glass->ForgetView(this);
  auto& views = Views();
  views.erase(std::remove(views.begin(), views.end(), this), views.end());
  if (g_zoom_dialog && g_zoom_dialog->client() == this) g_zoom_dialog->SetClient(views.empty() ? nullptr : views.back());
  if (views.empty()) {
    delete g_zoom_dialog;
    g_zoom_dialog = nullptr;
    MapPrinter::ReleaseSharedDialog();
    delete g_palette_dialog;
    g_palette_dialog = nullptr;
  } else if (g_palette_dialog && g_palette_view == this) {
    g_palette_dialog->Attach(nullptr, nullptr);
  }
  if (g_palette_view == this) g_palette_view = nullptr;
}

CPaletteDlg* CKestrinView::palette_dialog() { return g_palette_dialog; }

void CKestrinView::OnPaletteDialog() {
  if (!g_palette_dialog) {
    g_palette_dialog = new CPaletteDlg;
    g_palette_dialog->Create();
    g_palette_dialog->hide();
  }
  if (g_palette_dialog->isVisible()) {
    g_palette_dialog->hide();
    return;
  }
  g_palette_view = this;
  g_palette_dialog->Attach(map_set_open() ? raster_map() : nullptr, [this] {
    InvalidateMapBitmap();
    Invalidate();
  });
  g_palette_dialog->show();
}

// ---- Printing ----

bool CKestrinView::OnPreparePrinting(PrintInfo& info) { return printer_->Prepare(info); }
void CKestrinView::OnBeginPrinting(QPainter&, PrintInfo& info) { printer_->Begin(info); }
void CKestrinView::OnPrint(QPainter& painter, PrintInfo& info) { printer_->PrintPage(painter, info); }
void CKestrinView::OnEndPrinting(QPainter&, PrintInfo&) { printer_->End(); }

void CKestrinView::OnMapPrintPreview() {
  Application* app = Application::instance();
  QPrinter own;
  QPrinter& printer = app ? app->printer() : own;
  PrintInfo info;
  info.printer = &printer;
  info.preview = true;
  if (!printer_->Prepare(info)) return;
  const PrintJob job = printer_->job();
  QPrintPreviewDialog preview(&printer, this);
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this, job](QPrinter* p) {
    printer_->UseJob(job);
    PrintTo(*p, true, true);
  });
  preview.exec();
}

CZoomDlg* CKestrinView::zoom_dialog() { return g_zoom_dialog; }
int CKestrinView::view_count() { return static_cast<int>(Views().size()); }

MapViewHost* CKestrinView::host() const { return dynamic_cast<MapViewHost*>(document()); }

CTebinMap* CKestrinView::raster_map() const {
  MapViewHost* h = host();
  return h ? h->raster_map() : nullptr;
}

bool CKestrinView::map_set_open() const {
  MapViewHost* h = host();
  return h && h->IsMapSetOpen() && h->raster_map() && h->raster_map()->is_open();
}

double CKestrinView::min_scale() const { return host() ? host()->min_scale() : 2500.0; }
double CKestrinView::max_scale() const { return host() ? host()->max_scale() : 20000000000.0; }
std::string CKestrinView::map_set_file() const { return host() ? host()->map_set_path() : std::string(); }

// ---- Commands ----

void CKestrinView::BindCommands() {
  auto enabled_by_tools = [this](CommandUi& ui) { ui.Enable(tools_enabled_); };
  auto network_open = [this] { return host() && host()->IsNetworkOpen(); };

  OnCommand(kCmdZoomDialog, [this] { ToggleZoomDialog(); });
  OnUpdateCommand(kCmdZoomDialog, [this](CommandUi& ui) {
    ui.Enable(tools_enabled_);
    ui.SetCheck(g_zoom_dialog && g_zoom_dialog->built() && g_zoom_dialog->shown());
  });
  OnCommand(kCmdNetwork, [this] {
    network_shown_ = !network_shown_;
    InvalidateMapBitmap();
    Invalidate();
    UpdateWindow();
  });
  OnUpdateCommand(kCmdNetwork, [this, network_open](CommandUi& ui) {
    ui.Enable(network_open());
    ui.SetCheck(network_shown_);
  });
  OnCommand(kCmdSigns, [this] {
    signs_shown_ = !signs_shown_;
    InvalidateMapBitmap();
    Invalidate();
    UpdateWindow();
  });
  OnUpdateCommand(kCmdSigns, [this, network_open](CommandUi& ui) {
    ui.Enable(network_open());
    ui.SetCheck(signs_shown_);
  });
  OnCommand(kCmdHouseNumbers, [this] {
    if (!host()) return;
    host()->SetHouseNumbersShown(!host()->house_numbers_shown());
    InvalidateMapBitmap();
    Invalidate();
    UpdateWindow();
  });
  OnUpdateCommand(kCmdHouseNumbers, [this, network_open](CommandUi& ui) {
    ui.Enable(network_open());
    ui.SetCheck(host() && host()->house_numbers_shown());
  });
  OnCommand(kCmdGoto, [this] { GoToPoint(); });
  OnUpdateCommand(kCmdGoto, [network_open](CommandUi& ui) { ui.Enable(network_open()); });
  OnCommand(kCmdLens, [this] { OnLens(); });
  OnUpdateCommand(kCmdLens, [this](CommandUi& ui) {
    ui.Enable(tools_enabled_);
    ui.SetCheck(lens_on_);
  });
  OnCommand(kCmdRuler, [this] { OnRuler(); });
  OnUpdateCommand(kCmdRuler, [this](CommandUi& ui) {
    ui.Enable(tools_enabled_);
    ui.SetCheck(ruler_.shown());
  });
  OnCommand(kCmdMeasurer, [this] { OnMeasurer(); });
  OnUpdateCommand(kCmdMeasurer, [this](CommandUi& ui) { ui.SetCheck(measurer_ != nullptr); });
  OnCommand(kCmdRedraw, [this] { Invalidate(); });
  OnUpdateCommand(kCmdRedraw, enabled_by_tools);
  OnCommand(kCmdScaleUp, [this] { OnScaleUp(); });
  OnUpdateCommand(kCmdScaleUp, enabled_by_tools);
  OnCommand(kCmdScaleDown, [this] { OnScaleDown(); });
  OnUpdateCommand(kCmdScaleDown, enabled_by_tools);
  OnCommand(kCmdZoomArea, [this] {
    EndAllTools(0);
    if (!g_zoom_dialog) return;
    // EndAllTools cleared the mode: the command turns it on.
    g_zoom_dialog->SetZoomAreaMode(true);
    if (host()) host()->ShowTutorial(0);
  });
  OnUpdateCommand(kCmdZoomArea, [this](CommandUi& ui) {
    ui.Enable(tools_enabled_);
    ui.SetCheck(g_zoom_dialog && g_zoom_dialog->zoom_area_mode());
  });
  OnCommand(kCmdMaps, [this] {
    maps_shown_ = !maps_shown_;
    if (host()) host()->SetDrawMaps(maps_shown_);
    if (CTebinMap* map = raster_map()) map->SetMapsShown(maps_shown_);
    Invalidate();
    InvalidateMapBitmap();
  });
  OnUpdateCommand(kCmdMaps, [this](CommandUi& ui) {
    ui.Enable(map_set_open());
    ui.SetCheck(maps_shown_);
  });
  OnCommand(kCmdSelection, [this] { OnSelection(); });
  OnCommand(ID_FILE_PRINT_PREVIEW, [this] { OnMapPrintPreview(); });
  OnCommand(kCmdPaletteDialog, [this] { OnPaletteDialog(); });
  OnUpdateCommand(kCmdPaletteDialog, [this](CommandUi& ui) {
    ui.Enable(tools_enabled_);
    ui.SetCheck(g_palette_dialog && g_palette_dialog->isVisible() ? 1 : 0);
  });
  production_->BindCommands();
  OnUpdateCommand(kCmdSelection, [this](CommandUi& ui) {
    ui.Enable(tools_enabled_);
    ui.SetCheck(selection_.mode);
  });
  OnCommand(kCmdNodeMovingA, [this] { node_moving_a_ = !node_moving_a_; });
  OnUpdateCommand(kCmdNodeMovingA, [this](CommandUi& ui) {
    ui.Enable(map_set_open());
    ui.SetCheck(node_moving_a_);
  });
  OnCommand(kCmdNodeMovingB, [this] { node_moving_b_ = !node_moving_b_; });
  OnUpdateCommand(kCmdNodeMovingB, [this](CommandUi& ui) { ui.SetCheck(node_moving_b_); });
  OnCommand(kCmdRouteStart, [this] { ScrollToRouteEnd(true); });
  OnCommand(kCmdRouteEnd, [this] { ScrollToRouteEnd(false); });
  OnCommand(kCmdCloseMap, [this] {
    WriteViewSettings();
    if (document()) document()->DeleteContents();
    Invalidate();
    tools_enabled_ = false;
  });
  OnUpdateCommand(kCmdCloseMap, enabled_by_tools);
  // The scale, longitude, latitude and zone indicators are one contiguous block of ids.
  for (uint32_t id = kIndicatorScale; id <= res::kStrIndicatorZone; ++id) {
    OnUpdateCommand(static_cast<int>(id), [this, id](CommandUi& ui) {
      const std::optional<std::string> text = IndicatorText(id);
      if (id == res::kStrIndicatorZone) ui.Enable(g_zoom_dialog && g_zoom_dialog->zoom_area_mode());
      if (text) {
        ui.SetText(*text);
        ui.Enable(true);
      }
    });
  }
}

void CKestrinView::ToggleZoomDialog() {
  if (!g_zoom_dialog) return;
  g_zoom_dialog->SetClient(this);
  if (!g_zoom_dialog->built()) {
    g_zoom_dialog->Open(window());
    return;
  }
  g_zoom_dialog->Show(!g_zoom_dialog->shown());
}

void CKestrinView::OnZoomChosen(bool erase) {
  // The dialog stored a new zoom: zoom at the client centre.
  const double zoom = zoom_state_.zoom;
  zoom_state_.zoom = viewport_.zoom();
  ZoomAt(zoom, viewport_.client_width() / 2, viewport_.client_height() / 2, false);
}

void CKestrinView::OnScaleDown() {
  if (!g_zoom_dialog) return;
  g_zoom_dialog->SetClient(this);
  SyncZoomState();
  if (g_zoom_dialog->StepIn()) ApplyZoomFromState(false, viewport_.client_width() / 2, viewport_.client_height() / 2);
}

void CKestrinView::OnScaleUp() {
  if (!g_zoom_dialog) return;
  g_zoom_dialog->SetClient(this);
  SyncZoomState();
  if (g_zoom_dialog->StepOut()) ApplyZoomFromState(false, viewport_.client_width() / 2, viewport_.client_height() / 2);
}

void CKestrinView::ApplyZoomFromState(bool move_cursor, int x, int y) {
  const double zoom = zoom_state_.zoom;
  SyncZoomState();
  ZoomAt(zoom, x, y, move_cursor);
}

int CKestrinView::EndViewTool(int passed) {
  if (measurer_) {
    measurer_tip_.reset();
    measurer_.reset();
    Invalidate();  // its polyline goes with it
  }
  if (g_zoom_dialog) g_zoom_dialog->SetZoomAreaMode(false);
  return passed;
}

void CKestrinView::OnRuler() {
  if (ruler_.shown()) {
    clicks_to_document_ = true;
    ruler_.ToggleShown(this, viewport_.zoom(), 0, 0);  // hides it and repaints its area
    return;
  }
  const double units_per_pixel = viewport_.zoom() * kUnit;
  ruler_.ToggleShown(this, viewport_.zoom(), units_per_pixel, units_per_pixel);
  {
    auto dc = BeginWindowDrawing();
    ruler_.Draw(*dc, viewport_);
    dc->Flush();
  }
  RefreshScreen(ToQRect(ruler_.DirtyArea()));
  clicks_to_document_ = false;
}

void CKestrinView::OnMeasurer() {
  const bool was_on = EndAllTools(measurer_ != nullptr) != 0;
  if (was_on) return;  // EndViewTool took it down
  if (host()) host()->ShowTutorial(kMeasurerTutorial);
  measurer_ = std::make_unique<CMeasureTool>();
  measurer_tip_ = std::make_unique<ViewToolTip>(this, [this] { return ToolTipText(kMeasurerTipTool); });
  measurer_tip_->Activate(true);
}

std::string CKestrinView::ToolTipText(int tool) const {
  std::string text;
  if (tool == kMapTipTool) {
    if (MapViewHost* h = host(); h && h->IsNetworkOpen()) text = h->GetMapTipText(mouse_position_);
  } else if (tool == kMeasurerTipTool && measurer_) {
    measurer_->GetText(&text);
  }
  if (text.size() > ViewToolTip::kMaxText) text.resize(ViewToolTip::kMaxText);
  return text;
}

void CKestrinView::InvalidateWindowRect(const gdi::Rect& rect) {
  InvalidateRect(ToQRect(rect));
  UpdateWindow();
}

void CKestrinView::InvalidateView(bool) { Invalidate(); }

int CKestrinView::EndAllTools(int passed) {
  if (host()) host()->ResetTool();
  return EndViewTool(passed);
}

void CKestrinView::GoToPoint() {
  MapViewHost* h = host();
  CTebinMap* map = raster_map();
  if (!h || !map) return;
  GeoPoint c1, c2;
  if (!h->RunGotoDialog(&c1, &c2)) return;
  MapPoint m1, m2;
  map->GeoToMap(c1.lon, c1.lat, &m1);
  map->GeoToMap(c2.lon, c2.lat, &m2);
  const MapPoint target{m1.x + (m2.x - m1.x) / 2, m1.y + (m2.y - m1.y) / 2};
  if (target.x < viewport_.origin_x() || target.x > viewport_.max_x() || target.y < viewport_.origin_y() ||
      target.y > viewport_.max_y()) {
    ShowMessageBox(LoadResString(kOutsideSet));
    return;
  }
  GeoPoint g;
  map->MapToGeo(target.x, target.y, &g);
  InvalidateMapBitmap();
  ScrollToPoint(g.lon, g.lat, -1, -1, true, true);
  Invalidate();
  UpdateWindow();
}

void CKestrinView::ScrollToRouteEnd(bool start) {
  MapViewHost* h = host();
  if (!h) return;
  GeoPoint g;
  if (!(start ? h->GetRouteStartPosition(&g) : h->GetRouteEndPosition(&g))) return;
  InvalidateMapBitmap();
  ScrollToPoint(g.lon, g.lat, -1, -1, true, true);
  Invalidate();
  UpdateWindow();
}

// ---- Geometry ----

void CKestrinView::RecalcScrollRanges(bool invalidate) {
  if (!map_set_open()) return;
  viewport_.SetMap(raster_map());
  viewport_.SetClientSize(ClientRect().width(), ClientRect().height());
  viewport_.RecalcScrollRanges();
  SyncScrollBars();
  SyncZoomState();
  if (host()) host()->SetDrawingZoom(viewport_.zoom());
  if (ruler_.shown()) ruler_.SetScale(viewport_.zoom(), viewport_.zoom() * kUnit, viewport_.zoom() * kUnit);
  if (invalidate) Invalidate();
}

void CKestrinView::SyncScrollBars() {
  SetScrollRange(SB_HORZ, 0, static_cast<int>(viewport_.range(Axis::kX)));
  SetScrollRange(SB_VERT, 0, static_cast<int>(viewport_.range(Axis::kY)));
  SetScrollPos(SB_HORZ, static_cast<int>(viewport_.position(Axis::kX)));
  SetScrollPos(SB_VERT, static_cast<int>(viewport_.position(Axis::kY)));
}

void CKestrinView::ZoomAt(double zoom, int x, int y, bool move_cursor) {
  if (!map_set_open()) return;
  WindowPoint cursor;
  viewport_.SetMap(raster_map());
  viewport_.SetClientSize(ClientRect().width(), ClientRect().height());
  if (!viewport_.ZoomAt(zoom, x, y, &cursor)) return;
  SyncScrollBars();
  SyncZoomState();
  if (host()) host()->SetDrawingZoom(viewport_.zoom());
  if (g_zoom_dialog && g_zoom_dialog->client() == this) g_zoom_dialog->ShowZoom();
  if (move_cursor && (cursor.x != x || cursor.y != y)) MoveCursorTo(cursor.x, cursor.y);
  Invalidate();
  UpdateWindow();
}

int CKestrinView::ScrollToPoint(int32_t a, int32_t b, int x, int y, bool geographic, bool keep_inside) {
  if (!map_set_open()) return 1;
  viewport_.SetMap(raster_map());
  viewport_.SetClientSize(ClientRect().width(), ClientRect().height());
  WindowPoint cursor;
  MapPoint m;
  viewport_.ScrollToPoint(a, b, x, y, geographic, keep_inside, &cursor, &centre_position_, &m);
  if (host()) host()->SetViewMark(m.x, m.y);
  if (keep_inside && underMouse()) MoveCursorTo(cursor.x, cursor.y);
  RecalcScrollRanges(true);
  return 1;
}

int CKestrinView::FollowPosition(int32_t lon, int32_t lat) {
  if (!map_set_open()) return 1;
  centre_position_ = GeoPoint{lon, lat};
  const Viewport::FollowStep step = viewport_.FollowPosition(lon, lat);
  if (host()) host()->SetViewMark(step.map_point.x, step.map_point.y);
  if (step.jumped) {
    RecalcScrollRanges(true);
    return 1;
  }
  if (step.horizontal) HandleScroll(Axis::kX, step.horizontal < 0 ? SB_LINEUP : SB_LINEDOWN, 0);
  if (step.vertical) HandleScroll(Axis::kY, step.vertical < 0 ? SB_LINEUP : SB_LINEDOWN, 0);
  return 1;
}

void CKestrinView::ZoomToArea(GeoPoint corner1, GeoPoint corner2) {
  if (!map_set_open()) return;
  viewport_.SetClientSize(ClientRect().width(), ClientRect().height());
  Viewport::AreaFit fit;
  if (!viewport_.FitArea(corner1, corner2, &fit)) return;
  SyncZoomState();
  if (g_zoom_dialog) {
    g_zoom_dialog->SetClient(this);
    g_zoom_dialog->ApplyScale(fit.zoom);
    g_zoom_dialog->ShowZoom();
  } else {
    zoom_state_.zoom = fit.zoom;
  }
  viewport_.SetZoom(zoom_state_.zoom);
  RecalcScrollRanges(true);
  ScrollToPoint(corner1.lon, corner1.lat, fit.anchor.x, fit.anchor.y, true, true);
  InvalidateMapBitmap();
  Invalidate();
  UpdateWindow();
}

void CKestrinView::TrackMousePosition(int x, int y) {
  viewport_.WindowToGeo(x, y, &mouse_position_);
  viewport_.WindowToGeo(viewport_.client_width() / 2, viewport_.client_height() / 2, &centre_position_);
  PushIndicators();
}

void CKestrinView::ResetDrawnArea() { drawn_area_ = QRect(); }

void CKestrinView::ExtendDrawnArea(WindowPoint a, WindowPoint b) {
  const QRect r = QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x), std::max(a.y, b.y)));
  drawn_area_ = drawn_area_.isNull() ? r : drawn_area_.united(r);
}

void CKestrinView::MoveCursorTo(int x, int y) { QCursor::setPos(mapToGlobal(QPoint(x, y))); }

std::optional<std::string> CKestrinView::IndicatorText(uint32_t id) const {
  if (!map_set_open()) return std::nullopt;
  char buf[64];
  const int format = host()->coordinate_format();
  switch (id) {
    case kIndicatorScale:
      std::snprintf(buf, sizeof buf, "1:%lu", static_cast<unsigned long>(std::min(viewport_.zoom(), 4294967295.0)));
      return std::string(buf);
    case kIndicatorLon:
    case kIndicatorLat: {
      const int32_t v = id == kIndicatorLon ? mouse_position_.lon : mouse_position_.lat;
      if (format == 2) {
        std::snprintf(buf, sizeof buf, "%lf", v / 3600000.0);
        return std::string(buf);
      }
      if (format == 3) {
        const auto grid = raster_map()->GeoToUtm(mouse_position_.lon, mouse_position_.lat);
        std::snprintf(buf, sizeof buf, "%d",
                      static_cast<int>(id == kIndicatorLon ? grid.easting : grid.northing));
        return std::string(buf);
      }
      return FormatAngle(v, true);
    }
    default: return std::nullopt;
  }
}

void CKestrinView::PushIndicators() {
  StatusBar* bar = MainStatusBar();
  if (!bar) return;
  // Scale, longitude and latitude: contiguous ids.
  for (uint32_t id = kIndicatorScale; id <= kIndicatorLat; ++id) {
    const int index = bar->CommandToIndex(id);
    if (index < 0) continue;
    if (const auto text = IndicatorText(id)) bar->SetPaneText(index, *text, false);
  }
}

// ---- Painting ----

void CKestrinView::Invalidate() {
  stale_ = QRegion(ClientRect());
  ScheduleStaleDrawing();
  Window::Invalidate();
}

void CKestrinView::InvalidateRect(const QRect& rect) {
  stale_ += rect & ClientRect();
  ScheduleStaleDrawing();
  Window::InvalidateRect(rect);
}

void CKestrinView::ScheduleStaleDrawing() {
  // The pass runs from the event loop, not inside a paint event: it shows
  // status texts and polls Escape, which a paint in progress cannot allow.
  if (stale_drawing_posted_) return;
  stale_drawing_posted_ = true;
  QTimer::singleShot(0, this, [this] {
    stale_drawing_posted_ = false;
    if (!stale_.isEmpty()) DrawStale();
  });
}

void CKestrinView::UpdateWindow() {
  if (!stale_.isEmpty() && !painting_) DrawStale();
  Window::UpdateWindow();
}

void CKestrinView::RefreshScreen(const QRect& rect) { Window::InvalidateRect(rect); }
void CKestrinView::RefreshScreen() { Window::Invalidate(); }

void CKestrinView::RedrawRect(const QRect& rect) {
  stale_ += rect & ClientRect();
  UpdateWindow();
}

void CKestrinView::RedrawRectWithoutOverlays(const QRect& rect) {
  // Tied to this repaint: the flag is set and cleared around it, so no other
  // repaint can use it up.
  stale_ += rect & ClientRect();
  suppress_overlays_ = true;
  DrawStale();
  suppress_overlays_ = false;
  Window::InvalidateRect(rect);
  Window::UpdateWindow();
}

void CKestrinView::EnableMapBitmap(bool on) {
  copy_enabled_ = on;
  copy_valid_ = false;
  if (!on) copy_ = QImage();
}

std::unique_ptr<gdi::DeviceContext> CKestrinView::BeginWindowDrawing() {
  return std::make_unique<gdi::DeviceContext>(&BackingImage());
}

void CKestrinView::OnPaint(QPainter& painter, const QRect& dirty) {
  if (!stale_.isEmpty()) DrawStale();
  painter.drawImage(dirty, BackingImage(), dirty);
}

void CKestrinView::DrawStale() {
  // Someone draws into the image now (a pass polling Escape let this run):
  // the stale part waits for the next turn of the event loop.
  if (painting_ || BackingImage().paintingActive()) {
    ScheduleStaleDrawing();
    return;
  }
  const QRect clip = stale_.boundingRect() & ClientRect();
  stale_ = QRegion();
  if (clip.isEmpty() || painting_) return;
  painting_ = true;
  if (measurer_ && measurer_->rubber_shown()) {
    // Off the whole picture first: the pass below redraws only the clip.
    gdi::DeviceContext dc(&BackingImage());
    measurer_->EraseRubberLine(dc);
    dc.Flush();
  }
  {
    gdi::DeviceContext dc(&BackingImage());
    dc.IntersectClipRect(clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1);
    if (!map_set_open()) {
      tools_enabled_ = false;
      if (MapViewHost* h = host()) h->DrawCoverPicture(&dc, 0, 0, width(), height());
      else dc.FillRect(gdi::Rect{0, 0, width(), height()}, gdi::Brush::Solid(gdi::RGB(255, 255, 255)));
    } else {
      DrawPass(&dc, kDrawMaps | kDrawOverlays);
      DrawViewTools(&dc);
      if (lens_on_) {
        lens_drawn_ = false;  // the pass drew over it
        DrawLens(&dc, true);
      }
    }
    dc.Flush();
  }
  painting_ = false;
  // A paint that came while the picture was busy (the pass lets events
  // through while it polls Escape) showed the old picture: show the new one.
  Window::InvalidateRect(clip);
  RepeatEdgeMove();
}

void CKestrinView::DrawViewTools(gdi::DeviceContext* dc) {
  // A dragged ruler shows as its outline only, until the button is released.
  if (ruler_.shown() && !ruler_.dragging()) ruler_.Draw(*dc, viewport_);
  if (measurer_) measurer_->Draw(*dc, viewport_);
}

void CKestrinView::RepeatEdgeMove() {
  // While the pointer rests near an edge, the measurer keeps scrolling:
  // its move is repeated after each repaint, from the event loop.
  if (!measurer_ || measurer_->finished() || edge_move_posted_) return;
  const QRect client = ClientRect();
  const QPoint p = last_mouse_;
  if (!client.contains(p)) return;
  if (p.x() < client.width() - kEdge && p.y() < client.height() - kEdge && p.x() >= kEdge && p.y() >= kEdge) return;
  edge_move_posted_ = true;
  QTimer::singleShot(0, this, [this] {
    edge_move_posted_ = false;
    if (!measurer_) return;
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    if (!ClientRect().contains(cursor)) return;
    last_mouse_ = cursor;
    if (map_set_open()) TrackMousePosition(cursor.x(), cursor.y());
    MeasurerMouseMove(cursor);
  });
}

void CKestrinView::DrawPass(gdi::DeviceContext* dc, int parts) {
  MapViewHost* h = host();
  CTebinMap* map = raster_map();
  const QRect client = ClientRect();
  tools_enabled_ = true;
  viewport_.SetMap(map);
  viewport_.SetClientSize(client.width(), client.height());
  if (show_wait_text_) SetStatusText(LoadResString(kWaitText));

  const bool moved = viewport_.position(Axis::kX) != last_pos_[0] || viewport_.position(Axis::kY) != last_pos_[1] ||
                     client.size() != last_client_;
  const bool zoom_changed = viewport_.zoom() != last_zoom_;
  // Fast path: the off-screen copy of the maps and overlays still holds.
  if (!moved && !zoom_changed && copy_enabled_ && copy_valid_ && !copy_.isNull()) {
    if (last_area_.drawn_width < client.width() || last_area_.drawn_height < client.height())
      h->DrawCoverPicture(dc, 0, 0, client.width(), client.height());
    gdi::DeviceContext source(&copy_);
    dc->BitBlt(0, 0, last_area_.drawn_width, last_area_.drawn_height, &source, 0, 0, gdi::SRCCOPY);
    return;
  }
  // Draw into the copy only when nothing moved since the last pass.
  gdi::DeviceContext* target = dc;
  std::unique_ptr<gdi::DeviceContext> copy_dc;
  if (copy_enabled_ && !moved && !zoom_changed && !copy_valid_) {
    copy_ = QImage(client.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    copy_.fill(Qt::white);
    copy_dc = std::make_unique<gdi::DeviceContext>(&copy_);
    target = copy_dc.get();
    copy_valid_ = true;
  } else {
    copy_valid_ = false;
  }
  if (zoom_changed) {
    last_zoom_ = viewport_.zoom();
    selection_.previous = QRectF();
    RecalcScrollRanges(false);
  }
  const DrawArea area = viewport_.ComputeDrawArea();
  last_area_ = area;
  bool ok = true;
  if (parts & kDrawMaps) {
    if (area.drawn_width < client.width() || area.drawn_height < client.height()) {
      dc->SaveDC();
      dc->ExcludeClipRect(0, 0, area.drawn_width, area.drawn_height);
      h->DrawCoverPicture(dc, 0, 0, client.width(), client.height());
      dc->RestoreDC(-1);
    }
    if (area.drawn_width > 0 && area.drawn_height > 0) {
      const int status = DrawMap(map, target, 0, 0, area.drawn_width, area.drawn_height, area.map_left, area.map_top,
                                 area.map_width, area.map_height, viewport_.zoom());
      if (status != kMapOk) {
        ok = false;
        copy_valid_ = false;
        if (status == kMapImageMissing && map->missing_map() != last_missing_map_) {
          // Asked once per missing map: the map-set document's missing-image
          // dialog is not part of the view; the text goes to the status bar.
          last_missing_map_ = map->missing_map();
          SetStatusText(map->error_text());
        }
      }
    }
  }
  if (ok && (parts & kDrawMaps)) production_->compensation().DrawPoints(target, viewport_);
  if (ok && (parts & kDrawOverlays) && !suppress_overlays_ && h->IsNetworkOpen()) {
    const double pad = RoundCoord(viewport_.zoom() * 40 * kUnit);
    GeoPoint nw, se;
    map->MapToGeo(static_cast<int32_t>(area.map_left - pad), static_cast<int32_t>(area.map_top - pad), &nw);
    map->MapToGeo(static_cast<int32_t>(area.map_left + area.map_width + pad),
                  static_cast<int32_t>(area.map_top + area.map_height + pad), &se);
    h->DrawOverlays(ViewTarget{target, this, &viewport_}, nw, se, OverlayFlags{network_shown_, signs_shown_});
  }
  if (ok) h->DrawVehicles(ViewTarget{target, this, &viewport_});
  if (ok && target != dc) {
    dc->BitBlt(0, 0, area.drawn_width, area.drawn_height, target, 0, 0, gdi::SRCCOPY);
  }
  last_pos_[0] = viewport_.position(Axis::kX);
  last_pos_[1] = viewport_.position(Axis::kY);
  last_client_ = client.size();
}

QImage CKestrinView::CaptureClientBitmap() {
  QImage image(ClientRect().size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.fill(Qt::white);
  if (!map_set_open()) return image;
  const bool was_valid = copy_valid_;
  copy_valid_ = false;
  if (measurer_ && measurer_->rubber_shown()) {
    // The measurer's drawing takes its rubber line off the screen first.
    {
      gdi::DeviceContext screen(&BackingImage());
      measurer_->EraseRubberLine(screen);
      screen.Flush();
    }
    RefreshScreen();
  }
  {
    gdi::DeviceContext dc(&image);
    DrawPass(&dc, kDrawMaps | kDrawOverlays);
    DrawViewTools(&dc);
    if (lens_on_) {
      lens_drawn_ = false;
      DrawLens(&dc, true);
    }
    dc.Flush();
  }
  copy_valid_ = was_valid && copy_enabled_;
  return image;
}

bool CKestrinView::SaveClientCapture(const std::string& path, bool sixteen_colours) {
  const QImage image = CaptureClientBitmap();
  const gdi::Bitmap bitmap = gdi::Bitmap::FromImage(image);
  if (bitmap.IsNull()) {
    ShowMessageBox(kBitmapCreateFailed);
    return false;
  }
  const Palette* palette = nullptr;
  if (CTebinMap* map = raster_map(); map && !map->areas().empty() && !map->areas().front().palette.empty())
    palette = &map->areas().front().palette;
  CDibDraw writer;
  const uint32_t written = sixteen_colours ? writer.SaveBitmap16(bitmap, path, 0, palette)
                                           : writer.SaveBitmap(bitmap, path, 0, palette);
  if (written == 0) {
    // "IMPOSSIBILE SCRIVERE IL FILE " is completed by the file's name.
    std::string text = writer.ErrorText();
    if (!text.empty() && text.back() == ' ') text += path;
    ShowMessageBox(text);
  }
  return written != 0;
}

// ---- Lens ----

void CKestrinView::OnLens() {
  if (lens_on_) {
    lens_on_ = false;
    if (lens_drawn_) {
      InvalidateRect(lens_rect_.translated(-static_cast<int>(viewport_.position(Axis::kX)),
                                           -static_cast<int>(viewport_.position(Axis::kY))));
      lens_drawn_ = false;
    }
    clicks_to_document_ = true;
    return;
  }
  lens_on_ = true;
  clicks_to_document_ = false;
  if (g_zoom_dialog) g_zoom_dialog->SetZoomAreaMode(false);
}

void CKestrinView::DrawLens(gdi::DeviceContext* dc, bool draw) {
  if (lens_busy_ || !map_set_open()) return;
  lens_busy_ = true;
  CTebinMap* map = raster_map();
  MapViewHost* h = host();
  double lens_zoom = viewport_.zoom();
  if (g_zoom_dialog) {
    g_zoom_dialog->SetClient(this);
    SyncZoomState();
    lens_zoom = g_zoom_dialog->NextFinerZoom();
  }
  if (!(lens_zoom > 0)) lens_zoom = viewport_.zoom();
  const int sx = static_cast<int>(viewport_.position(Axis::kX));
  const int sy = static_cast<int>(viewport_.position(Axis::kY));
  const QRect old_rect = lens_rect_.translated(-sx, -sy);
  const QRect lens(last_mouse_.x() - kLensSize / 2, last_mouse_.y() - kLensSize / 2, kLensSize, kLensSize);
  const MapRectD visible = viewport_.GetVisibleMapRect();
  const double zoom = viewport_.zoom();
  const double lens_map_x = visible.x + last_mouse_.x() * zoom * kUnit - lens_zoom * 0.015;
  const double lens_map_y = visible.y + last_mouse_.y() * zoom * kUnit - lens_zoom * 0.015;
  const double lens_map_size = lens_zoom * 0.03;
  if (lens_drawn_ && !painting_) {
    // Repaint what the old lens covered, without a lens in it.
    stale_ += old_rect & ClientRect();
    const bool was_on = lens_on_;
    lens_on_ = false;
    DrawStale();
    lens_on_ = was_on;
    RefreshScreen(old_rect);
  }
  lens_drawn_ = false;
  if (draw) {
    dc->SaveDC();
    const gdi::Region ellipse = gdi::Region::CreateEllipticRgn(lens.left(), lens.top(), lens.right() + 1, lens.bottom() + 1);
    dc->SelectClipRgn(&ellipse);
    DrawMap(map, dc, lens.left(), lens.top(), kLensSize, kLensSize, lens_map_x, lens_map_y, lens_map_size,
            lens_map_size, lens_zoom);
    if (h->IsNetworkOpen()) {
      h->SetDrawingZoom(lens_zoom);
      GeoPoint nw, se;
      map->MapToGeo(static_cast<int32_t>(lens_map_x), static_cast<int32_t>(lens_map_y), &nw);
      map->MapToGeo(static_cast<int32_t>(lens_map_x + lens_map_size), static_cast<int32_t>(lens_map_y + lens_map_size),
                    &se);
      // Offsets that put the lens map rectangle at the lens square.
      const PassTransform transform(map, lens_zoom,
                                    (lens_map_x - viewport_.origin_x()) * 10000.0 / lens_zoom - lens.left(),
                                    (lens_map_y - viewport_.origin_y()) * 10000.0 / lens_zoom - lens.top(),
                                    lens.right() + 1, lens.bottom() + 1);
      h->DrawOverlays(ViewTarget{dc, this, &transform}, nw, se, OverlayFlags{network_shown_, signs_shown_});
      h->SetDrawingZoom(viewport_.zoom());
    }
    dc->RestoreDC(-1);
    const gdi::Pen rim(gdi::PS_SOLID, 8, gdi::RGB(0, 0, 0));
    const gdi::Pen old_pen = dc->SelectObject(rim);
    const gdi::Brush old_brush = dc->SelectObject(gdi::Brush::Null());
    dc->Ellipse(lens.left(), lens.top(), lens.right() + 1, lens.bottom() + 1);
    dc->SelectObject(old_pen);
    dc->SelectObject(old_brush);
    lens_drawn_ = true;
  }
  lens_rect_ = lens.translated(sx, sy);
  lens_busy_ = false;
}

void CKestrinView::DrawFieldGlass(gdi::DeviceContext* dc, const QRect& area, int header, WindowPoint point) {
  if (!map_set_open() || area.isEmpty()) return;
  if (point.x == -100 && point.y == -100) point = field_glass_point_;
  field_glass_point_ = point;
  CTebinMap* map = raster_map();
  MapViewHost* h = host();
  const double c = field_glass_scale_ > 0 ? field_glass_scale_ : 200000.0;
  const QRect picture = area.adjusted(0, header, 0, -header);
  if (picture.isEmpty()) return;
  const double dw = std::trunc(c * picture.width() * kUnit);
  const double dh = std::trunc(c * picture.height() * kUnit);
  const MapPoint m = viewport_.WindowToMap(point);
  const double left = m.x - std::trunc(dw / 2);
  const double top = m.y - std::trunc(dh / 2);
  const CTebinMap::DrawState saved = map->SaveDrawState();
  // Outside the set stays white: draw the part inside it only.
  dc->FillRect(gdi::Rect{picture.left(), picture.top(), picture.right() + 1, picture.bottom() + 1},
               gdi::Brush::Solid(gdi::RGB(255, 255, 255)));
  const double x0 = std::max(left, static_cast<double>(viewport_.origin_x()));
  const double y0 = std::max(top, static_cast<double>(viewport_.origin_y()));
  const double x1 = std::min(left + dw, static_cast<double>(viewport_.max_x()) + 1);
  const double y1 = std::min(top + dh, static_cast<double>(viewport_.max_y()) + 1);
  if (x1 > x0 && y1 > y0) {
    const int px = picture.left() + RoundCoord((x0 - left) * 10000.0 / c);
    const int py = picture.top() + RoundCoord((y0 - top) * 10000.0 / c);
    DrawMap(map, dc, px, py, RoundCoord((x1 - x0) * 10000.0 / c), RoundCoord((y1 - y0) * 10000.0 / c), x0, y0,
            x1 - x0, y1 - y0, c);
  }
  if (h->IsNetworkOpen()) {
    h->SetDrawingZoom(c);
    GeoPoint nw, se;
    map->MapToGeo(static_cast<int32_t>(left), static_cast<int32_t>(top), &nw);
    map->MapToGeo(static_cast<int32_t>(left + dw), static_cast<int32_t>(top + dh), &se);
    dc->SaveDC();
    dc->IntersectClipRect(picture.left(), picture.top(), picture.right() + 1, picture.bottom() + 1);
    const PassTransform transform(map, c, (left - viewport_.origin_x()) * 10000.0 / c - picture.left(),
                                  (top - viewport_.origin_y()) * 10000.0 / c - picture.top(), picture.right() + 1,
                                  picture.bottom() + 1);
    h->DrawOverlays(ViewTarget{dc, nullptr, &transform}, nw, se, OverlayFlags{network_shown_, signs_shown_});
    dc->RestoreDC(-1);
    h->SetDrawingZoom(viewport_.zoom());
  }
  map->RestoreDrawState(saved);
}

// ---- Scrolling ----

void CKestrinView::EraseTransients() {
  if (measurer_ && measurer_->rubber_shown()) {
    gdi::DeviceContext dc(&BackingImage());
    measurer_->EraseRubberLine(dc);
    dc.Flush();
  }
  if (lens_drawn_) {
    // The lens goes with the content; the next paint draws it again.
    const int sx = static_cast<int>(viewport_.position(Axis::kX));
    const int sy = static_cast<int>(viewport_.position(Axis::kY));
    stale_ += lens_rect_.translated(-sx, -sy) & ClientRect();
    lens_drawn_ = false;
  }
  if (selection_.dragging && selection_.frame_drawn && !selection_.previous.isNull()) {
    DrawSelectionFrame(selection_.previous.translated(-viewport_.pixel_offset(Axis::kX),
                                                      -viewport_.pixel_offset(Axis::kY)),
                       false);
    selection_.frame_drawn = false;
  }
}

void CKestrinView::HandleScroll(Axis axis, int code, int thumb) {
  if (!map_set_open()) return;
  if (code >= SB_LINEUP && code <= SB_THUMBPOSITION) EraseTransients();
  const double delta = viewport_.Scroll(axis, code, thumb);
  if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
    Invalidate();
    if (code == SB_THUMBPOSITION) UpdateWindow();
  } else if (delta != 0) {
    // Move the content and draw the uncovered strip only.
    const int d = static_cast<int>(std::lround(delta));
    // Not under a pass that polls Escape: its painter owns the pixels.
    if (!BackingImage().paintingActive())
      ShiftPixels(&BackingImage(), axis == Axis::kX ? -d : 0, axis == Axis::kY ? -d : 0);
    const QRect client = ClientRect();
    QRect strip;
    if (axis == Axis::kX)
      strip = d > 0 ? QRect(client.width() - d - 1, 0, d + 1, client.height()) : QRect(0, 0, -d + 1, client.height());
    else
      strip = d > 0 ? QRect(0, client.height() - d - 1, client.width(), d + 1) : QRect(0, 0, client.width(), -d + 1);
    stale_ = stale_.translated(axis == Axis::kX ? -d : 0, axis == Axis::kY ? -d : 0);
    stale_ += strip;
    // The lens follows the mouse and the ruler keeps its window place: they
    // do not move with the content.
    if (lens_on_ || ruler_.shown()) stale_ += client;
    Window::Invalidate();
    UpdateWindow();
  }
  if (code == SB_THUMBTRACK) {
    TrackMousePosition(0, 0);
    RepaintTrackedPanes();
  } else if (tools_enabled_) {
    TrackMousePosition(0, 0);
  }
  SyncScrollBars();
  if (host())
    host()->SetViewMark(viewport_.origin_x() + viewport_.map_offset(Axis::kX),
                        viewport_.origin_y() + viewport_.map_offset(Axis::kY));
}

void CKestrinView::RepaintTrackedPanes() {
  // The thumb is dragged: the coordinate panes show the tracked point at
  // once, without waiting for the idle update.
  StatusBar* bar = MainStatusBar();
  if (!bar) return;
  const std::pair<uint32_t, int32_t> panes[2] = {{kIndicatorLon, mouse_position_.lon},
                                                 {kIndicatorLat, mouse_position_.lat}};
  for (const auto& [id, value] : panes) {
    const int index = bar->CommandToIndex(id);
    if (index >= 0) bar->SetPaneText(index, FormatAngle(value, true), true);
  }
}

void CKestrinView::OnHScroll(int code, int position, QWidget*) { HandleScroll(Axis::kX, code, position); }
void CKestrinView::OnVScroll(int code, int position, QWidget*) { HandleScroll(Axis::kY, code, position); }

void CKestrinView::PostScroll(Axis axis, int code) {
  PostMessage(axis == Axis::kX ? WM_HSCROLL : WM_VSCROLL, ScrollWParam(code, 0), 0);
}

void CKestrinView::OnSize(int type, int width, int height) {
  viewport_.SetClientSize(ClientRect().width(), ClientRect().height());
  RecalcScrollRanges(true);
  stale_ = QRegion(ClientRect());
}

// ---- Keys ----

bool CKestrinView::OnKeyDown(int virtual_key, int repeat, uint32_t flags) {
  if (production_->moving_maps() && map_set_open()) {
    production_->OnMovingKey(virtual_key, viewport_.WindowToMap(WindowPoint{last_mouse_.x(), last_mouse_.y()}));
    return true;
  }
  const KeyAction action = KeyActionFor(virtual_key, KeyState{node_moving_a_ || node_moving_b_, repositioning_});
  switch (action) {
    case KeyAction::kNone: return false;
    case KeyAction::kRefreshNodes:
      InvalidateMapBitmap();
      Invalidate();
      UpdateWindow();
      return true;
    case KeyAction::kPageUp: HandleScroll(Axis::kY, SB_PAGEUP, 0); return true;
    case KeyAction::kPageDown: HandleScroll(Axis::kY, SB_PAGEDOWN, 0); return true;
    case KeyAction::kPageLeft: HandleScroll(Axis::kX, SB_PAGEUP, 0); return true;
    case KeyAction::kPageRight: HandleScroll(Axis::kX, SB_PAGEDOWN, 0); return true;
    case KeyAction::kLineLeft: HandleScroll(Axis::kX, SB_LINEUP, 0); return true;
    case KeyAction::kLineRight: HandleScroll(Axis::kX, SB_LINEDOWN, 0); return true;
    case KeyAction::kLineUp: HandleScroll(Axis::kY, SB_LINEUP, 0); return true;
    case KeyAction::kLineDown: HandleScroll(Axis::kY, SB_LINEDOWN, 0); return true;
    default: {
      const MapShift shift = MapShiftFor(action);
      if (CTebinMap* map = raster_map()) map->MoveMaps(shift.lon, shift.lat);
      InvalidateMapBitmap();
      Invalidate();
      return true;
    }
  }
}

bool CKestrinView::OnKeyUp(int virtual_key, int, uint32_t) {
  if (!measurer_) return false;
  measurer_->OnKeyUp(virtual_key, this);
  return virtual_key == CMeasureTool::kEscapeKey;
}

void CKestrinView::OnSetFocus() { map_tip_.Activate(true); }

// ---- Mouse ----

void CKestrinView::SendMouse(MapMouseKind kind, uint32_t flags, QPoint point) {
  if (MapViewHost* h = host())
    h->DispatchMouse(MapMouseEvent{kind, flags, WindowPoint{point.x(), point.y()}, mouse_position_, this});
}

void CKestrinView::OnLButtonDown(uint32_t flags, QPoint point) {
  button_down_ = true;
  last_mouse_ = point;
  const bool zoom_area = g_zoom_dialog && g_zoom_dialog->zoom_area_mode();
  if (map_set_open()) {
    TrackMousePosition(point.x(), point.y());
    if (clicks_to_document_ && !zoom_area) SendMouse(MapMouseKind::kLButtonDown, flags, point);
  }
  if (ruler_.shown()) {
    const QRect before = ToQRect(ruler_.DirtyArea());
    if (ruler_.OnLButtonDown(WindowPoint{point.x(), point.y()}, this)) ruler_drag_area_ = before;
  }
  if (selection_.mode) SelectionButtonDown(point);
}

void CKestrinView::OnLButtonUp(uint32_t flags, QPoint point) {
  last_mouse_ = point;
  button_down_ = false;
  // The two-point calibration takes the clicks while it waits for a point.
  if (production_->calibration().active() && map_set_open() && !selection_.mode &&
      production_->OnCalibrationClick(viewport_.WindowToMap(WindowPoint{point.x(), point.y()})))
    return;
  // Entering control pairs takes the clicks while it is on.
  if (production_->compensation().entry_on() && map_set_open() && !selection_.mode) {
    TrackMousePosition(point.x(), point.y());
    production_->compensation().OnLButtonUp(mouse_position_);
    return;
  }
  const bool zoom_area = g_zoom_dialog && g_zoom_dialog->zoom_area_mode();
  if (zoom_area && !selection_.mode && g_zoom_dialog) {
    g_zoom_dialog->SetClient(this);
    SyncZoomState();
    if (g_zoom_dialog->StepIn()) ApplyZoomFromState(true, point.x(), point.y());
  }
  if (lens_on_) {
    const int cx = lens_rect_.left() - static_cast<int>(viewport_.position(Axis::kX)) + kLensSize / 2;
    const int cy = lens_rect_.top() - static_cast<int>(viewport_.position(Axis::kY)) + kLensSize / 2;
    if (lens_drawn_ && point.x() == cx && point.y() == cy && g_zoom_dialog) {
      g_zoom_dialog->SetClient(this);
      SyncZoomState();
      if (g_zoom_dialog->StepIn()) ApplyZoomFromState(true, point.x(), point.y());
    } else if (map_set_open()) {
      auto dc = BeginWindowDrawing();
      DrawLens(dc.get(), true);
      dc->Flush();
      RefreshScreen();
    }
  }
  if (tools_enabled_) TrackMousePosition(point.x(), point.y());
  if (ruler_.dragging()) {
    {
      auto dc = BeginWindowDrawing();
      ruler_.OnLButtonUp(*dc, viewport_);
      dc->Flush();
    }
    // Where it stood and where it lies now: the maps again, the ruler once.
    InvalidateRect(ruler_drag_area_ | ToQRect(ruler_.DirtyArea()));
    UpdateWindow();
  }
  if (measurer_ && map_set_open()) {
    TrackMousePosition(point.x(), point.y());
    // A finished polyline: this click starts a new one.
    if (measurer_->finished() && measurer_tip_) measurer_tip_->Activate(true);
    measurer_->OnLButtonUp(point.x(), point.y(), mouse_position_.lon, mouse_position_.lat, this);
  }
  if (clicks_to_document_ && map_set_open()) SendMouse(MapMouseKind::kLButtonUp, flags, point);
  if (selection_.mode) SelectionButtonUp(point);
}

void CKestrinView::OnLButtonDblClk(uint32_t flags, QPoint point) {
  if (flags & MK_CONTROL) {
    OnCaptureRequest();
    return;
  }
  last_mouse_ = point;
  const bool zoom_area = g_zoom_dialog && g_zoom_dialog->zoom_area_mode();
  if (map_set_open()) {
    TrackMousePosition(point.x(), point.y());
    if (clicks_to_document_ && !zoom_area && host()->tool_mode() == 21)
      SendMouse(MapMouseKind::kLButtonDblClk, flags, point);
  }
  // A double click on the ruler hides it: clicks go to the document again
  // unless another view tool holds them.
  if (ruler_.shown() && ruler_.OnLButtonDblClk(WindowPoint{point.x(), point.y()}, this))
    clicks_to_document_ = !lens_on_ && !selection_.mode;
}

void CKestrinView::OnRButtonDown(uint32_t flags, QPoint point) {
  if (map_set_open() && clicks_to_document_) SendMouse(MapMouseKind::kRButtonDown, flags, point);
}

void CKestrinView::OnRButtonUp(uint32_t flags, QPoint point) {
  last_mouse_ = point;
  if (production_->converting_tiles() && map_set_open()) {
    production_->OnConversionClick(viewport_.WindowToMap(WindowPoint{point.x(), point.y()}));
    return;
  }
  if (g_zoom_dialog && g_zoom_dialog->zoom_area_mode()) {
    g_zoom_dialog->SetClient(this);
    SyncZoomState();
    if (g_zoom_dialog->StepOut()) ApplyZoomFromState(true, point.x(), point.y());
  }
  if (measurer_) {
    {
      auto dc = BeginWindowDrawing();
      measurer_->OnRButtonUp(*dc);
      dc->Flush();
    }
    RefreshScreen();
    if (measurer_tip_) measurer_tip_->Activate(false);
  }
}

void CKestrinView::OnMouseMove(uint32_t flags, QPoint point) {
  last_mouse_ = point;
  if (map_set_open()) TrackMousePosition(point.x(), point.y());
  if (clicks_to_document_ && map_set_open()) SendMouse(MapMouseKind::kMouseMove, flags, point);
  if (ruler_.dragging()) {
    {
      auto dc = BeginWindowDrawing();
      ruler_.OnMouseMove(WindowPoint{point.x(), point.y()}, *dc);
      dc->Flush();
    }
    RefreshScreen();
  }
  if (selection_.mode) SelectionMouseMove(point);
  if (CFieldGlassDlg* glass = CFieldGlassDlg::instance(); glass && glass->shown() && map_set_open())
    glass->Follow(this, WindowPoint{point.x(), point.y()});
  if (g_palette_dialog && g_palette_dialog->isVisible() && BackingImage().rect().contains(point)) {
    const QRgb c = BackingImage().pixel(point);
    g_palette_dialog->MarkColor(static_cast<uint32_t>(qRed(c)) | static_cast<uint32_t>(qGreen(c)) << 8 |
                                static_cast<uint32_t>(qBlue(c)) << 16);
  }
  RelayMapTip(point);
  MeasurerMouseMove(point);
  SetCursorForState();
}

void CKestrinView::RelayMapTip(QPoint p) {
  // The measurer's distance tip takes the place of the map tip.
  MapViewHost* h = host();
  if (measurer_ || !h || !h->IsNetworkOpen() || !h->tool_tips_enabled()) return;
  map_tip_.RelayMouseMove(p);
}

void CKestrinView::MeasurerMouseMove(QPoint p) {
  if (!measurer_ || !map_set_open()) return;
  if (measurer_tip_) measurer_tip_->RelayMouseMove(p);
  {
    auto dc = BeginWindowDrawing();
    measurer_->OnMouseMove(p.x(), p.y(), mouse_position_.lon, mouse_position_.lat, *dc);
    dc->Flush();
  }
  RefreshScreen();
  if (measurer_->finished()) return;
  // Near an edge the view scrolls one line towards it; the rubber line goes
  // first, as the content moves under it.
  const QRect client = ClientRect();
  auto scroll = [this](Axis axis, int code) {
    if (!measurer_) return;
    {
      gdi::DeviceContext dc(&BackingImage());
      measurer_->EraseRubberLine(dc);
      dc.Flush();
    }
    HandleScroll(axis, code, 0);
  };
  if (p.x() >= client.width() - kEdge) scroll(Axis::kX, SB_LINEDOWN);
  if (p.y() >= client.height() - kEdge) scroll(Axis::kY, SB_LINEDOWN);
  if (p.x() < kEdge) scroll(Axis::kX, SB_LINEUP);
  if (p.y() < kEdge) scroll(Axis::kY, SB_LINEUP);
}

void CKestrinView::SetCursorForState() {
  CursorState s;
  s.inside_client = ClientRect().contains(last_mouse_);
  s.zoom_area = g_zoom_dialog && g_zoom_dialog->zoom_area_mode();
  s.region_selection = selection_.mode;
  CFieldGlassDlg* glass = CFieldGlassDlg::instance();
  s.lens_or_field_glass = lens_on_ || (glass && glass->shown());
  s.measurer = measurer_ != nullptr;
  s.clicks_to_document = clicks_to_document_;
  s.tool_mode = host() ? host()->tool_mode() : 0;
  const int cursor = CursorFor(s);
  if (cursor == kToolOwnCursor) {
    if (host() && host()->SetToolCursor(this)) return;
    setCursor(Qt::ArrowCursor);
  } else if (cursor == kArrowCursor) {
    setCursor(Qt::ArrowCursor);
  } else if (cursor == kCrossCursor) {
    setCursor(Qt::CrossCursor);
  } else {
    setCursor(CurrentResources().Cursor(cursor));
  }
}

// ---- Region selection ----

QRectF CKestrinView::DocumentRect(GeoPoint a, GeoPoint b) const {
  CTebinMap* map = raster_map();
  MapPoint ma, mb;
  map->GeoToMap(a.lon, a.lat, &ma);
  map->GeoToMap(b.lon, b.lat, &mb);
  const double z = viewport_.zoom();
  auto doc = [&](int32_t v, int32_t origin) { return std::trunc((static_cast<double>(v) - origin) * 10000.0 / z); };
  const double x1 = doc(ma.x, viewport_.origin_x()), x2 = doc(mb.x, viewport_.origin_x());
  const double y1 = doc(ma.y, viewport_.origin_y()), y2 = doc(mb.y, viewport_.origin_y());
  return QRectF(QPointF(std::min(x1, x2), std::min(y1, y2)), QPointF(std::max(x1, x2), std::max(y1, y2)));
}

void CKestrinView::OnSelection() {
  selection_.mode = !selection_.mode;
  clicks_to_document_ = !selection_.mode;
  if (selection_.mode) return;
  if (selection_.timer_started) KillTimer(kTimerId);
  selection_.timer_started = false;
  if (selection_.shown) {
    const QRectF r = selection_.frame.translated(-viewport_.pixel_offset(Axis::kX), -viewport_.pixel_offset(Axis::kY));
    InvalidateRect(r.toAlignedRect().adjusted(-2, -2, 2, 2));
    UpdateWindow();
    selection_.shown = false;
  }
}

void CKestrinView::SelectionButtonDown(QPoint p) {
  selection_.dragging = true;
  selection_.frame_drawn = false;
  if (selection_.shown) {
    const QRectF r = selection_.frame.translated(-viewport_.pixel_offset(Axis::kX), -viewport_.pixel_offset(Axis::kY));
    InvalidateRect(r.toAlignedRect().adjusted(0, 0, 1, 1));
    UpdateWindow();
    selection_.shown = false;
  }
  selection_.anchor = mouse_position_;
  selection_.previous = QRectF();
  selection_.frame = QRectF(p.x() + viewport_.pixel_offset(Axis::kX), p.y() + viewport_.pixel_offset(Axis::kY), 0, 0);
  if (selection_.timer_started) {
    KillTimer(kTimerId);
    selection_.timer_started = false;
  }
}

void CKestrinView::SelectionMouseMove(QPoint p) {
  if (!selection_.dragging || !map_set_open()) return;
  selection_.corner = mouse_position_;
  selection_.frame = DocumentRect(selection_.anchor, selection_.corner);
  const QPointF offset(viewport_.pixel_offset(Axis::kX), viewport_.pixel_offset(Axis::kY));
  if (selection_.frame_drawn && !selection_.previous.isNull())
    DrawSelectionFrame(selection_.previous.translated(-offset), false);
  DrawSelectionFrame(selection_.frame.translated(-offset), false);
  selection_.previous = selection_.frame;
  selection_.frame_drawn = true;
  const QRect client = ClientRect();
  if (p.x() >= client.width() - 6) PostScroll(Axis::kX, SB_LINEDOWN);
  if (p.y() >= client.height() - 6) PostScroll(Axis::kY, SB_LINEDOWN);
  if (p.x() <= 5) PostScroll(Axis::kX, SB_LINEUP);
  if (p.y() <= 5) PostScroll(Axis::kY, SB_LINEUP);
}

void CKestrinView::SelectionButtonUp(QPoint p) {
  if (!selection_.dragging || !map_set_open()) return;
  selection_.corner = mouse_position_;
  // The anchor becomes the north-west corner, the corner the south-east.
  if (selection_.anchor.lon > selection_.corner.lon) std::swap(selection_.anchor.lon, selection_.corner.lon);
  if (selection_.anchor.lat < selection_.corner.lat) std::swap(selection_.anchor.lat, selection_.corner.lat);
  selection_.frame = DocumentRect(selection_.anchor, selection_.corner);
  const QPointF offset(viewport_.pixel_offset(Axis::kX), viewport_.pixel_offset(Axis::kY));
  if (selection_.frame_drawn && !selection_.previous.isNull())
    DrawSelectionFrame(selection_.previous.translated(-offset), false);
  selection_.previous = selection_.frame;
  selection_.dragging = false;
  selection_.frame_drawn = false;
  selection_.shown = true;
  if (!HasTimer(kTimerId)) {
    SetTimer(kTimerId, kTimerPeriod);
    selection_.timer_started = true;
  } else {
    selection_.timer_started = false;
  }
  DrawSelectionFrame(QRectF(), true);
  // "Definisci Area" of the print parameters waits for this region.
  if (printer_->area_requested()) printer_->OnRegionSelected(selection_.anchor, selection_.corner);
}

void CKestrinView::DrawSelectionFrame(const QRectF& window_rect, bool stored) {
  if (!map_set_open()) return;
  QRectF r = window_rect;
  if (stored) {
    selection_.frame = DocumentRect(selection_.anchor, selection_.corner);
    r = selection_.frame.translated(-viewport_.pixel_offset(Axis::kX), -viewport_.pixel_offset(Axis::kY));
  }
  const int left = static_cast<int>(r.left()), top = static_cast<int>(r.top());
  const int right = static_cast<int>(r.right()), bottom = static_cast<int>(r.bottom());
  const int p = dash_phase_;
  auto dc = BeginWindowDrawing();
  const gdi::Pen black(gdi::PS_DASH, 1, gdi::RGB(0, 0, 0));
  const gdi::Pen old = dc->SelectObject(black);
  dc->SetROP2(selection_.dragging ? gdi::R2_NOT : gdi::R2_NOTCOPYPEN);
  auto line = [&](int x1, int y1, int x2, int y2) {
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
  };
  line(left + p, top, right, top);
  line(right, top + p, right, bottom);
  line(right - p, bottom, left, bottom);
  line(left, bottom - p, left, top);
  if (!selection_.dragging) {
    dc->SelectObject(gdi::Pen(gdi::PS_DASH, 1, gdi::RGB(255, 0, 0)));
    dc->SetROP2(gdi::R2_COPYPEN);
    line(left + p, top + 1, right, top + 1);
    line(right - 1, top + p, right - 1, bottom);
    line(right - p, bottom - 1, left, bottom - 1);
    line(left + 1, bottom - p, left + 1, top);
    dash_phase_ = p < 7 ? p + 5 : 0;
  }
  dc->SelectObject(old);
  dc->Flush();
  RefreshScreen(QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-2, -2, 2, 2));
}

void CKestrinView::OnTimer(uint32_t id) {
  if (timer_busy_) return;
  timer_busy_ = true;
  if (selection_.mode && selection_.shown && !selection_.dragging && hasFocus()) DrawSelectionFrame(QRectF(), true);
  timer_busy_ = false;
}

bool CKestrinView::event(QEvent* event) {
  if (event->type() == QEvent::Leave) {
    last_mouse_ = QPoint(-1, -1);
  }
  return View::event(event);
}

// ---- Settings ----

void CKestrinView::ReadViewSettings() {
  const std::string file = map_set_file();
  if (file.empty()) return;
  if (g_zoom_dialog) {
    g_zoom_dialog->ReadSettings(this, file);
    viewport_.SetZoom(zoom_state_.zoom);
  }
  ReadDialogStates(file);
  std::string text;
  ReadIniString("USER FLAGS", "viewFlags", "1,1,0,0,0,0", &text, file);
  int values[5] = {kept_flags_[0], kept_flags_[1], network_shown_, signs_shown_, 0};
  ScanInts(text, values, 5);
  kept_flags_[0] = values[0];
  kept_flags_[1] = values[1];
  network_shown_ = values[2] != 0;
  signs_shown_ = values[3] != 0;
  if (values[4] != 0 && !lens_on_) OnLens();
}

void CKestrinView::ReadDialogStates(const std::string& file) {
  std::string text;
  // The position dialog is not built: its state is only kept for writing.
  ReadIniString("Records", "StateCursorDialog", kNoDialogState, &text, file);
  ScanInts(text.substr(0, kDialogStateChars), cursor_dialog_state_, 5);
  if (!g_zoom_dialog || (g_zoom_dialog->built() && g_zoom_dialog->shown())) return;
  ReadIniString("Records", "StateZoomDialog", kNoDialogState, &text, file);
  int state[5] = {0, 0, 0, 0, 0};
  ScanInts(text.substr(0, kDialogStateChars), state, 5);
  if (state[0] != 1) return;
  g_zoom_dialog->SetClient(this);
  if (!g_zoom_dialog->built()) g_zoom_dialog->Open(window());
  g_zoom_dialog->Show(true);
  if (g_zoom_dialog->built() && state[3] > 0 && state[4] > 0)
    g_zoom_dialog->setGeometry(state[1], state[2], state[3], state[4]);
}

void CKestrinView::WriteViewSettings() {
  MapViewHost* h = host();
  if (!h || !map_set_open() || !h->save_settings_on_exit()) return;
  const std::string file = map_set_file();
  if (g_zoom_dialog) g_zoom_dialog->WriteSettings(this, file);
  IniFile ini(file);
  if (!ini.Load()) return;
  // Written as unsigned 32-bit values ("%lu"): negative coordinates wrap.
  ini.SetString("Records", "PreviusMousePosLon", std::to_string(static_cast<uint32_t>(centre_position_.lon)));
  ini.SetString("Records", "PreviusMousePosLat", std::to_string(static_cast<uint32_t>(centre_position_.lat)));
  if (g_zoom_dialog) {
    const QRect r = g_zoom_dialog->built() ? g_zoom_dialog->geometry() : g_zoom_dialog->window_rect();
    char buf[80];
    std::snprintf(buf, sizeof buf, "%1d,%3d,%3d,%3d,%3d", g_zoom_dialog->built() && g_zoom_dialog->shown() ? 1 : 0,
                  r.left(), r.top(), r.width(), r.height());
    ini.SetString("Records", "StateZoomDialog", buf);
  }
  {
    const int* c = cursor_dialog_state_;
    char buf[80];
    std::snprintf(buf, sizeof buf, "%1d,%3d,%3d,%3d,%3d", c[0], c[1], c[2], c[3], c[4]);
    ini.SetString("Records", "StateCursorDialog", buf);
  }
  char flags[80];
  std::snprintf(flags, sizeof flags, "%d,%d,%d,%d,%d", kept_flags_[0], kept_flags_[1], network_shown_ ? 1 : 0,
                signs_shown_ ? 1 : 0, lens_on_ ? 1 : 0);
  ini.SetString("USER FLAGS", "viewFlags", flags);
  ini.Save();
  if (CFieldGlassDlg* glass = CFieldGlassDlg::instance()) glass->WriteSettings(this, file);
}

void CKestrinView::RestoreCentre() {
  if (!map_set_open()) return;
  const std::string file = map_set_file();
  const MapSetHeader& header = raster_map()->GetSetHeader();
  GeoPoint g{static_cast<int32_t>((static_cast<int64_t>(header.west) + header.east) / 2),
             static_cast<int32_t>((static_cast<int64_t>(header.north) + header.south) / 2)};
  std::string text;
  unsigned long v = 0;
  // Stored as 32-bit "%lu": a negative position comes back through uint32.
  if (ReadIniString("Records", "PreviusMousePosLon", "", &text, file) && std::sscanf(text.c_str(), "%lu", &v) == 1)
    g.lon = static_cast<int32_t>(static_cast<uint32_t>(v));
  if (ReadIniString("Records", "PreviusMousePosLat", "", &text, file) && std::sscanf(text.c_str(), "%lu", &v) == 1)
    g.lat = static_cast<int32_t>(static_cast<uint32_t>(v));
  ScrollToPoint(g.lon, g.lat, -1, -1, true, true);
  mouse_position_ = centre_position_ = g;
}

// ---- Document view ----

void CKestrinView::OnInitialUpdate() {
  SetHelpContext(200);
  if (map_set_open()) {
    viewport_.SetMap(raster_map());
    ReadViewSettings();
    RecalcScrollRanges(true);
    RestoreCentre();
  }
  Invalidate();
}

void CKestrinView::OnUpdate(View*, intptr_t, void*) { Invalidate(); }

void CKestrinView::OnActivateView(bool activate) {
  if (!activate) return;
  MapViewHost* h = host();
  if (!h) return;
  if (map_set_open()) {
    h->ShowScale(viewport_.zoom());
    h->SetViewMark(viewport_.origin_x() + viewport_.map_offset(Axis::kX),
                   viewport_.origin_y() + viewport_.map_offset(Axis::kY));
  }
  h->SetDrawMaps(maps_shown_);
  if (g_zoom_dialog) {
    g_zoom_dialog->SetClient(this);
    g_zoom_dialog->FillScaleList();
  }
  h->OnViewActivated(this);
}

}  // namespace tebin
