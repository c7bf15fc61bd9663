/*
 * Ties a document's route engine to what the user sees: settings, report windows, map views and
 * the rows' place names. Route commands run in commands_ and come back here to draw; DrawRoute
 * paints each view at once, and later passes enter through Draw. A route can drive the paths of
 * other networks, so Draw also asks the driving documents for their items, and RefreshDrivenViews
 * repaints the documents this one drives. These links go through the registry, which AttachEngine
 * sets and DetachEngine must clear before the registry goes away. The highlight's segments and
 * caption are shared with ShowRouteLeg.
 */
#include "app/doc_route_topic.h"

#include <algorithm>
#include <array>
#include <vector>

#include <QApplication>
#include <QPen>
#include <QTimer>

#include "app/current_objects.h"
#include "route/dialogs/route_stats_dlg.h"
#include "app/doc_data.h"
#include "app/doc_overlays.h"
#include "app/frame_shell_topic.h"
#include "app/main_frame.h"
#include "app/doc_tool_topic.h"
#include "route/engine/route_statistics.h"
#include "app/kestrin_app.h"
#include "app/kestrin_doc.h"
#include "route/ui/network_places.h"
#include "route/ui/owned_window.h"
#include "route/ui/report_frame.h"
#include "route/ui/summary_lists.h"
#include "route/draw/reach_drawer.h"
#include "route/draw/route_markers.h"
#include "tebin/core/hooks.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "tebin/gdi/device_context.h"
#include "tebin/ui/commands.h"
#include "tebin/ui/resources.h"
#include "tebin/ui/tutorial_hook.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

// True unless the pass draws a map window other than the active one (one
// behind it, or beside it).
bool DrawsWindowInFront(const MapTransform& transform) {
  // The view is found by the address of its viewport, not by its values. A copied transform, or
  // one that belongs to no map window, matches none and counts as in front.
  const auto* main = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame));
  ChildFrame* active = main != nullptr ? main->ActiveChild() : nullptr;
  for (ChildFrame* child : main != nullptr ? main->Children() : std::vector<ChildFrame*>{}) {
    auto* view = dynamic_cast<CKestrinView*>(child->view());
    if (view != nullptr && &view->viewport() == &transform) return child == active;
  }
  return true;
}

}  // namespace

DocRouteTopic::DocRouteTopic(CDocData* data)
    : data_(data), commands_(this), stop_services_(data), params_services_(data) {}

DocRouteTopic::~DocRouteTopic() { DestroyReportWindows(); }

void DocRouteTopic::Bind(CommandTarget* target) {
  commands_.Bind(target);
  target->OnCommand(kCmdFindRoute, [this] {
    // The path's flags are read after the search because they tell how it ended. If the route text
    // is already on, no show command is sent.
    commands_.FindRoute(true, false);
    // A route or a reachability map found is shown at once: the bands are
    // drawn as a route is.
    if ((path().routeDone() || path().reachDone()) && !commands_.state().routeText) SendShowRouteCommand();
  });
}

// The path keeps the registry pointer, and the handler below holds a copy of it, so DetachEngine
// has to run while the registry still exists.
void DocRouteTopic::AttachEngine(CNetDBList* registry) {
  registry_ = registry;
  CPath& p = path();
  p.SetRegistry(registry);
  p.SetDocumentData(data_);
  // A route driven by another network's route is cleared through that
  // route's document, so its report, route text and ready flag follow.
  p.SetClearRouteHandler([registry](CPath* driver) {
    // Looked up anew at each call instead of keeping a document pointer, so a driver closed in the
    // meantime is simply not found.
    NetworkEntry* entry = registry != nullptr ? registry->FindByPath(driver) : nullptr;
    auto* owner = entry != nullptr ? dynamic_cast<CDocData*>(entry->data) : nullptr;
    if (owner != nullptr && owner->route() != nullptr) {
      owner->route()->commands().ClearRoute(true);
      owner->RefreshViews();
      return;
    }
    // No document owns the driver: only the engine's own stops and results can be cleared.
    driver->ClearStops();
    driver->DropResults(false);
  });
}

// The handler goes first since it holds the registry. With registry_ null, Draw and
// RefreshDrivenViews no longer reach other documents.
void DocRouteTopic::DetachEngine() {
  CPath& p = path();
  p.SetClearRouteHandler(nullptr);
  p.SetRegistry(nullptr);
  registry_ = nullptr;
}

// The order matters: route parameters fill settings_, its vehicles go to the path, and only then
// are both lists renamed. The document's settings follow and are handed to the tool mode, the path
// and the report window, which must therefore exist already to receive them.
void DocRouteTopic::LoadSettings(SettingsWarnings* warnings) {
  CNetDB* net = network();
  if (!net || !data_->document()) return;
  LoadNetParams(net_folder(), &net->timing(), warnings);
  // Starts from the defaults, so a parameter the folder's file lacks doesn't keep the value of the
  // network loaded before.
  settings_ = RouteSettings();
  LoadRouteParams(net_folder(), &settings_, this, warnings);
  path().vehicles() = settings_.vehicles;
  NameProgramVehicles();
  LoadDocSettings(data_->document()->map_set_path(), net_folder(), &doc_, this, &report_settings_, warnings);
  data_->SetToolMode(doc_.toolMode);
  path().SetRouteType(doc_.routeType);
  path().SetPathMemory(doc_.pathMemory);
  // The window is missing if its frame could not be created; the values then just stay in doc_.
  if (report_) {
    report_->SetPlacement(doc_.reportWindow);
    report_->SetEnabledFlags(doc_.reportOptions);
    for (int i = 0; i < 4; ++i) report_->SetParamColumnTitle(i, settings_.ParamText[static_cast<size_t>(i)]);
  }
}

// Gathers the live tool mode, route type and window state into doc_ before writing it. Without a
// report window the placement and options loaded earlier are written back, not lost.
void DocRouteTopic::SaveSettings(bool save_map_set, std::vector<std::string>* unsaved) {
  if (!data_->document()) return;
  doc_.toolMode = data_->tool_mode();
  doc_.routeType = path().routeType();
  if (report_) {
    doc_.reportWindow = report_->Placement();
    doc_.reportOptions = report_->EnabledFlags();
  }
  SaveDocSettings(data_->document()->map_set_path(), net_folder(), doc_, save_map_set, &report_settings_, nullptr,
                  unsaved);
}

// Each window reads its keys from the same section, so their key names must differ. A window that
// was not created is skipped.
void DocRouteTopic::ReportWindowsSettings::LoadReportSettings(const IniFile& map_set, const char* section) {
  if (topic_->report_) topic_->report_->LoadReportSettings(map_set, section);
  if (topic_->reach_summary_) topic_->reach_summary_->LoadSettings(map_set, section);
  if (topic_->second_summary_) topic_->second_summary_->LoadSettings(map_set, section);
}

void DocRouteTopic::ReportWindowsSettings::SaveReportSettings(IniFile* map_set, const char* section) {
  if (topic_->report_) topic_->report_->SaveReportSettings(map_set, section);
  if (topic_->reach_summary_) topic_->reach_summary_->SaveSettings(map_set, section);
  if (topic_->second_summary_) topic_->second_summary_->SaveSettings(map_set, section);
}

// Each window is held by a unique_ptr until its creation succeeds and only then released to its
// member, so one that fails is freed at once. That is why all other code tests the members before
// use.
void DocRouteTopic::CreateReportWindows() {
  DestroyReportWindows();
  QWidget* main = static_cast<QWidget*>(GetGlobalObject(kSlotMainFrame));
  auto report = std::make_unique<CReport>();
  report->SetOwner(this);
  if (report->CreateFrame(main)) report_ = report.release();
  const std::string summary_title = LoadResString(res::kStrSummaryTitle, "Resoconto");
  auto reach = std::make_unique<CTPReport>();
  if (reach->Create(summary_title, main)) {
    MakeOwnedWindow(reach.get(), main);
    reach_summary_ = reach.release();
  }
  auto second = std::make_unique<CPMReport>();
  if (second->Create(summary_title, main)) {
    MakeOwnedWindow(second.get(), main);
    second_summary_ = second.release();
  }
}

void DocRouteTopic::NameProgramVehicles() {
  StringTable italian, english;
  CurrentResources().LoadStrings(&italian, kLanguageItalian);
  CurrentResources().LoadStrings(&english, kLanguageEnglish);
  RenameDefaultVehicles(&settings_.vehicles, {&italian, &english});
  // The path works on its own copy of the vehicles, so both lists are renamed; doing one alone
  // would let dialog and route show different names.
  RenameDefaultVehicles(&path().vehicles(), {&italian, &english});
}

// Replaces the windows so that their texts follow the language, and carries over what the user
// sees: columns, placement, contents, visibility and the chosen row. All of it must be read before
// CreateReportWindows, which deletes the old windows.
void DocRouteTopic::RecreateReportWindows() {
  constexpr const char* kSection = "DB_SETTINGS";
  IniFile kept;  // the windows' own keys, in memory only
  report_settings_.SaveReportSettings(&kept, kSection);
  // Read before ClearAndHide below, which would make both answers false.
  const bool itinerary_filled = report_ && report_->filled();
  const bool itinerary_shown = report_ && report_->isVisible();
  // A row the user chose: chosen again below, its texts in the new language.
  const bool row_chosen = itinerary_filled && report_->view() && !highlight_caption_.empty();
  const uint32_t chosen_row = row_chosen ? report_->view()->selected_row() : 0;
  // The caption is in the old language. While it is empty, a redraw of the highlighted leg writes
  // the chronometer text instead.
  highlight_caption_.clear();
  // Without a window the flags last kept in doc_ serve, as does the placement below.
  std::array<int32_t, kReportColumnCount> flags = report_ ? report_->EnabledFlags() : doc_.reportOptions;
  // Hiding a filled report takes its placement from the window.
  if (report_) report_->ClearAndHide();
  const std::array<int32_t, 5> placement = report_ ? report_->Placement() : doc_.reportWindow;
  std::vector<ReachSummaryRow> reached;
  bool reach_shown = false;
  if (reach_summary_) {
    // A copy, since the rows go away with the old window.
    reached = reach_summary_->items();
    reach_shown = reach_summary_->isVisible();
  }
  const QRect reach_rect = reach_summary_ ? reach_summary_->geometry() : QRect();

  CreateReportWindows();
  if (report_) {
    report_->SetPlacement(placement);
    report_->SetEnabledFlags(flags);
    for (int i = 0; i < 4; ++i) report_->SetParamColumnTitle(i, settings_.ParamText[static_cast<size_t>(i)]);
  }
  // The same routines that write the map set's file also read this copy, so the new windows take
  // over whatever the old ones would have saved.
  report_settings_.LoadReportSettings(kept, kSection);
  // A report that was empty stays empty, and a reachability result has no itinerary to list.
  if (itinerary_filled && !path().reachDone()) commands_.ShowItinerary(itinerary_shown);
  // Comes after the itinerary is filled again, as the row doesn't exist before.
  if (row_chosen && report_ && report_->filled() && report_->view()) report_->view()->SelectRow(chosen_row);
  if (reach_summary_) {
    // The totals' words are the language's: a reachability map on show is
    // summed up again.
    std::vector<ReachSummaryRow> again;
    // The old rows are kept when there is no reachability result to sum up or the summary returns
    // an error.
    if (path().reachDone() && BuildReachSummary(path(), settings_.ZoneLimit, &again) == 0) reached = std::move(again);
    // Set for a hidden window too, so it has its rows when it is opened later.
    reach_summary_->SetItems(std::move(reached));
    if (reach_shown) {
      reach_summary_->setGeometry(reach_rect);
      reach_summary_->show();
    }
  }
}

// Can be called before any window exists, as deleting null does nothing; CreateReportWindows
// relies on that the first time.
void DocRouteTopic::DestroyReportWindows() {
  delete report_.data();
  delete reach_summary_.data();
  delete second_summary_.data();
}

void DocRouteTopic::Draw(gdi::DeviceContext& dc, const MapTransform& transform, bool show) {
  CNetDB* net = network();
  // The own route has first say; the drivers are asked only when it drew nothing.
  if (!net || DrawItemsOf(net, dc, transform, show)) return;
  // Driven by another network's route: the driving documents draw what of
  // theirs lies here. The hop bound keeps a chain that loops from hanging.
  const CPath* driver = path().drivenBy();
  // Climbs from driver to driver: if this path is driven by B and B by C, hop 0 asks B and hop 1
  // asks C. After 16 hops the search gives up.
  for (int hops = 0; driver != nullptr && registry_ != nullptr && hops < 16; ++hops) {
    NetworkEntry* entry = registry_->FindByPath(driver);
    auto* owner = entry != nullptr ? dynamic_cast<CDocData*>(entry->data) : nullptr;
    // Coming back to this document means the chain is a loop, so it ends here without drawing the
    // same items again.
    if (owner == nullptr || owner == data_ || owner->route() == nullptr) return;
    // The driver's route is drawn onto this document's network, with the driver's own state, pens
    // and highlight.
    if (owner->route()->DrawItemsOf(net, dc, transform, false)) return;
    driver = driver->drivenBy();
  }
}

// Sets up the drawers for one pass over net, which is another document's network when Draw asks a
// driver. The result tells Draw whether anything was drawn and so whether to look further. The
// handlers below refer to local objects, so none of them may be called after this method returns.
bool DocRouteTopic::DrawItemsOf(CNetDB* net, gdi::DeviceContext& dc, const MapTransform& transform, bool show) {
  RouteDrawer drawer(&path(), net, &commands_.state());
  const auto& markers = data_->route_markers();
  drawer.SetPictures(StopPictures{&markers[0], &markers[1], &markers[2]});
  drawer.SetRoutePen(data_->overlays().pens().route);
  SegmentPainter* painter = data_->overlays().segment_painter(transform.zoom());
  drawer.SetSegmentPainter(painter);
  // Messages that arise while drawing are collected in messages_; DrawRoute flushes them once its
  // views are done.
  ReachDrawer reach(&path(), net, &settings_, &commands_.state().reachOutlines, &messages_);
  reach.SetPicture(&markers[0]);
  reach.SetSegmentPainter(painter);
  drawer.SetReachabilityDrawer([&reach](gdi::DeviceContext& d, const MapTransform& t) { reach.Draw(d, t); });
  // Asked from inside a drawing pass: the hint opens once the pass is over.
  drawer.SetTutorial([](int message) { QTimer::singleShot(0, qApp, [message] { ShowTutorialHint(message); }); });
  // A highlighted leg stays marked over the route when the view redraws.
  // Its text comes back too: the pass wrote its own over it.
  const bool in_front = DrawsWindowInFront(transform);
  // Several windows may redraw in turn, but only the one in front may write the shared status
  // line.
  drawer.SetWritesStatus(in_front);
  drawer.SetShowLeg([&](int leg, const std::string& chronometer) {
    drawer.DrawRouteLeg(dc, transform, static_cast<uint16_t>(leg), data_->overlays().pens().filter, highlight_first_,
                        highlight_last_);
    if (in_front) SetStatusText(highlight_caption_.empty() ? chronometer : highlight_caption_);
  });
  // show_pass_ carries DrawRoute's wish to passes that reach this method by another way, with show
  // false.
  return drawer.DrawRoute(dc, transform, show || show_pass_);
}

bool DocRouteTopic::network_open() const { return data_->network_open(); }
CNetDB* DocRouteTopic::network() { return data_->net(); }
CPath& DocRouteTopic::path() { return data_->path(); }

std::string DocRouteTopic::net_folder() const { return data_->folders().network; }
int DocRouteTopic::tool_mode() const { return data_->tool_mode(); }
void DocRouteTopic::SetToolMode(int mode) { data_->SetToolMode(mode); }
bool DocRouteTopic::tutorial_mode() const { return data_->tools().tutorial_mode(); }
void DocRouteTopic::ShowTutorial(int message) { data_->tools().ShowTutorial(message); }
void DocRouteTopic::Beep() { QApplication::beep(); }
void DocRouteTopic::ShowLegend() { data_->ShowLegend(); }

FrameWindow* DocRouteTopic::reach_summary() { return reach_summary_.data(); }
FrameWindow* DocRouteTopic::second_summary() { return second_summary_.data(); }

void DocRouteTopic::SetReachSummaryRows(std::vector<ReachSummaryRow> rows) {
  if (reach_summary_) reach_summary_->SetItems(std::move(rows));
}

void DocRouteTopic::SetModified() {
  if (data_->document()) data_->document()->SetModifiedFlag(true);
}

// Driven documents show a part of this route too, so they follow each refresh.
void DocRouteTopic::RefreshViews() {
  data_->RefreshViews();
  RefreshDrivenViews();
}

void DocRouteTopic::InvalidateMapBitmap() {
  if (auto* view = dynamic_cast<CKestrinView*>(UpdateCurrentObjects())) view->InvalidateMapBitmap();
}

// Walks up from the focused widget to the first map view and redraws that alone. If there is none,
// the focused window is repainted, and without any focus all views are refreshed.
void DocRouteTopic::InvalidateFocusWindow() {
  QWidget* focus = QApplication::focusWidget();
  for (QWidget* w = focus; w != nullptr; w = w->parentWidget()) {
    // A map view draws its picture again; another window only repaints.
    if (auto* view = dynamic_cast<CKestrinView*>(w)) {
      view->Invalidate();
      return;
    }
  }
  if (focus != nullptr) focus->window()->update();
  else RefreshViews();
}

void DocRouteTopic::InvalidateMainWindow() {
  if (auto* main = static_cast<QWidget*>(GetGlobalObject(kSlotMainFrame))) main->update();
  RefreshViews();
}

void DocRouteTopic::SendShowRouteCommand() {
  // Has to run before the drawing, which reads the state it leaves in commands_.
  commands_.ShowNextRoute();
  DrawRoute(true);
}

// Runs in three steps: draw into each view with an open map set, refresh the driven documents,
// then flush the messages.
void DocRouteTopic::DrawRoute(bool show) {
  // Drawn at once into every view, as the command expects (the show pass
  // writes the chronometer text). Later passes follow the route text flag,
  // so a route cleared meanwhile is not shown again.
  show_pass_ = show || commands_.state().routeText;
  data_->BeginDrawTargets(nullptr, nullptr);
  while (ViewDC* target = data_->NextDrawTarget()) {
    auto* view = static_cast<CKestrinView*>(target->view);
    if (!view->map_set_open()) continue;
    // The kept picture doesn't hold the new route, so it is dropped before the view is drawn.
    view->InvalidateMapBitmap();
    Draw(*target->dc, view->viewport(), show);
    view->RefreshScreen();
  }
  // Lowered before the driven views refresh: their passes come back into DrawItemsOf here and
  // should follow the route text flag alone.
  show_pass_ = false;
  RefreshDrivenViews();
  messages_.Flush();
}

// Refreshes the documents driven now and those driven last time, each once. If the last were 3 and
// 5 and now it is 5 and 7, then 3, 5 and 7 are refreshed and 5 and 7 are kept for the next call.
void DocRouteTopic::RefreshDrivenViews() {
  std::vector<uint16_t> driven;
  // A network counts only while its path names this one as its driver; the own path is left out.
  for (const NetworkRef& ref : path().networks())
    if (ref.path != nullptr && ref.path != &path() && ref.path->drivenBy() == &path()) driven.push_back(ref.id);
  // Those it drove when last drawn lose their stretch of a cleared route.
  std::vector<uint16_t> shown = std::move(driven_networks_);
  shown.insert(shown.end(), driven.begin(), driven.end());
  // Sorted because unique drops only neighbours that are equal.
  std::sort(shown.begin(), shown.end());
  shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
  for (const uint16_t id : shown) {
    // Ids are kept, not pointers, so a network closed since the last drawing is just not found.
    NetworkEntry* entry = registry_ != nullptr ? registry_->FindByNetworkId(id) : nullptr;
    auto* owner = entry != nullptr ? dynamic_cast<CDocData*>(entry->data) : nullptr;
    if (owner != nullptr && owner != data_) owner->RefreshViews();
  }
  driven_networks_ = std::move(driven);
}

void DocRouteTopic::RedrawRouteStops() { data_->RefreshViews(); }

void DocRouteTopic::CenterViewOnStop(const RouteStop& stop) {
  auto* view = dynamic_cast<CKestrinView*>(UpdateCurrentObjects());
  CNetDB* net = network();
  GeoPoint position;
  // Without a current map view, a network or a position for the stop, the view stays where it is.
  if (!view || !net || !StopPosition(*net, stop, &position)) return;
  view->InvalidateMapBitmap();
  view->ScrollToPoint(position.lon, position.lat, -1, -1, true, true);
}

// stepNetwork is an index into the path's network list, not a network id. An index past the list,
// or an entry without a network, falls back to the document's own.
CNetDB* DocRouteTopic::RowNetwork(const RouteStep& row) {
  const auto& networks = path().networks();
  if (row.stepNetwork < networks.size() && networks[row.stepNetwork].net) return networks[row.stepNetwork].net;
  return network();
}

RowPlaces DocRouteTopic::GetRowPlaces(const RouteStep& row) {
  CNetDB* net = RowNetwork(row);
  // The document's namer fits only its own network, so it is used again just for rows of that one.
  // For others a namer is built for the call, with this document's road types.
  if (!net || !net->is_open()) return {};
  // Rows of another network are named through a namer of that network.
  if (net == network() && data_->names()) return ResolveRowPlaces(*net, *data_->names(), row);
  ElementNames names(*net, data_->road_types());
  return ResolveRowPlaces(*net, names, row);
}

// Names the street of the segment held in stepTurn, choosing the namer as GetRowPlaces does.
std::string DocRouteTopic::GetCrossStreetName(const RouteStep& row) {
  CNetDB* net = RowNetwork(row);
  if (!net || !net->is_open()) return {};
  if (net == network() && data_->names()) return SegmentStreetName(*net, *data_->names(), row.stepTurn);
  ElementNames names(*net, data_->road_types());
  return SegmentStreetName(*net, names, row.stepTurn);
}

void DocRouteTopic::ShowRouteStatistics() {
  // Without a finished route there is nothing to count, and no dialog opens.
  if (!path().routeDone()) return;
  const auto levels = RouteStatistics(path());
  CRouteStatsDlg dialog(static_cast<QWidget*>(GetGlobalObject(kSlotMainFrame)), static_cast<uint8_t>(levels.size()));
  const ScalePens& pens = data_->overlays().pens();
  // The dialog sized its arrays for the levels: fill them in place.
  for (size_t i = 0; i < levels.size(); ++i) {
    dialog.lengths[i] = levels[i].metres;
    dialog.times[i] = levels[i].seconds;
    dialog.costs[i] = levels[i].cost;
    // Each level's line gets the colour of the map's pen for it, so the pens must cover as many
    // levels as the statistics return.
    const gdi::COLORREF c = pens.levels[i].color();
    // A pen width of 0 is raised to 1, while 3 stays 3.
    dialog.pens[i] = QPen(QColor(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)),
                          std::max(1, pens.levels[i].GetLogPen().width));
  }
  // Capturing this is enough, as the dialog lives only until this method returns.
  dialog.show_legend = [this] { data_->ShowLegend(); };
  dialog.DoModal();
}

// Without a network no id is valid, and the same goes for zones below.
bool DocRouteTopic::IsValidStreetId(uint32_t street_id) const {
  CNetDB* net = data_->net();
  return net && net->IsValidStreetId(street_id);
}

bool DocRouteTopic::IsValidZoneRef(uint32_t zone) const {
  CNetDB* net = data_->net();
  return net && net->IsValidZoneRef(zone);
}

// The lateral bar's itinerary scroll bar follows the report's selection.
void DocRouteTopic::SetRouteScrollBar(int range_max, int position) {
  if (auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame))) {
    // The range is set before the position, so that the position is measured against the new
    // range.
    frame->SetRouteScrollRange(0, range_max);
    frame->SetRouteScrollPos(position);
  }
}

}  // namespace tebin
