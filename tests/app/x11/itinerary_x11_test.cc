// The itinerary under a real X server with the program's own status bar and
// Escape poll: a row clicked as a person clicks it keeps the main window's
// size whatever the row's text, and the map shows a whole new picture.
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "tebin/ui/qt_hooks.h"
#include "tests/app/route_app_fixture.h"

namespace tebin {
namespace {

using testing::kBalzersNode;
using testing::kRuggellNode;
using testing::kSchaanNode;

// The fixture's hooks with the program's status bar and Escape poll.
class StatusBarHooks : public testing::RecordingHooks {
 public:
  explicit StatusBarHooks(QStatusBar* bar) : qt_(bar) {}
  void SetStatusText(const std::string& text) override { qt_.SetStatusText(text); }
  void ShowProgress(int32_t range, const std::string& text) override { qt_.ShowProgress(range, text); }
  void StepProgress(int32_t position, const std::string& text) override { qt_.StepProgress(position, text); }
  void HideProgress() override { qt_.HideProgress(); }
  bool PollCancel() override { return qt_.PollCancel(); }

 private:
  QtUiHooks qt_;
};

class ItineraryX11Test : public testing::RouteAppFixture {
 protected:
  // Pixels where what the view shows differs from a fresh drawing pass.
  static int StalePixels(CKestrinView* view) {
    // What the X server holds on the screen, not a fresh paint into a pixmap.
    const QRect client = view->ClientRect();
    const QPoint at = view->mapToGlobal(client.topLeft());
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, at.x(), at.y(), client.width(), client.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage fresh = view->CaptureClientBitmap().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != fresh.size()) return shown.width() * shown.height();
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) differing += shown.pixel(x, y) != fresh.pixel(x, y);
    return differing;
  }
  // Waits, as long as a loaded machine may need, for the screen to show
  // the view's whole picture; the pixels still stale.
  static int StalePixelsAfterRepaint(CKestrinView* view) {
    int stale = StalePixels(view);
    for (int waited = 0; stale >= 20 && waited < 5000; waited += 100) {
      QTest::qWait(100);
      stale = StalePixels(view);
    }
    return stale;
  }
};

TEST_F(ItineraryX11Test, ClickedRowsKeepTheWindowAndRedrawTheWholeMap) {
  // No start-up notices or tutorial hints over the map.
  QDir().mkpath(QString::fromStdString(profile_dir_.path() + "tebin"));
  QFile ini(QString::fromStdString(profile_dir_.path() + "tebin/tebin.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Records]\r\nDisplayFirstMessage=0\r\n[QUADRELLA]\r\nDisplayMsg=0\r\n[TUTORIAL]\r\nTutorialMode=0\r\n");
  ini.close();
  CKestrinDoc* doc = Open("liechtenstein");
  QWidget* main = app_->main_window();
  StatusBarHooks hooks(main->findChild<StatusBar*>());
  main->setGeometry(0, 0, 1000, 480);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  SetRoute(doc, ROUTE_POINT_TO_POINT, {NodeStop(doc, kRuggellNode), NodeStop(doc, kSchaanNode), NodeStop(doc, kBalzersNode)});
  Find(doc);
  ShowItinerary(doc);
  // Below the main window, so the screen shows the whole map.
  Report(doc)->window()->move(0, 540);
  QTest::qWait(300);
  const QSize size = main->size();
  CKestrinView* view = ViewOf(doc);
  CReportView* rows = Report(doc)->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(rows));
  for (int line : {4, 2, 7}) {
    SCOPED_TRACE("line " + std::to_string(line));
    const QPoint at(rows->width() / 2, rows->header_height() + line * rows->line_height() + rows->line_height() / 2);
    QTest::mouseClick(rows, Qt::LeftButton, {}, at);
    // Off the map, whose address tip would cover part of it.
    QCursor::setPos(1300, 740);
    QTest::qWait(500);
    // The row's texts go to the status bar: a long one is cut, never a wider window.
    EXPECT_EQ(main->size(), size);
    EXPECT_LT(StalePixelsAfterRepaint(view), 20);
  }
  // A redrawn map gives the status bar back the chosen row's texts.
  QLabel* message = main->findChild<StatusBar*>()->pane(0);
  const QString caption = message->text();
  ASSERT_TRUE(caption.startsWith("1.")) << caption.toStdString();
  view->Invalidate();
  QTest::qWait(300);
  EXPECT_EQ(message->text(), caption);
  main->resize(size + QSize(200, 0));
  QTest::qWait(500);
  EXPECT_LT(StalePixelsAfterRepaint(view), 20) << "after the window grew";
}

}  // namespace
}  // namespace tebin
