// Shared helpers of the window-layer tests: one QApplication for the whole
// test program (made before any test runs, so that no other test makes a
// plain QGuiApplication first), and resource folders written by the test.
#pragma once

#include <QApplication>
#include <string>

#include "support/temp_dir.h"
#include "tebin/ui/resources.h"

namespace tebin::testing {

inline QApplication* EnsureApp() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
  static int argc = 1;
  static char arg0[] = "platform_tests";
  static char* argv[] = {arg0, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return app;
}

// A resource folder of the test's own: files are written under it and it is
// the current resource folder while the object lives.
class TestResources {
 public:
  TestResources() : resources_(dir_.path()), previous_(SetCurrentResources(&resources_)) {}
  ~TestResources() { SetCurrentResources(previous_); }
  TestResources(const TestResources&) = delete;
  TestResources& operator=(const TestResources&) = delete;

  // `relative` like "dialogs/100.txt"; folders are made as needed.
  void Write(const std::string& relative, const std::string& utf8);
  Resources& resources() { return resources_; }
  const std::string& folder() const { return dir_.path(); }

 private:
  TempDir dir_;
  Resources resources_;
  Resources* previous_;
};

}  // namespace tebin::testing
