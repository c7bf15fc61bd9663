// Shared fixture of the route dialog tests: an offscreen application, the
// project's resources and string table, and message boxes answered and
// recorded by RecordingHooks.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/recording_hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/dialog.h"
#include "tebin/ui/resources.h"

namespace tebin::testing {

inline QApplication* DialogTestApplication() {
  if (!qApp) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "route_dialog_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  return static_cast<QApplication*>(QCoreApplication::instance());
}

class RouteDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DialogTestApplication();
    resources_ = std::make_unique<Resources>(std::string(TEBIN_SOURCE_DIR) + "/res/");
    previous_ = SetCurrentResources(resources_.get());
    resources_->LoadStrings(&strings_);
    previous_strings_ = CurrentStringTable();
    SetCurrentStringTable(&strings_);
  }
  void TearDown() override {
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
  int BoxesWith(const std::string& text) const {
    int n = 0;
    for (const auto& b : hooks_.boxes()) n += b.text == text ? 1 : 0;
    return n;
  }

  std::unique_ptr<Resources> resources_;
  Resources* previous_ = nullptr;
  StringTable strings_;
  const StringTable* previous_strings_ = nullptr;
  RecordingHooks hooks_;
};

}  // namespace tebin::testing
