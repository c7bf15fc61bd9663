// CDocData: everything of a map set that is not raster maps. It owns the road
// network, the route object, the catalog set, the selection condition lists
// and the per-set drawing resources, opens and closes them with the map set,
// runs the drawing pass over the document's map views and trims the shared
// menu. The topics of its commands live in their subsystems' folders and are
// owned and called from here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalog/engine/catalog_set.h"
#include "foundation/conditions/condition_list.h"
#include "netdb/db/net_db.h"
#include "netdb/db/net_db_list.h"
#include "route/engine/path.h"
#include "foundation/geo/geo_point.h"
#include "rastermap/image/picture.h"
#include "netdb/naming/element_names.h"
#include "netdb/ui/name_combos.h"
#include "netdb/ui/network_commands.h"
#include "tebin/core/folder_lock.h"

namespace tebin {

class CKestrinDoc;
class DocCatalogTopic;
class DocFleetTopic;
class DocGisTopic;
class DocNamesTopic;
class DocNetEditTopic;
class DocTopic;
class DocOverlays;
class DocRouteTopic;
class DocToolTopic;
class Menu;
class View;

namespace gdi {
class DeviceContext;
}

// Results of CDocData::Open besides 0.
enum DocOpenResult : int {
  kDocOpenOk = 0,
  kDocOpenNoMemory = 1,
  kDocOpenNotFound = 2,
  kDocOpenAlreadyOpen = 3,
  kDocOpenReadError = 5,
  kDocOpenOldVersion = 6,
  kDocOpenNetworkFailed = 7,  // any other code of the network
  kDocOpenNoFolder = 9,
  // Another program holds the network: nothing told, the document refuses
  // the whole set.
  kDocOpenHeldElsewhere = 10,
};

// The message string and the result for a code of CNetDB::Open; string 0
// (success) means no message.
struct NetOpenOutcome {
  uint32_t string_id = 0;
  int result = kDocOpenNetworkFailed;
};
NetOpenOutcome MapNetOpenCode(int code);

// The memory message shown before the network opens at trace level 2 and up.
std::string MemorySituationText();

// The 44 road types, full names and abbreviations, from the string table.
RoadTypeNames LoadRoadTypeNames();

// A drawing target of a pass: a context on a view's backing image, or the
// explicit target of a print.
struct ViewDC {
  gdi::DeviceContext* dc = nullptr;
  View* view = nullptr;
  int32_t flag = 0;
};

// The folders of an open map set, each ending in '/'.
struct DocFolders {
  std::string network;
  std::string catalog;
  std::string image;
  std::string temp;
  std::string backup;
  std::string thematic;
};

// The message of a refused network open: why, and what it concerns: the
// temporary folder when that was refused, else `file` (the network's file
// that failed) when known, else the network folder.
std::string NetOpenMessage(int code, const DocFolders& folders, const std::string& file = {});

// Picks the temporary and backup folders, creating them; when a folder
// cannot be made or written below the network folder (a read-only medium),
// or is not the person's own, the document's own temporary folder takes its
// place. Empty `failed` on
// success, else the folder that could not be made or written.
bool PrepareWorkFolders(const std::string& network_folder, const std::string& document_temp, DocFolders* folders,
                        std::string* failed);

class CDocData : public HyperLinkBuilder, public NameComboHost, public NetworkCommandsOwner {
 public:
  CDocData();
  ~CDocData() override;
  CDocData(const CDocData&) = delete;
  CDocData& operator=(const CDocData&) = delete;

  // ---- open and close ------------------------------------------------------
  // `network_lock`: the network folder's lock, when the document took it
  // before opening the maps; the network holds it from then on.
  int Open(CKestrinDoc* document, FolderLock network_lock);
  void Close();
  // Each settings file that could not be written is added to `unsaved`.
  void OnLastViewClosing(std::vector<std::string>* unsaved);
  // A map view of the document became active.
  void OnViewActivated(View* view);
  // Saves the road network (asking first when `ask`); true when it was saved.
  bool SaveNetwork(bool ask) { return network_commands_.SaveNetwork(ask); }
  NetworkCommands& network_commands() { return network_commands_; }
  // Rete > Colori..., Guida > Legenda, Guida > Informazioni sul database.
  void EditNetworkColours();
  void ShowLegend();
  void ShowDatabaseInfo();
  // The route topic and the overlays exist for the object's whole life.
  DocRouteTopic* route() { return route_.get(); }
  DocOverlays& overlays() { return *overlays_; }
  DocToolTopic& tools() { return *tools_; }
  DocCatalogTopic& catalog_topic() { return *catalog_topic_; }
  DocNamesTopic& names_topic() { return *names_topic_; }
  DocNetEditTopic& netedit_topic() { return *netedit_topic_; }
  DocGisTopic& gis_topic() { return *gis_topic_; }
  DocFleetTopic& fleet_topic() { return *fleet_topic_; }
  // Every topic, in the order they are asked for commands and drawn.
  const std::vector<DocTopic*>& topics() const { return topics_; }

  CKestrinDoc* document() const { return document_; }
  bool network_open() const { return network_open_ != 0; }
  CNetDB& network() { return net_; }
  CPath& path() { return path_; }
  CCatalogSet& catalogs() { return catalogs_; }
  CSegmentConditionList& current_zone() { return zone_; }
  CElementConditionList& element_selection() { return element_selection_; }
  const DocFolders& folders() const { return folders_; }
  const RoadTypeNames& road_types() const { return road_types_; }
  const std::array<CTransparentPicture, 4>& route_markers() const { return markers_; }
  uint16_t slot_id() const { return slot_id_; }
  uint8_t trace_level() const { return trace_level_; }
  GeoPoint network_centre() const { return network_centre_; }
  const std::array<uint32_t, kNetKinds>& budget_min() const { return budget_min_; }
  const std::array<uint32_t, kNetKinds>& budget_max() const { return budget_max_; }

  // ---- state the command rules read ------------------------------------------
  int32_t tool_mode() const { return tool_mode_; }
  void SetToolMode(int32_t mode) { tool_mode_ = mode; }
  // The stops suffice for the route type (the route-stops flag).
  bool route_has_stops() const;
  // The map-set's multi-pick flag of the network-editing tools.
  bool multi_select() const;
  bool hyperlinks_shown() const { return hyperlinks_shown_ != 0; }
  void ToggleHyperlinksShown() { hyperlinks_shown_ = hyperlinks_shown_ ? 0 : 1; }
  bool catalogs_shown() const { return catalogs_shown_ != 0; }
  void ToggleCatalogsShown() { catalogs_shown_ = catalogs_shown_ ? 0 : 1; }
  bool zone_shown() const { return zone_shown_ != 0; }
  void ToggleZoneShown() { zone_shown_ = zone_shown_ ? 0 : 1; }

  // Set by the document at open.
  void SetReferenceScale(double scale) { reference_scale_ = scale; }
  double reference_scale() const { return reference_scale_; }
  void SetInverseRatios(float x, float y) { inverse_ratio_ = {x, y}; }
  std::array<float, 2> inverse_ratios() const { return inverse_ratio_; }
  void SetDrawingZoom(double zoom);
  double drawing_zoom() const { return drawing_zoom_; }

  // ---- views and the drawing pass -------------------------------------------
  void BeginViewScan();
  View* NextMapView();
  void BeginDrawTargets(ViewDC* explicit_target, View* only_view);
  ViewDC* NextDrawTarget();
  // Redraws every map view of the document afresh, each copy of its map too.
  void RefreshViews();

  // ---- route tool bar ----------------------------------------------------------
  // Sets the kind, count and comparison of the three name boxes.
  void FillRouteBarBoxes();
  // Return or close-up in box 300 ("Da"), 301 ("A") or 302 ("Vai a").
  void OnRouteBox(int box);
  const std::string& route_from_text() const { return route_from_; }
  const std::string& route_to_text() const { return route_to_; }
  // Rebuilds the report windows in the language now loaded.
  void RecreateReportWindows();
  // After a language switch: each topic's windows made once, the report
  // windows and the program's own vehicle names in the new language.
  void OnLanguageChanged();

  // ---- menus -----------------------------------------------------------------
  // Removes the commands this program offers no work for from `menu`.
  // Unless forced, nothing happens while more than one network is registered.
  static void RemoveEditingMenus(Menu* menu, bool force, size_t registered_networks);

  // NameComboHost
  CNetDB* net() override { return net_.is_open() ? &net_ : nullptr; }
  ElementNames* names() override { return net_.is_open() ? names_.get() : nullptr; }

  // NetworkCommandsOwner
  CNetDB* OpenNetwork() override { return net(); }
  void UpdateAllViews() override { RefreshViews(); }
  void SetModifiedFlag(bool modified) override;
  bool HasComputedRoute() override;
  void ClearRoute(bool hide_itinerary) override;

  // HyperLinkBuilder
  void CompleteHyperlink(const HyperLinkEnd& other_end) override;

 private:
  void LoadRouteMarkers();
  void ReadTableBudgets();
  void ReadTraceLevel();

  CKestrinDoc* document_ = nullptr;
  uint16_t slot_id_ = 0;
  CNetDB net_;
  CPath path_;
  CCatalogSet catalogs_;
  CSegmentConditionList zone_;
  CSegmentConditionList route_zone_;
  CElementConditionList element_selection_;
  RoadTypeNames road_types_;
  std::unique_ptr<ElementNames> names_;
  std::array<CTransparentPicture, 4> markers_;
  DocFolders folders_;
  std::array<uint32_t, kNetKinds> budget_min_{};
  std::array<uint32_t, kNetKinds> budget_max_{};
  NetworkCommands network_commands_{this};
  std::unique_ptr<DocRouteTopic> route_;
  std::unique_ptr<DocOverlays> overlays_;
  std::unique_ptr<DocToolTopic> tools_;
  std::unique_ptr<DocCatalogTopic> catalog_topic_;
  std::unique_ptr<DocNamesTopic> names_topic_;
  std::unique_ptr<DocNetEditTopic> netedit_topic_;
  std::unique_ptr<DocGisTopic> gis_topic_;
  std::unique_ptr<DocFleetTopic> fleet_topic_;
  std::vector<DocTopic*> topics_;
  NetworkEntry registry_entry_;
  bool registered_ = false;

  double reference_scale_ = 0;
  std::array<float, 2> inverse_ratio_{};
  double drawing_zoom_ = 0;
  GeoPoint network_centre_;
  int32_t tool_mode_ = 0;
  int32_t network_open_ = 0;
  uint8_t trace_level_ = 0;
  uint8_t hyperlinks_shown_ = 0;
  uint8_t catalogs_shown_ = 0;
  uint8_t zone_shown_ = 0;

  std::string route_from_;
  std::string route_to_;

  // The drawing pass.
  size_t scan_position_ = 0;
  ViewDC* explicit_target_ = nullptr;
  View* only_view_ = nullptr;
  bool explicit_done_ = false;
  std::unique_ptr<gdi::DeviceContext> owned_context_;
  ViewDC current_target_;
};

}  // namespace tebin
