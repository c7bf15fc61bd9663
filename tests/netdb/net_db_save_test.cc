// The two-phase save: what each flag writes, what a failure leaves behind,
// and that after any single failed file operation, or a kill at any of them,
// the folder reopens as either the old or the new network.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "netdb/db/net_db.h"
#include "tests/support/fault_env.h"
#include "tests/support/network/test_network.h"
#include "tests/support/recording_env.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"

namespace tebin {
namespace {

using testing::FaultEnv;
using testing::OpenNetwork;
using testing::ReadFile;
using testing::SampleNetwork;
using testing::TempDir;
using testing::WriteFile;

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override { net_ = testing::BuildSampleNetwork(dir_.path()); }

  // What a reopened network shows of the edit below: 0 = old, 1 = new,
  // -1 = neither (a mixture).
  static int Version(CNetDB& db, const SampleNetwork& net) {
    uint32_t streets = 0, segments = 0;
    db.GetStreetCount(&streets);
    db.GetSegmentCount(&segments);
    uint32_t found = 0;
    db.SearchStreetIndex("Via Nuova", 3, &found, true);
    SegmentRecord seg;
    db.GetSegment(net.segments[1], &seg);
    NodeRecord node;
    db.GetNode(net.nodes[1], &node);
    const bool old = streets == 8 && found == 0 && seg.length != 4242 && node.signs[0] == 0 &&
                     db.IsValidStreetId(net.streets.strasse);
    const bool neu = streets == 8 && found != 0 && seg.length == 4242 && node.signs[0] == 2 &&
                     !db.IsValidStreetId(net.streets.strasse) && db.streets().GetName(found) == "Via Nuova";
    return old ? 0 : neu ? 1 : -1;
  }

  // The edit: a street added, one deleted, a segment and a node changed.
  static void Edit(CNetDB& db, const SampleNetwork& net) {
    StreetRecord s;
    s.name = "Via Nuova";
    s.type = 3;
    ASSERT_EQ(db.AddStreet(&s), 0);
    ASSERT_EQ(db.DeleteStreet(net.streets.strasse, false), 0);
    db.segments().SetLength(net.segments[1], 4242);
    db.nodes().SetSign(net.nodes[1], 0, 2);
  }

  TempDir dir_;
  SampleNetwork net_;
};

TEST_F(SaveTest, FlagsZeroWritesOnlyTheDeletionListsAndTheDate) {
  TempDir config;
  const std::string profile = config.path() + "tebin.ini";
  CNetDB db;
  db.SetProfilePath(profile);
  ASSERT_EQ(OpenNetwork(&db, net_), 0);
  const std::string header = ReadFile(net_.main + "db.dat");
  ASSERT_EQ(db.DeleteStreet(net_.streets.strasse, false), 0);
  ASSERT_EQ(db.Save(0), 0);
  EXPECT_EQ(ReadFile(net_.main + "db.dat"), header);
  EXPECT_EQ(ReadFile(net_.main + "delstre.dat").size(), 4u);
  EXPECT_FALSE(ReadProfileString(profile, "LAST MODIFIES", "Database").empty());
  EXPECT_FALSE(Env::Default()->FileExists(net_.main + kSaveJournalFile));
  // The header and the street table are still unsaved.
  EXPECT_TRUE(db.ModifiedFlags() & SAVE_HEADER);
  EXPECT_TRUE(db.ModifiedFlags() & SAVE_STREETS);
}

TEST_F(SaveTest, HeaderSaveKeepsThePreviousInTheBackupFolder) {
  CNetDB db;
  ASSERT_EQ(OpenNetwork(&db, net_), 0);
  const std::string before = ReadFile(net_.main + "db.dat");
  db.mutable_header().Commento = "changed";
  ASSERT_EQ(db.Save(SAVE_HEADER), 0);
  EXPECT_EQ(ReadFile(net_.backup + "db.dat"), before);
  EXPECT_NE(ReadFile(net_.main + "db.dat"), before);
  EXPECT_FALSE(Env::Default()->FileExists(net_.backup + "streets.ndx"));
}

TEST_F(SaveTest, SavedEditsSurviveReopen) {
  CNetDB db;
  ASSERT_EQ(OpenNetwork(&db, net_), 0);
  Edit(db, net_);
  EXPECT_TRUE(db.IsModified());
  ASSERT_EQ(db.Save(SAVE_ALL), 0);
  EXPECT_FALSE(db.IsModified());
  EXPECT_EQ(Version(db, net_), 1);
  ASSERT_EQ(db.Close(), 0);
  CNetDB again;
  ASSERT_EQ(OpenNetwork(&again, net_), 0);
  EXPECT_FALSE(again.indexes_rebuilt());
  EXPECT_EQ(Version(again, net_), 1);
}

// The bytes of every file of a folder, by name.
std::map<std::string, std::string> FolderBytes(const std::string& folder) {
  std::map<std::string, std::string> bytes;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) bytes[entry.path().filename().string()] = ReadFile(entry.path().string());
  return bytes;
}

// Dates `path` `seconds` later than it is, its bytes untouched (as touch
// does; the clock may not have ticked since the open).
void DateLater(const std::string& path, int seconds) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  const struct timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + seconds, st.st_mtim.tv_nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Puts `bytes` in place of `path` as a copy program does: a new file beside
// it, renamed over it.
void ReplaceAsCopyProgramDoes(const std::string& path, const std::string& bytes) {
  const std::string beside = FolderOf(path) + "." + FileNameOf(path) + ".XyZ12";
  WriteFile(beside, bytes);
  ASSERT_EQ(::rename(beside.c_str(), path.c_str()), 0);
}

// Another program changes the network's files while it is open: the save
// that follows writes nothing and keeps the edits; changes that are not
// another program's to the network's files let it save.
TEST_F(SaveTest, ASaveAfterAnotherProgramChangedTheNetworkFilesWritesNothing) {
  struct Case {
    const char* name;
    std::function<void(const SampleNetwork&)> change;
    bool refused;
    int written_over = DBERR_OK;  // the save once the person knows
  };
  const Case cases[] = {
      {"the header replaced by the same bytes", [](const SampleNetwork& net) {
         ReplaceAsCopyProgramDoes(net.main + "db.dat", ReadFile(net.main + "db.dat"));
       }, true},
      // A write in place (cp over the file) keeps the file and may keep its
      // size: its bytes tell it, and nothing is kept to write it back from.
      {"a segment block rewritten in place, its size and a later date kept", [](const SampleNetwork& net) {
         const std::string path = net.main + "SEG00000.sgm";
         std::string bytes = ReadFile(path);
         bytes.back() ^= 1;
         WriteFile(path, bytes);
         DateLater(path, 1);
       }, true, DBERR_CANNOT_WRITE_OVER},
      {"a segment block re-dated with the same bytes", [](const SampleNetwork& net) {
         DateLater(net.main + "SEG00000.sgm", 5);
       }, false},
      {"a segment block grown by one byte, its date put back", [](const SampleNetwork& net) {
         const std::string path = net.main + "SEG00000.sgm";
         struct stat before {};
         ASSERT_EQ(::stat(path.c_str(), &before), 0);
         WriteFile(path, ReadFile(path) + "x");
         const struct timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       }, true, DBERR_CANNOT_WRITE_OVER},
      {"a synchronisation tool's conflict copy of a block beside it", [](const SampleNetwork& net) {
         WriteFile(net.main + "SEG00000.sync-conflict-20261218-101010-ABCDEFG.sgm", ReadFile(net.main + "SEG00000.sgm"));
       }, false},
      {"a name index removed", [](const SampleNetwork& net) {
         ASSERT_EQ(::unlink((net.main + "streets.ndx").c_str()), 0);
       }, true},
      {"a block file its table's definition does not name added", [](const SampleNetwork& net) {
         WriteFile(net.main + "SEG00077.sgm", "x");
       }, false},
      {"a file of the route settings beside them replaced", [](const SampleNetwork& net) {
         ReplaceAsCopyProgramDoes(net.main + "pathparm.dat", "[OTHER]\r\n");
       }, false},
      {"the network's own index rebuilt", [](const SampleNetwork&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const SampleNetwork net = testing::BuildSampleNetwork(dir.path());
    CNetDB db;
    ASSERT_EQ(OpenNetwork(&db, net), 0);
    ASSERT_EQ(db.BuildMegaIndex([](uint32_t, uint32_t) { return NameKey{}; }), 0);
    Edit(db, net);
    c.change(net);
    const auto main = FolderBytes(net.main);
    const auto backup = FolderBytes(net.backup);
    if (!c.refused) {
      EXPECT_EQ(db.Save(SAVE_ALL), DBERR_OK);
      EXPECT_EQ(Version(db, net), 1);
      // Its own save is not another program's change either.
      db.mutable_header().Commento = "saved again";
      EXPECT_EQ(db.Save(SAVE_ALL), DBERR_OK);
      continue;
    }
    EXPECT_EQ(db.Save(SAVE_ALL), DBERR_CHANGED_OUTSIDE);
    EXPECT_TRUE(FolderBytes(net.main) == main) << "the main folder changed";
    EXPECT_TRUE(FolderBytes(net.backup) == backup) << "the backup folder changed";
    EXPECT_TRUE(db.IsModified());
    EXPECT_EQ(Version(db, net), 1);
    // Refused again while the files stay as they are.
    EXPECT_EQ(db.Save(SAVE_ALL), DBERR_CHANGED_OUTSIDE);
    // Once the person knows, the save writes over them, or writes nothing
    // where nothing was kept to write them back from.
    db.AcceptFilesOnDisk();
    EXPECT_EQ(db.Save(SAVE_ALL), c.written_over);
    if (c.written_over != DBERR_OK) {
      EXPECT_TRUE(FolderBytes(net.main) == main) << "the main folder changed";
      EXPECT_TRUE(db.IsModified());
      EXPECT_EQ(db.FilesNotWrittenOver(), std::vector<std::string>{"SEG00000.sgm"});
      continue;
    }
    EXPECT_FALSE(db.IsModified());
    EXPECT_EQ(Version(db, net), 1);
  }
}

// Another copy's files where the network's were after a save (put back by
// a rename, a file deleted, or copied over in place): once told, the
// person's save writes the network they had, whole, or nothing at all.
TEST_F(SaveTest, ASaveOverAnotherCopysFilesWritesTheNetworkWholeOrNothing) {
  enum Change { kPutBackByRename, kDeleted, kCopiedInPlace, kCopiedInPlaceThenRenamedOver };
  struct Case {
    const char* name;
    Change change;
    int written_over;
  };
  const Case cases[] = {
      {"the files the save changed put back by rename", kPutBackByRename, DBERR_OK},
      {"the street block deleted", kDeleted, DBERR_OK},
      {"the files the save changed copied back in place", kCopiedInPlace, DBERR_CANNOT_WRITE_OVER},
      // What was kept of a file is the file: written in place, it is lost.
      {"the files the save changed copied back in place, then renamed over", kCopiedInPlaceThenRenamedOver,
       DBERR_CANNOT_WRITE_OVER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const SampleNetwork net = testing::BuildSampleNetwork(dir.path());
    const auto other = FolderBytes(net.main);  // another copy: the network before the edit
    {
      CNetDB db;
      ASSERT_EQ(OpenNetwork(&db, net), 0);
      Edit(db, net);
      ASSERT_EQ(db.Save(SAVE_ALL), DBERR_OK);
      std::vector<std::string> changed;
      for (const auto& [name, bytes] : FolderBytes(net.main))
        if (other.count(name) && other.at(name) != bytes) changed.push_back(name);
      ASSERT_FALSE(changed.empty());
      if (c.change == kDeleted) {
        changed = {db.streets().DataBlockName(0)};
        ASSERT_EQ(::unlink((net.main + changed[0]).c_str()), 0);
      }
      for (const std::string& name : changed) {
        if (c.change == kPutBackByRename) ReplaceAsCopyProgramDoes(net.main + name, other.at(name));
        if (c.change == kCopiedInPlace || c.change == kCopiedInPlaceThenRenamedOver)
          WriteFile(net.main + name, other.at(name));
        if (c.change == kCopiedInPlaceThenRenamedOver) ReplaceAsCopyProgramDoes(net.main + name, other.at(name));
      }
      db.mutable_header().Commento = "second edit";
      EXPECT_EQ(db.Save(SAVE_ALL), DBERR_CHANGED_OUTSIDE);
      EXPECT_EQ(db.FilesChangedOutside(), changed);
      db.AcceptFilesOnDisk();
      const auto main = FolderBytes(net.main);
      EXPECT_EQ(db.Save(SAVE_ALL), c.written_over);
      if (c.written_over != DBERR_OK) {
        EXPECT_TRUE(FolderBytes(net.main) == main) << "the main folder changed";
        EXPECT_EQ(db.FilesNotWrittenOver(), changed);
        EXPECT_TRUE(db.IsModified());
        continue;
      }
      EXPECT_FALSE(db.IsModified());
      ASSERT_EQ(db.Close(), 0);
    }
    CNetDB again;
    ASSERT_EQ(OpenNetwork(&again, net), 0);
    EXPECT_EQ(Version(again, net), 1);
    EXPECT_EQ(again.header().Commento, "second edit");
  }
}

// Runs `body` in a child process with SIGXFSZ ignored, as the program runs,
// under a file size limit of `bytes`; the child's exit code.
int UnderFileSizeLimit(rlim_t bytes, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {bytes, bytes};
    ::_exit(::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? body() : 99);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A save that meets a file size limit is a write error: the edits stay, the
// folders are as they were, and no file is left cut at the limit.
TEST_F(SaveTest, AFileSizeLimitMakesTheSaveAWriteErrorThatKeepsTheEdits) {
  const auto main = FolderBytes(net_.main);
  size_t largest = 0;
  for (const auto& [name, bytes] : main) largest = std::max(largest, bytes.size());
  const rlim_t limit = largest / 2 + 7;
  const int saved = UnderFileSizeLimit(limit, [&] {
    CNetDB db;
    if (OpenNetwork(&db, net_) != 0) return 90;
    Edit(db, net_);
    const int rc = db.Save(SAVE_ALL);
    return rc == DBERR_WRITE && db.IsModified() ? 0 : 100 + rc;
  });
  EXPECT_EQ(saved, 0);
  EXPECT_TRUE(FolderBytes(net_.main) == main) << "the main folder changed";
  for (const std::string& folder : {net_.temp, net_.backup})
    for (const auto& [name, bytes] : FolderBytes(folder)) EXPECT_NE(bytes.size(), limit) << folder << name;
}

// The files a save wrote are the ones the next save compares with: another
// copy's change after it is caught, and is told again after it is accepted.
TEST_F(SaveTest, AChangeAfterASaveIsCaughtByTheNextSave) {
  CNetDB db;
  ASSERT_EQ(OpenNetwork(&db, net_), 0);
  Edit(db, net_);
  ASSERT_EQ(db.Save(SAVE_ALL), DBERR_OK);
  for (const char* name : {"db.dat", "delstre.dat"}) {
    SCOPED_TRACE(name);
    ReplaceAsCopyProgramDoes(net_.main + name, ReadFile(net_.main + name));
    db.mutable_header().Commento = std::string("after ") + name;
    EXPECT_EQ(db.Save(SAVE_ALL), DBERR_CHANGED_OUTSIDE);
    EXPECT_EQ(db.FilesChangedOutside(), std::vector<std::string>{name});
    db.AcceptFilesOnDisk();
    EXPECT_EQ(db.Save(SAVE_ALL), DBERR_OK);
  }
}

// A network folder that is no longer there (a stick taken out, the set's
// folder renamed) is told as such, and nothing is made in its place.
TEST_F(SaveTest, ASaveWhoseNetworkFolderIsGoneSaysSoAndMakesNothing) {
  CNetDB db;
  ASSERT_EQ(OpenNetwork(&db, net_), 0);
  Edit(db, net_);
  const std::string moved = dir_.path() + "moved/";
  ASSERT_EQ(::rename(net_.main.c_str(), moved.c_str()), 0);
  EXPECT_EQ(db.Save(SAVE_ALL), DBERR_FOLDER_GONE);
  EXPECT_TRUE(db.IsModified());
  EXPECT_FALSE(std::filesystem::exists(net_.main));
  ASSERT_EQ(::rename(moved.c_str(), net_.main.c_str()), 0);
  EXPECT_EQ(db.Save(SAVE_ALL), DBERR_OK);
}

TEST_F(SaveTest, FirstPhaseFailureLeavesTheMainFolderAndTheEditsInPlace) {
  FaultEnv env;
  CNetDB db(&env);
  ASSERT_EQ(OpenNetwork(&db, net_), 0);
  Edit(db, net_);
  const std::string header = ReadFile(net_.main + "db.dat");
  env.FailFrom(1, ENOSPC);
  EXPECT_EQ(db.Save(SAVE_ALL), DBERR_FULL_DISK);
  EXPECT_TRUE(db.IsModified());
  EXPECT_EQ(ReadFile(net_.main + "db.dat"), header);
  // The edits are still there, and a later save succeeds.
  env.Heal();
  EXPECT_EQ(Version(db, net_), 1);
  ASSERT_EQ(db.Save(SAVE_ALL), 0);
  ASSERT_EQ(db.Close(), 0);
  CNetDB again;
  ASSERT_EQ(OpenNetwork(&again, net_), 0);
  EXPECT_EQ(Version(again, net_), 1);
}

// Every operation of a save failed in turn, one round each on a fresh copy of
// the sample folders. The rounds are dealt out to slices, so that CTest's
// shards run them side by side.
constexpr int kSlices = 8;

class FailedOperationTest : public SaveTest, public ::testing::WithParamInterface<int> {
 protected:
  SampleNetwork Fresh(const TempDir& dir) const {
    SampleNetwork net = net_;
    net.main = dir.path() + "net/";
    net.temp = dir.path() + "tmp/";
    net.backup = dir.path() + "bak/";
    testing::CopyTree(net_.main, net.main);
    Env::Default()->CreateDir(net.backup);
    return net;
  }

  // The operations to fail: every one from the journal on (the second
  // phase) and a sample of the first phase, whose failures all leave the old
  // network. Counted on one complete save.
  std::vector<int> Points() const {
    TempDir dir;
    SampleNetwork net = Fresh(dir);
    FaultEnv env;
    CNetDB db(&env);
    EXPECT_EQ(OpenNetwork(&db, net), 0);
    Edit(db, net);
    env.FailAt(0);
    env.WatchRenameTo(kSaveJournalFile);
    EXPECT_EQ(db.Save(SAVE_ALL), 0);
    const int total = env.count();
    const int journal_at = env.watch_at();
    EXPECT_GT(journal_at, 10);
    EXPECT_GT(total, journal_at);
    std::vector<int> points;
    for (int k = 1; k < journal_at - 3; k += 7) points.push_back(k);
    for (int k = journal_at - 3; k <= total; ++k) points.push_back(k);
    return points;
  }

  // Fails operation `k` of the save and reopens: 0 = old, 1 = new. With
  // `killed` every operation from `k` on fails, its clean-up included, as a
  // process killed there leaves the disk. Either way no scratch file of the
  // save stays in the main folder.
  int FailAndReopen(int k, bool killed = false) const {
    TempDir dir;
    SampleNetwork net = Fresh(dir);
    FaultEnv env;
    int rc;
    {
      CNetDB db(&env);
      EXPECT_EQ(OpenNetwork(&db, net), 0);
      Edit(db, net);
      if (killed) env.FailFrom(k);
      else env.FailAt(k);
      rc = db.Save(SAVE_ALL);
      if (!killed) {
        if (rc != 0) {
          EXPECT_TRUE(db.IsModified()) << "operation " << k;
        }
        env.Heal();
        db.Close();
      }
    }
    CNetDB again;
    EXPECT_EQ(OpenNetwork(&again, net), 0) << "operation " << k;
    const int v = Version(again, net);
    EXPECT_NE(v, -1) << "operation " << k << " (save result " << rc << ")";
    if (rc == 0) {
      EXPECT_EQ(v, 1) << "operation " << k;
    }
    std::vector<std::string> names;
    EXPECT_TRUE(Env::Default()->ListDir(net.main, &names));
    for (const std::string& name : names) EXPECT_FALSE(name.ends_with(".tmp~")) << "operation " << k << ": " << name;
    return v;
  }
};

// A save killed at any of its operations is finished or undone by the next
// open, whole.
TEST_P(FailedOperationTest, AKilledSaveReopensOldOrNew) {
  const std::vector<int> points = Points();
  ASSERT_FALSE(points.empty());
  for (size_t i = GetParam(); i < points.size(); i += kSlices) {
    FailAndReopen(points[i], /*killed=*/true);
    if (HasFatalFailure()) return;
  }
}

TEST_P(FailedOperationTest, ReopensOldOrNew) {
  const std::vector<int> points = Points();
  ASSERT_FALSE(points.empty());
  for (size_t i = GetParam(); i < points.size(); i += kSlices) {
    FailAndReopen(points[i]);
    if (HasFatalFailure()) return;
  }
}

// Both outcomes occur: a failure early in the save leaves the old network,
// one at the last operation the new.
TEST_F(FailedOperationTest, FirstOperationLeavesTheOldAndTheLastTheNew) {
  const std::vector<int> points = Points();
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(FailAndReopen(points.front()), 0);
  EXPECT_EQ(FailAndReopen(points.back()), 1);
}

INSTANTIATE_TEST_SUITE_P(Slices, FailedOperationTest, ::testing::Range(0, kSlices));

TEST_F(SaveTest, NothingIsRenamedIntoPlaceBeforeItsBytesAreSynced) {
  // A power loss keeps renames that reached the disk and may drop bytes
  // that did not: each file must be synced before its rename, and each
  // folder after the renames into it, before the save reports success.
  testing::RecordingEnv env;
  CNetDB db(&env);
  ASSERT_EQ(OpenNetwork(&db, net_), 0);
  Edit(db, net_);
  env.Clear();
  ASSERT_EQ(db.Save(SAVE_ALL), 0);
  EXPECT_GT(env.CountOf(testing::RecordingEnv::Op::kRename), 10);
  EXPECT_GT(env.CountOf(testing::RecordingEnv::Op::kSyncDir), 0);
  for (const std::string& r : env.RenamesBeforeSync()) ADD_FAILURE() << "renamed before sync: " << r;
  for (const std::string& f : env.FoldersLeftUnsynced()) ADD_FAILURE() << "folder not synced: " << f;
  // The journal goes only after the moves it guards are on disk.
  const auto& events = env.events();
  size_t journal_removed = events.size(), last_dir_sync = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].op == testing::RecordingEnv::Op::kRemove && events[i].path == net_.main + kSaveJournalFile)
      journal_removed = i;
    if (events[i].op == testing::RecordingEnv::Op::kSyncDir && i < journal_removed) last_dir_sync = i;
  }
  ASSERT_LT(journal_removed, events.size());
  for (size_t i = last_dir_sync; i < journal_removed; ++i)
    EXPECT_NE(events[i].op, testing::RecordingEnv::Op::kRename) << events[i].to;
}

TEST_F(SaveTest, AnInterruptedSecondPhaseIsCompletedByTheNextOpen) {
  // Phase 2 starts with the journal; fail everything after it.
  int journal_at = 0;
  {
    TempDir dir;
    SampleNetwork net = testing::BuildSampleNetwork(dir.path());
    FaultEnv watch;
    CNetDB db(&watch);
    ASSERT_EQ(OpenNetwork(&db, net), 0);
    Edit(db, net);
    watch.WatchRenameTo(kSaveJournalFile);
    ASSERT_EQ(db.Save(SAVE_ALL), 0);
    journal_at = watch.watch_at();
  }
  ASSERT_GT(journal_at, 0);
  FaultEnv env;
  {
    CNetDB db(&env);
    ASSERT_EQ(OpenNetwork(&db, net_), 0);
    Edit(db, net_);
    env.FailFrom(journal_at + 1);
    EXPECT_EQ(db.Save(SAVE_ALL), DBERR_WRITE);
    EXPECT_TRUE(db.IsModified());
    env.Heal();
    db.Close();
  }
  // The journal is in the main folder; the staged files wait in the
  // temporary folder.
  EXPECT_TRUE(Env::Default()->FileExists(net_.main + kSaveJournalFile));
  CNetDB again;
  ASSERT_EQ(OpenNetwork(&again, net_), 0);
  EXPECT_FALSE(Env::Default()->FileExists(net_.main + kSaveJournalFile));
  EXPECT_EQ(Version(again, net_), 1);
}

}  // namespace
}  // namespace tebin
