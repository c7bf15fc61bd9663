// The QApplication of the window tests, made on first use (offscreen unless
// the environment says otherwise). Each test may run in its own process, so
// every fixture that builds widgets calls this before the first one exists.
#pragma once

#include <QApplication>
#include <QByteArray>

namespace tebin::testing {

inline QApplication* EnsureTestApplication() {
  // An application of another kind is left alone, as a second one must not be made.
  if (QCoreApplication::instance()) return qobject_cast<QApplication*>(QCoreApplication::instance());
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "tebin_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return app;
}

}  // namespace tebin::testing
