/*
 * Joins the fleet engine, its coordinate supplier and the fleet bar to the main frame's commands,
 * timers and map views. Bind sets up the frame link, timers and copy-data endpoint; a later
 * command reaches CreateFleet, which makes link, supplier and drawer together. A steady pump then
 * feeds the sockets, while the engine calls back through the host overrides for timers, messages
 * and repaints. Map views are handed to the engine as adapters, one per view, dropped when the
 * view is destroyed. Vehicles are painted in a view's own drawing pass, for as long as
 * DrawsVehicles holds.
 */
#include "app/frame_fleet_topic.h"

#include <QApplication>
#include <QDockWidget>
#include <QTimer>
#include <QVariant>

#include <cmath>

#include "app/current_objects.h"
#include "app/doc_data.h"
#include "fleet/draw/fleet_draw.h"
#include "rastermap/image_draw/dib_draw.h"
#include "app/kestrin_doc.h"
#include "app/frame_shell_topic.h"
#include "app/main_frame.h"
#include "app/service_claim.h"
#include "rastermap/map_draw/vectors.h"
#include "tebin/core/hooks.h"
#include "tebin/core/no_cancel_poll.h"
#include "tebin/core/string_table.h"
#include "tebin/ipc/server.h"
#include "tebin/ipc/socket_dir.h"
#include "view/ui/kestrin_view.h"
#include "fleet/ui/link_dlg.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/string_ids_fleet.h"

namespace tebin {

namespace {

// Dynamic property on the view widget; getter and setter must share this name, or a followed
// vehicle reads back as none.
constexpr const char* kFollowedProperty = "tebinFollowedVehicle";
// Twenty rounds a second while the event loop is free: this sets how long a socket text waits and
// how late the bar follows the link.
constexpr int kPumpPeriodMs = 50;
constexpr int kLinkTutorial = 7;


// A vehicle drawn from a vector drawing, turned to its heading.
class VectorVehiclePicture final : public VehiclePicture {
 public:
  // Takes over the drawing, which must not be null: width() and height() read its header
  // unchecked.
  explicit VectorVehiclePicture(std::unique_ptr<CVectors> drawing) : drawing_(std::move(drawing)) {}
  int width() const override { return drawing_->drawing().header().width; }
  int height() const override { return drawing_->drawing().header().height; }
  void Draw(gdi::DeviceContext* dc, int x, int y, double heading) const override {
    // The renderer turns the drawing about the corner it is drawn at: that
    // corner goes where the turned centre lands on the vehicle's place.
    const double cx = width() / 2.0, cy = height() / 2.0;
    // Heading is in radians. A 40 by 20 drawing turned by pi/2 has c = 0 and s = 1, so its corner
    // goes to x + 10, y - 20; the half size (20, 10) turns into (-10, 20) and the centre lands on
    // x, y.
    const double c = std::cos(heading), s = std::sin(heading);
    const int left = x - static_cast<int>(std::lround(cx * c - cy * s));
    const int top = y - static_cast<int>(std::lround(cx * s + cy * c));
    drawing_->rotation = heading;
    drawing_->window_offset = gdi::Point{left, top};  // also when a coordinate is 0
    drawing_->Draw(dc, left, top, width(), height());
  }

 private:
  std::unique_ptr<CVectors> drawing_;
};

// Every map view of the program, in document order.
std::vector<CKestrinView*> AllMapViews() {
  std::vector<CKestrinView*> views;
  Application* app = Application::instance();
  if (!app) return views;
  // The list is collected afresh on each call and holds plain pointers, so it is for use at once
  // and not for keeping: a view may close later.
  for (const auto& doc_template : app->doc_templates()) {
    for (const auto& document : doc_template->documents()) {
      for (View* v : document->views()) {
        if (auto* map_view = dynamic_cast<CKestrinView*>(v)) views.push_back(map_view);
      }
    }
  }
  return views;
}

// Falls back to the last view when the current one is missing or is not a map view; null when
// neither is a map view, which callers must test.
CKestrinView* CurrentMapView() {
  if (auto* view = dynamic_cast<CKestrinView*>(Current().view)) return view;
  return dynamic_cast<CKestrinView*>(LastView());
}

}  // namespace

// ---- MapViewFleetView -------------------------------------------------------

IntPoint MapViewFleetView::GeoToMap(GeoPoint p) const {
  MapPoint m;
  const CTebinMap* map = view_->viewport().map();
  // Without a map, or for a position the map cannot convert, the answer is the point -1, -1.
  if (!map || !map->GeoToMap(p.lon, p.lat, &m)) return IntPoint{-1, -1};
  return IntPoint{m.x, m.y};
}

IntPoint MapViewFleetView::MapToWindow(IntPoint p) const {
  const WindowPoint w = view_->viewport().MapToWindow(p.x, p.y);
  return IntPoint{w.x, w.y};
}

int32_t MapViewFleetView::Zoom() const { return static_cast<int32_t>(view_->viewport().zoom()); }

void MapViewFleetView::FollowPosition(GeoPoint p) { view_->FollowPosition(p.lon, p.lat); }

int16_t MapViewFleetView::FollowedVehicle() const {
  const QVariant v = view_->property(kFollowedProperty);
  // A property never set is invalid and toInt() would turn it into 0, which is a vehicle's index;
  // hence the explicit -1.
  return v.isValid() ? static_cast<int16_t>(v.toInt()) : int16_t{-1};
}

void MapViewFleetView::SetFollowedVehicle(int16_t index) { view_->setProperty(kFollowedProperty, int{index}); }

// ---- FrameFleetTopic ----------------------------------------------------------

FrameFleetTopic::FrameFleetTopic() = default;

FrameFleetTopic::~FrameFleetTopic() {
  // The link's destructor stops a recording (writing it) and ends the
  // conversation; the bar goes with the frame's docks.
  copy_handler_.set_link(nullptr);
  // The supplier holds a plain pointer to the fleet, so it goes first. The timers are children of
  // context_, which goes last: a KillTimer call from a link being destroyed still finds them
  // alive. Its end also cuts the views' destroyed notices, which would otherwise reach a topic
  // that is gone.
  supplier_.reset();
  fleet_.reset();
  context_.reset();
}

// Must run before a command or a view reaches the topic: AdapterOf connects to context_, and
// CreateFleet passes on the frame's socket folder.
void FrameFleetTopic::Bind(CMainFrame* frame) {
  frame_ = frame;
  frame->OnCommand(kFleetCommand, [this] { ToggleFleet(); });
  frame->OnUpdateCommand(kFleetCommand, [this](CommandUi& ui) { ui.SetCheck(bar_shown_ ? 1 : 0); });
  frame->OnCommand(kLinkCommand, [this] { ToggleLink(CurrentMapView()); });
  frame->OnUpdateCommand(kLinkCommand, [this](CommandUi& ui) {
    // Asked anew at each update, so the label turns back by itself when the supplier ends the
    // conversation.
    const bool linked = supplier_ && supplier_->linked();
    ui.SetText(linked ? LoadResString(res::kStrEndLink, "Fine collegamento") : LoadResString(res::kStrLink, "Collegamento"));
  });

  context_ = std::make_unique<QObject>();
  replay_timer_ = new QTimer(context_.get());
  QObject::connect(replay_timer_, &QTimer::timeout, context_.get(), [this] {
    NoCancelPollScope no_cancel;  // the replay's positions scroll views, as live ones do
    if (fleet_) fleet_->OnPlaybackTimer();
  });
  repaint_timer_ = new QTimer(context_.get());
  QObject::connect(repaint_timer_, &QTimer::timeout, context_.get(), [this] { RepaintViews(); });
  pump_timer_ = new QTimer(context_.get());
  QObject::connect(pump_timer_, &QTimer::timeout, context_.get(), [this] { Pump(); });
  // Runs from the start, with or without a fleet, because the copy-data endpoint needs it too;
  // Pump tests each part before using it.
  pump_timer_->start(kPumpPeriodMs);

  // The copy-data endpoint listens from the start (or once another program
  // of this display that holds it is gone); texts are ignored until the
  // fleet exists.
  std::string error;
  socket_folder_ = ipc::DefaultSocketFolder(&error);
  // The server keeps a pointer to copy_handler_, and the claim's callback uses the server. Their
  // declaration order in the class destroys claim, server and handler in that sequence, and has to
  // stay so. With no socket folder no claim is made, and Pump passes the unregistered server by.
  copy_server_ = std::make_unique<ipc::IpcServer>(&copy_handler_);
  if (!socket_folder_.empty())
    copy_claim_ = std::make_unique<ServiceClaim>(
        [this] { return copy_server_->Register(socket_folder_, kCopyDataService); });
}

// Stops the supplier's timers so that none fires into a frame being taken down. The answer is true
// whatever state the fleet is in.
bool FrameFleetTopic::OnFrameClosing() {
  if (supplier_) supplier_->KillTimers();
  return true;
}

// Does nothing after the first call, so callers may repeat it freely. The fleet comes first
// because the supplier is built on it, and the copy handler gets its link last, when the supplier
// is complete.
void FrameFleetTopic::CreateFleet() {
  if (fleet_) return;
  fleet_ = std::make_unique<FleetLink>(this);
  supplier_ = std::make_unique<FleetSupplierLink>(fleet_.get(), this, socket_folder_, MapSetPath());
  drawer_ = std::make_unique<FleetDrawer>(PictureLoader());
  copy_handler_.set_link(supplier_.get());
}

// The first call makes and shows the bar, the second hides it but keeps it, the third shows the
// same one again. If the bar cannot be made, bar_shown_ stays false and the next call tries again.
void FrameFleetTopic::ToggleBar() {
  CreateFleet();
  if (bar_shown_) {
    if (bar_ && bar_->dock()) bar_->dock()->hide();
    bar_shown_ = false;
  } else {
    if (!bar_) {
      bar_ = CFleetBar::Create(fleet_.get(), this, frame_, bar_position_);
      if (bar_) bar_->InitControls();
    }
    if (bar_ && bar_->dock()) bar_->dock()->show();
    bar_shown_ = bar_ != nullptr;
  }
  frame_->RecalcLayoutAndTitle();
}

// ToggleBar comes first because it makes the fleet that ReadSettings uses unchecked. The settings
// are read on hiding as well as on showing.
void FrameFleetTopic::ToggleFleet() {
  ToggleBar();
  ReadSettings(MapSetPath());
}

// Works without the bar: the fleet is made here if needed, and a null view is passed on as a null
// adapter.
void FrameFleetTopic::ToggleLink(CKestrinView* view) {
  CreateFleet();
  supplier_->ToggleConnection(view ? AdapterOf(view) : nullptr);
  if (bar_) bar_->InitControls();
}

// Needs an existing fleet; both callers see to that. An empty path, or a set that is not open in a
// map view, leaves the fleet's settings as they are.
void FrameFleetTopic::ReadSettings(const std::string& path) {
  // The set named, which may be opening and not yet current.
  const CTebinMap* map = nullptr;
  for (CKestrinView* view : AllMapViews()) {
    auto* doc = dynamic_cast<CKestrinDoc*>(view->document());
    if (doc && doc->map_set_path() == path) map = &doc->map();
  }
  if (path.empty() || !map || !map->is_open()) return;
  const MapSetHeader& set = map->GetSetHeader();
  // The far corner is origin plus size: an origin of 1000 and a width of 4000 give 5000.
  fleet_->ReadSettings(path, set.origin_x, set.origin_y, set.origin_x + set.pixel_width,
                       set.origin_y + set.pixel_height);
  if (bar_) bar_->RefreshList();
}

bool FrameFleetTopic::WriteSettings(const std::string& map_set_path) {
  // No fleet or no path counts as success, since there is nothing to write; false comes from a
  // failed write alone.
  return !fleet_ || map_set_path.empty() || fleet_->WriteSettings(map_set_path);
}

std::string FrameFleetTopic::MapSetPath() const {
  CDocData* data = GetCurrentDocData();
  return data && data->document() ? data->document()->map_set_path() : std::string();
}

bool FrameFleetTopic::DrawsVehicles() const {
  // fleet_ needs no test of its own: CreateFleet makes it before supplier_, and the destructor
  // drops it after.
  return supplier_ && (supplier_->linked() || supplier_->copy_data_mode() || fleet_->replaying());
}

void FrameFleetTopic::DrawVehicles(const OverlayTarget& target, CKestrinView* view) {
  // DrawsVehicles also vouches for fleet_ and drawer_, which are used below without a test.
  if (!DrawsVehicles() || !view || !target.dc || !target.transform) return;
  MapViewFleetView* adapter = AdapterOf(view);
  // Each pass makes the view being painted the link's current one, so with several views open it
  // need not be the active view.
  fleet_->set_current_view(adapter);
  const gdi::Rect client{0, 0, target.transform->target_width(), target.transform->target_height()};
  drawer_->Draw(target.dc, client, fleet_->table(), *adapter, &fleet_->fix_grid());
}

void FrameFleetTopic::OnMapClick(CKestrinView* view, IntPoint map_point) {
  // The correction mode is not tested here; the link holds the flag that SetCorrectionMode sets.
  if (fleet_ && view) fleet_->AddPositionCorrection(map_point, *AdapterOf(view));
}

void FrameFleetTopic::OnViewActivated(CKestrinView* view) {
  if (!fleet_ || !view) return;
  MapViewFleetView* adapter = AdapterOf(view);
  // The selection moves to the view's vehicle first, so that the bar is refreshed from the new
  // state.
  fleet_->FollowViewVehicle(*adapter);
  if (bar_) {
    bar_->SyncFollowButton(adapter);
    bar_->RefreshList();
  }
}

void FrameFleetTopic::RestoreBar(const std::string& map_set_path, bool shown, int position) {
  // A stored side outside 1 to 4 is ignored: a 0 leaves the default 1. A bar already made keeps
  // its side.
  if (!bar_ && position >= 1 && position <= 4) bar_position_ = position;
  // The test of bar_shown_ matters, as ToggleBar would hide a bar already up. A stored hidden
  // state does not hide one either.
  if (shown && !bar_shown_) ToggleBar();
  if (fleet_) ReadSettings(map_set_path);
}

// The view must not be null. The same adapter comes back for as long as the view lives, so
// adapters can be compared by address, and adding others does not move it.
MapViewFleetView* FrameFleetTopic::AdapterOf(CKestrinView* view) {
  auto it = adapters_.find(view);
  if (it != adapters_.end()) return it->second.get();
  auto adapter = std::make_unique<MapViewFleetView>(view);
  MapViewFleetView* raw = adapter.get();
  adapters_.emplace(view, std::move(adapter));
  // A view that goes away takes its adapter along, and stops being the
  // link's current view.
  QObject::connect(view, &QObject::destroyed, context_.get(), [this, view, raw] {
    // The link lets go of the adapter before erase frees it. The view is already in its destructor
    // here and serves as a map key, nothing more.
    if (fleet_ && fleet_->current_view() == raw) fleet_->set_current_view(nullptr);
    adapters_.erase(view);
  });
  return raw;
}

// The link's ticks and positions draw the views, but the user did not ask
// for that drawing: it must not read (and so eat) keys meant for any window.
void FrameFleetTopic::RepaintViews() {
  NoCancelPollScope no_cancel;
  for (CKestrinView* view : AllMapViews()) view->RefreshWithFleet();
}

void FrameFleetTopic::Pump() {
  NoCancelPollScope no_cancel;
  if (supplier_) supplier_->Pump(0);
  if (copy_server_ && copy_server_->registered()) copy_server_->Pump(0);
  // The supplier may end the conversation, or start and stop sending texts,
  // on its own: the bar's buttons follow.
  if (bar_) bar_->FollowLink();
  // The link ended, the supplier said "STOP" or the replay ran out: the
  // vehicles last drawn leave the screen now, not at some later repaint.
  const bool draws = DrawsVehicles();
  // Repaints on the change from drawn to not drawn: true then false repaints once, and the next
  // false does nothing. Without the remembered flag an idle fleet would repaint all map views
  // every 50 ms.
  if (vehicles_drawn_ && !draws) RepaintViews();
  vehicles_drawn_ = draws;
}

// ---- FleetHost / FleetSupplierHost ---------------------------------------------

void FrameFleetTopic::SetTimer(int id, uint32_t period_ms) {
  // Starting a running timer restarts it with the new period. Other ids are ignored.
  if (id == FleetLink::kReplayTimerId && replay_timer_) replay_timer_->start(static_cast<int>(period_ms));
  if (id == FleetSupplierLink::kRepaintTimerId && repaint_timer_) repaint_timer_->start(static_cast<int>(period_ms));
}

void FrameFleetTopic::KillTimer(int id) {
  if (id == FleetLink::kReplayTimerId && replay_timer_) replay_timer_->stop();
  if (id == FleetSupplierLink::kRepaintTimerId && repaint_timer_) repaint_timer_->stop();
}

void FrameFleetTopic::ShowMessage(const std::string& text) { ShowMessageBox(text, MB_OK); }

void FrameFleetTopic::FleetChanged() {
  if (bar_) bar_->RefreshList();
}

void FrameFleetTopic::ReplayEnded() {
  if (bar_) bar_->UncheckReplay();
}

bool FrameFleetTopic::EditLinkSettings(FleetLinkSettings* settings) {
  CLinkDlg dlg(*settings, frame_);
  dlg.SetNameReadOnly(false);
  // The flag is set at the dialog's first paint and not here, so a dialog that never paints leaves
  // the hint for the next one.
  if (!link_tutorial_shown_) {
    dlg.set_first_paint_hook([this] {
      link_tutorial_shown_ = true;
      ShowTutorial(kLinkTutorial);
    });
  }
  // Leaving by anything but OK returns before the assignment to the caller's settings.
  if (dlg.DoModal() != IDOK) return false;
  *settings = dlg.settings;
  return true;
}

bool FrameFleetTopic::AskYesNo(const std::string& text) {
  return ShowMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void FrameFleetTopic::MessageBeep() { QApplication::beep(); }

std::vector<FleetView*> FrameFleetTopic::MapViews() {
  std::vector<FleetView*> out;
  // Views not met before get their adapter here. The pointers die with their views.
  for (CKestrinView* view : AllMapViews()) out.push_back(AdapterOf(view));
  return out;
}

void FrameFleetTopic::EnableViewBitmap(FleetView* view, bool on) {
  // The engine knows views by their base type; null or another kind of view fails the cast and is
  // passed over.
  if (auto* adapter = dynamic_cast<MapViewFleetView*>(view)) adapter->view()->EnableMapBitmap(on);
}

// ---- FleetBarHost ---------------------------------------------------------------

FleetView* FrameFleetTopic::CurrentView() {
  CKestrinView* view = CurrentMapView();
  return view ? AdapterOf(view) : nullptr;
}

void FrameFleetTopic::SetFollowedVehicle(int16_t index) {
  // Without a current map view the choice is dropped.
  if (CKestrinView* view = CurrentMapView()) AdapterOf(view)->SetFollowedVehicle(index);
}

void FrameFleetTopic::VehicleRemoved(int index) {
  for (CKestrinView* view : AllMapViews()) {
    MapViewFleetView* adapter = AdapterOf(view);
    const int16_t followed = adapter->FollowedVehicle();
    // Indices above the removed one move down. With vehicle 3 removed, a view following 3 gets -1,
    // one following 5 gets 4, and those following 2 or none (-1) stay.
    if (followed == index) adapter->SetFollowedVehicle(-1);
    else if (followed > index) adapter->SetFollowedVehicle(static_cast<int16_t>(followed - 1));
  }
}

int FrameFleetTopic::ToggleConnection() { return supplier_ ? supplier_->ToggleConnection(CurrentView()) : 0; }

bool FrameFleetTopic::Linked() const { return supplier_ && supplier_->linked(); }

bool FrameFleetTopic::CopyDataMode() const { return supplier_ && supplier_->copy_data_mode(); }

void FrameFleetTopic::StartAdvise(int vehicle) {
  if (supplier_) supplier_->StartAdvise(vehicle);
}

bool FrameFleetTopic::HasDocument() const { return GetCurrentDocData() != nullptr; }

std::string FrameFleetTopic::ImageFolder() const {
  CDocData* data = GetCurrentDocData();
  if (!data || !data->document()) return {};
  const std::optional<std::string> folder = data->document()->GetImageFolder(0);
  // The slash is added here so that callers can append a bare file name; an empty result means no
  // folder and not the root.
  return folder ? *folder + "/" : std::string();
}

void FrameFleetTopic::MoveBar(int position) {
  // The side is stored at once, ahead of the deferred rebuild. With context_ as receiver, the
  // pending call is dropped if the topic goes first.
  bar_position_ = position;
  // The old bar is discarded after the button's handler has returned.
  QTimer::singleShot(0, context_.get(), [this, position] { RecreateBar(position); });
}

void FrameFleetTopic::RecreateBar(int position) {
  // bar_ already names the new bar while the old one is taken down, so refreshes arriving
  // meanwhile go to the new one.
  CFleetBar* old = bar_;
  bar_ = CFleetBar::Create(fleet_.get(), this, frame_, position);
  if (bar_) bar_->InitControls();
  if (old) {
    old->DestroyBar();
    old->deleteLater();
  }
  if (bar_ && bar_->dock()) bar_->dock()->setVisible(bar_shown_);
  // If no bar could be made the flag falls too, and the next ToggleBar tries to create one.
  bar_shown_ = bar_shown_ && bar_ != nullptr;
  frame_->RecalcLayoutAndTitle();
}

void FrameFleetTopic::OnLanguageChanged() {
  if (bar_ && fleet_) RecreateBar(bar_->position());
}

void FrameFleetTopic::SetCorrectionMode(bool on) {
  if (fleet_) fleet_->set_correction_mode(on);
}

bool FrameFleetTopic::TutorialMode() const { return frame_ && frame_->shell().tutorial_mode(); }

void FrameFleetTopic::ShowTutorial(int message) {
  // The bar and its link dialog outlive the map sets: the hint is the
  // frame's, with or without a set open.
  if (frame_ && frame_->shell().tutorial_mode()) frame_->shell().ShowTutorial(message);
}

VehiclePictureLoader FrameFleetTopic::PictureLoader() {
  return [this](const std::string& name) -> std::unique_ptr<VehiclePicture> {
    // Looked up at each load, so pictures come from the set current at that moment. The loader
    // captures the topic and must not outlive it.
    const std::string folder = ImageFolder();
    if (folder.empty() || name.empty()) return nullptr;
    const std::string path = folder + name;
    CDibDraw dib;
    Palette palette;
    gdi::Bitmap bitmap = dib.LoadImageBitmap(path, &palette, true);
    // An image is tried first and a vector drawing second; a file that is neither gives null.
    if (!bitmap.IsNull()) return std::make_unique<BitmapVehiclePicture>(std::move(bitmap));
    auto drawing = std::make_unique<CVectors>();
    if (drawing->LoadDrawing(path) == 1) return std::make_unique<VectorVehiclePicture>(std::move(drawing));
    return nullptr;
  };
}

}  // namespace tebin
