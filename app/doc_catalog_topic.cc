#include "app/doc_catalog_topic.h"

#include <QDockWidget>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include "catalog/draw/element_pick.h"
#include "catalog/engine/catalog_export.h"
#include "catalog/engine/element_match.h"
#include "catalog/engine/old_catalog_converter.h"
#include "catalog/ui/catalog_bar_dlg.h"
#include "catalog/ui/catalog_browser_dlg.h"
#include "catalog/ui/catalog_chooser_dlg.h"
#include "catalog/ui/catalog_export_dlg.h"
#include "tebin/ui/dialog_texts.h"
#include "catalog/ui/catalog_tree_bar.h"
#include "catalog/ui/dde_options_dlg.h"
#include "catalog/ui/element_dlg.h"
#include "catalog/ui/element_page_set.h"
#include "catalog/ui/element_select_dlg.h"
#include "catalog/ui/place_lookup.h"
#include "app/current_objects.h"
#include "view/dispatch/tool_modes.h"
#include "app/doc_data.h"
#include "app/doc_route_topic.h"
#include "app/doc_tool_topic.h"
#include "app/frame_server_topic.h"
#include "app/main_frame.h"
#include "netdb/naming/place_search.h"
#include "foundation/util/file_texts.h"
#include "foundation/util/path_utils.h"
#include "tebin/core/hooks.h"
#include "tebin/core/path_text.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/string_table.h"
#include "foundation/util/text_utils.h"
#include "tebin/gdi/device_context.h"
#include "tebin/ipc/program.h"
#include "tebin/ui/common_dialogs.h"
#include "view/ui/kestrin_view.h"
#include "netdb/ui/network_commands.h"
#include "view/ui/zoom_dialog.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/string_ids_shown.h"

namespace tebin {

namespace {

constexpr const char* kClientFile = "catclien.dat";

// The command line of the client program as an argument vector: words
// split at blanks, a double-quoted part kept whole.
std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> argv;
  std::string word;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) argv.push_back(word);
      word.clear();
      any = false;
    } else {
      word.push_back(c);
      any = true;
    }
  }
  if (any) argv.push_back(word);
  return argv;
}

QWidget* DialogParent() { return static_cast<QWidget*>(static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame))); }

CatalogServer* Server() {
  auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame));
  return frame != nullptr ? &frame->server().server() : nullptr;
}

}  // namespace

DocCatalogTopic::DocCatalogTopic(CDocData* data)
    : data_(data), icons_(this, &cache_), layer_(this, &icons_, &data->route()->messages()) {}

DocCatalogTopic::~DocCatalogTopic() {
  DestroyTreeBars();
  delete info_wnd_.data();
}

void DocCatalogTopic::OnNetworkOpened() {
  const std::array<uint32_t, 2>& memory = data_->route()->doc_settings().catalogsMemory;
  data_->catalogs().SetMemoryBudgets(memory[0], memory[1]);
  // The frame of the document's views exists once the open has returned.
  QTimer::singleShot(0, &posted_, [this] { CreateTreeBars(); });
}

void DocCatalogTopic::OnNetworkClosing() {
  DestroyTreeBars();
  delete info_wnd_.data();
}

CInfoWnd* DocCatalogTopic::info_window() {
  if (!info_wnd_) info_wnd_ = CInfoWnd::CreateFrame(DialogParent());
  return info_wnd_.data();
}

void DocCatalogTopic::ImportCatalogs() {
  CCatalogImportDlg dlg(&import_schedule_, info_window(), data_->folders().network, DialogParent());
  dlg.import_elements = import_.import_elements;
  dlg.import_catalogs = import_.import_catalogs;
  dlg.reset_elements = import_.reset_elements;
  dlg.reset_catalogs = import_.reset_catalogs;
  dlg.element_file = import_.element_file;
  dlg.catalog_file = import_.catalog_file;
  dlg.element_format = import_.element_format;
  dlg.catalog_format = import_.catalog_format;
  dlg.element_format_file = import_.element_format_file;
  dlg.catalog_format_file = import_.catalog_format_file;
  if (dlg.DoModal() != IDOK) return;
  // The import itself runs outside the program: the choices are kept for it.
  import_ = {dlg.import_elements, dlg.import_catalogs, dlg.reset_elements,      dlg.reset_catalogs,
             dlg.element_file,    dlg.catalog_file,    dlg.element_format_file, dlg.catalog_format_file,
             dlg.element_format,  dlg.catalog_format};
}

CCatalogTreeBar* DocCatalogTopic::tree_bar() {
  for (const QPointer<CCatalogTreeBar>& bar : tree_bars_)
    if (bar) return bar.data();
  return nullptr;
}

void DocCatalogTopic::DestroyTreeBars() {
  for (QPointer<CCatalogTreeBar>& bar : tree_bars_) {
    if (!bar) continue;
    bar->DestroyBar();
    delete bar.data();
  }
  tree_bars_.clear();
}

void DocCatalogTopic::OnLanguageChanged() {
  for (const QPointer<CCatalogTreeBar>& bar : tree_bars_)
    if (bar) bar->RefreshTexts();
}

void DocCatalogTopic::CreateTreeBars() {
  if (!data_->catalogs().opened()) return;
  std::erase_if(tree_bars_, [](const QPointer<CCatalogTreeBar>& bar) { return bar.isNull(); });
  auto* main = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame));
  data_->BeginViewScan();
  while (View* view = data_->NextMapView()) {
    auto* child = dynamic_cast<ChildFrame*>(view->parent_frame());
    if (!main || !child) continue;
    const bool has_bar = std::any_of(tree_bars_.begin(), tree_bars_.end(), [child](const auto& bar) {
      return bar->dock() && bar->dock()->parentWidget() == child->dock_host();
    });
    if (has_bar) continue;
    auto* bar = new CCatalogTreeBar(&data_->catalogs(), this, [this](const CElementConditionList& ticked) {
      // The root's catalog 0 names no catalog.
      CElementConditionList selection;
      for (const ElementCondition& c : ticked.conditions())
        if (c.catalog_id != 0) selection.Add(c);
      ApplySelection(selection, false);
    });
    if (!bar->CreateBar(main, child->dock_host(), Qt::LeftDockWidgetArea, CCatalogTreeBar::kBarId)) {
      delete bar;
      continue;
    }
    bar->Refill();
    tree_bars_.emplace_back(bar);
  }
}

void DocCatalogTopic::OnNetworkChanged() {
  zones_.reset();
  if (data_->net() && data_->names()) zones_ = std::make_unique<NetZoneNamer>(*data_->net(), *data_->names());
}

bool DocCatalogTopic::FindElementAt(int32_t lon, int32_t lat, double reach, CatalogElement* element,
                                    uint16_t* catalog) {
  auto* view = dynamic_cast<CKestrinView*>(UpdateCurrentObjects());
  if (!view || !view->map_set_open()) return false;
  return tebin::FindElementAt(*this, view->viewport().VisibleArea(), lon, lat, reach, element, catalog);
}

void DocCatalogTopic::DrawElementInViews(uint16_t catalog, const CatalogElement& element) {
  if (!pending_.text.empty() && pending_.catalog == catalog && element.Id != 0 && data_->catalogs().opened()) {
    CatalogElement added = element;
    WriteNewElementDescription(&data_->catalogs(), this, catalog, &added, pending_.text);
  }
  pending_ = {};
  data_->BeginViewScan();
  while (View* v = data_->NextMapView()) {
    auto* view = static_cast<CKestrinView*>(v);
    if (!view->map_set_open()) continue;
    std::unique_ptr<gdi::DeviceContext> dc = view->BeginWindowDrawing();
    layer_.DrawElement(OverlayTarget{dc.get(), &view->viewport(), view, nullptr}, catalog, element);
    dc.reset();
    view->InvalidateMapBitmap();
    view->RefreshScreen();
  }
  data_->route()->messages().Flush();
}

void DocCatalogTopic::RepaintElementPlace(uint16_t catalog, GeoPoint position) {
  // Posted: the tool repaints the symbol's box without the overlays after
  // it has handed the element over, and a label lies outside that box.
  QTimer::singleShot(0, &posted_, [this, catalog, position] {
    const CatalogRecord* record = data_->catalogs().opened() ? data_->catalogs().Record(catalog) : nullptr;
    if (record == nullptr) return;
    const CatalogRecord kept = *record;
    data_->BeginViewScan();
    while (View* v = data_->NextMapView()) {
      auto* view = static_cast<CKestrinView*>(v);
      WindowPoint at;
      if (!view->map_set_open() || !view->viewport().GeoToWindow(position.lon, position.lat, &at)) continue;
      const gdi::Rect box = CatalogElementBox(kept, at);
      const QRect rect = QRect(box.left, box.top, box.Width(), box.Height()).adjusted(-2, -2, 2, 2);
      if (!rect.intersects(view->ClientRect())) continue;
      view->InvalidateMapBitmap();
      view->RedrawRect(rect);
    }
  });
}

CCatalogSet* DocCatalogTopic::catalogs() { return data_->catalogs().opened() ? &data_->catalogs() : nullptr; }

const CElementConditionList& DocCatalogTopic::element_conditions() { return data_->element_selection(); }

ElementMatchContext DocCatalogTopic::match_context() {
  return ElementMatchContext{&data_->catalogs(), zones_.get(), &data_->road_types()};
}

std::string DocCatalogTopic::image_folder() { return data_->folders().image; }

std::string DocCatalogTopic::DbErrorText(int code) {
  const DbErrorMessage message = DbErrorMessageOf(code);
  return message.shown() ? LoadResString(message.string_id) : std::string();
}

void DocCatalogTopic::ShowDbError(int code) { tebin::ShowDbError(code); }

std::string DocCatalogTopic::ImageFolder() const { return data_->folders().image; }

bool DocCatalogTopic::DrawPicture(QPainter* painter, const QRect& rect, const std::string& path, bool transparent) {
  return DrawCachedPicture(&cache_, painter, rect, path, transparent);
}

// ---- element tools ----------------------------------------------------------------

uint16_t DocCatalogTopic::default_catalog() {
  for (const ElementCondition& c : data_->element_selection().conditions())
    if (data_->catalogs().IsLive(c.catalog_id)) return c.catalog_id;
  return 0;
}

DropAddress DocCatalogTopic::FindAddressAtPoint(int32_t lon, int32_t lat) {
  CNetDB* db = data_->net();
  ElementNames* names = data_->names();
  if (db == nullptr || names == nullptr) return {};
  PointAddress address;
  PlaceSearch places(*db, *names);
  if (!places.FindAddressAtPoint(lon, lat, 0, db->search_radius(), &address)) return {};
  return DropAddress{true, address.street, address.zone};
}

std::vector<CatalogListItem> DocCatalogTopic::CatalogList() {
  return data_->catalogs().opened() ? CatalogItems(data_->catalogs()) : std::vector<CatalogListItem>();
}

bool DocCatalogTopic::ElementList(uint16_t catalog, std::vector<CatalogListItem>* items) {
  const int rc = ElementItems(data_->catalogs(), catalog, items);
  if (rc != kCatalogOk) ShowDbError(rc);
  return rc == kCatalogOk;
}

std::string DocCatalogTopic::ElementText(uint16_t catalog, uint32_t element) {
  return CatalogElementText(data_->catalogs(), catalog, element);
}

int DocCatalogTopic::ReadCatalogElement(uint16_t catalog, uint32_t element_id, CatalogElement* element) {
  return tebin::ReadCatalogElement(data_->catalogs(), catalog, element_id, element);
}

bool DocCatalogTopic::RunElementDialog(ElementDialogRequest* request) {
  if (!CheckOpened()) return false;
  CCatalogSet& set = data_->catalogs();
  CElementDlg dlg(&set, this, DialogParent());
  dlg.mode = request->mode;
  if (!request->rect.empty())
    dlg.window_rect = QRect(request->rect.left, request->rect.top, request->rect.right - request->rect.left,
                            request->rect.bottom - request->rect.top);
  if (const CatalogRecord* r = set.Record(request->catalog)) dlg.record = *r;
  dlg.element = request->element;
  dlg.SetAddressFiller([this](CatalogElement* e) { return FillClickedAddress(e); });
  // A changed address is checked and located on the network at OK.
  std::unique_ptr<PlaceLookup> places = MakePlaceLookup();
  if (places) dlg.pages().place().SetPlaceLookup(places.get());
  if (dlg.DoModal() != IDOK) return false;
  request->element = dlg.element;
  request->catalog = dlg.record.Id;
  request->send = dlg.send != 0;
  const QRect r = dlg.window_rect;
  request->rect = DialogRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
  if (request->mode == ElementDialogRequest::kAdd) pending_ = {dlg.record.Id, dlg.description()};
  return true;
}

ElementLineFlags DocCatalogTopic::dde_flags() {
  const DocSettings& s = data_->route()->doc_settings();
  return ElementLineFlagsOf(s.catDdeFields1.data(), s.catDdeFields1.size(), s.catDdeFields2.data(),
                            s.catDdeFields2.size());
}

void DocCatalogTopic::SendElement(uint16_t catalog, const CatalogElement& element) {
  CatalogServer* server = Server();
  if (server == nullptr) return;
  if (!server->active()) {
    StartCatalogClient();
    return;
  }
  std::string description;
  if (element.HasDescription != 0) data_->catalogs().ReadDescription(catalog, element.Id, &description);
  const CatalogRecord* r = data_->catalogs().Record(catalog);
  server->SendElementLine(element.Name, ElementLine(element, r ? r->Name : std::string(), description, dde_flags()));
}

std::string DocCatalogTopic::ClientFilePath() const { return data_->folders().network + kClientFile; }

bool DocCatalogTopic::StartCatalogClient() {
  CatalogServer* server = Server();
  if (server != nullptr && server->active()) return true;
  IniFile ini(ClientFilePath());
  ini.Load();
  const std::vector<std::string> argv = SplitCommandLine(PathFromCp1252(ini.GetString("CLIENTS", "All", "")));
  if (argv.empty()) {
    ShowMessageBox(LoadResString(res::kStrClientNotFound), MB_OK | MB_ICONSTOP);
    return false;
  }
  // A program named by a data file starts only once the user has seen it.
  auto confirm = [](const std::vector<std::string>& args) {
    std::string text = LoadResString(res::kStrAskStartClient) + "\n";
    for (const std::string& a : args) text += '\n' + PathForText(a);
    return ShowMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
  };
  // The server holds the client it started, to reap it once it ends.
  ipc::StartedPrograms started;
  ipc::StartedPrograms& programs = server != nullptr ? server->client_programs() : started;
  std::string error;
  const ipc::StartResult result = programs.Start(argv, confirm, &error);
  if (result == ipc::StartResult::kStarted) return true;
  if (result != ipc::StartResult::kDeclined) ShowMessageBox(LoadResString(res::kStrClientNotFound), MB_OK | MB_ICONSTOP);
  return false;
}

void DocCatalogTopic::FinishConversation() {
  if (CatalogServer* server = Server()) server->Finish();
}

// ---- commands ------------------------------------------------------------------------

void DocCatalogTopic::OnCatalogSetOpened(int result) {
  unreadable_list_.clear();
  if (result != kCatalogReadError) return;
  // The set stays closed, so nothing is written over the damaged list.
  unreadable_list_ = LoadResString(res::kStrGisReadError) + "\n" + PathForText(data_->catalogs().list_path());
  ShowMessageBox(unreadable_list_, MB_OK | MB_ICONSTOP);
}

bool DocCatalogTopic::CheckOpened() {
  if (data_->catalogs().opened()) return true;
  ShowMessageBox(unreadable_list_.empty() ? LoadResString(res::kStrNoCatalogSet) : unreadable_list_,
                 MB_OK | MB_ICONSTOP);
  return false;
}

bool DocCatalogTopic::CheckCatalogsDefined() {
  if (!CheckOpened()) return false;
  if (!CatalogItems(data_->catalogs()).empty()) return true;
  ShowMessageBox(LoadResString(res::kStrNoCatalogDefined), MB_OK | MB_ICONSTOP);
  return false;
}

void DocCatalogTopic::ApplySelection(const CElementConditionList& conditions, bool show_in_tree) {
  data_->element_selection().CopyFrom(conditions);
  if (show_in_tree)
    for (const QPointer<CCatalogTreeBar>& bar : tree_bars_)
      if (bar) bar->ShowSelection(conditions);
  data_->RefreshViews();
  // A chosen selection is there to be read: the read-element tool comes on.
  if (data_->tool_mode() != TOOL_READ_ELEMENT) {
    data_->tools().switcher().RunCommand(res::kCmdReadElement);
    if (CZoomDlg* zoom = CKestrinView::zoom_dialog()) zoom->SetZoomAreaMode(false);
  }
}

void DocCatalogTopic::AfterCatalogChange() {
  const int rc = data_->catalogs().Save();
  if (rc != 0) ShowDbError(rc);
  for (const QPointer<CCatalogTreeBar>& bar : tree_bars_)
    if (bar) bar->Refill();
  data_->RefreshViews();
}

void DocCatalogTopic::CentreOn(const CatalogElement& element) {
  auto* view = dynamic_cast<CKestrinView*>(UpdateCurrentObjects());
  if (view == nullptr || !view->map_set_open()) return;
  view->ScrollToPoint(element.Lon, element.Lat, view->width() / 2, view->height() / 2, true, false);
}

std::unique_ptr<PlaceLookup> DocCatalogTopic::MakePlaceLookup() {
  if (data_->net() == nullptr || data_->names() == nullptr) return nullptr;
  return std::make_unique<NetPlaceLookup>(data_, NameListScratch{data_->folders().temp},
                                          [this](const PointAddress& a, int32_t* lon, int32_t* lat) {
                                            return data_->tools().helpers().GetStopPosition(a.segment, 0, a.node, lon,
                                                                                            lat);
                                          });
}

bool DocCatalogTopic::FillClickedAddress(CatalogElement* element) {
  CNetDB* db = data_->net();
  ElementNames* names = data_->names();
  if (db == nullptr || names == nullptr) return false;
  PointAddress address;
  if (!PlaceSearch(*db, *names).FindAddressAtPoint(element->Lon, element->Lat, 0, db->search_radius(), &address))
    return false;
  ApplyDropAddress(*db, DropAddress{true, address.street, address.zone}, element);
  // The full names the place page's checks find again ("name,type",
  // "name,parent"), so that the element is confirmed as it was proposed.
  element->Street = address.street != 0 ? names->GetStreetName(address.street, true) : std::string();
  element->ZoneName = names->GetZoneName(address.zone, true);
  element->HouseNumber = address.house_number;
  return ZoneRefId(address.zone) != 0;
}

void DocCatalogTopic::RunBrowser(CatalogBrowserRun& run) {
  CCatalogBrowserDlg browser(&data_->catalogs(), this, DialogParent());
  // Elements added or moved in the browser are located on the network too.
  std::unique_ptr<PlaceLookup> places = MakePlaceLookup();
  if (places) browser.pages().place().SetPlaceLookup(places.get());
  browser.record = run.record;
  browser.widths = run.widths;
  run.result = browser.DoModal();
  if (run.result == IDOK) run.widths = browser.widths;
  run.goto_request = browser.goto_request;
  run.dde_request = browser.dde_request;
  run.element = browser.element;
}

void DocCatalogTopic::NewCatalog() {
  if (!CheckOpened()) return;
  std::array<int32_t, 3>& widths = data_->route()->doc_settings().catDlgColWidth;
  CCatalogChooserDlg chooser(&data_->catalogs(), this, DialogParent());
  std::copy(widths.begin(), widths.end(), chooser.column_widths.begin());
  chooser.SetBrowserRunner([this](CatalogBrowserRun& run) { RunBrowser(run); });
  chooser.CreateNewCatalog();
  std::copy(chooser.column_widths.begin(), chooser.column_widths.end(), widths.begin());
  AfterCatalogChange();
}

void DocCatalogTopic::OpenCatalog() {
  if (!CheckOpened()) return;
  std::array<int32_t, 3>& widths = data_->route()->doc_settings().catDlgColWidth;
  CCatalogChooserDlg chooser(&data_->catalogs(), this, DialogParent());
  chooser.mode = kChooserOpen;
  std::copy(widths.begin(), widths.end(), chooser.column_widths.begin());
  chooser.SetBrowserRunner([this](CatalogBrowserRun& run) { RunBrowser(run); });
  chooser.DoModal();
  std::copy(chooser.column_widths.begin(), chooser.column_widths.end(), widths.begin());
  if (chooser.dde_request) SendElement(chooser.element_catalog_id, chooser.element);
  if (chooser.goto_request) CentreOn(chooser.element);
  data_->RefreshViews();
}

void DocCatalogTopic::ModifyCatalog() {
  if (!CheckOpened()) return;
  CCatalogChooserDlg chooser(&data_->catalogs(), this, DialogParent());
  chooser.mode = kChooserModify;
  chooser.DoModal();
  AfterCatalogChange();
}

void DocCatalogTopic::DeleteCatalog() {
  if (!CheckOpened()) return;
  CCatalogChooserDlg chooser(&data_->catalogs(), this, DialogParent());
  chooser.mode = kChooserDelete;
  chooser.DoModal();
  AfterCatalogChange();
}

void DocCatalogTopic::SaveCatalogs() {
  if (!CheckOpened()) return;
  const int rc = data_->catalogs().Save();
  if (rc != 0) ShowDbError(rc);
}

bool DocCatalogTopic::RunSelectionDialog(CElementConditionList* conditions, bool show_close, int* result) {
  CElementSelectDlg dlg(&data_->catalogs(), DialogParent());
  dlg.show_close = show_close ? 1 : 0;
  dlg.conditions.CopyFrom(*conditions);
  dlg.SetNameHost(data_);
  *result = dlg.DoModal();
  if (*result == IDOK) conditions->CopyFrom(dlg.conditions);
  return *result == IDOK;
}

void DocCatalogTopic::SelectElements() {
  if (!CheckCatalogsDefined()) return;
  int result = 0;
  CElementConditionList conditions;
  conditions.CopyFrom(data_->element_selection());
  if (RunSelectionDialog(&conditions, true, &result)) {
    ApplySelection(conditions);
  } else if (result == CElementSelectDlg::kCloseResult) {
    DropSelection();
  }
}

void DocCatalogTopic::DropSelection() {
  data_->element_selection().Clear();
  for (const QPointer<CCatalogTreeBar>& bar : tree_bars_)
    if (bar) bar->ShowSelection(data_->element_selection());
  if (data_->tool_mode() >= TOOL_ADD_ELEMENT && data_->tool_mode() <= TOOL_READ_ELEMENT) data_->SetToolMode(0);
  data_->RefreshViews();
}

void DocCatalogTopic::RunCatalogBar() {
  if (!CheckCatalogsDefined()) return;
  DocSettings& settings = data_->route()->doc_settings();
  const std::array<int32_t, 4>& r = settings.catBarSize;
  CCatalogBarDlg dlg(&data_->catalogs(), this, DialogParent());
  dlg.window_rect = QRect(QPoint(r[0], r[1]), QPoint(r[2] - 1, r[3] - 1));
  dlg.conditions.CopyFrom(data_->element_selection());
  const int result = dlg.DoModal();
  if (result != IDOK && result != CCatalogBarDlg::kCloseResult) return;
  const QRect kept = dlg.window_rect;
  settings.catBarSize = {kept.left(), kept.top(), kept.right() + 1, kept.bottom() + 1};
  if (result == IDOK) {
    ApplySelection(dlg.conditions);
  } else {
    DropSelection();
  }
}

void DocCatalogTopic::ExportCatalog() {
  if (!CheckOpened()) return;
  CCatalogSet& set = data_->catalogs();
  if (CatalogItems(set).empty()) {
    ShowMessageBox(LoadResString(res::kStrNoCatalogDefined), MB_OK | MB_ICONSTOP);
    return;
  }
  CCatalogExportDlg dlg(data_->folders().network + kExportFormatFile, DialogParent());
  dlg.conditions.CopyFrom(data_->element_selection());
  dlg.SetSelectionRunner([this](CElementConditionList* conditions) {
    int result = 0;
    return RunSelectionDialog(conditions, false, &result);
  });
  if (dlg.DoModal() != IDOK) return;
  uint32_t exported = 0;
  int rc = kExportWriteError;
  {
    BusyScope busy(LoadResString(kIdsWait));
    rc = ExportCatalogs(set, dlg.conditions, dlg.format, dlg.output_path, data_->folders().image, match_context(),
                        &exported, nullptr, [this](int code) { ShowDbError(code); });
  }
  // The file is written whole or not at all: after the error nothing was
  // exported, and a count would tell otherwise. The command ends there.
  if (rc == kExportWriteError) ShowMessageBox("Errore di scrittura su disco!", MB_OK | MB_ICONSTOP);
  if (rc != kExportOk) return;
  char done[160];
  std::snprintf(done, sizeof done, DialogText("Operazione terminata: record esportati %lu").c_str(),
                static_cast<unsigned long>(exported));
  ShowMessageBox(done, MB_OK);
}

namespace {

// The two choices of a conversion through the file dialogs.
class DialogConverterPrompts : public ConverterPrompts {
 public:
  bool ChooseOldCatalogFile(std::string* path) override {
    FileDialogRequest request;
    request.title = "Percorso dei cataloghi da importare";
    request.path = "catalog.dat";
    request.filter = "catalog.dat|catalog.dat|*.*|*.*||";
    request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    request.parent = DialogParent();
    if (RunFileDialog(request) != IDOK || request.path.empty()) return false;
    *path = request.path;
    return true;
  }
  bool ChooseOldPictureFolder(std::string* path) override {
    FileDialogRequest request;
    request.title = "Percorso delle immagini usate dai vecchi cataloghi";
    request.path = "bmplist.dat";
    request.filter = "*.*|*.*||";
    request.flags = OFN_HIDEREADONLY;
    request.parent = DialogParent();
    if (RunFileDialog(request) != IDOK || request.path.empty()) return false;
    *path = request.path;
    return true;
  }
};

}  // namespace

void DocCatalogTopic::ConvertCatalogs() {
  if (!CheckOpened()) return;
  CCatalogConverter converter(data_->catalogs(), data_->folders().image, data_->net());
  DialogConverterPrompts prompts;
  converter.Run(prompts);
  data_->RefreshViews();
}

void DocCatalogTopic::EditDdeOptions() {
  CDdeOptionsDlg dlg(DialogParent());
  dlg.flags = dde_flags();
  IniFile ini(ClientFilePath());
  ini.Load();
  // The client's command line is cp1252 text in its file; the dialog shows
  // and takes its program's path as the file system spells it.
  if (ini.Find("CLIENTS", "All")) dlg.client_program = PathFromCp1252(ini.GetString("CLIENTS", "All", ""));
  if (dlg.DoModal() != IDOK) return;
  DocSettings& s = data_->route()->doc_settings();
  for (size_t i = 0; i < s.catDdeFields1.size(); ++i) s.catDdeFields1[i] = dlg.flags[i];
  for (size_t i = 0; i < s.catDdeFields2.size(); ++i) s.catDdeFields2[i] = dlg.flags[15 + i];
  std::string stored;
  if (StorablePath(dlg.client_program, ClientFilePath(), &stored) &&
      !WriteProfileString(ClientFilePath(), "CLIENTS", "All", stored))
    ShowMessageBox(CannotWriteFileText(ClientFilePath()), MB_OK | MB_ICONSTOP);
}

LoadIntoRouteResult DocCatalogTopic::LoadElementsIntoRoute() {
  if (!CheckOpened()) return LoadIntoRouteResult::kTableError;
  CNetDB* db = data_->net();
  ElementNames* names = data_->names();
  if (db == nullptr || names == nullptr) return LoadIntoRouteResult::kNotAStop;
  BusyScope busy(LoadResString(res::kStrLoadingSelected));
  CCatalogSet& set = data_->catalogs();
  CPath& path = data_->path();
  std::vector<uint16_t> collected;
  CollectConditionCatalogs(data_->element_selection(), set, GeoRect::Empty(), &collected);

  auto fail = [&](LoadIntoRouteResult why, const std::string& message) {
    if (!message.empty()) ShowMessageBox(message, MB_OK | MB_ICONSTOP);
    data_->ClearRoute(true);
    data_->RefreshViews();
    return why;
  };
  const bool use_start = data_->route()->route_settings().UseDefaultPoint != 0;
  const std::vector<RouteStop> kept = use_start ? std::vector<RouteStop>() : path.stops();
  // The route shown before goes, and its itinerary's rows with it.
  data_->ClearRoute(true);
  if (use_start) {
    RouteStop start;
    if (!data_->route()->stop_services()->FixedStart(&start))
      return fail(LoadIntoRouteResult::kNotAStop, LoadResString(res::kStrNotAStop));
    start.catalogId = 0;
    start.elementId = 0;
    if (path.AppendStop(start) != PATH_OK) return fail(LoadIntoRouteResult::kNoMemory, "Memoria insufficiente!");
  } else {
    for (const RouteStop& stop : kept)
      if (path.AppendStop(stop) != PATH_OK) return fail(LoadIntoRouteResult::kNoMemory, "Memoria insufficiente!");
  }

  PlaceSearch places(*db, *names);
  const ElementMatchContext context = match_context();
  for (uint16_t id : collected) {
    CCatalogTable* table = nullptr;
    const int rc = set.OpenTable(id, &table);
    if (rc != 0) {
      ShowDbError(rc);
      return fail(LoadIntoRouteResult::kTableError, std::string());
    }
    const uint32_t last = set.Record(id)->MaxElementId;
    for (uint32_t e = 1; e <= last; ++e) {
      if (table->Exists(e) == 0) continue;
      CatalogElement element;
      table->ReadElement(e, &element);
      if (!ElementFieldText(element, id, data_->element_selection(), context)) continue;
      PointAddress address;
      if (!places.FindAddressAtPoint(element.Lon, element.Lat, 0, db->search_radius(), &address))
        return fail(LoadIntoRouteResult::kNotAStop, LoadResString(res::kStrNotAStop));
      RouteStop stop;
      stop.networkId = db->network_id();
      stop.streetId = address.street;
      stop.houseNumber = element.HouseNumber;
      stop.segmentId = address.segment;
      stop.nodeId = address.node;
      stop.pointId = address.point;
      stop.zone = address.zone;
      stop.catalogId = id;
      stop.elementId = e;
      // A stop the route cannot take is said, not dropped in silence.
      if (path.AppendStop(stop) != PATH_OK)
        return fail(LoadIntoRouteResult::kNotAppended,
                    FillPlaceholders(LoadResString(res::kStrElementNotAppended), {element.Name}));
    }
  }
  if (path.stops().size() < 2) return fail(LoadIntoRouteResult::kTooFewStops, LoadResString(res::kStrTooFewStops));
  data_->route()->commands().state().routeReady = true;
  if (auto* view = dynamic_cast<CKestrinView*>(UpdateCurrentObjects())) view->InvalidateMapBitmap();
  data_->RefreshViews();
  return LoadIntoRouteResult::kLoaded;
}

// ---- command table ----------------------------------------------------------------

std::function<void()> DocCatalogTopic::HandlerFor(int id) {
  switch (id) {
    case res::kCmdCatalogNew: return [this] { NewCatalog(); };
    case res::kCmdCatalogOpen: return [this] { OpenCatalog(); };
    case res::kCmdCatalogModify: return [this] { ModifyCatalog(); };
    case res::kCmdCatalogDelete: return [this] { DeleteCatalog(); };
    case res::kCmdCatalogSave: return [this] { SaveCatalogs(); };
    case res::kCmdCatalogExport: return [this] { ExportCatalog(); };
    case res::kCmdCatalogConvert: return [this] { ConvertCatalogs(); };
    case res::kCmdCatalogServerOptions: return [this] { EditDdeOptions(); };
    case res::kCmdCatalogLoadIntoRoute: return [this] { LoadElementsIntoRoute(); };
    case res::kCmdCatalogElementSelection: return [this] { SelectElements(); };
    case res::kCmdCatalogRemoveSelection: return [this] { DropSelection(); };
    case res::kCmdCatalogBar: return [this] { RunCatalogBar(); };
    case res::kCmdCatalogImport: return [this] { ImportCatalogs(); };
    case res::kCmdCatalogEnd: return [this] { FinishConversation(); };
    default: return {};
  }
}

std::function<void(CommandUi&)> DocCatalogTopic::OperationFor(int id) {
  int tool = 0;
  switch (id) {
    case res::kCmdCatalogAddElement: tool = TOOL_ADD_ELEMENT; break;
    case res::kCmdCatalogDeleteElement: tool = TOOL_DELETE_ELEMENT; break;
    case res::kCmdCatalogMoveElement: tool = TOOL_MOVE_ELEMENT; break;
    case res::kCmdCatalogModifyElement: tool = TOOL_MODIFY_ELEMENT; break;
    case res::kCmdReadElement: tool = TOOL_READ_ELEMENT; break;
    default: return {};
  }
  return [this, tool](CommandUi& ui) {
    const CommandState state = ElementToolCommandState(tool, data_->tool_mode(), data_->element_selection().count());
    ui.Enable(state.enabled);
    ui.SetCheck(state.check);
  };
}

}  // namespace tebin
