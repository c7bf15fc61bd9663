/*
 * Checks the traffic options sheet from the TrafficOptions it starts with to the ones Result gives
 * back after OK. The sheet has a display page and a timer page, and OK is refused with a message
 * box when the timer page holds a folder or a period it cannot accept. Edits are made on the
 * controls, then OK is sent, and only then is the result read.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QTabWidget>

#include <filesystem>
#include <memory>

#include "tests/support/qt_test_app.h"
#include "tests/support/recording_hooks.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/resources.h"
#include "fleet/ui/traffic_options.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

class TrafficOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureTestApplication();
    resources_ = std::make_unique<Resources>(std::string(TEBIN_SOURCE_DIR) + "/res/");
    previous_ = SetCurrentResources(resources_.get());
    folder_ = std::filesystem::temp_directory_path() / "tebin_traffic_events";
    // The timer page refuses a folder that does not exist, so a real one is needed. The call also
    // succeeds if the folder is already there.
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { SetCurrentResources(previous_); }

  // Sends the command that a click on OK would send, without looking for the button.
  static void Ok(CITOptions& sheet) { sheet.SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0); }

  testing::RecordingHooks hooks_;
  std::unique_ptr<Resources> resources_;
  Resources* previous_ = nullptr;
  std::filesystem::path folder_;
};

TEST_F(TrafficOptionsTest, PagesStartFromTheLayerAndGiveBackOnOk) {
  TrafficOptions options;
  options.event_folder = folder_.string();
  options.refresh_minutes = 2;
  CITOptions sheet(options);
  ASSERT_TRUE(sheet.Create());
  EXPECT_EQ(sheet.page_count(), 2);
  EXPECT_EQ(sheet.tab_widget()->tabText(0), QStringLiteral("Visualizzazione"));
  EXPECT_EQ(sheet.tab_widget()->tabText(1), QStringLiteral("Timer"));

  auto* combo = sheet.display.ItemAs<QComboBox>(CITOptDisplay::kField);
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->count(), 9);
  EXPECT_EQ(combo->itemText(8), QStringLiteral("Is Diversion"));
  EXPECT_EQ(sheet.display.ItemText(CITOptDisplay::kX), "-40");
  // The field controls follow the check box.
  EXPECT_FALSE(sheet.display.Item(CITOptDisplay::kWidth)->isEnabled());
  sheet.display.ItemAs<QAbstractButton>(CITOptDisplay::kShowField)->click();
  EXPECT_TRUE(sheet.display.Item(CITOptDisplay::kWidth)->isEnabled());
  combo->setCurrentIndex(3);
  sheet.display.SetItemText(CITOptDisplay::kY, "-7");

  // The edits on the first page must outlast the change of page, as field_y is checked only after
  // OK.
  ASSERT_TRUE(sheet.SetActivePage(1));
  EXPECT_EQ(sheet.timer.ItemText(CITOptTimer::kMinutes), "2");
  EXPECT_EQ(sheet.timer.ItemText(CITOptTimer::kSeconds), "10");
  // Filling the controls from the options must not count as an edit. Only the later change of text
  // does.
  EXPECT_FALSE(sheet.timer.modified());
  sheet.timer.SetItemText(CITOptTimer::kExtension, "evt");
  EXPECT_TRUE(sheet.timer.modified());
  sheet.timer.CheckButton(CITOptTimer::kRefreshOn, 1);
  Ok(sheet);
  ASSERT_EQ(sheet.result_code(), IDOK);
  const TrafficOptions result = sheet.Result();
  EXPECT_TRUE(result.show_field);
  EXPECT_EQ(result.field, 3);
  EXPECT_EQ(result.field_y, -7);
  EXPECT_TRUE(result.refresh_on);
  EXPECT_EQ(result.event_extension, "evt");
  // 2 minutes and the 10 seconds already on the page make 130 seconds, or 130000 ms.
  EXPECT_EQ(result.RefreshPeriodMs(), 130000u);
}

TEST_F(TrafficOptionsTest, TimerPageKeepsABadFolderOrAZeroPeriod) {
  // The folder is checked even when refresh is off, and a closing slash is allowed. A period of
  // zero is refused only when refresh is on, and 60 in the minutes box is refused too.
  struct Case {
    std::string folder;
    int on;
    std::string minutes, seconds;
    bool accepted;
  } cases[] = {
      {"", 0, "0", "10", false},
      {(folder_ / "missing").string(), 0, "0", "10", false},
      {folder_.string() + "/", 0, "0", "10", true},
      {folder_.string(), 1, "0", "0", false},  // would read without pause
      {folder_.string(), 0, "0", "0", true},
      {folder_.string(), 1, "60", "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder + " " + c.minutes + ":" + c.seconds);
    CITOptions sheet(TrafficOptions{});
    ASSERT_TRUE(sheet.Create());
    ASSERT_TRUE(sheet.SetActivePage(1));
    sheet.timer.SetItemText(CITOptTimer::kFolder, c.folder);
    sheet.timer.CheckButton(CITOptTimer::kRefreshOn, c.on);
    sheet.timer.SetItemText(CITOptTimer::kMinutes, c.minutes);
    sheet.timer.SetItemText(CITOptTimer::kSeconds, c.seconds);
    // The hooks live through all the cases, so the number of boxes is compared with the one just
    // before OK. A refusal must add to it and an accepted case must not.
    const size_t boxes = hooks_.boxes().size();
    Ok(sheet);
    EXPECT_EQ(sheet.result_code() == IDOK, c.accepted);
    EXPECT_EQ(hooks_.boxes().size() == boxes, c.accepted);
  }
}

TEST_F(TrafficOptionsTest, BrowsePutsTheChosenFilesFolder) {
  CITOptions sheet(TrafficOptions{});
  ASSERT_TRUE(sheet.Create());
  ASSERT_TRUE(sheet.SetActivePage(1));
  // Stands in for the file dialog, and true means that a file was chosen. Browse must drop the
  // file name, keep the folder with its closing slash and mark the page as modified.
  sheet.timer.set_choose_file([this](std::string* path) {
    *path = (folder_ / "a.evt").string();
    return true;
  });
  sheet.timer.Browse();
  EXPECT_EQ(sheet.timer.ItemText(CITOptTimer::kFolder), folder_.string() + "/");
  EXPECT_TRUE(sheet.timer.modified());
}

}  // namespace
}  // namespace tebin
