// The Qt application of the test programs, made once per process on first
// use (offscreen unless the environment says otherwise). Drawing tests that
// need fonts call EnsureTestGuiApplication; tests that build widgets call
// EnsureTestApplication (qt_test_app.h), before anything made a plain
// QGuiApplication, since a process holds only one application.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

namespace tebin::testing {
namespace detail {

// Qt keeps references to argc and argv for the application's lifetime.
inline int& TestArgc() {
  static int argc = 1;
  return argc;
}
inline char** TestArgv() {
  static char name[] = "tebin_tests";
  static char* argv[] = {name, nullptr};
  return argv;
}
inline void UseOffscreenUnlessSet() {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace detail

inline QGuiApplication* EnsureTestGuiApplication() {
  if (QCoreApplication::instance()) return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  detail::UseOffscreenUnlessSet();
  static QGuiApplication* app = new QGuiApplication(detail::TestArgc(), detail::TestArgv());
  return app;
}

}  // namespace tebin::testing
