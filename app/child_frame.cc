#include "app/child_frame.h"

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QMdiArea>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QWindowStateChangeEvent>

#include <vector>

#include "app/current_objects.h"
#include "app/doc_catalog_topic.h"
#include "app/kestrin_app.h"
#include "app/kestrin_doc.h"
#include "app/main_frame.h"
#include "netedit/ui/segment_viewer.h"
#include "view/ui/kestrin_view.h"
#include "tebin/ui/window_fit.h"
#include "tebin/core/ini_file.h"
#include "tebin/res/command_ids.h"
#include "tebin/ui/qt_text.h"
#include "app/window_titles.h"
#include "foundation/util/file_texts.h"
#include "tebin/core/hooks.h"

namespace tebin {

CChildFrame::CChildFrame() {
  SetLastChildFrame(this);
  if (CKestrinApp* app = CKestrinApp::instance()) app->child_frames().push_back(this);
  // "Barra 2": the catalogs tree bar of this frame.
  OnCommand(res::kCmdCatalogBar2, [this] {
    if (QDockWidget* bar = TreeBar()) bar->setVisible(bar->isHidden());
  });
  OnUpdateCommand(res::kCmdCatalogBar2, [this](CommandUi& ui) {
    QDockWidget* bar = TreeBar();
    ui.Enable(bar != nullptr);
    ui.SetCheck(bar && !bar->isHidden() ? 1 : 0);
  });
  // Cartine > Chiudi: the set asks to save first, once; only then does every
  // frame of the set close as its close box closes it.
  OnCommand(ID_FILE_CLOSE, [this] {
    Document* doc = document();
    if (!doc || !doc->SaveModified()) return;
    std::vector<QPointer<ChildFrame>> frames;
    for (View* view : doc->views())
      if (auto* frame = view ? dynamic_cast<ChildFrame*>(view->parent_frame()) : nullptr) frames.emplace_back(frame);
    for (const QPointer<ChildFrame>& frame : frames)
      if (frame && !frame->CloseAnswered()) return;
  });
}

CChildFrame::~CChildFrame() {
  bool last = false;
  if (CKestrinApp* app = CKestrinApp::instance()) {
    auto& list = app->child_frames();
    std::erase(list, this);
    last = list.empty();
  }
  ForgetChildFrame(this);
  if (auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame))) {
    if (last) frame->OnLastChildFrameClosed();
    frame->mdi_area()->viewport()->update();
  }
  // The frame's view still counts until it goes: the titles wait for that.
  if (!last) QMetaObject::invokeMethod(qApp, [] { RefreshChildFrameTitles(); }, Qt::QueuedConnection);
}

QDockWidget* CChildFrame::TreeBar() const {
  for (QDockWidget* dock : dock_host()->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (ControlId(dock) == res::kCmdCatalogBar2) return dock;
  return nullptr;
}

std::optional<CChildFrame::StoredState> CChildFrame::StateOfWindowAskedFrom() const {
  // Until this frame is activated the window in front is the one that asked.
  auto* from = dynamic_cast<CChildFrame*>(mdiArea() ? mdiArea()->currentSubWindow() : nullptr);
  if (from == nullptr || from == this || from->document() != document() || from->isMinimized()) return std::nullopt;
  if (from->isMaximized()) return StoredState{3, std::nullopt};
  // Over it, one title bar lower and to the right as a cascade steps, cut
  // where it would leave the workspace.
  const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, from);
  const QRect workspace(QPoint(0, 0), mdiArea()->viewport()->size());
  return StoredState{5, from->geometry().translated(step, step) & workspace};
}

void CChildFrame::ActivateFrame() {
  SetLastChildFrame(this);
  // A further window of its set (Nuova finestra) opens as the window it was
  // asked from: filling the workspace only when that one does.
  const std::optional<StoredState> asked_from = activated_once_ ? std::nullopt : StateOfWindowAskedFrom();
  ChildFrame::ActivateFrame();
  if (activated_once_) return;
  activated_once_ = true;
  RefreshChildFrameTitles();
  // A frame opened on a set whose network is open has its catalogs tree.
  if (auto* doc = dynamic_cast<CKestrinDoc*>(document()); doc && doc->network_open())
    doc->data().catalog_topic().CreateTreeBars();
  // A set opened for the first time fills the workspace.
  ApplyNow(pending_state_.value_or(asked_from.value_or(StoredState{3, std::nullopt})));
  pending_state_.reset();
  // The view was laid out while hidden; its first picture is drawn whole at
  // the size it now has.
  if (auto* map_view = dynamic_cast<CKestrinView*>(view())) {
    // The stored centre was put in the middle of the hidden view; now that
    // the window has its size, it goes to the middle of what is shown.
    if (map_view->map_set_open()) {
      map_view->RecalcScrollRanges(false);
      map_view->RestoreCentre();
    }
    map_view->InvalidateMapBitmap();
    map_view->Invalidate();
  }
}

void CChildFrame::OnActivated(bool active) {
  for (QObject* child : children())
    if (auto* viewer = dynamic_cast<CShowSegFrame*>(child)) viewer->SetOwnerActive(active);
}

bool CChildFrame::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate || event->type() == QEvent::FocusIn) SetLastChildFrame(this);
  const bool handled = ChildFrame::event(event);
  // Once the workspace has put the window back at the place it had before
  // (the workspace's own changes of state along the way are overrides).
  if (event->type() == QEvent::WindowStateChange && !static_cast<QWindowStateChangeEvent*>(event)->isOverride() &&
      restore_place_ && !isMinimized() && !isMaximized()) {
    const QRect wanted = *restore_place_;
    restore_place_.reset();
    if (mdiArea()) PlaceFollowingWorkspace(wanted);
  }
  return handled;
}

void CChildFrame::SaveWindowState() {
  auto* doc = dynamic_cast<CKestrinDoc*>(document());
  if (!doc || !doc->map_set_open()) return;
  const int state = isMaximized() ? 3 : isMinimized() ? 2 : 5;
  const QRect r = geometry();
  char text[64];
  std::snprintf(text, sizeof text, "%1d,%3d,%3d,%3d,%3d", state, r.left(), r.top(), r.right() + 1, r.bottom() + 1);
  // The files not written, each named once: a folder that refuses writes
  // fails every write to its file alike.
  std::vector<std::string> unsaved;
  const std::string& set_file = doc->map_set_path();
  if (!WriteProfileString(set_file, "Records", "StateWindow", text)) unsaved.push_back(set_file);
  // The view's scale and centre now, while the set is still open: every way
  // of closing comes here before the document empties itself, after which
  // the view, destroyed later, has nothing left to write into.
  if (auto* map_view = dynamic_cast<CKestrinView*>(view()); map_view && !map_view->WriteViewSettings())
    unsaved.push_back(set_file);
  // The bars go with the view settings of the set.
  if (doc->save_settings_on_exit())
    if (auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame)))
      if (!frame->SaveMapSetBars(set_file)) unsaved.push_back(set_file);
  if (doc->network_open() && doc->data().network_open()) doc->data().OnLastViewClosing(&unsaved);
  std::vector<std::string> told;
  for (const std::string& file : unsaved) {
    if (std::find(told.begin(), told.end(), file) != told.end()) continue;
    told.push_back(file);
    ShowMessageBox(SettingsNotSavedText(file), MB_OK | MB_ICONEXCLAMATION);
  }
}

void CChildFrame::ApplyStoredState(int state, std::optional<QRect> rect) {
  const StoredState stored{state, rect};
  // Before the frame is first shown the state waits for its activation.
  if (!activated_once_) {
    pending_state_ = stored;
    return;
  }
  ApplyNow(stored);
}

void CChildFrame::ApplyNow(const StoredState& s) {
  wanted_rect_.reset();
  restore_place_.reset();
  const QRect workspace = mdiArea() ? mdiArea()->viewport()->rect() : QRect();
  // A place or size the workspace cannot show (a title bar alone, off its
  // edges) comes back usable and inside.
  const QRect stored = FitUsable(s.rect.value_or(QRect()), workspace);
  switch (s.state) {
    case 2:
      // The stored rectangle is the icon's: restored, the window comes back
      // as a newly opened set's does, the size of the workspace as it is
      // then (the set's bars shown since, the main window sized).
      if (isMaximized()) showNormal();
      restore_place_ = QRect();
      showMinimized();
      break;
    case 3:
      // Restored later, it comes back at its place or filling the
      // workspace as it is then, never as a title bar: also when it fills
      // the workspace already (opened behind or from one that does).
      restore_place_ = s.rect.value_or(QRect());
      showMaximized();
      break;
    default:
      if (isMaximized() || isMinimized()) showNormal();
      if ((s.rect || s.state != 1) && stored.isValid()) setGeometry(stored);
      if (s.rect && stored != *s.rect && mdiArea()) FollowWorkspaceFrom(*s.rect);
      update();
      break;
  }
}

bool CChildFrame::eventFilter(QObject* watched, QEvent* event) {
  if (wanted_rect_ && event->type() == QEvent::Resize && mdiArea() && watched == mdiArea()->viewport())
    FollowWorkspace();
  return ChildFrame::eventFilter(watched, event);
}

QRect CChildFrame::FittedToWorkspace(const QRect& wanted) const {
  const QRect workspace = mdiArea()->viewport()->rect();
  return wanted.isNull() ? workspace : FitUsable(wanted, workspace);
}

void CChildFrame::PlaceFollowingWorkspace(const QRect& wanted) {
  const QRect place = FittedToWorkspace(wanted);
  if (!place.isValid()) return;
  setGeometry(place);
  if (place != wanted) FollowWorkspaceFrom(wanted);
}

void CChildFrame::FollowWorkspaceFrom(const QRect& wanted) {
  wanted_rect_ = wanted;
  fitted_rect_ = geometry();
  mdiArea()->viewport()->installEventFilter(this);
}

void CChildFrame::FollowWorkspace() {
  // Placed by the person since, or whole at last: it stays as it is.
  if (isMaximized() || isMinimized() || geometry() != fitted_rect_ || fitted_rect_ == *wanted_rect_) {
    wanted_rect_.reset();
    mdiArea()->viewport()->removeEventFilter(this);
    return;
  }
  setGeometry(FittedToWorkspace(*wanted_rect_));
  fitted_rect_ = geometry();
}

void CChildFrame::OnClosing() { SaveWindowState(); }

// ---- CMdiClientCover ----

CMdiClientCover::CMdiClientCover(QMdiArea* area) : QObject(area), area_(area) {
  area->viewport()->installEventFilter(this);
  Repaint();
}

bool CMdiClientCover::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) Repaint();
  return QObject::eventFilter(watched, event);
}

void CMdiClientCover::Repaint() {
  CKestrinApp* app = CKestrinApp::instance();
  const QSize size = area_->viewport()->size();
  if (!app || size.isEmpty()) return;
  QImage cover = app->CoverImage(size);
  if (cover.isNull()) {
    area_->setBackground(QColor(128, 128, 128));
    return;
  }
  area_->setBackground(QBrush(cover));
}

}  // namespace tebin
