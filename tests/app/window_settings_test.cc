// Settings of the map-set file that belong to windows: each is applied when
// its window opens and goes back into the file when the document closes
// (the catalog tables' memory, the catalogs bar's rectangle, the catalog
// browser's column widths, the go-to address, the segment windows' pages).
#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>

#include "tests/app/app_fixture.h"
#include "tests/support/next_modal.h"
#include "app/doc_catalog_topic.h"
#include "app/doc_data.h"
#include "app/doc_names_topic.h"
#include "app/doc_netedit_topic.h"
#include "app/kestrin_doc.h"
#include "catalog/ui/catalog_bar_dlg.h"
#include "catalog/ui/catalog_chooser_dlg.h"
#include "netdb/spatial/segment_info.h"
#include "foundation/ui/shared_controls.h"
#include "netedit/ui/segment_editor.h"
#include "netedit/ui/segment_viewer.h"
#include "tebin/core/ini_file.h"
#include "tebin/res/command_ids.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

class WindowSettingsTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    ktr_ = CopySample("monaco");
    StartApp();
  }
  void Open() {
    doc_ = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(ktr_));
    ASSERT_NE(doc_, nullptr);
    ASSERT_TRUE(doc_->network_open());
    QApplication::processEvents();
  }
  // Closes the document's window as the user does.
  void Close() {
    doc_->views().front()->parent_frame()->close();
    doc_ = nullptr;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void Set(const char* key, const char* value) { ASSERT_TRUE(WriteProfileString(ktr_, "DB_SETTINGS", key, value)); }
  std::string Get(const char* key) { return ReadProfileString(ktr_, "DB_SETTINGS", key, "?"); }
  CDocData& data() { return doc_->data(); }

  std::string ktr_;
  CKestrinDoc* doc_ = nullptr;
};

TEST_F(WindowSettingsTest, CatalogTablesTakeTheirCacheBudgetFromTheMapSet) {
  Set("Catalogs Memory", "12345,234567");
  Open();
  CCatalogTable* table = nullptr;
  ASSERT_EQ(data().catalogs().OpenTable(data().catalogs().FindCatalogByName("Banche"), &table), 0);
  EXPECT_EQ(table->max_budget(), 234567u);
}

TEST_F(WindowSettingsTest, TheCatalogsBarOpensWhereItWasAndIsKeptWhereItWasLeft) {
  Set("CatBarSize", "100,120,400,520");
  Open();
  QRect opened;
  testing::OnNextModal([&](Dialog* d) {
    opened = d->geometry();
    d->setGeometry(150, 160, 320, 380);
    d->ItemAs<QListWidget>(CCatalogBarDlg::kListId)->item(0)->setSelected(true);
    d->ItemAs<QPushButton>(IDOK)->click();
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogBar));
  EXPECT_EQ(opened, QRect(100, 120, 300, 400));
  Close();
  EXPECT_EQ(Get("CatBarSize"), "150,160,470,540");
}

TEST_F(WindowSettingsTest, TheCatalogBrowserColumnsComeFromAndGoBackToTheMapSet) {
  Set("CatDlgColWidth", "90,80,70");
  Open();
  std::array<int, 3> opened{};
  testing::OnNextModal([&](Dialog* d) {
    auto* chooser = dynamic_cast<CCatalogChooserDlg*>(d);
    ASSERT_NE(chooser, nullptr);
    opened = chooser->column_widths;
    chooser->column_widths = {91, 81, 71};  // as the browser hands them back
    d->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogOpen));
  EXPECT_EQ(opened, (std::array<int, 3>{90, 80, 70}));
  Close();
  EXPECT_EQ(Get("CatDlgColWidth"), "91,81,71");
}

TEST_F(WindowSettingsTest, TheGoToAddressIsTheMapSetsAndIsKept) {
  Open();
  const uint32_t borough = data().network().NameIndexEntry(NAME_BOROUGHS, 2);
  const uint32_t street = data().network().NameIndexEntry(NAME_STREETS, 5);
  const std::string place = data().names()->GetStreetName(data().network().NameIndexEntry(NAME_STREETS, 0), true);
  Close();
  Set("GotoDlgCombo", ("1," + std::to_string(borough) + "," + std::to_string(street)).c_str());
  Open();
  EXPECT_EQ(data().names_topic().goto_address().zone, MakeZoneRef(borough, ZONE_BOROUGH));
  EXPECT_EQ(data().names_topic().goto_address().street, street);
  // A place remembered from the "Vai a" box becomes the kept address.
  data().names_topic().RememberGotoPlace(place);
  const PointAddress kept = data().names_topic().goto_address();
  ASSERT_TRUE(kept.zone != MakeZoneRef(borough, ZONE_BOROUGH) || kept.street != street);
  Close();
  EXPECT_EQ(Get("GotoDlgCombo"), std::to_string(ZoneRefType(kept.zone)) + "," + std::to_string(ZoneRefId(kept.zone)) +
                                     "," + std::to_string(kept.street));
}

// The segment data viewer opens on the kept page, beside the menus rather
// than over them, and keeps the page it was closed on.
TEST_F(WindowSettingsTest, TheSegmentViewerOpensOnItsKeptPageClearOfTheMenus) {
  Set("DlgPages", "0,0,0,1,2");
  Open();
  auto* view = dynamic_cast<CKestrinView*>(doc_->views().front());
  ASSERT_NE(view, nullptr);
  CShowSegFrame* viewer = data().netedit_topic().ViewerFor(view);
  ASSERT_NE(viewer, nullptr);
  SegmentInfo info;
  info.segment.id = 1;
  viewer->ShowSegment(info);
  QApplication::processEvents();
  EXPECT_EQ(viewer->active_page(), 2);
  const QRect menus(app_->main_window()->menuBar()->mapToGlobal(QPoint(0, 0)),
                    app_->main_window()->menuBar()->size());
  EXPECT_GT(viewer->frameGeometry().top(), menus.bottom()) << "viewer " << viewer->frameGeometry().x() << "," << viewer->frameGeometry().y() << " " << viewer->width() << "x" << viewer->height() << " menus " << menus.x() << ","
      << menus.y() << " " << menus.width() << "x" << menus.height();
  viewer->sheet().SetActivePage(4);
  viewer->close();  // as the user closes it
  Close();
  EXPECT_EQ(Get("DlgPages"), "0,0,0,1,4");
}

// The segment editor opens on the kept tab and keeps the tab it was
// confirmed on.
TEST_F(WindowSettingsTest, TheSegmentEditorOpensOnItsKeptTab) {
  Set("DlgPages", "0,0,0,2,1");
  Open();
  std::vector<SegmentInfo> list(1);
  ASSERT_EQ(GetSegmentInfo(data().network(), 1, &list.front()), 0);
  int opened_on = -1;
  testing::OnNextModal([&](Dialog* d) {
    auto* editor = dynamic_cast<CSegmentDataDlg*>(d);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->tabs(), nullptr);
    opened_on = editor->tabs()->current();
    editor->tabs()->SetCurPage(3);
    qobject_cast<QAbstractButton*>(editor->Item(IDOK))->click();
  });
  data().netedit_topic().RunSegmentDataDialog(&list);
  EXPECT_EQ(opened_on, 2);
  Close();
  EXPECT_EQ(Get("DlgPages"), "0,0,0,3,1");
}

}  // namespace
}  // namespace tebin
