// The main frame: menus, tool bars and the status bar around the workspace.
#pragma once

#include <QMainWindow>

class QAction;

namespace tebin {

class MainFrame : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainFrame(QWidget* parent = nullptr);

  QAction* openAction() const { return open_action_; }
  QAction* exitAction() const { return exit_action_; }

 signals:
  void openRequested();

 private:
  void CreateActions();
  void CreateMenus();
  void CreateStatusBar();

  QAction* open_action_ = nullptr;
  QAction* exit_action_ = nullptr;
};

}  // namespace tebin
