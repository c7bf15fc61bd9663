// The route topic of the document data object: the route and document
// settings of the map set, the route commands, the itinerary and summary
// windows, and the route drawing in every map view of the document.
#pragma once

#include <memory>

#include <QPointer>
#include <string>
#include <vector>

#include "app/doc_element_tools.h"
#include "app/doc_route_services.h"
#include "route/commands/route_commands.h"
#include "route/engine/doc_settings.h"
#include "route/engine/network_lookup.h"
#include "route/engine/route_params.h"
#include "route/engine/settings_warnings.h"
#include "route/ui/report_frame.h"
#include "route/ui/summary_lists.h"
#include "view/route_draw/overlay_messages.h"
#include "view/dispatch/tool_dispatcher.h"
#include "route/draw/route_drawer.h"

namespace tebin {

class CDocData;
class CNetDBList;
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
  // The route object joins the open networks once its network is open:
  // stops in another registered network, searches across hyperlinks and the
  // release of routes that drive or are driven by it. Detach undoes it.
  void AttachEngine(CNetDBList* registry);
  void DetachEngine();
  // Reads the settings of the map set and of the network folder; the bad
  // values that fell back to defaults are returned for one message. The
  // report windows take their placement, columns and list layouts.
  void LoadSettings(SettingsWarnings* warnings);
  // Takes the report windows' placement and columns back, then writes;
  // each file that could not be written is added to `unsaved`.
  void SaveSettings(bool save_map_set, std::vector<std::string>* unsaved);
  void CreateReportWindows();
  void DestroyReportWindows();
  // Makes the report windows again in the interface's language: each keeps
  // its placement, columns, font and rows, and what was shown stays shown.
  void RecreateReportWindows();
  // The program's own vehicle names in the interface's language, however
  // the network's file or the language before named them.
  void NameProgramVehicles();
  // The route commands; Trova also shows the route it found.
  void Bind(CommandTarget* target);

  // Route and stop markers (or the reachability bands) into one target of a
  // drawing pass; errors of the pass are shown once it is over.
  void Draw(gdi::DeviceContext& dc, const MapTransform& transform, bool show);
  // This route's items that lie in `net` (another document's network): a
  // route driven from here is drawn into that document's views by this one.
  // False when this route is itself driven by another.
  bool DrawItemsOf(CNetDB* net, gdi::DeviceContext& dc, const MapTransform& transform, bool show);
  OverlayMessages& messages() { return messages_; }

  // The fixed start address of the route parameters located on the
  // network: 1 found, 2 only the nearest number, 0 not found.
  int FindCurrentAddressSegment(PointAddress* address);
  // The working stop of itinerary stop ordinal `ordinal` (ItineraryTable::
  // StopOfRow) in the route on display; -1 when there is none.
  int GetStopIndex(uint16_t ordinal);

  // ---- RouteCommandHost -------------------------------------------------------
  bool network_open() const override;
  CNetDB* network() override;
  CPath& path() override;
  RouteSettings& route_settings() override { return settings_; }
  DocSettings& doc_settings() override { return doc_; }
  std::string net_folder() const override;
  int tool_mode() const override;
  void SetToolMode(int mode) override;
  bool tutorial_mode() const override;
  void ShowTutorial(int message) override;  // also ReportOwner's
  void Beep() override;
  CReport* itinerary_report() override { return report_.data(); }
  FrameWindow* reach_summary() override;
  FrameWindow* second_summary() override;
  void SetReachSummaryRows(std::vector<ReachSummaryRow> rows) override;
  RouteStopServices* stop_services() override { return &stop_services_; }
  RouteParamsServices* params_services() override { return &params_services_; }
  int& params_tab() override { return params_tab_; }
  void SetModified() override;
  void ShowLegend() override;
  void RefreshViews() override;
  void InvalidateMapBitmap() override;
  void InvalidateFocusWindow() override;
  void InvalidateMainWindow() override;
  void SendShowRouteCommand() override;
  void DrawRoute(bool show) override;
  void RedrawRouteStops() override;
  void CenterViewOnStop(const RouteStop& stop) override;

  // ---- ReportOwner: the names of the itinerary's rows ----------------------------------
  RowPlaces GetRowPlaces(const RouteStep& row) override;
  std::string GetCrossStreetName(const RouteStep& row) override;
  bool GetStopTexts(uint16_t ordinal, StopTexts* out) override;
  void ShowRouteLeg(int leg, uint32_t first_segment, uint32_t last_segment, const std::string& caption) override;
  void ShowStopElement(uint16_t ordinal) override;
  void ShowRouteStatistics() override;
  void SetRouteScrollBar(int range_max, int position) override;
  void ToggleSummaryList() override { commands_.ToggleSecondSummary(); }

  // ---- NetworkLookup ------------------------------------------------------------
  bool IsValidStreetId(uint32_t street_id) const override;
  bool IsValidZoneRef(uint32_t zone) const override;

 private:
  // Repaints the views of the other networks' documents this route drives
  // or drove when last refreshed.
  void RefreshDrivenViews();
  // The network of a row: the route's list entry, else this document's own.
  CNetDB* RowNetwork(const RouteStep& row);

  // The working stop of an ordinal, null when none.
  const RouteStop* StopOfOrdinal(uint16_t ordinal);
  // The three report windows read and write their own [DB_SETTINGS] keys.
  class ReportWindowsSettings final : public ReportSettingsIo {
   public:
    explicit ReportWindowsSettings(DocRouteTopic* topic) : topic_(topic) {}
    void LoadReportSettings(const IniFile& map_set, const char* section) override;
    void SaveReportSettings(IniFile* map_set, const char* section) override;

   private:
    DocRouteTopic* topic_;
  };

  CDocData* data_;
  CNetDBList* registry_ = nullptr;
  std::vector<uint16_t> driven_networks_;  // network ids
  RouteSettings settings_;
  DocSettings doc_;
  RouteCommands commands_;
  DocStopServices stop_services_;
  DocParamsServices params_services_;
  ReportWindowsSettings report_settings_{this};
  int params_tab_ = 0;
  // The stretch of the highlighted leg and its text, redrawn with the route.
  uint32_t highlight_first_ = 0;
  uint32_t highlight_last_ = 0;
  std::string highlight_caption_;
  // Where the element dialog of a stop was last.
  DialogRect element_rect_;
  // Windows of the main frame: it deletes them when it goes first.
  QPointer<CReport> report_;
  QPointer<CTPReport> reach_summary_;
  QPointer<CPMReport> second_summary_;
  bool show_pass_ = false;
  OverlayMessages messages_;
};

}  // namespace tebin
