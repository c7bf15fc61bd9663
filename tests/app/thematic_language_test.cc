// The thematic-map dialogs in the English interface: the texts the program
// writes beside the templates' (tab titles, list headers, the entries of the
// analysis grid, the new-entry rows, the names of unnamed attributes) follow
// the language as the templates do.
#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "tests/app/app_fixture.h"
#include "app/doc_data.h"
#include "app/doc_gis_topic.h"
#include "app/kestrin_doc.h"
#include "tests/support/next_modal.h"
#include "tebin/res/command_ids.h"
#include "tebin/ui/controls.h"
#include "tebin/ui/qt_text.h"
#include "thematic/engine/analysis.h"
#include "thematic/ui/analysis_grid.h"
#include "thematic/ui/options_dlg.h"
#include "thematic/ui/polygon_data_dlg.h"

namespace tebin {
namespace {

using testing::OnNextModal;

class ThematicLanguageTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    doc_ = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(CopySample("liechtenstein")));
    ASSERT_NE(doc_, nullptr);
    ASSERT_TRUE(doc_->network_open());
    ASSERT_TRUE(project().IsOpen);
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdEnglish));
    QApplication::processEvents();
  }
  CGisProject& project() { return doc_->data().gis_topic().project(); }
  bool Send(int command) {
    const bool ran = app_->main_window()->SendCommand(command);
    QApplication::processEvents();
    return ran;
  }
  static std::vector<std::string> TabTitles(Dialog* d) {
    std::vector<std::string> out;
    auto* tabs = dynamic_cast<TabControl*>(d->Item(TabbedDialog::kTabId));
    if (tabs == nullptr) return out;
    for (int i = 0; i < tabs->count(); ++i) out.push_back(FromQString(tabs->tab_bar()->tabText(i)));
    return out;
  }
  static std::vector<std::string> Entries(QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(FromQString(list->item(i)->text()));
    return out;
  }

  CKestrinDoc* doc_ = nullptr;
};

TEST_F(ThematicLanguageTest, TheOptionsSheetSpeaksEnglishAndTakesANewAttributeName) {
  const std::vector<std::string> names = project().AttributeNames;
  bool shown = false;
  OnNextModal([&](Dialog* d) {
    auto* dlg = dynamic_cast<CGisOptionsDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    shown = true;
    EXPECT_EQ(TabTitles(d), (std::vector<std::string>{"Display", "Attributes", "Miscellaneous"}));
    CGisAttributesPage& page = dlg->attributes;
    const int last = page.EntryCount() - 1;
    ASSERT_EQ(last, static_cast<int>(names.size()));
    EXPECT_EQ(page.EntryText(last), "< New >");
    // Naming the new entry makes it an attribute and offers a fresh one.
    page.EditEntry(last, "Altitude");
    EXPECT_EQ(page.EntryText(last + 1), "< New >");
    qobject_cast<QAbstractButton*>(d->Item(IDOK))->click();
  });
  ASSERT_TRUE(Send(res::kCmdGeoOptions));
  ASSERT_TRUE(shown);
  std::vector<std::string> expected = names;
  expected.push_back("Altitude");
  EXPECT_EQ(project().AttributeNames, expected);
}

TEST_F(ThematicLanguageTest, ThePolygonDataDialogSpeaksEnglishAndTakesANewValue) {
  const int index = project().FindPolygon("Vaduz");
  ASSERT_GE(index, 0);
  project().Selection = {index};
  const std::vector<std::string> values = project().Polygons[static_cast<size_t>(index)].Values;
  ASSERT_EQ(values.size(), 3u);
  bool shown = false;
  OnNextModal([&](Dialog* d) {
    auto* dlg = dynamic_cast<CPolygonDataDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    shown = true;
    EXPECT_EQ(TabTitles(d), (std::vector<std::string>{"Data", "Look"}));
    auto* list = dlg->values.ItemAs<QTreeWidget>(res::kCtlPolygonValuesAttributesList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(FromQString(list->headerItem()->text(0)), "Value");
    EXPECT_EQ(FromQString(list->headerItem()->text(1)), "Name");
    CPolygonValuesPage& page = dlg->values;
    ASSERT_EQ(page.RowCount(), 4);
    EXPECT_EQ(page.RowText(3, 0), "< New >");
    EXPECT_EQ(page.RowText(3, 1), "Field 4");
    page.EditRow(3, "455");
    EXPECT_EQ(page.RowText(4, 0), "< New >");
    EXPECT_EQ(page.RowText(4, 1), "Field 5");
    qobject_cast<QAbstractButton*>(d->Item(IDOK))->click();
  });
  ASSERT_TRUE(Send(res::kCmdPolygonData));
  ASSERT_TRUE(shown);
  std::vector<std::string> expected = values;
  expected.push_back("455");
  EXPECT_EQ(project().Polygons[static_cast<size_t>(index)].Values, expected);
}

TEST_F(ThematicLanguageTest, TheAnalysisGridSpeaksEnglish) {
  bool shown = false;
  OnNextModal([&](Dialog* d) {
    auto* dlg = dynamic_cast<CGisAnalysisDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    shown = true;
    CAnalysisGrid* grid = dlg->grid();
    // The sample's density colours, and the input row below.
    ASSERT_EQ(dlg->model.RowCount(), 2);
    ASSERT_EQ(dlg->model.RowKind(0), kProgressiveAnalysis);
    EXPECT_EQ(CAnalysisGrid::HeaderText(kProgressiveAnalysis), "Colours");
    EXPECT_EQ(CAnalysisGrid::HeaderText(0), "Format");
    EXPECT_EQ(CAnalysisGrid::EmptyCellText(), "Attribute");
    const int y = grid->row_height() + grid->row_height() / 2;
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(grid->header_width() / 2, y));
    EXPECT_EQ(Entries(grid->chooser()), (std::vector<std::string>{"< None >", "Dots", "Circle"}));
    grid->Choose(kDotsAnalysis);
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(grid->header_width() + 10, y));
    const std::vector<std::string> cells = Entries(grid->chooser());
    ASSERT_GE(cells.size(), 5u);
    EXPECT_EQ(cells[0], "< None >");
    EXPECT_EQ(cells[4], "Field 4");
    d->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(Send(res::kCmdGeoAnalysis));
  ASSERT_TRUE(shown);
}

}  // namespace
}  // namespace tebin
