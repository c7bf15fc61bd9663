/*
 * Changes the zoom and the visible part of the map, and keeps the status bar, the scroll bars, the
 * zoom and position windows and the host in step with it. A zoom or move first gives the viewport
 * the current map and client size where it needs them, lets it compute, then copies the result
 * outwards and marks the picture stale. The zoom state is shared with the zoom dialog: the dialog
 * writes a wanted zoom there and SyncZoomState puts the present one back, so the wanted value must
 * be read first. The stored centre goes with a key of the viewport's place, and a changed key
 * makes it be taken again from the middle of the window. A restored centre is also held
 * separately, so that resizing can put it back until the user moves or zooms.
 */
#include "view/ui/view_scroll_topic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include <QCursor>

#include "foundation/geo/angle_text.h"
#include "foundation/util/settings.h"
#include "rastermap/map/tebin_map.h"
#include "tebin/core/string_table.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/string_ids.h"
#include "tebin/ui/frame.h"
#include "tebin/ui/messages.h"
#include "view/places/small_dialogs.h"
#include "view/places/tool_window_place.h"
#include "view/ui/kestrin_view.h"

namespace tebin {

namespace {

// Gives null while there is no application or no main frame, so callers must check before they
// touch a pane.
StatusBar* MainStatusBar() {
  Application* app = Application::instance();
  FrameWindow* frame = app ? app->main_frame() : nullptr;
  return frame ? frame->status_bar() : nullptr;
}

}  // namespace

// The handlers look the zoom and position dialogs up again at each call rather than keep a
// pointer, because either may not exist yet when the commands are bound.
void ViewScrollTopic::BindCommands() {
  CKestrinView& v = view_;
  auto enabled_by_tools = [&v](CommandUi& ui) { ui.Enable(v.tools_enabled()); };
  auto network_open = [&v] { return v.host() && v.host()->IsNetworkOpen(); };
  v.OnCommand(res::kCmdZoomDialog, [this] { ToggleZoomDialog(); });
  v.OnUpdateCommand(res::kCmdZoomDialog, [&v](CommandUi& ui) {
    CZoomDlg* zoom = CKestrinView::zoom_dialog();
    ui.Enable(v.tools_enabled());
    ui.SetCheck(zoom && zoom->built() && zoom->shown());
  });
  v.OnCommand(res::kCmdGoto, [this] { GoToPoint(); });
  v.OnUpdateCommand(res::kCmdGoto, [network_open](CommandUi& ui) { ui.Enable(network_open()); });
  v.OnCommand(res::kCmdScaleUp, [this] { OnScaleUp(); });
  v.OnUpdateCommand(res::kCmdScaleUp, enabled_by_tools);
  v.OnCommand(res::kCmdScaleDown, [this] { OnScaleDown(); });
  v.OnUpdateCommand(res::kCmdScaleDown, enabled_by_tools);
  v.OnCommand(res::kCmdZoomArea, [&v] {
    CZoomDlg* zoom = CKestrinView::zoom_dialog();
    // EndAllTools clears the mode: what it was decides the toggle.
    const bool was_on = zoom && zoom->zoom_area_mode();
    v.EndAllTools(0);
    if (!zoom) return;
    zoom->SetZoomAreaMode(!was_on);
    if (!was_on && v.host()) v.host()->ShowTutorial(0);
  });
  v.OnUpdateCommand(res::kCmdZoomArea, [&v](CommandUi& ui) {
    CZoomDlg* zoom = CKestrinView::zoom_dialog();
    ui.Enable(v.tools_enabled());
    ui.SetCheck(zoom && zoom->zoom_area_mode());
  });
  v.OnCommand(res::kCmdViewCursor, [this] { TogglePositionDialog(); });
  v.OnUpdateCommand(res::kCmdViewCursor, [&v](CommandUi& ui) {
    CPositionDlg* position = CKestrinView::position_dialog();
    ui.Enable(v.tools_enabled());
    ui.SetCheck(position && position->created && position->isVisible());
  });
  v.OnCommand(res::kCmdKeyRouteStart, [this] { ScrollToRouteEnd(true); });
  v.OnCommand(res::kCmdKeyRouteEnd, [this] { ScrollToRouteEnd(false); });
  // The scale, longitude, latitude and zone indicators are one contiguous block of ids.
  for (uint32_t id = res::kStrIndicatorScale; id <= res::kStrIndicatorZone; ++id) {
    // The id is captured by value, since the loop variable is gone by the time the handler runs.
    v.OnUpdateCommand(static_cast<int>(id), [this, id](CommandUi& ui) {
      const std::optional<std::string> text = IndicatorText(id);
      // For the zone pane the order matters: zoom-area mode sets the enabled state first, then any
      // text enables the pane regardless. A GPS speed therefore shows as enabled even with
      // zoom-area mode off.
      if (id == res::kStrIndicatorZone) {
        CZoomDlg* zoom = CKestrinView::zoom_dialog();
        ui.Enable(zoom && zoom->zoom_area_mode());
      }
      if (text) {
        ui.SetText(*text);
        ui.Enable(true);
      }
    });
  }
}

QPoint ViewScrollTopic::ClientCentre() const {
  return QPoint(view_.viewport().client_width() / 2, view_.viewport().client_height() / 2);
}

// ---- Zoom ----

void ViewScrollTopic::ToggleZoomDialog() {
  CZoomDlg* zoom = CKestrinView::zoom_dialog();
  if (!zoom) return;
  // The dialog is shared, so it is pointed at this view before it opens or shows.
  zoom->SetClient(&view_);
  // The first call builds the window and stops there; the toggle below is only for a dialog
  // already built.
  if (!zoom->built()) {
    zoom->Open(view_.window());
    return;
  }
  zoom->Show(!zoom->shown());
}

void ViewScrollTopic::OnZoomChosen() {
  // Zoom at the client centre from the view's present zoom.
  const double zoom = view_.zoom_state().zoom;
  // Puts the present zoom back in the state after the chosen one was copied out above. In the
  // other order the choice would be lost and ZoomAt would get the old zoom.
  view_.SyncZoomState();
  ZoomAt(zoom, ClientCentre().x(), ClientCentre().y(), false);
}

// Moves one step along the dialog's scales, keeping to the point at. Returns false, with no zoom
// done, when there is no dialog or it has no further step to give.
bool ViewScrollTopic::StepZoom(bool in, QPoint at, bool move_cursor) {
  CZoomDlg* dialog = CKestrinView::zoom_dialog();
  if (!dialog) return false;
  dialog->SetClient(&view_);
  // The dialog steps from the zoom held in the state, so that must be the view's present one
  // before StepIn or StepOut runs.
  view_.SyncZoomState();
  if (!(in ? dialog->StepIn() : dialog->StepOut())) return false;
  // The dialog stored the new zoom in the state: zoom from the present one.
  const double zoom = view_.zoom_state().zoom;
  view_.SyncZoomState();
  ZoomAt(zoom, at.x(), at.y(), move_cursor);
  return true;
}

// Zooms around the client pixel (x, y) and redraws at once. When the viewport refuses the zoom
// nothing is redrawn, but the restored centre has already been given up.
void ViewScrollTopic::ZoomAt(double zoom, int x, int y, bool move_cursor) {
  if (!view_.map_set_open()) return;
  restored_centre_.reset();
  Viewport& viewport = view_.viewport();
  WindowPoint cursor;
  viewport.SetMap(view_.raster_map());
  viewport.SetClientSize(view_.ClientRect().width(), view_.ClientRect().height());
  if (!viewport.ZoomAt(zoom, x, y, &cursor)) return;
  SyncScrollBars();
  view_.SyncZoomState();
  if (view_.host()) {
    view_.host()->SetDrawingZoom(viewport.zoom());
    view_.host()->ShowScale(viewport.zoom());
  }
  // The dialog may be serving another view, whose zoom must not be overwritten with this one's.
  CZoomDlg* dialog = CKestrinView::zoom_dialog();
  if (dialog && dialog->client() == &view_) dialog->ShowZoom();
  // The scale pane follows now, not at the next mouse move over the map.
  PushIndicators();
  // The viewport reports where the point ended up after the zoom; the pointer follows only if that
  // differs from where it was asked to be.
  if (move_cursor && (cursor.x != x || cursor.y != y)) MoveCursorTo(cursor.x, cursor.y);
  view_.Invalidate();
  view_.UpdateWindow();
}

// Shows the area between two corners. FitArea yields both the zoom and the pixel where corner1 has
// to stand, so the final scroll places that corner rather than a centre.
void ViewScrollTopic::ZoomToArea(GeoPoint corner1, GeoPoint corner2) {
  if (!view_.map_set_open()) return;
  Viewport& viewport = view_.viewport();
  viewport.SetClientSize(view_.ClientRect().width(), view_.ClientRect().height());
  Viewport::AreaFit fit;
  if (!viewport.FitArea(corner1, corner2, &fit)) return;
  view_.SyncZoomState();
  if (CZoomDlg* dialog = CKestrinView::zoom_dialog()) {
    dialog->SetClient(&view_);
    dialog->ApplyScale(fit.zoom);
    dialog->ShowZoom();
  } else {
    view_.zoom_state().zoom = fit.zoom;
  }
  // Takes the zoom from the state, where either branch left it. This has to come before
  // RecalcScrollRanges, which works with the viewport's zoom and then syncs the state from the
  // view.
  viewport.SetZoom(view_.zoom_state().zoom);
  RecalcScrollRanges(true);
  ScrollToPoint(corner1.lon, corner1.lat, fit.anchor.x, fit.anchor.y, true, true);
  view_.InvalidateMapBitmap();
  view_.Invalidate();
  view_.UpdateWindow();
}

// Picks the smallest listed scale number, that is the closest view, at which both corners fit in
// the window, then centres on their midpoint. Does nothing if a corner cannot be converted to map
// coordinates or the window is no larger than its margins.
void ViewScrollTopic::ZoomToListScaleHolding(GeoPoint corner1, GeoPoint corner2) {
  CTebinMap* map = view_.raster_map();
  if (!view_.map_set_open() || map == nullptr) return;
  Viewport& viewport = view_.viewport();
  viewport.SetClientSize(view_.ClientRect().width(), view_.ClientRect().height());
  MapPoint m1, m2;
  if (!map->GeoToMap(corner1.lon, corner1.lat, &m1) || !map->GeoToMap(corner2.lon, corner2.lat, &m2)) return;
  // A few pixels to spare at each side, so that the outermost roads and
  // their node marks stand inside the window, not on its edge.
  constexpr int kSpare = 8;
  const double width = viewport.client_width() - 2 * kSpare;
  const double height = viewport.client_height() - 2 * kSpare;
  if (width <= 0 || height <= 0) return;
  // Subtracting in double keeps distant corners from overflowing an integer.
  const double dx = std::fabs(static_cast<double>(m2.x) - m1.x);
  const double dy = std::fabs(static_cast<double>(m2.y) - m1.y);
  const double min_scale = view_.min_scale(), max_scale = view_.max_scale();
  std::vector<double> scales;
  for (const std::string& text : ReadScaleList(view_.map_set_file())) {
    // Listed scales outside the range the view allows are dropped, so a list may end up empty and
    // the computed scale is used.
    const double scale = CZoomDlg::ParseScale(text);
    if (scale >= min_scale && scale <= max_scale) scales.push_back(scale);
  }
  std::sort(scales.begin(), scales.end());
  // Without a list, the scale that just holds it.
  double zoom = std::clamp(std::max(dx * 10000.0 / width, dy * 10000.0 / height), min_scale, max_scale);
  if (!scales.empty()) {
    // Starts from the largest scale, which stays if none holds the area. Pixels are map units *
    // 10000 / scale: with dx 3000 and a usable width of 1000, scale 25000 needs 1200 pixels and
    // fails, while 50000 needs 600 and is taken if the height fits too.
    zoom = scales.back();
    for (double scale : scales) {
      if (dx * 10000.0 / scale <= width && dy * 10000.0 / scale <= height) {
        zoom = scale;
        break;
      }
    }
  }
  view_.SyncZoomState();
  if (CZoomDlg* dialog = CKestrinView::zoom_dialog()) {
    dialog->SetClient(&view_);
    dialog->ApplyScale(zoom);
    dialog->ShowZoom();
  } else {
    view_.zoom_state().zoom = zoom;
  }
  viewport.SetZoom(view_.zoom_state().zoom);
  RecalcScrollRanges(true);
  // The sum is made in 64 bits because two 32-bit coordinates may exceed 32 bits before they are
  // halved.
  const int32_t lon = static_cast<int32_t>((static_cast<int64_t>(corner1.lon) + corner2.lon) / 2);
  const int32_t lat = static_cast<int32_t>((static_cast<int64_t>(corner1.lat) + corner2.lat) / 2);
  ScrollToPoint(lon, lat, -1, -1, true, true);
  view_.InvalidateMapBitmap();
  view_.Invalidate();
  view_.UpdateWindow();
}

// ---- Scrolling ----

void ViewScrollTopic::RecalcScrollRanges(bool invalidate) {
  // Brings the viewport, scroll bars, zoom state, host and measuring up to date after a change of
  // zoom, size or position. The map and client size go in first because the ranges are computed
  // from them.
  if (!view_.map_set_open()) return;
  Viewport& viewport = view_.viewport();
  viewport.SetMap(view_.raster_map());
  viewport.SetClientSize(view_.ClientRect().width(), view_.ClientRect().height());
  viewport.RecalcScrollRanges();
  SyncScrollBars();
  view_.SyncZoomState();
  if (view_.host()) {
    view_.host()->SetDrawingZoom(viewport.zoom());
    view_.host()->ShowScale(viewport.zoom());
  }
  view_.measure().OnRescaled();
  if (invalidate) view_.Invalidate();
}

void ViewScrollTopic::SyncScrollBars() {
  const Viewport& viewport = view_.viewport();
  view_.SetScrollRange(SB_HORZ, 0, static_cast<int>(viewport.range(Axis::kX)));
  view_.SetScrollRange(SB_VERT, 0, static_cast<int>(viewport.range(Axis::kY)));
  view_.SetScrollPos(SB_HORZ, static_cast<int>(viewport.position(Axis::kX)));
  view_.SetScrollPos(SB_VERT, static_cast<int>(viewport.position(Axis::kY)));
  // Each thumb is the visible share of the set: one window of document
  // pixels in positions, so dragging it by its length moves the map a window.
  const int clients[2] = {viewport.client_width(), viewport.client_height()};
  for (const Axis a : {Axis::kX, Axis::kY}) {
    const double extent = viewport.extent(a);
    // With a range of 1000, a client width of 800 and an extent of 8000 pixels, the page is 1000 *
    // 800 / 8000 = 100. An extent of zero gives a page of 1 instead of a division by zero.
    const double page = extent > 0 ? viewport.range(a) * clients[static_cast<int>(a)] / extent : 1;
    view_.SetScrollPage(a == Axis::kX ? SB_HORZ : SB_VERT, static_cast<int>(std::lround(page)));
  }
}

void ViewScrollTopic::ShowViewMark() {
  const Viewport& viewport = view_.viewport();
  if (view_.host())
    view_.host()->SetViewMark(viewport.origin_x() + viewport.map_offset(Axis::kX),
                              viewport.origin_y() + viewport.map_offset(Axis::kY));
}

// The entry for deliberate moves: it drops the restored centre, so a later resize won't jump back
// to it. The result is 1 in either case and tells nothing about success.
int ViewScrollTopic::ScrollToPoint(int32_t a, int32_t b, int x, int y, bool geographic, bool keep_inside) {
  if (!view_.map_set_open()) return 1;
  restored_centre_.reset();
  PutPoint(a, b, x, y, geographic, keep_inside, true);
  return 1;
}

// Does the move for both ScrollToPoint and PutRestoredCentre and leaves restored_centre_ alone, so
// the caller decides whether it survives. An x and y of -1 stand for the middle of the window.
void ViewScrollTopic::PutPoint(int32_t a, int32_t b, int x, int y, bool geographic, bool keep_inside,
                               bool move_cursor) {
  Viewport& viewport = view_.viewport();
  viewport.SetMap(view_.raster_map());
  viewport.SetClientSize(view_.ClientRect().width(), view_.ClientRect().height());
  WindowPoint cursor;
  MapPoint m;
  GeoPoint centre;
  viewport.ScrollToPoint(a, b, x, y, geographic, keep_inside, &cursor, &centre, &m);
  if (view_.host()) view_.host()->SetViewMark(m.x, m.y);
  // The pointer is moved only while it is over the view, so a scroll started elsewhere does not
  // pull it away.
  if (move_cursor && keep_inside && view_.underMouse()) MoveCursorTo(cursor.x, cursor.y);
  RecalcScrollRanges(true);
  // A point put elsewhere than the middle (the corner of an area) stands for
  // the centre only until the mouse comes by.
  KeepCentre(centre, (x == -1 && y == -1) || QPoint(x, y) == ClientCentre());
}

int ViewScrollTopic::FollowPosition(int32_t lon, int32_t lat) {
  if (!view_.map_set_open()) return 1;
  restored_centre_.reset();
  // Stored without a place key, because a small step need not bring the position to the middle;
  // the next tracking then takes the real middle. Only the jump below stores it as standing there.
  KeepCentre(GeoPoint{lon, lat}, false);
  const Viewport::FollowStep step = view_.viewport().FollowPosition(lon, lat);
  if (view_.host()) view_.host()->SetViewMark(step.map_point.x, step.map_point.y);
  if (step.jumped) {
    RecalcScrollRanges(true);
    KeepCentre(GeoPoint{lon, lat}, true);
    return 1;
  }
  // Only the sign of the step counts: negative is one line up or left, positive one line down or
  // right.
  if (step.horizontal) Scroll(Axis::kX, step.horizontal < 0 ? SB_LINEUP : SB_LINEDOWN, 0);
  if (step.vertical) Scroll(Axis::kY, step.vertical < 0 ? SB_LINEUP : SB_LINEDOWN, 0);
  return 1;
}

void ViewScrollTopic::Scroll(Axis axis, int code, int thumb) {
  if (!view_.map_set_open()) return;
  restored_centre_.reset();
  // Covers the line, page and thumb-release codes; SB_THUMBTRACK lies outside it. The topics must
  // erase before the viewport moves, while their marks still match the picture.
  if (code >= SB_LINEUP && code <= SB_THUMBPOSITION)
    for (ViewTopic* topic : view_.topics()) topic->EraseBeforeScroll();
  const double delta = view_.viewport().Scroll(axis, code, thumb);
  if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
    // A thumb can go any distance, so the whole picture is marked stale. Releasing it draws at
    // once, while dragging leaves the drawing to the event loop.
    view_.Invalidate();
    if (code == SB_THUMBPOSITION) view_.UpdateWindow();
  } else if (delta != 0) {
    // Move the content and draw the uncovered strip only.
    const int d = static_cast<int>(std::lround(delta));
    // The picture moves against the scroll: a delta of 40 on the X axis shifts it 40 pixels to the
    // left.
    view_.paint().ScrollPicture(axis == Axis::kX ? -d : 0, axis == Axis::kY ? -d : 0);
  }
  if (code == SB_THUMBTRACK) {
    // Pixel (0, 0) is tracked here, so after a scroll the coordinates shown are those of the
    // window's top left corner until the mouse moves. This must precede the repaint of the panes,
    // which reads the tracked position.
    TrackMousePosition(0, 0);
    RepaintTrackedPanes();
  } else if (view_.tools_enabled()) {
    TrackMousePosition(0, 0);
  }
  SyncScrollBars();
  ShowViewMark();
}

void ViewScrollTopic::PostScroll(Axis axis, int code) {
  // Queues the scroll as a message, so it runs after the current handler instead of inside it.
  view_.PostMessage(axis == Axis::kX ? WM_HSCROLL : WM_VSCROLL, ScrollWParam(code, 0), 0);
}

void ViewScrollTopic::OnSize() {
  view_.viewport().SetClientSize(view_.ClientRect().width(), view_.ClientRect().height());
  RecalcScrollRanges(true);
  // Kept where it was, the stored centre would leave the middle, and the
  // next mouse move would take the middle in its place.
  // The mouse pointer stays where the person has it.
  if (restored_centre_ && view_.map_set_open()) PutRestoredCentre(*restored_centre_, false);
  // Needed also without an open set, when RecalcScrollRanges returns before it invalidates
  // anything.
  view_.paint().MarkAllStale();
}

// ---- Go-to ----

void ViewScrollTopic::GoToPoint() {
  MapViewHost* h = view_.host();
  CTebinMap* map = view_.raster_map();
  if (!h || !map) return;
  GeoPoint c1, c2;
  if (!h->RunGotoDialog(&c1, &c2)) return;
  MapPoint m1, m2;
  map->GeoToMap(c1.lon, c1.lat, &m1);
  map->GeoToMap(c2.lon, c2.lat, &m2);
  // The target is the midpoint of the two returned points, or the point itself when they are
  // equal. Adding half the difference avoids summing two large coordinates.
  const MapPoint target{m1.x + (m2.x - m1.x) / 2, m1.y + (m2.y - m1.y) / 2};
  const Viewport& viewport = view_.viewport();
  // The limits are those of the whole set, not of the visible window; a target outside them gives
  // a message and the view stays put.
  if (target.x < viewport.origin_x() || target.x > viewport.max_x() || target.y < viewport.origin_y() ||
      target.y > viewport.max_y()) {
    ShowMessageBox(LoadResString(res::kStrOutsideSet));
    return;
  }
  // Back to longitude and latitude, since the scroll below is asked for in geographic coordinates.
  GeoPoint g;
  map->MapToGeo(target.x, target.y, &g);
  view_.InvalidateMapBitmap();
  ScrollToPoint(g.lon, g.lat, -1, -1, true, true);
  h->GotoPlaceReached();
  view_.Invalidate();
  view_.UpdateWindow();
}

void ViewScrollTopic::ScrollToRouteEnd(bool start) {
  MapViewHost* h = view_.host();
  if (!h) return;
  GeoPoint g;
  // When the host has no such route end to give, the view stays as it is.
  if (!(start ? h->GetRouteStartPosition(&g) : h->GetRouteEndPosition(&g))) return;
  view_.InvalidateMapBitmap();
  ScrollToPoint(g.lon, g.lat, -1, -1, true, true);
  view_.Invalidate();
  view_.UpdateWindow();
}

// ---- Positions ----

void ViewScrollTopic::TrackMousePosition(int x, int y) {
  const Viewport& viewport = view_.viewport();
  viewport.WindowToGeo(x, y, &mouse_position_);
  // While the key equals the stored one the view has not moved, and the exact stored centre is
  // kept rather than one recomputed from a whole pixel. With no key on either side the middle is
  // taken afresh.
  const std::optional<TransformKey> now = PlaceNow();
  if (!now || now != centre_place_) KeepMiddle();
  PushIndicators();
  ShowPositionInDialog();
}

// The caller vouches that the centre stands in the middle of the present view, since it is stored
// with the current place key. Call it after the scroll, not before.
void ViewScrollTopic::SetPositions(GeoPoint mouse, GeoPoint centre) {
  mouse_position_ = mouse;
  KeepCentre(centre, true);
  // The position window, restored open before the centre, shows it now as
  // the status bar does, not nothing until the mouse crosses the map.
  ShowPositionInDialog();
}

void ViewScrollTopic::RestoreCentre(GeoPoint centre) {
  if (view_.map_set_open()) PutRestoredCentre(centre, true);
}

void ViewScrollTopic::PutRestoredCentre(GeoPoint centre, bool move_cursor) {
  PutPoint(centre.lon, centre.lat, -1, -1, true, true, move_cursor);
  SetPositions(centre, centre);
  // Set last, and PutPoint is used above because ScrollToPoint would clear it. It then lasts
  // through resizes until ZoomAt, ScrollToPoint, FollowPosition or Scroll resets it.
  restored_centre_ = centre;
}

std::optional<TransformKey> ViewScrollTopic::PlaceNow() const {
  TransformKey key;
  if (!view_.viewport().Key(&key)) return std::nullopt;
  return key;
}

void ViewScrollTopic::KeepCentre(GeoPoint centre, bool in_the_middle) {
  centre_position_ = centre;
  // No key means the centre is provisional: the comparison in TrackMousePosition fails and the
  // middle replaces it.
  centre_place_ = in_the_middle ? PlaceNow() : std::nullopt;
}

void ViewScrollTopic::KeepMiddle() {
  const Viewport& viewport = view_.viewport();
  GeoPoint centre;
  viewport.WindowToGeo(viewport.client_width() / 2, viewport.client_height() / 2, &centre);
  KeepCentre(centre, true);
}

void ViewScrollTopic::TogglePositionDialog() {
  CPositionDlg* dialog = CKestrinView::position_dialog(true);
  if (!dialog->created) {
    dialog->Open(view_.window());
  } else {
    dialog->setVisible(!dialog->isVisible());
  }
  // The flag is taken from the real visibility after the change, so it covers both opening and
  // toggling.
  dialog->shown = dialog->isVisible() ? 1 : 0;
  ShowPositionInDialog();
}

void ViewScrollTopic::ShowPositionDialogAt(const QRect& inside) {
  CPositionDlg* dialog = CKestrinView::position_dialog(true);
  if (!dialog->created) dialog->Open(view_.window());
  // An empty rectangle gives only the corner, and the dialog keeps its own size.
  PutBackOnScreen(dialog, QRect(inside.topLeft(), inside.isEmpty() ? dialog->size() : inside.size()));
  dialog->show();
  dialog->shown = 1;
  ShowPositionInDialog();
}

void ViewScrollTopic::ShowPositionInDialog() {
  CPositionDlg* dialog = CKestrinView::position_dialog();
  if (!dialog || !dialog->created || !dialog->isVisible() || !view_.map_set_open()) return;
  // The centre's map point in document pixels.
  const Viewport& viewport = view_.viewport();
  const MapPoint centre = viewport.WindowToMap(WindowPoint{viewport.client_width() / 2, viewport.client_height() / 2});
  // Converts map units to pixels at the present zoom: at zoom 25000 the factor is 0.4, so a map x
  // of 3000 is shown as 1200. Fractions are cut off.
  const double to_pixels = 10000.0 / viewport.zoom();
  dialog->ShowPosition(FormatAngle(mouse_position_.lon, true), FormatAngle(mouse_position_.lat, true),
                       static_cast<int32_t>(centre.x * to_pixels), static_cast<int32_t>(centre.y * to_pixels));
}

// The arguments are view pixels, while QCursor::setPos takes screen coordinates.
void ViewScrollTopic::MoveCursorTo(int x, int y) { QCursor::setPos(view_.mapToGlobal(QPoint(x, y))); }

// An empty result means there is nothing to show, and callers then leave the pane's text as it
// was.
std::optional<std::string> ViewScrollTopic::IndicatorText(uint32_t id) const {
  if (!view_.map_set_open()) return std::nullopt;
  char buf[64];
  const int format = view_.host()->coordinate_format();
  switch (id) {
    case res::kStrIndicatorScale:
      // The cap is the largest 32-bit value; unsigned long has 32 bits on Windows, and converting
      // a larger double to it would be undefined.
      std::snprintf(buf, sizeof buf, "1:%lu",
                    static_cast<unsigned long>(std::min(view_.viewport().zoom(), 4294967295.0)));
      return std::string(buf);
    case res::kStrIndicatorLongitude:
    case res::kStrIndicatorLatitude: {
      const bool lon = id == res::kStrIndicatorLongitude;
      const int32_t v = lon ? mouse_position_.lon : mouse_position_.lat;
      if (format == 2) {
        // A value of 44100000 is divided by 3600000 and reads 12.250000.
        std::snprintf(buf, sizeof buf, "%lf", v / 3600000.0);
        return std::string(buf);
      }
      if (format == 3) {
        // The grid conversion needs both coordinates, so each pane converts the full pair and
        // takes its own half.
        const auto grid = view_.raster_map()->GeoToUtm(mouse_position_.lon, mouse_position_.lat);
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(lon ? grid.easting : grid.northing));
        return std::string(buf);
      }
      return FormatAngle(v, true);
    }
    case res::kStrIndicatorZone: {
      // The zone pane shows the speed of a connected GPS receiver.
      const std::optional<int> speed = view_.host()->GpsSpeed(&view_);
      if (!speed) return std::nullopt;
      std::snprintf(buf, sizeof buf, "%d", *speed);
      return std::string(buf);
    }
    default: return std::nullopt;
  }
}

void ViewScrollTopic::PushIndicators() {
  StatusBar* bar = MainStatusBar();
  if (!bar) return;
  // Scale, longitude and latitude: contiguous ids.
  for (uint32_t id = res::kStrIndicatorScale; id <= res::kStrIndicatorLatitude; ++id) {
    const int index = bar->CommandToIndex(id);
    // A pane missing from the bar is skipped and the rest are still updated.
    if (index < 0) continue;
    if (const auto text = IndicatorText(id)) bar->SetPaneText(index, *text, false);
  }
}

void ViewScrollTopic::RepaintTrackedPanes() {
  // The thumb is dragged: the coordinate panes show the tracked point at
  // once, without waiting for the idle update.
  StatusBar* bar = MainStatusBar();
  if (!bar) return;
  const std::pair<uint32_t, int32_t> panes[2] = {{res::kStrIndicatorLongitude, mouse_position_.lon},
                                                 {res::kStrIndicatorLatitude, mouse_position_.lat}};
  for (const auto& [id, value] : panes) {
    const int index = bar->CommandToIndex(id);
    if (index >= 0) bar->SetPaneText(index, FormatAngle(value, true), true);
  }
}

}  // namespace tebin
