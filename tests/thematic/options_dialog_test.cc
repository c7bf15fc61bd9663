#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QLabel>

#include "foundation/listwnd/color_controls.h"
#include "tests/support/dialog_test.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/controls.h"
#include "tebin/ui/resources.h"
#include "thematic/ui/options_dlg.h"
#include "tebin/res/control_ids.h"

namespace tebin {
namespace {

struct FontAnswer : CommonDialogHooks {
  int Font(QFont& font, QWidget*) override {
    font.setFamily("Courier New");
    font.setPixelSize(20);
    return IDOK;
  }
  int Folder(std::string& folder, const std::string&, QWidget*) override {
    folder = "/data/gis";
    return IDOK;
  }
};

class OptionsDialogTest : public testing::DialogTest {
 protected:
  void SetUp() override { previous_dialogs_ = SetCommonDialogHooks(&answers_); }
  void TearDown() override { SetCommonDialogHooks(previous_dialogs_); }
  static DisplayOptions Sample() {
    DisplayOptions o;
    o.UseDefault = 0;
    o.ShowText = 1;
    o.AttributeNames = {"Popolazione", "Altezza"};
    o.BoundaryWidth = 3;
    o.ArchiveFolder = "/tmp/x";
    return o;
  }

  FontAnswer answers_;
  CommonDialogHooks* previous_dialogs_ = nullptr;
};

TEST_F(OptionsDialogTest, PagesShowTheCopiesAndGreyTheCommonSettings) {
  CGisOptionsDlg dlg;
  dlg.Load(Sample());
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(GetWindowText(&dlg), "Opzioni");
  for (int id : {3983, 3984, 3985, 3969, 3970, 3986, 3963, 3964, 3965, 3971, 3948, 3949, 3967, 3968})
    EXPECT_NE(dlg.display.Item(id), nullptr) << id;
  for (int id : {res::kCtlOutlineWidthEdit, res::kCtlTextColourColour, res::kCtlFontLabel, res::kCtlGisMiscChange,
                 res::kCtlDefaultFolderDataEdit, res::kCtlGisMiscBrowse})
    EXPECT_NE(dlg.misc.Item(id), nullptr) << id;
  EXPECT_FALSE(dlg.display.Item(res::kCtlBackground)->isEnabled());
  EXPECT_FALSE(dlg.display.Item(res::kCtlBackgroundColour)->isEnabled());
  Click(dlg.display, 3984);
  EXPECT_TRUE(dlg.display.Item(res::kCtlBackground)->isEnabled());
  Click(dlg.display, 3983);
  EXPECT_FALSE(dlg.display.Item(res::kCtlBackground)->isEnabled());
  // Greyed values are still stored as loaded.
  Click(dlg, IDOK);
  ASSERT_EQ(dlg.result_code(), IDOK);
  const DisplayOptions r = dlg.Result();
  EXPECT_EQ(r.ShowText, 1);
  EXPECT_EQ(r.UseDefault, 0);
  EXPECT_EQ(r.BoundaryWidth, 3);
  EXPECT_EQ(r.AttributeNames, Sample().AttributeNames);
}

TEST_F(OptionsDialogTest, AttributeNamesEditAndDelete) {
  CGisOptionsDlg dlg;
  dlg.Load(Sample());
  ASSERT_TRUE(dlg.Create());
  CGisAttributesPage& a = dlg.attributes;
  ASSERT_EQ(a.EntryCount(), 3);
  EXPECT_EQ(a.EntryText(2), "< Nuovo >");
  a.EditEntry(2, "Reddito");
  ASSERT_EQ(a.EntryCount(), 4);
  EXPECT_EQ(a.EntryText(3), "< Nuovo >");
  a.SelectEntry(0);
  a.DeleteSelected();
  a.SelectEntry(2);  // the last entry stays
  a.DeleteSelected();
  Click(dlg, IDOK);
  ASSERT_EQ(dlg.result_code(), IDOK);
  EXPECT_EQ(dlg.Result().AttributeNames, (std::vector<std::string>{"Altezza", "Reddito"}));
}

TEST_F(OptionsDialogTest, MiscPageFontFolderWidthAndCancel) {
  CGisProject project;
  project.AttributeNames = {"A"};
  const DisplayOptions before = project.GetOptions();
  {
    CGisOptionsDlg dlg;
    dlg.Load(project.GetOptions());
    ASSERT_TRUE(dlg.Create());
    Click(dlg.misc, 3981);
    EXPECT_EQ(dlg.misc.DefFont.face_name, "Courier New");
    EXPECT_EQ(dlg.misc.ItemAs<QLabel>(res::kCtlFontLabel)->text().toStdString(), "Courier New");
    Click(dlg.misc, 3979);
    EXPECT_EQ(dlg.misc.ItemText(res::kCtlDefaultFolderDataEdit), "/data/gis");
    for (const char* bad : {"0", "256", "x"}) {
      dlg.misc.SetItemText(res::kCtlOutlineWidthEdit, bad);
      Click(dlg, IDOK);
      EXPECT_NE(dlg.result_code(), IDOK) << bad;
      EXPECT_EQ(dlg.current_tab, 2);
    }
    Click(dlg, IDCANCEL);
    EXPECT_EQ(dlg.result_code(), IDCANCEL);
  }
  EXPECT_EQ(project.GetOptions().DefFont, before.DefFont);
  EXPECT_EQ(project.GetOptions().ArchiveFolder, before.ArchiveFolder);

  CGisOptionsDlg dlg;
  dlg.Load(project.GetOptions());
  ASSERT_TRUE(dlg.Create());
  Click(dlg.misc, 3981);
  dlg.misc.SetItemText(res::kCtlOutlineWidthEdit, "255");
  Click(dlg, IDOK);
  ASSERT_EQ(dlg.result_code(), IDOK);
  EXPECT_EQ(dlg.Result().BoundaryWidth, 255);
  EXPECT_EQ(dlg.Result().DefFont.face_name, "Courier New");
  EXPECT_EQ(dlg.Result().DefFont.height, -20);
}

}  // namespace
}  // namespace tebin
