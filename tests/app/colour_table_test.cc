// Strumenti > Tabella colori on the Monaco sample: its palette files are
// kept with the set's pictures.
#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <string>
#include <vector>

#include "tebin/core/paths.h"
#include "tebin/res/command_ids.h"
#include "tebin/ui/menus.h"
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

// The table is one of the main window's: the window system keeps it, and the
// tutorial's hint that explains it, in front of the map when the map is
// clicked (without an owner both went behind the main window).
TEST_F(ColourTableTest, TheTableBelongsToTheMainWindow) {
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdPaletteDialog));
  CPaletteDlg* table = CKestrinView::palette_dialog();
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->windowHandle(), nullptr);
  EXPECT_EQ(table->windowHandle()->transientParent(), app_->main_window()->windowHandle());
  table->Cancel();
}

// Esci with the table still open ends the program: the table closes with the
// main window and keeps no event loop running behind a window-less program.
TEST_F(ColourTableTest, AnOpenTableDoesNotKeepTheProgramRunningAfterEsci) {
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdPaletteDialog));
  ASSERT_TRUE(CKestrinView::palette_dialog()->isVisible());
  bool gave_up = false;
  QTimer esci, give_up;
  esci.setSingleShot(true);
  give_up.setSingleShot(true);
  QObject::connect(&esci, &QTimer::timeout, [this] { app_->main_window()->SendCommand(ID_APP_EXIT); });
  QObject::connect(&give_up, &QTimer::timeout, [&gave_up] {
    gave_up = true;
    QCoreApplication::exit(1);
  });
  esci.start(0);
  give_up.start(10000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_FALSE(gave_up) << "the program still ran with no window shown";
}

}  // namespace
}  // namespace tebin
