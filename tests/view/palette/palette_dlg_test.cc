// The colour table over the Monaco set: live edits, confirm and cancel,
// palette files.
#include "view/palette/palette_dlg.h"
#include "rastermap/map/tebin_map.h"
#include "tests/support/dialog_test.h"
#include "tests/view/viewport/monaco_set.h"

namespace tebin {
namespace {

class PaletteDlgTest : public testing::DialogTest {
 protected:
  void SetUp() override {
    map_ = set_.Open();
    ASSERT_NE(map_, nullptr);
    ASSERT_FALSE(map_->areas().empty());
    dialog_.Attach(map_.get(), {}, [this] { ++redraws_; });
    ASSERT_TRUE(dialog_.Create());
  }
  void TearDown() override { dialog_.DestroyWindow(); }
  const Palette& MapPalette() const { return map_->areas()[static_cast<size_t>(map_->palette_area())].palette; }

  testing::MonacoSet set_;
  std::unique_ptr<CTebinMap> map_;
  CPaletteDlg dialog_;
  int redraws_ = 0;
};

TEST_F(PaletteDlgTest, ClicksFindTheirEntryByTruncatingDivision) {
  struct Case {
    int x, y, entry;
  } cases[] = {
      {16 + 3 * 18 + 16, 22, 3},  // the gap right of cell 3 in row 0
      {11, 22, 0},                // 5 pixels left of the first cell
      {16, 22 + 16 * 17, -1},     // below the sixteenth row
      {16 + 15 * 18, 22 + 15 * 17, 255},
      {16 + 16 * 18, 22, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(CPaletteDlg::EntryAt(c.x, c.y), c.entry) << c.x << "," << c.y;
}

TEST_F(PaletteDlgTest, EditsShowOnTheMapAtOnceAndCancelKeepsThem) {
  dialog_.EditEntry(5, 0x00332211);
  dialog_.EditEntry(6, 0x00FFFFFF);
  EXPECT_EQ(dialog_.change_count(), 2);
  EXPECT_EQ(MapPalette()[5], (PaletteEntry{0x11, 0x22, 0x33, 0}));
  EXPECT_EQ(redraws_, 2);
  dialog_.Cancel();
  EXPECT_EQ(dialog_.change_count(), 0);
  EXPECT_EQ(MapPalette()[6], (PaletteEntry{255, 255, 255, 0}));
  // Nothing edited since: confirming applies nothing further.
  dialog_.Confirm();
  EXPECT_EQ(redraws_, 2);
}

TEST_F(PaletteDlgTest, APaletteFileWrittenAndLoadedBackGivesTheSameColours) {
  testing::TempDir dir;
  dialog_.EditEntry(200, 0x00010203);
  ASSERT_TRUE(dialog_.SaveAs(dir.File("saved.vpa")));
  const Palette saved = dialog_.palette_shown();
  dialog_.EditEntry(200, 0);
  ASSERT_TRUE(dialog_.Load(dir.File("saved.vpa")));
  EXPECT_EQ(dialog_.palette_shown(), saved);
  EXPECT_EQ(dialog_.change_count(), 256);
  // Loaded into the map's palette; confirming redraws the images with it.
  EXPECT_EQ(MapPalette()[200], (PaletteEntry{3, 2, 1, 0}));
  const int before = redraws_;
  dialog_.Confirm();
  EXPECT_EQ(redraws_, before + 1);
}

TEST_F(PaletteDlgTest, TheColourUnderTheMouseMarksItsNearestEntry) {
  dialog_.EditEntry(77, 0x00123456);
  dialog_.MarkColor(0x00123457);
  EXPECT_EQ(dialog_.selected(), 77);
}

}  // namespace
}  // namespace tebin
