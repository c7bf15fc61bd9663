// Base fixture of the dialog tests: the application exists before anything
// of the derived fixture is constructed, the project's resources and string
// table are current for the fixture's lifetime, and message boxes are
// answered and recorded by RecordingHooks.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/support/qt_test_app.h"
#include "tests/support/recording_hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/dialog.h"
#include "tebin/ui/resources.h"
#include "tests/support/build_paths.h"

namespace tebin::testing {

// The project's resources (dialog templates) are current while this lives.
class ProjectResources {
 public:
  ProjectResources()
      : resources_(std::string(TEBIN_SOURCE_DIR) + "/res/"), previous_(SetCurrentResources(&resources_)) {}
  ~ProjectResources() { SetCurrentResources(previous_); }
  ProjectResources(const ProjectResources&) = delete;
  ProjectResources& operator=(const ProjectResources&) = delete;

 private:
  Resources resources_;
  Resources* previous_;
};

class DialogTest : public ::testing::Test {
 protected:
  DialogTest()
      : resources_(std::make_unique<Resources>(std::string(TEBIN_SOURCE_DIR) + "/res/")),
        previous_(SetCurrentResources(resources_.get())),
        previous_strings_(CurrentStringTable()) {
    EXPECT_TRUE(resources_->LoadStrings(&strings_));
    SetCurrentStringTable(&strings_);
  }
  ~DialogTest() override {
    SetCurrentStringTable(previous_strings_);
    SetCurrentResources(previous_);
  }

  // Runs `dialog` modally while `script` acts on it from the event loop.
  template <class D>
  int RunModal(D& dialog, std::function<void()> script) {
    QTimer::singleShot(0, &dialog, std::move(script));
    return dialog.DoModal();
  }
  static void Click(Dialog& dialog, int id) {
    auto* button = qobject_cast<QAbstractButton*>(dialog.Item(id));
    ASSERT_NE(button, nullptr) << "button " << id;
    button->click();
  }
  // How many message boxes so far said exactly `text`.
  int BoxesWith(const std::string& text) const {
    int n = 0;
    for (const auto& b : hooks_.boxes()) n += b.text == text ? 1 : 0;
    return n;
  }

  QApplication* app_ = EnsureTestApplication();  // first: before any widget
  std::unique_ptr<Resources> resources_;
  Resources* previous_ = nullptr;
  StringTable strings_;
  const StringTable* previous_strings_ = nullptr;
  RecordingHooks hooks_;
};

}  // namespace tebin::testing
