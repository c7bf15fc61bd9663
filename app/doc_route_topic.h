// The route topic of the document data object: the route and document
// settings of the map set, the route commands, the itinerary and summary
// windows, and the route drawing in every map view of the document.
#pragma once

#include <memory>

#include <QPointer>
#include <string>

#include "route/commands/route_commands.h"
#include "route/dialogs/route_stops_dlg.h"
#include "route/engine/doc_settings.h"
#include "route/engine/network_lookup.h"
#include "route/engine/route_params.h"
#include "route/engine/settings_warnings.h"
#include "route/ui/report_frame.h"
#include "route/ui/summary_lists.h"
#include "foundation/conditions/condition_list.h"
#include "view/route_draw/overlay_messages.h"
#include "view/route_draw/route_drawer.h"

namespace tebin {

class CDocData;
class CommandTarget;
class MapTransform;
namespace gdi {
class DeviceContext;
}

class DocRouteTopic final : public RouteCommandHost, public NetworkLookup, public ReportOwner {
 public:
  explicit DocRouteTopic(CDocData* data);
  ~DocRouteTopic() override;

  RouteCommands& commands() { return commands_; }
  // Reads the settings of the map set and of the network folder; the bad
  // values that fell back to defaults are returned for one message.
  void LoadSettings(SettingsWarnings* warnings);
  void SaveSettings(bool save_map_set);
  void CreateReportWindows();
  void DestroyReportWindows();
  // The route commands; Trova also shows the route it found.
  void Bind(CommandTarget* target);

  // Route and stop markers (or the reachability bands) into one target of a
  // drawing pass; errors of the pass are shown once it is over.
  void Draw(gdi::DeviceContext& dc, const MapTransform& transform, bool show);
  OverlayMessages& messages() { return messages_; }

  // ---- RouteCommandHost -------------------------------------------------------
  bool network_open() const override;
  CNetDB* network() override;
  CPath& path() override;
  RouteSettings& route_settings() override { return settings_; }
  DocSettings& doc_settings() override { return doc_; }
  std::string net_folder() const override;
  int tool_mode() const override;
  void SetToolMode(int mode) override;
  CReport* itinerary_report() override { return report_.data(); }
  FrameWindow* reach_summary() override;
  FrameWindow* second_summary() override;
  void SetReachSummaryRows(std::vector<ReachSummaryRow> rows) override;
  RouteStopServices* stop_services() override { return &stop_services_; }
  int& params_tab() override { return params_tab_; }
  void SetModified() override;
  void RefreshViews() override;
  void InvalidateMapBitmap() override;
  void SendShowRouteCommand() override;
  void DrawRoute(bool show) override;
  void RedrawRouteStops() override;
  void CenterViewOnStop(const RouteStop& stop) override;

  // ---- ReportOwner: the names of the itinerary's rows ----------------------------------
  RowPlaces GetRowPlaces(const RouteStep& row) override;
  std::string GetCrossStreetName(const RouteStep& row) override;
  bool GetStopTexts(uint16_t ordinal, StopTexts* out) override;
  void ShowRouteStatistics() override;
  void SetRouteScrollBar(int range_max, int position) override;
  void ToggleSummaryList() override { commands_.ToggleSecondSummary(); }

  // ---- NetworkLookup ------------------------------------------------------------
  bool IsValidStreetId(uint32_t street_id) const override;
  bool IsValidZoneRef(uint32_t zone) const override;

 private:
  // The network of a row: the route's list entry, else this document's own.
  CNetDB* RowNetwork(const RouteStep& row);

  class StopServices : public RouteStopServices {
   public:
    explicit StopServices(CDocData* data) : data_(data) {}
    std::vector<Item> Networks() const override;
    std::string StreetName(uint16_t network, uint32_t street) const override;
    std::string ZoneName(uint16_t network, uint32_t zone) const override;
    bool SelectSegments() override;
    bool StopMatches(const RouteStop& stop) override;

   private:
    CDocData* data_;
    CSegmentConditionList conditions_;  // of the last segment selection
  };

  CDocData* data_;
  RouteSettings settings_;
  DocSettings doc_;
  RouteCommands commands_;
  StopServices stop_services_;
  int params_tab_ = 0;
  // Windows of the main frame: it deletes them when it goes first.
  QPointer<CReport> report_;
  QPointer<CTPReport> reach_summary_;
  QPointer<CPMReport> second_summary_;
  bool show_pass_ = false;
  OverlayMessages messages_;
};

}  // namespace tebin
