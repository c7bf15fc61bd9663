#include "view/ui/view_measure_topic.h"

#include <QCursor>
#include <QTimer>

#include "tebin/gdi/device_context.h"
#include "tebin/res/command_ids.h"
#include "view/ui/kestrin_view.h"

namespace tebin {

namespace {

constexpr int kEdge = 6;  // pixels from an edge that scroll
constexpr int kMeasurerTutorial = 25;

QRect ToQRect(const gdi::Rect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

bool NearEdge(QPoint p, const QRect& client) {
  return p.x() >= client.width() - kEdge || p.y() >= client.height() - kEdge || p.x() < kEdge || p.y() < kEdge;
}

}  // namespace

void ViewMeasureTopic::BindCommands() {
  CKestrinView& v = view_;
  v.OnCommand(res::kCmdRuler, [this] { OnRuler(); });
  v.OnUpdateCommand(res::kCmdRuler, [this, &v](CommandUi& ui) {
    ui.Enable(v.tools_enabled());
    ui.SetCheck(ruler_.shown());
  });
  v.OnCommand(res::kCmdMeasurer, [this] { OnMeasurer(); });
  v.OnUpdateCommand(res::kCmdMeasurer, [this](CommandUi& ui) { ui.SetCheck(measurer_ != nullptr); });
}

void ViewMeasureTopic::InvalidateWindowRect(const gdi::Rect& rect) {
  view_.InvalidateRect(ToQRect(rect));
  view_.UpdateWindow();
}

void ViewMeasureTopic::InvalidateView(bool) { view_.Invalidate(); }

void ViewMeasureTopic::DrawOverPicture(gdi::DeviceContext* dc) {
  // A dragged ruler shows as its outline only, until the button is released.
  if (ruler_.shown() && !ruler_.dragging()) ruler_.Draw(*dc, view_.viewport());
  if (measurer_) measurer_->Draw(*dc, view_.viewport());
}

void ViewMeasureTopic::OnRuler() {
  const double zoom = view_.viewport().zoom();
  if (ruler_.shown()) {
    view_.input().SetClicksToDocument(true);
    ruler_.ToggleShown(this, zoom, 0, 0);  // hides it and repaints its area
    return;
  }
  ruler_.ToggleShown(this, zoom, zoom * kViewUnit, zoom * kViewUnit);
  {
    auto dc = view_.BeginWindowDrawing();
    ruler_.Draw(*dc, view_.viewport());
    dc->Flush();
  }
  view_.RefreshScreen(ToQRect(ruler_.DirtyArea()));
  view_.input().SetClicksToDocument(false);
}

void ViewMeasureTopic::OnRescaled() {
  const double zoom = view_.viewport().zoom();
  if (ruler_.shown()) ruler_.SetScale(zoom, zoom * kViewUnit, zoom * kViewUnit);
}

void ViewMeasureTopic::OnMeasurer() {
  const bool was_on = view_.EndAllTools(measurer_ != nullptr) != 0;
  if (was_on) return;  // EndViewTool took it down
  if (view_.host()) view_.host()->ShowTutorial(kMeasurerTutorial);
  measurer_ = std::make_unique<CMeasureTool>();
  measurer_tip_ =
      std::make_unique<ViewToolTip>(&view_, [this] { return view_.ToolTipText(CKestrinView::kMeasurerTipTool); });
  measurer_tip_->Activate(true);
}

void ViewMeasureTopic::EndMeasurer() {
  if (!measurer_) return;
  measurer_tip_.reset();
  measurer_.reset();
  view_.Invalidate();  // its polyline goes with it
}

std::string ViewMeasureTopic::TipText() const {
  std::string text;
  if (measurer_) measurer_->GetText(&text);
  return text;
}

bool ViewMeasureTopic::EraseRubberLine() {
  if (!measurer_ || !measurer_->rubber_shown()) return false;
  gdi::DeviceContext dc(&view_.BackingImage());
  measurer_->EraseRubberLine(dc);
  dc.Flush();
  return true;
}

// ---- Mouse and keys ----

void ViewMeasureTopic::OnLButtonDown(QPoint p) {
  if (!ruler_.shown()) return;
  const QRect before = ToQRect(ruler_.DirtyArea());
  if (ruler_.OnLButtonDown(WindowPoint{p.x(), p.y()}, this)) ruler_drag_area_ = before;
}

void ViewMeasureTopic::OnLButtonUp(QPoint p) {
  if (ruler_.dragging()) {
    {
      auto dc = view_.BeginWindowDrawing();
      ruler_.OnLButtonUp(*dc, view_.viewport());
      dc->Flush();
    }
    // Where it stood and where it lies now: the maps again, the ruler once.
    view_.InvalidateRect(ruler_drag_area_ | ToQRect(ruler_.DirtyArea()));
    view_.UpdateWindow();
  }
  if (measurer_ && view_.map_set_open()) {
    view_.TrackMousePosition(p.x(), p.y());
    // A finished polyline: this click starts a new one.
    if (measurer_->finished() && measurer_tip_) measurer_tip_->Activate(true);
    const GeoPoint at = view_.mouse_position();
    measurer_->OnLButtonUp(p.x(), p.y(), at.lon, at.lat, this);
  }
}

bool ViewMeasureTopic::OnLButtonDblClk(QPoint p) {
  return ruler_.shown() && ruler_.OnLButtonDblClk(WindowPoint{p.x(), p.y()}, this);
}

void ViewMeasureTopic::OnRButtonUp() {
  if (!measurer_) return;
  {
    auto dc = view_.BeginWindowDrawing();
    measurer_->OnRButtonUp(*dc);
    dc->Flush();
  }
  view_.RefreshScreen();
  if (measurer_tip_) measurer_tip_->Activate(false);
}

void ViewMeasureTopic::DragRuler(QPoint p) {
  if (!ruler_.dragging()) return;
  {
    auto dc = view_.BeginWindowDrawing();
    ruler_.OnMouseMove(WindowPoint{p.x(), p.y()}, *dc);
    dc->Flush();
  }
  view_.RefreshScreen();
}

void ViewMeasureTopic::MeasurerMouseMove(QPoint p) {
  if (!measurer_ || !view_.map_set_open()) return;
  {
    auto dc = view_.BeginWindowDrawing();
    const GeoPoint at = view_.mouse_position();
    measurer_->OnMouseMove(p.x(), p.y(), at.lon, at.lat, *dc);
    dc->Flush();
  }
  view_.RefreshScreen();
  // After the move: the tip reads the distance to this point.
  if (measurer_tip_) measurer_tip_->RelayMouseMove(p);
  if (measurer_->finished()) return;
  // Near an edge the view scrolls one line towards it; the rubber line goes
  // first, as the content moves under it.
  const QRect client = view_.ClientRect();
  auto scroll = [this](Axis axis, int code) {
    if (!measurer_) return;
    EraseRubberLine();
    view_.scroll().Scroll(axis, code, 0);
  };
  if (p.x() >= client.width() - kEdge) scroll(Axis::kX, SB_LINEDOWN);
  if (p.y() >= client.height() - kEdge) scroll(Axis::kY, SB_LINEDOWN);
  if (p.x() < kEdge) scroll(Axis::kX, SB_LINEUP);
  if (p.y() < kEdge) scroll(Axis::kY, SB_LINEUP);
}

bool ViewMeasureTopic::OnKeyUp(int virtual_key) {
  if (!measurer_) return false;
  measurer_->OnKeyUp(virtual_key, this);
  return virtual_key == CMeasureTool::kEscapeKey;
}

void ViewMeasureTopic::RepeatEdgeMove() {
  // The move is repeated after each repaint, from the event loop.
  if (!measurer_ || measurer_->finished() || edge_move_posted_) return;
  const QRect client = view_.ClientRect();
  const QPoint p = view_.input().last_mouse();
  if (!client.contains(p) || !NearEdge(p, client)) return;
  edge_move_posted_ = true;
  QTimer::singleShot(0, &view_, [this] {
    edge_move_posted_ = false;
    if (!measurer_) return;
    const QPoint cursor = view_.mapFromGlobal(QCursor::pos());
    if (!view_.ClientRect().contains(cursor)) return;
    view_.input().SetLastMouse(cursor);
    if (view_.map_set_open()) view_.TrackMousePosition(cursor.x(), cursor.y());
    MeasurerMouseMove(cursor);
  });
}

}  // namespace tebin
