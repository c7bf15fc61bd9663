// The map view's scrolling and zoom: the viewport kept in step with the
// scroll bars, the scroll messages and the zoom steps, moves to a point, an
// area or a followed position, the go-to and route-end commands, the
// positions under the mouse and at the centre, and the status-bar panes
// that show the scale and the coordinates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QPoint>
#include <QRect>

#include "foundation/geo/geo_point.h"
#include "view/ui/view_topic.h"
#include "view/viewport/viewport.h"

namespace tebin {

class ViewScrollTopic final : public ViewTopic {
 public:
  explicit ViewScrollTopic(CKestrinView& view) : ViewTopic(view) {}

  void BindCommands() override;

  void RecalcScrollRanges(bool invalidate);
  void ZoomAt(double zoom, int x, int y, bool move_cursor);
  int ScrollToPoint(int32_t a, int32_t b, int x, int y, bool geographic, bool keep_inside);
  int FollowPosition(int32_t lon, int32_t lat);
  void ZoomToArea(GeoPoint corner1, GeoPoint corner2);
  // Centres the rectangle at the most detailed scale of the map set's list
  // that shows all of it (the widest of the list when none does).
  void ZoomToListScaleHolding(GeoPoint corner1, GeoPoint corner2);
  // One scroll-bar code on an axis (WM_HSCROLL / WM_VSCROLL).
  void Scroll(Axis axis, int code, int thumb);
  // The same, from the event loop.
  void PostScroll(Axis axis, int code);
  void OnSize();

  // One zoom-dialog step in (or out) at a client point; false when refused.
  bool StepZoom(bool in, QPoint at, bool move_cursor);
  void OnScaleDown() { StepZoom(true, ClientCentre(), false); }
  void OnScaleUp() { StepZoom(false, ClientCentre(), false); }
  // The zoom dialog stored a new zoom in the view's zoom state.
  void OnZoomChosen();
  void ToggleZoomDialog();

  // ---- Positions ---------------------------------------------------------------
  void TrackMousePosition(int x, int y);
  GeoPoint mouse_position() const { return mouse_position_; }
  // The centre kept for the view: the point the view was put on, or the
  // middle of the client once the view has moved since (taken from the
  // middle pixel every time, it would wander by a pixel or two).
  GeoPoint centre_position() const { return centre_position_; }
  void SetPositions(GeoPoint mouse, GeoPoint centre);
  // Puts the centre stored with the set in the middle of the view. Until the
  // view is moved, every new size of the window puts it there again: a window
  // manager gives the window its final size only after the set has opened.
  void RestoreCentre(GeoPoint centre);
  // The text of a status-bar indicator, or nothing when it keeps its text.
  std::optional<std::string> IndicatorText(uint32_t id) const;
  void MoveCursorTo(int x, int y);
  // The position window ("Cursore..."): shown or hidden; while shown it
  // follows the mouse.
  void TogglePositionDialog();
  // Opens it where the settings placed it.
  void ShowPositionDialogAt(const QRect& inside);

 private:
  void ShowPositionInDialog();
  QPoint ClientCentre() const;
  void SyncScrollBars();
  // ScrollToPoint's work; `move_cursor`: a point kept inside the set off its
  // window point takes the mouse pointer along.
  void PutPoint(int32_t a, int32_t b, int x, int y, bool geographic, bool keep_inside, bool move_cursor);
  void PutRestoredCentre(GeoPoint centre, bool move_cursor);
  void ShowViewMark();
  void GoToPoint();
  void ScrollToRouteEnd(bool start);
  void PushIndicators();
  void RepaintTrackedPanes();

  // Where the view stands now: what puts a point on a pixel.
  std::optional<TransformKey> PlaceNow() const;
  // `in_the_middle`: the point stands in the middle of the client as the
  // view is now; otherwise the next mouse move takes the middle again.
  void KeepCentre(GeoPoint centre, bool in_the_middle);
  // The point under the middle of the client becomes the centre.
  void KeepMiddle();

  GeoPoint mouse_position_;
  GeoPoint centre_position_;
  // Where the view stood when the centre was kept.
  std::optional<TransformKey> centre_place_;
  // The stored centre while nothing has moved the view since it was put back.
  std::optional<GeoPoint> restored_centre_;
};

}  // namespace tebin
