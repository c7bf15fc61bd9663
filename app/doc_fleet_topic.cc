/*
 * Gives each map view its own GPS object, with a position star, held keys and a track window, and
 * keeps one traffic layer for the document. GPS commands act on the active view, create its GPS
 * object on first use and start one timer shared by the views. Each tick advances the GPS objects
 * that are live, replaying or simulating, and repaints a view whose position changed. Drawing
 * reads this state back: vehicles and GPS marks in the moving layer, traffic in the overlay. When
 * a view is destroyed, its entries are dropped, the track window before the GPS object it points
 * to.
 */
#include "app/doc_fleet_topic.h"

#include <QKeyEvent>
#include <QTimer>

#include <ctime>

#include "app/current_objects.h"
#include "app/doc_data.h"
#include "app/doc_names_topic.h"
#include "fleet/draw/fleet_draw.h"
#include "app/frame_fleet_topic.h"
#include "app/kestrin_doc.h"
#include "app/main_frame.h"
#include "tebin/core/hooks.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/ui/common_dialogs.h"
#include "view/ui/kestrin_view.h"
#include "fleet/ui/traffic_options.h"
#include "foundation/util/text_utils.h"

namespace tebin {

namespace {

// Keeps the K, L, I and M keys held down over a view.
class SimulationKeyFilter final : public QObject {
 public:
  // The filter stores the pointer without owning the keys, so they must stay at one address while
  // the view receives events. The parent, which is the view, deletes the filter.
  SimulationKeyFilter(SimulationKeys* keys, QObject* parent) : QObject(parent), keys_(keys) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A held key can arrive as repeated release and press pairs. Skipping them keeps the flag set
    // until the real release.
    if (key->isAutoRepeat()) return false;
    const bool down = event->type() == QEvent::KeyPress;
    switch (key->key()) {
      case Qt::Key_K: keys_->k = down; break;
      case Qt::Key_L: keys_->l = down; break;
      case Qt::Key_I: keys_->i = down; break;
      case Qt::Key_M: keys_->m = down; break;
      default: break;
    }
    // The event is only observed, so the view still handles the key itself.
    return false;
  }

 private:
  SimulationKeys* keys_;
};

constexpr const char kTrackFilter[] = "Files di tragitto (*.trk)|*.trk||";
// Where the receiver's NMEA sentences come from: a file or a serial device
// named in the application profile.
constexpr const char kReceiverSection[] = "GPS";
constexpr const char kReceiverKey[] = "Receiver";
constexpr const char kDefaultReceiver[] = "/dev/ttyUSB0";

// Opening demands an existing file, and saving asks before overwriting one. On cancel or an empty
// name the result is false and `path` keeps its value.
bool AskTrackFile(bool open, std::string* path) {
  FileDialogRequest request;
  request.open = open;
  request.default_ext = "trk";
  request.filter = kTrackFilter;
  request.flags = open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT;
  if (RunFileDialog(request) != IDOK || request.path.empty()) return false;
  *path = request.path;
  return true;
}

}  // namespace

DocFleetTopic::DocFleetTopic(CDocData* data) : data_(data) {}
DocFleetTopic::~DocFleetTopic() = default;

// Looks the target's view up among the document's views and casts it only when found. A target
// without a view, or with one that is not in this document, gives null, which the drawing methods
// take as a reason to draw nothing.
CKestrinView* DocFleetTopic::ViewOf(const OverlayTarget& target) const {
  if (!target.view || !data_->document()) return nullptr;
  for (View* v : data_->document()->views()) {
    if (v == target.view) return dynamic_cast<CKestrinView*>(v);
  }
  return nullptr;
}

// Prefers the current view, or the last one when none is current. If that view belongs to another
// document, the first view of this one is taken. The result is null when there is no document or
// view, or the chosen view is not a CKestrinView.
CKestrinView* DocFleetTopic::ActiveView() const {
  if (!data_->document()) return nullptr;
  View* current = Current().view ? Current().view : LastView();
  for (View* v : data_->document()->views()) {
    if (v == current) return dynamic_cast<CKestrinView*>(v);
  }
  return data_->document()->views().empty() ? nullptr : dynamic_cast<CKestrinView*>(data_->document()->views().front());
}

// Only looks, unlike GpsOf, which creates the object. The const_cast serves the map's key type;
// the view is not changed.
GpsUi* DocFleetTopic::FindGps(const CKestrinView* view) const {
  auto it = gps_.find(const_cast<CKestrinView*>(view));
  return it == gps_.end() ? nullptr : it->second.get();
}

// Creates the GPS object on first request, with the settings stored for the map set, and ties its
// lifetime to the view. The returned reference is valid until the view is destroyed.
GpsUi& DocFleetTopic::GpsOf(CKestrinView* view) {
  auto it = gps_.find(view);
  if (it != gps_.end()) return *it->second;
  auto gps = std::make_unique<GpsUi>();
  if (data_->document()) gps->settings().Read(data_->document()->map_set_path());
  // "St&ella sulla griglia": positions move onto the nearest road.
  gps->set_snap([this](IntPoint p) {
    // Working copies for the call to move; `p` goes back unchanged when snapping fails.
    int32_t lon = p.x, lat = p.y;
    return data_->names_topic().SnapToNetwork(&lon, &lat) ? IntPoint{lon, lat} : p;
  });
  // The object stays where it is on the heap when its pointer moves into the map, so this
  // reference remains good.
  GpsUi& ref = *gps;
  gps_.emplace(view, std::move(gps));
  // Qt drops a connection when its receiver is destroyed. With `context_` as receiver, the lambda
  // below cannot be called once the topic has released it.
  if (!context_) context_ = std::make_unique<QObject>();
  // When this signal arrives the view's derived parts are already destroyed, so `view` may serve
  // only as a map key here.
  QObject::connect(view, &QObject::destroyed, context_.get(), [this, view] {
    track_dialogs_.erase(view);  // it holds the GPS object
    gps_.erase(view);
    keys_.erase(view);
    stars_.erase(view);
  });
  // The simulation moves with the keys held down over the view.
  view->installEventFilter(new SimulationKeyFilter(&KeysOf(view), view));
  return ref;
}

// Wraps a GPS command so that it finds the active view when it runs, not when it is bound. The
// timer starts after the action because a receiver, replay or simulation advances only on its
// ticks. Commands without an on/off state pass no `checked`; for the others, even updating the
// menu creates the view's GPS object.
void DocFleetTopic::BindGps(CommandTarget* target, int id, GpsAction run, GpsCheck checked) {
  target->OnCommand(id, [this, run] {
    if (CKestrinView* view = ActiveView()) {
      run(view, GpsOf(view));
      StartTimer();
      view->Invalidate();
    }
  });
  target->OnUpdateCommand(id, [this, checked](CommandUi& ui) {
    CKestrinView* view = ActiveView();
    ui.Enable(view != nullptr);
    if (view && checked) ui.SetCheck(checked(GpsOf(view)) ? 1 : 0);
  });
}

void DocFleetTopic::BindExtraCommands(CommandTarget* target) {
  // The traffic pop-up's commands come back to the document.
  for (int id : {CTrafficLayer::kCmdProperties, CTrafficLayer::kCmdRelated}) target->OnCommand(id, HandlerFor(id));
  // The handlers copy this clock, not a time, so each command gets the moment at which it runs.
  const auto now = [] { return static_cast<int64_t>(std::time(nullptr)); };
  BindGps(target, kCmdReceiver, [this](CKestrinView* v, GpsUi& g) { ToggleReceiver(v, g); },
          [](GpsUi& g) { return g.live(); });
  BindGps(target, kCmdTrace, [this](CKestrinView* v, GpsUi& g) { ToggleTrace(v, g); },
          [](GpsUi& g) { return g.recorder().recording(); });
  BindGps(target, kCmdPause, [now](CKestrinView*, GpsUi& g) { g.Pause(now()); },
          [](GpsUi& g) { return g.paused(); });
  BindGps(target, kCmdContinue, [](CKestrinView*, GpsUi& g) { g.Continue(); });
  BindGps(target, kCmdPlay, [now](CKestrinView*, GpsUi& g) { g.Play(now()); },
          [](GpsUi& g) { return g.player().replaying(); });
  BindGps(target, kCmdMonitor, [](CKestrinView*, GpsUi& g) { g.set_monitor(!g.monitor()); },
          [](GpsUi& g) { return g.monitor(); });
  BindGps(target, kCmdTrail, [](CKestrinView*, GpsUi& g) { g.recorder().set_trail(!g.recorder().trail()); },
          [](GpsUi& g) { return g.recorder().trail(); });
  BindGps(target, kCmdSimulate,
          [](CKestrinView* v, GpsUi& g) {
            // The simulation is handed the centre of the view as its position.
            g.set_simulate(!g.simulate(), IntPoint{v->centre_position().lon, v->centre_position().lat});
          },
          [](GpsUi& g) { return g.simulate(); });
  BindGps(target, kCmdLoadTrack, [this](CKestrinView* v, GpsUi& g) { LoadTrack(v, g); });
  BindGps(target, kCmdShowTrack, [this](CKestrinView* v, GpsUi& g) { ShowTrack(v, g); },
          [](GpsUi& g) { return g.track_shown(); });
  BindGps(target, kCmdDeleteTrack, [](CKestrinView*, GpsUi& g) { g.DeleteTrack(); });
  BindGps(target, kCmdRecorder, [this](CKestrinView* v, GpsUi&) { ShowTrackDialog(v); });
  BindGps(target, kCmdGpsOptions, [this](CKestrinView* v, GpsUi& g) { EditGpsOptions(v, g); });
}

// Returns an empty function for an id that is not a traffic command.
std::function<void()> DocFleetTopic::HandlerFor(int id) {
  // Without a layer the traffic commands have nothing to act on.
  auto on_layer = [this](void (CTrafficLayer::*run)()) {
    // The layer is looked up when the command runs, so a handler bound before MakeTrafficLayer, or
    // kept while the layer is replaced, acts on the current one.
    return [this, run] {
      if (traffic_) (traffic_.get()->*run)();
    };
  };
  if (id == kCmdTrafficOptions) return on_layer(&CTrafficLayer::EditOptions);
  if (id == kCmdTrafficView) return on_layer(&CTrafficLayer::ToggleDisplay);
  if (id == kCmdTrafficInformation) return on_layer(&CTrafficLayer::ShowInformation);
  if (id == CTrafficLayer::kCmdProperties) return on_layer(&CTrafficLayer::ShowProperties);
  if (id == CTrafficLayer::kCmdRelated) return on_layer(&CTrafficLayer::ShowRelated);
  return {};
}

std::function<void(CommandUi&)> DocFleetTopic::OperationFor(int id) {
  // Without a layer there is nothing to show or to tell about.
  if (id == kCmdTrafficInformation) return [this](CommandUi& ui) { ui.Enable(traffic_ != nullptr); };
  if (id != kCmdTrafficView) return {};
  return [this](CommandUi& ui) {
    ui.Enable(traffic_ != nullptr);
    ui.SetCheck(traffic_ && traffic_->data().display_on ? 1 : 0);
  };
}

// A second call destroys the previous layer, so references from earlier calls end there.
CTrafficLayer& DocFleetTopic::MakeTrafficLayer() {
  traffic_ = std::make_unique<CTrafficLayer>(static_cast<TrafficLayerHost*>(this));
  return *traffic_;
}

QWidget* DocFleetTopic::CurrentView() { return ActiveView(); }

// Each axis is held within 16000 pixels of the origin: an x of 40000 comes out as 16000. On false,
// `w` is left alone.
bool DocFleetTopic::GeoToWindow(GeoPoint p, IntPoint* w) {
  CKestrinView* view = ActiveView();
  WindowPoint point;
  if (!view || !view->viewport().GeoToWindow(p.lon, p.lat, &point)) return false;
  *w = IntPoint{std::clamp(point.x, -16000, 16000), std::clamp(point.y, -16000, 16000)};
  return true;
}

// Converts the window points (0, 0) and (pixels, pixels) and takes the larger of the two
// differences. If they lie 120 apart in longitude and 90 in latitude, the result is 120. It is 0
// without a view or when a point does not convert.
int32_t DocFleetTopic::RadiusAtScale(int pixels) {
  CKestrinView* view = ActiveView();
  GeoPoint a, b;
  if (!view || !view->viewport().WindowToGeo(0, 0, &a) || !view->viewport().WindowToGeo(pixels, pixels, &b)) return 0;
  return std::max(std::abs(b.lon - a.lon), std::abs(b.lat - a.lat));
}

void DocFleetTopic::InvalidateRect(const gdi::Rect& r) {
  // A QRect built from two points includes both corners, so a rectangle from 0 to 10 invalidates
  // 11 pixels.
  if (CKestrinView* view = ActiveView()) view->InvalidateRect(QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)));
}

void DocFleetTopic::RefreshViews() { data_->RefreshViews(); }

void DocFleetTopic::SetRefreshTimer(bool on, uint32_t period_ms) {
  // The events have no reader in this program: the tick reads nothing.
  if (!context_) context_ = std::make_unique<QObject>();
  // Made once and owned by `context_`. Starting it while it runs restarts it with the new period.
  if (!traffic_timer_) traffic_timer_ = new QTimer(context_.get());
  if (on) traffic_timer_->start(static_cast<int>(period_ms));
  else traffic_timer_->stop();
}

void DocFleetTopic::SendCommand(int id) {
  if (auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame))) frame->SendCommand(id);
}

// Makes the window once per view and afterwards only shows and raises it.
CTrackDlg& DocFleetTopic::ShowTrackDialog(CKestrinView* view) {
  auto it = track_dialogs_.find(view);
  if (it == track_dialogs_.end()) {
    GpsUi& gps = GpsOf(view);
    CTrackDlg::Host host;
    // The callbacks keep a reference to the GPS object, which is why the window must be erased
    // first when the view goes. Play starts the timer itself because it does not pass through
    // BindGps.
    host.play = [this, &gps] {
      gps.Play(static_cast<int64_t>(std::time(nullptr)));
      StartTimer();
    };
    host.toggle_recording = [this, view, &gps] { ToggleTrace(view, gps); };
    host.changed = [view] { view->Invalidate(); };
    auto dlg = std::make_unique<CTrackDlg>(&gps, std::move(host), view->window());
    dlg->Create(view->window());
    it = track_dialogs_.emplace(view, std::move(dlg)).first;
  }
  it->second->show();
  it->second->raise();
  return *it->second;
}

void DocFleetTopic::EditGpsOptions(CKestrinView* view, GpsUi& gps) {
  CGpsOptionsDlg dlg(&gps.settings(), view->window());
  if (dlg.DoModal() != IDOK) return;
  // The new settings apply to this view even when writing them fails. GPS objects that other views
  // already have keep the settings they read.
  gps.settings() = dlg.settings;
  if (data_->document() && !gps.settings().Write(data_->document()->map_set_path()))
    ShowMessageBox(kGpsWriteErrorText, MB_ICONSTOP);
}

void DocFleetTopic::ToggleReceiver(CKestrinView*, GpsUi& gps) {
  if (gps.live()) {
    gps.receiver().Close();
    return;
  }
  // The profile is read at each opening, so a changed device name takes effect the next time the
  // receiver is switched on.
  const std::string path =
      ReadProfileString(ApplicationProfilePath(), kReceiverSection, kReceiverKey, kDefaultReceiver);
  if (!gps.OpenReceiver(path)) ShowMessageBox(FillPlaceholders(kGpsOpenErrorFormat, {path}), MB_ICONSTOP);
}

// Stopping reports a write failure. Starting needs a file name, so cancelling the dialog leaves
// recording off.
void DocFleetTopic::ToggleTrace(CKestrinView*, GpsUi& gps) {
  if (gps.recorder().recording()) {
    if (!gps.StopRecording()) ShowMessageBox(kGpsWriteErrorText, MB_ICONSTOP);
    return;
  }
  std::string path;
  if (AskTrackFile(false, &path)) gps.StartRecording(path);
}

void DocFleetTopic::LoadTrack(CKestrinView*, GpsUi& gps) {
  std::string path, error;
  if (!AskTrackFile(true, &path)) return;
  if (!gps.LoadTrack(path, &error)) ShowMessageBox(FillPlaceholders(kGpsOpenErrorFormat, {path}), MB_ICONSTOP);
}

void DocFleetTopic::ShowTrack(CKestrinView* view, GpsUi& gps) {
  if (!gps.track_loaded()) LoadTrack(view, gps);
  // Asked again because the file dialog may have been cancelled or the load may have failed; then
  // nothing is toggled.
  if (gps.track_loaded()) gps.set_track_shown(!gps.track_shown());
}

// One timer serves the GPS objects of all views, so later calls return at once. It keeps running
// when they are idle, and UpdateGps skips those.
void DocFleetTopic::StartTimer() {
  if (timer_) return;
  if (!context_) context_ = std::make_unique<QObject>();
  timer_ = new QTimer(context_.get());
  QObject::connect(timer_, &QTimer::timeout, context_.get(),
                   [this] { UpdateGps(static_cast<int64_t>(std::time(nullptr))); });
  timer_->start(kGpsPeriodMs);
}

void DocFleetTopic::UpdateGps(int64_t now) {
  for (auto& [view, gps] : gps_) {
    if (!gps->live() && !gps->player().replaying() && !gps->simulate()) continue;
    const IntPoint before = gps->position();
    if (!gps->UpdatePosition(now, keys_[view])) ShowMessageBox(kGpsWriteErrorText, MB_ICONSTOP);
    // The pair 0, 0 counts as no position, here as in DrawGps; a single zero coordinate is still a
    // place. An unchanged position causes no repaint.
    if (gps->position() != before && (gps->position().x != 0 || gps->position().y != 0)) {
      // The view follows the position only while monitoring or replaying; otherwise the star may
      // leave the window.
      if (gps->monitor() || gps->player().replaying()) view->FollowPosition(gps->position().x, gps->position().y);
      view->Invalidate();
    }
  }
}

// A polyline of positions, skipping break points and what does not convert.
static void DrawTrackLine(const OverlayTarget& target, const std::vector<TrackPoint>& points, uint32_t colour,
                          int width) {
  if (width <= 0 || points.size() < 2) return;
  gdi::Pen old = target.dc->SelectObject(gdi::Pen(gdi::PS_SOLID, width, colour));
  // Tells whether the pen already stands on the previous point. The points A, B, break, C, D give
  // a move to A, a line to B, a move to C and a line to D, so the gap is not bridged.
  bool drawing = false;
  for (const TrackPoint& p : points) {
    WindowPoint w;
    if (p.IsBreak() || !target.transform->GeoToWindow(p.lon, p.lat, &w)) {
      drawing = false;
      continue;
    }
    if (drawing) target.dc->LineTo(w.x, w.y);
    else target.dc->MoveTo(w.x, w.y);
    drawing = true;
  }
  // The pen that was selected before goes back, so later drawing on this context is not affected.
  target.dc->SelectObject(old);
}

// Draws the loaded track, then the trail, then the star, so that the star lies on top. The trail
// also shows during a recording when it is switched off. The star's remembered place includes the
// scroll position: window x 120 at scroll 1000 gives 1120, and so does x 20 at scroll 1100.
void DocFleetTopic::DrawGps(const OverlayTarget& target, GpsUi& gps) {
  const GpsSettings& s = gps.settings();
  if (gps.track_shown()) DrawTrackLine(target, gps.player().points(), s.colour_track, s.width_track);
  if (gps.recorder().trail() || gps.recorder().recording())
    DrawTrackLine(target, gps.recorder().points(), s.colour_trail, s.width_trail);
  const IntPoint p = gps.position();
  WindowPoint w;
  CKestrinView* view = ViewOf(target);
  if (view && (p.x != 0 || p.y != 0) && target.transform->GeoToWindow(p.x, p.y, &w)) {
    stars_[view].Draw(target.dc, IntPoint{w.x, w.y}, gps.StarAngle(), s.colour_star, s.width_star);
    // Document pixels: the place stays the same while the view scrolls.
    gps.RememberStar(IntPoint{w.x + static_cast<int32_t>(view->viewport().position(Axis::kX)),
                              w.y + static_cast<int32_t>(view->viewport().position(Axis::kY))});
  }
}

void DocFleetTopic::DrawMovingLayer(const OverlayTarget& target) {
  // Vehicles and GPS marks belong to map views: printed pages and the field
  // glass show none.
  CKestrinView* view = ViewOf(target);
  if (!view) return;
  if (auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame))) frame->fleet().DrawVehicles(target, view);
  // A lookup with find keeps drawing from creating GPS objects for views that never used one.
  auto it = gps_.find(view);
  if (it != gps_.end()) DrawGps(target, *it->second);
}

void DocFleetTopic::DrawOverlay(const OverlayTarget& target, const GeoRect&) {
  if (!ViewOf(target)) return;
  if (traffic_) {
    // The layer converts points with the target's own transform. The topic's GeoToWindow would use
    // the active view, which need not be the one being drawn.
    traffic_->Draw(target.dc, [&target](GeoPoint p, IntPoint* w) {
      WindowPoint point;
      if (!target.transform->GeoToWindow(p.lon, p.lat, &point)) return false;
      *w = IntPoint{point.x, point.y};
      return true;
    });
  }
}

}  // namespace tebin
