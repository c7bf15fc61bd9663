// A window manager on the tests' X server (openbox, started and ended by the
// suite that needs one): windows get frames and title bars, are placed and
// maximised as on a desktop, so what the program stores of a window's place
// can be checked against what a person sees.
#pragma once

#include <signal.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

#include <QGuiApplication>
#include <QPoint>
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
  // Where the X server has the window's client area now, whatever Qt
  // believes of it.
  static QPoint ClientOnScreen(QWidget* window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return {};
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, static_cast<xcb_window_t>(window->winId()), root, 0, 0), nullptr);
    if (r == nullptr) return {};
    const QPoint at(r->dst_x, r->dst_y);
    std::free(r);
    return at;
  }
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
