/*
 * Drives the GPS dialogs as a user would, with scroll messages and button clicks, and checks both
 * the texts on screen and the data behind them. The dialogs treat their data in different ways.
 * The track dialog acts on the player inside a GpsUi and calls back to its owner, the star dialog
 * writes straight into the caller's GpsSettings, and the options dialog works on a copy in its
 * settings member. Sub-dialogs that would wait for a user are replaced by callbacks that return
 * IDOK at once.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QScrollBar>

#include <filesystem>
#include <memory>

#include "foundation/listwnd/style_dialogs.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/recording_hooks.h"
#include "tebin/gdi/objects.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/resources.h"
#include "tebin/ui/window.h"
#include "fleet/ui/gps_dialogs.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

class GpsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureTestApplication();
    resources_ = std::make_unique<Resources>(std::string(TEBIN_SOURCE_DIR) + "/res/");
    previous_ = SetCurrentResources(resources_.get());
  }
  // Puts the former pointer back while resources_ is still alive. The fixture's members are
  // destroyed only after TearDown, so the global pointer is not left on a freed object.
  void TearDown() override { SetCurrentResources(previous_); }

  // Sends the message a scroll bar would send to its parent, with the bar itself in LPARAM so that
  // the dialog can tell its bars apart. A failed ASSERT here leaves only this helper, and the
  // calling test goes on.
  static void Scroll(Dialog& dlg, int bar_id, int code, int position = 0) {
    QWidget* bar = dlg.Item(bar_id);
    ASSERT_NE(bar, nullptr);
    dlg.SendMessage(WM_HSCROLL, ScrollWParam(code, position), reinterpret_cast<LPARAM>(bar));
  }
  static void Click(Dialog& dlg, int id) {
    auto* button = dlg.ItemAs<QAbstractButton>(id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }
  // Looks for one exact match anywhere in the image. ToQRgb brings the colour into the form that
  // pixel() returns, and the mask drops the alpha byte from both sides.
  static bool HasColour(const QImage& image, uint32_t colour) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == (gdi::ToQRgb(colour) & 0xFFFFFF)) return true;
    return false;
  }

  testing::RecordingHooks hooks_;
  std::unique_ptr<Resources> resources_;
  Resources* previous_ = nullptr;
};

// The last field grows by one per point. That is the one second gap the fast forward test waits
// for.
std::vector<TrackPoint> Track(int n) {
  std::vector<TrackPoint> points;
  for (int i = 0; i < n; ++i) points.push_back({1000 * i, 2000 * i, 10.0f, 1000 + i});
  return points;
}

TEST_F(GpsDialogTest, TrackDialogDrivesTheReplay) {
  GpsUi gps;
  gps.player().Load(Track(10));
  int plays = 0, records = 0, changes = 0;
  // The callbacks are, in order, play, record, change and the clock. The clock returns the same
  // 100 that Play gets, so no time passes during the test.
  CTrackDlg dlg(&gps, {[&] { gps.player().Play(100); ++plays; }, [&] { ++records; }, [&] { ++changes; },
                       [] { return int64_t{100}; }});
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.ItemText(CTrackDlg::kStepText), "1");

  Click(dlg, CTrackDlg::kContinue);
  EXPECT_EQ(plays, 1);
  EXPECT_TRUE(gps.player().replaying());
  Click(dlg, CTrackDlg::kToEnd);  // "&Inizio" goes to the last point
  EXPECT_EQ(gps.player().index(), 9);
  Click(dlg, CTrackDlg::kFromStart);  // "&Fine" replays from the first
  EXPECT_EQ(gps.player().index(), 0);
  Click(dlg, CTrackDlg::kPause);
  EXPECT_TRUE(gps.player().paused());
  Click(dlg, CTrackDlg::kRecord);
  EXPECT_EQ(records, 1);
  // One change for each of the five clicks: continue, to end, from start, pause and record.
  EXPECT_EQ(changes, 5);
}

TEST_F(GpsDialogTest, TrackDialogStepFollowsTheBarAndReachesARunningFastForward) {
  GpsUi gps;
  gps.player().Load(Track(600));
  // Record and change are left empty, so the clicks below also have to work without them.
  CTrackDlg dlg(&gps, {[&] { gps.player().Play(0); }, {}, {}, [] { return int64_t{0}; }});
  ASSERT_TRUE(dlg.Create());
  // One page and one line together add 6 to the starting step of 1, which gives 7.
  Scroll(dlg, CTrackDlg::kStepBar, SB_PAGERIGHT);
  Scroll(dlg, CTrackDlg::kStepBar, SB_LINERIGHT);
  EXPECT_EQ(dlg.step(), 7);
  EXPECT_EQ(dlg.ItemText(CTrackDlg::kStepText), "7");
  Scroll(dlg, CTrackDlg::kStepBar, SB_THUMBPOSITION, 9999);
  EXPECT_EQ(dlg.step(), CTrackDlg::kMaxStep);
  // Five pages back from 20 would pass the lower end, so the step has to stop at 1 and not reach
  // zero or less.
  Scroll(dlg, CTrackDlg::kStepBar, SB_THUMBPOSITION, 20);
  Scroll(dlg, CTrackDlg::kStepBar, SB_PAGELEFT);
  Scroll(dlg, CTrackDlg::kStepBar, SB_PAGELEFT);
  Scroll(dlg, CTrackDlg::kStepBar, SB_PAGELEFT);
  Scroll(dlg, CTrackDlg::kStepBar, SB_PAGELEFT);
  Scroll(dlg, CTrackDlg::kStepBar, SB_PAGELEFT);
  EXPECT_EQ(dlg.step(), 1);
  Scroll(dlg, CTrackDlg::kStepBar, SB_THUMBPOSITION, 3);

  Click(dlg, CTrackDlg::kContinue);
  Click(dlg, CTrackDlg::kFastForward);
  EXPECT_TRUE(gps.player().fast_forward());
  gps.player().Update(10);  // 4x: the gap of one second has passed
  EXPECT_EQ(gps.player().index(), 3);
  // A new step must reach the replay that is already running without ending fast forward. The next
  // move then goes from 3 to 3 + 50 = 53.
  Scroll(dlg, CTrackDlg::kStepBar, SB_THUMBPOSITION, 50);
  EXPECT_TRUE(gps.player().fast_forward());
  gps.player().Update(20);
  EXPECT_EQ(gps.player().index(), 53);
  Click(dlg, CTrackDlg::kReverse);
  EXPECT_TRUE(gps.player().reverse());
  EXPECT_FALSE(gps.player().fast_forward());
}

TEST_F(GpsDialogTest, TrackDialogClosesByHiding) {
  GpsUi gps;
  CTrackDlg dlg(&gps, {});
  ASSERT_TRUE(dlg.Create());
  dlg.show();
  // 2 is the value of IDCANCEL. The dialog is only hidden, so the same object can be shown again
  // without another Create.
  Click(dlg, 2);
  EXPECT_FALSE(dlg.isVisible());
  dlg.show();
  EXPECT_TRUE(dlg.isVisible());
}

TEST_F(GpsDialogTest, StarDialogStoresEveryChangeAtOnceAndDrawsTheStar) {
  GpsSettings settings;
  settings.colour_star = gdi::RGB(10, 20, 30);
  settings.width_star = 3;
  CStarStyleDlg dlg(&settings);
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.ItemText(CStarStyleDlg::kRedText), "10");
  EXPECT_EQ(dlg.ItemText(CStarStyleDlg::kWidthText), "3");
  EXPECT_TRUE(HasColour(dlg.sample(), gdi::RGB(10, 20, 30)));

  // A page adds 5 to red (10 to 15), 400 is cut to 255 for green, a line takes 1 from blue (30 to
  // 29), and 99 is cut to kMaxWidth. No OK is needed before settings is read.
  Scroll(dlg, CStarStyleDlg::kRedBar, SB_PAGERIGHT);
  Scroll(dlg, CStarStyleDlg::kGreenBar, SB_THUMBPOSITION, 400);
  Scroll(dlg, CStarStyleDlg::kBlueBar, SB_LINELEFT);
  Scroll(dlg, CStarStyleDlg::kWidthBar, SB_THUMBPOSITION, 99);
  EXPECT_EQ(settings.colour_star, gdi::RGB(15, 255, 29));
  EXPECT_EQ(settings.width_star, CStarStyleDlg::kMaxWidth);
  EXPECT_EQ(dlg.ItemText(CStarStyleDlg::kGreenText), "255");
  EXPECT_TRUE(HasColour(dlg.sample(), gdi::RGB(15, 255, 29)));

  Click(dlg, IDCANCEL);  // what was tried stays
  EXPECT_EQ(settings.colour_star, gdi::RGB(15, 255, 29));
}

TEST_F(GpsDialogTest, OptionsDialogEditsACopyAndTakesItBackOnOk) {
  GpsSettings gps;
  gps.save_interval = 120;
  gps.colour_trail = gdi::RGB(0, 0, 255);
  CGpsOptionsDlg dlg(&gps);
  dlg.set_run_line([](CLineStyleDlg& line) {
    line.color = gdi::RGB(0, 128, 0);
    line.width = 4;
    return IDOK;
  });
  // Writes into gps and not into the dialog, as the real star dialog changes its caller's settings
  // at once. EditSample then has to bring the star values over into dlg.settings, which is checked
  // below.
  dlg.set_run_star([&gps](CStarStyleDlg&) {
    gps.colour_star = gdi::RGB(1, 2, 3);
    gps.width_star = 2;
    return IDOK;
  });
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.ItemText(CGpsOptionsDlg::kSaveInterval), "120");
  EXPECT_TRUE(HasColour(dlg.SampleOf(CGpsOptionsDlg::kTrailSample), gdi::RGB(0, 0, 255)));

  dlg.EditSample(CGpsOptionsDlg::kTrailSample);
  dlg.EditSample(CGpsOptionsDlg::kStarSample);
  EXPECT_TRUE(HasColour(dlg.SampleOf(CGpsOptionsDlg::kTrailSample), gdi::RGB(0, 128, 0)));
  EXPECT_EQ(dlg.settings.width_trail, 4);
  EXPECT_EQ(dlg.settings.colour_star, gdi::RGB(1, 2, 3));
  EXPECT_EQ(gps.colour_trail, gdi::RGB(0, 0, 255));  // the caller's copy waits for OK

  dlg.SetItemText(CGpsOptionsDlg::kSaveInterval, "30");
  dlg.CheckButton(CGpsOptionsDlg::kSnap, 1);
  // The edit text and the check box are read into dlg.settings by OK, so the fields are looked at
  // only after this click.
  Click(dlg, IDOK);
  EXPECT_EQ(dlg.result_code(), IDOK);
  EXPECT_EQ(dlg.settings.save_interval, 30);
  EXPECT_EQ(dlg.settings.snap, 1);
}

TEST_F(GpsDialogTest, OptionsDialogRefusesANegativeSaveInterval) {
  GpsSettings gps;
  CGpsOptionsDlg dlg(&gps);
  ASSERT_TRUE(dlg.Create());
  dlg.SetItemText(CGpsOptionsDlg::kSaveInterval, "-1");
  Click(dlg, IDOK);
  EXPECT_NE(dlg.result_code(), IDOK);
  // The fixture is new for each test, so the count starts at zero and exactly one message box
  // belongs to this refusal.
  EXPECT_EQ(hooks_.boxes().size(), 1u);
}

TEST_F(GpsDialogTest, NoColourLeavesTheLineOut) {
  GpsSettings gps;
  CGpsOptionsDlg dlg(&gps);
  // Width -1 with colour 0 is the answer for "no colour". It must be stored as width 0, and since
  // colour 0 is also black, the sample is searched to make sure no black line was drawn.
  dlg.set_run_line([](CLineStyleDlg& line) {
    line.color = 0;
    line.width = -1;
    return IDOK;
  });
  ASSERT_TRUE(dlg.Create());
  dlg.EditSample(CGpsOptionsDlg::kTrackSample);
  EXPECT_EQ(dlg.settings.width_track, 0);
  EXPECT_FALSE(HasColour(dlg.SampleOf(CGpsOptionsDlg::kTrackSample), 0));
}

}  // namespace
}  // namespace tebin
