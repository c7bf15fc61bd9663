// Frames and control bars: the main frame with its MDI client, child frames,
// tool bars, the status bar with panes and a progress control, dialog bars
// and docking bars.
//
//   class MainFrame : public MdiFrame {
//    public:
//     MainFrame() {
//       LoadFrame(128);                      // menu 128, accelerators 128, icon 128
//       CreateStatusBar({0, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, 59151});
//       OnCommand(32978, [this] { ToggleLateralBar(); });
//       OnUpdateCommand(32978, [this](CommandUi& ui) { ui.SetCheck(lateral_shown_); });
//     }
//   };
//
// Commands from menus, accelerators, tool-bar buttons and dialog-bar buttons
// all go through SendCommand(id), which asks the update handlers first and
// then routes along GetCommandChain() (view, document, child frame, this
// frame, application; tebin/ui/commands.h). Menu entries are updated just
// before their pop-up opens, tool bars and dialog bars on idle (after input
// and after each command; IdleUpdate() runs it at once).
//
// A control bar (tool bar, dock widget) is registered with an id;
// ID_VIEW_STATUS_BAR and ID_VIEW_TOOLBAR, and any id given to
// EnableBarCheck, show and hide their bar and check their menu entry.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

#include "tebin/ui/commands.h"
#include "tebin/ui/dialog.h"
#include "tebin/ui/menus.h"
#include "tebin/ui/window.h"

class QDockWidget;
class QLabel;
class QMdiArea;
class QProgressBar;
class QWidgetAction;

namespace tebin {

class ChildFrame;
class Document;
class StatusBar;
class View;

class FrameWindow : public QMainWindow, public MessageTarget, public CommandTarget {
 public:
  explicit FrameWindow(QWidget* parent = nullptr);
  ~FrameWindow() override;

  // Menu, accelerator table and icon of resource `id`, each when present.
  // False only when none of them exists.
  bool LoadFrame(int resource_id);
  // Shows `menu` in the menu bar and routes its commands here (the frame
  // does not take ownership; null empties the bar).
  void SetMenu(Menu* menu);
  Menu* menu() const { return menu_; }
  bool LoadAccelerators(int id);
  const AcceleratorTable* accelerators() const;

  // The targets a command visits, in order.
  virtual CommandChain GetCommandChain();
  // Runs the command unless its update handler disables it; true when a
  // handler ran.
  bool SendCommand(int id);
  CommandUi QueryCommandState(int id) { return QueryCommand(GetCommandChain(), id); }
  // Applies the command state to a menu or tool-bar action.
  void UpdateAction(QAction* action);
  void IdleUpdate();
  void RequestIdleUpdate();
  // Brings the title up to date on the idle update (MDI frames name their
  // active child); the default leaves it as set.
  virtual void UpdateFrameTitle() {}

  // The view that receives commands first (SDI frames set it; MDI frames
  // answer with the active child's view).
  virtual View* GetActiveView() const { return active_view_; }
  void SetActiveView(View* view) { active_view_ = view; }
  Document* GetActiveDocument() const;

  // Status bar with its panes (0 for the message pane); replaces any other.
  StatusBar* CreateStatusBar(const std::vector<uint32_t>& indicators);
  StatusBar* status_bar() const { return status_bar_; }

  // Control bars by id.
  void AddControlBar(QWidget* bar, int id);
  void RemoveControlBar(int id);
  QWidget* ControlBar(int id) const;
  void ShowControlBar(int id, bool show);
  bool IsControlBarVisible(int id) const;
  // Makes command `id` show/hide bar `id` with a check mark.
  void EnableBarCheck(int id);
  // A dock widget around `content`, registered as control bar `id`.
  QDockWidget* AddDockingBar(QWidget* content, int id, Qt::DockWidgetArea area,
                             Qt::DockWidgetAreas allowed = Qt::AllDockWidgetAreas);
  void RecalcLayout();

  // Print preview on or off (the preview window calls it).
  virtual void OnSetPreviewMode(bool preview) { preview_mode_ = preview; }
  bool preview_mode() const { return preview_mode_; }

 protected:
  // WM_CLOSE / the close box; return false to keep the frame open.
  virtual bool OnClose() { return true; }

  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // No menu on a right click over the bars: the bars have no names to list,
  // and the menu commands show and hide the bars that may be hidden.
  QMenu* createPopupMenu() override { return nullptr; }

 private:
  Menu* menu_ = nullptr;
  std::unique_ptr<AcceleratorFilter> accelerators_;
  StatusBar* status_bar_ = nullptr;
  View* active_view_ = nullptr;
  std::map<int, QWidget*> bars_;
  bool idle_pending_ = false;
  bool preview_mode_ = false;
  QObject* idle_trigger_ = nullptr;
};

class MdiFrame : public FrameWindow {
 public:
  explicit MdiFrame(QWidget* parent = nullptr);
  ~MdiFrame() override;

  QMdiArea* mdi_area() const { return mdi_; }
  // The menu shown while no child frame is open (LoadFrame sets it), owned
  // by the frame. The one it replaces goes once the event loop runs: the
  // command replacing it may be running from one of its entries.
  void SetDefaultMenu(Menu* menu);
  Menu* default_menu() const { return default_menu_; }

  void AddChild(ChildFrame* child);
  // Makes `child` this frame's without placing it in the workspace yet.
  void AdoptChild(ChildFrame* child);
  ChildFrame* ActiveChild() const;
  std::vector<ChildFrame*> Children() const;

  View* GetActiveView() const override;
  CommandChain GetCommandChain() override;
  // The frame's own title. The title bar adds the active child's name:
  // "title - name", or "title - [name]" while it fills the workspace. Only
  // then does the menu bar carry window buttons, the active child's: a
  // maximised child behind a normal one gives its buttons up.
  void SetFrameTitle(const QString& title);
  const QString& frame_title() const { return frame_title_; }
  void UpdateFrameTitle() override;

 protected:
  // A child frame became active (or none: null). Shows the right menu.
  virtual void OnChildActivated(ChildFrame* child);
  // Activates the child after (`step` 1) or before (-1) the active one, in
  // the order they were made, round.
  void ActivateNextChild(int step);
  // "Nuova finestra": another frame and view on the active document.
  void OpenNewWindow();
  // Asks each document with a frame here to save (once each); false as soon
  // as one refuses, and then nothing has closed.
  bool AskToSaveDocuments();
  // Closes every child frame without asking again, then any document left.
  void CloseChildren();
  // Closes every document with its frames, none of which runs its closing.
  void CloseDocuments();
  // Asks the documents first; only once every answer lets the close go
  // ahead does anything close.
  bool OnClose() override;

 private:
  friend class ChildFrame;
  void ChildClosing(ChildFrame* child);

 protected:
  // The window menu (the pop-up holding ID_WINDOW_CASCADE) lists the child
  // frames by title, the active one checked, each time it opens.
  void ListWindowsIn(Menu* menu);
  void FillWindowList(QMenu* popup);

 private:
  QMdiArea* mdi_;
  Menu* default_menu_ = nullptr;
  ChildFrame* last_active_ = nullptr;
  QString frame_title_;
};

class ChildFrame : public QMdiSubWindow, public MessageTarget, public CommandTarget {
 public:
  ChildFrame();
  ~ChildFrame() override;

  // The window inside the child that holds the view and any docking bars.
  QMainWindow* dock_host() const { return host_; }
  void SetView(View* view);
  View* view() const { return view_; }
  Document* document() const;
  MdiFrame* main_frame() const { return main_; }
  // The menu shown while this child is active (its template's shared menu).
  void SetSharedMenu(Menu* menu) { shared_menu_ = menu; }
  Menu* shared_menu() const { return shared_menu_; }

  // Shows and activates the frame, an icon brought back first.
  virtual void ActivateFrame();
  // The frame became the workspace's active one (true), or another frame
  // did (false).
  virtual void OnActivated(bool active) {}
  bool closing() const { return closing_; }
  // Closes the frame without asking its document again: the caller has
  // asked once for all of the document's frames. False when it stayed open.
  bool CloseAnswered();

 protected:
  // The close box or WM_CLOSE; the default asks the document to save when
  // this is its last frame, then runs OnClosing and closes the document.
  virtual bool OnClose();
  // Runs once the frame's close goes ahead, before its document closes: an
  // answer of Annulla leaves nothing of it done.
  virtual void OnClosing() {}

  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  friend class MdiFrame;
  QMainWindow* host_;
  View* view_ = nullptr;
  MdiFrame* main_ = nullptr;
  Menu* shared_menu_ = nullptr;
  bool closing_ = false;
  bool answered_ = false;
  // Whether the frame filled the workspace when it last became an icon: the
  // workspace forgets it, and an activation brings it back so.
  bool maximised_before_icon_ = false;
};

class ToolBar : public QToolBar {
 public:
  explicit ToolBar(FrameWindow* frame, int id = ID_VIEW_TOOLBAR);

  // Buttons of tool-bar resource `id` (images from its bitmap strip, prompts
  // and tips from the string table: "prompt\ntip"). False when missing; the
  // bar is then unchanged.
  bool LoadToolBar(int resource_id);
  void SetSizes(QSize button, QSize image);
  int ButtonCount() const { return static_cast<int>(items_.size()); }
  int ButtonId(int index) const;
  int CommandToIndex(int id) const;
  // Turns button `index` into a separator `width` pixels wide (a place for
  // controls laid over the bar), or back into a button.
  void SetButtonInfo(int index, int id, bool separator, int width);
  // `control` takes the place of the separator with id `id`, at least as
  // wide, while one is in the bar (and hides while none is). The bar owns
  // it; the returned action shows and hides it.
  QAction* PlaceOver(int id, QWidget* control);
  // Each placed control's least width again: its separator's, or what its
  // content needs in the current font when more (after a text changed).
  void FitPlacedControls();
  QRect ItemRect(int index) const;
  QAction* ButtonAction(int index) const;
  // A control laid over or beside the bar follows command `id`: enabled
  // while the command is, on the buttons' updates.
  void FollowCommand(QWidget* control, int id);
  void UpdateButtons();

 private:
  struct Item {
    int id = 0;
    bool separator = false;
    int width = 0;
    QAction* action = nullptr;  // the button (kept while it is a separator)
    QAction* placed = nullptr;  // what the bar shows for it
  };
  void Rebuild();

  FrameWindow* frame_;
  std::vector<Item> items_;
  std::vector<QAction*> owned_;
  std::vector<QAction*> fillers_;
  std::map<int, QWidgetAction*> controls_;  // by the id of the separator they stand over
  std::vector<std::pair<QPointer<QWidget>, int>> followers_;
  QSize image_size_{16, 15};
};

class StatusBar : public QStatusBar {
 public:
  explicit StatusBar(QWidget* parent = nullptr);

  // Pane 0 with id 0 shows messages; others show their string-table text
  // and keep its width.
  void SetIndicators(const std::vector<uint32_t>& ids);
  int pane_count() const { return static_cast<int>(panes_.size()); }
  uint32_t PaneId(int index) const;
  int CommandToIndex(uint32_t id) const;
  void SetPaneText(int index, std::string_view cp1252, bool update = true);
  // What the pane shows: nothing while it is disabled.
  std::string PaneText(int index) const;
  // A disabled pane keeps its text for when it is enabled again.
  void EnablePane(int index, bool enable);
  QLabel* pane(int index) const;
  QProgressBar* progress() const { return progress_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A message wider than its pane goes on over further lines, so that it is
  // read whole, and its tip holds it too; the bar keeps those lines until
  // its width changes.
  void FitMessage();

  struct Pane {
    uint32_t id = 0;
    QLabel* label = nullptr;
    QString text;
    bool enabled = true;
  };
  std::vector<Pane> panes_;
  QProgressBar* progress_;
  int fitted_width_ = -1;  // the bar's width when the message's lines were fitted
};

// A dialog docked in a frame: built from its template, its buttons send
// their ids to the frame as commands (unless the bar binds them itself) and
// are enabled and checked by the frame's update handlers on idle. A frame
// shorter than a bar at its side, or narrower than one along its top or
// bottom, cuts the bar: the bar's length never sizes the frame.
class DialogBar : public Dialog {
 public:
  explicit DialogBar(int template_id) : Dialog(template_id) {}

  bool CreateBar(FrameWindow* frame, Qt::DockWidgetArea area, int id);
  // Docks the bar in `host` (a child frame's window) instead: its buttons
  // still send their commands to `frame`, which does not list it among its
  // control bars. The bar starts hidden.
  bool CreateBar(FrameWindow* frame, QMainWindow* host, Qt::DockWidgetArea area, int id);
  void DestroyBar();
  QDockWidget* dock() const { return dock_; }
  FrameWindow* frame() const { return frame_; }
  void UpdateButtons();

 protected:
  bool OnControlNotify(int id, int code) override;
  // A bar does not close on Enter or Escape.
  void OnOK() override {}
  void OnCancel() override {}

 private:
  FrameWindow* frame_ = nullptr;
  QDockWidget* dock_ = nullptr;
  bool registered_ = false;
};

}  // namespace tebin
