#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QStatusBar>

#include "application.h"
#include "main_frame.h"
#include "tebin/core/string_table.h"

namespace tebin {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "app_tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

TEST(MainFrame, HasTheFileMenuAndTheReadyStatus) {
  App();
  StringTable strings;
  ASSERT_TRUE(LoadLanguage(&strings, TEBIN_SOURCE_DIR "/res/", 0));
  SetCurrentStringTable(&strings);
  MainFrame frame;
  SetCurrentStringTable(nullptr);
  EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("Pronto"));
  ASSERT_FALSE(frame.menuBar()->actions().isEmpty());
  EXPECT_EQ(frame.menuBar()->actions().first()->text(), QStringLiteral("&File"));
  frame.show();
  EXPECT_TRUE(frame.isVisible());
  frame.exitAction()->trigger();
  EXPECT_FALSE(frame.isVisible());
}

TEST(MainFrame, EnglishModuleGivesEnglishTexts) {
  StringTable strings;
  ASSERT_TRUE(LoadLanguage(&strings, TEBIN_SOURCE_DIR "/res/", 1));
  EXPECT_EQ(strings.Get(63064), "Ready");
  EXPECT_EQ(strings.Get(1), "");
}

}  // namespace
}  // namespace tebin
