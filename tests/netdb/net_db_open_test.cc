// Opening and closing a network folder, and what damaged files do.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "netdb/db/net_db.h"
#include "tests/support/fault_env.h"
#include "tests/support/network/test_network.h"
#include "tests/support/read_only_mount.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"

namespace tebin {
namespace {

using testing::OpenNetwork;
using testing::ReadFile;
using testing::SampleNetwork;
using testing::TempDir;
using testing::WriteFile;

class OpenTest : public ::testing::Test {
 protected:
  void SetUp() override { net_ = testing::BuildSampleNetwork(dir_.path()); }

  // Rewrites db.dat through a change of the decoded header.
  static void ChangeHeader(const std::string& main, const std::function<void(DBData*)>& change) {
    DBData h;
    ASSERT_EQ(DecodeDBData(ReadFile(main + "db.dat"), &h), 0);
    change(&h);
    WriteFile(main + "db.dat", EncodeDBData(h));
  }

  TempDir dir_;
  SampleNetwork net_;
  CNetDB db_;
};

TEST_F(OpenTest, OpensTheSampleAndCountsLiveRecords) {
  ASSERT_EQ(OpenNetwork(&db_, net_), 0);
  EXPECT_TRUE(db_.is_open());
  EXPECT_EQ(db_.network_id(), 7);
  EXPECT_FALSE(db_.indexes_rebuilt());
  EXPECT_FALSE(db_.IsModified());
  uint32_t n = 0;
  EXPECT_EQ(db_.GetNodeCount(&n), 0);
  EXPECT_EQ(n, 16u);
  EXPECT_EQ(db_.GetSegmentCount(&n), 0);
  EXPECT_EQ(n, 15u);
  EXPECT_EQ(db_.GetStreetCount(&n), 0);
  EXPECT_EQ(n, 8u);
  uint16_t w = 0;
  EXPECT_EQ(db_.GetShireCount(&w), 0);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(db_.time_rows(), 7);
  EXPECT_EQ(db_.time_columns(), 5);
  EXPECT_EQ(db_.GetCellCount(), 36);
  // The grid lists every node of the sample in the cell of its position.
  uint32_t found = 0;
  EXPECT_EQ(db_.FindNearestNode(db_.nodes().GetLongitude(net_.nodes[3]) + 100,
                                db_.nodes().GetLatitude(net_.nodes[3]) - 100, &found),
            0);
  EXPECT_EQ(found, net_.nodes[3]);
}

TEST_F(OpenTest, AlreadyOpenAndNothingOpen) {
  EXPECT_EQ(db_.Close(), DBERR_NOTHING_OPEN);
  ASSERT_EQ(OpenNetwork(&db_, net_), 0);
  EXPECT_EQ(OpenNetwork(&db_, net_), DBERR_ALREADY_OPEN);
  EXPECT_TRUE(db_.is_open());
  EXPECT_EQ(db_.Close(), 0);
  EXPECT_EQ(db_.Close(), DBERR_NOTHING_OPEN);
  uint32_t n;
  EXPECT_EQ(db_.GetNodeCount(&n), DBERR_NOT_OPEN);
}

// Two network objects on one folder would each save their own view of the
// tables over the other's: the second is refused before it touches anything
// (the first's staged files stay), until the first closes.
TEST_F(OpenTest, ANetworkFolderOpenInOneObjectIsRefusedToAnother) {
  ASSERT_EQ(OpenNetwork(&db_, net_), 0);
  WriteFile(net_.temp + "staged.dat", "the first one's save");
  CNetDB second;
  EXPECT_EQ(OpenNetwork(&second, net_), DBERR_ALREADY_OPEN);
  EXPECT_FALSE(second.is_open());
  EXPECT_EQ(ReadFile(net_.temp + "staged.dat"), "the first one's save");
  EXPECT_EQ(OpenNetwork(&second, net_), DBERR_ALREADY_OPEN);  // still so, not a one-off

  ASSERT_EQ(db_.Close(), 0);
  EXPECT_EQ(OpenNetwork(&second, net_), 0);
  EXPECT_EQ(OpenNetwork(&db_, net_), DBERR_ALREADY_OPEN);
}

TEST_F(OpenTest, DamagedHeadersGiveTheirCodes) {
  using Damage = std::function<void(const std::string& main)>;
  struct Case {
    const char* name;
    Damage damage;
    int code;
    const char* file = "db.dat";  // the file the failed open names ("": the folder)
  };
  const Case cases[] = {
      {"missing db.dat", [](const std::string& m) { Env::Default()->RemoveFile(m + "db.dat"); }, DBERR_NOT_FOUND,
       ""},
      {"major version 2", [](const std::string& m) { ChangeHeader(m, [](DBData* h) { h->MajorVersion = 2; }); },
       DBERR_OLD_VERSION},
      {"cut short",
       [](const std::string& m) {
         std::string b = ReadFile(m + "db.dat");
         WriteFile(m + "db.dat", b.substr(0, b.size() - 3));
       },
       DBERR_READ},
      {"zero cell width", [](const std::string& m) { ChangeHeader(m, [](DBData* h) { h->Larghezza = 0; }); },
       DBERR_READ},
      {"zero cell height", [](const std::string& m) { ChangeHeader(m, [](DBData* h) { h->Altezza = 0; }); },
       DBERR_READ},
      {"more deleted than ever made",
       [](const std::string& m) { ChangeHeader(m, [](DBData* h) { h->TotDel[kTownKind] = 99; }); }, DBERR_READ},
      // The list file is there, empty: a list that does not fit, not a
      // missing file.
      {"street deletions without their list",
       [](const std::string& m) {
         ChangeHeader(m, [](DBData* h) {
           h->TotDel[kStreetKind] = 3;
           h->LastID[kStreetKind] += 3;
         });
       },
       DBERR_READ, "delstre.dat"},
      // Last ids far beyond what the tables hold would size id lists and
      // the node index walk from the header alone.
      {"huge last node id",
       [](const std::string& m) { ChangeHeader(m, [](DBData* h) { h->LastID[kNodeKind] = 0xFFFFFFF0u; }); },
       DBERR_READ},
      {"huge last street id and deletions",
       [](const std::string& m) {
         ChangeHeader(m, [](DBData* h) {
           h->LastID[kStreetKind] = 0x7FFFFFFFu;
           h->TotDel[kStreetKind] = 0x7FFFFFF0u;
         });
       },
       DBERR_READ},
      {"last shire id beyond its table",
       [](const std::string& m) { ChangeHeader(m, [](DBData* h) { h->LastID[kShireKind] = 0xFFFFu; }); },
       DBERR_READ},
      // A definition missing or damaged is that, not a lack of memory.
      {"a missing table definition", [](const std::string& m) { Env::Default()->RemoveFile(m + "def.twn"); },
       DBERR_NOT_FOUND, "def.twn"},
      {"a table definition cut short",
       [](const std::string& m) { WriteFile(m + "def.sgm", ReadFile(m + "def.sgm").substr(0, 20)); }, DBERR_READ,
       "def.sgm"},
      {"a table definition of noise",
       [](const std::string& m) { WriteFile(m + "def.str", std::string(ReadFile(m + "def.str").size(), '\x9C')); },
       DBERR_READ, "def.str"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    SampleNetwork net = testing::BuildSampleNetwork(dir.path());
    c.damage(net.main);
    CNetDB db;
    EXPECT_EQ(OpenNetwork(&db, net), c.code) << c.name;
    EXPECT_FALSE(db.is_open()) << c.name;
    EXPECT_EQ(db.open_failed_file(), c.file[0] == '\0' ? std::string() : net.main + c.file) << c.name;
  }
}

// A hyperlink file that cannot be read is a read error naming it (it was
// told as a lack of memory).
TEST_F(OpenTest, AnUnreadableHyperlinkFileIsAReadErrorNamingIt) {
  WriteFile(net_.main + kHyperLinkFile, "1,2,3,4,5,6,7,8\r\n");
  testing::FaultEnv env;
  env.FailReadsOf(kHyperLinkFile);
  CNetDB db(&env);
  EXPECT_EQ(OpenNetwork(&db, net_), DBERR_READ);
  EXPECT_EQ(db.open_failed_file(), net_.main + kHyperLinkFile);
  env.Heal();
  EXPECT_EQ(OpenNetwork(&db, net_), DBERR_OK);
  EXPECT_EQ(db.open_failed_file(), "");
}

TEST_F(OpenTest, DamagedDeletionListsAreRefused) {
  // Delete two streets, save, then damage delstre.dat in several ways.
  ASSERT_EQ(OpenNetwork(&db_, net_), 0);
  ASSERT_EQ(db_.DeleteStreet(net_.streets.strasse, false), 0);
  ASSERT_EQ(db_.DeleteStreet(net_.streets.vico_lungo, false), 0);
  ASSERT_EQ(db_.Save(SAVE_ALL), 0);
  ASSERT_EQ(db_.Close(), 0);
  const std::string path = net_.main + "delstre.dat";
  const std::string good = ReadFile(path);
  ASSERT_EQ(good.size(), 8u);
  std::string twice = good.substr(0, 4) + good.substr(0, 4);
  std::string out_of_range = good.substr(0, 4);
  PutFixed32(&out_of_range, 999);
  std::string live = good.substr(0, 4);
  PutFixed32(&live, net_.streets.via_roma_5);
  // A list that is there but does not fit is told as a bad file, a missing
  // one as missing; either way the open names it.
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // none: the file removed
    int code;
  };
  const Case cases[] = {{"cut short", good.substr(0, 6), DBERR_READ},
                        {"an id twice", twice, DBERR_READ},
                        {"an id out of range", out_of_range, DBERR_READ},
                        {"a live street's id", live, DBERR_READ},
                        {"missing", std::nullopt, DBERR_NOT_FOUND}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.bytes) {
      WriteFile(path, *c.bytes);
    } else {
      ASSERT_EQ(::unlink(path.c_str()), 0);
    }
    CNetDB db;
    EXPECT_EQ(OpenNetwork(&db, net_), c.code);
    EXPECT_EQ(db.open_failed_file(), path);
  }
  WriteFile(path, good);
  CNetDB db;
  EXPECT_EQ(OpenNetwork(&db, net_), 0);
}

TEST_F(OpenTest, MissingOrDamagedNameIndexesAreRebuilt) {
  for (const char* file : {"towns.ndx", "streets.ndx", "nations.ndx"}) {
    for (int damage = 0; damage < 3; ++damage) {
      TempDir dir;
      SampleNetwork net = testing::BuildSampleNetwork(dir.path());
      const std::string path = net.main + file;
      std::string bytes = ReadFile(path);
      if (damage == 0) Env::Default()->RemoveFile(path);
      if (damage == 1) WriteFile(path, bytes.substr(0, bytes.size() - 1));
      if (damage == 2) WriteFile(path, std::string(bytes.size(), '\x7F'));
      CNetDB db;
      ASSERT_EQ(OpenNetwork(&db, net), 0) << file << " " << damage;
      EXPECT_TRUE(db.indexes_rebuilt());
      EXPECT_TRUE(db.ModifiedFlags() & SAVE_TOWN_INDEX);
      uint32_t id = 0;
      EXPECT_EQ(db.SearchTownIndex("Cinisello Balsamo", net.shire_milano, &id, true), 0);
      EXPECT_EQ(id, net.town_cinisello);
      EXPECT_EQ(db.SearchStreetIndex("Piazza Citta", 9, &id, true), 0);
      EXPECT_EQ(id, net.streets.piazza_citta);
    }
  }
}

TEST_F(OpenTest, MissingNodeGridIsRebuilt) {
  Env::Default()->RemoveFile(net_.main + "def.ndh");
  ASSERT_EQ(OpenNetwork(&db_, net_), 0);
  EXPECT_TRUE(db_.indexes_rebuilt());
  uint32_t found = 0;
  db_.FindNearestNode(db_.nodes().GetLongitude(net_.branch_node), db_.nodes().GetLatitude(net_.branch_node), &found);
  EXPECT_EQ(found, net_.branch_node);
  // The junction (levels 4, 5 and 3) sorts before level-3 nodes of its cell.
  uint16_t cell = db_.GetCellIndex(db_.nodes().GetLongitude(net_.nodes[5]), db_.nodes().GetLatitude(net_.nodes[5]));
  EXPECT_GE(db_.nodes().GetCellCountFromLevel(cell, 14 - 5), 1u);
}

TEST_F(OpenTest, TemporaryFolderIsEmptiedOnlyWhenItIsTheNetworks) {
  // Own folder: emptied at open, marker kept.
  WriteFile(net_.temp + "leftover.dat", "x");
  ASSERT_EQ(OpenNetwork(&db_, net_), 0);
  EXPECT_FALSE(Env::Default()->FileExists(net_.temp + "leftover.dat"));
  EXPECT_TRUE(Env::Default()->FileExists(net_.temp + kTempFolderMarker));
  ASSERT_EQ(db_.Close(), 0);

  auto budgets = testing::DefaultStartBudgets();
  auto max = testing::DefaultMaxBudgets();
  TempDir other;
  WriteFile(other.path() + "precious.txt", "keep me");
  struct Case {
    const char* name;
    std::string temp;
  };
  const Case cases[] = {
      {"no name", ""},
      {"the main folder", net_.main},
      {"the main folder spelt differently", net_.main + "./"},
      {"the backup folder", net_.backup},
      {"a folder with files of its own", other.path()},
  };
  for (const Case& c : cases) {
    CNetDB db;
    EXPECT_EQ(db.Open(net_.main, c.temp, net_.backup, budgets, max), DBERR_BAD_TEMP_FOLDER) << c.name;
  }
  EXPECT_EQ(ReadFile(other.path() + "precious.txt"), "keep me");
  EXPECT_TRUE(Env::Default()->FileExists(net_.main + "db.dat"));

  // Another network's temporary folder is not this one's.
  TempDir dir2;
  SampleNetwork second = testing::BuildSampleNetwork(dir2.path(), 8);
  CNetDB db;
  EXPECT_EQ(db.Open(net_.main, second.temp, net_.backup, budgets, max), DBERR_BAD_TEMP_FOLDER);
}

TEST_F(OpenTest, ACopiedOrMovedNetworkOwnsTheTemporaryFolderInsideIt) {
  namespace fs = std::filesystem;
  // The marker's text: the main folder, canonical, with its slash.
  auto marker_of = [](const std::string& main) {
    std::string s = fs::weakly_canonical(main).string();
    if (s.back() != '/') s += '/';
    return s + "\r\n";
  };
  auto budgets = testing::DefaultStartBudgets();
  auto max = testing::DefaultMaxBudgets();
  // Opened once where it was made: the marker names that folder.
  const std::string inner = net_.main + "Temp/";
  ASSERT_EQ(db_.Open(net_.main, inner, net_.backup, budgets, max), 0);
  ASSERT_EQ(db_.Close(), 0);
  WriteFile(inner + "leftover.dat", "x");

  TempDir elsewhere;
  const std::string copy = elsewhere.path() + "net/";
  fs::copy(net_.main, copy, fs::copy_options::recursive);
  CNetDB db;
  ASSERT_EQ(db.Open(copy, copy + "Temp/", elsewhere.path() + "bak/", budgets, max), 0);
  EXPECT_FALSE(Env::Default()->FileExists(copy + "Temp/leftover.dat"));
  EXPECT_EQ(ReadFile(copy + "Temp/" + kTempFolderMarker), marker_of(copy));
  ASSERT_EQ(db.Close(), 0);

  // The original keeps its own folder; a temporary folder outside the copy
  // that names the original is still not the copy's.
  EXPECT_EQ(ReadFile(inner + kTempFolderMarker), marker_of(net_.main));
  EXPECT_EQ(db.Open(copy, inner, elsewhere.path() + "bak/", budgets, max), DBERR_BAD_TEMP_FOLDER);
}

// Reached through a read-only mount, the network's own temporary folder
// (its marker naming where it was opened before) cannot be written: that is
// a write failure, not a folder taken by other data, and nothing changes.
TEST_F(OpenTest, AnOwnTemporaryFolderOnAReadOnlyMediumIsAWriteFailure) {
  const std::string inner = net_.main + "Temp/";
  auto budgets = testing::DefaultStartBudgets();
  auto max = testing::DefaultMaxBudgets();
  ASSERT_EQ(db_.Open(net_.main, inner, net_.backup, budgets, max), 0);
  ASSERT_EQ(db_.Close(), 0);
  const std::string marker = ReadFile(inner + kTempFolderMarker);

  if (!testing::ReadOnlyMount::MayMount()) GTEST_SKIP() << "mounting needs root";
  testing::ReadOnlyMount medium(net_.main);
  ASSERT_TRUE(medium.mounted()) << "a read-only mount was refused: " << medium.why_not();
  TempDir writable;
  CNetDB db;
  EXPECT_EQ(db.Open(medium.path(), medium.path() + "Temp/", writable.path() + "bak/", budgets, max), DBERR_WRITE);
  EXPECT_EQ(ReadFile(inner + kTempFolderMarker), marker);
}

TEST_F(OpenTest, TraceLevelShowsTheHeaderAndIsResetByClose) {
  std::vector<std::string> shown;
  db_.SetTraceSink([&](const std::string& text) { shown.push_back(text); });
  ASSERT_EQ(OpenNetwork(&db_, net_), 0);
  EXPECT_TRUE(shown.empty());
  ASSERT_EQ(db_.Close(), 0);
  db_.SetTraceLevel(1);
  ASSERT_EQ(OpenNetwork(&db_, net_), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("DBData\n\n", 0), 0u);
  ASSERT_EQ(db_.Close(), 0);
  EXPECT_EQ(db_.trace_level(), 0);
}

TEST_F(OpenTest, CloseRewritesTheHyperlinkFileAndDropsUnsavedEdits) {
  ASSERT_EQ(OpenNetwork(&db_, net_), 0);
  StreetRecord s;
  s.name = "Via Nuova";
  ASSERT_EQ(db_.AddStreet(&s), 0);
  EXPECT_TRUE(db_.IsModified());
  ASSERT_EQ(db_.AddHyperLink(HyperLink{{7, 1, 2, 3}, {9, 4, 5, 6}}), 0);
  ASSERT_EQ(db_.Close(), 0);
  EXPECT_EQ(ReadFile(net_.main + "hyplinks.dat"), "7,1,2,3,9,4,5,6\r\n");
  ASSERT_EQ(OpenNetwork(&db_, net_), 0);
  uint32_t n = 0;
  db_.GetStreetCount(&n);
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(db_.hyperlinks().size(), 1u);
}

// Another copy of the network wrote its links while this one was open: the
// close keeps them unless this run changed its own.
TEST_F(OpenTest, CloseLeavesAHyperlinkFileChangedOnDiskWhenItsLinksAreUnchanged) {
  const std::string own = "7,1,2,3,9,4,5,6\r\n";
  const std::string others = "7,10,20,30,8,40,50,60\r\n";
  struct Case {
    const char* name;
    bool changed_on_disk;
    bool links_changed;
    std::string after;
  };
  const Case cases[] = {
      {"nothing changed", false, false, own},
      {"another copy's links written, this run's unchanged", true, false, others},
      {"another copy's links written, a link added in this run", true, true, own + "1,2,3,4,5,6,7,8\r\n"},
      {"a link added in this run", false, true, own + "1,2,3,4,5,6,7,8\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = net_.main + "hyplinks.dat";
    WriteFile(path, own);
    ASSERT_EQ(OpenNetwork(&db_, net_), 0);
    if (c.changed_on_disk) {
      // As a copy program puts it: beside the old file, renamed over it.
      WriteFile(path + ".new", others);
      ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
    }
    if (c.links_changed) {
      ASSERT_EQ(db_.AddHyperLink(HyperLink{{1, 2, 3, 4}, {5, 6, 7, 8}}), 0);
    }
    ASSERT_EQ(db_.Close(), 0);
    EXPECT_EQ(ReadFile(path), c.after);
  }
}

TEST_F(OpenTest, DerivedFilesAreReadWhenUsable) {
  WriteFile(net_.main + "townstre.dat", EncodeTownStreets({3, 1}));
  WriteFile(net_.main + "mega.ndx", EncodeMegaIndex({{0x14, 0, 2}}));
  ASSERT_EQ(OpenNetwork(&db_, net_), 0);
  EXPECT_EQ(db_.town_streets(), (std::vector<uint32_t>{3, 1}));
  EXPECT_EQ(db_.mega_index().size(), 1u);
  ASSERT_EQ(db_.Close(), 0);
  WriteFile(net_.main + "mega.ndx", "\x05\x00");
  ASSERT_EQ(OpenNetwork(&db_, net_), 0);
  EXPECT_TRUE(db_.mega_index().empty());
  ASSERT_EQ(db_.Close(), 0);

  // An extra-urban network does not read the town-street list.
  TempDir dir;
  SampleNetwork rural = testing::BuildSampleNetwork(dir.path(), 9, 1);
  WriteFile(rural.main + "townstre.dat", EncodeTownStreets({3, 1}));
  CNetDB db;
  ASSERT_EQ(OpenNetwork(&db, rural), 0);
  EXPECT_TRUE(db.town_streets().empty());
  EXPECT_EQ(db.time_rows(), 1);
  EXPECT_EQ(db.time_columns(), 3);
}

}  // namespace
}  // namespace tebin
