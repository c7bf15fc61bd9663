#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <vector>

#include "tebin/ui/controls.h"
#include "tebin/ui/window.h"
#include "tests/platform/ui_test_util.h"

namespace tebin {
namespace {

using testing::EnsureTestApplication;

struct Event {
  uint32_t message;
  uint32_t flags;
  QPoint point;
  bool operator==(const Event&) const = default;
};

class RecordingWindow : public Window {
 public:
  std::vector<Event> events;
  std::vector<uint32_t> timers;
  std::vector<int> keys;
  std::string chars;
  std::vector<std::pair<int, int>> vscrolls;

 protected:
  void OnLButtonDown(uint32_t f, QPoint p) override { events.push_back({WM_LBUTTONDOWN, f, p}); }
  void OnLButtonUp(uint32_t f, QPoint p) override { events.push_back({WM_LBUTTONUP, f, p}); }
  void OnLButtonDblClk(uint32_t f, QPoint p) override { events.push_back({WM_LBUTTONDBLCLK, f, p}); }
  void OnRButtonDown(uint32_t f, QPoint p) override { events.push_back({WM_RBUTTONDOWN, f, p}); }
  void OnTimer(uint32_t id) override { timers.push_back(id); }
  bool OnKeyDown(int vk, int, uint32_t) override {
    keys.push_back(vk);
    return vk == VK_F(2);
  }
  bool OnChar(char c, int) override {
    chars.push_back(c);
    return true;
  }
  void OnVScroll(int code, int position, QWidget* bar) override {
    vscrolls.emplace_back(code, position);
    EXPECT_EQ(bar, nullptr);  // the window's own bar
  }
};

TEST(UiWindow, PrivateMessagesReachTheirHandlerWithTheirParameters) {
  EnsureTestApplication();
  RecordingWindow w;
  WPARAM got_w = 0;
  LPARAM got_l = 0;
  int calls = 0;
  w.OnMessage(WM_USER + 130, [&](WPARAM wp, LPARAM lp) {
    got_w = wp;
    got_l = lp;
    ++calls;
    return LRESULT{1};
  });
  EXPECT_EQ(SendMessage(&w, WM_USER + 130, 300, -5), 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got_w, 300u);
  EXPECT_EQ(got_l, -5);
  EXPECT_EQ(SendMessage(&w, WM_USER + 131, 1, 2), 0);  // nobody listens

  // A posted message runs from the event loop, in order.
  EXPECT_TRUE(PostMessage(&w, WM_USER + 130, 301, 7));
  EXPECT_EQ(calls, 1);
  QCoreApplication::sendPostedEvents(&w);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(got_w, 301u);

  // Standard messages reach the virtual handlers, whoever sends them.
  w.SendMessage(WM_LBUTTONUP, MK_CONTROL | MK_SHIFT, MakeLParam(-3, 40));
  ASSERT_EQ(w.events.size(), 1u);
  EXPECT_EQ(w.events[0], (Event{WM_LBUTTONUP, MK_CONTROL | MK_SHIFT, QPoint(-3, 40)}));

  // Posting to a window that is gone is harmless.
  auto* doomed = new RecordingWindow;
  PostMessage(doomed, WM_USER + 1, 0, 0);
  delete doomed;
  QCoreApplication::sendPostedEvents();
  QWidget plain;
  EXPECT_FALSE(PostMessage(&plain, WM_USER + 1, 0, 0));
}

TEST(UiWindow, MouseInputArrivesWithKeyFlagsAndClientPoints) {
  EnsureTestApplication();
  RecordingWindow w;
  w.resize(100, 100);
  w.show();
  QTest::mousePress(&w, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 20));
  QTest::mouseRelease(&w, Qt::LeftButton, Qt::ShiftModifier, QPoint(11, 21));
  QTest::mousePress(&w, Qt::RightButton, Qt::ControlModifier, QPoint(5, 6));
  ASSERT_EQ(w.events.size(), 3u);
  EXPECT_EQ(w.events[0], (Event{WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, QPoint(10, 20)}));
  EXPECT_EQ(w.events[1], (Event{WM_LBUTTONUP, MK_SHIFT, QPoint(11, 21)}));
  EXPECT_EQ(w.events[2], (Event{WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, QPoint(5, 6)}));
  QTest::mouseRelease(&w, Qt::RightButton, Qt::ControlModifier, QPoint(5, 6));
}

TEST(UiWindow, CtrlDoubleClickGoesToTheCaptureHook) {
  EnsureTestApplication();
  RecordingWindow w;
  w.resize(50, 50);
  w.show();
  QWidget* hooked = nullptr;
  SetCtrlDoubleClickHook([&](QWidget* window) { hooked = window; });
  QTest::mouseDClick(&w, Qt::LeftButton, Qt::ControlModifier, QPoint(4, 4));
  EXPECT_EQ(hooked, &w);
  for (const Event& e : w.events) EXPECT_NE(e.message, static_cast<uint32_t>(WM_LBUTTONDBLCLK));
  w.events.clear();
  hooked = nullptr;
  QTest::mouseDClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
  EXPECT_EQ(hooked, nullptr);
  bool saw_double = false;
  for (const Event& e : w.events) saw_double |= e.message == WM_LBUTTONDBLCLK;
  EXPECT_TRUE(saw_double);
  SetCtrlDoubleClickHook(nullptr);
}

TEST(UiWindow, KeysArriveAsVirtualKeysThenCharacters) {
  EnsureTestApplication();
  RecordingWindow w;
  w.show();
  QTest::keyClick(&w, Qt::Key_F2);
  QTest::keyClick(&w, Qt::Key_A, Qt::NoModifier);
  QTest::keyClick(&w, Qt::Key_Plus, Qt::KeypadModifier);
  ASSERT_EQ(w.keys.size(), 3u);
  EXPECT_EQ(w.keys[0], VK_F(2));
  EXPECT_EQ(w.keys[1], 'A');
  EXPECT_EQ(w.keys[2], VK_ADD);
  EXPECT_EQ(w.chars, "a+");  // F2 was used by OnKeyDown and gives no character
}

TEST(UiWindow, TimersKeepTheirIds) {
  EnsureTestApplication();
  RecordingWindow w;
  EXPECT_EQ(w.SetTimer(7, 5), 7u);
  EXPECT_EQ(w.SetTimer(9, 5), 9u);
  EXPECT_TRUE(w.HasTimer(7));
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.timers.size() >= 4; }, 5000));
  bool saw7 = false, saw9 = false;
  for (uint32_t id : w.timers) {
    saw7 |= id == 7;
    saw9 |= id == 9;
    EXPECT_TRUE(id == 7 || id == 9);
  }
  EXPECT_TRUE(saw7 && saw9);
  EXPECT_TRUE(w.KillTimer(7));
  EXPECT_FALSE(w.KillTimer(7));
  EXPECT_FALSE(w.HasTimer(7));
  w.KillTimer(9);
}

TEST(UiWindow, OwnScrollBarsReportAndMoveOnlyWhenTold) {
  EnsureTestApplication();
  RecordingWindow w;
  w.resize(200, 100);
  w.show();
  EXPECT_EQ(w.ClientRect(), QRect(0, 0, 200, 100));
  w.SetScrollRange(SB_VERT, 0, 500);
  ASSERT_NE(w.scroll_bar(SB_VERT), nullptr);
  EXPECT_FALSE(w.scroll_bar(SB_VERT)->isHidden());
  EXPECT_LT(w.ClientRect().width(), 200);
  EXPECT_EQ(w.SetScrollPos(SB_VERT, 40), 0);
  w.scroll_bar(SB_VERT)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  ASSERT_EQ(w.vscrolls.size(), 1u);
  EXPECT_EQ(w.vscrolls[0].first, SB_LINEDOWN);
  EXPECT_EQ(w.GetScrollPos(SB_VERT), 40);  // the program decides where it goes
  w.SetScrollPos(SB_VERT, 52);
  EXPECT_EQ(w.GetScrollPos(SB_VERT), 52);
  w.SetScrollRange(SB_VERT, 0, 0);
  EXPECT_TRUE(w.scroll_bar(SB_VERT)->isHidden());
  EXPECT_EQ(w.ClientRect(), QRect(0, 0, 200, 100));
  // Large positions travel whole in wParam.
  EXPECT_EQ(ScrollPositionOf(ScrollWParam(SB_THUMBPOSITION, 123456)), 123456);
  EXPECT_EQ(LoWord(ScrollWParam(SB_THUMBPOSITION, 123456)), SB_THUMBPOSITION);
}

TEST(UiWindow, ScrollBarsSetAsTheyAreAreNotPaintedAgain) {
  // The map view sets its bars at every drawing pass; a paint of each bar
  // per pass cost more than the pass's own drawing.
  EnsureTestApplication();
  Window w;
  w.resize(200, 100);
  w.show();
  w.SetScrollRange(SB_VERT, 0, 500);
  w.SetScrollPos(SB_VERT, 40);
  QTest::qWait(20);
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      paints += e->type() == QEvent::Paint;
      return false;
    }
  } counter;
  w.scroll_bar(SB_VERT)->installEventFilter(&counter);
  w.SetScrollRange(SB_VERT, 0, 500);
  w.SetScrollPos(SB_VERT, 40);
  QCoreApplication::processEvents();
  EXPECT_EQ(counter.paints, 0);
  w.SetScrollPos(SB_VERT, 41);
  QCoreApplication::processEvents();
  EXPECT_GT(counter.paints, 0) << "a moved bar shows where it is";
}

TEST(UiWindow, BackingImageFollowsTheClientAndIsPainted) {
  EnsureTestApplication();
  Window w;
  w.resize(60, 40);
  w.EnableBackingImage(true);
  EXPECT_EQ(w.BackingImage().size(), QSize(60, 40));
  {
    QPainter p(&w.BackingImage());
    p.fillRect(QRect(0, 0, 60, 40), Qt::red);
  }
  w.resize(80, 50);
  EXPECT_EQ(w.BackingImage().size(), QSize(80, 50));
  EXPECT_EQ(w.BackingImage().pixel(10, 10), qRgb(255, 0, 0));  // kept from before
  const QImage shown = w.grab().toImage();
  EXPECT_EQ(shown.pixel(10, 10), qRgb(255, 0, 0));
}

class PaintRecordingWindow : public Window {
 public:
  std::vector<QRect> painted;

 protected:
  void OnPaint(QPainter& painter, const QRect& dirty) override {
    painted.push_back(dirty);
    Window::OnPaint(painter, dirty);
  }
};

TEST(UiWindow, UpdateWindowPaintsWhatWasAskedForAtOnce) {
  EnsureTestApplication();
  PaintRecordingWindow w;
  w.resize(200, 150);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QApplication::processEvents();

  // A marker's rectangle: that rectangle, not the whole window.
  w.painted.clear();
  w.InvalidateRect(QRect(20, 30, 12, 9));
  w.UpdateWindow();
  ASSERT_EQ(w.painted.size(), 1u);
  EXPECT_EQ(w.painted[0], QRect(20, 30, 12, 9));
  // Nothing is left over for the event loop.
  QApplication::processEvents();
  EXPECT_EQ(w.painted.size(), 1u);

  // The whole window, and, with nothing asked for, the whole window too.
  for (bool ask : {true, false}) {
    w.painted.clear();
    if (ask) w.Invalidate();
    w.UpdateWindow();
    ASSERT_EQ(w.painted.size(), 1u) << ask;
    EXPECT_EQ(w.painted[0], w.ClientRect()) << ask;
  }
}

TEST(UiWindow, TheCornerBetweenTheScrollBarsShowsTheWindowColour) {
  EnsureTestApplication();
  Window w;
  w.resize(120, 90);
  w.EnableBackingImage(true);
  {
    QPainter p(&w.BackingImage());
    p.fillRect(w.BackingImage().rect(), Qt::red);
  }
  w.SetScrollRange(SB_VERT, 0, 500);
  w.SetScrollRange(SB_HORZ, 0, 500);
  const QRect client = w.ClientRect();
  ASSERT_LT(client.width(), 120);
  ASSERT_LT(client.height(), 90);
  const QImage shown = w.grab().toImage();
  // Neither bar covers it and it is no part of the picture.
  const QRgb window = w.palette().color(QPalette::Window).rgb();
  EXPECT_EQ(shown.pixel(118, 88), window);
  EXPECT_EQ(shown.pixel(client.right() + 1, client.bottom() + 1), window);
}

TEST(UiWindow, FindControlLooksThroughContainersButNotIntoOtherWindows) {
  EnsureTestApplication();
  Window dialog_like;
  auto* group = new QGroupBox(&dialog_like);
  auto* edit = new QLineEdit(group);
  SetControlId(edit, 1063);
  auto* inner = new Window(&dialog_like, 500);
  auto* hidden_away = new QLineEdit(inner);
  SetControlId(hidden_away, 77);
  EXPECT_EQ(FindControl(&dialog_like, 1063), edit);
  EXPECT_EQ(FindControl(&dialog_like, 500), inner);
  EXPECT_EQ(FindControl(&dialog_like, 77), nullptr);
  EXPECT_EQ(FindControl(inner, 77), hidden_away);
  SetWindowText(edit, "Citt\xE0");
  EXPECT_EQ(edit->text(), QString::fromUtf8("Citt\xC3\xA0"));
  EXPECT_EQ(GetWindowText(edit), "Citt\xE0");
}

TEST(UiWindow, AControlMadeInCodeTakesThePlaceAndIdOfItsPlaceholder) {
  EnsureTestApplication();
  Window dialog_like;
  auto* group = new QGroupBox(&dialog_like);
  auto* placeholder = new QWidget(group);
  SetControlId(placeholder, 3740);
  placeholder->setGeometry(5, 6, 70, 20);
  auto* shared = new QWidget(&dialog_like);
  SetControlId(shared, 3047);
  shared->setGeometry(1, 40, 90, 22);

  QComboBox* box = CreateEditableComboOver(&dialog_like, 3740, 3202);
  EXPECT_EQ(box->parentWidget(), group);
  EXPECT_EQ(box->geometry(), QRect(5, 6, 70, 20));
  EXPECT_TRUE(box->isEditable());
  EXPECT_EQ(box->insertPolicy(), QComboBox::NoInsert);
  EXPECT_TRUE(placeholder->isHidden());
  EXPECT_EQ(FindControl(&dialog_like, 3202), box);
  EXPECT_EQ(FindControl(&dialog_like, 3740), nullptr);

  // Where the new control keeps the placeholder's id, the lookup finds it and
  // not the hidden placeholder.
  QComboBox* same_id = CreateEditableComboOver(&dialog_like, 3047, 3047);
  EXPECT_EQ(FindControl(&dialog_like, 3047), same_id);
  EXPECT_EQ(same_id->geometry(), QRect(1, 40, 90, 22));

  const PlaceholderSlot missing = TakePlaceholder(&dialog_like, 99, QRect(0, 0, 16, 16));
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.parent, &dialog_like);
  EXPECT_EQ(missing.rect, QRect(0, 0, 16, 16));
  EXPECT_EQ(CreateEditableComboOver(&dialog_like, 99, 100)->parentWidget(), &dialog_like);
}

}  // namespace
}  // namespace tebin
