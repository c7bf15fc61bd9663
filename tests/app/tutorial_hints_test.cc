// The tutorial's hints, asked for by the actions the hints table names, on
// the sample sets: each action asks for its hint and the tutorial shows it
// (a recording stands in for the hint window, except where the window's
// place is looked at).
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <vector>

#include "app/frame_fleet_topic.h"
#include "app/frame_lateral_topic.h"
#include "app/frame_shell_topic.h"
#include "app/kestrin_doc.h"
#include "app/lateral_bar.h"
#include "app/tutorial.h"
#include "fleet/ui/fleet_bar.h"
#include "tests/app/app_fixture.h"
#include "tests/support/next_modal.h"
#include "tebin/res/command_ids.h"
#include "view/palette/palette_dlg.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

class TutorialHintsAppTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    StartApp();
    frame().shell().tutorial().set_presenter([this](int hint, const std::string&) { shown_.push_back(hint); });
    ASSERT_TRUE(frame().shell().tutorial_mode());
  }
  CMainFrame& frame() { return *app_->main_window(); }
  CKestrinDoc* Open(const char* name) {
    auto* doc = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(CopySample(name)));
    frame().resize(1200, 900);
    Settle();
    return doc;
  }
  static void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  // Repaints the next modal dialog, lets its hints come, and cancels it.
  static void PaintAndCancelNextModal() {
    testing::OnNextModal([](Dialog* dialog) {
      dialog->repaint();
      QTimer::singleShot(0, dialog, [dialog] { dialog->EndDialog(IDCANCEL); });
    });
  }
  static void Move(QWidget* target, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
  }
  void ClickWithTool(CKestrinView* view, int command, GeoPoint at) {
    ASSERT_TRUE(frame().SendCommand(command)) << command;
    WindowPoint p;
    ASSERT_TRUE(view->viewport().GeoToWindow(at.lon, at.lat, &p));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(p.x, p.y));
    Settle();
  }

  std::vector<int> shown_;
};

TEST_F(TutorialHintsAppTest, EachActionOfTheTableAsksForItsHints) {
  CKestrinDoc* vaduz = Open("liechtenstein");
  ASSERT_NE(vaduz, nullptr);
  auto* view = dynamic_cast<CKestrinView*>(vaduz->views().front());
  frame().lateral().Show();
  CLateralBar* bar = frame().lateral().bar();
  ASSERT_NE(bar, nullptr);

  struct Row {
    std::vector<int> hints;
    const char* action;
    std::function<void()> act;
  };
  const Row rows[] = {
      {{1}, "50 moves over the overview", [&] {
         QWidget* overview = bar->Item(CLateralBar::kOverview);
         for (int i = 0; i < 49; ++i) Move(overview, QPoint(5, 5 + i % 10));
         Move(bar, QPoint(1, 1));  // a move off the overview starts the count again
         for (int i = 0; i < 50; ++i) Move(overview, QPoint(5, 5 + i % 10));
       }},
      {{2}, "50 moves over the pad", [&] {
         QWidget* pad = bar->Item(CLateralBar::kPad);
         for (int i = 0; i < 50; ++i) Move(pad, QPoint(20, 20));
       }},
      {{3, 4}, "the colour table opens", [&] {
         view->OnPaletteDialog();
         CKestrinView::palette_dialog()->repaint();
         Settle();
         CKestrinView::palette_dialog()->hide();
       }},
      {{14}, "the go-to dialog opens", [&] {
         PaintAndCancelNextModal();
         frame().SendCommand(res::kCmdGoto);
       }},
      {{18}, "the stops dialog opens", [&] {
         PaintAndCancelNextModal();
         frame().SendCommand(res::kCmdNewRoute);
       }},
      {{10, 11}, "a route is found and drawn", [&] {
         const GeoPoint start{34234527, 169799590}, end{34281198, 169699872};
         view->ZoomToArea(GeoPoint{start.lon - 20000, start.lat + 20000}, GeoPoint{end.lon + 20000, end.lat - 20000});
         Settle();
         ClickWithTool(view, res::kCmdRouteStart, start);
         ClickWithTool(view, res::kCmdRouteEnd, end);
         shown_.clear();  // the tools' own hints (8, 9)
         frame().SendCommand(res::kCmdFindRoute);
       }},
  };
  for (const Row& row : rows) {
    shown_.clear();
    row.act();
    Settle();
    EXPECT_EQ(shown_, row.hints) << row.action;
  }

  // The catalogs bar of the set that has catalogs.
  ASSERT_NE(Open("monaco"), nullptr);
  shown_.clear();
  PaintAndCancelNextModal();
  frame().SendCommand(res::kCmdCatalogBar);
  Settle();
  EXPECT_EQ(shown_, std::vector<int>{15}) << "the catalogs bar opens";
}

// The pointer moving over the fleet bar, between its controls, as the
// window system delivers the moves: the fifth move brings the bar's hint,
// also once the bar outlives the last map set.
TEST_F(TutorialHintsAppTest, TheFifthMoveOverTheFleetBarBringsItsHint) {
  for (const bool set_closed : {false, true}) {
    SCOPED_TRACE(set_closed ? "no set open" : "a set open");
    CKestrinDoc* doc = Open("liechtenstein");
    ASSERT_NE(doc, nullptr);
    if (frame().fleet().bar() == nullptr || !frame().fleet().bar()->isVisible()) {
      ASSERT_TRUE(frame().SendCommand(FrameFleetTopic::kFleetCommand));
    }
    Settle();
    if (set_closed) {
      doc->views().front()->parent_frame()->close();
      Settle();
    }
    CFleetBar* bar = frame().fleet().bar();
    ASSERT_TRUE(bar != nullptr && bar->isVisible());
    // The gap between the vehicle list and the buttons beside it.
    QWidget* list = bar->Item(CFleetBar::kList);
    QWidget* connect = bar->Item(CFleetBar::kConnect);
    const QPoint left = list->mapTo(bar, QPoint(list->width(), list->height() / 2));
    const QPoint right = connect->mapTo(bar, QPoint(0, list->height() / 2));
    ASSERT_GT(right.x() - left.x(), 2) << "no gap beside the list";
    const QPoint gap((left.x() + right.x()) / 2, left.y());
    QWindow* window = bar->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    shown_.clear();
    frame().fleet().tutorial_moves = 0;  // the count of the program's run
    for (int i = 0; i < 5; ++i) {
      QTest::mouseMove(window, window->mapFromGlobal(bar->mapToGlobal(gap + QPoint(0, i % 2))));
      Settle();
    }
    EXPECT_EQ(shown_, std::vector<int>{5});
  }
}

TEST_F(TutorialHintsAppTest, TheHintOfAModelessDialogStandsBesideIt) {
  CKestrinDoc* doc = Open("liechtenstein");
  ASSERT_NE(doc, nullptr);
  auto* view = dynamic_cast<CKestrinView*>(doc->views().front());
  Tutorial& tutorial = frame().shell().tutorial();
  tutorial.set_presenter({});  // the real hint window
  view->OnPaletteDialog();  // the colour table stays open beside the map
  CPaletteDlg* table = CKestrinView::palette_dialog();
  table->repaint();
  Settle();
  CTutorialDlg* hint = tutorial.window();
  ASSERT_TRUE(hint != nullptr && hint->isVisible()) << "the colour table's hint did not show";
  const QRect beside = table->frameGeometry(), placed = hint->frameGeometry();
  EXPECT_EQ(tutorial.current_hint(), 3);
  // Level with the table and clear of it, as far as the screen allows.
  EXPECT_EQ(placed.top(), std::max(beside.top(), 0)) << "hint at " << placed.x() << "," << placed.y();
  EXPECT_FALSE(placed.contains(beside.center())) << "the hint hides the colour table it explains";
  table->hide();
  hint->hide();
}

}  // namespace
}  // namespace tebin
