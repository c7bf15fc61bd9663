// The fleet of the program: the link to the coordinate supplier, the fleet
// bar, the vehicles' recordings and replay, and the copy-data endpoint the
// supplier may push texts to. The fleet itself is made by the first
// Strumenti > Flotta command and lives as long as the main frame.
#pragma once

#include <QObject>

#include <map>
#include <memory>
#include <string>

#include "fleet/engine/fleet_link.h"
#include "fleet/engine/fleet_supplier_link.h"
#include "app/frame_topic.h"
#include "view/overlay/overlay_target.h"
#include "fleet/ui/fleet_bar.h"
#include "tebin/res/command_ids.h"

class QTimer;

namespace tebin {

class CKestrinView;
class FleetDrawer;
class ServiceClaim;
namespace ipc {
class IpcServer;
}

// A map view as the fleet sees it: its conversions, zoom and followed
// vehicle (kept on the view itself, -1 none).
class MapViewFleetView final : public FleetView {
 public:
  explicit MapViewFleetView(CKestrinView* view) : view_(view) {}
  CKestrinView* view() const { return view_; }
  IntPoint GeoToMap(GeoPoint p) const override;
  IntPoint MapToWindow(IntPoint p) const override;
  int32_t Zoom() const override;
  void FollowPosition(GeoPoint p) override;
  int16_t FollowedVehicle() const override;
  void SetFollowedVehicle(int16_t index);

 private:
  CKestrinView* view_;
};

class FrameFleetTopic final : public FrameTopic, public FleetSupplierHost, public FleetBarHost {
 public:
  static constexpr int kFleetCommand = res::kCmdToolFleet;  // Strumenti > Flotta
  static constexpr int kLinkCommand = 32953;   // the view's "Collegamento"
  // The name the supplier sends its copy-data texts to.
  static constexpr const char* kCopyDataService = "TebinFleet";

  FrameFleetTopic();
  ~FrameFleetTopic() override;
  void Bind(CMainFrame* frame) override;
  bool OnFrameClosing() override;
  // The bar is made again from the template of the new language.
  void OnLanguageChanged() override;

  // Strumenti > Flotta: makes the fleet on first use, shows or hides the bar
  // and reads the fleet settings of the current map set.
  void ToggleFleet();
  // The view's "Collegamento" command.
  void ToggleLink(CKestrinView* view);

  // Null until the first Flotta command.
  FleetLink* fleet() const { return fleet_.get(); }
  FleetSupplierLink* supplier() const { return supplier_.get(); }
  CFleetBar* bar() const { return bar_; }
  bool bar_shown() const { return bar_shown_; }
  // Where the conversation sockets live (tests point it elsewhere first).
  const std::string& socket_folder() const { return socket_folder_; }

  // Vehicles are drawn while linked, replaying or in copy-data mode.
  bool DrawsVehicles() const;
  // Draws the fleet over one drawing pass of a map view.
  void DrawVehicles(const OverlayTarget& target, CKestrinView* view);
  // A left-button release on a map view (a map point of the view).
  void OnMapClick(CKestrinView* view, IntPoint map_point);
  // The fleet's part of the map-set file, written with the view settings.
  // False when the set's files could not be written.
  bool WriteSettings(const std::string& map_set_path);
  // A map view became active: the selected vehicle is the one it follows.
  void OnViewActivated(CKestrinView* view);
  // A map set's stored bar state ([Fleet] FleetBar): the side a bar not yet
  // made takes, and a shown bar is shown; the fleet settings of the set are
  // read whenever the fleet exists.
  void RestoreBar(const std::string& map_set_path, bool shown, int position);
  // The side of the bar (1 top, 2 left, 3 bottom, 4 right).
  int bar_position() const { return bar_position_; }

  MapViewFleetView* AdapterOf(CKestrinView* view);

 private:
  // The bar made anew at `position` (keeping whether it shows); the old one
  // is discarded.
  void RecreateBar(int position);
  // FleetHost / FleetSupplierHost
  void SetTimer(int id, uint32_t period_ms) override;
  void KillTimer(int id) override;
  void ShowMessage(const std::string& text) override;
  void FleetChanged() override;
  void ReplayEnded() override;
  bool EditLinkSettings(FleetLinkSettings* settings) override;
  bool AskYesNo(const std::string& text) override;
  void MessageBeep() override;
  std::vector<FleetView*> MapViews() override;
  void EnableViewBitmap(FleetView* view, bool on) override;
  // FleetBarHost
  FleetView* CurrentView() override;
  void SetFollowedVehicle(int16_t index) override;
  void VehicleRemoved(int index) override;
  int ToggleConnection() override;
  bool Linked() const override;
  bool CopyDataMode() const override;
  void StartAdvise(int vehicle) override;
  bool HasDocument() const override;
  std::string ImageFolder() const override;
  void MoveBar(int position) override;
  void SetCorrectionMode(bool on) override;
  bool TutorialMode() const override;
  void ShowTutorial(int message) override;
  VehiclePictureLoader PictureLoader() override;

  void CreateFleet();
  // Makes the fleet on first use; shows or hides the bar.
  void ToggleBar();
  // The fleet settings of the set (open, perhaps not yet current).
  void ReadSettings(const std::string& map_set_path);
  void RepaintViews();
  void Pump();
  std::string MapSetPath() const;

  CMainFrame* frame_ = nullptr;
  std::string socket_folder_;
  std::unique_ptr<FleetLink> fleet_;
  std::unique_ptr<FleetSupplierLink> supplier_;
  std::unique_ptr<FleetDrawer> drawer_;
  FleetCopyDataHandler copy_handler_;
  std::unique_ptr<ipc::IpcServer> copy_server_;
  std::unique_ptr<ServiceClaim> copy_claim_;
  CFleetBar* bar_ = nullptr;
  bool bar_shown_ = false;
  int bar_position_ = 1;
  bool link_tutorial_shown_ = false;
  // Whether the last pump found the vehicles drawn.
  bool vehicles_drawn_ = false;
  std::map<CKestrinView*, std::unique_ptr<MapViewFleetView>> adapters_;
  // Receiver of the topic's timers and view notices: it goes with the topic,
  // and its connections with it.
  std::unique_ptr<QObject> context_;
  QTimer* replay_timer_ = nullptr;
  QTimer* repaint_timer_ = nullptr;
  QTimer* pump_timer_ = nullptr;
};

}  // namespace tebin
