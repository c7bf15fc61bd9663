#include "view/dispatch/object_choice_dlg.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTreeWidget>

#include "tests/support/dialog_test.h"

namespace tebin {
namespace {

class ObjectChoiceTest : public testing::DialogTest {
 protected:
  void Fill(CObjectChoiceDlg& dlg) {
    dlg.items = {{"Incidente", 0}, {"Coda", 2}, {"Lavori", 4}};
    dlg.anchor_x = 200;
    dlg.anchor_y = 100;
  }
};

TEST_F(ObjectChoiceTest, ClosingChoosesTheSelectedItem) {
  CObjectChoiceDlg dlg;
  Fill(dlg);
  int left = 0;
  RunModal(dlg, [&] {
    auto* list = dlg.ItemAs<QTreeWidget>(CObjectChoiceDlg::kList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));  // item 0 selected at the start
    left = dlg.x();
    list->setCurrentItem(list->topLevelItem(1));
    dlg.close();
  });
  EXPECT_EQ(dlg.choice, 1);
  EXPECT_EQ(left, 230);  // 30 pixels right of the anchor
}

TEST_F(ObjectChoiceTest, EnterAndEscapeGiveNoChoice) {
  for (int button : {IDOK, IDCANCEL}) {
    CObjectChoiceDlg dlg;
    Fill(dlg);
    RunModal(dlg, [&] {
      dlg.ItemAs<QTreeWidget>(CObjectChoiceDlg::kList)->setCurrentItem(nullptr);
      QTest::keyClick(&dlg, button == IDOK ? Qt::Key_Return : Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.choice, -1) << button;
  }
}

}  // namespace
}  // namespace tebin
