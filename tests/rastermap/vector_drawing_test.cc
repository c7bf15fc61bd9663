// Vector drawing files: layout, loading, external tile groups, settings and
// damaged files.
#include <gtest/gtest.h>

#include "tests/support/fault_env.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "rastermap/vector/vec_drawing.h"

namespace tebin {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::string LogFontBytes(int32_t height, const std::string& face) {
  std::string lf;
  PutInt32(&lf, height);
  lf.append(12, '\0');
  PutInt32(&lf, 400);
  lf.append(8, '\0');
  PutFixedText(&lf, face, 32);
  return lf;
}

// A drawing of columns x rows tiles of 100 units, each tile holding one
// closed square of fill index (tile + 1) at its origin.
VecFileContent GridDrawing(int version, int columns, int rows) {
  VecFileContent c;
  VecHeader& h = c.header;
  h.version = version;
  h.width = 100 * columns;
  h.height = 100 * rows;
  h.tile_width = 100;
  h.tile_height = 100;
  h.columns = columns;
  h.rows = rows;
  h.bg_red = 1;
  h.bg_green = 2;
  h.bg_blue = 3;
  h.background_fill = 1;
  h.font_kind = 1;
  h.sub_stored = 1;
  h.sub_allocated = 3;
  c.sub_drawings = {"sub\\wheel.vec"};
  c.fonts.push_back({{0, 0x3FF00000, 400}, LogFontBytes(-12, "Arial")});
  for (int t = 0; t < columns * rows; ++t) {
    const int32_t ox = (t % columns) * 100, oy = (t / columns) * 100;
    VecTileBuilder b(ox, oy);
    b.AddPolygon(3, 0, static_cast<uint8_t>(t + 1), 0, 0, 0, true,
                 {{ox + 10, oy + 10}, {ox + 20, oy + 10}, {ox + 20, oy + 20}, {ox + 10, oy + 20}});
    c.tiles.push_back(b.Finish());
  }
  c.table.resize(c.tiles.size());
  c.palette.resize(256);
  c.palette[7] = {70, 80, 90, 0};
  return c;
}

TEST(VecDrawingTest, Version111ReadsFourOffsetsThenTheBlocksInOrder) {
  TempDir dir;
  const VecFileContent c = GridDrawing(111, 2, 2);
  const std::string bytes = BuildVecFile(c);
  // Pinned layout: signature, header of 52 bytes, four int32 offsets.
  EXPECT_EQ(bytes.substr(0, 8), std::string("vec111\0\0", 8));
  EXPECT_EQ(DecodeFixed32(bytes.data() + 32), 2u);          // columns
  EXPECT_EQ(DecodeFixed32(bytes.data() + 60), 60u + 16u);   // first tile right after the table
  EXPECT_EQ(DecodeFixed32(bytes.data() + 64), 76u + c.tiles[0].size());
  WriteFile(dir.File("car.vec"), bytes);

  VecDrawing d;
  ASSERT_TRUE(d.Load(dir.File("car.vec"))) << d.error();
  EXPECT_EQ(d.header().version, 111);
  EXPECT_EQ(d.header().width, 200);
  EXPECT_EQ(d.header().external, 0);
  ASSERT_EQ(d.tile_count(), 4);
  for (int t = 0; t < 4; ++t) {
    const VecTile* tile = d.LockTile(t);
    ASSERT_NE(tile, nullptr);
    ASSERT_EQ(tile->objects.size(), 1u);
    const VecObject& o = tile->objects[0];
    EXPECT_EQ(o.kind, 1);
    EXPECT_EQ(o.fill, t + 1);
    ASSERT_EQ(o.vertices.size(), 4u);
    EXPECT_EQ(o.vertices[2].x, (t % 2) * 100 + 20);  // small form: tile origin added
    EXPECT_EQ(o.vertices[2].y, (t / 2) * 100 + 20);
  }
  EXPECT_EQ(d.LockTile(4), nullptr);
  EXPECT_EQ(d.fonts().size(), 1u);  // the glyph records of version 111 are passed over
  EXPECT_EQ(d.palette()[7], (PaletteEntry{70, 80, 90, 0}));
  ASSERT_EQ(d.sub_drawings().size(), 3u);
  EXPECT_EQ(d.sub_drawings()[0], "sub\\wheel.vec");
}

TEST(VecDrawingTest, Version112KeepsOriginsFontsAndTheVectorFontBlock) {
  TempDir dir;
  VecFileContent c = GridDrawing(112, 1, 1);
  c.header.origin_x = 5;
  c.header.origin_y = -7;
  c.header.font_kind = 0;
  c.vector_font_block = BuildVecFontBlock(40);
  WriteFile(dir.File("a.vec"), BuildVecFile(c));
  VecDrawing d;
  ASSERT_TRUE(d.Load(dir.File("a.vec"))) << d.error();
  EXPECT_EQ(d.header().origin_x, 5);
  EXPECT_EQ(d.header().origin_y, -7);
  EXPECT_TRUE(d.fonts().empty());
  EXPECT_EQ(d.vector_font_block().size(), kVecFontBlockHeadSize + 40);
  EXPECT_EQ(d.header().bg_blue, 3);
}

TEST(VecDrawingTest, PathsComeFromTheFileNameNotTheFirstDot) {
  EXPECT_EQ(VecSettingsPath("/maps/car.vec"), "/maps/car.ini");
  EXPECT_EQ(VecFolder("/maps/car.vec"), "/maps/");
  // A dot in a folder name decides nothing.
  EXPECT_EQ(VecSettingsPath("/my.maps/car.vec"), "/my.maps/car.ini");
  EXPECT_EQ(VecFolder("/my.maps/car.vec"), "/my.maps/");
}

TEST(VecDrawingTest, PerTileBudgetShrinksWithManyTiles) {
  TempDir dir;
  const struct {
    int columns, rows;
    int32_t budget;
  } cases[] = {{20, 20, 12500}, {10, 10, 20000}, {1, 1, 20000}};
  for (const auto& k : cases) {
    VecFileContent c = GridDrawing(112, k.columns, k.rows);
    c.header.external = 1;
    c.header.external_names = 1;
    c.header.group_columns = 4;
    c.header.group_rows = 4;
    c.external_names = {"grp0.vtl"};
    c.tiles.clear();
    WriteFile(dir.File("b.vec"), BuildVecFile(c));
    VecDrawing d;
    ASSERT_TRUE(d.Load(dir.File("b.vec"))) << d.error();
    EXPECT_EQ(d.tile_budget(), k.budget) << k.columns << " x " << k.rows;
  }
}

// 5 x 3 tiles in groups of 2 x 2, group files named by the table.
VecFileContent ExternalDrawing() {
  VecFileContent c = GridDrawing(112, 5, 3);
  c.tiles.clear();
  c.header.external = 1;
  c.header.group_columns = 2;
  c.header.group_rows = 2;
  c.external_names = {"ext0.vtl", "ext1.vtl"};
  c.header.external_names = 2;
  for (int t = 0; t < 15; ++t) c.table[static_cast<size_t>(t)].file = (t % 5) < 2 && (t / 5) < 2 ? 0 : 1;
  return c;
}

TEST(VecDrawingTest, ExternalGroupsAreReadOnFirstUseAndMissingOnesGiveEmptyTiles) {
  TempDir dir;
  const VecFileContent c = ExternalDrawing();
  WriteFile(dir.File("e.vec"), BuildVecFile(c));
  // Group of tile 0: columns 0-1, rows 0-1, stored row by row.
  std::vector<std::string> blocks;
  for (int t : {0, 1, 5, 6}) {
    VecTileBuilder b((t % 5) * 100, (t / 5) * 100);
    b.AddRoad(3, 0, static_cast<uint8_t>(t), 0, 1, 0, 0, {{(t % 5) * 100, (t / 5) * 100}, {(t % 5) * 100 + 50, (t / 5) * 100}});
    blocks.push_back(b.Finish());
  }
  WriteFile(dir.File("ext0.vtl"), BuildVecTileGroup(blocks));

  VecDrawing d;
  ASSERT_TRUE(d.Load(dir.File("e.vec"))) << d.error();
  EXPECT_EQ(d.tile_bytes(), 0u);
  const VecTile* t6 = d.LockTile(6);
  ASSERT_NE(t6, nullptr);
  ASSERT_EQ(t6->objects.size(), 1u);
  EXPECT_EQ(t6->objects[0].line_colour, 6);
  EXPECT_EQ(t6->origin_x, 100);
  EXPECT_EQ(t6->origin_y, 100);
  EXPECT_GT(d.tile_bytes(), 0u);
  // ext1.vtl is missing: its group (here the last column cut to 1 wide) is empty tiles at their places.
  for (int t : {4, 9, 14, 13}) {
    const VecTile* e = d.LockTile(t);
    ASSERT_NE(e, nullptr) << t;
    EXPECT_TRUE(e->objects.empty());
    EXPECT_EQ(e->used, 24);
    EXPECT_EQ(e->size, d.tile_budget());
    EXPECT_EQ(e->origin_x, (t % 5) * 100);
    EXPECT_EQ(e->origin_y, (t / 5) * 100);
  }
}

TEST(VecDrawingTest, ATileWidthWhoseGridPassesThirtyTwoBitsIsRefused) {
  // Without the bound, the empty tiles of a missing group file would be
  // placed at column times width, past what an int32 holds.
  TempDir dir;
  VecFileContent c = ExternalDrawing();
  c.header.tile_width = 0x7FFFFFFF;
  WriteFile(dir.File("e.vec"), BuildVecFile(c));
  VecDrawing d;
  EXPECT_FALSE(d.Load(dir.File("e.vec")));
  EXPECT_FALSE(d.error().empty());
  c.header.tile_width = 100;
  c.header.rows = 3;
  c.header.tile_height = 0x20000000;
  WriteFile(dir.File("e.vec"), BuildVecFile(c));
  EXPECT_FALSE(d.Load(dir.File("e.vec")));
}

TEST(VecDrawingTest, ADamagedGroupFileGivesNoTilesAndIsTriedAgain) {
  TempDir dir;
  WriteFile(dir.File("e.vec"), BuildVecFile(ExternalDrawing()));
  VecTileBuilder b(0, 0);
  b.AddPolygon(3, 0, 1, 0, 0, 0, true, {{1, 1}, {5, 1}, {5, 5}});
  WriteFile(dir.File("ext0.vtl"), b.Finish());  // one block where four belong
  VecDrawing d;
  ASSERT_TRUE(d.Load(dir.File("e.vec")));
  EXPECT_EQ(d.LockTile(0), nullptr);
  EXPECT_EQ(d.LockTile(6), nullptr);
  std::vector<std::string> blocks;
  for (int t : {0, 1, 5, 6}) blocks.push_back(VecTileBuilder((t % 5) * 100, (t / 5) * 100).Finish());
  WriteFile(dir.File("ext0.vtl"), BuildVecTileGroup(blocks));
  ASSERT_NE(d.LockTile(6), nullptr);
  EXPECT_EQ(d.LockTile(6)->origin_y, 100);
}

TEST(VecDrawingTest, ReleaseDeletesTemporaryTileFilesButNeverATileFile) {
  TempDir dir;
  VecFileContent c = ExternalDrawing();
  c.external_names = {"ext0.vtl", "tmp1.vtl"};
  WriteFile(dir.File("e.vec"), BuildVecFile(c));
  WriteFile(dir.File("tmp0.vtl"), "scratch");
  WriteFile(dir.File("tmp1.vtl"), "tiles");
  {
    VecDrawing d;
    ASSERT_TRUE(d.Load(dir.File("e.vec")));
  }
  Env* env = Env::Default();
  EXPECT_TRUE(env->FileExists(dir.File("tmp0.vtl")));  // the destructor does not release
  VecDrawing d;
  ASSERT_TRUE(d.Load(dir.File("e.vec")));
  d.Release();
  EXPECT_FALSE(env->FileExists(dir.File("tmp0.vtl")));
  EXPECT_TRUE(env->FileExists(dir.File("tmp1.vtl")));  // "tmp1" with "tmp" put in is itself
}

TEST(VecDrawingTest, SettingsRoundTripWithTheirFormats) {
  TempDir dir;
  VecSettings s;
  EXPECT_EQ(s.pen_thickness, 1);
  EXPECT_EQ(s.detail, 3);
  s.pen_colour = 12;
  s.pen_style = 2;
  s.detail = 0x12;
  s.zoom = 2.5;
  ASSERT_TRUE(WriteVecSettings(dir.File("car.ini"), s));
  const std::string text = ReadFile(dir.File("car.ini"));
  EXPECT_NE(text.find("[Records]"), std::string::npos);
  EXPECT_NE(text.find("zoom=2.500000"), std::string::npos);
  VecSettings r;
  ASSERT_TRUE(ReadVecSettings(dir.File("car.ini"), &r));
  EXPECT_EQ(r.pen_colour, 12);
  EXPECT_EQ(r.pen_style, 2);
  EXPECT_EQ(r.detail, 0x12);
  EXPECT_DOUBLE_EQ(r.zoom, 2.5);
  // Every key is read with "0" as its default.
  VecSettings missing;
  ASSERT_TRUE(ReadVecSettings(dir.File("none.ini"), &missing));
  EXPECT_EQ(missing.pen_thickness, 0);
  EXPECT_EQ(missing.zoom, 0);
}

// The real disk, except that reading a file fails.
class UnreadableEnv : public testing::ForwardingEnv {
 public:
  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override {
    if (mode == OpenMode::kRead) return nullptr;
    return base()->Open(path, mode);
  }
};

// A settings file that cannot be read is not replaced by the drawing's keys
// alone (its other sections would be lost); one whose write fails at any
// step stays whole, old or new, and the failure is reported.
TEST(VecDrawingTest, SettingsWriteFailuresKeepTheOldFileWhole) {
  TempDir dir;
  const std::string path = dir.File("car.ini");
  const std::string old_text = "[Other]\r\nkept=1\r\n[Records]\r\ncolorPen=3\r\n";
  VecSettings s;
  s.pen_colour = 12;
  s.zoom = 2.5;

  WriteFile(path, old_text);
  UnreadableEnv unreadable;
  EXPECT_FALSE(WriteVecSettings(path, s, &unreadable));
  EXPECT_EQ(ReadFile(path), old_text);

  testing::FaultEnv counting;
  ASSERT_TRUE(WriteVecSettings(path, s, &counting));
  const std::string new_text = ReadFile(path);
  ASSERT_NE(new_text.find("kept=1"), std::string::npos);
  ASSERT_GT(counting.count(), 0);
  for (int n = 1; n <= counting.count(); ++n) {
    WriteFile(path, old_text);
    testing::FaultEnv env;
    env.FailAt(n);
    const bool saved = WriteVecSettings(path, s, &env);
    const std::string after = ReadFile(path);
    EXPECT_TRUE(after == old_text || after == new_text) << "operation " << n << ": a cut file";
    if (saved) {
      EXPECT_EQ(after, new_text) << "operation " << n << ": reported saved";
    }
    std::vector<std::string> names;
    ASSERT_TRUE(Env::Default()->ListDir(dir.path(), &names));
    EXPECT_EQ(names, std::vector<std::string>{"car.ini"}) << "operation " << n << ": a scratch file is left";
  }
}

// ---- Damaged drawings ----------------------------------------------------

TEST(VecDrawingTest, EveryTruncationFailsCleanly) {
  TempDir dir;
  VecFileContent c = GridDrawing(112, 2, 1);
  const std::string bytes = BuildVecFile(c);
  WriteFile(dir.File("whole.vec"), bytes);
  VecDrawing whole;
  ASSERT_TRUE(whole.Load(dir.File("whole.vec")));
  for (size_t n = 0; n < bytes.size(); n += (n < 300 ? 1 : 13)) {
    WriteFile(dir.File("cut.vec"), bytes.substr(0, n));
    VecDrawing d;
    EXPECT_FALSE(d.Load(dir.File("cut.vec"))) << "cut at " << n;
    EXPECT_FALSE(d.loaded());
    EXPECT_FALSE(d.error().empty());
  }
  // The same for version 111 with its glyph records.
  const std::string old = BuildVecFile(GridDrawing(111, 1, 1));
  for (size_t n = 0; n < old.size(); n += 17) {
    WriteFile(dir.File("cut.vec"), old.substr(0, n));
    VecDrawing d;
    EXPECT_FALSE(d.Load(dir.File("cut.vec"))) << "cut at " << n;
  }
}

TEST(VecDrawingTest, DamagedFieldsAreRefused) {
  TempDir dir;
  const VecFileContent c = GridDrawing(112, 1, 1);
  const std::string good = BuildVecFile(c);
  const size_t tile = 8 + 72 + 6;  // the only tile block
  const size_t record = tile + 24;
  const struct {
    const char* what;
    size_t at;
    int bytes;
    uint32_t value;
  } cases[] = {
      {"unknown signature", 3, 1, 'X'},
      {"negative columns", 32, 4, 0xFFFFFFFFu},
      {"huge grid", 32, 4, 0x7FFFFFFFu},
      {"zero tile width", 24, 4, 0},
      {"tile height past 32-bit places", 28, 4, 0x7FFFFFFFu},
      {"tile origin at the 32-bit edge", tile + 12, 4, 0x7FFFFFF0u},
      {"negative tile origin at the edge", tile + 16, 4, 0x80000001u},
      {"negative sub-drawing count", 44, 2, 0x8000u},
      {"tile used length past the file", tile + 8, 4, 0x00FFFFFFu},
      {"tile used length below its head", tile + 8, 4, 10},
      {"record length 0", record + 4, 2, 0},
      {"record length past the block", record + 4, 2, 2000},
      {"vertex count past the record", record + 32, 2, 30000},
      {"negative vertex count", record + 32, 2, 0xFFFFu},
      {"font count past the file", good.size() - 1024 - 72 - 4, 4, 1000000},
  };
  for (const auto& k : cases) {
    std::string bad = good;
    if (k.bytes == 1) bad[k.at] = static_cast<char>(k.value);
    if (k.bytes == 2) EncodeFixed16(bad.data() + k.at, static_cast<uint16_t>(k.value));
    if (k.bytes == 4) EncodeFixed32(bad.data() + k.at, k.value);
    WriteFile(dir.File("bad.vec"), bad);
    VecDrawing d;
    EXPECT_FALSE(d.Load(dir.File("bad.vec"))) << k.what;
    EXPECT_FALSE(d.error().empty()) << k.what;
  }
  VecDrawing missing;
  EXPECT_FALSE(missing.Load(dir.File("missing.vec")));
}

TEST(VecDrawingTest, FontTablesBeyondFiftyKeepTheFirstFifty) {
  TempDir dir;
  VecFileContent c = GridDrawing(112, 1, 1);
  for (int i = 0; i < 55; ++i) c.fonts.push_back({{i, 0, 0}, LogFontBytes(-10 - i, "Arial")});
  WriteFile(dir.File("f.vec"), BuildVecFile(c));
  VecDrawing d;
  ASSERT_TRUE(d.Load(dir.File("f.vec"))) << d.error();
  EXPECT_EQ(d.fonts().size(), 50u);
  EXPECT_EQ(d.palette()[7], (PaletteEntry{70, 80, 90, 0}));  // the palette after them is still found
}

TEST(VecDrawingTest, TheBuilderRefusesRecordsTooLongForTheirFields) {
  VecTileBuilder fits(0, 0);
  fits.AddRoad(3, 0, 1, 0, 1, 0, 0, std::vector<VecVertex>(10000, VecVertex{1, 2}));
  EXPECT_TRUE(fits.ok());
  VecTileBuilder too_long(0, 0);
  too_long.AddRoad(3, 0, 1, 0, 1, 0, 0, std::vector<VecVertex>(12000, VecVertex{1, 2}));  // 72 000 bytes
  EXPECT_FALSE(too_long.ok());
}

TEST(VecDrawingTest, TextRecordsDecodeTheirLines) {
  VecTileBuilder b(1000, 2000);
  b.AddTextLines(5, 1, 1.5f, -13, 14, 7, 1, 2, {{1010, 2020, 0.5, "Uno"}, {1030, 2040, 0, "Due"}}, 1000, 1100, 2000, 2100);
  b.AddText(5, 0, 1005, 2006, 0.25, 2.0f, 3, "Tre", 1000, 1050, 2000, 2020);
  b.AddReference(4, 24);
  VecTile tile;
  const std::string block = b.Finish(5000);
  tile.count = static_cast<int32_t>(DecodeFixed32(block.data() + 4));
  tile.origin_x = 1000;
  tile.origin_y = 2000;
  ASSERT_TRUE(DecodeVecTile(block, &tile, nullptr));
  ASSERT_EQ(tile.objects.size(), 3u);
  const VecObject& t8 = tile.objects[0];
  EXPECT_EQ(t8.style_code, -13);
  EXPECT_EQ(t8.colour, 7);
  EXPECT_EQ(t8.stacking, 1);
  ASSERT_EQ(t8.lines.size(), 2u);
  EXPECT_EQ(t8.lines[1].text, "Due");
  EXPECT_EQ(t8.lines[1].x, 1030);
  EXPECT_EQ(t8.flags, 1);
  const VecObject& t2 = tile.objects[1];
  EXPECT_EQ(t2.lines[0].text, "Tre");
  EXPECT_EQ(t2.lines[0].y, 2006);
  EXPECT_FLOAT_EQ(t2.size_factor, 2.0f);
  EXPECT_EQ(t2.font, 3);
  EXPECT_EQ(tile.objects[2].kind, 3);
  EXPECT_EQ(tile.objects[2].ref_tile, 4);
  EXPECT_EQ(tile.ObjectAt(tile.objects[1].offset), &tile.objects[1]);
  EXPECT_EQ(tile.ObjectAt(25), nullptr);
  // A text whose line runs past its record is refused.
  std::string bad = block;
  EncodeFixed16(bad.data() + 24 + 4, 50);
  VecTile broken = tile;
  EXPECT_FALSE(DecodeVecTile(bad, &broken, nullptr));
}

}  // namespace
}  // namespace tebin
