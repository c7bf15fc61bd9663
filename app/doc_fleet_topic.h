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
#include "tebin/res/command_ids.h"

class QTimer;

namespace tebin {

class CDocData;
class CKestrinView;

class DocFleetTopic final : public DocTopic {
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
  // Traffico > Opzioni.
  static constexpr int kCmdTrafficOptions = res::kCmdTrafficOptions;
  // The GPS objects move once a second while one has a source.
  static constexpr int kGpsPeriodMs = 1000;

  explicit DocFleetTopic(CDocData* data);
  ~DocFleetTopic() override;

  // The traffic layer of tool mode 21. Nothing makes one: the layer has no
  // source of traffic events in this program.
  LayerMouseTarget* traffic_layer() { return nullptr; }

  std::function<void()> HandlerFor(int id) override;
  void BindExtraCommands(CommandTarget* target) override;
  // The vehicles of the program's fleet and the view's GPS track, trail and
  // star over the pass of a map view.
  void DrawOverlay(const OverlayTarget& target, const GeoRect& rect) override;

  // The GPS object of a view, made on first use with the set's settings.
  GpsUi& GpsOf(CKestrinView* view);
  // One update of every view's GPS object (the timer's tick).
  void UpdateGps(int64_t now);
  // The view's track dialog, made and shown on first use ("&Registratore...").
  CTrackDlg& ShowTrackDialog(CKestrinView* view);
  const TrafficOptions& traffic_options() const { return traffic_options_; }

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
  void EditTrafficOptions();
  void DrawGps(const OverlayTarget& target, GpsUi& gps);
  void StartTimer();
  // The K, L, I and M keys held down over a view, for the simulation.
  SimulationKeys& KeysOf(CKestrinView* view) { return keys_[view]; }

  CDocData* data_;
  std::map<CKestrinView*, std::unique_ptr<GpsUi>> gps_;
  std::map<CKestrinView*, std::unique_ptr<CTrackDlg>> track_dialogs_;
  std::map<CKestrinView*, SimulationKeys> keys_;
  std::map<CKestrinView*, GpsStarMark> stars_;
  // The traffic display and refresh options: no layer holds them, as the
  // program has no source of traffic events.
  TrafficOptions traffic_options_;
  std::unique_ptr<QObject> context_;
  QTimer* timer_ = nullptr;
};

}  // namespace tebin
