// The element dialog's checks on OK, as a person meets them on the Monaco
// sample: a value a page refuses is shown on its own page, brought to the
// front before the message, and the refused field takes the focus.
#include <QAbstractButton>
#include <QApplication>
#include <QTabBar>
#include <QTest>

#include "app/doc_data.h"
#include "catalog/engine/catalog_set.h"
#include "catalog/ui/element_dlg.h"
#include "catalog/ui/element_page_set.h"
#include "catalog/ui/element_pages.h"
#include "foundation/ui/shared_controls.h"
#include "tebin/res/command_ids.h"
#include "tests/app/app_fixture.h"
#include "tests/support/next_modal.h"

namespace tebin {
namespace {

constexpr int kPlaceTab = 0, kInfoTab = 1, kPictureTab = 4;

class ElementPageChecksTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    StartOnSample("monaco", &doc_, &view_);
    ASSERT_TRUE(doc_->data().catalogs().opened());
    const uint16_t banks = doc_->data().catalogs().FindCatalogByName("Banche");
    ASSERT_NE(banks, 0);
    doc_->data().element_selection().Clear();
    doc_->data().element_selection().Add(ElementCondition{banks, 0, 0, ""});  // the catalog proposed
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogAddElement));
  }
  // A click in the middle of the map with "Aggiungi elemento": `fill` runs
  // in the element dialog that opens, which is then cancelled.
  void AddElement(const std::function<void(CElementDlg&)>& fill) {
    bool opened = false;
    testing::OnNextModal([&](Dialog* d) {
      opened = true;
      auto* dialog = dynamic_cast<CElementDlg*>(d);
      ASSERT_NE(dialog, nullptr);
      fill(*dialog);
      if (d->isVisible()) d->EndDialog(IDCANCEL);
    });
    QTest::mouseClick(view_, Qt::LeftButton, {}, view_->rect().center());
    QApplication::processEvents();
    ASSERT_TRUE(opened) << "no element dialog";
  }

  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
};

// Each page's refusal, made while another page is in front.
TEST_F(ElementPageChecksTest, ARefusedFieldOnAHiddenPageComesToTheFrontBeforeItsMessage) {
  const struct {
    const char* what;
    int in_front;  // the tab current when OK is pressed
    int refusing_tab;
    int field;
    const char* name;
    const char* value;
    const char* message;
  } cases[] = {
      {"an opening hour out of range", kPlaceTab, kInfoTab, CElementInfoPage::kHourIds[0], "Sportello", "25",
       "Digitare un numero intero compreso tra 0 e 23."},
      {"a category that is no number", kPictureTab, kInfoTab, CElementInfoPage::kCategoryId, "Sportello", "tre",
       "Digitare un numero intero."},
      {"no name", kInfoTab, kPlaceTab, CElementPlacePage::kNameId, "", nullptr,
       "Il nome dev'essere formato almeno da una lettera!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t boxes_before = hooks_.boxes().size();
    int tab_at_box = -1;
    bool page_shown_at_box = false, field_focused = false;
    ASSERT_NO_FATAL_FAILURE(AddElement([&](CElementDlg& dialog) {
      ElementPageSet& pages = dialog.pages();
      Dialog* refusing = c.refusing_tab == kPlaceTab ? static_cast<Dialog*>(&pages.place()) : &pages.info();
      pages.place().SetItemText(CElementPlacePage::kNameId, c.name);
      if (c.value != nullptr) refusing->SetItemText(c.field, c.value);
      auto* tabs = dynamic_cast<CPageTabCtrl*>(dialog.Item(ElementPageSet::kTabControlId));
      ASSERT_NE(tabs, nullptr);
      tabs->tab_bar()->setCurrentIndex(c.in_front);  // as a click on the tab does
      ASSERT_EQ(pages.current_tab(), c.in_front);
      ASSERT_FALSE(refusing->isVisible());
      hooks_.WhileBoxIsUp([&] {
        tab_at_box = pages.current_tab();
        page_shown_at_box = refusing->isVisible();
      });
      dialog.ItemAs<QAbstractButton>(IDOK)->click();
      hooks_.WhileBoxIsUp(nullptr);
      ASSERT_TRUE(dialog.isVisible()) << "the refused element was taken";
      QWidget* field = refusing->Item(c.field);
      field_focused = dialog.focusWidget() == field && field->isVisible();
    }));
    ASSERT_EQ(hooks_.boxes().size(), boxes_before + 1);
    EXPECT_EQ(hooks_.boxes().back().text, c.message);
    EXPECT_EQ(tab_at_box, c.refusing_tab) << "the message names a field the person cannot see";
    EXPECT_TRUE(page_shown_at_box);
    EXPECT_TRUE(field_focused) << "the refused field has not the focus";
  }
}

}  // namespace
}  // namespace tebin
