#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/ui/xcombo_button.h"
#include "tests/foundation/ui_combo_fixture.h"

namespace tebin::testing {
namespace {

using Notes = std::vector<uint32_t>;

TEST(GeneratedNamesFixture, AreSortedByCollation) {
  const auto& names = GeneratedNames();
  ASSERT_EQ(names.size(), 100000u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                             [](const std::string& a, const std::string& b) { return CompareNames(a, b) < 0; }));
}

TEST_F(ComboTest, TypingScrollsToTheFirstMatchAndCloseUpSelectsIt) {
  const auto& names = GeneratedNames();
  MakeCombo(&names, RectForRows(10));
  ASSERT_TRUE(created_);
  // Typed without case or accent: the box holds "Rùco ..." names.
  const std::string typed = "ruco b";
  const int expected = FirstMatchByScan(names, typed);
  ASSERT_GT(expected, 1000);

  QTest::keyClicks(combo_->edit(), QString::fromLatin1(typed.c_str()));

  EXPECT_EQ(combo_->Dropped(), 1);
  EXPECT_FALSE(combo_->list()->isHidden());
  EXPECT_EQ(combo_->GetTopIndex(), expected);
  EXPECT_EQ(combo_->GetCurSel(), -1);
  EXPECT_EQ(combo_->GetEditText(), typed);
  Notes want = {XCN_EDITUPDATE, XCN_DROPDOWN, XCN_EDITCHANGE, XCN_CHANGE};
  for (size_t i = 1; i < typed.size(); ++i) want.insert(want.end(), {XCN_EDITUPDATE, XCN_EDITCHANGE, XCN_CHANGE});
  EXPECT_EQ(parent_->Notifications(), want);
  for (const auto& e : parent_->events) {
    EXPECT_EQ(e.wparam, static_cast<WPARAM>(kBoxId));
    EXPECT_EQ(e.lparam, 0);
  }
  // A sorted search reads about log2(100000) texts a keystroke, never the list.
  EXPECT_LE(combo_->asked.size(), typed.size() * 2 * 18);

  parent_->Clear();
  Key(Qt::Key_Escape);
  EXPECT_EQ(combo_->Dropped(), 0);
  EXPECT_TRUE(combo_->list()->isHidden());
  EXPECT_EQ(parent_->Notifications(), Notes{XCN_CLOSEUP});
  EXPECT_EQ(combo_->GetCurSel(), expected);
  EXPECT_EQ(combo_->GetEditText(), names[expected]);
  EXPECT_EQ(combo_->edit()->selectedText(), combo_->edit()->text());
}

TEST_F(ComboTest, TypingTextThatMatchesNothingScrollsToTheTop) {
  const auto& names = GeneratedNames();
  MakeCombo(&names, RectForRows(10));
  combo_->SetCurSel(5000);
  ASSERT_EQ(combo_->GetTopIndex(), 5000);
  QTest::keyClicks(combo_->edit(), "Zz");  // after every name
  EXPECT_EQ(combo_->GetTopIndex(), 0);
  EXPECT_EQ(combo_->GetCurSel(), -1);
  combo_->ClearUnmatched = 1;
  Key(Qt::Key_Escape);
  EXPECT_EQ(combo_->GetEditText(), "");
  EXPECT_EQ(combo_->GetCurSel(), -1);
}

TEST_F(ComboTest, KeysMoveTheHighlightCopyTheTextAndNotify) {
  const auto& names = GeneratedNames();
  MakeCombo(&names, RectForRows(10));
  combo_->SendMessage(XCM_SHOWDROPDOWN, 1);
  // Dropping with an empty edit matches the first item.
  EXPECT_EQ(combo_->GetCurSel(), 0);
  EXPECT_EQ(combo_->GetEditText(), names[0]);

  parent_->Clear();
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  EXPECT_EQ(combo_->GetCurSel(), 2);
  EXPECT_EQ(combo_->GetEditText(), names[2]);
  EXPECT_EQ(parent_->Notifications(), (Notes{XCN_SELCHANGE, XCN_CHANGE, XCN_SELCHANGE, XCN_CHANGE}));

  parent_->Clear();
  for (int i = 0; i < 3; ++i) Key(Qt::Key_Up);
  EXPECT_EQ(combo_->GetCurSel(), 0);
  EXPECT_EQ(parent_->Notifications().size(), 4u) << "Up at item 0 does nothing";

  const int page = combo_->GetVisibleCount();
  Key(Qt::Key_PageDown);
  EXPECT_EQ(combo_->GetCurSel(), page);
  Key(Qt::Key_PageUp);
  EXPECT_EQ(combo_->GetCurSel(), 0);

  // Home and End belong to the list, which ignores them; the caret stays.
  combo_->edit()->setCursorPosition(3);
  parent_->Clear();
  Key(Qt::Key_Home);
  Key(Qt::Key_End);
  EXPECT_EQ(combo_->edit()->cursorPosition(), 3);
  EXPECT_EQ(combo_->GetCurSel(), 0);
  EXPECT_TRUE(parent_->Notifications().empty());
}

TEST_F(ComboTest, KeysReachTheListWhileItIsClosed) {
  const auto& names = GeneratedNames();
  MakeCombo(&names, RectForRows(10));
  Key(Qt::Key_Down);
  EXPECT_EQ(combo_->Dropped(), 0);
  EXPECT_EQ(combo_->GetCurSel(), 0);
  EXPECT_EQ(combo_->GetEditText(), names[0]);
  EXPECT_EQ(parent_->Notifications(), (Notes{XCN_SELCHANGE, XCN_CHANGE}));
}

TEST_F(ComboTest, ReturnClosesTheListThenMovesTheFocus) {
  const auto& names = GeneratedNames();
  MakeCombo(&names, RectForRows(10));
  ASSERT_TRUE(window_active_);
  combo_->setFocus();
  ASSERT_TRUE(combo_->edit()->hasFocus());
  combo_->SendMessage(XCM_SHOWDROPDOWN, 1);
  Key(Qt::Key_Down);

  parent_->Clear();
  Key(Qt::Key_Return);
  EXPECT_EQ(combo_->Dropped(), 0);
  EXPECT_EQ(combo_->GetEditText(), names[1]);
  EXPECT_EQ(parent_->Notifications(), Notes{XCN_CLOSEUP});
  EXPECT_TRUE(combo_->edit()->hasFocus());

  parent_->Clear();
  Key(Qt::Key_Return);
  EXPECT_TRUE(next_->hasFocus());
  EXPECT_EQ(parent_->Notifications(), (Notes{XCN_KILLFOCUS, XCN_RETURN}));

  combo_->ReturnMovesFocus = 0;
  combo_->setFocus();
  parent_->Clear();
  Key(Qt::Key_Return);
  EXPECT_TRUE(combo_->edit()->hasFocus());
  const auto keys = parent_->Received(WM_KEYDOWN);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].wparam, static_cast<WPARAM>(VK_RETURN));
  EXPECT_EQ(parent_->Notifications(), Notes{});
}

TEST_F(ComboTest, EscapeWithTheListClosedGoesToTheParent) {
  const auto& names = GeneratedNames();
  MakeCombo(&names, RectForRows(10));
  Key(Qt::Key_Escape);
  const auto keys = parent_->Received(WM_KEYDOWN);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].wparam, static_cast<WPARAM>(VK_ESCAPE));
}

TEST_F(ComboTest, TabClosesTheListAndMovesToTheNextControl) {
  const auto& names = GeneratedNames();
  MakeCombo(&names, RectForRows(10));
  ASSERT_TRUE(window_active_);
  next_->setFocus();
  parent_->Clear();
  combo_->setFocus();
  EXPECT_EQ(parent_->Notifications(), Notes{XCN_SETFOCUS});

  // With no tab stop after the box, Tab does nothing at all.
  next_->setEnabled(false);
  combo_->SendMessage(XCM_SHOWDROPDOWN, 1);
  parent_->Clear();
  Key(Qt::Key_Tab);
  EXPECT_EQ(combo_->Dropped(), 1);
  EXPECT_TRUE(parent_->Notifications().empty());

  next_->setEnabled(true);
  Key(Qt::Key_Tab);
  EXPECT_EQ(combo_->Dropped(), 0);
  EXPECT_TRUE(next_->hasFocus());
  EXPECT_EQ(parent_->Notifications(), (Notes{XCN_CLOSEUP, XCN_KILLFOCUS}));
}

TEST_F(ComboTest, AnEmptyBoxDropsDownEmptyAndClearsUnmatchedText) {
  const std::vector<std::string> none;
  MakeCombo(&none, RectForRows(5));
  combo_->ClearUnmatched = 1;
  combo_->SetEditText("abc");
  EXPECT_EQ(combo_->FindItem(-1, "abc"), -1);
  combo_->SendMessage(XCM_SHOWDROPDOWN, 1);
  EXPECT_EQ(combo_->Dropped(), 1);
  EXPECT_EQ(combo_->GetCurSel(), -1);
  combo_->SendMessage(XCM_SHOWDROPDOWN, 0);
  EXPECT_EQ(combo_->Dropped(), 0);
  EXPECT_EQ(combo_->GetEditText(), "");
  EXPECT_EQ(parent_->Notifications(), (Notes{XCN_DROPDOWN, XCN_CLOSEUP}));
}

TEST_F(ComboTest, UnsortedSearchLooksAfterTheStartThenWraps) {
  const std::vector<std::string> names = {"j", "c", "a", "h", "e", "b", "i", "d", "g", "f"};
  MakeCombo(&names, RectForRows(5));
  combo_->Sorted = 0;
  EXPECT_EQ(combo_->FindItem(5, "zz"), -1);
  EXPECT_EQ(combo_->asked, (std::vector<int>{6, 7, 8, 9, 0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(combo_->FindItem(5, "c"), 1);
  EXPECT_EQ(combo_->FindItem(0, "j"), 0) << "the start itself is looked at last";
  EXPECT_EQ(combo_->FindItem(-1, "J"), 0);
}

TEST_F(ComboTest, SortedSearchFindsTheNextMatchAfterTheStart) {
  const auto& names = GeneratedNames();
  MakeCombo(&names, RectForRows(5));
  const std::string typed = "Pola";
  const int first = FirstMatchByScan(names, typed);
  ASSERT_GE(first, 0);
  EXPECT_EQ(combo_->FindItem(-1, typed), first);
  EXPECT_EQ(combo_->FindItem(first, typed), first + 1);
  // From past the last match the search wraps to the first one.
  EXPECT_EQ(combo_->FindItem(first + 500, typed), first);
  EXPECT_EQ(combo_->FindItem(-1, names.back()), static_cast<int>(names.size()) - 1);
  EXPECT_EQ(combo_->FindItem(-1, "Zzz"), -1);
  // Starts beyond the items are held to them.
  EXPECT_EQ(combo_->FindItem(1 << 30, typed), first);
  EXPECT_EQ(combo_->SelectItem(-1, typed), first);
  EXPECT_EQ(combo_->GetEditText(), names[first]);
}

TEST_F(ComboTest, ReplaceableComparisonDecidesMatches) {
  const std::vector<std::string> names = {"alpha", "beta", "gamma"};
  MakeCombo(&names, RectForRows(5));
  combo_->CompareFunc = [](std::string_view item, std::string_view typed) {
    // Matches on the last letter only.
    return item.back() == typed.back() ? 0 : (item.back() < typed.back() ? -1 : 1);
  };
  combo_->Sorted = 0;
  EXPECT_EQ(combo_->FindItem(-1, "xa"), 0);
  EXPECT_EQ(combo_->FindItem(0, "xa"), 1);
}

TEST_F(ComboTest, NearTheScreenBottomTheListOpensAboveAndClicksStillRoute) {
  const auto& names = GeneratedNames();
  const int screen_height = parent_->screen()->geometry().height();
  parent_->setGeometry(100, screen_height - 160, 420, 300);
  MakeCombo(&names, RectForRows(10));
  const QRect box(combo_->mapToGlobal(QPoint(0, 0)), combo_->size());
  ASSERT_GT(box.bottom() + 1, screen_height);

  combo_->SendMessage(XCM_SHOWDROPDOWN, 1);
  ASSERT_TRUE(combo_->list_above());
  EXPECT_EQ(combo_->list()->geometry().bottom(), box.top()) << "one pixel over the control's top";

  parent_->Clear();
  const int top = combo_->GetTopIndex();
  ClickAt(ListRowPoint(2));
  EXPECT_EQ(combo_->GetCurSel(), top + 2);
  EXPECT_EQ(combo_->GetEditText(), names[top + 2]);
  EXPECT_EQ(combo_->Dropped(), 0);
  EXPECT_EQ(parent_->Notifications(), (Notes{XCN_SELCHANGE, XCN_CHANGE, XCN_CLOSEUP}));

  // A click outside closes the list and reaches the window below at its point.
  combo_->SendMessage(XCM_SHOWDROPDOWN, 1);
  parent_->Clear();
  ClickAt(parent_->mapToGlobal(QPoint(330, 60)));
  EXPECT_EQ(combo_->Dropped(), 0);
  const auto downs = parent_->Received(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(XOfLParam(downs[0].lparam), 330);
  EXPECT_EQ(YOfLParam(downs[0].lparam), 60);
}

TEST_F(ComboTest, HidingTheBoxHidesItsListQuietly) {
  const auto& names = GeneratedNames();
  MakeCombo(&names, RectForRows(10));
  combo_->SendMessage(XCM_SHOWDROPDOWN, 1);
  parent_->Clear();
  parent_->hide();
  EXPECT_EQ(combo_->Dropped(), 0);
  EXPECT_TRUE(combo_->list()->isHidden());
  EXPECT_TRUE(parent_->Received(XCN_CLOSEUP).empty()) << "no close-up by the user";
  EXPECT_FALSE(combo_->HasCapture());
}

TEST_F(ComboTest, BelowTheListOpensUnderTheEditLine) {
  const auto& names = GeneratedNames();
  MakeCombo(&names, RectForRows(10));
  combo_->SendMessage(XCM_SHOWDROPDOWN, 1);
  EXPECT_FALSE(combo_->list_above());
  const QPoint top_left = combo_->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(combo_->list()->geometry().top(), top_left.y() + combo_->top_height() - 1);
  EXPECT_EQ(combo_->list()->geometry().left(), top_left.x());
}

// A box a layout placed at one line's height drops a list of several rows,
// and no more rows than it has items.
TEST_F(ComboTest, ABoxWithoutRoomForItsListStillDropsSeveralRows) {
  const auto& names = GeneratedNames();
  const std::vector<std::string> three(names.begin(), names.begin() + 3);
  for (const auto& [items, rows] : {std::pair{&names, XComboBox::kLeastDroppedRows}, std::pair{&three, 3}}) {
    MakeCombo(items, QRect(10, 10, 220, TopHeight()));
    combo_->SendMessage(XCM_SHOWDROPDOWN, 1);
    EXPECT_GE(combo_->list()->height(), rows * combo_->list()->row_height()) << items->size() << " items";
    combo_->SendMessage(XCM_SHOWDROPDOWN, 0);
    delete combo_;
    delete next_;
  }
}

TEST_F(ComboTest, SimpleModeReturnMovesTheFocusOrReachesTheParent) {
  const auto& names = GeneratedNames();
  MakeCombo(&names, RectForRows(10), /*drop_down=*/false);
  ASSERT_TRUE(created_);
  ASSERT_TRUE(window_active_);
  EXPECT_EQ(combo_->button(), nullptr);
  EXPECT_FALSE(combo_->list()->isHidden());
  EXPECT_FALSE(combo_->list()->isWindow());
  EXPECT_EQ(combo_->list()->control_id(), kXComboListId);

  combo_->setFocus();
  Key(Qt::Key_Down);
  parent_->Clear();
  Key(Qt::Key_Return);
  EXPECT_EQ(combo_->GetEditText(), names[0]);
  EXPECT_TRUE(next_->hasFocus());
  EXPECT_EQ(parent_->Notifications(), (Notes{XCN_KILLFOCUS, XCN_RETURN}));

  combo_->ReturnMovesFocus = 0;
  combo_->setFocus();
  parent_->Clear();
  Key(Qt::Key_Return);
  EXPECT_EQ(parent_->Received(WM_KEYDOWN).size(), 1u);
  EXPECT_TRUE(combo_->edit()->hasFocus());

  // Typing in simple mode follows the text without dropping anything.
  parent_->Clear();
  QTest::keyClicks(combo_->edit(), "B");
  EXPECT_EQ(combo_->Dropped(), 0);
  EXPECT_EQ(parent_->Notifications(), (Notes{XCN_EDITUPDATE, XCN_EDITCHANGE, XCN_CHANGE}));
}

TEST_F(ComboTest, TheDropButtonTogglesTheList) {
  const auto& names = GeneratedNames();
  MakeCombo(&names, RectForRows(10));
  ASSERT_NE(combo_->button(), nullptr);
  const QImage& up = combo_->button()->bitmap(XComboButton::kNormal);
  EXPECT_EQ(up.size(), QSize(16, 17));
  EXPECT_FALSE(combo_->button()->bitmap(XComboButton::kPressed).isNull());
  EXPECT_TRUE(combo_->button()->bitmap(XComboButton::kFocused).isNull());

  QTest::mouseClick(combo_->button(), Qt::LeftButton);
  EXPECT_EQ(combo_->Dropped(), 1);
  ClickAt(combo_->button()->mapToGlobal(QPoint(4, 4)));
  EXPECT_EQ(combo_->Dropped(), 0);
  EXPECT_EQ(parent_->Notifications(), (Notes{XCN_DROPDOWN, XCN_CLOSEUP}));

  combo_->setEnabled(false);
  EXPECT_EQ(&combo_->button()->CurrentBitmap(), &combo_->button()->bitmap(XComboButton::kDisabled));
  EXPECT_FALSE(combo_->edit()->isEnabled());
}

TEST(ComboButton, AMissingFirstPictureFailsTheLoad) {
  EnsureTestApplication();
  XComboButton button;
  EXPECT_FALSE(button.LoadBitmaps("NO_SUCH_PICTURE", kComboButtonDown));
  EXPECT_FALSE(button.LoadBitmaps(kComboButtonUp, "NO_SUCH_PICTURE"));
  EXPECT_FALSE(button.bitmap(XComboButton::kNormal).isNull()) << "the rest still load";
  EXPECT_TRUE(button.LoadBitmaps(kComboButtonUp, kComboButtonDown, {}, kComboButtonDisabled));
}

TEST(ComboBoxCreate, FailsWithoutAParent) {
  EnsureTestApplication();
  NameCombo box(&GeneratedNames());
  EXPECT_FALSE(box.Create(QRect(0, 0, 100, 100), nullptr, 1));
  EXPECT_FALSE(box.created());
  EXPECT_EQ(box.GetCount(), 0);
  EXPECT_EQ(box.FindItem(-1, "a"), -1);
}

TEST_F(ComboTest, ItemTextCopiesStayInsideTheBuffer) {
  const std::vector<std::string> names = {"Roma", "Milano"};
  MakeCombo(&names, RectForRows(5));
  char buffer[5];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(combo_->GetItemChars(1, buffer, sizeof buffer), 4);
  EXPECT_STREQ(buffer, "Mila");
  EXPECT_EQ(combo_->GetItemChars(0, buffer, sizeof buffer), 4);
  EXPECT_STREQ(buffer, "Roma");
  EXPECT_EQ(combo_->GetItemChars(2, buffer, sizeof buffer), -1);
  EXPECT_EQ(combo_->GetItemChars(-1, buffer, sizeof buffer), -1);
  EXPECT_EQ(combo_->GetItemChars(0, buffer, 0), -1);

  std::string text = "unchanged";
  combo_->GetItemString(2, text);
  EXPECT_EQ(text, "unchanged");
  combo_->GetItemString(1, text);
  EXPECT_EQ(text, "Milano");
}

TEST_F(ComboTest, ItemSourcesAreFilledAndEmptiedByTheOwner) {
  const std::vector<std::string> names = {"a", "b", "c"};
  MakeCombo(&names, RectForRows(5));
  static const char kFirst[] = "first";
  static const char kSecond[] = "second";
  combo_->AddItem(kSecond);
  combo_->InsertItem(0, kFirst);
  combo_->InsertItem(99, kSecond);
  combo_->AddWordId(7);
  combo_->AddDWordId(70000);
  EXPECT_EQ(combo_->items(), (std::vector<const void*>{kFirst, kSecond, kSecond}));
  EXPECT_EQ(combo_->word_ids(), std::vector<uint16_t>{7});
  EXPECT_EQ(combo_->dword_ids(), std::vector<uint32_t>{70000});

  combo_->SetEditText("kept");
  combo_->ResetContent(0);
  EXPECT_TRUE(combo_->items().empty());
  EXPECT_TRUE(combo_->word_ids().empty());
  EXPECT_EQ(combo_->GetEditText(), "kept");
  EXPECT_EQ(combo_->GetCount(), 3) << "the count is the owner's";
  combo_->ResetContent(1);
  EXPECT_EQ(combo_->GetEditText(), "");
}

TEST_F(ComboTest, TextMessagesGoToTheEdit) {
  const std::vector<std::string> names = {"a"};
  MakeCombo(&names, RectForRows(5));
  const char text[] = "Via Roma";
  EXPECT_EQ(combo_->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)), 1);
  EXPECT_EQ(combo_->SendMessage(WM_GETTEXTLENGTH), 8);
  char buffer[4];
  EXPECT_EQ(combo_->SendMessage(WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 3);
  EXPECT_STREQ(buffer, "Via");
  EXPECT_TRUE(parent_->Notifications().empty()) << "set texts raise no change";

  combo_->SetCurSel(0);
  combo_->SendMessage(XCM_SYNCTEXT);
  EXPECT_EQ(combo_->GetEditText(), "a");
  combo_->LimitText(2);
  QTest::keyClicks(combo_->edit(), "xyz");
  EXPECT_LE(combo_->GetEditText().size(), 2u);
}

}  // namespace
}  // namespace tebin::testing
