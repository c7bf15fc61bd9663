// The main frame: menus, tool bars and the status bar around the MDI
// workspace where the map sets open.
#pragma once

#include <functional>

#include "tebin/ui/frame.h"

namespace tebin {

class MainFrame : public MdiFrame {
 public:
  explicit MainFrame(QWidget* parent = nullptr);

  // What File > Open does (the application supplies it).
  void SetOpenHandler(std::function<void()> handler) { open_handler_ = std::move(handler); }

 private:
  void CreateCommands();

  std::function<void()> open_handler_;
};

}  // namespace tebin
