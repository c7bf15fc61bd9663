#include "catalog/engine/old_catalog_converter.h"

#include <gtest/gtest.h>

#include "tests/catalog/catalog_test_util.h"
#include "netdb/db/net_db.h"
#include "catalog/engine/catalog_set.h"
#include "tests/support/network/test_network.h"
#include "tests/support/recording_hooks.h"
#include "tebin/core/coding.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"

namespace tebin::testing {
namespace {

// Old-format records, written field by field as the old program did.
std::string OldCatalog(uint16_t in_use, uint16_t parent, const std::string& name, const std::string& file,
                       uint16_t icon, uint16_t label, uint16_t width, uint16_t height) {
  std::string b;
  PutFixed16(&b, in_use);
  PutFixed16(&b, parent);
  PutFixedText(&b, name, 31);
  PutFixedText(&b, file, 9);
  PutFixed16(&b, icon);
  for (const char* p : {"p1", "p2", "p3", "p4"}) PutFixedText(&b, p, 11);
  PutFixed16(&b, label);
  PutFixed16(&b, width);
  PutFixed16(&b, height);
  b.resize(128, '\x55');
  return b;
}

struct Old {
  uint16_t in_use = 1;
  std::string name;
  std::string town;
  std::string locality;
  std::string description;
  uint16_t icon = 0;
  uint16_t small_icon = 0;
  uint32_t post_code = 0;
  int32_t param3 = 0;
};

std::string OldElement(const Old& o) {
  std::string b;
  PutFixed16(&b, o.in_use);
  PutFixedText(&b, o.name, 32);
  PutInt32(&b, 1000);
  PutInt32(&b, 2000);
  PutFixed16(&b, 5);
  b.append(2, '\0');
  PutFixedText(&b, "02123", 9);
  PutFixedText(&b, "02999", 9);
  PutFixedText(&b, "Mario", 26);
  PutInt32(&b, o.param3);
  PutInt32(&b, -3);
  PutFixed32(&b, 40);
  for (uint8_t h : {8, 0, 12, 30, 0, 0, 0, 0}) PutFixed8(&b, h);
  PutFixedText(&b, "uno", 26);
  PutFixedText(&b, "due", 26);
  PutFixed16(&b, o.icon);
  PutFixed16(&b, 0);
  PutFixed32(&b, o.post_code);
  PutFixed16(&b, o.small_icon);
  for (int i = 1; i < 10; ++i) PutFixed16(&b, 0);
  PutFixedText(&b, o.description, 186);
  PutFixedText(&b, o.locality, 46);
  PutFixedText(&b, "Roma,V.le", 49);
  PutFixed8(&b, 3);
  PutFixedText(&b, o.town, 40);
  EXPECT_EQ(b.size(), 512u);
  return b;
}

std::string Counted(uint16_t n, const std::string& records) {
  std::string b;
  PutFixed16(&b, n);
  return b + records;
}

std::string PictureEntry(const std::string& name) {
  std::string b(2, '\0');
  PutFixedText(&b, name, 62);
  return b;
}

class ConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net = BuildSampleNetwork(dir.path() + "network/");
    ASSERT_EQ(OpenNetwork(&db, net), 0);
    for (const std::string& d : {old, pics, images}) Env::Default()->CreateDir(d);
    set.SetProfilePath(f.profile);
    ASSERT_EQ(set.Open(f.cat, f.tmp, f.bak), kCatalogOk);
    WriteFile(pics + "fork.bmp", "BMfork");
    WriteFile(pics + "cup.bmp", "BMcup");
    // The last entry is cut short: it is still taken.
    WriteFile(old + "bmplist.dat", PictureEntry("fork.bmp") + PictureEntry("cup.bmp").substr(0, 20));
    WriteFile(old + "catalog.dat",
              Counted(5, OldCatalog(1, 0, "Ristoranti", "RIST", 1, 36, 5, 5) +
                             OldCatalog(1, 1, "Pizzerie", "PIZZ", 0, 35, 10, 11) +
                             OldCatalog(1, 4, "Orfano", "ORF", 0, 2, 0, 0) +
                             OldCatalog(1, 0, "Padre tardo", "PT", 0, 0, 0, 0) +
                             OldCatalog(0, 0, "Vuoto", "VU", 0, 0, 0, 0)));
    Old a;
    a.name = "Da Mario";
    a.town = "Milano";
    a.description = "buona";
    a.icon = 1;
    a.small_icon = 2;
    a.post_code = 2010;
    a.param3 = 7;
    Old b;
    b.name = "Lontano";
    b.town = "Atlantide";
    Old c;
    c.in_use = 0;
    c.name = "cancellato";
    Old d;
    d.name = "Nessuna zona";
    Old e;
    e.name = "In Brera";
    e.locality = "Brera";
    e.town = "Milano";
    WriteFile(old + "RIST.dat", Counted(5, OldElement(a) + OldElement(b) + OldElement(c) + OldElement(d) +
                                               OldElement(e)));
    WriteFile(old + "PIZZ.dat", Counted(1, OldElement(d)));
    WriteFile(old + "ORF.dat", Counted(0, ""));
  }

  TempDir dir;
  SampleNetwork net;
  CNetDB db;
  std::string old = dir.path() + "old/";
  std::string pics = dir.path() + "pics/";
  std::string images = dir.path() + "images/";
  CatalogFolders f;
  CCatalogSet set;
  RecordingHooks hooks;
};

bool HasBox(const RecordingHooks& hooks, const std::string& text) {
  for (const auto& b : hooks.boxes()) {
    if (b.text == text) return true;
  }
  return false;
}

TEST_F(ConverterTest, ConvertsCatalogsElementsPicturesAndDescriptions) {
  StringTable strings;
  strings.Set(res::kStrReady, "Pronto");
  const StringTable* previous_strings = CurrentStringTable();
  SetCurrentStringTable(&strings);
  CCatalogConverter conv(set, images, &db);
  EXPECT_EQ(conv.ConvertFolder(old, pics), 2);
  SetCurrentStringTable(previous_strings);
  EXPECT_TRUE(HasBox(hooks, "Impossibile convertire il catalogo Orfano:\nnon trovo il catalogo padre Padre tardo"));
  EXPECT_TRUE(HasBox(hooks, "Impossibile convertire l'elemento di nome <Lontano>:\nnon trovo la citt\xE0 Atlantide"));
  EXPECT_TRUE(HasBox(hooks, "Non riesco ad aprire il catalogo " + old + "PT.dat"));
  EXPECT_EQ(hooks.wait_depth(), 0);
  EXPECT_EQ(hooks.StatusText(), "Pronto");  // not the conversion's text, left behind

  const uint16_t rist = set.FindCatalogByName("Ristoranti");
  const uint16_t pizz = set.FindCatalogByName("Pizzerie");
  ASSERT_EQ(rist, 1);
  ASSERT_EQ(pizz, 2);
  EXPECT_EQ(set.FindCatalogByName("Padre tardo"), 3);  // added, without elements
  const CatalogRecord& r = *set.Record(rist);
  EXPECT_EQ(r.LabelField, 0);  // code 36 cleared with its sizes
  EXPECT_EQ(r.LabelWidth, 0);
  EXPECT_EQ(r.ParamName[2], "p3");
  EXPECT_EQ(r.Flags, CatalogRecord::kDrawIconFlag);
  EXPECT_EQ(set.GetPictureName(r.Icon), "fork.bmp");
  EXPECT_EQ(set.Record(pizz)->Parent, rist);
  EXPECT_EQ(set.Record(pizz)->LabelField, 35);
  EXPECT_EQ(set.Record(pizz)->LabelHeight, 11);
  EXPECT_EQ(ReadFile(images + "fork.bmp"), "BMfork");
  EXPECT_EQ(ReadFile(images + "cup.bmp"), "BMcup");

  EXPECT_EQ(r.MaxElementId, 3u);  // the refused and the unused element are not added
  CCatalogTable* t = nullptr;
  ASSERT_EQ(set.OpenTable(rist, &t), kCatalogOk);
  CatalogElement e;
  ASSERT_TRUE(t->ReadElement(1, &e));
  EXPECT_EQ(e.Name, "Da Mario");
  EXPECT_EQ(e.ZoneName, "Milano,Milano");
  EXPECT_EQ(e.ZoneKind, 2);
  EXPECT_EQ(e.PostCode, "2010");
  EXPECT_EQ(e.Param3, 7.0);
  EXPECT_EQ(e.Param4, -3.0);
  EXPECT_EQ(e.Phone, "02123");
  EXPECT_EQ(e.Street, "Roma,V.le");
  EXPECT_EQ(e.Category, 3);
  EXPECT_EQ((std::array<uint8_t, 8>{8, 0, 12, 30, 0, 0, 0, 0}), e.Hours);
  EXPECT_EQ(set.GetPictureName(e.Icon), "fork.bmp");
  EXPECT_EQ(set.GetPictureName(e.SmallIcons[0]), "cup.bmp");
  EXPECT_EQ(e.HasDescription, 1u);
  std::string text;
  ASSERT_EQ(set.ReadDescription(rist, 1, &text), kCatalogOk);
  EXPECT_EQ(text, "buona");
  ASSERT_TRUE(t->ReadElement(2, &e));
  EXPECT_EQ(e.Name, "Nessuna zona");
  EXPECT_EQ(e.ZoneName, "");
  EXPECT_EQ(e.ZoneKind, 0);
  EXPECT_EQ(e.PhonePrefix, 0);
  ASSERT_TRUE(t->ReadElement(3, &e));
  EXPECT_EQ(e.ZoneName, "Brera,Milano");
  EXPECT_EQ(e.ZoneKind, 1);

  // Now that "Padre tardo" exists, its early child converts; then nothing is left.
  EXPECT_EQ(conv.ConvertFolder(old, pics), 1);
  EXPECT_EQ(set.Record(set.FindCatalogByName("Orfano"))->Parent, 3);
  EXPECT_EQ(conv.ConvertFolder(old, pics), 0);

  // The set's save writes what the run added.
  ASSERT_EQ(set.Save(), kCatalogOk);
  set.CloseTables();
  ASSERT_EQ(set.Open(f.cat, f.tmp, f.bak), kCatalogOk);
  EXPECT_EQ(set.FindCatalogByName("Orfano"), 4);
  ASSERT_EQ(set.OpenTable(rist, &t), kCatalogOk);
  EXPECT_EQ(t->GetName(3), "In Brera");
}

TEST_F(ConverterTest, DamagedOrMissingOldFilesEndTheRun) {
  CCatalogConverter conv(set, images, &db);
  WriteFile(old + "catalog.dat", Counted(3, OldCatalog(1, 0, "x", "X", 0, 0, 0, 0)));  // count beyond the file
  EXPECT_FALSE(conv.ReadOldCatalogs(old));
  EXPECT_TRUE(HasBox(hooks, "Errore di lettura del file di definizione dei cataloghi"));
  EXPECT_EQ(conv.ConvertFolder(old, pics), 0xFFFF);
  EXPECT_TRUE(set.records().empty());
  Env::Default()->RemoveFile(old + "bmplist.dat");
  EXPECT_FALSE(conv.ReadOldPictureList(old));
  EXPECT_TRUE(HasBox(hooks, "Non riesco ad aprire il file delle immagini"));
  // An element file name from the data that leaves the folder is refused.
  WriteFile(old + "catalog.dat", Counted(1, OldCatalog(1, 0, "x", "../x", 0, 0, 0, 0)));
  ASSERT_TRUE(conv.ReadOldCatalogs(old));
  EXPECT_FALSE(conv.ReadOldElements(old, 0));
  Env::Default()->RemoveFile(old + "catalog.dat");
  EXPECT_FALSE(conv.CheckFolder(old));
  EXPECT_TRUE(HasBox(hooks, "Il percorso specificato non contiene cataloghi 2.0"));
}

class Prompts : public ConverterPrompts {
 public:
  std::string catalog_file, picture_file;
  bool ChooseOldCatalogFile(std::string* path) override {
    *path = catalog_file;
    return !catalog_file.empty();
  }
  bool ChooseOldPictureFolder(std::string* path) override {
    *path = picture_file;
    return !picture_file.empty();
  }
};

TEST_F(ConverterTest, RunReportsTheCount) {
  CCatalogConverter conv(set, images, &db);
  Prompts p;
  conv.Run(p);  // cancelled: nothing
  EXPECT_TRUE(hooks.boxes().empty());
  p.catalog_file = old + "catalog.dat";
  p.picture_file = pics + "fork.bmp";
  conv.Run(p);
  ASSERT_FALSE(hooks.boxes().empty());
  EXPECT_EQ(hooks.boxes().back().text, "Operazione terminata: 2 cataloghi importati");
  // A picture already in the image folder is not copied, and keeps its name.
  std::string path = images + "fork.bmp";
  EXPECT_TRUE(conv.ImportPicture(&path));
  EXPECT_EQ(path, "fork.bmp");
}

}  // namespace
}  // namespace tebin::testing
