// Strumenti > Tabella colori on the Monaco sample: its palette files are
// kept with the set's pictures.
#include <QAbstractButton>
#include <QApplication>

#include <string>
#include <vector>

#include "tebin/core/paths.h"
#include "tebin/res/command_ids.h"
#include "tebin/ui/common_dialogs.h"
#include "tests/app/app_fixture.h"
#include "view/palette/palette_dlg.h"

namespace tebin {
namespace {

// Records where each file dialog starts and cancels it.
struct StartingPaths : CommonDialogHooks {
  StartingPaths() : previous(SetCommonDialogHooks(this)) {}
  ~StartingPaths() override { SetCommonDialogHooks(previous); }
  int File(FileDialogRequest& request) override {
    paths.push_back(request.path);
    return IDCANCEL;
  }
  std::vector<std::string> paths;
  CommonDialogHooks* previous;
};

class ColourTableTest : public testing::AppFixture {
 protected:
  void SetUp() override { StartOnSample("monaco", &doc_, &view_); }
  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
};

// "Salva Come..." and "Carica Colori" start in the set's main image folder
// (they started in the program's working folder: the map's tile folders,
// which the sample does not list, stood in for it).
TEST_F(ColourTableTest, SaveAsAndLoadStartInTheSetsImageFolder) {
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdPaletteDialog));
  CPaletteDlg* table = CKestrinView::palette_dialog();
  ASSERT_NE(table, nullptr);
  StartingPaths dialogs;
  for (int button : {CPaletteDlg::kSaveAs, CPaletteDlg::kLoad})
    qobject_cast<QAbstractButton*>(table->Item(button))->click();
  const std::string folder = doc_->GetImageFolder(0).value_or("");
  ASSERT_FALSE(folder.empty());
  const std::string expected = JoinPath(folder, "*.vpa");
  EXPECT_EQ(dialogs.paths, (std::vector<std::string>{expected, expected}));
  table->hide();
}

// A table opened before Visualizza > English speaks English after it, shown
// where it was with the colours it held, and Italian again after the way back.
TEST_F(ColourTableTest, ATableOpenedBeforeALanguageSwitchFollowsIt) {
  CMainFrame& frame = *app_->main_window();
  ASSERT_TRUE(frame.SendCommand(res::kCmdPaletteDialog));
  CPaletteDlg* table = CKestrinView::palette_dialog();
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(table->isVisible());
  table->EditEntry(7, 0x00123456);
  const Palette colours = table->palette_shown();
  struct Step {
    int command;
    const char* title;
    const char* load;
  };
  for (const Step& step : {Step{res::kCmdEnglish, "Colour table", "&Load colours"},
                           Step{res::kCmdItalian, "Tabella Colori", "&Carica Colori"}}) {
    ASSERT_TRUE(frame.SendCommand(step.command));
    QApplication::processEvents();
    EXPECT_EQ(CKestrinView::palette_dialog(), table);
    EXPECT_EQ(table->windowTitle().toStdString(), step.title);
    EXPECT_EQ(table->ItemText(CPaletteDlg::kLoad), step.load);
    EXPECT_TRUE(table->isVisible());
    EXPECT_TRUE(table->palette_shown() == colours);
    EXPECT_EQ(table->change_count(), 1);
  }
  table->Cancel();
}

}  // namespace
}  // namespace tebin
