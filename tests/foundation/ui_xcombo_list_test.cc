#include <string>
#include <vector>

#include <QWidget>

#include <gtest/gtest.h>

#include "foundation/ui/scaled_scroll_bar.h"
#include "tests/foundation/ui_combo_fixture.h"

namespace tebin::testing {
namespace {

std::vector<std::string> FirstNames(size_t n) {
  const auto& all = GeneratedNames();
  return std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
}

TEST(ScaledScrollBar, KeepsValuesOnlyInStepsOfItsUnit) {
  EnsureTestApplication();
  QWidget holder;
  auto* bar = new CScaledScrollBar(&holder);
  bar->SetScrollRange(0, 1299);
  int lo = -1, hi = -1;
  bar->GetScrollRange(&lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 1290);
  EXPECT_FALSE(bar->isHidden());
  EXPECT_EQ(bar->SetScrollPos(39), 0);
  EXPECT_EQ(bar->GetScrollPos(), 30);
  EXPECT_EQ(bar->SetScrollPos(1000), 30);
  bar->SetScrollRange(0, 0);
  EXPECT_TRUE(bar->isHidden());
  bar->SetScrollRange(0, 5);  // stored as 0..0, but a range was asked for
  EXPECT_FALSE(bar->isHidden());
}

// Page Down with 7 visible rows from item 2 of 100 goes to item 9, shown as
// the last row; with a row height that is no multiple of 10 the scroll
// bar's units alone would leave item 9 below the list.
TEST_F(ComboTest, PageDownKeepsTheExactRowOffset) {
  const auto names = FirstNames(100);
  MakeCombo(&names, RectForRows(7));
  ASSERT_NE(combo_->list()->row_height() % 10, 0);
  combo_->SendMessage(XCM_SHOWDROPDOWN, 1);
  ASSERT_EQ(combo_->GetVisibleCount(), 7);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  ASSERT_EQ(combo_->GetCurSel(), 2);
  ASSERT_EQ(combo_->GetTopIndex(), 0);

  Key(Qt::Key_PageDown);
  EXPECT_EQ(combo_->GetCurSel(), 9);
  EXPECT_EQ(combo_->GetTopIndex(), 3);
  EXPECT_EQ(combo_->GetTopIndex() + combo_->GetVisibleCount() - 1, 9);
  EXPECT_EQ(combo_->list()->offset(), 3 * combo_->list()->row_height());
  EXPECT_EQ(combo_->GetEditText(), names[9]);

  // Going up past the top row brings the highlight to the top.
  for (int i = 0; i < 7; ++i) Key(Qt::Key_Up);
  EXPECT_EQ(combo_->GetCurSel(), 2);
  EXPECT_EQ(combo_->GetTopIndex(), 2);
}

TEST_F(ComboTest, PageKeysStopAtTheEnds) {
  const auto names = FirstNames(100);
  MakeCombo(&names, RectForRows(7));
  combo_->SetCurSel(95);
  EXPECT_EQ(combo_->GetTopIndex(), 93) << "the view ends with the last item";
  Key(Qt::Key_PageDown);
  EXPECT_EQ(combo_->GetCurSel(), 99);
  parent_->Clear();
  Key(Qt::Key_Down);
  EXPECT_EQ(combo_->GetCurSel(), 99);
  EXPECT_TRUE(parent_->Notifications().empty());
  combo_->SetCurSel(4);
  Key(Qt::Key_PageUp);
  EXPECT_EQ(combo_->GetCurSel(), 0);
}

TEST_F(ComboTest, TheScrollBarMovesTheRowsOnlyWhenTheThumbIsReleased) {
  const auto names = FirstNames(1000);
  MakeCombo(&names, RectForRows(7));
  combo_->SendMessage(XCM_SHOWDROPDOWN, 1);
  XComboList* list = combo_->list();
  CScaledScrollBar* bar = list->scroll_bar();
  ASSERT_FALSE(bar->isHidden());
  const int rh = list->row_height();

  bar->setSliderDown(true);
  bar->setSliderPosition(200);  // dragged to 2000 pixels
  EXPECT_EQ(combo_->GetTopIndex(), 0) << "rows wait while the thumb is dragged";
  bar->setSliderDown(false);
  EXPECT_EQ(combo_->GetTopIndex(), 2000 / rh);
  EXPECT_EQ(list->offset(), 2000 / rh * rh);

  const int top = combo_->GetTopIndex();
  list->SendMessage(WM_VSCROLL, ScrollWParam(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(combo_->GetTopIndex(), top + 1);
  list->SendMessage(WM_VSCROLL, ScrollWParam(SB_PAGEDOWN, 0), reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(combo_->GetTopIndex(), top + 1 + 6) << "a page is the list less one row";
  list->SendMessage(WM_VSCROLL, ScrollWParam(SB_PAGEUP, 0), reinterpret_cast<LPARAM>(bar));
  list->SendMessage(WM_VSCROLL, ScrollWParam(SB_LINEUP, 0), reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(combo_->GetTopIndex(), top);
  EXPECT_EQ(combo_->GetCurSel(), 0) << "scrolling leaves the highlight";

  // The bottom is the last whole page.
  bar->setSliderDown(true);
  bar->setSliderPosition(bar->maximum());
  bar->setSliderDown(false);
  EXPECT_EQ(combo_->GetTopIndex() + combo_->GetVisibleCount(), 1000);
}

TEST_F(ComboTest, AListThatIsNotWholeRowsHighGrowsAndTheBoxWithIt) {
  const auto names = FirstNames(50);
  const QRect rect = RectForRows(5, 3);
  MakeCombo(&names, rect);
  const int rh = combo_->list()->row_height();
  EXPECT_EQ(combo_->list()->height() - 2, 6 * rh);
  EXPECT_EQ(combo_->height(), rect.height() + rh - 3);
  combo_->SendMessage(XCM_SHOWDROPDOWN, 1);
  EXPECT_EQ(combo_->GetVisibleCount(), 6);
}

TEST_F(ComboTest, AShortListHasNoScrollBarAndPaintsItsRows) {
  const std::vector<std::string> names = {"Asti", "Bari", "Como"};
  MakeCombo(&names, RectForRows(7));
  combo_->SendMessage(XCM_SHOWDROPDOWN, 1);
  XComboList* list = combo_->list();
  EXPECT_TRUE(list->scroll_bar()->isHidden());
  EXPECT_EQ(list->range_max(), 0);
  EXPECT_EQ(combo_->GetVisibleCount(), 3);

  combo_->SetCurSel(1);
  combo_->painted.clear();
  const QImage image = list->grab().toImage();
  EXPECT_EQ(combo_->painted, (std::vector<int>{0, 1, 2}));
  const int rh = list->row_height();
  const int x = list->width() - 4;  // right of every text
  const QColor lit(combo_->Colors[kComboHighlightBackground] & 0xFF, (combo_->Colors[kComboHighlightBackground] >> 8) & 0xFF,
                   (combo_->Colors[kComboHighlightBackground] >> 16) & 0xFF);
  EXPECT_EQ(image.pixelColor(x, 1 + rh + rh / 2), lit) << "row 1 at y = RowHeight";
  EXPECT_NE(image.pixelColor(x, 1 + rh / 2), lit);
  EXPECT_NE(image.pixelColor(x, 1 + 2 * rh + rh / 2), lit);
}

TEST_F(ComboTest, PaintingAHugeListAsksOnlyForTheVisibleRows) {
  const auto& names = GeneratedNames();
  MakeCombo(&names, RectForRows(10));
  combo_->SendMessage(XCM_SHOWDROPDOWN, 1);
  combo_->SetCurSel(54321);
  combo_->painted.clear();
  combo_->list()->grab();
  const int top = combo_->GetTopIndex();
  ASSERT_EQ(combo_->GetVisibleCount(), 10);
  std::vector<int> want;
  for (int i = 0; i < 10; ++i) want.push_back(top + i);
  EXPECT_EQ(combo_->painted, want);
}

TEST_F(ComboTest, RowColoursMayBeChangedPerRowByTheSubclass) {
  class RedRows : public NameCombo {
   public:
    using NameCombo::NameCombo;
    std::string GetItemText(int index, ComboColor* colors) override {
      if (colors && index == 0) colors[kComboRowBackground] = 0x0000FF;  // red
      return NameCombo::GetItemText(index, colors);
    }
  };
  const std::vector<std::string> names = {"W", "W"};
  auto* box = new RedRows(&names);
  ASSERT_TRUE(box->Create(RectForRows(4), parent_.get(), 1));
  box->SetCount(2);
  box->SendMessage(XCM_SHOWDROPDOWN, 1);
  box->SetCurSel(-1);
  const QImage image = box->list()->grab().toImage();
  const int rh = box->list()->row_height();
  // The text's own background takes the row's colour; the rest of the row keeps the list's.
  bool red_in_row0 = false, red_in_row1 = false;
  for (int x = 3; x < 12; ++x) {
    red_in_row0 |= image.pixelColor(1 + x, 1 + 1) == QColor(255, 0, 0);
    red_in_row1 |= image.pixelColor(1 + x, 1 + rh + 1) == QColor(255, 0, 0);
  }
  EXPECT_TRUE(red_in_row0);
  EXPECT_FALSE(red_in_row1);
}

TEST_F(ComboTest, InsertingAboveTheViewKeepsTheSameRowsInView) {
  std::vector<std::string> names = FirstNames(100);
  MakeCombo(&names, RectForRows(7));
  combo_->SetCurSel(20);
  ASSERT_EQ(combo_->GetTopIndex(), 20);
  const std::string shown = names[20];

  names.insert(names.begin() + 5, "Aaa");
  combo_->OnItemInserted(5);
  EXPECT_EQ(combo_->GetCount(), 101);
  EXPECT_EQ(combo_->GetTopIndex(), 21);
  EXPECT_EQ(combo_->GetCurSel(), 21);
  std::string text;
  combo_->GetItemString(combo_->GetTopIndex(), text);
  EXPECT_EQ(text, shown);

  // Removing the highlighted item leaves no highlight and an empty edit.
  names.erase(names.begin() + 21);
  combo_->OnItemRemoved(21);
  EXPECT_EQ(combo_->GetCount(), 100);
  EXPECT_EQ(combo_->GetCurSel(), -1);
  EXPECT_EQ(combo_->GetEditText(), "");
  EXPECT_EQ(combo_->GetTopIndex(), 21) << "rows below the view's top moved up into it";

  // Removing above the view keeps its rows, also at the very end of the list.
  combo_->SetCurSel(99);
  const int top = combo_->GetTopIndex();
  const std::string top_text = names[static_cast<size_t>(top)];
  names.erase(names.begin() + 3);
  combo_->OnItemRemoved(3);
  EXPECT_EQ(combo_->GetTopIndex(), top - 1);
  EXPECT_EQ(names[static_cast<size_t>(combo_->GetTopIndex())], top_text);
  EXPECT_EQ(combo_->GetCurSel(), 98);
}

TEST_F(ComboTest, InsertingIntoAShortListKeepsItsTopRow) {
  std::vector<std::string> names = {"b", "c"};
  MakeCombo(&names, RectForRows(7));
  names.insert(names.begin(), "a");
  combo_->OnItemInserted(0);
  EXPECT_EQ(combo_->GetTopIndex(), 0) << "no room to scroll: the view stays at the top";
  EXPECT_EQ(combo_->GetVisibleCount(), 3);
}

}  // namespace
}  // namespace tebin::testing
