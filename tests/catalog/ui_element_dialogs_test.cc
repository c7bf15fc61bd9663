// The element browser, the element dialog, the selection, server options
// and catalogs bar dialogs driven offscreen on a catalog set in a temporary
// folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include "catalog/engine/catalog_set.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/ui/resources.h"
#include "tests/catalog/catalog_ui_test_host.h"
#include "catalog/ui/catalog_bar_dlg.h"
#include "catalog/ui/catalog_browser_dlg.h"
#include "catalog/ui/catalog_tree_bar.h"
#include "catalog/ui/catalog_ui_host.h"
#include "catalog/ui/dde_options_dlg.h"
#include "catalog/ui/element_dlg.h"
#include "catalog/ui/element_select_dlg.h"
#include "foundation/ui/shared_controls.h"
#include "netdb/ui/name_combos.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

using FakeHost = testing::CatalogTestHost;

// Exercises the element browser, the element dialog, the condition and options dialogs and the two
// catalog bars against a real catalog set in temporary folders. The fixture opens the set at once,
// and the helpers add catalogs and elements straight through the engine, so each test starts from
// known records. A test fills a dialog's public fields before Create, works its controls, then
// checks the fields again or reads the stored data back. Descriptions need two checks, because the
// text lies in a file of its own while the element holds a separate flag.
class ElementDialogsTest : public ::testing::Test {
 protected:
  ElementDialogsTest() : app_(testing::EnsureTestApplication()), host_(dir_.path() + "img/") {
    for (const char* sub : {"cat", "tmp", "bak", "img"}) std::filesystem::create_directories(dir_.path() + sub);
    resources_ = std::make_unique<Resources>(std::string(TEBIN_SOURCE_DIR) + "/res/");
    previous_ = SetCurrentResources(resources_.get());
    // EXPECT is used because ASSERT cannot return from a constructor; a failed open is reported
    // but the test body still runs.
    EXPECT_EQ(set_.Open(dir_.path() + "cat/", dir_.path() + "tmp/", dir_.path() + "bak/"), kCatalogOk);
  }
  // Runs before resources_ is destroyed, so the global pointer never refers to a deleted object.
  ~ElementDialogsTest() override { SetCurrentResources(previous_); }

  uint16_t AddCatalog(const std::string& name, uint16_t parent = 0) {
    CatalogRecord r;
    r.Name = name;
    r.Parent = parent;
    // An empty icon name is accepted, so these catalogs need no picture in the image folder.
    EXPECT_EQ(set_.AddCatalog(&r, ""), kCatalogOk);
    return r.Id;
  }
  uint32_t AddElement(uint16_t catalog, const std::string& name) {
    CatalogElement e;
    e.Name = name;
    e.Lon = 26730000;
    e.Lat = 157450000;
    EXPECT_EQ(set_.AddElement(catalog, &e), kCatalogOk);
    return e.Id;
  }
  // Looks for the file on disk and not at the element's HasDescription flag; the two can differ,
  // and the tests below check them apart.
  bool DescriptionFile(uint16_t catalog, uint32_t element) {
    return std::filesystem::exists(dir_.path() + "cat/" + CCatalogSet::DescriptionFileName(catalog, element));
  }
  static void SetNotes(ElementPageSet& pages, const std::string& text) {
    pages.notes().SetItemText(CElementNotesPage::kTextId, text);
  }
  static void Click(Dialog& d, int id) { d.ItemAs<QAbstractButton>(id)->click(); }

  QApplication* app_;
  testing::TempDir dir_;
  FakeHost host_;
  std::unique_ptr<Resources> resources_;
  Resources* previous_ = nullptr;
  testing::RecordingHooks hooks_;
  CCatalogSet set_;
};

// Reading an element stores nothing of it, but the pages' checks still
// run at "C&hiudi": an edited description is written under its id.
TEST_F(ElementDialogsTest, ReadingAnElementWritesAnEditedDescriptionOnly) {
  const uint16_t c = AddCatalog("Hotel");
  const uint32_t id = AddElement(c, "Roma");
  CElementDlg dlg(&set_, &host_);
  // The mode, the catalog record and the element must all be set before Create, which builds the
  // controls from them. In this mode the cancel button is hidden and the catalog list is disabled.
  dlg.mode = CElementDlg::kView;
  dlg.record = *set_.Record(c);
  CCatalogTable* t = nullptr;
  ASSERT_EQ(set_.OpenTable(c, &t), kCatalogOk);
  t->ReadElement(id, &dlg.element);
  ASSERT_TRUE(dlg.Create());
  EXPECT_FALSE(dlg.Item(IDCANCEL)->isVisible());
  EXPECT_FALSE(dlg.Item(CElementDlg::kCatalogListId)->isEnabled());
  // Both a note and the name are edited; after OK only the note may have reached the disk.
  SetNotes(dlg.pages(), "vista mare");
  dlg.pages().place().SetItemText(CElementPlacePage::kNameId, "Milano");
  Click(dlg, IDOK);
  EXPECT_EQ(dlg.result_code(), IDOK);
  EXPECT_TRUE(DescriptionFile(c, id));
  // Reads the element again over the dialog's own copy, so the next checks see the stored values
  // and not what was typed.
  t->ReadElement(id, &dlg.element);
  EXPECT_EQ(dlg.element.Name, "Roma");
  // The description file now exists, yet the flag in the table is still 0, because viewing does
  // not write the element.
  EXPECT_EQ(dlg.element.HasDescription, 0u);
}

TEST_F(ElementDialogsTest, AnElementIsNeverAddedWithoutACatalog) {
  const uint16_t c = AddCatalog("Hotel");
  CElementDlg dlg(&set_, &host_);
  dlg.mode = CElementDlg::kAdd;
  dlg.element.Lon = 26730000;
  dlg.element.Lat = 157450000;
  ASSERT_TRUE(dlg.Create());
  dlg.pages().place().SetItemText(CElementPlacePage::kNameId, "Nuovo");
  SetNotes(dlg.pages(), "aperto tutto l'anno");
  // Nothing has been chosen in the catalog list, so OK must give a message and leave the dialog
  // open with its entries.
  Click(dlg, IDOK);
  EXPECT_TRUE(dlg.isVisible()) << "no catalog chosen: the dialog stays";
  ASSERT_FALSE(hooks_.boxes().empty());
  auto* box = dlg.ItemAs<QComboBox>(CElementDlg::kCatalogListId);
  // The entry is found by the catalog id kept as item data, which does not depend on its place in
  // the list.
  box->setCurrentIndex(box->findData(c));
  Click(dlg, IDOK);
  EXPECT_EQ(dlg.result_code(), IDOK);
  // The dialog hands back the record of the chosen catalog, so the caller knows where to add the
  // element.
  EXPECT_EQ(dlg.record.Id, c);
  EXPECT_EQ(dlg.element.Name, "Nuovo");
  // The caller writes the text once the element has its id.
  EXPECT_EQ(dlg.element.HasDescription, 0u);
  EXPECT_EQ(dlg.description(), "aperto tutto l'anno");
}

TEST_F(ElementDialogsTest, BrowserAddsAnElementThatClaimsItsDescriptionOnlyOnceWritten) {
  const uint16_t c = AddCatalog("Hotel");
  AddElement(c, "Roma");
  CCatalogBrowserDlg dlg(&set_, &host_);
  dlg.record = *set_.Record(c);
  ASSERT_TRUE(dlg.Create());
  ASSERT_EQ(dlg.list()->RowCount(), 1);
  EXPECT_TRUE(dlg.Item(CCatalogBrowserDlg::kAddId)->isEnabled());
  // Without a selected row there is nothing to modify or go to, while adding needs no selection.
  EXPECT_FALSE(dlg.Item(CCatalogBrowserDlg::kModifyId)->isEnabled());
  EXPECT_FALSE(dlg.Item(CCatalogBrowserDlg::kGoToId)->isEnabled());
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Hotel - 1 elementi");

  // Selecting a row loads its element into the dialog and the pages, which enables the buttons
  // that work on it.
  dlg.list()->SelectRow(0);
  ASSERT_EQ(dlg.element.Name, "Roma");
  EXPECT_TRUE(dlg.Item(CCatalogBrowserDlg::kModifyId)->isEnabled());
  dlg.pages().place().SetItemText(CElementPlacePage::kNameId, "Roma due");
  SetNotes(dlg.pages(), "sul porto");
  // Add stores the contents of the pages as a new element: "Roma" stays as it was and "Roma due"
  // gets the next id.
  Click(dlg, CCatalogBrowserDlg::kAddId);
  ASSERT_EQ(dlg.list()->RowCount(), 2);
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Hotel - 2 elementi");
  // The new element is 2; the selected element 1 got no description.
  EXPECT_TRUE(DescriptionFile(c, 2));
  EXPECT_FALSE(DescriptionFile(c, 1));
  CCatalogTable* t = nullptr;
  ASSERT_EQ(set_.OpenTable(c, &t), kCatalogOk);
  // The flag may be set only with the file in place, so both are checked for the new element and
  // for the untouched one.
  EXPECT_EQ(t->GetHasDescription(2), 1u);
  EXPECT_EQ(t->GetHasDescription(1), 0u);
  std::string text;
  ASSERT_EQ(set_.ReadDescription(c, 2, &text), kCatalogOk);
  EXPECT_EQ(text, "sul porto");

  // Delete asks first; the pages keep the deleted element's values.
  hooks_.QueueAnswer(IDYES);
  dlg.list()->SelectRow(0);
  Click(dlg, CCatalogBrowserDlg::kDeleteId);
  EXPECT_EQ(dlg.list()->RowCount(), 1);
  // After the deletion no row is selected, so a second click cannot delete another element.
  EXPECT_FALSE(dlg.Item(CCatalogBrowserDlg::kDeleteId)->isEnabled());
}

TEST_F(ElementDialogsTest, SelectionDialogListsConditionsAndCloseDropsTheSelection) {
  const uint16_t c = AddCatalog("Hotel");
  CElementSelectDlg dlg(&set_);
  ASSERT_TRUE(dlg.Create());
  // OK stays disabled until the list holds at least one condition.
  EXPECT_FALSE(dlg.Item(IDOK)->isEnabled());
  // The position in the list is also the stored code: entry 18 and operator 5 come back as 18 and
  // 5 in the condition. Reordering either list would change the meaning of conditions.
  dlg.ItemAs<QComboBox>(CElementSelectDlg::kAttributeListId)->setCurrentIndex(18);  // Prezzo
  dlg.ItemAs<QComboBox>(CElementSelectDlg::kOperatorListId)->setCurrentIndex(5);    // >=
  dlg.value_box()->SetEditText("20");
  Click(dlg, CElementSelectDlg::kAddId);
  ASSERT_EQ(dlg.conditions.count(), 1u);
  // The catalog was not chosen by hand; the only one in the set is already selected.
  EXPECT_EQ(dlg.conditions.at(0), (ElementCondition{c, 18, 5, "20"}));
  auto* list = dlg.ItemAs<QListWidget>(CElementSelectDlg::kConditionListId);
  EXPECT_EQ(list->item(0)->text().toStdString(), "Hotel: Prezzo >= 20");
  EXPECT_TRUE(dlg.Item(IDOK)->isEnabled());
  Click(dlg, CElementSelectDlg::kCloseId);
  // Close has a result of its own, so the caller can tell it from OK and drop the selection.
  EXPECT_EQ(dlg.result_code(), CElementSelectDlg::kCloseResult);
}

TEST_F(ElementDialogsTest, ServerOptionsAllSelectsEveryField) {
  CDdeOptionsDlg dlg;
  // The flags are read when the dialog is created, so clearing them first gives a list with
  // nothing selected.
  dlg.flags.fill(0);
  ASSERT_TRUE(dlg.Create());
  auto* list = dlg.ItemAs<QListWidget>(CDdeOptionsDlg::kFieldListId);
  ASSERT_EQ(list->count(), 26);
  EXPECT_TRUE(list->selectedItems().isEmpty());
  Click(dlg, CDdeOptionsDlg::kAllId);
  // An empty client program is a valid entry and must not hold up OK.
  dlg.SetItemText(CDdeOptionsDlg::kClientId, "");
  Click(dlg, IDOK);
  EXPECT_EQ(dlg.result_code(), IDOK);
  // The flags are written back as exactly 0 or 1, one per field, when OK is pressed.
  for (uint16_t f : dlg.flags) EXPECT_EQ(f, 1);
  EXPECT_EQ(dlg.client_program, "");
}

TEST_F(ElementDialogsTest, CatalogsBarGivesTheChosenCatalogsAndCloseHidesAll) {
  const uint16_t a = AddCatalog("Alberghi");
  const uint16_t b = AddCatalog("Banche");
  CCatalogBarDlg dlg(&set_, &host_);
  // Conditions present before Create mark their catalogs as already chosen, which is why OK is
  // enabled at once.
  dlg.conditions.Add(ElementCondition{b, 0, 0, ""});
  ASSERT_TRUE(dlg.Create());
  auto* list = dlg.ItemAs<QListWidget>(CCatalogBarDlg::kListId);
  ASSERT_EQ(list->count(), 2);
  EXPECT_TRUE(dlg.Item(IDOK)->isEnabled());
  list->item(0)->setSelected(true);  // Alberghi, sorted first
  Click(dlg, IDOK);
  ASSERT_EQ(dlg.conditions.count(), 2u);
  // The result follows the order of the list and not the order of choosing: "Alberghi" comes first
  // although "Banche" was ticked before it.
  EXPECT_EQ(dlg.conditions.at(0).catalog_id, a);
  EXPECT_EQ(dlg.conditions.at(1).catalog_id, b);

  CCatalogBarDlg closing(&set_, &host_);
  ASSERT_TRUE(closing.Create());
  closing.ItemAs<QListWidget>(CCatalogBarDlg::kListId)->item(0)->setSelected(true);
  Click(closing, CCatalogBarDlg::kCloseId);
  // Close reports its own result even though a catalog had just been selected.
  EXPECT_EQ(closing.result_code(), CCatalogBarDlg::kCloseResult);
}

// The bar's list is a list of ticks: a click on a catalog adds it to those
// chosen or takes it away, never drops the others.
TEST_F(ElementDialogsTest, ACatalogsBarClickTicksOrUnticksOneCatalog) {
  AddCatalog("Alberghi");
  AddCatalog("Banche");
  AddCatalog("Farmacie");
  CCatalogBarDlg dlg(&set_, &host_);
  ASSERT_TRUE(dlg.Create());
  auto* list = dlg.ItemAs<QListWidget>(CCatalogBarDlg::kListId);
  ASSERT_EQ(list->count(), 3);
  // Sends a real mouse click, since setSelected would go past the click handling under test. The
  // item rectangle is in viewport coordinates, so the event goes to the viewport and not to the
  // list.
  auto click = [list](int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  };
  click(0);
  // In a plain single-selection list this click would drop row 0; here both rows must stay chosen.
  click(2);
  EXPECT_TRUE(list->item(0)->isSelected());
  EXPECT_FALSE(list->item(1)->isSelected());
  EXPECT_TRUE(list->item(2)->isSelected());
  click(0);
  EXPECT_FALSE(list->item(0)->isSelected());
  EXPECT_TRUE(list->item(2)->isSelected());
  EXPECT_TRUE(dlg.Item(IDOK)->isEnabled());
  click(2);
  // With the last tick gone there is no catalog to show, so OK is disabled.
  EXPECT_FALSE(dlg.Item(IDOK)->isEnabled());
  // A click on an entry's box chooses it as one on its name does, and the
  // box shows the tick.
  const QRect row = list->visualItemRect(list->item(1));
  // Eight pixels from the left edge of the row falls on the check box and not on the name.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 8, row.center().y()));
  EXPECT_TRUE(list->item(1)->isSelected());
  EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
}

TEST_F(ElementDialogsTest, TreeBarListsSubCatalogsAndTickingABranchApplies) {
  const uint16_t shops = AddCatalog("Negozi");
  const uint16_t books = AddCatalog("Libri", shops);
  const uint16_t bakery = AddCatalog("Forni", shops);
  const uint16_t banks = AddCatalog("Banche");
  std::vector<uint16_t> applied;
  // Each call brings the complete list of ticked catalogs, so the old content is cleared and
  // applied holds the latest call only.
  CCatalogTreeBar bar(&set_, &host_, [&](const CElementConditionList& list) {
    applied.clear();
    for (const ElementCondition& c : list.conditions()) applied.push_back(c.catalog_id);
  });
  ASSERT_TRUE(bar.Create());
  // The tree is filled from the set here and must be filled again whenever the catalogs change.
  bar.Refill();
  auto* tree = bar.ItemAs<QTreeWidget>(CCatalogTreeBar::kTreeId);
  // All catalogs hang below one root item; those with a parent appear under it and not beside it.
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  ASSERT_EQ(root->childCount(), 2);  // Banche, Negozi
  EXPECT_EQ(root->child(0)->text(0).toStdString(), "Banche");
  QTreeWidgetItem* shop_item = root->child(1);
  ASSERT_EQ(shop_item->childCount(), 2);
  EXPECT_EQ(shop_item->child(0)->text(0).toStdString(), "Forni");
  // Ticks the item itself and everything below it, then calls the function given to the bar.
  bar.SetCheckBelow(shop_item, true);
  // The order is that of the tree: the parent first, then its children by name, so "Forni" comes
  // before "Libri" although it was added later.
  EXPECT_EQ(applied, (std::vector<uint16_t>{shops, bakery, books}));
  // A deleted catalog loses its tick at the next refill.
  ASSERT_EQ(set_.DeleteCatalog(books), kCatalogOk);
  // Item pointers taken before a refill should not be used after it; the check below asks the bar
  // for its conditions instead.
  bar.Refill();
  for (const ElementCondition& c : bar.conditions().conditions()) EXPECT_NE(c.catalog_id, books);
  (void)banks;
}

}  // namespace
}  // namespace tebin
