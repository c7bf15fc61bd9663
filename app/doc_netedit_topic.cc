/*
 * Connects the document's menu commands, drawing tools and views to the dialogs that query or edit
 * the road network. HandlerFor and OperationFor turn command ids into closures, while the tool
 * dispatcher reports segments read on the map through the listener methods. The zone is a
 * condition list held by the document; zone_matches_ caches answers about it, so code that changes
 * the list or the network invalidates that cache before views are redrawn. Viewers and the
 * maintenance panel are made on first use with the open network's pointer, and OnNetworkClosing
 * destroys them.
 */
#include "app/doc_netedit_topic.h"

#include <memory>

#include <QWidget>

#include "app/current_objects.h"
#include "app/doc_catalog_topic.h"
#include "app/doc_data.h"
#include "app/doc_fleet_topic.h"
#include "app/doc_overlays.h"
#include "app/doc_route_topic.h"
#include "app/doc_tool_topic.h"
#include "app/kestrin_doc.h"
#include "foundation/util/text_utils.h"
#include "netdb/edit/reposition.h"
#include "netdb/edit/topology.h"
#include "rastermap/map/tebin_map.h"
#include "view/dispatch/tool_modes.h"
#include "netedit/engine/archive_survey.h"
#include "route/engine/route_statistics.h"
#include "netedit/engine/selection_archive.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/commands.h"
#include "tebin/ui/dialog.h"
#include "tebin/ui/frame.h"
#include "view/ui/kestrin_view.h"
#include "netedit/ui/maintenance_panel.h"
#include "netdb/ui/network_commands.h"
#include "netedit/ui/segment_editor.h"
#include "netedit/ui/segment_select_dlg.h"
#include "netedit/ui/segment_viewer.h"
#include "netedit/ui/selection_archive_dlg.h"
#include "netedit/ui/zone_browser.h"
#include "netedit/ui/zone_pages.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/string_ids_shown.h"
#include "tebin/res/command_ids.h"

namespace tebin {

namespace {

// Rete > Informazioni: command id to browser level (0 streets .. 6 nations).
constexpr int kBrowserCommands[7] = {res::kCmdInfoStreets, res::kCmdInfoLocalities, res::kCmdInfoTowns, res::kCmdInfoProvinces, res::kCmdInfoRegions, res::kCmdInfoStates, res::kCmdInfoNations};

enum ZoneCommand : int {
  kZoneNew = res::kCmdAreaNew,
  kZoneModify = res::kCmdAreaModify,
  kZoneDelete = res::kCmdAreaDelete,
  kZoneSave = res::kCmdAreaSave,
  kZoneOpen = res::kCmdAreaOpen,
  kZoneShow = res::kCmdAreaView,
  kZoneButton = res::kCmdZoneButton,
};
// HandlerFor subtracts the first id and uses the result as an index into a table of six codes, so
// this range must stay six consecutive ids, in the order of that table.
constexpr int kFirstSlopeKey = res::kCmdSlopeMinus6, kLastSlopeKey = res::kCmdSlopePlus15;

// What the selection dialog needs of the document: the network and the
// texts of its road type and catalog lists.
class ZoneSelectHost final : public SegmentSelectHost {
 public:
  // The document data is borrowed: the host lives on the stack of the method that runs the dialog.
  explicit ZoneSelectHost(CDocData* data) : data_(data) {}
  CNetDB* net() override { return data_->net(); }
  std::vector<std::string> StreetTypeNames() override {
    const RoadTypeNames& types = data_->road_types();
    return std::vector<std::string>(std::begin(types.full), std::end(types.full));
  }
  std::vector<std::string> CatalogNames() override {
    std::vector<std::string> names;
    for (const CatalogListItem& c : data_->catalog_topic().CatalogList()) names.push_back(c.text);
    return names;
  }

 private:
  CDocData* data_;
};

// The child frame around a view, or the view itself outside one.
QWidget* FrameOf(QWidget* view) {
  // The walk starts at the view itself and goes up through its parents. A null view skips the loop
  // and comes back as null, which ViewerFor tests.
  for (QWidget* w = view; w != nullptr; w = w->parentWidget())
    if (dynamic_cast<ChildFrame*>(w) != nullptr) return w;
  return view;
}

}  // namespace

DocNetEditTopic::DocNetEditTopic(CDocData* data) : data_(data) {}

DocNetEditTopic::~DocNetEditTopic() {
  // Another listener may have been registered since, so the dispatcher is cleared only while it
  // still points here. Without this it would keep a pointer to a destroyed object.
  if (data_->tools().dispatcher().listener() == this) data_->tools().dispatcher().set_listener(nullptr);
  // A viewer that Qt has already destroyed leaves a null QPointer, and deleting null does nothing.
  for (auto& [frame, viewer] : viewers_) delete viewer.data();
}

// An id that belongs to none of the groups below gets an empty function, so the caller has to test
// the result before calling it.
std::function<void()> DocNetEditTopic::HandlerFor(int id) {
  for (int level = 0; level < 7; ++level)
    if (id == kBrowserCommands[level]) return [this, level] { ShowBrowser(level); };
  if (id >= kFirstSlopeKey && id <= kLastSlopeKey) {
    // The position in the id range picks the code: the first id gives -1, which SetSelectedSlopes
    // turns into -6, and the fourth gives 1, which becomes 6.
    static constexpr int kCodes[] = {-1, -2, -3, 1, 2, 3};
    return [this, code = kCodes[id - kFirstSlopeKey]] { SetSelectedSlopes(code); };
  }
  switch (id) {
    case kZoneNew: return [this] { EditZone(true); };
    case kZoneModify: return [this] { EditZone(false); };
    // The button starts an empty zone when there are no conditions yet and otherwise edits the
    // present ones.
    case kZoneButton: return [this] { EditZone(data_->current_zone().count() == 0); };
    case kZoneOpen: return [this] { OpenStoredZone(); };
    case kZoneDelete: return [this] { DeleteStoredSelection(); };
    case kZoneSave: return [this] { SaveZone(); };
    case kZoneShow: return [this] { ToggleZoneShown(); };
    default: return {};
  }
}

// Supplies the enable and check state for the commands that need one here; other ids get an empty
// function.
std::function<void(CommandUi&)> DocNetEditTopic::OperationFor(int id) {
  switch (id) {
    case kZoneOpen:
    case kZoneDelete:
      // Enabled with or without stored selections: with none the command
      // says so.
      return [this](CommandUi& ui) { ui.Enable(data_->net() != nullptr); };
    case kZoneShow:
      return [this](CommandUi& ui) {
        // The state is worked out at each update from the number of conditions and the shown flag,
        // so it follows a zone that was cleared or toggled elsewhere.
        const CommandState state = ShowZoneCommandState(data_->current_zone().count(), data_->zone_shown());
        ui.Enable(state.enabled);
        ui.SetCheck(state.check);
      };
    default: return {};
  }
}

void DocNetEditTopic::OnNetworkOpened() {
  // The cache is given the address of the document's own condition list, not a list of its own.
  // Changing that list in place therefore has to be followed by Invalidate.
  zone_matches_.Attach(data_->net(), data_->names(), &data_->current_zone());
  data_->tools().dispatcher().set_listener(this);
}

// Viewers and panel were constructed with the network pointer, so they have to go before the
// network does. The map is emptied as well, so that the next network starts with new viewers.
void DocNetEditTopic::OnNetworkClosing() {
  for (auto& [frame, viewer] : viewers_) delete viewer.data();
  viewers_.clear();
  panel_.reset();
  zone_matches_.Detach();
}

void DocNetEditTopic::BindExtraCommands(CommandTarget* target) {
  target->OnCommand(res::kCmdBeaconRecomputeNodes, [this] { RecomputeNodes(); });
  target->OnUpdateCommand(res::kCmdBeaconRecomputeNodes, [this](CommandUi& ui) { ui.Enable(data_->net() != nullptr); });
}

// Moves the nodes by the compensation pairs in a fixed order: load the previous pairs, switch
// compensation off, reposition, recompute what depends on positions, then store the current pairs
// as the previous ones. It does nothing without both a network and a document.
void DocNetEditTopic::RecomputeNodes() {
  CNetDB* net = data_->net();
  if (net == nullptr || data_->document() == nullptr) return;
  CTebinMap& map = data_->document()->map();
  // Without a ".cm1" there are no previous pairs: the move is nil.
  map.ReleaseOldCompensation();
  // Releasing first drops pairs left from an earlier read, so the move uses what is read now.
  map.ReadOldCompensation();
  // Off until the set is opened again: positions go through the map as drawn.
  map.SetCompensation(false);
  {
    WaitCursor wait;
    // The first callback gives the new position of a point, the second shows the running count in
    // the status bar.
    const int rc = RepositionNetwork(
        *net, [&map](GeoPoint p) { return map.RecompensatedPosition(p); },
        [](uint32_t count) {
          SetStatusText(FillPlaceholders(LoadResString(res::kStrNodesRecomputed), {std::to_string(count)}));
        });
    SetStatusText(LoadResString(res::kStrRecomputingCentres));
    // This step runs whatever the repositioning returned, and an error is reported after it.
    RecomputeAfterReposition(*net);
    if (rc != 0) ShowDbError(rc);
  }
  // The pairs the nodes now follow; without them the next recompute would
  // move the nodes again from the old pairs.
  if (map.WriteCompensation(true) != kMapOk) ShowMessageBox(map.error_text(), MB_OK | MB_ICONSTOP);
  // The previous pairs were needed just for the move and are dropped once the new ones have been
  // written.
  map.ReleaseOldCompensation();
  NetworkEdited();
  data_->RefreshViews();
}

// Marks the cached zone answers stale and the document modified. It does not redraw, so callers
// refresh or invalidate the views themselves.
void DocNetEditTopic::NetworkEdited() {
  zone_matches_.Invalidate();
  data_->SetModifiedFlag(true);
}

// ---- zone browsers -------------------------------------------------------------

void DocNetEditTopic::ShowBrowser(int level) {
  CNetDB* db = data_->net();
  ElementNames* names = data_->names();
  // The level is also the index into the seven entries of browser_tabs_, so values outside 0 to 6
  // must stop here.
  if (db == nullptr || level < 0 || level > 6) return;
  SelectionArchive archive(data_->folders().network);
  ArchiveSurveySelections selections(&archive, db, names);
  NameListScratch scratch;
  scratch.folder = data_->folders().temp;
  // The page outlives the browser, which places it and lets it go.
  CZoneRecordPage page(level, data_);
  CZoneBrowserDlg browser(level, &page, names, NetworkZoneSurvey(db, names, scratch, &selections));
  // The tab is handed in before the dialog runs and read back after it, separately for each level,
  // so a browser reopens where that level was last left.
  browser.current_tab = browser_tabs_[static_cast<size_t>(level)];
  browser.show_tutorial = [this](int message) {
    if (data_->tools().tutorial_mode()) data_->tools().ShowTutorial(message);
  };
  browser.DoModal();
  browser_tabs_[static_cast<size_t>(level)] = browser.current_tab;
  // Browsing alone changes nothing; the document is marked modified and redrawn only when the page
  // reports an edit.
  if (browser.page_changed()) {
    NetworkEdited();
    data_->RefreshViews();
  }
}

// ---- the zone ----------------------------------------------------------------------

void DocNetEditTopic::EditZone(bool fresh) {
  // The dialog works on its own condition list, so the current zone stays untouched until the user
  // confirms. Closing with kResultClose removes the zone, a plain cancel keeps it, and IDOK
  // replaces it.
  if (data_->net() == nullptr) return;
  ZoneSelectHost host(data_);
  SelectionArchive archive(data_->folders().network);
  ArchiveSelectionStore store(&archive);
  CSegmentSelectDlg dialog(&host, &store);
  // A fresh edit leaves the dialog's list as it was constructed instead of filling it from the
  // zone.
  if (!fresh) dialog.conditions.CopyFrom(data_->current_zone());
  const int result = dialog.DoModal();
  if (result == CSegmentSelectDlg::kResultClose) {
    ClearZone();
    return;
  }
  if (result != IDOK) return;
  data_->current_zone().CopyFrom(dialog.conditions);
  // The list behind the cache has just been replaced, so this must come before MatchingArea, which
  // would otherwise answer for the old conditions.
  zone_matches_.Invalidate();
  // The call flips the flag, so the test keeps a zone that is already shown from being hidden.
  if (!data_->zone_shown()) data_->ToggleZoneShown();
  GeoRect area;
  bool found = false;
  if (dialog.go) {
    BusyScope busy(LoadResString(res::kStrFilteringNetwork, "Filtro sulla rete stradale"));
    found = zone_matches_.MatchingArea(&area);
  }
  // With no search requested, no match or no current view, the code falls through to a plain
  // refresh.
  CKestrinView* view = found ? data_->tools().current_view() : nullptr;
  // The zone fills the window as far as the set's scales allow.
  if (view != nullptr)
    view->ZoomToListScaleHolding(GeoPoint{area.west, area.north}, GeoPoint{area.east, area.south});
  else
    data_->RefreshViews();
}

// Runs the selection dialog without an archive and without its go and close buttons. The two
// corners are written only on success, so the caller's values survive a cancel, an empty list or a
// search that matches nothing.
bool DocNetEditTopic::SelectAreaByConditions(GeoPoint* north_west, GeoPoint* south_east) {
  if (data_->net() == nullptr) return false;
  ZoneSelectHost host(data_);
  CSegmentSelectDlg dialog(&host, nullptr);
  dialog.show_go = 0;
  dialog.show_close = 0;
  // A copy: choosing an area to print leaves the zone as it is.
  if (!dialog.conditions.CopyFrom(data_->current_zone())) return false;
  if (dialog.DoModal() != IDOK || dialog.conditions.count() == 0) return false;
  // zone_matches_ is bound to the document's zone, so this search needs its own cache. It is
  // declared after the dialog and so destroyed before it, which keeps the pointer to the dialog's
  // conditions valid for its whole life.
  ZoneMatchCache matches;
  matches.Attach(data_->net(), data_->names(), &dialog.conditions);
  GeoRect area;
  BusyScope busy(LoadResString(res::kStrFilteringNetwork, "Filtro sulla rete stradale"));
  if (!matches.MatchingArea(&area)) return false;
  *north_west = GeoPoint{area.west, area.north};
  *south_east = GeoPoint{area.east, area.south};
  return true;
}

// Edits a copy of the caller's list, which is written back on confirmation; the document's zone
// and its cache are not involved. The result is that of the final copy, so a failed copy also
// reads as false.
bool DocNetEditTopic::EditStopConditions(CSegmentConditionList* conditions) {
  if (data_->net() == nullptr) return false;
  ZoneSelectHost host(data_);
  SelectionArchive archive(data_->folders().network);
  ArchiveSelectionStore store(&archive);
  CSegmentSelectDlg dialog(&host, &store);
  dialog.zone_mode = 0;
  dialog.conditions.CopyFrom(*conditions);
  if (dialog.DoModal() != IDOK) return false;
  return conditions->CopyFrom(dialog.conditions);
}

void DocNetEditTopic::ClearZone() {
  // The display flag is tested first because toggling a hidden zone would show it.
  if (data_->zone_shown()) data_->ToggleZoneShown();
  data_->current_zone().Clear();
  zone_matches_.Invalidate();
  data_->RefreshViews();
}

void DocNetEditTopic::OpenStoredZone() {
  if (data_->net() == nullptr) return;
  SelectionArchive archive(data_->folders().network);
  CSelectionArchiveDlg dialog(&archive);
  CSegmentConditionList loaded;
  if (!dialog.RunOpen(&loaded)) return;
  // The loaded selection becomes the current zone before the dialog opens, since EditZone(false)
  // fills the dialog from there. Cancelling that dialog therefore keeps the loaded conditions, not
  // the earlier ones.
  data_->current_zone().CopyFrom(loaded);
  zone_matches_.Invalidate();
  EditZone(false);
}

void DocNetEditTopic::DeleteStoredSelection() {
  if (data_->net() == nullptr) return;
  SelectionArchive archive(data_->folders().network);
  CSelectionArchiveDlg dialog(&archive);
  dialog.RunDelete();
}

void DocNetEditTopic::SaveZone() {
  if (data_->net() == nullptr) return;
  CSegmentConditionList& zone = data_->current_zone();
  SelectionArchive archive(data_->folders().network);
  // A zone whose index lies below kNoStoredSelection already has an entry in the archive, so that
  // entry is replaced without asking for a name.
  if (zone.stored_selection() < CSegmentConditionList::kNoStoredSelection) {
    archive.ReplaceSelection(&zone);
    return;
  }
  CSelectionArchiveDlg dialog(&archive);
  dialog.name = zone.name();
  if (!dialog.RunSaveAs()) return;
  // SaveSelection receives the zone itself, so the new name has to be set before the call, and the
  // old one is kept to undo that.
  const std::string previous = zone.name();
  zone.SetName(dialog.name);
  // A refused store (name in use, archive full) leaves the zone as it was.
  if (!archive.SaveSelection(&zone)) zone.SetName(previous);
}

void DocNetEditTopic::ToggleZoneShown() {
  data_->ToggleZoneShown();
  data_->RefreshViews();
}

// ---- segments ---------------------------------------------------------------------

bool DocNetEditTopic::RunSegmentDataDialog(std::vector<SegmentInfo>* list) {
  // Edits the picked segments as a group. The records in the list change only after confirmation,
  // and writing them to the network is left to the caller.
  CNetDB* net = data_->net();
  if (net == nullptr || list == nullptr || list->empty()) return false;
  SegmentEditorServices services;
  services.show_legend = [this] { data_->ShowLegend(); };
  services.rescale_turn_times = [net](const NodeRecord& start, const NodeRecord& end, int new_start, int new_end,
                                      int old_start, int old_end, uint8_t(&times)[10]) {
    RescaleTurnTimes(net->timing().sectors, start.longitude, start.latitude, end.longitude, end.latitude,
                     static_cast<uint8_t>(new_start), static_cast<uint8_t>(new_end), static_cast<uint8_t>(old_start),
                     static_cast<uint8_t>(old_end), times);
  };
  // Owned by the main frame, so that it stays in front of it.
  CSegmentDataDlg dialog(net, data_->names(), services, static_cast<QWidget*>(GetGlobalObject(kSlotMainFrame)));
  dialog.show_confirm_all = 0;
  dialog.FindCommonFields(*list);
  dialog.info = list->front();
  // A reference into the document settings: the tab is read before the dialog and stored after it,
  // even when the user cancels.
  uint8_t& tab = data_->route()->doc_settings().dlgPages[3];
  dialog.tab_index = tab;
  const int result = dialog.DoModal();
  tab = dialog.tab_index;
  if (result != kSegmentEditConfirm) return false;
  dialog.ApplyToSelection(*list);
  // The writes follow in the dispatcher; the zone's answers may change.
  zone_matches_.Invalidate();
  return true;
}

// Works only in tool mode 4 with a multiple pick that is not empty. A segment that cannot be read
// or written shows its error and the remaining ones are still processed.
void DocNetEditTopic::SetSelectedSlopes(int code) {
  CNetDB* db = data_->net();
  DocToolTopic& tools = data_->tools();
  const std::vector<PickedSegment>& picked = tools.dispatcher().picked_segments();
  if (db == nullptr || tools.tool_mode() != 4 || !tools.multi_select() || picked.empty()) return;
  // Codes 1 to 3 and their negatives select 6, 10 or 15 with the same sign; another code is taken
  // as the slope itself.
  const int slope = code == -1 ? -6 : code == -2 ? -10 : code == -3 ? -15 : code == 1 ? 6 : code == 2 ? 10
                  : code == 3 ? 15 : code;
  for (const PickedSegment& piece : picked) {
    SegmentRecord r;
    // The record is read again from the network, so the write changes the slope on current data
    // and not on the copy held by the pick.
    if (int rc = db->GetSegment(piece.info.segment.id, &r); rc != 0) {
      ShowDbError(rc);
      continue;
    }
    // Pressing the same key twice removes the slope. For -6 the byte stored is 250; read back as a
    // signed byte it is -6 again, equals the requested slope and becomes 0. A segment with a
    // different slope takes the new one.
    r.slope = static_cast<int8_t>(r.slope) == slope ? 0 : static_cast<uint8_t>(static_cast<int8_t>(slope));
    if (int rc = ModifySegment(*db, r); rc != 0) ShowDbError(rc);
  }
  NetworkEdited();
  CKestrinView* view = tools.current_view();
  // The pieces are invalidated while the pick still exists; cancelling the tool state comes last
  // because this loop reads the picked list.
  for (const PickedSegment& piece : picked) tools.InvalidatePickedPiece(piece, view, false);
  tools.UpdateWindow(view);
  tools.dispatcher().CancelToolState();
}

// ---- segment data viewer -------------------------------------------------------------

CShowSegFrame* DocNetEditTopic::ViewerFor(QWidget* view) {
  QWidget* frame = FrameOf(view);
  if (frame == nullptr || data_->net() == nullptr) return nullptr;
  // The lookup adds a null entry for a new frame. The entry also turns null when Qt destroys the
  // viewer, so both cases lead to a new one being made.
  QPointer<CShowSegFrame>& viewer = viewers_[frame];
  if (viewer.isNull()) viewer = MakeViewer(frame, data_->route()->doc_settings().dlgPages[4]);
  return viewer.data();
}

CShowSegFrame* DocNetEditTopic::MakeViewer(QWidget* frame, uint8_t start_page) {
  auto* made = new CShowSegFrame(data_->net(), data_->names(), frame, start_page);
  // Closing stores the page in the document settings, where ViewerFor finds it for the next
  // viewer, and resets the tools' segment information.
  made->set_on_close([this, made] {
    data_->route()->doc_settings().dlgPages[4] = made->active_page();
    data_->tools().ResetSegmentInfo();
  });
  return made;
}

void DocNetEditTopic::OnLanguageChanged() {
  // A viewer's texts come from the templates it was made of: it is made
  // again, showing what it showed where it stood.
  for (auto& [frame, viewer] : viewers_) {
    if (viewer.isNull()) continue;
    // The old viewer is owned here until the end of the iteration, because TakeOver still reads
    // from it after the map entry already points to its replacement.
    std::unique_ptr<CShowSegFrame> old(viewer.data());
    viewer = MakeViewer(frame, old->active_page());
    viewer->TakeOver(*old);
  }
}

void DocNetEditTopic::OnSegmentRead(const PickedSegment& picked, CKestrinView* view) {
  if (CShowSegFrame* viewer = ViewerFor(view)) viewer->ShowSegment(picked.info);
}

void DocNetEditTopic::OnToolStateCancelled() { HideViewers(); }

// Dismissed viewers keep their map entries, so ViewerFor can use them again as long as they have
// not been destroyed.
void DocNetEditTopic::HideViewers() {
  for (auto& [frame, viewer] : viewers_)
    if (!viewer.isNull()) viewer->Dismiss();
}

// ---- maintenance panel -------------------------------------------------------------------

void DocNetEditTopic::ShowPreviewCircle(QPoint centre, int radius) {
  auto* view = dynamic_cast<CKestrinView*>(UpdateCurrentObjects());
  // preview_view_ becomes null by itself when its view is destroyed, so the circle is erased only
  // on a view that still exists and is not the current one.
  if (preview_view_ && preview_view_ != view) preview_view_->preview_circle().Erase();
  preview_view_ = nullptr;
  if (view == nullptr || !view->map_set_open()) return;
  view->preview_circle().Show(centre, radius);
  preview_view_ = view;
}

// The panel is built once per network and afterwards just shown again. Its callbacks reach the
// document through this object, and OnNetworkClosing drops the panel together with the network it
// was given.
void DocNetEditTopic::OpenMaintenancePanel() {
  CNetDB* net = data_->net();
  if (net == nullptr) return;
  if (!panel_) {
    MaintenanceServices services;
    DocToolTopic& tools = data_->tools();
    // Entries 0 to 2 are pick radii held by the tools, 3 to 5 house number settings and 6 to 8 the
    // colour components, so entry 7 reads civicBkColor[1]. Other entries read as 0. The setter
    // below must keep the same numbering.
    services.get_value = [this, &tools](int entry) -> uint32_t {
      const PickRanges& r = tools.pick_radii().ranges();
      const DocSettings& d = data_->route()->doc_settings();
      switch (entry) {
        case 0: return r.pickRadius;
        case 1: return r.routePickRadius;
        case 2: return r.snapRadius;
        case 3: return d.civicOffset;
        case 4: return d.civicHeight;
        case 5: return d.civicWidth;
        default: return entry >= 6 && entry <= 8 ? d.civicBkColor[static_cast<size_t>(entry - 6)] : 0;
      }
    };
    services.set_value = [this, &tools](int entry, uint32_t value) {
      // The ranges are a copy and take effect only through Configure below, whereas the document
      // settings are a reference and change at once.
      PickRanges r = tools.pick_radii().ranges();
      DocSettings& d = data_->route()->doc_settings();
      // The byte-sized settings keep the low eight bits: 300 would be stored as 44.
      const uint8_t byte = static_cast<uint8_t>(value & 0xFF);
      switch (entry) {
        case 0: r.pickRadius = value; break;
        case 1: r.routePickRadius = value; break;
        case 2: r.snapRadius = value; break;
        case 3: d.civicOffset = byte; break;
        case 4: d.civicHeight = byte; break;
        case 5: d.civicWidth = byte; break;
        default:
          if (entry >= 6 && entry <= 8) d.civicBkColor[static_cast<size_t>(entry - 6)] = byte;
          break;
      }
      if (entry <= 2) {
        const PickRadii& radii = tools.pick_radii();
        // The new ranges are applied with the zoom and scale class already in use, so only the
        // radii change.
        tools.Configure(r, radii.reference_zoom(), radii.scale_class());
      }
    };
    // The value passed in is ignored; the present drawing zoom is set once more.
    services.set_search_radius = [&tools](uint32_t) { tools.SetDrawingZoom(tools.drawing_zoom()); };
    services.mark_modified = [this] { data_->SetModifiedFlag(true); };
    services.network_changed = [this] {
      // A route found before may name segments and nodes that are gone.
      if (data_->HasComputedRoute()) data_->ClearRoute(false);
      NetworkEdited();
      data_->RefreshViews();
    };
    services.route_search = [this] {
      if (DocRouteTopic* route = data_->route()) route->commands().FindRoute(false, false);
    };
    // False means there is no traffic layer; a layer without situations gives true and adds
    // nothing to the list.
    services.traffic_situations = [this](std::vector<TrafficSituationPlace>* out) {
      CTrafficLayer* layer = data_->fleet_topic().traffic_layer();
      if (layer == nullptr) return false;
      const TrafficLayer& traffic = layer->data();
      for (size_t i = 0; i < traffic.situations.size(); ++i) {
        const TrafficEvent& event = traffic.situations[i];
        TrafficSituationPlace place;
        place.name = event.description;
        place.kind = static_cast<uint8_t>(traffic.SituationClass(static_cast<int>(i)));
        // The place of its first message that names a road location.
        for (const TrafficMessage& m : event.messages) {
          // Road codes count from 1 and 0 means no location: code 1 reads locations[0], and a code
          // equal to the table size reads its last entry. An event with no usable code is still
          // listed, without a position being set.
          if (m.road_code == 0 || m.road_code > traffic.locations.size()) continue;
          const GeoPoint at = traffic.locations[m.road_code - 1u].position;
          place.has_position = true;
          place.longitude = at.lon;
          place.latitude = at.lat;
          break;
        }
        out->push_back(std::move(place));
      }
      return true;
    };
    services.go_to = [](GeoPoint at) {
      auto* view = dynamic_cast<CKestrinView*>(UpdateCurrentObjects());
      if (view == nullptr || !view->map_set_open()) return;
      // Half the width and height put the point in the middle of the view.
      view->ScrollToPoint(at.lon, at.lat, view->width() / 2, view->height() / 2, true, false);
    };
    // Node and segment radii (the kind) show alike.
    services.show_circle = [this](int, QPoint centre, int radius) { ShowPreviewCircle(centre, radius); };
    services.export_folder = data_->folders().network;
    panel_ = std::make_unique<CTrapFrame>(net, data_->names(), std::move(services));
  }
  panel_->show();
}

}  // namespace tebin
