// CChildFrame: the MDI child frame around each map view. It writes its window
// state into its map set when it closes and remembers the tool-bar set shown
// with its view. CMdiClientCover paints the cover picture behind the child
// frames.
#pragma once

#include <optional>

#include <QObject>
#include <QRect>

#include "tebin/ui/frame.h"

class QDockWidget;
class QMdiArea;

namespace tebin {

class CChildFrame : public ChildFrame {
 public:
  CChildFrame();
  ~CChildFrame() override;

  void ActivateFrame() override;
  // The frame's segment data window shows while the frame is the active one.
  void OnActivated(bool active) override;
  // Writes [Records] StateWindow into the map-set file and lets the document
  // data object close its per-view state when this is the last view.
  void SaveWindowState();
  // Applies a stored state: 2 and 3 as show commands, anything else as a
  // normal window at the stored rectangle (in the workspace), when there is
  // one. A maximised window keeps the rectangle to come back to.
  void ApplyStoredState(int state, std::optional<QRect> rect);

  int toolbar_set() const { return toolbar_set_; }
  void set_toolbar_set(int set) { toolbar_set_ = set; }
  int* toolbar_set_ptr() { return &toolbar_set_; }

 protected:
  // The window state and the view's closing, once the close goes ahead.
  void OnClosing() override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct StoredState {
    int state = 0;
    std::optional<QRect> rect;
  };
  void ApplyNow(const StoredState& s);
  // The state a further window of the set takes from the window in front
  // of the same set, if that is where it was asked from.
  std::optional<StoredState> StateOfWindowAskedFrom() const;
  // The catalogs tree bar docked in this frame, or null.
  QDockWidget* TreeBar() const;

  // `wanted` (null: the whole workspace) as much of it as the workspace
  // shows, scroll bars excluded.
  QRect FittedToWorkspace(const QRect& wanted) const;
  // The window at `wanted` fitted to the workspace, following it while the
  // workspace cannot hold it whole.
  void PlaceFollowingWorkspace(const QRect& wanted);
  // A rectangle the workspace could not hold whole (or the whole workspace,
  // null): the window was fitted to it, and follows the workspace as it
  // changes (the main window taking its final size, a status bar taking a
  // second line) until it holds the rectangle or the window is moved or
  // sized.
  void FollowWorkspaceFrom(const QRect& wanted);
  void FollowWorkspace();

  // Opened as an icon or filling the workspace, the window has no place of
  // its own at normal size: it takes this one (fitted to the workspace), or
  // the workspace's own when null, as it first comes back to normal size.
  std::optional<QRect> restore_place_;
  int toolbar_set_ = 1;
  bool activated_once_ = false;
  std::optional<StoredState> pending_state_;
  std::optional<QRect> wanted_rect_;
  QRect fitted_rect_;
};

// Paints the cover picture as the workspace background, scaled to it.
class CMdiClientCover : public QObject {
 public:
  explicit CMdiClientCover(QMdiArea* area);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Repaint();
  QMdiArea* area_;
};

}  // namespace tebin
