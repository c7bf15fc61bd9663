// CTrafficLayer: the traffic-information layer of a map set. It holds the
// code tables, locations and situations (TrafficLayer) with its display and
// refresh options, takes the mouse in the traffic tool (pick with the
// chooser, the pop-up of the selection, double click), shows the
// properties and information windows, and draws the events with the marks
// of the selection and of the related situation in the map's drawing pass.
// The document reaches the map views through TrafficLayerHost.
//
//   auto layer = std::make_unique<CTrafficLayer>(&host);   // that is all
#pragma once

#include <cstdint>
#include <functional>

#include <QPoint>

#include "fleet/engine/traffic.h"
#include "foundation/geo/geometry.h"
#include "tebin/gdi/device_context.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/frame_ids.h"
#include "view/dispatch/tool_dispatcher.h"

class QMenu;
class QWidget;

namespace tebin {

class CObjectChoiceDlg;

class TrafficLayerHost {
 public:
  virtual ~TrafficLayerHost() = default;
  // The current map view (owner of the pop-up and the windows); null: none.
  virtual QWidget* CurrentView() = 0;
  // Window pixels of a position in the current view, kept within +-16000;
  // false without a view.
  virtual bool GeoToWindow(GeoPoint p, IntPoint* w) = 0;
  // The ground distance (GeoPoint units) that `pixels` window pixels cover
  // at the current view's scale; 0 without a view.
  virtual int32_t RadiusAtScale(int pixels) = 0;
  // A rectangle of the current view is to be drawn again.
  virtual void InvalidateRect(const gdi::Rect& r) = 0;
  // Every view of the document is drawn again.
  virtual void RefreshViews() = 0;
  // Starts (replacing) or, with `on` false, kills the refresh timer of the
  // document's first view.
  virtual void SetRefreshTimer(bool on, uint32_t period_ms) = 0;
  // A command chosen in the pop-up goes to the document's commands.
  virtual void SendCommand(int id) = 0;
};

class CTrafficLayer final : public LayerMouseTarget {
 public:
  static constexpr int kPickPixels = 75;
  static constexpr int kSelectionSize = 60;  // marks, in pixels
  static constexpr int kRelatedSize = 50;
  static constexpr int kCmdProperties = res::kCmdTrafficProperties;  // "&Propriet\xE0"
  static constexpr int kCmdRelated = res::kCmdTrafficRelated;        // "&Correlati"
  static constexpr int kPopupMenu = res::kMenuTraffic;

  // `host` must outlive the layer.
  explicit CTrafficLayer(TrafficLayerHost* host);

  TrafficLayer& data() { return data_; }
  const TrafficLayer& data() const { return data_; }
  TrafficOptions& options() { return data_.options; }

  // ---- The traffic tool ------------------------------------------------------
  void OnLButtonDown(int32_t x, int32_t y, int32_t lon, int32_t lat, uint32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, uint32_t flags) override;
  // A left click: the messages within 75 pixels; several go through the
  // chooser (a double click meanwhile opens the chosen one's properties).
  void OnMapClick(QPoint window, GeoPoint at);
  // The selection's pop-up ("&Propriet\xE0", "&Correlati"); a selection whose
  // message is gone is dropped instead.
  void OnMapRightClick(QPoint window);
  void OnMapDoubleClick();

  // ---- Commands ---------------------------------------------------------------
  void ShowProperties();
  void ShowRelated();
  // Traffico > Visualizza, Informazioni, Opzioni.
  void ToggleDisplay();
  void ShowInformation();
  void EditOptions();
  void SetRefreshTimer();

  // ---- Drawing ----------------------------------------------------------------
  // The events (while shown), the related situation's and the selection's
  // marks, through `to_window` (false: not drawn).
  void Draw(gdi::DeviceContext* dc, const std::function<bool(GeoPoint, IntPoint*)>& to_window) const;

  // Shows the pop-up and returns the command chosen (0: none). Tests answer
  // it here; the default runs the menu.
  std::function<int(QMenu*, const QPoint&)> track_popup;

 private:
  // The position of a selected item's message, false when gone.
  bool ItemPosition(const TrafficSelection& item, GeoPoint* at) const;
  void InvalidateMarks(const std::vector<TrafficSelection>& items, int size);
  void ClearRelated();
  // Waits, letting events through, for a double click on the view until
  // the double-click time has passed since the click.
  bool WaitForDoubleClick(QWidget* view);
  int RunChooser(const std::vector<TrafficSelection>& pick, QPoint window);
  bool Usable() const { return !data_.busy && !data_.disabled; }

  TrafficLayerHost* host_;
  TrafficLayer data_;
};

}  // namespace tebin
