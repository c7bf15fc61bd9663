// The fleet, GPS tracks and traffic of the set's views: vehicles and trails
// drawn in the pass, the GPS recorder and player of each view, the traffic
// layer of tool mode 21.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QObject>

#include "view/dispatch/tool_dispatcher.h"
#include "app/doc_topic.h"
#include "fleet/draw/fleet_draw.h"
#include "fleet/engine/gps_ui.h"
#include "fleet/engine/traffic.h"
#include "fleet/ui/gps_dialogs.h"
#include "fleet/ui/traffic_layer.h"
#include "tebin/res/command_ids.h"

class QTimer;

namespace tebin {

class CDocData;
class CKestrinView;

class DocFleetTopic final : public DocTopic, private TrafficLayerHost {
 public:
  // The GPS commands of a map view (reached by id: no menu of the program
  // carries them).
  enum : int {
    kCmdTrace = res::kCmdTrace,
    kCmdPause = res::kCmdPause,
    kCmdContinue = res::kCmdContinue,
    kCmdPlay = res::kCmdPlay,
    kCmdReceiver = res::kCmdReceiver,
    kCmdTrail = res::kCmdTrail,
    kCmdShowTrack = res::kCmdShowTrack,
    kCmdSimulate = res::kCmdSimulate,
    kCmdDeleteTrack = res::kCmdDeleteTrack,
    kCmdLoadTrack = res::kCmdLoadTrack,
    kCmdRecorder = res::kCmdRecorder,
    kCmdGpsOptions = res::kCmdGpsOptions,
    kCmdMonitor = res::kCmdGpsMonitor,
  };
  // The Traffico menu and the traffic pop-up.
  static constexpr int kCmdTrafficOptions = res::kCmdTrafficOptions;
  static constexpr int kCmdTrafficView = res::kCmdTrafficView;
  static constexpr int kCmdTrafficInformation = res::kCmdTrafficInformation;
  // The GPS objects move once a second while one has a source.
  static constexpr int kGpsPeriodMs = 1000;

  explicit DocFleetTopic(CDocData* data);
  ~DocFleetTopic() override;

  // The traffic layer of tool mode 21; null until one is made. The program
  // has no source of traffic events, so it makes none itself.
  CTrafficLayer* traffic_layer() { return traffic_.get(); }
  CTrafficLayer& MakeTrafficLayer();

  std::function<void()> HandlerFor(int id) override;
  std::function<void(CommandUi&)> OperationFor(int id) override;
  void BindExtraCommands(CommandTarget* target) override;
  // The traffic layer's events and marks in the pass of a map view.
  void DrawOverlay(const OverlayTarget& target, const GeoRect& rect) override;
  // The vehicles of the program's fleet and the view's GPS track, trail and
  // star: the layer over a map view's picture that moves without a redraw
  // of the maps.
  void DrawMovingLayer(const OverlayTarget& target);

  // The GPS object of a view, made on first use with the set's settings.
  GpsUi& GpsOf(CKestrinView* view);
  // The view's GPS object when it has one (none is made here).
  GpsUi* FindGps(const CKestrinView* view) const;
  // One update of every view's GPS object (the timer's tick).
  void UpdateGps(int64_t now);
  // The view's track dialog, made and shown on first use ("&Registratore...").
  CTrackDlg& ShowTrackDialog(CKestrinView* view);

 private:
  CKestrinView* ViewOf(const OverlayTarget& target) const;
  CKestrinView* ActiveView() const;
  using GpsAction = std::function<void(CKestrinView*, GpsUi&)>;
  using GpsCheck = std::function<bool(GpsUi&)>;
  void BindGps(CommandTarget* target, int id, GpsAction run, GpsCheck checked = {});
  void ToggleReceiver(CKestrinView* view, GpsUi& gps);
  void ToggleTrace(CKestrinView* view, GpsUi& gps);
  void LoadTrack(CKestrinView* view, GpsUi& gps);
  void ShowTrack(CKestrinView* view, GpsUi& gps);
  void EditGpsOptions(CKestrinView* view, GpsUi& gps);
  // TrafficLayerHost
  QWidget* CurrentView() override;
  bool GeoToWindow(GeoPoint p, IntPoint* w) override;
  int32_t RadiusAtScale(int pixels) override;
  void InvalidateRect(const gdi::Rect& r) override;
  void RefreshViews() override;
  void SetRefreshTimer(bool on, uint32_t period_ms) override;
  void SendCommand(int id) override;
  void DrawGps(const OverlayTarget& target, GpsUi& gps);
  void StartTimer();
  // The K, L, I and M keys held down over a view, for the simulation.
  SimulationKeys& KeysOf(CKestrinView* view) { return keys_[view]; }

  CDocData* data_;
  std::map<CKestrinView*, std::unique_ptr<GpsUi>> gps_;
  std::map<CKestrinView*, std::unique_ptr<CTrackDlg>> track_dialogs_;
  std::map<CKestrinView*, SimulationKeys> keys_;
  std::map<CKestrinView*, GpsStarMark> stars_;
  std::unique_ptr<CTrafficLayer> traffic_;
  QTimer* traffic_timer_ = nullptr;
  std::unique_ptr<QObject> context_;
  QTimer* timer_ = nullptr;
};

}  // namespace tebin
