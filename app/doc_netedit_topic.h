// Network information and editing reached from the map: the seven zone
// browsers of Rete > Informazioni, the zone of Rete > Zona (a selection of
// segments by conditions, shown highlighted on the map, kept in the archive
// of named selections), the segment data viewer of each child frame that
// the read-segment tool feeds, the segment editor of the modify tool, the
// slope keys of a multiple pick and the maintenance panel.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <QPoint>
#include <QPointer>

#include "view/dispatch/segment_pick.h"
#include "view/dispatch/tool_dispatcher.h"
#include "app/doc_topic.h"
#include "netedit/engine/zone_match_cache.h"

class QWidget;

namespace tebin {

class CDocData;
class CShowSegFrame;
class CTrapFrame;

class DocNetEditTopic final : public DocTopic, public ToolDispatchListener {
 public:
  explicit DocNetEditTopic(CDocData* data);
  ~DocNetEditTopic() override;

  // DocTopic
  std::function<void()> HandlerFor(int id) override;
  std::function<void(CommandUi&)> OperationFor(int id) override;
  void OnNetworkOpened() override;
  void OnNetworkClosing() override;
  void OnLanguageChanged() override;
  void BindExtraCommands(CommandTarget* target) override;

  // The segment editor over the picked segments (the modify tool); true
  // when confirmed, the edited fields then copied into every record.
  bool RunSegmentDataDialog(std::vector<SegmentInfo>* list);

  // Rete > Informazioni: the browser of level 0 (streets) to 6 (nations).
  void ShowBrowser(int level);
  // Rete > Zona.
  void EditZone(bool fresh);
  void ClearZone();
  void OpenStoredZone();
  void DeleteStoredSelection();
  void SaveZone();
  void ToggleZoneShown();
  // Shift+F1..F3, F7..F9 over a multiple pick of the modify tool.
  void SetSelectedSlopes(int code);
  // The maintenance panel; nothing in the menus opens it.
  void OpenMaintenancePanel();
  CTrapFrame* maintenance_panel() { return panel_.get(); }
  // Ricalcola nodi of the compensation tool (no menu offers it): every node
  // and shape point moves by the previous compensation pairs of the map set
  // and through its map and back, segment times and town centres follow,
  // and the current pairs become the previous ones.
  void RecomputeNodes();
  // The print dialog's filter: the area of the segments the user selects
  // by conditions; false when cancelled or nothing matches.
  bool SelectAreaByConditions(GeoPoint* north_west, GeoPoint* south_east);
  // The route stop editor's "Seleziona": the selection dialog on
  // `conditions`, its buttons opening and storing archived selections;
  // true (with the user's list) on Conferma.
  bool EditStopConditions(CSegmentConditionList* conditions);

  // The viewer of the child frame around `view`, made on first use.
  CShowSegFrame* ViewerFor(QWidget* view);
  // The tab a browser kind was closed on, where the next one opens.
  uint8_t browser_tab(int level) const { return browser_tabs_[static_cast<size_t>(level)]; }
  ZoneMatchCache& zone_matches() { return zone_matches_; }

  // ToolDispatchListener
  void OnSegmentRead(const PickedSegment& picked, CKestrinView* view) override;
  void OnToolStateCancelled() override;

 private:
  // The network changed under the zone display and the views.
  void NetworkEdited();
  void HideViewers();
  CShowSegFrame* MakeViewer(QWidget* frame, uint8_t start_page);
  // The maintenance panel's preview of a pick radius on the current map
  // view, taken off the view that showed the one before.
  void ShowPreviewCircle(QPoint centre, int radius);

  CDocData* data_;
  std::array<uint8_t, 7> browser_tabs_{};
  ZoneMatchCache zone_matches_;
  std::map<QWidget*, QPointer<CShowSegFrame>> viewers_;
  std::unique_ptr<CTrapFrame> panel_;
  QPointer<CKestrinView> preview_view_;  // the view showing the preview circle
};

}  // namespace tebin
