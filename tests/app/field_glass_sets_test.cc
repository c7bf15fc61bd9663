// The field glass with two sets open: it shows the set of the window made
// active, at that window's last point and scale.
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

#include <string>

#include "tebin/core/ini_file.h"
#include "tebin/res/command_ids.h"
#include "tests/app/route_app_fixture.h"
#include "view/ui/field_glass_dlg.h"

namespace tebin {
namespace {

class FieldGlassSetsTest : public testing::RouteAppFixture {
 protected:
  CMainFrame& frame() { return *app_->main_window(); }
  // The mouse moves over `view` at `point`, as the glass follows it.
  static void MoveMouseOver(CKestrinView* view, QPoint point) {
    QMouseEvent move(QEvent::MouseMove, QPointF(point), view->mapToGlobal(QPointF(point)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QApplication::processEvents();
  }
};

// The field glass shows the set of the window made active, around that
// window's last point at its scale: after a switch it went on showing the
// other set's picture until the mouse crossed the map. A set opened while
// the glass shows gives the glass its own scale, for its own window only.
TEST_F(FieldGlassSetsTest, TheFieldGlassShowsTheSetOfTheWindowMadeActive) {
  CKestrinDoc* vaduz = Open("liechtenstein");
  ASSERT_NE(vaduz, nullptr);
  ASSERT_TRUE(frame().SendCommand(res::kCmdFieldGlass));
  CFieldGlassDlg* glass = CFieldGlassDlg::instance();
  ASSERT_NE(glass, nullptr);
  ASSERT_TRUE(glass->shown());
  CKestrinView* lie_view = ViewOf(vaduz);
  const QPoint at(lie_view->width() / 2, lie_view->height() / 2);
  // What the glass shows once the mouse moves over `view` at `point`.
  const auto moved_over = [glass](CKestrinView* view, QPoint point) {
    MoveMouseOver(view, point);
    return glass->picture().copy();
  };
  const QImage over_vaduz = moved_over(lie_view, at);
  ASSERT_EQ(glass->view(), lie_view);
  ASSERT_EQ(glass->scale(), 200000.0);

  const std::string mon = CopySample("monaco");
  ASSERT_TRUE(WriteProfileString(mon, "FieldGlass", "Scale", "100.000"));
  CKestrinDoc* monaco = OpenCopy(mon);
  ASSERT_NE(monaco, nullptr);
  EXPECT_EQ(glass->view(), ViewOf(monaco));
  EXPECT_NE(glass->picture(), over_vaduz) << "still the other set's picture";
  EXPECT_EQ(glass->scale(), 100000.0);
  EXPECT_EQ(ViewOf(monaco)->field_glass_scale(), 100000.0);
  EXPECT_EQ(lie_view->field_glass_scale(), 200000.0) << "the other set's window took the scale";

  Activate(vaduz);
  EXPECT_EQ(glass->view(), lie_view);
  EXPECT_EQ(glass->scale(), 200000.0);
  const QImage shown = glass->picture().copy();
  EXPECT_EQ(shown, moved_over(lie_view, at)) << "not the window's picture at its last point";
}

// A scale typed into the glass and Enter go to the set the glass shows, the
// one the mouse was last over, not to the active window's set: the other
// set's scale changed, and was stored, while the glass showed no change.
TEST_F(FieldGlassSetsTest, EnterGivesTheTypedScaleToTheSetTheGlassShows) {
  const std::string lie = CopySample("liechtenstein");
  const std::string mon = CopySample("monaco");
  CKestrinDoc* vaduz = OpenCopy(lie);
  ASSERT_NE(vaduz, nullptr);
  ASSERT_TRUE(frame().SendCommand(res::kCmdFieldGlass));
  CFieldGlassDlg* glass = CFieldGlassDlg::instance();
  ASSERT_NE(glass, nullptr);
  CKestrinDoc* monaco = OpenCopy(mon);
  ASSERT_NE(monaco, nullptr);
  Activate(vaduz);
  CKestrinView* mon_view = ViewOf(monaco);
  MoveMouseOver(mon_view, QPoint(mon_view->width() / 2, mon_view->height() / 2));
  ASSERT_EQ(glass->view(), mon_view);
  ASSERT_EQ(frame().GetActiveView(), ViewOf(vaduz));

  glass->SetItemText(CFieldGlassDlg::kScaleCombo, "50.000");
  glass->ItemAs<QPushButton>(IDOK)->click();  // Enter
  EXPECT_EQ(glass->scale(), 50000.0);
  EXPECT_EQ(mon_view->field_glass_scale(), 50000.0);
  EXPECT_EQ(ViewOf(vaduz)->field_glass_scale(), 200000.0);
  ASSERT_TRUE(FrameOf(monaco)->close());
  ASSERT_TRUE(FrameOf(vaduz)->close());
  QApplication::processEvents();
  EXPECT_EQ(ReadProfileString(mon, "FieldGlass", "Scale", ""), "50000");
  EXPECT_EQ(ReadProfileString(lie, "FieldGlass", "Scale", ""), "200000");
}

// The window shows the map picture whole below its line: the line marking
// where the picture begins was a framed box a text line high, whose lower
// edge crossed the map as a white line.
TEST_F(FieldGlassSetsTest, NothingIsDrawnOverTheMapPicture) {
  CKestrinDoc* vaduz = Open("liechtenstein");
  ASSERT_NE(vaduz, nullptr);
  ASSERT_TRUE(frame().SendCommand(res::kCmdFieldGlass));
  CFieldGlassDlg* glass = CFieldGlassDlg::instance();
  ASSERT_NE(glass, nullptr);
  CKestrinView* view = ViewOf(vaduz);
  MoveMouseOver(view, QPoint(view->width() / 2, view->height() / 2));
  const QImage picture = glass->picture().convertToFormat(QImage::Format_RGB32);
  const QImage shown = glass->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), picture.size());
  const int top = glass->picture_top();
  ASSERT_GT(top, 0);
  // From just under the line to the picture's end, clear of the size grip.
  int differing = 0, first_row = -1;
  for (int y = top + 3; y < shown.height() - top; ++y)
    for (int x = 0; x < shown.width() - 24; ++x)
      if (shown.pixel(x, y) != picture.pixel(x, y)) {
        ++differing;
        if (first_row < 0) first_row = y;
      }
  EXPECT_EQ(differing, 0) << "first at row " << first_row << ", the picture beginning at " << top;
}

}  // namespace
}  // namespace tebin
