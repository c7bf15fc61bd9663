// The horizontal scroll bars of the small setting dialogs as a person uses
// them: wide enough to show a handle and a trough beside it, so that a click
// in the trough pages the value and the dialog's read-out follows.
#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

#include "fleet/ui/gps_dialogs.h"
#include "route/dialogs/route_params_dlg.h"
#include "tests/support/dialog_test.h"
#include "tests/support/scroll_bar_parts.h"
#include "view/palette/pen_dlg.h"

namespace tebin {
namespace {

using testing::ScrollBarPartRect;

class DialogScrollBarsTest : public testing::DialogTest {
 protected:
  GpsSettings gps_settings_;
  GpsUi gps_;
  RouteSettings route_settings_;
};

TEST_F(DialogScrollBarsTest, ATroughClickPagesTheValueAndTheReadOutFollows) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<Dialog>()> make;
    int bar;
    int page;
    int read_out;  // 0: none
  };
  const Case cases[] = {
      {"star red", [this] { return std::make_unique<CStarStyleDlg>(&gps_settings_); }, CStarStyleDlg::kRedBar, 5,
       CStarStyleDlg::kRedText},
      {"star width", [this] { return std::make_unique<CStarStyleDlg>(&gps_settings_); }, CStarStyleDlg::kWidthBar,
       5, CStarStyleDlg::kWidthText},
      {"track step", [this] { return std::make_unique<CTrackDlg>(&gps_, CTrackDlg::Host{}); }, CTrackDlg::kStepBar,
       5, CTrackDlg::kStepText},
      {"pen thickness", [] { return std::make_unique<CPenDlg>(); }, CPenDlg::kThickness, 5, 0},
      {"zones concavity", [this] { return std::make_unique<CIsoZonesPage>(&route_settings_); },
       res::kCtlConcavity0Scroll, 20, res::kCtlConcavity0Label},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Dialog> dialog = c.make();
    ASSERT_TRUE(dialog->Create()) << c.name;
    dialog->show();
    QApplication::processEvents();
    auto* bar = dialog->ItemAs<QScrollBar>(c.bar);
    ASSERT_NE(bar, nullptr) << c.name;
    const QRect handle = ScrollBarPartRect(bar, QStyle::SC_ScrollBarSlider);
    EXPECT_GE(handle.width(), 8) << c.name << ": a handle the person sees and takes";
    // The trough on whichever side of the handle has room to move to.
    const bool up = bar->value() < bar->maximum();
    const QRect trough = ScrollBarPartRect(bar, up ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage);
    EXPECT_GE(trough.width(), 8) << c.name << ": a trough beside the handle";
    if (trough.isEmpty()) continue;
    const int before = bar->value();
    QTest::mouseClick(bar, Qt::LeftButton, {}, trough.center());
    QApplication::processEvents();
    const int expected = std::clamp(before + (up ? c.page : -c.page), bar->minimum(), bar->maximum());
    EXPECT_EQ(bar->value(), expected) << c.name;
    if (c.read_out != 0) {
      EXPECT_NE(dialog->ItemText(c.read_out).find(std::to_string(expected)), std::string::npos)
          << c.name << ": " << dialog->ItemText(c.read_out);
    }
  }
}

}  // namespace
}  // namespace tebin
