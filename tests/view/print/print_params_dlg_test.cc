// The print parameters dialog over the Monaco set.
#include <QAbstractButton>
#include <QComboBox>

#include "view/print/print_params_dlg.h"
#include "tests/support/dialog_test.h"
#include "tebin/core/ini_file.h"
#include "tests/view/viewport/monaco_set.h"

namespace tebin {
namespace {

class PrintParamsDlgTest : public testing::DialogTest {
 protected:
  void SetUp() override {
    map_ = set_.Open();
    ASSERT_NE(map_, nullptr);
    // A4 with a 96 dpi screen: about 37.8 screen pixels per centimetre.
    paper_ = ComputePaperMetrics(4960, 7016, 600, 600, 210, 297, 96, 96, 21, 16);
    const MapSetHeader& h = map_->GetSetHeader();
    nw_ = GeoPoint{h.nw_lon, h.nw_lat};
    se_ = GeoPoint{h.se_lon, h.se_lat};
  }
  void Setup(double zoom) {
    dialog_.Setup(map_.get(), set_.ktr(), paper_, zoom, nw_, se_, false, 21, 16);
  }
  void Press(int id) { dialog_.ItemAs<QAbstractButton>(id)->click(); }

  testing::MonacoSet set_;
  std::unique_ptr<CTebinMap> map_;
  PaperMetrics paper_;
  GeoPoint nw_, se_;
  CPrintParamsDlg dialog_;
};

TEST_F(PrintParamsDlgTest, TilesLargerThanThePaperAreRefusedAndThePaperSizePutBack) {
  Setup(10000);
  int ended = RunModal(dialog_, [&] {
    EXPECT_EQ(dialog_.ItemText(CPrintParamsDlg::kTileHeight), "29.7");
    dialog_.SetItemText(CPrintParamsDlg::kTileHeight, "30.6");  // 0.9 cm above: accepted
    dialog_.Recompute();
    EXPECT_TRUE(hooks_.boxes().empty());
    dialog_.SetItemText(CPrintParamsDlg::kTileHeight, "30.8");  // 1.1 cm above: refused
    dialog_.Recompute();
    ASSERT_EQ(hooks_.boxes().size(), 1u);
    EXPECT_EQ(hooks_.boxes()[0].text,
              "Le dimensioni dei quadri non possono essere maggiori delle dimensioni del foglio di carta");
    EXPECT_EQ(dialog_.ItemText(CPrintParamsDlg::kTileHeight), "29.7");
    Press(IDOK);
  });
  ASSERT_EQ(ended, IDOK);
  const PrintJob& job = dialog_.job();
  MapPoint a, b;
  map_->GeoToMap(nw_.lon, nw_.lat, &a);
  map_->GeoToMap(se_.lon, se_.lat, &b);
  EXPECT_EQ(job.tiles_across, TileCount(b.x - a.x, TileMapSize(paper_.pixels_per_cm_x, 21.0, 0, false, 10000)));
  EXPECT_EQ(job.tiles_down, TileCount(b.y - a.y, TileMapSize(paper_.pixels_per_cm_y, 29.7, 0, false, 10000)));
  EXPECT_EQ(dialog_.ItemText(CPrintParamsDlg::kAcross), std::to_string(job.tiles_across));
  EXPECT_EQ(job.last_page, job.page_count());
}

TEST_F(PrintParamsDlgTest, PagesBeyond500CanBeChosenWhenTheGridHasThem) {
  Setup(2500);
  int ended = RunModal(dialog_, [&] {
    dialog_.SetItemText(CPrintParamsDlg::kTileWidth, "1");
    dialog_.SetItemText(CPrintParamsDlg::kTileHeight, "1");
    dialog_.Recompute();
    dialog_.SetItemText(CPrintParamsDlg::kFirstPage, "600");
    dialog_.SetItemText(CPrintParamsDlg::kLastPage, "601");
    Press(IDOK);
  });
  ASSERT_EQ(ended, IDOK);
  ASSERT_GT(dialog_.job().page_count(), 601);
  EXPECT_EQ(dialog_.job().first_page, 600);
  EXPECT_EQ(dialog_.job().last_page, 601);
}

TEST_F(PrintParamsDlgTest, TheSwitchesAreWrittenToAndReadFromAMapSet) {
  Setup(10000);
  RunModal(dialog_, [&] {
    dialog_.CheckButton(CPrintParamsDlg::kNetwork, 1);
    dialog_.CheckButton(CPrintParamsDlg::kSigns, 0);
    Press(IDOK);
  });
  dialog_.WriteSettings(set_.ktr());
  IniFile ini(set_.ktr());
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.GetString("Records", "PrintDialog", ""), "1,0");
  // A set's own setting is what the dialog shows once it reads that set.
  testing::TempDir other;
  IniFile second(other.File("other.ktr"));
  second.SetString("Records", "PrintDialog", "0,1");
  ASSERT_TRUE(second.Save());
  dialog_.ReadSettings(other.File("other.ktr"));
  RunModal(dialog_, [&] {
    EXPECT_EQ(dialog_.IsButtonChecked(CPrintParamsDlg::kNetwork), 0);
    EXPECT_EQ(dialog_.IsButtonChecked(CPrintParamsDlg::kSigns), 1);
    Press(IDCANCEL);
  });
}

}  // namespace
}  // namespace tebin
