// The QApplication of the window tests, made on first use (see qt_gui_app.h).
// Each test may run in its own process, so every fixture that builds widgets
// calls this before the first one exists.
#pragma once

#include <QApplication>

#include "tests/support/qt_gui_app.h"

namespace tebin::testing {

inline QApplication* EnsureTestApplication() {
  // An application of another kind is left alone, as a second one must not be made.
  if (QCoreApplication::instance()) return qobject_cast<QApplication*>(QCoreApplication::instance());
  detail::UseOffscreenUnlessSet();
  static QApplication* app = new QApplication(detail::TestArgc(), detail::TestArgv());
  return app;
}

}  // namespace tebin::testing
