// Shared helpers of the window-layer tests: the QApplication made before any
// test runs (so that no other test makes a plain QGuiApplication first), and
// resource folders written by the test.
#pragma once

#include <QApplication>
#include <string>

#include "tests/support/qt_test_app.h"
#include "tests/support/temp_dir.h"
#include "tebin/ui/resources.h"

namespace tebin::testing {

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
