#include "main_frame.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QStatusBar>

#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/qt_text.h"

namespace tebin {

MainFrame::MainFrame(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Tebin"));
  CreateActions();
  CreateMenus();
  CreateStatusBar();
  resize(1024, 768);
}

void MainFrame::CreateActions() {
  open_action_ = new QAction(tr("&Apri...\tCtrl+O"), this);
  open_action_->setShortcut(QKeySequence::Open);
  connect(open_action_, &QAction::triggered, this, &MainFrame::openRequested);

  exit_action_ = new QAction(tr("&Esci"), this);
  connect(exit_action_, &QAction::triggered, this, &QWidget::close);
}

void MainFrame::CreateMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->addAction(open_action_);
  file->addSeparator();
  file->addAction(exit_action_);
}

void MainFrame::CreateStatusBar() { statusBar()->showMessage(ToQString(LoadResString(kIdsReady))); }

}  // namespace tebin
