// The write failures of map production as the user meets them in the map
// window: a new map set exported from the selected region, tiles cut from
// the maps shown, the view's picture saved, in the Italian and in the English interface. Each failure
// says so in the interface's language and leaves the set as it was.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

#include <functional>

#include "tests/app/app_fixture.h"
#include "tests/support/next_modal.h"
#include "rastermap/map/tebin_map.h"
#include "tebin/core/env.h"
#include "tebin/res/command_ids.h"
#include "view/production/export_area_dlg.h"
#include "view/production/map_cutter.h"
#include "view/production/map_production.h"

namespace tebin {
namespace {

class ProductionMessagesTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    StartOnSample("monaco", &doc_, &view_);
    testing::WriteFile(out_.File("blocker"), "a file, not a folder");
  }

  // A region dragged over the middle of the view.
  void SelectRegion() {
    if (!view_->selection_mode()) view_->OnSelection();
    const int x = view_->width() / 2, y = view_->height() / 2;
    view_->SendMessage(WM_MOUSEMOVE, 0, MakeLParam(x - 60, y - 40));
    view_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x - 60, y - 40));
    view_->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(x + 60, y + 40));
    view_->SendMessage(WM_LBUTTONUP, 0, MakeLParam(x + 60, y + 40));
    ASSERT_TRUE(view_->selection_shown());
  }

  // "Esporta" of the selected region into the area file `path`.
  void Export(const std::string& path) {
    SelectRegion();
    testing::OnNextModal([path](Dialog* dialog) {
      // Typed as the user types it: any letter, not only cp1252's.
      dialog->ItemAs<QLineEdit>(CExportAreaDlg::kAreaFile)->setText(QString::fromUtf8(path.c_str()));
      dialog->ItemAs<QAbstractButton>(IDOK)->click();
    });
    view_->ExecuteOwnCommand(MapProduction::kCmdExport);
  }

  // "Crea Mappe Intermedie" of the whole set into `folder`, a few big tiles.
  void Cut(const std::string& folder) {
    if (view_->selection_mode()) view_->OnSelection();
    testing::OnNextModal([folder](Dialog* dialog) {
      dialog->SetItemText(CCutBitmapsDlg::kFolder, folder);
      dialog->SetItemText(CCutBitmapsDlg::kWidth, "500");
      dialog->SetItemText(CCutBitmapsDlg::kHeight, "500");
      dialog->SetItemText(CCutBitmapsDlg::kScale, "200000");
      dialog->ItemAs<QAbstractButton>(IDOK)->click();
    });
    view_->ExecuteOwnCommand(MapProduction::kCmdCutMaps);
  }

  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
  testing::TempDir out_;
};

TEST_F(ProductionMessagesTest, WriteFailuresSpeakTheInterfacesLanguage) {
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* italian;  // how the message starts
    const char* english;
  };
  const Case cases[] = {
      {"export into a folder that cannot be made",
       [this] { Export(out_.File("blocker/nuova.are")); }, "Impossibile scrivere il file",
       "Cannot write the file"},
      {"export to a name cp1252 cannot spell",
       [this] { Export(out_.File("\xce\xa7\xce\xac\xcf\x81\xcf\x84\xce\xb5\xcf\x82.are")); },
       "Il percorso", "The path"},
      {"the view's picture saved into a folder that cannot be written",
       [this] { view_->SaveClientCapture(out_.File("blocker/view.bmp"), false); }, "IMPOSSIBILE SCRIVERE IL FILE",
       "CANNOT WRITE THE FILE"},
      {"tiles cut into a folder that cannot be written",
       [this] { Cut(out_.File("blocker/tiles")); }, "IMPOSSIBILE SCRIVERE IL FILE",
       "CANNOT WRITE THE FILE"},
  };
  const int maps = view_->raster_map()->total_maps();
  for (const bool english : {false, true}) {
    if (english) {
      ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdEnglish));
      QApplication::processEvents();
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (english ? ", English" : ", Italian"));
      const size_t boxes = hooks_.boxes().size();
      c.act();
      ASSERT_EQ(hooks_.boxes().size(), boxes + 1);
      const std::string& text = hooks_.boxes().back().text;
      EXPECT_EQ(text.rfind(english ? c.english : c.italian, 0), 0u) << text;
      EXPECT_EQ(view_->raster_map()->total_maps(), maps);
    }
  }
  EXPECT_FALSE(Env::Default()->FileExists(out_.File("\xce\xa7\xce\xac\xcf\x81\xcf\x84\xce\xb5\xcf\x82.are")));
  app_->main_window()->SendCommand(res::kCmdItalian);
}

}  // namespace
}  // namespace tebin
