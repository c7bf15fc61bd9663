// A window manager on the tests' X server (openbox, started and ended by the
// suite that needs one): windows get frames and title bars, are placed and
// maximised as on a desktop, so what the program stores of a window's place
// can be checked against what a person sees.
#pragma once

#include <signal.h>

#include <string>

#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "tebin/ipc/program.h"
#include "tests/support/qt_test_app.h"

namespace tebin::testing {

class WindowManager {
 public:
  static constexpr int kStartLimitMs = 30000;

  // Starts openbox and waits until it frames a window of this process.
  WindowManager() {
    EnsureTestApplication();
    std::string error;
    started_ = ipc::StartProgram({"openbox", "--sm-disable"}, nullptr, &process_, &error) == ipc::StartResult::kStarted;
    EXPECT_TRUE(started_) << error;
    if (!started_) return;
    QWidget probe;
    probe.resize(200, 100);
    probe.show();
    managing_ = QTest::qWaitFor([&] { return Framed(&probe); }, kStartLimitMs);
    EXPECT_TRUE(managing_) << "openbox did not frame a window";
  }
  ~WindowManager() {
    if (!process_.running()) return;
    ::kill(process_.pid(), SIGTERM);
    process_.Wait(kStartLimitMs);
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool managing() const { return managing_; }
  // The window has the frame the window manager gave it.
  static bool Framed(QWidget* window) {
    return window->windowHandle() != nullptr && !window->windowHandle()->frameMargins().isNull();
  }

 private:
  ipc::ChildProcess process_;
  bool started_ = false;
  bool managing_ = false;
};

}  // namespace tebin::testing
