// What the program stores of its windows' places, under a window manager
// that frames and maximises them as a desktop does: the main window comes
// back to the rectangle it was left at, however often it is opened and
// left.
#include <QApplication>
#include <QScreen>
#include <QTest>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tebin/core/ini_file.h"
#include "tebin/res/command_ids.h"
#include "tests/app/app_fixture.h"
#include "tests/app/x11/window_manager.h"

namespace tebin {
namespace {

constexpr int kLimitMs = 20000;

class StoredPlacesX11Test : public testing::AppFixture {
 protected:
  static void SetUpTestSuite() { wm_ = std::make_unique<testing::WindowManager>(); }
  static void TearDownTestSuite() { wm_.reset(); }
  void SetUp() override { ASSERT_TRUE(wm_->managing()); }

  CMainFrame& frame() { return *app_->main_window(); }
  // The program started, its main window framed and in the state it was
  // stored in.
  void StartFramed() {
    StartApp();
    const bool maximised = frame().isMaximized();
    const int screen_width = QGuiApplication::primaryScreen()->availableGeometry().width();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return testing::WindowManager::Framed(&frame()) &&
                 (!maximised || frame().frameGeometry().width() >= screen_width);
        },
        kLimitMs));
  }
  // Cartine > Esci, and the program gone.
  void Leave() {
    frame().SendCommand(ID_APP_EXIT);
    testing::Settle();
    app_.reset();
    testing::Settle();
  }
  static std::string Stored() { return ReadProfileString(ApplicationProfilePath(), "Records", "StateWindow", ""); }

  static std::unique_ptr<testing::WindowManager> wm_;
};

std::unique_ptr<testing::WindowManager> StoredPlacesX11Test::wm_;

TEST_F(StoredPlacesX11Test, TheMainWindowComesBackToTheRectangleItWasLeftAt) {
  for (const char* state : {"3,100, 80,1100,680", "5,100, 80,1100,680"}) {
    WriteProfileString(ApplicationProfilePath(), "Records", "StateWindow", state);
    for (int cycle = 1; cycle <= 3; ++cycle) {
      StartFramed();
      Leave();
      EXPECT_EQ(Stored(), state) << "after cycle " << cycle;
    }
  }
}

}  // namespace
}  // namespace tebin
