// Strumenti > Tabella colori on the Monaco sample: its palette files are
// kept with the set's pictures.
#include <QAbstractButton>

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

}  // namespace
}  // namespace tebin
