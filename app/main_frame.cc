#include "main_frame.h"

#include "tebin/ui/messages.h"

namespace tebin {

MainFrame::MainFrame(QWidget* parent) : MdiFrame(parent) {
  setWindowTitle(QStringLiteral("Tebin"));
  LoadFrame(128);
  CreateStatusBar({0, ID_INDICATOR_CAPS, ID_INDICATOR_NUM});
  CreateCommands();
  resize(1024, 768);
}

void MainFrame::CreateCommands() {
  OnCommand(ID_FILE_OPEN, [this] {
    if (open_handler_) open_handler_();
  });
  OnCommand(ID_APP_EXIT, [this] { close(); });
}

}  // namespace tebin
