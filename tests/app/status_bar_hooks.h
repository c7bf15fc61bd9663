// The fixture's recording hooks that also write each status text into the
// main window's status bar, as the program's own hooks do, so that a test
// reads the bar as the user reads it. Install after the application started
// (it needs the bar) and destroy before the fixture's hooks.
#pragma once

#include <string>

#include "tebin/ui/frame.h"
#include "tebin/ui/qt_hooks.h"
#include "tests/support/recording_hooks.h"

namespace tebin::testing {

class StatusBarHooks : public RecordingHooks {
 public:
  explicit StatusBarHooks(StatusBar* bar) : bar_(bar), qt_(bar) {}
  void SetStatusText(const std::string& text) override {
    RecordingHooks::SetStatusText(text);
    qt_.SetStatusText(text);
  }
  void PostStatusText(const std::string& text) override {
    RecordingHooks::SetStatusText(text);
    qt_.PostStatusText(text);
  }
  // What the message pane shows now.
  std::string shown() const { return bar_->PaneText(0); }

 private:
  StatusBar* bar_;
  QtUiHooks qt_;
};

}  // namespace tebin::testing
