/*
 * Opens the network of a map-set document, keeps it alongside its catalogs, route, tools and
 * overlays while views are open, and takes it down again. Open prepares folders, markers and
 * budgets first, then opens the network, registers it with the application and tells the topics
 * last; Close undoes this roughly in reverse. In between, the same object answers menu and dialog
 * requests and hands out drawing targets view by view. The drawing pass and the view scan share
 * one cursor, so only one of them can run at a time.
 */
#include "app/doc_data.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <QApplication>

#include "app/current_objects.h"
#include "app/doc_catalog_topic.h"
#include "app/doc_fleet_topic.h"
#include "app/doc_gis_topic.h"
#include "app/doc_names_topic.h"
#include "app/doc_netedit_topic.h"
#include "app/doc_overlays.h"
#include "app/doc_route_topic.h"
#include "app/doc_tool_topic.h"
#include "app/frame_server_topic.h"
#include "app/main_frame.h"
#include "route/engine/doc_settings.h"
#include "rastermap/image/dib.h"
#include "rastermap/image/image_renderers.h"
#include "app/kestrin_app.h"
#include "app/kestrin_doc.h"
#include "tebin/core/path_text.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/core/string_table.h"
#include "tebin/gdi/device_context.h"
#include "tebin/ui/document.h"
#include "tebin/ui/menus.h"
#include "view/styles/road_style_dlg.h"
#include "view/tools/legend_dlg.h"
#include "netedit/ui/db_info_dlg.h"
#include "view/ui/kestrin_view.h"
#include "foundation/util/text_utils.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/string_ids_shown.h"

namespace tebin {
namespace {


// String numbers of the road types' full names and abbreviations, by index.
constexpr uint32_t kStreetNameIds[kRoadTypeCount] = {
    res::kStrRoadVia, res::kStrRoadGalleria, res::kStrRoadViale, res::kStrRoadCorso, res::kStrRoadLargo, res::kStrRoadPiazza, res::kStrRoadPiazzale, res::kStrRoadCavalcavia, res::kStrRoadSvincolo, res::kStrRoadAutostrada, res::kStrRoadVicolo, res::kStrRoadVicoloChiuso, res::kStrRoadViaPrivata, res::kStrRoadPiazzetta, res::kStrRoadForo,
    res::kStrRoadStrada, res::kStrRoadStradaComunale, res::kStrRoadStradaProvinciale, res::kStrRoadStradaStatale, res::kStrRoadStradaInterstatale, res::kStrRoadTangenziale, res::kStrRoadBastioni, res::kStrRoadPassaggio, res::kStrRoadPorta, res::kStrRoadStradaPedonale, res::kStrRoadVialone, res::kStrRoadPonte, res::kStrRoadLungo, res::kStrRoadBarriera, res::kStrRoadAutostradaConPedaggio,
    res::kStrRoadPasseggiata, res::kStrRoadStazione, res::kStrRoadViadotto, res::kStrRoadStradaPrivata, res::kStrRoadShortRampa, res::kStrRoadShortSalita, res::kStrRoadCirconvallazione, res::kStrRoadParco, res::kStrRoadRiva, res::kStrRoadScale, res::kStrRoadScalea, res::kStrRoadClivio, res::kStrRoadShortBorgo, res::kStrRoadShortBorghetto};
// Index 0 has no abbreviation.
constexpr uint32_t kStreetAbbreviationIds[kRoadTypeCount] = {
    0,     res::kStrRoadShortGall, res::kStrRoadShortV, res::kStrRoadShortCorso, res::kStrRoadShortLargo, res::kStrRoadShortPZa, res::kStrRoadShortPZale, res::kStrRoadShortCavalcavia, res::kStrRoadShortSvincolo, res::kStrRoadShortAutostr, res::kStrRoadShortVic, res::kStrRoadShortVicChiuso, res::kStrRoadShortVPrivata, res::kStrRoadShortPZetta, res::kStrRoadShortForo,
    res::kStrRoadShortStr, res::kStrRoadShortStrComunale, res::kStrRoadShortStrProvinc, res::kStrRoadShortStrStatale, res::kStrRoadShortStrInterst, res::kStrRoadShortTangenz, res::kStrRoadShortBastioni, res::kStrRoadShortPass, res::kStrRoadShortPorta, res::kStrRoadShortStrPedonale, res::kStrRoadShortVLone, res::kStrRoadShortPonte, res::kStrRoadShortLungo, res::kStrRoadShortBarriera, res::kStrRoadShortAutostrConPedaggio,
    res::kStrRoadShortPasseggiata, res::kStrRoadShortStazione, res::kStrRoadShortViadotto, res::kStrRoadShortStrPrivata, res::kStrRoadRampa, res::kStrRoadSalita, res::kStrRoadShortCirconv, res::kStrRoadShortParco, res::kStrRoadShortRiva, res::kStrRoadShortScale, res::kStrRoadShortScalea, res::kStrRoadShortClivio, res::kStrRoadBorgo, res::kStrRoadBorghetto};

// One picture used as a route marker: the file name is tried in the document's image folder first,
// and the resource number is used when that file is missing or gives no picture.
struct MarkerSource {
  const char* file;
  int resource;
};
// The order matters: LoadRouteMarkers uses the same index here and in markers_, so a reordered row
// changes which marker gets which picture.
constexpr MarkerSource kMarkerSources[4] = {
    {"startpoi.bmp", 2015}, {"midpoint.bmp", 2014}, {"endpoint.bmp", 2017}, {"tpstartp.bmp", 2107}};

std::string FormatCannotCreate(const std::string& folder) {
  return FillPlaceholders(LoadResString(res::kStrCannotCreateFolder), {PathForText(folder)});
}

// Makes `folder` (no trailing '/') unless it exists; true when it is there.
bool EnsureFolder(const std::string& folder) {
  Env* env = Env::Default();
  // A folder that already exists counts as success, so CreateDir is tried only when nothing usable
  // is there.
  return env->IsDirectory(folder) || env->CreateDir(folder);
}

// True when a file can be made in `folder`: tried, since permission bits
// say nothing of a read-only medium and nothing to root.
bool CanWriteIn(const std::string& folder) {
  Env* env = Env::Default();
  // A name of its own, as every scratch file's: another account's file or
  // link at a fixed name can neither block the probe nor be followed by it.
  std::string probe;
  // The trailing slash puts the scratch file inside the folder rather than next to it. The name
  // actually chosen comes back in probe, and that is the file removed below.
  if (!env->CreateScratchBeside(WithTrailingSlash(folder) + "write.probe~", &probe)) return false;
  env->RemoveFile(probe);
  return true;
}

// A work folder the network can use: there (made if need be), the person's
// own and writable. Another account's folder, or its link to one, is never
// trusted with the network's staged files and backups.
bool EnsureWorkFolder(const std::string& folder) {
  // The order of the tests matters: ownership can be asked only once the folder exists, and the
  // write probe comes last so that no file is made in a folder that belongs to someone else.
  return EnsureFolder(folder) && Env::Default()->IsOwnDirectory(folder) && CanWriteIn(folder);
}

}  // namespace

// Turns a result of opening the network into a pair: the string to show and the result the
// document returns. A string id of 0 means there is nothing to say, and NetOpenMessage relies on
// that.
NetOpenOutcome MapNetOpenCode(int code) {
  switch (code) {
    case DBERR_OK: return {0, kDocOpenOk};
    case DBERR_ALREADY_OPEN: return {res::kStrMapRoadNetworkAlready, kDocOpenAlreadyOpen};
    case DBERR_NOT_FOUND: return {res::kStrFileNotFound, kDocOpenNotFound};
    case DBERR_READ: return {res::kStrGisReadError, kDocOpenReadError};
    case DBERR_NO_MEMORY: return {res::kStrNoMemory, kDocOpenNoMemory};
    case DBERR_OLD_VERSION: return {res::kStrDatabaseBelongsEarlierVersions, kDocOpenOldVersion};
    case DBERR_BAD_TEMP_FOLDER: return {res::kStrNetworkTempFolderTaken, kDocOpenNetworkFailed};
    // At open only a work folder is written.
    case DBERR_WRITE: return {res::kStrCannotCreateFolder, kDocOpenNoFolder};
    // Several codes share kDocOpenNetworkFailed as their result; for codes not listed above, the
    // message carries the number itself, which NetOpenMessage fills in.
    default: return {res::kStrNetworkOpenFailed, kDocOpenNetworkFailed};
  }
}

// Builds the text for a failed open in one of three shapes, chosen by string id: filled with the
// temporary folder, filled with code and path, or the plain string with the path on a second line.
// A successful code gives an empty text.
std::string NetOpenMessage(int code, const DocFolders& folders, const std::string& file) {
  const uint32_t id = MapNetOpenCode(code).string_id;
  if (id == 0) return {};
  // Folders are shown as the document names them, without the last slash.
  auto shown = [](std::string folder) {
    // The size test keeps the root folder "/" from becoming an empty name; "/maps/net/" is shown
    // as "/maps/net".
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return PathForText(folder);
  };
  const std::string text = LoadResString(id);
  // The file that failed where the network knows it, else its folder.
  const std::string network = file.empty() ? shown(folders.network) : PathForText(file);
  // These two strings concern the work folder, not the network, so they name folders.temp, which
  // may already be the fallback chosen by PrepareWorkFolders.
  if (id == res::kStrNetworkTempFolderTaken || id == res::kStrCannotCreateFolder)
    return FillPlaceholders(text, {shown(folders.temp)});
  if (id == res::kStrNetworkOpenFailed) return FillPlaceholders(text, {std::to_string(code), network});
  return text + "\n" + network;
}

RoadTypeNames LoadRoadTypeNames() {
  RoadTypeNames types;
  for (size_t i = 0; i < kRoadTypeCount; ++i) {
    types.full[i] = LoadResString(kStreetNameIds[i]);
    // Number 0 marks a type without an abbreviation; its entry keeps the default value instead of
    // loading string 0.
    if (kStreetAbbreviationIds[i]) types.abbreviation[i] = LoadResString(kStreetAbbreviationIds[i]);
  }
  return types;
}

// Chooses the Temp and Backup folders, preferring those inside the network folder and falling back
// to the document's temporary folder. With a network in "/maps/net" and document_temp "/work", an
// unusable "/maps/net/Backup" is replaced by "/work/Backup". The folders structure is written only
// when both are usable; on failure it is untouched and failed names the folder to report.
bool PrepareWorkFolders(const std::string& network_folder, const std::string& document_temp, DocFolders* folders,
                        std::string* failed) {
  const std::string base = WithTrailingSlash(network_folder);
  std::string temp = base + "Temp";
  std::string backup = base + "Backup";
  const struct {
    std::string* folder;
    const char* fallback_name;
  } steps[] = {{&temp, "Temp"}, {&backup, "Backup"}};
  // Each folder falls back on its own, so Temp may stay in the network folder while Backup moves
  // elsewhere. Writing through step.folder changes the local temp or backup.
  for (const auto& step : steps) {
    if (EnsureWorkFolder(*step.folder)) continue;
    const std::string fallback = document_temp.empty() ? std::string() : document_temp + "/" + step.fallback_name;
    // Without a document temporary folder there is no second choice, so the first choice is the
    // one reported; otherwise the report names the fallback, the last one tried.
    if (fallback.empty() || !EnsureWorkFolder(fallback)) {
      *failed = fallback.empty() ? *step.folder : fallback;
      return false;
    }
    *step.folder = fallback;
  }
  folders->temp = WithTrailingSlash(temp);
  folders->backup = WithTrailingSlash(backup);
  failed->clear();
  return true;
}

// The topics receive this while the object is still being built, so their constructors must not
// count on members initialised later. The topics_ array holds plain pointers to objects owned by
// the other members and has to be initialised after them.
CDocData::CDocData()
    : road_types_(LoadRoadTypeNames()),
      route_(std::make_unique<DocRouteTopic>(this)),
      overlays_(std::make_unique<DocOverlays>(this)),
      tools_(std::make_unique<DocToolTopic>(this)),
      catalog_topic_(std::make_unique<DocCatalogTopic>(this)),
      names_topic_(std::make_unique<DocNamesTopic>(this)),
      netedit_topic_(std::make_unique<DocNetEditTopic>(this)),
      gis_topic_(std::make_unique<DocGisTopic>(this)),
      fleet_topic_(std::make_unique<DocFleetTopic>(this)),
      topics_{catalog_topic_.get(), names_topic_.get(), netedit_topic_.get(), gis_topic_.get(), fleet_topic_.get()} {}

bool CDocData::multi_select() const { return route_ && route_->doc_settings().multiSelect != 0; }

bool CDocData::route_has_stops() const { return route_ && route_->commands().state().routeReady; }

// The zoom is kept here too because ShowLegend prepares its pens for it.
void CDocData::SetDrawingZoom(double zoom) {
  drawing_zoom_ = zoom;
  tools_->SetDrawingZoom(zoom);
}

void CDocData::CompleteHyperlink(const HyperLinkEnd& other_end) {
  // This network's end first: the link belongs to the network that holds it.
  const HyperLink link{tools_->dispatcher().pending_link_end(), other_end};
  if (net_.is_open()) net_.AddHyperLink(link);
  // The pending end is read into the link before this call wipes it, and it is wiped even if no
  // network was open to take the link.
  tools_->dispatcher().ClearPendingLinkEnd();
  RefreshViews();
}

// The body runs before any member is destroyed, so Close can still use the route, the topics and
// the catalogs.
CDocData::~CDocData() { Close(); }

// Returns kDocOpenOk or the reason for stopping. network_open_ is set only after the network,
// catalogs and registration are dealt with, so an early return leaves it as it was.
int CDocData::Open(CKestrinDoc* document, FolderLock network_lock) {
  document_ = document;
  folders_.network = WithTrailingSlash(document->GetNetFolder());
  folders_.catalog = WithTrailingSlash(document->GetCatalogFolder(0).value_or(""));
  folders_.image = WithTrailingSlash(document->GetImageFolder(0).value_or(""));
  // The thematic archive sits beside the network folder.
  std::string net_no_slash = document->GetNetFolder();
  folders_.thematic = FolderOf(net_no_slash) + "GIS";

  std::string failed;
  // This comes before anything is opened because net_.Open below is given the temporary and backup
  // folders.
  if (!PrepareWorkFolders(document->GetNetFolder(), document->GetTempFolder(), &folders_, &failed)) {
    ShowMessageBox(FormatCannotCreate(failed), MB_OK | MB_ICONHAND);
    return kDocOpenNoFolder;
  }
  EnsureFolder(folders_.thematic);  // a failure only leaves the archive out

  // Lives until Open returns, so it covers the early returns as well as the whole loading.
  BusyScope busy(LoadResString(res::kStrActivatingNetwork));
  LoadRouteMarkers();
  // The budgets must be read before net_.Open, which takes both arrays; the trace level and its
  // sink are likewise set on the network before it opens.
  ReadTableBudgets();
  ReadTraceLevel();

  net_.SetProfilePath(ApplicationProfilePath());
  // Opening (with the indexes it may rebuild), saving and rebuilding indexes
  // report their phases and steps in the status bar.
  net_.SetProgressCallbacks({[](const std::string& text) { SetStatusText(text); },
                             [](int32_t range, const std::string& text) { ShowStatusProgress(range, text); },
                             [](int32_t position, const std::string& text) { StepStatusProgress(position, text); },
                             [] { HideStatusProgress(); }});
  // Reads of the network that failed without the person's say (a question
  // about a damaged file was pending) may succeed now: draw again.
  net_.file_failures().SetReadAgain([this] { RefreshViews(); });
  const int code =
      net_.Open(folders_.network, folders_.temp, folders_.backup, budget_min_, budget_max_, std::move(network_lock));
  if (code != DBERR_OK) {
    // Held, and by none of this program's networks: another program has
    // the network although the document's check found it free.
    CKestrinApp* app = CKestrinApp::instance();
    // The application's own list decides between the two cases. If it holds this folder, the
    // person is told the network is already open; if not, or with no application object, no
    // message appears here and the caller gets a result of its own.
    if (code == DBERR_ALREADY_OPEN && !(app && app->networks().FindByFolder(folders_.network)))
      return kDocOpenHeldElsewhere;
    ShowMessageBox(NetOpenMessage(code, folders_, net_.open_failed_file()), MB_OK | MB_ICONHAND);
    return MapNetOpenCode(code).result;
  }

  // ElementNames is built on the open network and the road type names, so it is made after the
  // open succeeds and dropped in Close before the network closes.
  names_ = std::make_unique<ElementNames>(net_, road_types_);
  catalog_topic_->OnNetworkChanged();
  path_.AttachNetwork(&net_);
  path_.SetStatusCallback([](const std::string& text) { SetStatusText(text); });
  // The result of opening the catalogs goes to the catalog topic and does not stop the network
  // from opening.
  catalog_topic_->OnCatalogSetOpened(catalogs_.Open(folders_.catalog, folders_.temp, folders_.backup));

  // The entry starts with slot 0 and is a member because its address is handed to the registry.
  // After registration the slot is looked up again by the network's address, and that value wins;
  // Close needs it to unregister.
  registry_entry_ = NetworkEntry{0, document, this, &net_, &path_};
  if (CKestrinApp* app = CKestrinApp::instance()) {
    if (app->networks().Register(&registry_entry_)) {
      registered_ = true;
      slot_id_ = registry_entry_.slot_id;
      for (const NetworkEntry& e : app->networks().entries())
        if (e.net == &net_) slot_id_ = e.slot_id;
    }
    route_->AttachEngine(&app->networks());
  }
  overlays_->LoadStyles(folders_.network);
  route_->CreateReportWindows();
  network_open_ = 1;
  SettingsWarnings warnings;
  // The settings must be loaded before tools_->Configure below, which takes its pick and snap
  // radii from them. Warnings are shown but do not make the open fail.
  route_->LoadSettings(&warnings);
  if (!warnings.empty()) ShowMessageBox(warnings.Text(), MB_OK | MB_ICONEXCLAMATION);

  tool_mode_ = ToolModeAfterOpen(tool_mode_);
  const DocSettings& settings = route_->doc_settings();
  // Without any scale in the map set, 10000 serves as the reference; otherwise it is derived from
  // the first scale.
  tools_->Configure(PickRanges{settings.pickRadius, settings.routePickRadius, settings.snapRadius},
                    document->map().scales().empty() ? 10000.0 : ReferenceScaleFor(document->map().scales().front()),
                    net_.header().Scala);
  if (path_.routeType() == 4) path_.SetRouteType(0);
  // Rebuilt indexes are a change the person did not make by hand, so the document is marked
  // modified.
  if (net_.indexes_rebuilt()) document->SetModifiedFlag(true);

  const auto& rect = net_.header();
  // Timer 1 of the view drives its selection-frame animation.
  for (View* v : document->views())
    if (auto* view = dynamic_cast<CKestrinView*>(v)) view->SetTimer(1, 60000);

  // The sum is taken in 64 bits because two large 32-bit coordinates can overflow: 1500000000 +
  // 1700000000 is 3200000000, above the limit of 2147483647, while the half, 1600000000, fits
  // again.
  network_centre_ = GeoPoint{static_cast<int32_t>((static_cast<int64_t>(rect.X1) + rect.X2) / 2),
                             static_cast<int32_t>((static_cast<int64_t>(rect.Y1) + rect.Y2) / 2)};
  // The topics are told last, when names, catalogs, settings, tools and the centre are all in
  // place.
  for (DocTopic* topic : topics_) topic->OnNetworkOpened();
  return kDocOpenOk;
}

// Takes down what Open built. Topics hear of it while the network is still open, the route is
// cleared while the engine is still attached and the network registered, and only then do the
// network and catalogs close. The tests on state let it run after a failed or partial Open.
void CDocData::Close() {
  if (net_.is_open())
    for (DocTopic* topic : topics_) topic->OnNetworkClosing();
  // Clearing tells the routes of other networks this one drives.
  if (network_open_ || registered_) route_->commands().ClearRoute(false);
  if (registered_) {
    if (CKestrinApp* app = CKestrinApp::instance()) app->networks().Unregister(slot_id_);
    registered_ = false;
  }
  route_->DetachEngine();
  // The names go before the network they were built on, and the catalog topic is told at once so
  // that it does not go on using them.
  names_.reset();
  catalog_topic_->OnNetworkChanged();
  if (net_.is_open()) net_.Close();
  // Elements changed since Cataloghi > Salva are kept now; a failure is
  // told as that command tells it (an unchanged set has nothing to lose).
  const bool catalogs_changed = catalogs_.has_unsaved_changes();
  // The changed flag is taken before Save, since saving may reset it. The tables are closed
  // whether or not the save worked.
  if (const int rc = catalogs_.Save(); rc != kCatalogOk && catalogs_changed) tebin::ShowDbError(rc);
  catalogs_.CloseTables();
  for (auto& marker : markers_) marker.Release();
  network_open_ = 0;
}

// Ends the work of the document when its last view goes: conversation, thematic project, element
// tool, route, settings and report windows. Does nothing while another view stays open; what could
// not be saved is passed on through unsaved.
void CDocData::OnLastViewClosing(std::vector<std::string>* unsaved) {
  if (!network_open_ || !document_) return;
  // A view whose frame is already closing keeps nothing open.
  int views = 0;
  for (View* v : document_->views()) {
    auto* frame = v ? dynamic_cast<ChildFrame*>(v->parent_frame()) : nullptr;
    // A view whose parent is not a ChildFrame counts as open, since nothing shows that it is
    // closing.
    if (v && !(frame && frame->closing())) ++views;
  }
  // One is allowed because the view now closing may still be counted, if its frame is not yet
  // marked as closing.
  if (views > 1) return;
  if (auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame))) frame->server().EndConversationOf(this);
  gis_topic_->project().Reset();
  tools_->switcher().CancelElementTool();
  if (route_) {
    route_->commands().ClearRoute(true);
    route_->SaveSettings(document_->config().save_params_on_exit != 0, unsaved);
  }
  element_selection_.Clear();
  if (route_) route_->DestroyReportWindows();
  // Only the flag drops here; the network object stays open and registered. Close therefore also
  // tests registered_ before clearing the route.
  network_open_ = 0;
}

void CDocData::OnViewActivated(View* view) {
  // The itinerary's scroll bar and the route text follow the active set.
  if (!route_ || !path_.routeDone()) return;
  if (CReport* report = route_->itinerary_report()) report->UpdateScrollBar();
  const RouteViewState& state = route_->commands().state();
  if (state.routeText) SetStatusText(state.chronometer);
}

void CDocData::SetModifiedFlag(bool modified) {
  if (document_) document_->SetModifiedFlag(modified);
}

// Looks at routeText, while route_has_stops looks at routeReady, so the two answers can differ.
bool CDocData::HasComputedRoute() { return route_ && route_->commands().state().routeText; }

void CDocData::ClearRoute(bool hide_itinerary) {
  if (route_) route_->commands().ClearRoute(hide_itinerary);
}

void CDocData::EditNetworkColours() {
  if (!document_) return;
  // The dialog works on the overlay's own styles. After OK the pens made from the old styles must
  // be invalidated before the views redraw, or the old colours could be used again.
  CRoadStyleDlg dialog(&overlays_->styles(), folders_.network, document_->map_set_path());
  if (dialog.DoModal() != IDOK) return;
  overlays_->InvalidatePens();
  RefreshViews();
}

void CDocData::ShowLegend() {
  std::array<const gdi::Pen*, kLegendRows> pens{};
  // The pens are prepared for the current zoom, or for 10000 while none has been set. The dialog
  // gets pointers into the overlay's pens, so these must stay in place until it closes.
  overlays_->PreparePens(drawing_zoom_ > 0 ? drawing_zoom_ : 10000.0);
  for (size_t i = 0; i < pens.size(); ++i) pens[i] = &overlays_->pens().levels[i];
  // A dialog that asks for the legend (the segment editor, the network
  // options, the route statistics) owns it: a window manager then keeps that
  // dialog in view under the legend, not under the main frame.
  QWidget* owner = QApplication::activeModalWidget();
  if (owner == nullptr) owner = static_cast<QWidget*>(GetGlobalObject(kSlotMainFrame));
  CLegendDlg dialog(owner, kLegendRows, pens);
  dialog.DoModal();
}

void CDocData::ShowDatabaseInfo() {
  if (!net_.is_open()) return;
  const size_t slots = catalogs_.records().size();
  // Counts the used catalog slots: 12 slots with 5 free give 7. The comparison guards the unsigned
  // subtraction, which would otherwise wrap to a huge number if more were free than present.
  const uint16_t catalogs = static_cast<uint16_t>(slots > catalogs_.free_slots() ? slots - catalogs_.free_slots() : 0);
  CDbInfoDlg dialog(DbInfoFromNetwork(net_, catalogs), static_cast<QWidget*>(GetGlobalObject(kSlotMainFrame)));
  dialog.DoModal();
}

void CDocData::LoadRouteMarkers() {
  for (size_t i = 0; i < markers_.size(); ++i) {
    CTransparentPicture& marker = markers_[i];
    // Releasing first lets the markers be loaded again on a later Open.
    marker.Release();
    const std::string file = ResolvePath(folders_.image + kMarkerSources[i].file);
    Palette palette;
    PackedDib dib;
    // The resource is tried whenever dib is still empty, so it covers an unreadable file as well
    // as a missing one. If both fail the marker stays empty and gets no transparency.
    if (Env::Default()->FileExists(file)) dib = CDib().LoadImageFile(file, &palette, false);
    if (dib.empty())
      if (ImageRenderers* renderers = GetImageRenderers()) dib = renderers->LoadBitmapResource(kMarkerSources[i].resource);
    marker.dib = std::move(dib);
    marker.palette = std::move(palette);
    // The pictures stand on the map: their magenta background lets it show.
    constexpr PaletteEntry kMagenta{255, 0, 255, 0};
    if (!marker.dib.empty()) CDib::SetPictureTransparency(&marker, &kMagenta, 1);
  }
}

void CDocData::ReadTableBudgets() {
  IniFile ini(document_->map_set_path());
  ini.Load();
  // One index serves the key, the minimum and the maximum, so all three follow the same order of
  // table kinds.
  for (size_t i = 0; i < kNetKinds; ++i)
    ReadTableMemory(ini, kTableMemoryKeys[i], kTableMemoryDefault, &budget_min_[i], &budget_max_[i]);
}

void CDocData::ReadTraceLevel() {
  int level = 0;
  const std::string text = ReadProfileString(document_->map_set_path(), "DB_SETTINGS", "TraceLevel", "0");
  // Text that does not start with a number counts as level 0.
  if (std::sscanf(text.c_str(), "%d", &level) != 1) level = 0;
  // Clamping comes before the narrowing to 8 bits: 300 becomes 255, where a bare cast would give
  // 44, and -5 becomes 0.
  trace_level_ = static_cast<uint8_t>(std::clamp(level, 0, 255));
  net_.SetTraceLevel(trace_level_);
  net_.SetTraceSink([](const std::string& text) { ShowMessageBox(text, MB_OK | MB_ICONINFORMATION); });
  if (trace_level_ > 1) ShowMessageBox(MemorySituationText(), MB_OK | MB_ICONINFORMATION);
}

// Figures are in kB as the system reports them. The third and fourth are memory plus swap, so
// 8000000 of memory and 2000000 of swap give 10000000. If the file cannot be opened, all of them
// are 0.
std::string MemorySituationText() {
  // Physical memory from the system; the address space stands for the
  // virtual memory a 32-bit program had.
  uint64_t total = 0, available = 0, swap_total = 0, swap_free = 0;
  if (FILE* f = std::fopen("/proc/meminfo", "r")) {
    char key[64];
    unsigned long long kb = 0;
    // The width 63 leaves room for the terminating zero in key. Lines without a kB unit still
    // yield two items, so they do not end the loop.
    while (std::fscanf(f, "%63s %llu kB\n", key, &kb) == 2) {
      const std::string k = key;
      if (k == "MemTotal:") total = kb;
      else if (k == "MemAvailable:") available = kb;
      else if (k == "SwapTotal:") swap_total = kb;
      else if (k == "SwapFree:") swap_free = kb;
    }
    std::fclose(f);
  }
  return FillPlaceholders(LoadResString(res::kStrMemorySituation),
                          {std::to_string(total), std::to_string(available), std::to_string(total + swap_total),
                           std::to_string(available + swap_free)});
}

void CDocData::RecreateReportWindows() {
  if (!network_open_ || !route_) return;
  route_->RecreateReportWindows();
}

void CDocData::OnLanguageChanged() {
  // Topics are told even with no network open; the report windows and vehicle names matter only
  // with one.
  for (DocTopic* topic : topics_) topic->OnLanguageChanged();
  if (!network_open_ || !route_) return;
  RecreateReportWindows();
  route_->NameProgramVehicles();
}

// ---- views and the drawing pass ----------------------------------------------

void CDocData::BeginViewScan() { scan_position_ = 0; }

// Steps through the document's views from the shared cursor and returns only CKestrinView objects,
// which NextDrawTarget relies on for its static_cast. Call BeginViewScan first; nullptr means the
// scan is over.
View* CDocData::NextMapView() {
  if (!document_) return nullptr;
  const auto& views = document_->views();
  while (scan_position_ < views.size()) {
    View* v = views[scan_position_++];
    if (dynamic_cast<CKestrinView*>(v)) return v;
  }
  return nullptr;
}

// Starts a drawing pass. With an explicit target the pass yields that target once; otherwise it
// yields a window context for each map view, or for only_view alone when given.
void CDocData::BeginDrawTargets(ViewDC* explicit_target, View* only_view) {
  explicit_target_ = explicit_target;
  only_view_ = only_view;
  explicit_done_ = false;
  BeginViewScan();
  owned_context_.reset();
}

// Call it after BeginDrawTargets until it returns nullptr. A window target is valid only until the
// next call, which reuses current_target_ and frees the context behind it.
ViewDC* CDocData::NextDrawTarget() {
  for (;;) {
    View* view = NextMapView();
    if (!view) {
      owned_context_.reset();
      return nullptr;
    }
    // This is reached only after a map view was found, so an explicit target is not handed out for
    // a document without one.
    if (explicit_target_) {
      // The explicit target once, then the pass is over.
      if (explicit_done_) continue;
      explicit_done_ = true;
      // Puts the cursor past any list, so the next call finds no view and ends the pass.
      scan_position_ = SIZE_MAX;
      return explicit_target_;
    }
    if (only_view_ && view != only_view_) continue;
    // The old context is freed before the next one is made; the assignment alone would create the
    // new one while the old was still alive.
    owned_context_.reset();
    owned_context_ = static_cast<CKestrinView*>(view)->BeginWindowDrawing();
    // A view that gives no context is passed over, and the pass goes on with the next.
    if (!owned_context_) continue;
    current_target_ = ViewDC{owned_context_.get(), view, 0};
    return &current_target_;
  }
}

void CDocData::RefreshViews() {
  if (!document_) return;
  for (View* v : document_->views())
    if (v) v->OnUpdate(nullptr, 0, nullptr);
}

// ---- menus ---------------------------------------------------------------------

void CDocData::RemoveEditingMenus(Menu* menu, bool force, size_t registered_networks) {
  if (!menu) return;
  // Without force, the entries stay as soon as more than one network is registered.
  if (!force && registered_networks > 1) return;
  // Each pop-up is found by a command it holds, not by title or position. None of these four
  // commands is in the removal lists below, so they go on marking their pop-ups.
  QMenu* network = menu->FindPopupWithCommand(res::kCmdNetworkReadSegment);
  QMenu* route = menu->FindPopupWithCommand(res::kCmdNewRoute);
  QMenu* catalog = menu->FindPopupWithCommand(res::kCmdCatalogNew);
  QMenu* thematic = menu->FindPopupWithCommand(res::kCmdGeoAnalysis);
  auto remove = [menu](QMenu* popup, std::initializer_list<int> ids) {
    // A menu may lack a pop-up altogether; its removals are then skipped.
    if (!popup) return;
    for (int id : ids) menu->RemoveCommand(popup, id);
  };
  remove(network, {res::kCmdNetworkRestore, res::kCmdNetworkRecover, res::kCmdNetworkAddSegment, res::kCmdNetworkDeleteSegment, res::kCmdNetworkMoveNode, res::kCmdNetworkSplitSegment, res::kCmdNetworkJoinNodes, res::kCmdNetworkCompact});
  remove(route, {res::kCmdRouteImport});
  remove(catalog, {res::kCmdCatalogImport});
  // Raggiungibilita' sits in the route menu's Algoritmo pop-up.
  if (route && menu->FindCommand(res::kCmdTypeReachability)) menu->RemoveCommand(nullptr, res::kCmdTypeReachability);
  remove(catalog, {res::kCmdCatalogServerOptions, res::kCmdCatalogEnd});
  if (network) menu->RemovePopupHolding(network, res::kCmdHyperLinkView);
  remove(catalog, {res::kCmdCatalogBar2});
  remove(thematic, {res::kCmdGeoOpen, res::kCmdGeoSave, res::kCmdGeoImport, res::kCmdPolygonAddPolygon});
  menu->RemovePopupHolding(nullptr, res::kCmdTrafficOptions);
}

}  // namespace tebin
