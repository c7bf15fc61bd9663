#include <gtest/gtest.h>

#include "foundation/blockstore/file_commit.h"
#include "tests/foundation/blockstore_test_util.h"
#include "tests/support/recording_env.h"
#include "tests/support/recording_hooks.h"

namespace tebin::testing {
namespace {

constexpr uint32_t kKeys = 150;  // two list files
constexpr uint32_t kMaxId = 24;

bool Exists(const std::string& path) { return Env::Default()->FileExists(path); }

// Everything a reader can see of the test table: every record and list.
std::vector<std::string> Snapshot(TestTable* t) {
  std::vector<std::string> out;
  for (uint32_t id = 1; id <= kMaxId; ++id) {
    std::string rec = "<none>";
    if (t->Exists(id)) {
      EXPECT_TRUE(t->ReadRecordCopy(id, &rec)) << id;
    }
    out.push_back(rec);
  }
  for (uint32_t key = 0; key < kKeys; ++key) {
    std::string ids;
    KeyList* list = t->GetList(key);
    EXPECT_NE(list, nullptr) << key;
    if (!list) continue;
    for (uint32_t id : list->ids()) ids += std::to_string(id) + ",";
    out.push_back(ids + std::string(list->header(), list->header_size()));
  }
  return out;
}

int OpenTable(TestTable* t, const Folders& f) {
  int rc = t->Open(f.main, f.tmp, f.bak, "def.dat", 1 << 20, 1 << 20, kKeys);
  if (rc == 0) rc = t->OpenListIndex();
  return rc;
}

// The owner's save: stage, flush the lists, commit, put the lists in place.
int Save(TestTable* t) {
  int rc = t->StageSave();
  if (rc == 0) rc = t->FlushLists();
  if (rc == 0) rc = t->CommitSave();
  if (rc == 0) rc = t->SaveListIndex();
  return rc;
}

// Ten records and a few lists, saved to `f`.
void BuildOldVersion(const Folders& f) {
  TestTable t;
  ASSERT_EQ(t.Setup(f.main, f.tmp, f.bak, TestDefinition(64, 16, 64, 64), kKeys), 0);
  for (uint32_t id = 1; id <= 10; ++id) {
    ASSERT_EQ(t.SetField(id, kId, U32(id)), 0);
    ASSERT_EQ(t.SetField(id, kC, Prefixed("old" + std::string(id * 3, 'o'))), 0);
  }
  for (uint32_t key : {3u, 99u, 120u})
    for (uint32_t id = 1; id <= 4; ++id) ASSERT_EQ(t.InsertInList(key, id * key, 0), 0);
  std::memcpy(t.GetList(3)->header(), "HDR-OLD!", 8);
  ASSERT_EQ(t.MarkListDirty(3), 0);
  ASSERT_EQ(Save(&t), 0);
}

// Changes that touch old blocks, new blocks, a new ID block and both list files.
void MakeNewVersion(TestTable* t) {
  ASSERT_EQ(t->SetField(1, kC, Prefixed("new, and longer than before")), 0);
  ASSERT_EQ(t->SetField(5, kA, "AAAAAAAA"), 0);
  ASSERT_EQ(t->Delete(2), 0);
  for (uint32_t id = 11; id <= kMaxId; ++id) ASSERT_EQ(t->SetField(id, kB, U32(id * 7)), 0);
  ASSERT_EQ(t->InsertInList(3, 777, 2), 0);
  ASSERT_EQ(t->RemoveFromList(120, 240), 2);
  ASSERT_EQ(t->InsertInList(149, 5, 0), 0);
  std::memcpy(t->GetList(3)->header(), "HDR-NEW!", 8);
}

TEST(BlockStoreSave, SaveAndReopenRoundTrip) {
  Folders f;
  BuildOldVersion(f);
  TestTable t;
  ASSERT_EQ(OpenTable(&t, f), 0);
  const std::vector<std::string> old_version = Snapshot(&t);
  EXPECT_EQ(old_version[0], U32(1) + U16(0) + "\x04" + Prefixed("oldooo"));
  EXPECT_EQ(old_version[kMaxId + 3], "12,9,6,3,HDR-OLD!");
  EXPECT_EQ(old_version[kMaxId + 4], std::string(8, '\0'));  // key 4: no list, zeroed header
  MakeNewVersion(&t);
  const std::vector<std::string> new_version = Snapshot(&t);
  ASSERT_EQ(Save(&t), 0);
  EXPECT_EQ(Snapshot(&t), new_version);

  // The backup folder holds the previous version; the temporary folder no
  // longer holds the table's files.
  EXPECT_TRUE(Exists(f.bak + "def.dat"));
  EXPECT_TRUE(Exists(f.bak + "TST00000.dat"));
  std::vector<std::string> left;
  Env::Default()->ListDir(f.tmp, &left);
  EXPECT_TRUE(left.empty()) << (left.empty() ? "" : left.front());
  EXPECT_FALSE(Exists(f.main + "def.dat.cmt"));

  TestTable again;
  ASSERT_EQ(OpenTable(&again, f), 0);
  EXPECT_EQ(Snapshot(&again), new_version);
  TestTable backup;
  Folders unused;
  ASSERT_EQ(backup.Open(f.bak, unused.tmp, unused.bak, "def.dat", 1 << 20, 1 << 20, 0), 0);
  std::string rec;
  ASSERT_TRUE(backup.ReadRecordCopy(1, &rec));
  EXPECT_EQ(rec, old_version[0]);
}

TEST(BlockStoreSave, BlocksListsAndTheMarkerAreSyncedBeforeTheyAreRenamed) {
  Folders f;
  BuildOldVersion(f);
  RecordingEnv env;
  TestTable t(&env);
  ASSERT_EQ(OpenTable(&t, f), 0);
  MakeNewVersion(&t);
  ASSERT_EQ(Save(&t), 0);
  EXPECT_GT(env.CountOf(RecordingEnv::Op::kRename), 5);
  for (const std::string& r : env.RenamesBeforeSync()) ADD_FAILURE() << "renamed before sync: " << r;
  for (const std::string& d : env.FoldersLeftUnsynced()) ADD_FAILURE() << "folder not synced: " << d;
  // The commit marker goes only after a sync of the main folder.
  const auto& events = env.events();
  const std::string marker = f.main + CBlockStore::CommitMarkerName("def.dat");
  bool synced_since_rename = true;
  int markers_removed = 0;
  for (const auto& e : events) {
    if (e.op == RecordingEnv::Op::kRename && e.to.rfind(f.main, 0) == 0) synced_since_rename = false;
    if (e.op == RecordingEnv::Op::kSyncDir && e.path + "/" == f.main) synced_since_rename = true;
    if (e.op == RecordingEnv::Op::kRemove && e.path == marker) {
      ++markers_removed;
      EXPECT_TRUE(synced_since_rename);
    }
  }
  EXPECT_GT(markers_removed, 0);
}

TEST(BlockStoreSave, StagingAnUnchangedTableCopiesEveryBlockAndTheDefinition) {
  Folders f;
  BuildOldVersion(f);
  TestTable t;
  ASSERT_EQ(OpenTable(&t, f), 0);
  ASSERT_EQ(t.StageSave(), 0);
  for (uint16_t b = 0; b < t.definition().BlocksNum; ++b) {
    const std::string name = t.DataBlockName(b);
    EXPECT_EQ(ReadFile(f.tmp + name), ReadFile(f.main + name)) << name;
  }
  for (uint16_t b = 0; b < t.definition().IDBlocksNum; ++b)
    EXPECT_EQ(ReadFile(f.tmp + t.IDBlockName(b)), ReadFile(f.main + t.IDBlockName(b)));
  EXPECT_EQ(ReadFile(f.tmp + "def.dat"), EncodeDefinition(t.definition()));
}

TEST(BlockStoreSave, NewBlockIsWrittenFromTheCacheAndMovedIntoPlace) {
  Folders f;
  TestTable t;
  ASSERT_EQ(t.Setup(f.main, f.tmp, f.bak, TestDefinition(64, 16), 0), 0);
  ASSERT_EQ(t.SetField(1, kA, "AAAAAAAA"), 0);
  ASSERT_EQ(t.StageSave(), 0);
  EXPECT_TRUE(Exists(f.tmp + "TST00000.dat"));
  EXPECT_FALSE(Exists(f.main + "TST00000.dat"));
  ASSERT_EQ(t.CommitSave(), 0);
  EXPECT_TRUE(Exists(f.main + "TST00000.dat"));
  EXPECT_FALSE(Exists(f.bak + "TST00000.dat"));  // there was no previous version
  std::string rec;
  ASSERT_TRUE(t.ReadFieldCopy(1, kA, &rec));
  EXPECT_EQ(rec, "AAAAAAAA");
}

TEST(BlockStoreSave, ProgressReportsPhasesAndPositions) {
  Folders f;
  TestTable t;
  // Two 16-byte records per 32-byte block, three ids per ID block:
  // 120 records make 60 data blocks and 40 ID blocks.
  ASSERT_EQ(t.Setup(f.main, f.tmp, f.bak, TestDefinition(32, 12, 200, 200), 0), 0);
  for (uint32_t id = 1; id <= 120; ++id) ASSERT_TRUE(t.WriteRecord(id, 16));
  ASSERT_EQ(t.definition().BlocksNum, 60u);
  ASSERT_EQ(t.definition().IDBlocksNum, 40u);
  std::vector<std::string> texts;
  std::vector<int> steps;
  int ends = 0;
  t.SetProgressCallbacks(
      nullptr, [&](int32_t range, const std::string& text) { EXPECT_EQ(range, 100); texts.push_back(text); },
      [&](int32_t pos, const std::string& text) { EXPECT_EQ(text, ""); steps.push_back(pos); }, [&] { ++ends; });
  ASSERT_EQ(t.StageSave(), 0);
  ASSERT_EQ(steps.size(), 100u);
  EXPECT_EQ(steps[59], 59);
  EXPECT_EQ(steps[99], 99);
  ASSERT_EQ(t.CommitSave(), 0);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "Archiviazione temporanea di Prove");
  EXPECT_EQ(texts[1], "Eliminazione di Prove di riserva");
  EXPECT_EQ(texts[2], "Copia di riserva di Prove");
  EXPECT_EQ(texts[3], "Archiviazione di Prove");
  EXPECT_EQ(ends, 4);
}

TEST(BlockStoreSave, FailedCommitIsReportedAndLeavesTheOldVersionThenCanBeRetried) {
  Folders f;
  BuildOldVersion(f);
  FaultEnv env;
  TestTable t(&env);
  ASSERT_EQ(OpenTable(&t, f), 0);
  const std::vector<std::string> old_version = Snapshot(&t);
  MakeNewVersion(&t);
  const std::vector<std::string> new_version = Snapshot(&t);
  ASSERT_EQ(t.StageSave(), 0);
  ASSERT_EQ(t.FlushLists(), 0);
  env.FailAt(7);  // a rename among the moves
  EXPECT_EQ(t.CommitSave(), 3);
  EXPECT_TRUE(env.failed());
  {
    TestTable reader;
    ASSERT_EQ(OpenTable(&reader, f), 0);
    EXPECT_EQ(Snapshot(&reader), old_version);
  }
  // The staged files went back to the temporary folder: the table still
  // reads its new version and the commit can be tried again.
  EXPECT_EQ(Snapshot(&t), new_version);
  env.Heal();
  ASSERT_EQ(t.CommitSave(), 0);
  ASSERT_EQ(t.SaveListIndex(), 0);
  TestTable reader;
  ASSERT_EQ(OpenTable(&reader, f), 0);
  EXPECT_EQ(Snapshot(&reader), new_version);
}

// Fails each file operation of a save in turn, once alone and once as a
// crash (every later operation fails too), and reopens the table after
// each: it must be the old version or the new one, never a mixture, and the
// new one whenever the save reported success.
TEST(BlockStoreSave, EveryFailureDuringSaveLeavesOldOrNewVersion) {
  Folders base;
  BuildOldVersion(base);
  std::vector<std::string> old_version, new_version;
  {
    TestTable t;
    ASSERT_EQ(OpenTable(&t, base), 0);
    old_version = Snapshot(&t);
    MakeNewVersion(&t);
    new_version = Snapshot(&t);
  }
  ASSERT_NE(old_version, new_version);
  for (bool crash : {false, true}) {
    int olds = 0, news = 0;
    for (int k = 1;; ++k) {
      Folders f;
      CopyTree(base.main, f.main);
      FaultEnv env;
      bool saved = false;
      {
        TestTable t(&env);
        ASSERT_EQ(OpenTable(&t, f), 0);
        MakeNewVersion(&t);
        crash ? env.FailFrom(k) : env.FailAt(k);
        saved = Save(&t) == 0;
      }
      if (!env.failed()) {
        EXPECT_TRUE(saved);
        break;
      }
      TestTable reader;
      ASSERT_EQ(OpenTable(&reader, f), 0) << "op " << k << (crash ? " crash" : "");
      const std::vector<std::string> seen = Snapshot(&reader);
      const bool is_old = seen == old_version;
      const bool is_new = seen == new_version;
      EXPECT_TRUE(is_old || is_new) << "mixture after failing op " << k << (crash ? " (crash)" : "");
      if (saved) {
        EXPECT_TRUE(is_new) << "op " << k;
      }
      olds += is_old;
      news += is_new;
      // The reopened table saves cleanly, with no stale file joining in.
      ASSERT_EQ(Save(&reader), 0);
      TestTable again;
      ASSERT_EQ(OpenTable(&again, f), 0);
      EXPECT_EQ(Snapshot(&again), seen) << "op " << k;
    }
    EXPECT_GT(olds, 10);
    if (!crash) {
      EXPECT_GT(news, 0);
    }
  }
}

TEST(BlockStoreSave, DamagedCommitMarkerFailsTheOpen) {
  Folders f;
  BuildOldVersion(f);
  for (const std::string& marker :
       {std::string("junk"), std::string("TBCM") + U32(1) + "\x01" + U16(9) + "../../etc",
        std::string("TBCM") + U32(0x7FFFFFFF)}) {
    WriteFile(f.main + "def.dat.cmt", marker);
    TestTable t;
    EXPECT_EQ(t.Open(f.main, f.tmp, f.bak, "def.dat", 4096, 4096, 0), 2);
  }
  std::vector<std::string> names;
  std::vector<uint8_t> had_old;
  EXPECT_TRUE(DecodeCommitMarker(EncodeCommitMarker({"a.dat", "b.idx"}, {1, 0}), &names, &had_old));
  EXPECT_EQ(names, (std::vector<std::string>{"a.dat", "b.idx"}));
  EXPECT_EQ(had_old, (std::vector<uint8_t>{1, 0}));
}

TEST(BlockStoreSave, BulkLoadWritesConsecutiveRecordsUnderTheBulkExtensions) {
  Folders f;
  TestTable t;
  ASSERT_EQ(t.Setup(f.main, f.tmp, f.bak, TestDefinition(32, 8), 0), 0);
  ASSERT_EQ(t.BeginBulkLoad(), 0);
  for (uint32_t id = 1; id <= 5; ++id) {
    WriteSpan w = t.AppendRecord(0, 12);
    ASSERT_TRUE(w);
    std::memset(w.data(), 'a' + id, 12);
  }
  ASSERT_EQ(t.EndBulkLoad(), 0);
  // Two records per 32-byte block, two ids per ID block.
  EXPECT_EQ(ReadFile(f.main + "TST00000.dbk"), std::string(12, 'b') + std::string(12, 'c') + std::string(8, '\0'));
  EXPECT_EQ(ReadFile(f.main + "TST00002.dbk").substr(0, 12), std::string(12, 'f'));
  EXPECT_EQ(ReadFile(f.main + "TST00000.ibk"), U32(0) + U32(12u << 16));
  EXPECT_EQ(ReadFile(f.main + "TST00002.ibk"), U32(2) + U32(0xFFFFFFFF));
}

}  // namespace
}  // namespace tebin::testing
