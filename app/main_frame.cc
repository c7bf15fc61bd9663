#include "app/main_frame.h"

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "app/child_frame.h"
#include "app/current_objects.h"
#include "app/frame_fleet_topic.h"
#include "app/frame_lateral_topic.h"
#include "app/frame_server_topic.h"
#include "app/frame_shell_topic.h"
#include "app/kestrin_app.h"
#include "app/doc_catalog_topic.h"
#include "app/kestrin_doc.h"
#include "app/ktr_bars.h"
#include "app/window_titles.h"
#include "route/report_model/int_list.h"
#include "view/palette/palette_dlg.h"
#include "view/ui/field_glass_dlg.h"
#include "view/places/small_dialogs.h"
#include "view/ui/kestrin_view.h"
#include "tebin/ui/window_fit.h"
#include "tebin/core/path_text.h"
#include "foundation/util/file_texts.h"
#include "tebin/core/hooks.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/drawing_pass.h"
#include "tebin/ui/document.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/resources.h"
#include "tebin/res/frame_ids.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {

constexpr uint32_t kIdsTitle = 6;

constexpr ToolbarSetInfo kSets[5] = {
    {res::kCmdToolbarNormal, 28, 24, 21, 18, res::kToolbarNormal},
    {res::kCmdToolbarTourism, 27, 24, 20, 18, res::kToolbarTourism},
    {res::kCmdToolbarNetworkEditing, 27, 24, 20, 18, res::kToolbarNetworkEditing},
    {res::kCmdToolbarCatalogs, 27, 24, 20, 18, res::kToolbarCatalogs},
    {res::kCmdToolbarRoutes, 29, 24, 22, 18, res::kToolbarRoutes},
};


std::string FormatState(int state, const QRect& r) {
  char text[64];
  std::snprintf(text, sizeof text, "%1d,%3d,%3d,%3d,%3d", state, r.left(), r.top(), r.right() + 1, r.bottom() + 1);
  return text;
}

// The part of the screen windows may use.
QRect ScreenArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

int ScreenWidth() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().width() : 1024;
}

// Puts the main window whole on the screen, frame included, once the window
// system has framed it at the start: the stored rectangle places the
// frame's corner and sizes the inside, and only then are the title bar and
// borders known.
class WholeOnScreen : public QObject {
 public:
  explicit WholeOnScreen(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) Place();
    return false;
  }

 private:
  void Place() {
    QWindow* handle = window_->windowHandle();
    if (!window_->isVisible() || !handle || handle->frameMargins().isNull()) return;  // not framed yet
    window_->removeEventFilter(this);
    deleteLater();
    // A maximised or minimised start is the window system's to place.
    if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
    const QRect inside = FitFramedUsable(window_->geometry(), handle->frameMargins(), ScreenArea());
    if (inside != window_->geometry()) window_->setGeometry(inside);
  }

  QWidget* window_;
};

}  // namespace

QRect FitOnScreen(const QRect& window, const QRect& screen) { return FitUsable(window, screen); }

bool StoredEdgesUsable(const int32_t edges[4]) {
  return std::all_of(edges, edges + 4, [](int32_t e) { return e > -1000000 && e < 1000000; });
}

const ToolbarSetInfo& ToolbarSetOf(int set) { return kSets[set >= 1 && set <= 5 ? set - 1 : 0]; }

CMainFrame::CMainFrame(QWidget* parent)
    : MdiFrame(parent),
      field_glass_(std::make_unique<CFieldGlassDlg>()),
      shell_(std::make_unique<FrameShellTopic>()),
      lateral_(std::make_unique<FrameLateralTopic>()),
      server_(std::make_unique<FrameServerTopic>()),
      fleet_(std::make_unique<FrameFleetTopic>()),
      topics_{shell_.get(), lateral_.get(), server_.get(), fleet_.get()} {
  SetGlobalObject(kSlotMainFrame, this);
  setAcceptDrops(true);
  // The stored rectangle, when all five numbers are there: the corner of the
  // window's frame (its title bar included, so that a window manager puts it
  // there and not a title bar's height above) and the size of its inside.
  const std::string state = ReadProfileString(ApplicationProfilePath(), "Records", "StateWindow", "");
  int32_t v[5] = {};
  QRect r(0, 0, 1024, 768);
  if (ParseIntList(state, v, 5) == 5 && StoredEdgesUsable(v + 1)) r = QRect(v[1], v[2], v[3] - v[1], v[4] - v[2]);
  r = FitOnScreen(r, ScreenArea());
  resize(r.size());
  move(r.topLeft());
  normal_rect_ = r;
  new WholeOnScreen(this);

  LoadFrame(res::kMenuNoMapSet);
  language_ = ReadProfileInt(ApplicationProfilePath(), "Records", "Language", 1);
  if (language_ == kLanguageEnglish) {
    language_ = kLanguageItalian;
    SwitchLanguage(kLanguageEnglish);
  }
  StatusBar* bar = CreateStatusBar(KtrStatusIndicators());
  SetGlobalObject(kSlotStatusBar, bar);
  CreateCommands();
  for (FrameTopic* topic : topics_) topic->Bind(this);
  topic_timer_ = new QTimer(this);
  connect(topic_timer_, &QTimer::timeout, this, [this] {
    for (FrameTopic* topic : topics_) topic->OnTimer();
  });
  topic_timer_->start(1000);
  SetFrameTitle(ToQString(LoadResString(kIdsTitle)));
}

CMainFrame::~CMainFrame() {
  if (!map_set_file_.empty()) field_glass_->SaveClosingState(map_set_file_);
  field_glass_.reset();
  if (GetGlobalObject(kSlotMainFrame) == this) SetGlobalObject(kSlotMainFrame, nullptr);
  SetGlobalObject(kSlotStatusBar, nullptr);
}

void CMainFrame::CreateCommands() {
  for (int set = 1; set <= 5; ++set) {
    OnCommand(kSets[set - 1].command, [this, set] { SelectSet(set); });
    OnUpdateCommand(kSets[set - 1].command,
                    [this, set](CommandUi& ui) { ui.SetCheck(set_flags_[static_cast<size_t>(set - 1)]); });
  }
  OnCommand(res::kCmdNextSet, [this] { NextSet(); });
  OnCommand(res::kCmdEnglish, [this] { SwitchLanguage(kLanguageEnglish); });
  OnUpdateCommand(res::kCmdEnglish, [this](CommandUi& ui) { ui.SetCheck(english_ticked_); });
  OnCommand(res::kCmdItalian, [this] { SwitchLanguage(kLanguageItalian); });
  OnUpdateCommand(res::kCmdItalian, [this](CommandUi& ui) { ui.SetCheck(italian_ticked_); });
  OnCommand(res::kCmdViewStatusBar, [this] { ToggleStatusBar(); });
  OnUpdateCommand(res::kCmdViewStatusBar, [this](CommandUi& ui) { ui.SetCheck(status_bar_shown_); });
  // The recent-file entries show the files of the list ("&1 name"); the
  // slots past its end leave the menu, the first one stays as a disabled
  // placeholder.
  OnUpdateCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + 3, [](CommandUi& ui) {
    const Application* app = Application::instance();
    const size_t index = static_cast<size_t>(ui.id() - ID_FILE_MRU_FILE1);
    if (!app || index >= app->recent_files().size()) {
      ui.Enable(false);
      if (index > 0) ui.SetText({});
      return;
    }
    // Files of the same name show the folders that tell them apart.
    ui.SetPathText('&' + std::to_string(index + 1) + " ", DistinctNames(app->recent_files())[index]);
  });
  OnCommand(res::kCmdFieldGlass, [this] { ToggleFieldGlass(); });
  OnUpdateCommand(res::kCmdFieldGlass, [this](CommandUi& ui) { ui.SetCheck(field_glass_->shown() ? 1 : 0); });
  OnCommand(ID_APP_EXIT, [this] { close(); });
}

void CMainFrame::ToggleFieldGlass() {
  auto* view = dynamic_cast<CKestrinView*>(UpdateCurrentObjects());
  if (!view && !field_glass_->shown()) return;
  field_glass_->Toggle(view);
}

void CMainFrame::CreateToolbar() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  toolbar_ = new CKTRToolBar(this);
  addToolBar(Qt::TopToolBarArea, toolbar_);
  AddControlBar(toolbar_, 59392);
  toolbar_->SetSizes(QSize(28, 24), QSize(21, 18));
  toolbar_->LoadToolBar(res::kToolbarNormal);
  toolbar_->SetBoxHandler([](int box) {
    if (CDocData* data = GetCurrentDocData()) data->OnRouteBox(box);
  });
  active_set_ = 0;
  QApplication::restoreOverrideCursor();
}

void CMainFrame::SelectSet(int set) {
  if (!toolbar_) CreateToolbar();
  const size_t index = static_cast<size_t>(set - 1);
  if (set_flags_[index]) {
    set_flags_[index] = 0;
    active_set_ = 0;
    toolbar_->hide();
    RecalcLayoutAndTitle();
    return;
  }
  const ToolbarSetInfo& info = kSets[index];
  toolbar_->SetSizes(QSize(info.button_width, info.button_height), QSize(info.image_width, info.image_height));
  if (!toolbar_->LoadToolBar(info.resource)) return;
  set_flags_.fill(0);
  set_flags_[index] = 1;
  if (set == kSetRoutes) toolbar_->MakeRoomForBoxes(ScreenWidth());
  toolbar_->show();
  RecalcLayoutAndTitle();
  active_set_ = set;
  if (set == kSetRoutes)
    if (CDocData* data = GetCurrentDocData()) data->FillRouteBarBoxes();
}

void CMainFrame::NextSet() {
  UpdateCurrentObjects();
  if (!Current().view) return;
  int next = active_set_ + 1;
  if (next > 5 || next < 1) next = 1;
  SelectSet(next);
  if (auto* frame = dynamic_cast<CChildFrame*>(ActiveChild())) frame->set_toolbar_set(next);
}

void CMainFrame::ToggleActiveToolbar() {
  if (active_set_ >= 1 && active_set_ <= 5) SelectSet(active_set_);
}

void CMainFrame::SyncToolbarWithView(int* view_set) {
  if (!view_set) return;
  if (*view_set != active_set_) {
    if (*view_set >= 1 && *view_set <= 5) {
      SelectSet(*view_set);
      active_set_ = *view_set;
    }
  } else if (*view_set == kSetRoutes) {
    if (CDocData* data = GetCurrentDocData()) data->FillRouteBarBoxes();
  }
}

void CMainFrame::RecalcLayoutAndTitle() {
  RecalcLayout();
  SetFrameTitle(ToQString(LoadResString(kIdsTitle)));
}

void CMainFrame::ToggleStatusBar() {
  status_bar_shown_ = status_bar_shown_ ? 0 : 1;
  if (status_bar()) status_bar()->setVisible(status_bar_shown_ != 0);
  RecalcLayoutAndTitle();
}

void CMainFrame::HideLateralBar() { lateral_->Hide(); }

void CMainFrame::SetRouteScrollRange(int minimum, int maximum) { lateral_->SetRouteScrollRange(minimum, maximum); }

int CMainFrame::SetRouteScrollPos(int position) { return lateral_->SetRouteScrollPos(position); }

void CMainFrame::OnViewActivated(CKestrinView* view) {
  for (FrameTopic* topic : topics_) topic->OnViewActivated(view);
}

void CMainFrame::OnLastChildFrameClosed() {
  if (field_glass_->shown()) field_glass_->Toggle(nullptr);
  HideLateralBar();
  ToggleActiveToolbar();
}

void CMainFrame::SetRouteFromText(const std::string& text) {
  if (toolbar_) toolbar_->SetBoxText(kBoxFrom, text);
}
void CMainFrame::SetRouteToText(const std::string& text) {
  if (toolbar_) toolbar_->SetBoxText(kBoxTo, text);
}
void CMainFrame::SetGotoText(const std::string& text) {
  if (toolbar_) toolbar_->SetBoxText(kBoxGoto, text);
}

void CMainFrame::RestoreMapSetBars(const std::string& path, CKestrinView* view) {
  UpdateCurrentObjects();
  map_set_file_ = path;
  IniFile ini(path);
  ini.Load();
  set_flags_.fill(0);
  // The opening set's own window remembers its set: the window in front,
  // or the one the window system activated while the set opened, may be
  // another set's.
  auto* child = view ? dynamic_cast<CChildFrame*>(view->parent_frame()) : nullptr;
  const std::string value = ini.GetString("Records", "PreviusToolbar", "1", 30);
  if (!value.empty()) {
    int set = 0;
    if (std::sscanf(value.c_str(), "%d", &set) == 1 && set >= 1 && set <= 5) {
      if (set != active_set_) {
        SelectSet(set);
      } else {
        set_flags_[static_cast<size_t>(set - 1)] = 1;
      }
      active_set_ = set;
      if (child) child->set_toolbar_set(set);
    } else {
      if (toolbar_) toolbar_->hide();
      active_set_ = 0;
      if (child) child->set_toolbar_set(0);
    }
  }
  int shown = 1;
  std::sscanf(ini.GetString("Records", "StatusBar", "1").c_str(), "%d", &shown);
  if ((shown == 1) != (status_bar_shown_ != 0)) ToggleStatusBar();
  if (ini.GetInt("Records", "LateralBar", 0) != 0) lateral_->Show();
  // The set's own view: the current one is still another set's, whose zoom
  // the glass would take over.
  if (view) field_glass_->ReadSettings(view, path);
  if (ini.GetInt("Records", "flagFieldGlassPar", 0) != 0 && view && !field_glass_->shown()) field_glass_->Toggle(view);
  int fleet_bar_shown = 0, fleet_bar_place = 1;
  std::sscanf(ini.GetString("Fleet", "FleetBar", "0,1").c_str(), "%d,%d", &fleet_bar_shown, &fleet_bar_place);
  fleet_->RestoreBar(path, fleet_bar_shown == 1, fleet_bar_place);
}

bool CMainFrame::SaveMapSetBars(const std::string& path) {
  IniFile ini(path);
  if (!ini.Load()) return false;
  ini.SetString("Records", "flagFieldGlassPar", field_glass_->shown() ? "1" : "0");
  ini.SetString("Records", "PreviusToolbar", std::to_string(active_set_ >= 1 ? active_set_ : -1));
  ini.SetString("Records", "LateralBar", lateral_->shown() ? "1" : "0");
  char fleet[32];
  std::snprintf(fleet, sizeof fleet, "%d,%d", fleet_->bar_shown() ? 1 : 0, fleet_->bar_position());
  ini.SetString("Fleet", "FleetBar", fleet);
  ini.SetString("Records", "StatusBar", std::to_string(status_bar_shown_));
  const bool written = ini.Save();
  return fleet_->WriteSettings(path) && written;
}

void CMainFrame::SwitchLanguage(int language) {
  if ((language == kLanguageEnglish && english_ticked_) || (language == kLanguageItalian && italian_ticked_)) return;
  Resources& resources = CurrentResources();
  // Without the English module everything stays Italian, the language kept
  // for the next start included; the user is told, and may try again.
  if (language == kLanguageEnglish && !resources.HasEnglishModule()) {
    ShowMessageBox(LoadResString(res::kStrNoEnglishModule), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  language_ = language;
  resources.SetLanguage(language);
  if (CKestrinApp* app = CKestrinApp::instance()) app->ReloadStrings();
  italian_ticked_ = language == kLanguageItalian;
  english_ticked_ = language == kLanguageEnglish;

  // Menus: the frame's own, and the shared menu of every template and of its
  // children. The frame and the templates free the ones replaced.
  if (Menu* menu = Menu::Load(res::kMenuNoMapSet, this)) SetDefaultMenu(menu);
  if (Application* app = Application::instance()) {
    for (const auto& t : app->doc_templates()) {
      const Menu* old = t->shared_menu();
      std::unique_ptr<Menu> shared(Menu::Load(t->resource_id(), nullptr));
      if (!shared) continue;
      for (ChildFrame* child : Children())
        if (child->shared_menu() == old) child->SetSharedMenu(shared.get());
      t->SetSharedMenu(std::move(shared));
    }
  }
  // Nothing shows a replaced menu any more.
  ChildFrame* active = ActiveChild();
  SetMenu(active && active->shared_menu() ? active->shared_menu() : default_menu());
  if (active) ListWindowsIn(menu());  // the new Finestra pop-up lists the windows too
  if (toolbar_) {
    // The buttons take their texts from the string table: the active set is
    // loaded again in the new language.
    if (active_set_ >= 1 && active_set_ <= 5) {
      const int set = active_set_;
      set_flags_[static_cast<size_t>(set - 1)] = 0;
      SelectSet(set);
    }
    toolbar_->RefreshLabelTexts();
  }
  for (FrameTopic* topic : topics_) topic->OnLanguageChanged();
  if (CZoomDlg* zoom = CKestrinView::zoom_dialog()) zoom->Recreate();
  if (CPositionDlg* position = CKestrinView::position_dialog()) position->Recreate();
  if (CPaletteDlg* colours = CKestrinView::palette_dialog()) colours->Recreate();
  field_glass_->Recreate();
  if (status_bar()) status_bar()->SetPaneText(0, LoadResString(res::kStrIdleMessage));  // "Pronto" in the new language
  // Every open set's windows made once (its catalogs trees, segment viewers
  // and report windows), not only the current set's: one left behind would
  // show the other language when its set is chosen again.
  bool any_network = false;
  if (Application* app = Application::instance()) {
    for (const auto& t : app->doc_templates()) {
      for (const auto& document : t->documents()) {
        auto* doc = dynamic_cast<CKestrinDoc*>(document.get());
        if (doc == nullptr) continue;
        doc->data().OnLanguageChanged();
        any_network = any_network || (doc->map_set_open() && doc->data().network_open());
      }
    }
  }
  if (any_network) CDocData::RemoveEditingMenus(menu(), true, 0);
  SetFrameTitle(ToQString(LoadResString(kIdsTitle)));
}

void CMainFrame::RunFirstPaintWork() {
  if (first_paint_done_) return;
  first_paint_done_ = true;
  // A profile folder that is another account's link is not used: the
  // settings of this run are not kept, said once.
  if (const std::string refused = RefusedProfileFolderToTell(); !refused.empty())
    ShowMessageBox(SettingsNotSavedText(JoinPath(refused, "tebin.ini")), MB_OK | MB_ICONEXCLAMATION);
  const std::string profile = ApplicationProfilePath();
  const bool load_last = ReadProfileInt(profile, "CONFIG_FLAG", "LoadLastMaps", 0) != 0;
  if (load_last) {
    const std::string last = ReadProfileString(profile, "Recent File List", "File1", "");
    if (!last.empty() && last.size() <= kMaxPathLength)
      if (Application* app = Application::instance()) app->OpenRecentFile(last);
  }
  shell_->ShowStartupNotices(!load_last);
}

namespace {

// Marks the program closing from the first question of its close: a set
// another start hands over meanwhile waits. Unless committed, the close was
// cancelled and such a set opens here.
class ClosingProgram {
 public:
  ClosingProgram() {
    if (CKestrinApp* app = CKestrinApp::instance()) app->SetClosing(true);
  }
  ~ClosingProgram() {
    if (CKestrinApp* app = CKestrinApp::instance(); app && !committed_) app->SetClosing(false);
  }
  ClosingProgram(const ClosingProgram&) = delete;
  ClosingProgram& operator=(const ClosingProgram&) = delete;
  void Commit() { committed_ = true; }

 private:
  bool committed_ = false;
};

}  // namespace

bool CMainFrame::OnClose() {
  ClosingProgram closing;
  if (preview_on_) {
    // Closing during print preview keeps nothing of the windows.
    preview_on_ = 0;
    if (!AskToSaveDocuments()) return false;
    closing.Commit();
    CloseDocuments();
    return true;
  }
  // Every set asks first: Annulla leaves all as it was.
  if (!AskToSaveDocuments()) return false;
  for (FrameTopic* topic : topics_)
    if (!topic->OnFrameClosing()) return false;
  const int state = isMaximized() ? 3 : isMinimized() ? 2 : 5;
  const std::string profile = ApplicationProfilePath();
  bool written =
      WriteProfileString(profile, "Records", "StateWindow", FormatState(state, FitOnScreen(normal_rect_, ScreenArea())));
  written = WriteProfileString(profile, "Records", "Language", std::to_string(language_)) && written;
  if (!written) ShowMessageBox(SettingsNotSavedText(profile), MB_OK | MB_ICONEXCLAMATION);
  UpdateCurrentObjects();
  closing.Commit();
  // Each map window writes its state as it closes.
  CloseChildren();
  return true;
}

void CMainFrame::KeepNormalRect() {
  constexpr Qt::WindowStates kNotNormal = Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
  if (!isVisible() || (windowState() & kNotNormal)) return;
  // The corner of the window's frame, title bar included, as the window
  // system places it, and the size of its inside: what the constructor
  // reads. A maximised window keeps the one it comes back to.
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  normal_rect_ = QRect(geometry().topLeft() - QPoint(frame.left(), frame.top()), geometry().size());
}

void CMainFrame::OnSetPreviewMode(bool preview) {
  preview_on_ = preview ? 1 : 0;
  MdiFrame::OnSetPreviewMode(preview);
}

bool CMainFrame::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
      KeepNormalRect();
      break;
    case QEvent::Paint:
    case QEvent::Show:
      // Its notices and the last map set open after the drawing, never
      // inside a pass that lets queued work run while it polls Escape.
      if (!first_paint_done_) RunAfterDrawing(this, [this] { RunFirstPaintWork(); });
      break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
      // Files are opened, never taken: the drop is a copy whatever the
      // source proposes, so a file manager does not move the person's file.
      auto* drop = static_cast<QDropEvent*>(event);
      if (!drop->mimeData()->hasUrls() || !(drop->possibleActions() & Qt::CopyAction)) break;
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      if (event->type() == QEvent::Drop) {
        // Opened once the drop is over: a message box inside the drag would
        // leave the source waiting and the windows' states to the drag.
        const QList<QUrl> urls = drop->mimeData()->urls();
        QMetaObject::invokeMethod(this, [this, urls] { OpenDroppedFiles(urls); }, Qt::QueuedConnection);
      }
      return true;
    }
    default: break;
  }
  return MdiFrame::event(event);
}

void CMainFrame::OpenDroppedFiles(const QList<QUrl>& urls) {
  Application* app = Application::instance();
  if (!app) return;
  for (const QUrl& url : urls)
    if (url.isLocalFile()) app->OpenDocumentFile(url.toLocalFile().toUtf8().toStdString());
}

}  // namespace tebin
