#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QTreeWidget>

#include "foundation/listwnd/color_controls.h"
#include "tests/support/dialog_test.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/controls.h"
#include "tebin/ui/resources.h"
#include "thematic/ui/import_dlg.h"
#include "thematic/ui/polygon_data_dlg.h"

namespace tebin {
namespace {

// The application exists before any widget; the program's own templates
// and string table are current.
class ThematicDialogTest : public testing::DialogTest {};

PolygonData SamplePolygon() {
  PolygonData d;
  d.Name = "Zona";
  d.Values = {"1200", "300"};
  d.Priority = 4;
  d.BackColor = MakeRgb(1, 2, 3);
  d.LineColor = MakeRgb(4, 5, 6);
  d.Fill = true;
  d.Centre = true;
  d.TextDx = -5;
  d.TextDy = 7;
  d.LineWidth = 3;
  return d;
}

TEST_F(ThematicDialogTest, PolygonDataShowsRowsAndTakesEditsBackOnConfirm) {
  CPolygonDataDlg dlg;
  dlg.Load(SamplePolygon(), {"Popolazione", "Altezza"});
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(GetWindowText(&dlg), "Dati del poligono");
  for (int id : {res::kCtlPolygonValuesNameEdit, res::kCtlPolygonValuesAttributesList,
                 res::kCtlPolygonValuesPriorityEdit})
    EXPECT_NE(dlg.values.Item(id), nullptr) << id;
  for (int id : {res::kCtlBackground, res::kCtlOutline, res::kCtlPolygonLookName, res::kCtlCentreTownsOnly,
                 res::kCtlHorizontalEdit, res::kCtlVerticalEdit, res::kCtlBackgroundColour, res::kCtlOutlineColour,
                 res::kCtlOutlineWidthEdit})
    EXPECT_NE(dlg.look.Item(id), nullptr) << id;
  EXPECT_NE(dynamic_cast<CColorButton*>(dlg.look.Item(res::kCtlBackgroundColour)), nullptr);
  CPolygonValuesPage& v = dlg.values;
  ASSERT_EQ(v.RowCount(), 3);
  EXPECT_EQ(v.RowText(0, 0), "1200");
  EXPECT_EQ(v.RowText(0, 1), "Popolazione");
  EXPECT_EQ(v.RowText(2, 0), "< Nuovo >");
  EXPECT_EQ(v.RowText(2, 1), "Campo 3");
  EXPECT_EQ(dlg.values.ItemText(res::kCtlPolygonValuesNameEdit), "Zona");
  EXPECT_EQ(dlg.look.ItemText(res::kCtlHorizontalEdit), "-5");

  // Deleting the first row moves 300 under "Popolazione"; the last row
  // cannot be deleted.
  v.SelectRow(0);
  v.DeleteSelectedRow();
  EXPECT_EQ(v.RowText(0, 0), "300");
  EXPECT_EQ(v.RowText(0, 1), "Popolazione");
  EXPECT_EQ(v.RowText(1, 1), "Altezza");
  v.SelectRow(1);
  v.DeleteSelectedRow();
  ASSERT_EQ(v.RowCount(), 2);
  // Giving "< Nuovo >" a text (even empty) makes it a value.
  v.EditRow(1, "");
  ASSERT_EQ(v.RowCount(), 3);
  EXPECT_EQ(v.RowText(2, 0), "< Nuovo >");
  dlg.values.SetItemText(res::kCtlPolygonValuesNameEdit, "Nuova zona");
  dlg.look.SetItemText(res::kCtlVerticalEdit, "-600");
  EXPECT_FALSE(dlg.appearance_changed());  // offsets do not count
  Click(dlg, IDOK);
  ASSERT_EQ(dlg.result_code(), IDOK);
  const PolygonData r = dlg.Result();
  EXPECT_EQ(r.Name, "Nuova zona");
  EXPECT_EQ(r.Values, (std::vector<std::string>{"300", ""}));
  EXPECT_EQ(r.TextDy, -600);
  EXPECT_EQ(r.Priority, 4);
  EXPECT_EQ(r.BackColor, MakeRgb(1, 2, 3));
  EXPECT_TRUE(r.Fill);
  EXPECT_FALSE(r.Outline);
  EXPECT_TRUE(r.Centre);
  EXPECT_EQ(r.LineWidth, 3);
}

TEST_F(ThematicDialogTest, PolygonDataRefusesOutOfRangeNumbers) {
  struct Case {
    bool look;
    int id;
    const char* text;
  } cases[] = {{true, 3990, "601"}, {true, 3976, "0"}, {true, 3976, "256"}, {false, 3732, "256"},
               {true, 3993, "99999999999"}, {true, 3990, "abc"}};
  for (const Case& c : cases) {
    CPolygonDataDlg dlg;
    dlg.Load(SamplePolygon(), {});
    ASSERT_TRUE(dlg.Create());
    Dialog& page = c.look ? static_cast<Dialog&>(dlg.look) : dlg.values;
    page.SetItemText(c.id, c.text);
    const size_t boxes = hooks_.boxes().size();
    Click(dlg, IDOK);
    EXPECT_NE(dlg.result_code(), IDOK) << c.text;
    EXPECT_GT(hooks_.boxes().size(), boxes) << c.text;
    EXPECT_EQ(dlg.current_tab, c.look ? 1 : 0) << c.text;
  }
}

TEST_F(ThematicDialogTest, PolygonDataAppearanceFlagAndCancel) {
  CGisProject project;
  project.AddPolygon({{0, 0}, {10, 0}, {10, 10}}, "A");
  project.Polygons[0].Values = {"1"};
  const CGisPolygon before = project.Polygons[0];
  {
    CPolygonDataDlg dlg;
    dlg.Load(project.GetPolygonData(0), {});
    ASSERT_TRUE(dlg.Create());
    EXPECT_FALSE(dlg.appearance_changed());
    Click(dlg.look, 3964);
    EXPECT_TRUE(dlg.appearance_changed());
    dlg.values.SetItemText(res::kCtlPolygonValuesNameEdit, "changed");
    Click(dlg, IDCANCEL);
    EXPECT_EQ(dlg.result_code(), IDCANCEL);
  }
  EXPECT_EQ(project.Polygons[0], before);
  CPolygonDataDlg dlg;
  dlg.Load(project.GetPolygonData(0), {});
  ASSERT_TRUE(dlg.Create());
  dlg.look.SetItemText(res::kCtlOutlineWidthEdit, "9");
  EXPECT_TRUE(dlg.appearance_changed());
}

TEST_F(ThematicDialogTest, ImportDialogOffersANewAttributeAndKeepsChoices) {
  CGisImportDlg dlg;
  dlg.AttributeNames = {"Popolazione", "Altezza"};
  dlg.AttributeIndex = 7;  // beyond the list: the new attribute
  dlg.DataOrder = 1;
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(GetWindowText(&dlg), "Import");
  auto* combo = dlg.ItemAs<QComboBox>(res::kCtlWhichAttributeTakesBox);
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(2).toStdString(), "Campo 3");
  EXPECT_EQ(combo->currentIndex(), 2);
  EXPECT_TRUE(dlg.ItemAs<QRadioButton>(res::kCtlGisImportNamesInFirstColumn)->isChecked());
  combo->setCurrentIndex(0);
  dlg.ItemAs<QRadioButton>(res::kCtlGisImportNamesInFirstRow)->click();
  Click(dlg, CGisImportDlg::kImportButton);
  EXPECT_EQ(dlg.result_code(), IDOK);
  EXPECT_EQ(dlg.import_requested, 1);
  EXPECT_EQ(dlg.DataOrder, 0);
  EXPECT_EQ(dlg.AttributeIndex, 0);
}

class ScriptedSource : public CellSource {
 public:
  std::unique_ptr<CellRange> Connect(std::vector<BadRow>* bad_rows) override {
    ++connects;
    if (csv.empty()) return nullptr;
    auto r = std::make_unique<CsvCellRange>();
    std::string error;
    if (!r->Parse(csv, &error)) return nullptr;
    *bad_rows = r->bad_rows();
    return r;
  }
  std::string csv;
  int connects = 0;
};

TEST_F(ThematicDialogTest, ImportCommandStoresSettingsAndImports) {
  CGisProject project;
  project.AddPolygon({{0, 0}, {1, 0}, {1, 1}}, "Roma");
  project.AttributeNames = {"Popolazione", "Altezza"};
  ScriptedSource source;
  // Confirm without Importa: only the settings change.
  RunImportCommand(&project, &source, [&](CGisImportDlg& dlg) {
    dlg.Create();
    dlg.ItemAs<QComboBox>(res::kCtlWhichAttributeTakesBox)->setCurrentIndex(2);
    dlg.ItemAs<QRadioButton>(res::kCtlGisImportNamesInFirstColumn)->click();
    Click(dlg, IDOK);
    return dlg.result_code();
  });
  EXPECT_EQ(project.ExcelFirstAttrib, 3);
  EXPECT_EQ(project.ExcelDataOrder, 1);
  EXPECT_EQ(source.connects, 0);
  EXPECT_TRUE(project.Polygons[0].Values.empty());

  // Importa with a failing connection shows the dialog again; the second
  // round imports. Cancel in a third dialog would end the command.
  int rounds = 0;
  RunImportCommand(&project, &source, [&](CGisImportDlg& dlg) {
    dlg.Create();
    EXPECT_EQ(dlg.ItemAs<QComboBox>(res::kCtlWhichAttributeTakesBox)->currentIndex(), 2);  // the last choice
    if (++rounds == 2) source.csv = "Roma,5\nMilano,6\n";
    Click(dlg, CGisImportDlg::kImportButton);
    return dlg.result_code();
  });
  EXPECT_EQ(rounds, 2);
  EXPECT_EQ(project.Polygons[0].Values, (std::vector<std::string>{"", "", "5.000000"}));
  ASSERT_FALSE(hooks_.boxes().empty());
  EXPECT_NE(hooks_.boxes().back().text.find("Record importati: 1"), std::string::npos) << hooks_.boxes().back().text;
  EXPECT_NE(hooks_.boxes().back().text.find("Nomi non trovati: 1"), std::string::npos);

  // Cancel changes nothing.
  RunImportCommand(&project, &source, [&](CGisImportDlg& dlg) {
    dlg.Create();
    dlg.ItemAs<QComboBox>(res::kCtlWhichAttributeTakesBox)->setCurrentIndex(0);
    Click(dlg, IDCANCEL);
    return dlg.result_code();
  });
  EXPECT_EQ(project.ExcelFirstAttrib, 3);
}

}  // namespace
}  // namespace tebin

#include "thematic/ui/tutorial_hook.h"
#include "tebin/res/control_ids.h"

namespace tebin {
namespace {

TEST_F(ThematicDialogTest, TutorialHintOnTheFirstPaintOnly) {
  std::vector<int> hints;
  SetThematicTutorialHook([&](int n) { hints.push_back(n); });
  {
    CGisImportDlg import;
    ASSERT_TRUE(import.Create());
    import.grab();
    import.grab();
    CPolygonDataDlg data;
    data.Load(PolygonData{}, {});
    ASSERT_TRUE(data.Create());
    data.grab();
  }
  SetThematicTutorialHook({});
  EXPECT_EQ(hints, (std::vector<int>{33, 30}));
}

}  // namespace
}  // namespace tebin
