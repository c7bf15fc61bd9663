#include "tebin/ui/frame.h"
#include "tebin/ui/bar_mnemonics.h"
#include "tebin/ui/window_arrangement.h"
#include "tebin/ui/window_fit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <set>
#include <utility>

#include "tebin/core/string_table.h"
#include "tebin/ui/document.h"
#include "tebin/ui/help.h"
#include "tebin/ui/menus.h"
#include "tebin/ui/qt_path.h"
#include "tebin/ui/qt_text.h"

namespace tebin {

namespace {

bool IsInputEvent(QEvent::Type t) {
  switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

// Schedules the idle update of a frame's bars after the user's input.
class IdleTrigger : public QObject {
 public:
  explicit IdleTrigger(FrameWindow* frame) : QObject(frame), frame_(frame) { qApp->installEventFilter(this); }
  ~IdleTrigger() override {
    if (qApp) qApp->removeEventFilter(this);
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::KeyRelease) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w && w->window() == frame_) frame_->RequestIdleUpdate();
    }
    return false;
  }

 private:
  FrameWindow* frame_;
};

// Holds a docked bar and shows as much of it as the frame has room for: a
// frame shorter than a bar at its side (narrower than one along its top or
// bottom) cuts the bar, as a docked bar is cut, instead of taking the bar's
// length as its own least size. Where there is room the bar takes it, up to
// its own largest size.
class BarClip : public QWidget {
 public:
  BarClip(QWidget* bar, Qt::Orientation along, QWidget* parent) : QWidget(parent), bar_(bar), along_(along) {
    bar->setParent(this);
    bar->installEventFilter(this);
  }

  QSize sizeHint() const override { return bar_->sizeHint().expandedTo(Least()).boundedTo(bar_->maximumSize()); }
  QSize minimumSizeHint() const override {
    QSize least = Least();
    if (along_ == Qt::Vertical) least.setHeight(0);
    else least.setWidth(0);
    return least;
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    Fit();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The bar's own sizes changed (its layout, a fixed size): the dock
    // takes the new ones.
    if (watched == bar_ && event->type() == QEvent::LayoutRequest) {
      updateGeometry();
      Fit();
    }
    return QWidget::eventFilter(watched, event);
  }

 private:
  QSize Least() const { return bar_->minimumSizeHint().expandedTo(bar_->minimumSize()); }
  void Fit() { bar_->setGeometry(QRect(QPoint(0, 0), size().expandedTo(Least()).boundedTo(bar_->maximumSize()))); }

  QWidget* bar_;
  Qt::Orientation along_;
};

}  // namespace

// ---- FrameWindow ----

FrameWindow::FrameWindow(QWidget* parent) : QMainWindow(parent), MessageTarget(this) {
  idle_trigger_ = new IdleTrigger(this);
  for (int id : {ID_HELP, ID_CONTEXT_HELP, ID_DEFAULT_HELP, ID_HELP_FINDER, ID_HELP_INDEX})
    OnCommand(id, [] { ShowContextHelp(); });
  EnableBarCheck(ID_VIEW_STATUS_BAR);
  EnableBarCheck(ID_VIEW_TOOLBAR);
}

FrameWindow::~FrameWindow() {
  accelerators_.reset();
  if (menu_) menu_->SetHost(nullptr, nullptr);
}

bool FrameWindow::LoadFrame(int resource_id) {
  bool any = false;
  if (Menu* menu = Menu::Load(resource_id, this)) {
    any = true;
    if (auto* mdi = dynamic_cast<MdiFrame*>(this)) mdi->SetDefaultMenu(menu);
    else SetMenu(menu);
  }
  if (LoadAccelerators(resource_id)) any = true;
  const QIcon icon = CurrentResources().Icon(resource_id);
  if (!icon.isNull()) {
    setWindowIcon(icon);
    any = true;
  }
  return any;
}

void FrameWindow::SetMenu(Menu* menu) {
  if (menu_ && menu_ != menu) menu_->SetHost(nullptr, nullptr);
  menu_ = menu;
  if (!menu) {
    menuBar()->clear();
    return;
  }
  menu->SetHost([this](int id) { SendCommand(id); }, [this](QAction* a) { UpdateAction(a); });
  menu->InstallInto(menuBar());
}

bool FrameWindow::LoadAccelerators(int id) {
  const AcceleratorTable* table = CurrentResources().Accelerators(id);
  if (!table) return false;
  accelerators_ = std::make_unique<AcceleratorFilter>(*table, this, [this](int command) { SendCommand(command); });
  accelerators_->setParent(nullptr);  // owned by the unique_ptr
  return true;
}

const AcceleratorTable* FrameWindow::accelerators() const {
  return accelerators_ ? &accelerators_->table() : nullptr;
}

CommandChain FrameWindow::GetCommandChain() {
  View* view = GetActiveView();
  return {view, view ? view->document() : nullptr, this, Application::instance()};
}

bool FrameWindow::SendCommand(int id) {
  const bool ran = RouteCommand(GetCommandChain(), id);
  RequestIdleUpdate();
  return ran;
}

void FrameWindow::UpdateAction(QAction* action) {
  const int id = ActionCommandId(action);
  if (id == 0) return;
  const CommandUi ui = QueryCommandState(id);
  action->setEnabled(ui.enabled());
  if (ui.check()) {
    action->setCheckable(true);
    action->setChecked(*ui.check() != 0);
  }
  if (ui.text()) {
    QString text = ToQString(*ui.text());
    if (ui.path()) text += MenuTextOfName(PathToQString(*ui.path()));
    action->setText(text);
  }
  // An empty text takes the entry out of the menu (unused recent-file slots).
  action->setVisible(!ui.text() || !ui.text()->empty());
}

void FrameWindow::IdleUpdate() {
  idle_pending_ = false;
  // The bar classes have no meta-object of their own: findChildren would take
  // any QToolBar or dialog for one, so each child is checked by its type.
  for (QToolBar* child : findChildren<QToolBar*>())
    if (auto* bar = dynamic_cast<ToolBar*>(child)) bar->UpdateButtons();
  for (QWidget* child : findChildren<QWidget*>())
    if (auto* bar = dynamic_cast<DialogBar*>(child)) bar->UpdateButtons();
  // Indicator panes take their text and state from the update handlers too.
  if (status_bar_) {
    const CommandChain chain = GetCommandChain();
    for (int i = 1; i < status_bar_->pane_count(); ++i) {
      const int id = static_cast<int>(status_bar_->PaneId(i));
      CommandUi ui(id);
      bool handled = false;
      for (CommandTarget* target : chain)
        if (target && target->UpdateOwnCommand(ui)) {
          handled = true;
          break;
        }
      // A pane nothing updates shows nothing, as a disabled one does.
      if (!handled) {
        status_bar_->EnablePane(i, false);
        continue;
      }
      if (ui.text()) status_bar_->SetPaneText(i, *ui.text(), false);
      status_bar_->EnablePane(i, ui.enabled());
    }
  }
  UpdateFrameTitle();
}

void FrameWindow::RequestIdleUpdate() {
  if (idle_pending_) return;
  idle_pending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (idle_pending_) IdleUpdate();
  });
}

Document* FrameWindow::GetActiveDocument() const {
  View* view = GetActiveView();
  return view ? view->document() : nullptr;
}

StatusBar* FrameWindow::CreateStatusBar(const std::vector<uint32_t>& indicators) {
  auto* bar = new StatusBar(this);
  bar->SetIndicators(indicators);
  setStatusBar(bar);
  bar->show();  // also when the frame is already on screen
  status_bar_ = bar;
  AddControlBar(bar, ID_VIEW_STATUS_BAR);
  RequestIdleUpdate();  // the indicator panes take their first state
  return bar;
}

void FrameWindow::AddControlBar(QWidget* bar, int id) {
  bars_[id] = bar;
  SetControlId(bar, id);
}

void FrameWindow::RemoveControlBar(int id) { bars_.erase(id); }

QWidget* FrameWindow::ControlBar(int id) const {
  auto it = bars_.find(id);
  return it == bars_.end() ? nullptr : it->second;
}

void FrameWindow::ShowControlBar(int id, bool show) {
  if (QWidget* bar = ControlBar(id)) bar->setVisible(show);
}

bool FrameWindow::IsControlBarVisible(int id) const {
  QWidget* bar = ControlBar(id);
  return bar && !bar->isHidden();
}

void FrameWindow::EnableBarCheck(int id) {
  OnCommand(id, [this, id] { ShowControlBar(id, !IsControlBarVisible(id)); });
  OnUpdateCommand(id, [this, id](CommandUi& ui) {
    ui.Enable(ControlBar(id) != nullptr);
    ui.SetCheck(IsControlBarVisible(id) ? 1 : 0);
  });
}

QDockWidget* FrameWindow::AddDockingBar(QWidget* content, int id, Qt::DockWidgetArea area,
                                        Qt::DockWidgetAreas allowed) {
  auto* dock = new QDockWidget(this);
  dock->setObjectName(QStringLiteral("bar%1").arg(id));
  dock->setWidget(content);
  dock->setAllowedAreas(allowed);
  addDockWidget(area, dock);
  AddControlBar(dock, id);
  return dock;
}

void FrameWindow::RecalcLayout() {
  if (layout()) layout()->activate();
}

bool FrameWindow::event(QEvent* event) {
  // Mouse input of the frame itself belongs to Qt (dock separators, bars).
  if (!IsInputEvent(event->type()) && TranslateEvent(event)) return true;
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    ShowContextHelp();
    return true;
  }
  return QMainWindow::event(event);
}

void FrameWindow::closeEvent(QCloseEvent* event) {
  if (!OnClose()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void FrameWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  SendSizeMessage();
}

// ---- MdiFrame ----

MdiFrame::MdiFrame(QWidget* parent) : FrameWindow(parent), mdi_(new QMdiArea(this)) {
  setCentralWidget(mdi_);
  // Windows that reach past the workspace are reached by scrolling it, as
  // the platform's multi-document client does.
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QObject::connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
    auto* child = dynamic_cast<ChildFrame*>(w);
    if (child && child->closing()) child = nullptr;
    OnChildActivated(child);
  });
  OnCommand(ID_WINDOW_CASCADE, [this] { CascadeWindows(mdi_, Children(), ActiveChild()); });
  OnCommand(ID_WINDOW_TILE_HORZ, [this] { TileWindows(mdi_, Children(), ActiveChild()); });
  OnCommand(ID_WINDOW_TILE_VERT, [this] { TileWindows(mdi_, Children(), ActiveChild()); });
  OnCommand(ID_WINDOW_NEXT, [this] { ActivateNextChild(1); });
  OnCommand(ID_WINDOW_PREVIOUS, [this] { ActivateNextChild(-1); });
  OnCommand(ID_WINDOW_NEW, [this] { OpenNewWindow(); });
  OnUpdateCommand(ID_WINDOW_NEW, [this](CommandUi& ui) {
    ChildFrame* child = ActiveChild();
    ui.Enable(child && child->document() && child->document()->doc_template());
  });
}

void MdiFrame::ActivateNextChild(int step) {
  const std::vector<ChildFrame*> children = Children();
  if (children.size() < 2) return;
  const auto at = std::find(children.begin(), children.end(), ActiveChild());
  const int n = static_cast<int>(children.size());
  const int index = at == children.end() ? 0 : static_cast<int>(at - children.begin());
  children[static_cast<size_t>(((index + step) % n + n) % n)]->ActivateFrame();
}

QRect FitUsable(const QRect& window, const QRect& area) {
  if (!area.isValid()) return window;
  // A usable window: room for a menu of tools and a piece of map.
  const QSize least = QSize(320, 240).boundedTo(area.size());
  QRect r = window;
  if (r.width() < least.width() || r.height() < least.height()) r.setSize(area.size() * 2 / 3);
  r.setSize(r.size().expandedTo(least).boundedTo(area.size()));
  r.moveLeft(std::clamp(r.left(), area.left(), area.right() + 1 - r.width()));
  r.moveTop(std::clamp(r.top(), area.top(), area.bottom() + 1 - r.height()));
  return r;
}

QRect FitFramedUsable(const QRect& inside, const QMargins& frame, const QRect& area) {
  if (!area.isValid()) return inside;
  return FitUsable(inside.marginsAdded(frame), area).marginsRemoved(frame);
}

void MdiFrame::OpenNewWindow() {
  ChildFrame* active = ActiveChild();
  Document* doc = active ? active->document() : nullptr;
  if (!doc || !doc->doc_template()) return;
  ChildFrame* child = doc->doc_template()->CreateNewFrame(doc, this);
  if (View* view = child->view()) view->OnInitialUpdate();
  child->ActivateFrame();
}

void MdiFrame::ListWindowsIn(Menu* menu) {
  QMenu* popup = menu ? menu->FindPopupWithCommand(ID_WINDOW_CASCADE) : nullptr;
  if (!popup || popup->property("tebin_window_list").toBool()) return;
  popup->setProperty("tebin_window_list", true);
  QObject::connect(popup, &QMenu::aboutToShow, this, [this, popup] { FillWindowList(popup); });
}

void MdiFrame::FillWindowList(QMenu* popup) {
  constexpr int kListed = 9;
  for (QAction* a : popup->actions())
    if (a->property("tebin_window_entry").toBool()) delete a;
  const std::vector<ChildFrame*> children = Children();
  if (children.empty()) return;
  popup->addSeparator()->setProperty("tebin_window_entry", true);
  ChildFrame* active = ActiveChild();
  for (size_t i = 0; i < children.size() && i < kListed; ++i) {
    ChildFrame* child = children[i];
    QAction* entry = popup->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(MenuTextOfName(child->windowTitle())));
    entry->setProperty("tebin_window_entry", true);
    entry->setCheckable(true);
    entry->setChecked(child == active);
    QObject::connect(entry, &QAction::triggered, child, [child] { child->ActivateFrame(); });
  }
}

MdiFrame::~MdiFrame() {
  // The children go with the MDI area after this object is gone (closed
  // ones too, still waiting for their deletion).
  for (QMdiSubWindow* w : mdi_->findChildren<QMdiSubWindow*>()) {
    if (auto* child = dynamic_cast<ChildFrame*>(w)) child->main_ = nullptr;
    QObject::disconnect(w, nullptr, this, nullptr);
  }
  QObject::disconnect(mdi_, nullptr, this, nullptr);
}

void MdiFrame::SetDefaultMenu(Menu* menu) {
  if (default_menu_ && default_menu_ != menu) default_menu_->deleteLater();
  default_menu_ = menu;
  if (Children().empty()) SetMenu(menu);
}

void MdiFrame::AddChild(ChildFrame* child) {
  AdoptChild(child);
  mdi_->addSubWindow(child);
  // Maximised or restored, the window in front changes the title: once the
  // workspace has settled, which window is in front is known again.
  QObject::connect(child, &QMdiSubWindow::windowStateChanged, this, [this] { RequestIdleUpdate(); });
}

void MdiFrame::AdoptChild(ChildFrame* child) { child->main_ = this; }

ChildFrame* MdiFrame::ActiveChild() const {
  auto* child = dynamic_cast<ChildFrame*>(mdi_->currentSubWindow());
  if (child && !child->closing()) return child;
  return last_active_ && !last_active_->closing() ? last_active_ : nullptr;
}

std::vector<ChildFrame*> MdiFrame::Children() const {
  std::vector<ChildFrame*> out;
  for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::CreationOrder)) {
    auto* child = dynamic_cast<ChildFrame*>(w);
    if (child && !child->closing()) out.push_back(child);
  }
  return out;
}

View* MdiFrame::GetActiveView() const {
  ChildFrame* child = ActiveChild();
  return child ? child->view() : FrameWindow::GetActiveView();
}

CommandChain MdiFrame::GetCommandChain() {
  ChildFrame* child = ActiveChild();
  View* view = child ? child->view() : FrameWindow::GetActiveView();
  return {view, view ? view->document() : nullptr, child, this, Application::instance()};
}

void MdiFrame::SetFrameTitle(const QString& title) {
  frame_title_ = title;
  UpdateFrameTitle();
}

void MdiFrame::UpdateFrameTitle() {
  ChildFrame* active = ActiveChild();
  const bool maximised = active && active->isMaximized();
  auto* bar = qobject_cast<QMenuBar*>(menuWidget());
  if (bar && !maximised) {
    for (const Qt::Corner corner : {Qt::TopLeftCorner, Qt::TopRightCorner}) {
      if (QWidget* buttons = bar->cornerWidget(corner)) {
        buttons->hide();
        bar->setCornerWidget(nullptr, corner);
      }
    }
  }
  const QString name = active ? active->windowTitle() : QString();
  const QString title = name.isEmpty() ? frame_title()
                        : maximised    ? QStringLiteral("%1 - [%2]").arg(frame_title(), name)
                                       : QStringLiteral("%1 - %2").arg(frame_title(), name);
  if (windowTitle() == title) return;
  // A maximised child adds its own name to the frame's title as it changes.
  if (maximised) setWindowTitle(frame_title());
  if (windowTitle() != title) setWindowTitle(title);
}

void MdiFrame::OnChildActivated(ChildFrame* child) {
  if (child) {
    if (last_active_ != child) {
      if (last_active_) {
        if (last_active_->view()) last_active_->view()->OnActivateView(false);
        last_active_->OnActivated(false);
      }
      last_active_ = child;
      child->OnActivated(true);
      if (child->view()) child->view()->OnActivateView(true);
    }
    SetMenu(child->shared_menu() ? child->shared_menu() : default_menu_);
    ListWindowsIn(menu());
  } else if (Children().empty()) {
    last_active_ = nullptr;
    SetMenu(default_menu_);
  }
  UpdateFrameTitle();
  RequestIdleUpdate();
}

void MdiFrame::ChildClosing(ChildFrame* child) {
  if (last_active_ == child) last_active_ = nullptr;
  if (Children().empty()) SetMenu(default_menu_);
  RequestIdleUpdate();
}

bool MdiFrame::AskToSaveDocuments() {
  std::set<Document*> asked;
  for (ChildFrame* child : Children()) {
    Document* doc = child->document();
    if (!doc || !asked.insert(doc).second) continue;
    if (!doc->SaveModified()) return false;
  }
  return true;
}

void MdiFrame::CloseChildren() {
  // Each frame closes as its close box closes it, so that the last frame of
  // a document finds the others already closing.
  for (ChildFrame* child : Children()) child->CloseAnswered();
  CloseDocuments();
}

void MdiFrame::CloseDocuments() {
  if (Application* app = Application::instance())
    for (const auto& t : app->doc_templates()) t->CloseAllDocuments();
}

bool MdiFrame::OnClose() {
  if (!AskToSaveDocuments()) return false;
  CloseChildren();
  return true;
}

// ---- ChildFrame ----

namespace {

// The window inside a child frame that holds its view and its docked bars;
// like the frames, it offers no menu of the bars on a right click.
class BarHost : public QMainWindow {
 public:
  QMenu* createPopupMenu() override { return nullptr; }
};

}  // namespace

ChildFrame::ChildFrame() : QMdiSubWindow(nullptr), MessageTarget(this), host_(new BarHost) {
  host_->setWindowFlags(Qt::Widget);
  setWidget(host_);
  setAttribute(Qt::WA_DeleteOnClose);
}

ChildFrame::~ChildFrame() {
  closing_ = true;
  if (main_) main_->ChildClosing(this);
}

void ChildFrame::SetView(View* view) {
  view_ = view;
  host_->setCentralWidget(view);
}

Document* ChildFrame::document() const { return view_ ? view_->document() : nullptr; }

void ChildFrame::ActivateFrame() {
  // An icon comes back first, as it was before (filling the workspace or
  // not): made active as an icon, it would leave another window's map in
  // front.
  if (isMinimized()) maximised_before_icon_ ? showMaximized() : showNormal();
  show();
  if (main_) main_->mdi_area()->setActiveSubWindow(this);
}

bool ChildFrame::OnClose() {
  Document* doc = document();
  if (!doc) return true;
  int frames = 0;
  for (View* v : doc->views()) {
    // A frame already closed (its deletion pending) keeps nothing open.
    auto* other = dynamic_cast<ChildFrame*>(v->parent_frame());
    if (v->parent_frame() != this && !(other && other->closing())) ++frames;
  }
  const bool last = frames == 0;  // otherwise other frames keep the document open
  if (last && !answered_ && !doc->SaveModified()) return false;
  OnClosing();
  if (last) doc->OnCloseDocument();
  return true;
}

bool ChildFrame::CloseAnswered() {
  answered_ = true;
  const bool closed = close();
  if (!closed) answered_ = false;
  return closed;
}

bool ChildFrame::event(QEvent* event) {
  // Mouse input of the frame itself moves and sizes it.
  if (!IsInputEvent(event->type()) && TranslateEvent(event)) return true;
  if (event->type() == QEvent::WindowTitleChange && main_) main_->RequestIdleUpdate();  // the frame's title names it
  if (event->type() == QEvent::WindowStateChange) {
    const Qt::WindowStates was = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    if (isMinimized() && !(was & Qt::WindowMinimized)) maximised_before_icon_ = (was & Qt::WindowMaximized) != 0;
  }
  return QMdiSubWindow::event(event);
}

void ChildFrame::closeEvent(QCloseEvent* event) {
  if (closing_) {
    QMdiSubWindow::closeEvent(event);
    return;
  }
  if (!OnClose()) {
    event->ignore();
    return;
  }
  closing_ = true;
  if (main_) main_->ChildClosing(this);
  QMdiSubWindow::closeEvent(event);
}

// ---- ToolBar ----

ToolBar::ToolBar(FrameWindow* frame, int id) : QToolBar(frame), frame_(frame) {
  setObjectName(QStringLiteral("toolbar%1").arg(id));
  frame->AddControlBar(this, id);
}

bool ToolBar::LoadToolBar(int resource_id) {
  const ToolBarTemplate* t = CurrentResources().ToolBar(resource_id);
  if (!t) return false;
  const QImage strip = CurrentResources().Bitmap(t->bitmap);
  for (Item& item : items_) item.placed = nullptr;
  clear();
  for (QAction* a : fillers_) delete a;
  fillers_.clear();
  for (QAction* a : owned_) delete a;
  owned_.clear();
  items_.clear();
  image_size_ = QSize(t->image_width, t->image_height);
  int image = 0;
  for (size_t index = 0; index < t->buttons.size(); ++index) {
    const int id = t->buttons[index];
    Item item;
    item.id = id;
    item.separator = id == 0;
    if (id != 0) {
      auto* action = new QAction(this);
      SetActionCommandId(action, id);
      const auto [prompt, tip] = CommandPrompt(id);
      action->setText(tip.isEmpty() ? QString::number(id) : tip);
      action->setToolTip(tip);
      action->setStatusTip(prompt);
      const QRect piece(image * t->image_width, 0, t->image_width, t->image_height);
      if (!strip.isNull() && strip.rect().contains(piece)) {
        QPixmap pixmap = QPixmap::fromImage(strip.copy(piece));
        // The strip's button-face grey is the transparent colour.
        pixmap.setMask(pixmap.createMaskFromColor(QColor(192, 192, 192)));
        action->setIcon(QIcon(pixmap));
      } else if (index < t->icons.size() && !t->icons[index].empty()) {
        // Without its picture a button shows its text.
        action->setIcon(CurrentResources().Icon(t->icons[index]));
      }
      QObject::connect(action, &QAction::triggered, this, [this, id] { frame_->SendCommand(id); });
      owned_.push_back(action);
      item.action = action;
      ++image;
    }
    items_.push_back(item);
  }
  setIconSize(image_size_);
  Rebuild();
  return true;
}

void ToolBar::SetSizes(QSize button, QSize image) {
  image_size_ = image;
  setIconSize(image);
  // The bar's own buttons, not those inside controls placed over it.
  for (QToolButton* b : findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) b->setMinimumSize(button);
}

int ToolBar::ButtonId(int index) const {
  return index >= 0 && index < ButtonCount() ? items_[static_cast<size_t>(index)].id : 0;
}

int ToolBar::CommandToIndex(int id) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].id == id) return static_cast<int>(i);
  return -1;
}

void ToolBar::SetButtonInfo(int index, int id, bool separator, int width) {
  if (index < 0 || index >= ButtonCount()) return;
  Item& item = items_[static_cast<size_t>(index)];
  item.id = id;
  item.separator = separator || !item.action;
  item.width = width;
  if (item.action) SetActionCommandId(item.action, id);
  Rebuild();
}

QAction* ToolBar::PlaceOver(int id, QWidget* control) {
  auto* action = new QWidgetAction(this);
  action->setDefaultWidget(control);
  delete std::exchange(controls_[id], action);
  return action;
}

void ToolBar::Rebuild() {
  clear();
  for (QAction* a : fillers_) delete a;
  fillers_.clear();
  for (Item& item : items_) {
    const auto control = item.separator ? controls_.find(item.id) : controls_.end();
    if (!item.separator) {
      addAction(item.action);
      item.placed = item.action;
    } else if (control != controls_.end() && item.width > 0) {
      addAction(control->second);
      item.placed = control->second;
    } else if (item.width > 0) {
      auto* filler = new QWidgetAction(this);
      auto* space = new QWidget();
      space->setFixedWidth(item.width);
      filler->setDefaultWidget(space);
      addAction(filler);
      fillers_.push_back(filler);
      item.placed = filler;
    } else {
      item.placed = addSeparator();
      fillers_.push_back(item.placed);
    }
  }
  FitPlacedControls();
}

void ToolBar::FitPlacedControls() {
  for (const Item& item : items_) {
    const auto control = item.separator ? controls_.find(item.id) : controls_.end();
    if (control == controls_.end() || item.width <= 0) continue;
    // A separator's width fits a small font's text: a label's text in the
    // font in force may need more.
    QWidget* widget = control->second->defaultWidget();
    widget->setMinimumWidth(std::max(item.width, widget->minimumSizeHint().width()));
  }
}

QRect ToolBar::ItemRect(int index) const {
  if (index < 0 || index >= ButtonCount()) return {};
  QAction* placed = items_[static_cast<size_t>(index)].placed;
  QWidget* w = placed ? widgetForAction(placed) : nullptr;
  return w ? w->geometry() : actionGeometry(placed);
}

QAction* ToolBar::ButtonAction(int index) const {
  return index >= 0 && index < ButtonCount() ? items_[static_cast<size_t>(index)].action : nullptr;
}

void ToolBar::FollowCommand(QWidget* control, int id) { followers_.emplace_back(control, id); }

void ToolBar::UpdateButtons() {
  for (const Item& item : items_)
    if (!item.separator && item.action) frame_->UpdateAction(item.action);
  for (const auto& [control, id] : followers_)
    if (control) control->setEnabled(frame_->QueryCommandState(id).enabled());
}

// ---- StatusBar ----

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent), progress_(new QProgressBar(this)) {
  SetControlId(progress_, 340);
  progress_->setMaximumWidth(142);
  progress_->setMaximumHeight(17);
  progress_->setTextVisible(false);
  addWidget(progress_);
  progress_->hide();
}

void StatusBar::SetIndicators(const std::vector<uint32_t>& ids) {
  for (Pane& p : panes_) delete p.label;
  panes_.clear();
  for (uint32_t id : ids) {
    auto* label = new QLabel(this);
    SetControlId(label, static_cast<int>(id));
    if (id == 0 && panes_.empty()) {
      label->setText(ToQString(LoadResString(kIdsIdleMessage)));
      // A long message is cut at the pane's edge; its width must never
      // become the main window's least width.
      label->setMinimumWidth(1);
      label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      label->installEventFilter(this);  // its width decides its lines
      insertWidget(0, label, 1);
    } else {
      const QString text = ToQString(LoadResString(id));
      label->setText(text);
      label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      label->setAlignment(Qt::AlignCenter);
      label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 10);
      addPermanentWidget(label);
    }
    panes_.push_back(Pane{id, label, label->text(), true});
  }
}

uint32_t StatusBar::PaneId(int index) const {
  return index >= 0 && index < pane_count() ? panes_[static_cast<size_t>(index)].id : 0;
}

int StatusBar::CommandToIndex(uint32_t id) const {
  for (size_t i = 0; i < panes_.size(); ++i)
    if (panes_[i].id == id) return static_cast<int>(i);
  return -1;
}

QLabel* StatusBar::pane(int index) const {
  return index >= 0 && index < pane_count() ? panes_[static_cast<size_t>(index)].label : nullptr;
}

void StatusBar::SetPaneText(int index, std::string_view text, bool update) {
  if (index < 0 || index >= pane_count()) return;
  Pane& p = panes_[static_cast<size_t>(index)];
  p.text = ToQString(text);
  if (!p.enabled) return;
  p.label->setText(p.text);
  if (index == 0) FitMessage();
  // Inside another widget's paint only a queued repaint is safe.
  if (update) InsidePaint() ? p.label->update() : p.label->repaint();
}

void StatusBar::FitMessage() {
  if (panes_.empty() || panes_.front().id != 0) return;
  QLabel* label = panes_.front().label;
  const QString text = label->text();
  const int room = label->contentsRect().width();
  const bool long_text = label->fontMetrics().horizontalAdvance(text) > room;
  label->setToolTip(long_text ? text : QString());
  // Until the bar is laid out the pane has no width to break lines at.
  const bool wrap = long_text && label->isVisible() && room > label->fontMetrics().averageCharWidth() * 20;
  if (label->wordWrap() != wrap) label->setWordWrap(wrap);
  // The bar's least height, the pane's lines and the bar's own margins;
  // the pane takes the bar's height. (A least height of the pane's own
  // would stay in its cached size hints.)
  int least = wrap ? label->heightForWidth(label->width()) + height() - label->height() : 0;
  // The bar keeps the lines it took until its width changes: a height that
  // followed each message would resize the map views, whose drawing writes
  // short messages (and shows its progress) between the long ones, again
  // and again.
  if (width() == fitted_width_) least = std::max(least, minimumHeight());
  fitted_width_ = width();
  if (minimumHeight() != least) setMinimumHeight(least);
}

bool StatusBar::eventFilter(QObject* watched, QEvent* event) {
  // After the layout that resized the pane: a least height changed inside
  // it would be lost.
  if (!panes_.empty() && watched == panes_.front().label &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Show))
    QMetaObject::invokeMethod(this, [this] { FitMessage(); }, Qt::QueuedConnection);
  return QStatusBar::eventFilter(watched, event);
}

void StatusBar::EnablePane(int index, bool enable) {
  if (index < 0 || index >= pane_count()) return;
  Pane& p = panes_[static_cast<size_t>(index)];
  if (p.enabled == enable) return;
  p.enabled = enable;
  p.label->setEnabled(enable);
  p.label->setText(enable ? p.text : QString());
  if (index == 0) FitMessage();
}

std::string StatusBar::PaneText(int index) const {
  QLabel* label = pane(index);
  return label ? FromQString(label->text()) : std::string();
}

// ---- DialogBar ----

bool DialogBar::CreateBar(FrameWindow* frame, Qt::DockWidgetArea area, int id) {
  if (!CreateBar(frame, frame, area, id)) return false;
  frame->AddControlBar(dock_, id);
  registered_ = true;
  dock_->show();
  return true;
}

bool DialogBar::CreateBar(FrameWindow* frame, QMainWindow* host, Qt::DockWidgetArea area, int id) {
  frame_ = frame;
  if (!host || !Build()) return false;
  dock_ = new QDockWidget(host);
  dock_->setObjectName(QStringLiteral("dialogbar%1").arg(id));
  SetControlId(dock_, id);
  // No title bar: an empty one of no height. (A bare widget has no size
  // hint, which the dock counts as a bar -1 pixel high.)
  auto* no_title = new QWidget(dock_);
  (new QHBoxLayout(no_title))->setContentsMargins(0, 0, 0, 0);
  dock_->setTitleBarWidget(no_title);
  dock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
  setWindowFlags(Qt::Widget);
  const bool side = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
  dock_->setWidget(new BarClip(this, side ? Qt::Vertical : Qt::Horizontal, dock_));
  KeepMnemonicsInside(this);  // once in its place: a new parent makes it a plain widget again
  // Bars share a side in a row, as they do the top: stacked, two of them
  // could make the window taller than a small screen.
  host->addDockWidget(area, dock_, Qt::Horizontal);
  dock_->hide();
  OnInitDialog();
  show();
  return true;
}

void DialogBar::DestroyBar() {
  if (!dock_) return;
  if (frame_ && registered_) frame_->RemoveControlBar(ControlId(dock_));
  if (auto* host = qobject_cast<QMainWindow*>(dock_->parentWidget())) host->removeDockWidget(dock_);
  registered_ = false;
  setParent(nullptr);
  delete dock_;
  dock_ = nullptr;
}

bool DialogBar::OnControlNotify(int id, int code) {
  if (RunBinding(id, code)) return true;
  if (code == BN_CLICKED && frame_) {
    frame_->SendCommand(id);
    return true;
  }
  return false;
}

void DialogBar::UpdateButtons() {
  if (!frame_) return;
  for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
    // A dialog the bar opened is its child too; its buttons are its own.
    if (b->window() != window()) continue;
    const int id = ControlId(b);
    if (id <= 0 || id == IDOK || id == IDCANCEL || HasBinding(id, BN_CLICKED)) continue;
    const CommandUi ui = frame_->QueryCommandState(id);
    b->setEnabled(ui.enabled());
    if (ui.check() && b->isCheckable()) b->setChecked(*ui.check() != 0);
  }
}

}  // namespace tebin
