// The map window as a person uses it, on the real sample sets: what stays on
// screen after the windows are tiled, after the lens is turned off and while
// the measurer's tip follows the mouse.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include "app/kestrin_doc.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/qt_text.h"
#include "view/tools/measure_tool.h"
#include "tests/app/app_fixture.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

class MapWindowTest : public testing::AppFixture {
 protected:
  CKestrinView* Open(const std::string& set) {
    auto* doc = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(CopySample(set)));
    EXPECT_NE(doc, nullptr);
    return doc ? dynamic_cast<CKestrinView*>(doc->views().front()) : nullptr;
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
};

void Send(CKestrinView* view, uint32_t message, int x, int y, uint32_t flags = 0) {
  view->SendMessage(message, flags, MakeLParam(x, y));
}

// The first column where the screen differs from a fresh drawing, or -1.
int FirstStaleColumn(CKestrinView* view) {
  const QImage screen = view->BackingImage().convertToFormat(QImage::Format_RGB32);
  const QImage fresh = view->CaptureClientBitmap().convertToFormat(QImage::Format_RGB32);
  if (screen.size() != fresh.size()) return 0;
  for (int x = 0; x < screen.width(); ++x)
    for (int y = 0; y < screen.height(); ++y)
      if (screen.pixel(x, y) != fresh.pixel(x, y)) return x;
  return -1;
}

TEST_F(MapWindowTest, TiledWindowsShowNoColumnOfTheOldPicture) {
  StartApp();
  app_->main_window()->resize(1200, 800);
  CKestrinView* monaco = Open("monaco");
  CKestrinView* liechtenstein = Open("liechtenstein");
  ASSERT_TRUE(monaco && liechtenstein);
  Settle();
  app_->main_window()->SendCommand(ID_WINDOW_TILE_VERT);
  Settle();
  for (CKestrinView* view : {monaco, liechtenstein})
    EXPECT_EQ(FirstStaleColumn(view), -1) << "client width " << view->ClientRect().width();
}

TEST_F(MapWindowTest, TheLensLeavesNoArcOfItsRimWhenTurnedOff) {
  StartApp();
  CKestrinView* view = Open("monaco");
  ASSERT_NE(view, nullptr);
  Settle();
  app_->main_window()->SendCommand(CKestrinView::kCmdLens);
  ASSERT_TRUE(view->lens_on());
  Send(view, WM_MOUSEMOVE, 300, 250);
  Send(view, WM_LBUTTONUP, 300, 250);
  Settle();
  app_->main_window()->SendCommand(CKestrinView::kCmdLens);
  Settle();
  EXPECT_EQ(FirstStaleColumn(view), -1);
}

TEST_F(MapWindowTest, TheMeasurerTipShowsTheDistanceToTheMouseWhereItIs) {
  StartApp();
  CKestrinView* view = Open("monaco");
  ASSERT_NE(view, nullptr);
  Settle();
  app_->main_window()->SendCommand(CKestrinView::kCmdMeasurer);
  ASSERT_TRUE(view->measurer_on());
  Send(view, WM_MOUSEMOVE, 100, 100);
  Send(view, WM_LBUTTONUP, 100, 100);
  Send(view, WM_MOUSEMOVE, 150, 120);
  QTest::qWait(300);  // the tip shows after the mouse rests
  ASSERT_FALSE(QToolTip::text().isEmpty());
  // Each move shows the leg to where the mouse is now.
  for (const QPoint p : {QPoint(200, 150), QPoint(250, 180), QPoint(300, 210)}) {
    Send(view, WM_MOUSEMOVE, p.x(), p.y());
    const CMeasureTool::Point& first = view->measurer()->points().front();
    const uint32_t leg =
        MeasureLegLength(first.lon, first.lat, view->mouse_position().lon, view->mouse_position().lat);
    EXPECT_EQ(FromQString(QToolTip::text()), MeasureLabel(leg, leg)) << p.x();
  }
}

}  // namespace
}  // namespace tebin
