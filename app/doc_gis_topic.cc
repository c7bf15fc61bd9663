#include "app/doc_gis_topic.h"

#include <algorithm>

#include <QAction>
#include <QMenu>

#include "app/current_objects.h"
#include "app/doc_commands.h"
#include "app/doc_data.h"
#include "app/doc_route_topic.h"
#include "app/doc_tool_topic.h"
#include "app/frame_shell_topic.h"
#include "view/dispatch/tool_modes.h"
#include "app/kestrin_doc.h"
#include "app/main_frame.h"
#include "tebin/res/frame_ids.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/ui/commands.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/menus.h"
#include "tebin/ui/resources.h"
#include "thematic/ui/analysis_grid.h"
#include "thematic/ui/analysis_settings_dlg.h"
#include "thematic/ui/edit_view_bridge.h"
#include "thematic/ui/import_dlg.h"
#include "view/ui/kestrin_view.h"
#include "thematic/ui/options_dlg.h"
#include "thematic/ui/polygon_data_dlg.h"
#include "tebin/ui/tutorial_hook.h"
#include "tebin/res/command_ids.h"

namespace tebin {

namespace {

constexpr char kDataFileFilter[] = "Tebin GIS Files (*.tgd)|*.tgd||";
constexpr int kWindowLimit = 16000;

// The window of one drawing target: a map view's or a printed page's
// transform, with positions clamped as the drawing code expects.
class TargetView final : public ThematicView {
 public:
  TargetView(const MapTransform* transform, bool printing) : transform_(transform), printing_(printing) {}

  gdi::Point GeoToWindow(const GeoPoint& p) const override {
    WindowPoint w;
    if (!transform_->GeoToWindow(p.lon, p.lat, &w)) return {};
    return {std::clamp(w.x, -kWindowLimit, kWindowLimit), std::clamp(w.y, -kWindowLimit, kWindowLimit)};
  }
  GeoRect GetVisibleArea() const override { return transform_->VisibleArea(); }
  bool IsPrinting() const override { return printing_; }

 private:
  const MapTransform* transform_;
  bool printing_;
};

// The editor's view between mouse events, when no window is at hand: it
// converts nothing and draws nothing.
class DetachedEditView final : public PolygonEditView {
 public:
  IntPoint GeoToWindow(GeoPoint) override { return {}; }
  GeoPoint WindowToGeo(IntPoint) override { return {}; }
  IntPoint WindowToMap(IntPoint p) override { return p; }
  IntPoint MapToWindow(IntPoint p) override { return p; }
  GeoRect VisibleArea() override { return GeoRect::Empty(); }
  void InvalidateMapBitmap() override {}
  void InvalidateWindow(const EditRect&) override {}
  void ConfineCursor(bool) override {}
  void XorLine(IntPoint, IntPoint) override {}
  void DrawPolygon(int) override {}
  void DrawSelectionHandles(int) override {}
  void InvalidateSelection(int) override {}
  void ShowPopupMenu(IntPoint) override {}
};

QRect WindowRect(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

CMainFrame* MainFrame() { return static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame)); }

}  // namespace

DocGisTopic::DocGisTopic(CDocData* data)
    : data_(data), idle_view_(std::make_unique<DetachedEditView>()), editor_(&project_, idle_view_.get()) {
  project_.refresh_views = [this] { data_->RefreshViews(); };
  track_popup = [](QMenu* menu, const QPoint& at) { return TrackPopupMenu(menu, at); };
}

DocGisTopic::~DocGisTopic() { project_.Attach(nullptr); }

// ---- the network -------------------------------------------------------------------

void DocGisTopic::OnNetworkOpened() {
  towns_ = std::make_unique<NetDbTownSource>(data_->net());
  project_.Attach(towns_.get());
  // The dialogs' hints go to the frame's tutorial (which outlives every
  // document, so the hook never names one).
  SetTutorialHook([](int message, QWidget* asker) {
    CMainFrame* frame = MainFrame();
    if (frame != nullptr && frame->shell().tutorial_mode()) frame->shell().ShowTutorial(message, asker);
  });
  std::string archive = WithTrailingSlash(data_->folders().thematic);
  if (DocRouteTopic* route = data_->route(); route && !route->doc_settings().archiveDirectory.empty())
    archive = route->doc_settings().archiveDirectory;
  project_.SetArchiveFolder(archive);
  OpenProjectOfSettings();
}

void DocGisTopic::OnNetworkClosing() {
  editor_.CancelTool();
  project_.Reset();
  project_.Attach(nullptr);
  towns_.reset();
}

void DocGisTopic::OpenProjectOfSettings() {
  if (data_->document() == nullptr) return;
  const std::string map_set = data_->document()->map_set_path();
  IniFile ini(map_set);
  if (!ini.Load()) return;
  const std::string name = ini.GetString("GIS", kGisProjectFileKey, "");
  if (name.empty()) return;
  std::string path = FromWindowsPath(name);
  if (path.front() != '/') path = JoinPath(FolderOf(map_set), path);
  path = ResolvePath(path);
  // A set that names a file it lacks opens without a project and no message.
  if (Env::Default()->FileExists(path)) project_.OpenConfirmed(path);
}

// ---- commands --------------------------------------------------------------------------

std::function<void()> DocGisTopic::HandlerFor(int id) {
  switch (id) {
    case res::kCmdGeoNew:
      return [this] {
        editor_.EndMouseEdit(true);
        if (project_.New()) ShowTutorial(26);
      };
    case res::kCmdGeoOpen: return [this] { OpenChosenFile(); };
    case res::kCmdGeoClose:
      return [this] {
        editor_.EndMouseEdit(true);
        project_.Close();
      };
    case res::kCmdGeoSave: return [this] { SaveToChosenFile(); };
    case res::kCmdGeoView: return [this] { project_.ToggleShow(); };
    case res::kCmdGeoAnalysis: return [this] { RunAnalysisCommand(&project_); };
    case res::kCmdGeoImport:
      return [this] {
        CsvFileSource source;
        RunImportCommand(&project_, &source);
      };
    case res::kCmdGeoOptions: return [this] { RunOptions(); };
    case res::kCmdGeoProgressive: return [this] { RunProgressiveCommand(&project_); };
    case res::kCmdGeoDots: return [this] { RunDotsCommand(&project_); };
    case res::kCmdGeoCircles: return [this] { RunCirclesCommand(&project_); };
    case res::kCmdPolygonAddPolygon:
    case res::kCmdPolygonSelectPolygon: return [this, id] { data_->tools().switcher().RunCommand(id); };
    case res::kCmdPolygonDelete: return [this] { DeleteSelectedPolygons(); };
    case res::kCmdPolygonData: return [this] { RunPolygonDataCommand(&project_); };
    default: return {};
  }
}

std::function<void(CommandUi&)> DocGisTopic::OperationFor(int id) {
  if (id != res::kCmdGeoView) return {};
  return [this](CommandUi& ui) {
    ui.Enable(project_.IsOpen != 0);
    ui.SetCheck(project_.IsShown ? 1 : 0);
  };
}

void DocGisTopic::FillState(DocCommandState* state) {
  state->gis_open = project_.IsOpen != 0;
  state->selected_polygons = static_cast<int>(project_.Selection.size());
  state->gis_modified = project_.IsModified != 0;
  // A tool switch away from the polygon tools ends their edit (the
  // document's tool reset does not reach the project).
  if (editor_.state() != kEditNone && state->tool_mode != TOOL_ADD_POLYGON &&
      state->tool_mode != TOOL_SELECT_POLYGON) {
    EndMouseEdit();
  }
}

void DocGisTopic::OpenChosenFile() {
  if (!project_.ConfirmClose()) return;
  FileDialogRequest request;
  request.open = true;
  request.filter = kDataFileFilter;
  request.default_ext = "tgd";
  request.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  request.path = project_.GetArchiveFolder();
  if (RunFileDialog(request) != IDOK || request.path.empty()) return;
  editor_.EndMouseEdit(true);
  project_.OpenConfirmed(request.path);
}

void DocGisTopic::SaveToChosenFile() {
  FileDialogRequest request;
  request.open = false;
  request.filter = kDataFileFilter;
  request.default_ext = "tgd";
  request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  request.path = project_.ProjectPath.empty() ? project_.GetArchiveFolder() : project_.ProjectPath + ".tgd";
  if (RunFileDialog(request) != IDOK || request.path.empty()) return;
  project_.Save(WithDefaultExtension(request.path, "tgd"));
}

void DocGisTopic::RunOptions() {
  const std::string folder = project_.GetArchiveFolder();
  RunOptionsCommand(&project_);
  // The folder is a setting of the map set, written with the others.
  if (project_.GetArchiveFolder() != folder)
    if (DocRouteTopic* route = data_->route()) route->doc_settings().archiveDirectory = project_.GetArchiveFolder();
}

void DocGisTopic::DeleteSelectedPolygons() {
  const std::vector<CKestrinView*> views = data_->tools().map_views();
  project_.DeleteSelection([&](const GeoRect& r) {
    if (r.IsEmpty()) return;
    for (CKestrinView* view : views) {
      if (!view->map_set_open()) continue;
      const TargetView target(&view->viewport(), false);
      const gdi::Point a = target.GeoToWindow({r.west, r.north});
      const gdi::Point b = target.GeoToWindow({r.east, r.south});
      view->InvalidateMapBitmap();
      view->InvalidateRect(WindowRect(std::min(a.x, b.x) - 10, std::min(a.y, b.y) - 10, std::max(a.x, b.x) + 10,
                                      std::max(a.y, b.y) + 10));
    }
  });
}

void DocGisTopic::ShowTutorial(int message) {
  if (data_->tools().tutorial_mode()) data_->tools().ShowTutorial(message);
}

// ---- the polygon tools ------------------------------------------------------------------

void DocGisTopic::SetPolygonEditState(int state) {
  if (state == kEditAddIdle) editor_.SelectAddTool();
  else if (state == kEditSelectIdle) editor_.SelectPickTool();
  data_->RefreshViews();  // the handles of a selection just emptied
}

void DocGisTopic::EndMouseEdit() {
  const bool had_selection = !project_.Selection.empty();
  editor_.CancelTool();
  if (had_selection) data_->RefreshViews();
}

bool DocGisTopic::SetCursor(CKestrinView* view) {
  if (view == nullptr || editor_.state() == kEditNone) return false;
  const int cursor = editor_.GetCursor();
  if (cursor == kCursorCross) view->setCursor(Qt::CrossCursor);
  else view->setCursor(CurrentResources().Cursor(cursor));
  return true;
}

void DocGisTopic::OnLButtonDown(int32_t x, int32_t y, int32_t lon, int32_t lat, uint32_t flags) {
  EditInView([&] { editor_.OnLButtonDown(x, y, lon, lat, flags); });
}

void DocGisTopic::OnMouseMove(int32_t x, int32_t y, uint32_t flags) {
  EditInView([&] { editor_.OnMouseMove(x, y, flags); });
}

void DocGisTopic::OnLButtonUp(int32_t x, int32_t y, int32_t lon, int32_t lat, uint32_t flags) {
  EditInView([&] { editor_.OnLButtonUp(x, y, lon, lat, flags); });
}

void DocGisTopic::OnRButtonDown(int32_t x, int32_t y, uint32_t flags) {
  EditInView([&] { editor_.OnRButtonDown(x, y, flags); });
}

void DocGisTopic::EditInView(const std::function<void()>& event) {
  CKestrinView* view = data_->tools().current_view();
  if (view == nullptr || !view->map_set_open()) return;
  {
    std::unique_ptr<gdi::DeviceContext> dc = view->BeginWindowDrawing();
    const TargetView target(&view->viewport(), false);
    EditViewHost host;
    host.window_to_geo = [view](IntPoint p) {
      GeoPoint g;
      view->viewport().WindowToGeo(p.x, p.y, &g);
      return g;
    };
    host.window_to_map = [view](IntPoint p) {
      const MapPoint m = view->viewport().WindowToMap(WindowPoint{p.x, p.y});
      return IntPoint{m.x, m.y};
    };
    host.map_to_window = [view](IntPoint p) {
      const WindowPoint w = view->viewport().MapToWindow(p.x, p.y);
      return IntPoint{w.x, w.y};
    };
    host.invalidate_map_bitmap = [view] { view->InvalidateMapBitmap(); };
    host.invalidate_window = [view](const EditRect& r) {
      view->InvalidateRect(WindowRect(r.left, r.top, r.right, r.bottom));
    };
    host.show_popup_menu = [this](IntPoint at) { pending_menu_ = at; };
    PainterEditView edit_view(&project_, &target, &painter_, dc.get(), std::move(host));
    editor_.SetView(&edit_view);
    event();
    editor_.SetView(idle_view_.get());
  }
  view->RefreshScreen();
  SetCursor(view);
  if (pending_menu_) {
    const IntPoint at = *pending_menu_;
    pending_menu_.reset();
    ShowPolygonMenu(view, at.x, at.y);
  }
}

void DocGisTopic::ShowPolygonMenu(CKestrinView* view, int x, int y) {
  Menu* menu = Menu::Load(res::kMenuPolygon, view);
  if (menu == nullptr || menu->popup_count() == 0) return;
  QMenu* popup = menu->popup(0);
  menu->RemoveCommand(popup, res::kCmdPolygonAddPolygon);  // "Aggiungi poligono"
  CMainFrame* frame = MainFrame();
  if (frame != nullptr)
    for (QAction* action : popup->actions()) frame->UpdateAction(action);
  const int chosen = track_popup(popup, view->mapToGlobal(QPoint(x, y)));
  menu->deleteLater();
  if (chosen != 0 && frame != nullptr) frame->SendCommand(chosen);
}

// ---- drawing ---------------------------------------------------------------------------

void DocGisTopic::DrawThematic(const OverlayTarget& target, int phase) {
  if (!project_.IsOpen || !project_.IsShown || target.dc == nullptr || target.transform == nullptr) return;
  // A pass without a view draws a printed page (or the field glass): no
  // handles and no outline under construction there.
  const TargetView view(target.transform, target.view == nullptr);
  painter_.Draw(view, target.dc, phase);
}

}  // namespace tebin
