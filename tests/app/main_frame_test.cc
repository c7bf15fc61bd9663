#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>

#include "app/main_frame.h"
#include "tests/support/qt_test_app.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/frame.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/resources.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

void App() { testing::EnsureTestApplication(); }

class MainFrameTest : public ::testing::Test {
 protected:
  MainFrameTest() : resources_(TEBIN_SOURCE_DIR + "/res/") {
    App();
    previous_ = SetCurrentResources(&resources_);
  }
  ~MainFrameTest() override {
    SetCurrentStringTable(nullptr);
    SetCurrentResources(previous_);
  }
  void UseLanguage(int language) {
    resources_.SetLanguage(language);
    strings_ = StringTable();
    ASSERT_TRUE(resources_.LoadStrings(&strings_));
    SetCurrentStringTable(&strings_);
  }

  Resources resources_;
  Resources* previous_ = nullptr;
  StringTable strings_;
};

TEST_F(MainFrameTest, ShowsTheFileMenuAndTheReadyStatus) {
  UseLanguage(kLanguageItalian);
  CMainFrame frame;
  EXPECT_EQ(frame.status_bar()->PaneText(0), "Pronto");
  ASSERT_FALSE(frame.menuBar()->actions().isEmpty());
  EXPECT_EQ(frame.menuBar()->actions().first()->text(), QStringLiteral("&Cartine"));
}

TEST_F(MainFrameTest, ExitCommandRunsThroughTheCommandRouting) {
  UseLanguage(kLanguageItalian);
  CMainFrame frame;
  frame.show();
  EXPECT_TRUE(frame.SendCommand(ID_APP_EXIT));
  EXPECT_FALSE(frame.isVisible());
}

TEST_F(MainFrameTest, EnglishModuleGivesEnglishTexts) {
  UseLanguage(kLanguageEnglish);
  CMainFrame frame;
  EXPECT_EQ(frame.status_bar()->PaneText(0), "Ready");
}

}  // namespace
}  // namespace tebin
