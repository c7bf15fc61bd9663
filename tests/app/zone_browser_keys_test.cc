// The zone browsers driven with the keyboard, as with the mouse: a name
// typed into the page's name box and confirmed with Return, or reached with
// the arrow keys, fills the record page; the name list drops down tall
// enough to choose from.
#include <QApplication>
#include <QTest>

#include "tests/app/app_fixture.h"
#include "tests/support/next_modal.h"
#include "app/doc_data.h"
#include "app/kestrin_doc.h"
#include "netdb/names/name_lists.h"
#include "netdb/ui/name_combos.h"
#include "netedit/ui/zone_browser.h"
#include "netedit/ui/zone_pages.h"
#include "foundation/ui/xcombo_messages.h"
#include "tebin/res/command_ids.h"

namespace tebin {
namespace {

class ZoneBrowserKeysTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    doc_ = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(CopySample("liechtenstein")));
    ASSERT_NE(doc_, nullptr);
    ASSERT_TRUE(doc_->network_open());
    QApplication::processEvents();
  }
  // Runs `act` on the towns browser's record page.
  void OnTownsPage(std::function<void(CZoneRecordPage&)> act) {
    bool ran = false;
    testing::OnNextModal([&](Dialog* d) {
      CZoneRecordPage* page = nullptr;
      for (QObject* o : d->children())
        if (auto* p = dynamic_cast<CZoneRecordPage*>(o)) page = p;
      if (page != nullptr) {
        act(*page);
        ran = true;
      }
      d->EndDialog(IDOK);
    });
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdInfoTowns));
    ASSERT_TRUE(ran);
  }
  uint32_t TownAt(uint32_t i) { return LevelIndexEntry(doc_->data().network(), 2, i); }

  CKestrinDoc* doc_ = nullptr;
};

TEST_F(ZoneBrowserKeysTest, ATypedNameConfirmedWithReturnFillsThePage) {
  const uint32_t third = TownAt(2);
  TownRecord town;
  ASSERT_EQ(doc_->data().network().GetTown(third, &town), 0);
  uint32_t shown = 0;
  OnTownsPage([&](CZoneRecordPage& page) {
    XComboBox* box = page.name_box();
    box->edit()->setFocus();
    QTest::keyClicks(box->edit(), QString::fromLatin1(town.name));
    QTest::keyClick(box->edit(), Qt::Key_Return);
    QApplication::processEvents();
    shown = page.ShownId();
  });
  EXPECT_EQ(shown, third);
}

TEST_F(ZoneBrowserKeysTest, ArrowKeysMoveThePageWithTheHighlight) {
  uint32_t shown = 0;
  OnTownsPage([&](CZoneRecordPage& page) {
    XComboBox* box = page.name_box();
    box->edit()->setFocus();
    QTest::keyClick(box->edit(), Qt::Key_Down);
    QTest::keyClick(box->edit(), Qt::Key_Down);
    QTest::keyClick(box->edit(), Qt::Key_Return);
    QApplication::processEvents();
    shown = page.ShownId();
  });
  EXPECT_NE(shown, 0u);
}

TEST_F(ZoneBrowserKeysTest, TheDroppedNameListShowsSeveralNames) {
  int rows = 0;
  OnTownsPage([&](CZoneRecordPage& page) {
    XComboBox* box = page.name_box();
    box->SendMessage(XCM_SHOWDROPDOWN, 1);
    QApplication::processEvents();
    rows = box->GetVisibleCount();
    box->SendMessage(XCM_SHOWDROPDOWN, 0);
  });
  EXPECT_GE(rows, 4);
}

// Escape typed into a name box closes its dialog, as Escape anywhere else
// in it does: the box handed the key to a page or dialog that let it drop.
TEST_F(ZoneBrowserKeysTest, EscapeInANameBoxClosesItsDialog) {
  for (int command : {static_cast<int>(res::kCmdInfoTowns), static_cast<int>(res::kCmdAreaNew)}) {
    bool closed = false, found = false;
    testing::OnNextModal([&](Dialog* d) {
      // The first name box of the dialog: the record page's, or the value box.
      XComboBox* box = nullptr;
      for (QWidget* w : d->findChildren<QWidget*>())
        if (box == nullptr) box = dynamic_cast<XComboBox*>(w);
      if (box != nullptr && box->edit() != nullptr) {
        found = true;
        box->edit()->setFocus();
        QTest::keyClick(box->edit(), Qt::Key_Escape);
        QApplication::processEvents();
        closed = !d->isVisible();
      }
      if (d->isVisible()) d->EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(app_->main_window()->SendCommand(command)) << command;
    EXPECT_TRUE(found) << command;
    EXPECT_TRUE(closed) << command;
  }
}

}  // namespace
}  // namespace tebin
