// The QApplication of the foundation window tests, made on first use
// (offscreen unless the environment says otherwise).
#pragma once

#include <QApplication>
#include <QByteArray>

namespace tebin::testing {

inline QApplication* UiTestApplication() {
  if (!qApp) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "foundation_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  return static_cast<QApplication*>(QCoreApplication::instance());
}

}  // namespace tebin::testing
