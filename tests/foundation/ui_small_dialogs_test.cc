#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/support/dialog_test.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/resources.h"
#include "foundation/ui/shared_controls.h"
#include "foundation/ui/small_dialogs.h"

namespace tebin::testing {
namespace {

// Dialogs come from the project's own resource folder.
class SmallDialogTest : public DialogTest {};

struct InputCase {
  const char* text;
  double value;
  int32_t int32;
  int16_t int16;
  int8_t int8;
};

TEST(InputDialogValue, NumbersAreCheckedBeforeTheyAreNarrowed) {
  const InputCase cases[] = {
      {"12.7", 12.7, 12, 12, 12},
      {"-3.9", -3.9, -3, -3, -3},
      {"  +7 apples", 7, 7, 7, 7},
      {"200", 200, 200, 200, INT8_MAX},
      {"40000", 40000, 40000, INT16_MAX, INT8_MAX},
      {"-40000", -40000, -40000, INT16_MIN, INT8_MIN},
      {"1e12", 1e12, INT32_MAX, INT16_MAX, INT8_MAX},
      {"-1e12", -1e12, INT32_MIN, INT16_MIN, INT8_MIN},
      {"abc", 0, 0, 0, 0},
      {"", 0, 0, 0, 0},
      {"nan", 0, 0, 0, 0},
      {"inf", 0, 0, 0, 0},
      {"1e999", 0, 0, 0, 0},
  };
  EnsureTestApplication();
  for (const InputCase& c : cases) {
    CInputDlg dialog;
    dialog.value_text = c.text;
    dialog.ConvertValue();
    EXPECT_DOUBLE_EQ(dialog.value_double, c.value) << c.text;
    EXPECT_EQ(dialog.value_int32, c.int32) << c.text;
    EXPECT_EQ(dialog.value_int16, c.int16) << c.text;
    EXPECT_EQ(dialog.value_int8, c.int8) << c.text;
  }
}

TEST_F(SmallDialogTest, InputDialogShowsItsTextsAndReturnsTheValue) {
  CInputDlg dialog;
  dialog.title = "Scala";
  dialog.prompt = "Nuova scala";
  const int result = RunModal(dialog, [&] {
    EXPECT_EQ(dialog.windowTitle(), "Scala");
    EXPECT_EQ(dialog.ItemText(CInputDlg::kPromptId), "Nuova scala");
    dialog.SetItemText(CInputDlg::kValueId, "12.7");
    Click(dialog, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.value_text, "12.7");
  EXPECT_DOUBLE_EQ(dialog.value_double, 12.7);
  EXPECT_EQ(dialog.value_int32, 12);
}

TEST_F(SmallDialogTest, InputDialogWithARangeRefusesValuesOutsideIt) {
  CInputDlg dialog;
  dialog.SetRange(0, 255);
  const int result = RunModal(dialog, [&] {
    dialog.SetItemText(CInputDlg::kValueId, "300");
    Click(dialog, IDOK);
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    dialog.SetItemText(CInputDlg::kValueId, "12.5");
    Click(dialog, IDOK);
    EXPECT_TRUE(dialog.isVisible());
    dialog.SetItemText(CInputDlg::kValueId, "200");
    Click(dialog, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(hooks_.boxes().size(), 2u);
  EXPECT_EQ(hooks_.boxes()[0].text, "Digitare un numero intero compreso tra 0 e 255.");
  EXPECT_EQ(dialog.value_int32, 200);
  EXPECT_EQ(dialog.value_int8, INT8_MAX) << "each width keeps its own limit";
}

TEST_F(SmallDialogTest, YesNoAllAnswersAndConfirms) {
  struct Case {
    int button;
    int answer;
  };
  for (const Case c : {Case{CYesNoAllDlg::kYesId, 6}, Case{CYesNoAllDlg::kNoId, 7}, Case{CYesNoAllDlg::kYesToAllId, 13}}) {
    CYesNoAllDlg dialog;
    dialog.question = "Sovrascrivere?";
    const int result = RunModal(dialog, [&] {
      EXPECT_EQ(dialog.ItemText(CYesNoAllDlg::kQuestionId), "Sovrascrivere?");
      Click(dialog, c.button);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.answer, c.answer);
  }
  CYesNoAllDlg dialog;
  EXPECT_EQ(RunModal(dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); }), IDCANCEL);
  EXPECT_EQ(dialog.answer, 0);
}

TEST_F(SmallDialogTest, BusyDialogShowsAtOnceAndReportsCancel) {
  QWidget owner;
  auto* busy = new CBusyDlg(&owner, "Compattazione in corso");
  EXPECT_TRUE(busy->isVisible());
  EXPECT_EQ(busy->ItemText(CBusyDlg::kMessageId), "Compattazione in corso");
  EXPECT_EQ(busy->cancelled, 0);
  Click(*busy, IDCANCEL);
  EXPECT_EQ(busy->cancelled, 1);
  EXPECT_FALSE(busy->isVisible());
  delete busy;
}

TEST_F(SmallDialogTest, FolderBrowserReplacesThePathOnlyWhenChosen) {
  TempDir folder;
  CFolderBrowser browser(folder.path());
  auto answer = [](bool accept) {
    QTimer::singleShot(0, [accept] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      if (accept) QMetaObject::invokeMethod(dialog, "accept");
      else dialog->reject();
    });
  };
  answer(false);
  browser.path = "unchanged/";
  EXPECT_EQ(browser.Browse(), CFolderBrowser::kCancelled);
  EXPECT_EQ(browser.path, "unchanged/");
  browser.path = folder.path();
  answer(true);
  EXPECT_EQ(browser.Browse(), CFolderBrowser::kChosen);
  EXPECT_EQ(browser.path, folder.path());
}

TEST(RowListCtrl, RowOperations) {
  EnsureTestApplication();
  CRowListCtrl list;
  list.setColumnCount(2);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list.AppendRow({"x", "row"}), i);
  list.NumberRows(0, 3);
  EXPECT_EQ(list.RowText(2, 0), "x");
  EXPECT_EQ(list.RowText(3, 0), "4");
  EXPECT_EQ(list.RowText(4, 0), "5");

  EXPECT_EQ(list.SelectRow(2), 1);
  EXPECT_EQ(list.GetSelectedIndex(), 2);
  EXPECT_EQ(list.SelectRow(5), -1);
  EXPECT_EQ(list.GetSelectedIndex(), 2) << "a refused index changes nothing";
  list.topLevelItem(4)->setSelected(true);
  EXPECT_EQ(list.GetSelectedIndex(), -1) << "two rows selected";
  EXPECT_EQ(list.SelectRow(-1), 1);
  EXPECT_TRUE(list.selectedItems().isEmpty());

  EXPECT_EQ(list.InsertRow(-1, {"a"}), -1);
  EXPECT_EQ(list.InsertRow(0, {}), -1);
  EXPECT_EQ(list.RowCount(), 5);
  EXPECT_EQ(list.InsertRow(99, {"end", "row"}), 5) << "held to the row count";
  EXPECT_EQ(list.InsertRow(1, {"a", "b", "no column"}), -1);
  EXPECT_EQ(list.RowCount(), 7) << "the row stays";
  EXPECT_EQ(list.RowText(1, 1), "b");
}

TEST(PageTabCtrl, ShowsOnlyTheSelectedPage) {
  EnsureTestApplication();
  QWidget parent;
  parent.resize(400, 300);
  auto* tabs = new CPageTabCtrl(&parent);
  tabs->setGeometry(10, 10, 300, 200);
  QWidget* pages[3] = {new QWidget(&parent), nullptr, new QWidget(&parent)};
  for (QWidget* page : pages) {
    if (page) page->resize(100, 50);
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tabs->AddPage(i, "Tab " + std::to_string(i), pages[i]), i);
  const int tab_height = tabs->tab_bar()->tabRect(0).height();
  EXPECT_EQ(pages[0]->geometry(), QRect(10 + 100, 10 + tab_height + (200 - tab_height - 50) / 2, 100, 50));
  parent.show();

  EXPECT_EQ(tabs->SetCurPage(2), 0);
  EXPECT_TRUE(pages[2]->isVisible());
  EXPECT_FALSE(pages[0]->isVisible());
  EXPECT_EQ(tabs->Page(1), nullptr);

  // The user's choice of tab brings its page too.
  tabs->tab_bar()->setCurrentIndex(0);
  EXPECT_TRUE(pages[0]->isVisible());
  EXPECT_FALSE(pages[2]->isVisible());
  EXPECT_EQ(tabs->ShowCurrentPage(), 3);
  EXPECT_EQ(tabs->AddPage(-1, "bad", nullptr), -1);
}

TEST(WndText, PaintsItsText) {
  EnsureTestApplication();
  CWndText window;
  window.resize(120, 30);
  window.SetText("Via Roma");
  const QImage image = window.grab().toImage();
  int dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 100;
  }
  EXPECT_GT(dark, 10);
  EXPECT_EQ(window.text(), "Via Roma");
}

}  // namespace
}  // namespace tebin::testing
