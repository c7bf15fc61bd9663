// The map window under a real X server: its scroll bar clicked as a person
// clicks it (the button goes up while the map is being drawn) and the zoom
// keys typed on a US keyboard and on the keypad.
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include "app/kestrin_doc.h"
#include "tebin/ui/qt_hooks.h"
#include "tests/app/app_fixture.h"
#include "tests/support/scroll_bar_parts.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

// The recording hooks of the fixture with the program's own Escape poll,
// which lets events through while the map is drawn.
class PollingHooks : public testing::RecordingHooks {
 public:
  bool PollCancel() override { return qt_.PollCancel(); }

 private:
  QtUiHooks qt_;
};

class MapWindowX11Test : public testing::AppFixture {
 protected:
  void SetUp() override {
    StartApp();
    app_->main_window()->resize(1000, 700);
    auto* doc = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(CopySample("monaco")));
    ASSERT_NE(doc, nullptr);
    view_ = dynamic_cast<CKestrinView*>(doc->views().front());
    ASSERT_NE(view_, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app_->main_window()));
    QTest::qWait(100);
  }

  double Position() const { return view_->viewport().position(Axis::kY); }
  // One line of the vertical bar, in its positions.
  double LineStep() const {
    const Viewport& v = view_->viewport();
    return v.range(Axis::kY) * Viewport::kLinePixels / v.extent(Axis::kY);
  }
  QPoint CentreOf(QStyle::SubControl part) const {
    return testing::ScrollBarPartRect(view_->scroll_bar(SB_VERT), part).center();
  }
  // A click whose button goes up while the click's own repaint runs.
  void ClickDuringRepaint(QPoint at) {
    QScrollBar* bar = view_->scroll_bar(SB_VERT);
    QCoreApplication::postEvent(bar, new QMouseEvent(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at),
                                                     Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    QTest::qWait(1200);  // past the bar's repeat delay
  }

  PollingHooks polling_;
  CKestrinView* view_ = nullptr;
};

TEST_F(MapWindowX11Test, AClickOnTheScrollBarMovesOneStepAndLeavesTheKeysFree) {
  // The finest scale, mid-set: many lines to every edge.
  view_->ZoomAt(2500, view_->ClientRect().width() / 2, view_->ClientRect().height() / 2, false);
  view_->ScrollToPoint(1625, 2902, -1, -1, false, true);
  QTest::qWait(100);
  const double start = Position();
  ASSERT_GT(start, 10 * LineStep());

  ClickDuringRepaint(CentreOf(QStyle::SC_ScrollBarAddLine));
  EXPECT_NEAR(Position(), start + LineStep(), 1.0) << "one line down";

  const double before_page = Position();
  ClickDuringRepaint(CentreOf(QStyle::SC_ScrollBarSubPage));
  EXPECT_LT(Position(), before_page);
  EXPECT_GT(Position(), 0.0) << "one page up, not the top";

  // The keys move the map and it stays where they put it.
  const double before_key = Position();
  QTest::keyClick(view_, Qt::Key_Down);
  QTest::qWait(300);
  EXPECT_NEAR(Position(), before_key + LineStep(), 1.0);
}

TEST_F(MapWindowX11Test, ZoomKeysWorkOnAUsKeyboardAndOnTheKeypad) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    double zoom;
  };
  // From the stored 10.000 along the set's scales (2.500 ... 40.000).
  const Case cases[] = {
      {Qt::Key_Minus, Qt::NoModifier, 20000},       // "-" of the main block
      {Qt::Key_Plus, Qt::ShiftModifier, 10000},     // Shift+= of a US keyboard
      {Qt::Key_Minus, Qt::KeypadModifier, 20000},   // keypad "-"
      {Qt::Key_Plus, Qt::KeypadModifier, 10000},    // keypad "+"
      {Qt::Key_Plus, Qt::KeypadModifier, 5000},
      {Qt::Key_Plus, Qt::NoModifier, 2500},         // "+" of layouts with its own key
  };
  ASSERT_EQ(view_->zoom(), 10000);
  for (const Case& c : cases) {
    QTest::keyClick(view_, c.key, c.modifiers);
    QTest::qWait(50);
    EXPECT_EQ(view_->zoom(), c.zoom) << "key " << c.key << " modifiers " << c.modifiers;
  }
}

}  // namespace
}  // namespace tebin
