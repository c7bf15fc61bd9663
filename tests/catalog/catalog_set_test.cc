#include "catalog/engine/catalog_set.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/catalog/catalog_test_util.h"
#include "tests/support/recording_hooks.h"
#include "tebin/core/ini_file.h"

namespace tebin::testing {
namespace {

class CatalogSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set.SetProfilePath(f.profile);
    ASSERT_EQ(set.Open(f.cat, f.tmp, f.bak), kCatalogOk);
  }
  uint16_t Add(const std::string& name, uint16_t parent = 0) {
    CatalogRecord r;
    r.Name = name;
    r.Parent = parent;
    EXPECT_EQ(set.AddCatalog(&r, ""), kCatalogOk);
    return r.Id;
  }
  uint32_t AddElement(uint16_t cat, const std::string& name, int32_t lon, int32_t lat) {
    CatalogElement e;
    e.Name = name;
    e.Lon = lon;
    e.Lat = lat;
    EXPECT_EQ(set.AddElement(cat, &e), kCatalogOk);
    return e.Id;
  }
  void Reopen() {
    set.CloseTables();
    ASSERT_EQ(set.Open(f.cat, f.tmp, f.bak), kCatalogOk);
  }

  CatalogFolders f;
  CCatalogSet set;
};

TEST_F(CatalogSetTest, EmptyFolderOpensAndFirstSaveWritesSixBytes) {
  EXPECT_TRUE(set.opened());
  EXPECT_TRUE(set.records().empty());
  ASSERT_EQ(set.Save(), kCatalogOk);
  EXPECT_EQ(ReadFile(f.cat + "catalogs.dat"), Hex("0300 0000 0000"));
  CCatalogSet closed;
  EXPECT_EQ(closed.Save(), kCatalogNotOpened);
}

// The temporary folder is the set's own: a link standing at a staged name,
// even one of the person's, is replaced, never written through.
TEST_F(CatalogSetTest, ASaveWritesNothingThroughALinkInTheTemporaryFolder) {
  const std::string outside = f.profile + ".outside";
  WriteFile(outside, "kept");
  ASSERT_EQ(::symlink(outside.c_str(), (f.tmp + "catalogs.dat").c_str()), 0);
  ASSERT_EQ(set.Save(), kCatalogOk);
  EXPECT_EQ(ReadFile(outside), "kept");
  EXPECT_EQ(ReadFile(f.cat + "catalogs.dat"), Hex("0300 0000 0000"));
}

TEST_F(CatalogSetTest, RoundTripKeepsRecordsElementsAndBoxes) {
  const uint16_t a = Add("Alberghi");
  const uint16_t b = Add("Hotel", a);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  CatalogElement e;
  e.Name = "Hotel Roma";
  e.Lon = 27000000;
  e.Lat = 162240000;
  e.Street = "Roma,V.le";
  e.ZoneName = "Milano,Milano";
  e.ZoneKind = 2;
  e.PostCode = "20100";
  e.Param3 = 2.5;
  e.Hours = {8, 30, 12, 0, 14, 0, 19, 30};
  e.SmallIcons[9] = 7;
  ASSERT_EQ(set.AddElement(b, &e), kCatalogOk);
  EXPECT_EQ(e.Id, 1u);
  AddElement(b, "Hotel Due", 27000100, 162230000);
  ASSERT_EQ(set.Save(), kCatalogOk);
  EXPECT_TRUE(FileExists(f.cat + "00001def.cat"));
  EXPECT_TRUE(FileExists(f.cat + "00001000.cat"));
  EXPECT_FALSE(ReadProfileString(f.profile, "Catalogs", "LAST MODIFIES", "").empty());

  Reopen();
  ASSERT_EQ(set.records().size(), 2u);
  const CatalogRecord* r = set.Record(b);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Name, "Hotel");
  EXPECT_EQ(r->Parent, a);
  EXPECT_EQ(r->MaxElementId, 2u);
  EXPECT_EQ(r->Box, (GeoRect{27000000, 162240000, 27000100, 162230000}));
  const std::string bytes = ReadFile(f.cat + "catalogs.dat");
  ASSERT_EQ(bytes.size(), 6u + 2 * 190);
  std::string pinned;
  r->EncodeTo(&pinned);
  EXPECT_EQ(bytes.substr(6 + 190), pinned);
  CCatalogTable* t = nullptr;
  ASSERT_EQ(set.OpenTable(b, &t), kCatalogOk);
  CatalogElement back;
  ASSERT_TRUE(t->ReadElement(1, &back));
  EXPECT_EQ(back, e);
  EXPECT_EQ(t->GetName(2), "Hotel Due");
}

TEST_F(CatalogSetTest, CatalogIdsAreReusedAndLimited) {
  Add("a");
  Add("b");
  Add("c");
  ASSERT_EQ(set.DeleteCatalog(2), kCatalogOk);
  EXPECT_EQ(set.free_slots(), 1);
  EXPECT_FALSE(set.IsLive(2));
  EXPECT_EQ(set.DeleteCatalog(2), kCatalogOk);  // twice: counted once
  EXPECT_EQ(set.free_slots(), 1);
  EXPECT_EQ(Add("d"), 2);
  EXPECT_EQ(set.free_slots(), 0);
  EXPECT_EQ(Add("e"), 4);
  EXPECT_EQ(set.FindCatalogByName("d"), 2);
  EXPECT_EQ(set.FindCatalogByName("D"), 0);
  CatalogRecord bad;
  bad.Id = 9;
  EXPECT_EQ(set.UpdateCatalog(&bad, ""), kCatalogReadError);
}

TEST_F(CatalogSetTest, The65536thCatalogIsRefused) {
  CatalogRecord r;
  for (uint32_t i = 0; i < 65535; ++i) ASSERT_EQ(set.AddCatalog(&r, ""), kCatalogOk);
  EXPECT_EQ(r.Id, 65535);
  EXPECT_EQ(set.AddCatalog(&r, ""), kCatalogNoMemory);
  EXPECT_EQ(set.records().size(), 65535u);
}

TEST_F(CatalogSetTest, ElementIdsAndBoxes) {
  const uint16_t c = Add("c");
  for (int i = 1; i <= 10; ++i) AddElement(c, 'e' + std::to_string(i), i * 100, i * 10);
  EXPECT_EQ(AddElement(c, "e11", 1100, 110), 11u);
  ASSERT_EQ(set.DeleteElement(c, 4), kCatalogOk);
  ASSERT_EQ(set.DeleteElement(c, 4), kCatalogOk);  // twice: counted once
  EXPECT_EQ(set.Record(c)->FreeElementIds, 1u);
  EXPECT_EQ(set.Record(c)->Box, (GeoRect{100, 110, 1100, 10}));  // never shrunk
  EXPECT_EQ(AddElement(c, "new4", 0, 0), 4u);
  EXPECT_EQ(set.Record(c)->FreeElementIds, 0u);
  EXPECT_EQ(set.Record(c)->Box, (GeoRect{0, 110, 1100, 0}));
  // Move and modify widen the box; modify needs an existing element.
  ASSERT_EQ(set.MoveElement(c, 4, -50, 500), kCatalogOk);
  EXPECT_EQ(set.Record(c)->Box, (GeoRect{-50, 500, 1100, 0}));
  CatalogElement e;
  CCatalogTable* t = nullptr;
  ASSERT_EQ(set.OpenTable(c, &t), kCatalogOk);
  ASSERT_TRUE(t->ReadElement(4, &e));
  EXPECT_EQ(e.Lon, -50);
  e.Contact = "Mario";
  e.Lat = -9;
  ASSERT_EQ(set.ModifyElement(c, e), kCatalogOk);
  EXPECT_EQ(set.Record(c)->Box.south, -9);
  e.Id = 99;
  EXPECT_EQ(set.ModifyElement(c, e), kCatalogReadError);
  EXPECT_EQ(set.MoveElement(c, 99, 1, 1), kCatalogReadError);
  // An element without a position leaves the box alone.
  CatalogElement nowhere;
  ASSERT_EQ(set.AddElement(c, &nowhere), kCatalogOk);
  EXPECT_EQ(set.Record(c)->Box, (GeoRect{-50, 500, 1100, -9}));
  EXPECT_TRUE(set.slot_dirty(0));
}

TEST_F(CatalogSetTest, DeletingTheOnlyElementEmptiesTheBox) {
  const uint16_t c = Add("c");
  const uint32_t a = AddElement(c, "a", 5, 5);
  const uint32_t b = AddElement(c, "b", 9, 9);
  ASSERT_EQ(set.DeleteElement(c, a), kCatalogOk);
  EXPECT_EQ(set.Record(c)->Box, (GeoRect{5, 9, 9, 5}));
  ASSERT_EQ(set.DeleteElement(c, b), kCatalogOk);
  EXPECT_TRUE(set.Record(c)->Box.IsEmpty());
}

TEST_F(CatalogSetTest, CountersThatDisagreeWithTheTableStillGiveAFreshId) {
  const uint16_t c = Add("c");
  AddElement(c, "a", 1, 1);
  CatalogRecord r = *set.Record(c);
  r.FreeElementIds = 3;  // claims holes that are not there
  ASSERT_EQ(set.UpdateCatalog(&r, ""), kCatalogOk);
  EXPECT_EQ(AddElement(c, "b", 2, 2), 2u);
  EXPECT_EQ(set.Record(c)->FreeElementIds, 0u);
  // A catalog file older than its table: the records past MaxElementId stay.
  r = *set.Record(c);
  r.MaxElementId = 1;
  ASSERT_EQ(set.UpdateCatalog(&r, ""), kCatalogOk);
  EXPECT_EQ(AddElement(c, "c", 3, 3), 3u);
  CCatalogTable* t = nullptr;
  ASSERT_EQ(set.OpenTable(c, &t), kCatalogOk);
  EXPECT_EQ(t->GetName(2), "b");
  EXPECT_EQ(set.Record(c)->MaxElementId, 3u);
}

TEST_F(CatalogSetTest, SlotsAreReusedInTurnSavingDirtyTables) {
  for (int i = 1; i <= 6; ++i) Add('c' + std::to_string(i));
  for (uint16_t c = 1; c <= 5; ++c) AddElement(c, "x", c, c);
  for (int s = 0; s < CATALOG_SLOTS; ++s) EXPECT_EQ(set.slot_id(s), s + 1);
  // Opening a catalog already held never changes the turn.
  CCatalogTable* t = nullptr;
  ASSERT_EQ(set.OpenTable(3, &t), kCatalogOk);
  EXPECT_EQ(set.next_slot(), 0);
  EXPECT_FALSE(FileExists(f.cat + "00000def.cat"));
  ASSERT_EQ(set.OpenTable(6, &t), kCatalogOk);
  EXPECT_EQ(set.slot_id(0), 6);
  EXPECT_EQ(set.next_slot(), 1);
  EXPECT_TRUE(FileExists(f.cat + "00000def.cat"));  // catalog 1 was saved
  ASSERT_EQ(set.OpenTable(1, &t), kCatalogOk);
  EXPECT_EQ(set.slot_id(1), 1);
  EXPECT_EQ(t->GetName(1), "x");
}

TEST_F(CatalogSetTest, DamagedTableGivesReadErrorAndLeavesNoTrace) {
  const uint16_t c = Add("c");
  AddElement(c, "x", 1, 1);
  ASSERT_EQ(set.Save(), kCatalogOk);
  Reopen();
  WriteFile(f.cat + "00000def.cat", Hex("0000 0100"));  // cut short
  CCatalogTable* t = nullptr;
  EXPECT_EQ(set.OpenTable(c, &t), kCatalogReadError);
  EXPECT_EQ(t, nullptr);
  for (int s = 0; s < CATALOG_SLOTS; ++s) EXPECT_EQ(set.slot_id(s), 0);
  EXPECT_EQ(set.next_slot(), 0);
  EXPECT_EQ(set.OpenTable(77, &t), kCatalogReadError);  // no such catalog
}

TEST_F(CatalogSetTest, DamagedCatalogFileLeavesTheSetNotOpened) {
  WriteFile(f.cat + "catalogs.dat", Hex("0300 0000 0900") + std::string(190, '\0'));
  CCatalogSet other;
  EXPECT_EQ(other.Open(f.cat, f.tmp, f.bak), kCatalogReadError);
  EXPECT_FALSE(other.opened());
  CatalogRecord r;
  EXPECT_EQ(other.AddCatalog(&r, ""), kCatalogNotOpened);
}

TEST_F(CatalogSetTest, DescriptionFiles) {
  EXPECT_EQ(CCatalogSet::DescriptionFileName(3, 41), "0000341.des");
  EXPECT_EQ(CCatalogSet::DescriptionFileName(12, 7), "000127.des");
  const uint16_t c = Add("c");
  const uint32_t e = AddElement(c, "x", 1, 1);
  std::string text = "stale";
  ASSERT_EQ(set.ReadDescription(c, e, &text), kCatalogOk);  // no description flag
  EXPECT_EQ(text, "");
  ASSERT_EQ(set.WriteDescription(c, e, "Camere \xE0 50 m"), kCatalogOk);
  EXPECT_EQ(ReadFile(f.cat + "000011.des"), Hex("0d00") + "Camere \xE0 50 m");
  CCatalogTable* t = nullptr;
  ASSERT_EQ(set.OpenTable(c, &t), kCatalogOk);
  ASSERT_EQ(t->SetHasDescription(e, 1), 0);
  ASSERT_EQ(set.ReadDescription(c, e, &text), kCatalogOk);
  EXPECT_EQ(text, "Camere \xE0 50 m");
  EXPECT_EQ(set.WriteDescription(c, e, std::string(65536, 'x')), kCatalogWriteError);
  // A length beyond the file is a read error, not a read past the end.
  WriteFile(f.cat + "000011.des", Hex("ff00") + "abc");
  EXPECT_EQ(set.ReadDescription(c, e, &text), kCatalogReadError);
  EXPECT_EQ(text, "");
}

TEST_F(CatalogSetTest, PictureList) {
  EXPECT_EQ(set.GetPictureName(1), "");
  uint32_t n = 0;
  ASSERT_EQ(set.AddPictureName("a.bmp", &n), kCatalogOk);
  EXPECT_EQ(n, 1u);
  ASSERT_EQ(set.AddPictureName("b.gif", &n), kCatalogOk);
  ASSERT_EQ(set.AddPictureName("a.bmp", &n), kCatalogOk);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(set.AddPictureName("../evil.bmp", &n), kCatalogWriteError);
  EXPECT_EQ(set.GetPictureName(2), "b.gif");
  EXPECT_EQ(set.GetPictureName(0), "");
  EXPECT_EQ(set.GetPictureName(3), "");
  CatalogRecord r;
  r.Name = "icons";
  ASSERT_EQ(set.AddCatalog(&r, "c.wmf"), kCatalogOk);
  EXPECT_EQ(r.Icon, 3u);
  ASSERT_EQ(set.Save(), kCatalogOk);
  EXPECT_EQ(ReadFile(f.cat + "bmplist.dat"), Hex("0300 05") + "a.bmp" + Hex("05") + "b.gif" + Hex("05") + "c.wmf");
  Reopen();
  EXPECT_EQ(set.loaded_picture_count(), 0u);
  EXPECT_EQ(set.GetPictureName(3), "c.wmf");
}

TEST_F(CatalogSetTest, LongPictureListIsWrittenAndReleased) {
  for (int i = 1; i <= 500; ++i) ASSERT_EQ(set.AddPictureName('p' + std::to_string(i) + ".bmp"), kCatalogOk);
  EXPECT_EQ(set.loaded_picture_count(), 500u);
  EXPECT_FALSE(FileExists(f.cat + "bmplist.dat"));
  uint32_t n = 0;
  ASSERT_EQ(set.AddPictureName("p501.bmp", &n), kCatalogOk);
  EXPECT_EQ(n, 501u);
  EXPECT_EQ(set.loaded_picture_count(), 0u);
  EXPECT_FALSE(set.picture_list_dirty());
  EXPECT_TRUE(FileExists(f.cat + "bmplist.dat"));
  EXPECT_EQ(set.GetPictureName(501), "p501.bmp");
  EXPECT_EQ(set.loaded_picture_count(), 0u);  // loaded for the look-up only
  ASSERT_EQ(set.AddPictureName("p7.bmp", &n), kCatalogOk);
  EXPECT_EQ(n, 7u);
}

TEST_F(CatalogSetTest, DamagedPictureListGivesEmptyNames) {
  WriteFile(f.cat + "bmplist.dat", Hex("0500 02") + "ab");
  Reopen();
  EXPECT_EQ(set.GetPictureName(1), "");
  EXPECT_EQ(set.AddPictureName("x.bmp"), kCatalogReadError);
  EXPECT_EQ(set.LoadPictureList(), kCatalogReadError);
  // A stored name that is a path is never handed out.
  WriteFile(f.cat + "bmplist.dat", Hex("0100 09") + "../x.bmp" + "x");
  EXPECT_EQ(set.GetPictureName(1), "");
}

TEST_F(CatalogSetTest, DeleteCatalogClosesItsTableWithoutSaving) {
  const uint16_t c = Add("c");
  AddElement(c, "x", 1, 1);
  ASSERT_EQ(set.DeleteCatalog(c), kCatalogOk);
  EXPECT_EQ(set.slot_id(0), 0);
  EXPECT_TRUE(set.Record(c) == nullptr);
  EXPECT_EQ(set.records()[0].Id, 0);
  EXPECT_TRUE(set.records()[0].Box.IsEmpty());
  ASSERT_EQ(set.Save(), kCatalogOk);
  EXPECT_FALSE(FileExists(f.cat + "00000def.cat"));
}

TEST_F(CatalogSetTest, SubCatalogWalkEndsOnALoop) {
  const uint16_t a = Add("a");
  const uint16_t b = Add("b", a);
  const uint16_t c = Add("c", b);
  EXPECT_TRUE(set.IsSubCatalogOf(c, a));
  EXPECT_FALSE(set.IsSubCatalogOf(a, c));
  EXPECT_FALSE(set.IsSubCatalogOf(a, a));
  // A damaged catalogs.dat whose chain loops: a -> c -> b -> a. Record a is
  // the first, its Parent 2 bytes in, after the 6-byte file header.
  ASSERT_EQ(set.Save(), kCatalogOk);
  std::string bytes;
  ASSERT_TRUE(Env::Default()->ReadFileToString(f.cat + "catalogs.dat", &bytes));
  bytes[8] = static_cast<char>(c);
  ASSERT_TRUE(Env::Default()->ReplaceFileContents(f.cat + "catalogs.dat", bytes));
  Reopen();
  ASSERT_EQ(set.Record(a)->Parent, c);
  EXPECT_FALSE(set.IsSubCatalogOf(a, 9));
}

TEST_F(CatalogSetTest, ACatalogNeverBecomesItsOwnAncestor) {
  const uint16_t a = Add("a");
  const uint16_t b = Add("b", a);
  const uint16_t c = Add("c", b);
  const uint16_t other = Add("other");
  struct Case {
    uint16_t id, parent;
    int result;
  };
  const Case cases[] = {
      {a, a, kCatalogReadError},      // itself
      {a, b, kCatalogReadError},      // its child
      {a, c, kCatalogReadError},      // its grandchild
      {a, 99, kCatalogReadError},     // no such catalog
      {c, a, kCatalogOk},             // up the chain
      {b, other, kCatalogOk},         // to another branch
      {a, 0, kCatalogOk},             // top level
  };
  for (const Case& k : cases) {
    CatalogRecord r = *set.Record(k.id);
    const uint16_t before = r.Parent;
    r.Parent = k.parent;
    EXPECT_EQ(set.UpdateCatalog(&r, ""), k.result) << k.id << " under " << k.parent;
    EXPECT_EQ(set.Record(k.id)->Parent, k.result == kCatalogOk ? k.parent : before);
  }
  CatalogRecord orphan;
  orphan.Name = "orphan";
  orphan.Parent = 77;
  EXPECT_EQ(set.AddCatalog(&orphan, ""), kCatalogReadError);
  EXPECT_EQ(set.FindCatalogByName("orphan"), 0);
}

TEST(CatalogMemorySetting, TwoNumbers) {
  uint32_t a = 1, b = 2;
  EXPECT_TRUE(ParseCatalogMemorySetting("50000,50000", &a, &b));
  EXPECT_EQ(a, 50000u);
  EXPECT_TRUE(ParseCatalogMemorySetting(" 400000 , 800000", &a, &b));
  EXPECT_EQ(b, 800000u);
  for (const char* bad : {"", "5", "5,", ",5", "x,5", "5,99999999999"}) {
    a = b = 7;
    EXPECT_FALSE(ParseCatalogMemorySetting(bad, &a, &b)) << bad;
    EXPECT_EQ(a, 7u);
  }
}

TEST_F(CatalogSetTest, DeletedCatalogsChildrenMoveUp) {
  const uint16_t a = Add("a");
  const uint16_t b = Add("b", a);
  const uint16_t c = Add("c", b);
  ASSERT_EQ(set.DeleteCatalog(b), kCatalogOk);
  EXPECT_EQ(set.Record(c)->Parent, a);
  EXPECT_EQ(Add("reuses b"), b);
  EXPECT_FALSE(set.IsSubCatalogOf(c, b));
  EXPECT_TRUE(set.IsSubCatalogOf(c, a));
}

TEST_F(CatalogSetTest, FilesAreFoundWithoutRegardToCase) {
  Add("a");
  ASSERT_EQ(set.Save(), kCatalogOk);
  ASSERT_TRUE(Env::Default()->RenameFile(f.cat + "catalogs.dat", f.cat + "CATALOGS.DAT"));
  Reopen();
  EXPECT_EQ(set.FindCatalogByName("a"), 1);
  ASSERT_EQ(set.Save(), kCatalogOk);
  EXPECT_FALSE(FileExists(f.cat + "catalogs.dat"));  // rewritten under its own name
}

TEST_F(CatalogSetTest, DamagedBlockFilesGiveNoElement) {
  RecordingHooks hooks;  // answers the store's read-error boxes with Cancel
  const uint16_t c = Add("c");
  AddElement(c, "x", 1, 1);
  ASSERT_EQ(set.Save(), kCatalogOk);
  for (const char* file : {"00000000.cat", "00000000.cai"}) {
    Reopen();
    const std::string path = f.cat + file;
    const std::string good = ReadFile(path);
    WriteFile(path, good.substr(0, 3));
    CCatalogTable* t = nullptr;
    const int rc = set.OpenTable(c, &t);
    if (rc == kCatalogOk) {
      CatalogElement e;
      EXPECT_FALSE(t->ReadElement(1, &e)) << file;
      EXPECT_EQ(t->GetName(1), "") << file;
    } else {
      EXPECT_EQ(rc, kCatalogReadError) << file;
    }
    WriteFile(path, good);
  }
}

}  // namespace
}  // namespace tebin::testing
