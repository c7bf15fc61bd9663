// Env::ReplaceFileContents, the one way a file is replaced, and the watch
// that tells a full disk from another write failure.
#include <gtest/gtest.h>

#include <cerrno>

#include "tebin/core/disk_full_watch.h"
#include "tests/support/fault_env.h"
#include "tests/support/recording_env.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"

namespace tebin::testing {
namespace {

using Op = RecordingEnv::Op;

TEST(ReplaceFileContents, SyncsTheNewFileBeforeTheRenameAndTheFolderAfter) {
  TempDir dir;
  const std::string path = dir.File("a.dat");
  WriteFile(path, "old");
  RecordingEnv env;
  ASSERT_TRUE(env.ReplaceFileContents(path, "new", dir.File("a.bak")));
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(ReadFile(dir.File("a.bak")), "old");
  EXPECT_TRUE(env.RenamesBeforeSync().empty());
  EXPECT_TRUE(env.FoldersLeftUnsynced().empty());
  // The backup is synced too, and both before the rename.
  std::vector<Op> order;
  for (const auto& e : env.events())
    if (e.op == Op::kSync || e.op == Op::kRename || e.op == Op::kSyncDir) order.push_back(e.op);
  EXPECT_EQ(order, (std::vector<Op>{Op::kSync, Op::kSync, Op::kRename, Op::kRename, Op::kSyncDir}));
  EXPECT_EQ(FileNames(dir.path()), (std::vector<std::string>{"a.bak", "a.dat"}));
}

// Fails the first write of any file opened for writing.
class FailingWrites : public RecordingEnv {
 public:
  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override {
    if (mode == OpenMode::kCreate || mode == OpenMode::kCreateNew) return nullptr;
    return RecordingEnv::Open(path, mode);
  }
};

TEST(ReplaceFileContents, AFailedWriteLeavesTheOldFileAndNoScratch) {
  TempDir dir;
  const std::string path = dir.File("a.dat");
  WriteFile(path, "old");
  FailingWrites env;
  EXPECT_FALSE(env.ReplaceFileContents(path, "new"));
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(FileNames(dir.path()), std::vector<std::string>{"a.dat"});
  EXPECT_EQ(env.CountOf(Op::kRename), 0);
}

// Fails creating the files whose paths begin with `prefix`.
class FailingCreate : public RecordingEnv {
 public:
  explicit FailingCreate(std::string prefix) : prefix_(std::move(prefix)) {}
  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override {
    if ((mode == OpenMode::kCreate || mode == OpenMode::kCreateNew) && path.starts_with(prefix_)) return nullptr;
    return RecordingEnv::Open(path, mode);
  }

 private:
  std::string prefix_;
};

TEST(ReplaceFileContents, AFailedBackupLeavesThePreviousBackupWhole) {
  TempDir dir;
  const std::string path = dir.File("a.dat"), backup = dir.File("a.bak");
  WriteFile(path, "old");
  WriteFile(backup, "older");
  FailingCreate env(backup + ".");  // the backup's scratch file
  EXPECT_FALSE(env.ReplaceFileContents(path, "new", backup));
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(ReadFile(backup), "older");
  EXPECT_EQ(FileNames(dir.path()), (std::vector<std::string>{"a.bak", "a.dat"}));
}

// The cause reaches the caller: the clean-up of a scratch file that was
// never made must not put its own errno in place of the disk's.
TEST(ReplaceFileContents, AFailureLeavesItsCauseInErrno) {
  TempDir dir;
  FaultEnv env;
  env.FailAt(1, ENOSPC);  // creating the scratch file
  errno = 0;
  EXPECT_FALSE(env.ReplaceFileContents(dir.File("a.dat"), "new"));
  EXPECT_EQ(errno, ENOSPC);
}

TEST(DiskFullWatch, SeesAFullDiskOrQuotaAndNothingElse) {
  struct Case {
    int error;
    bool full;
  };
  const Case cases[] = {{ENOSPC, true}, {EDQUOT, true}, {EIO, false}, {EACCES, false}, {EPERM, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    TempDir dir;
    FaultEnv faults;
    DiskFullWatch watch(&faults);
    faults.FailFrom(2, c.error);  // the scratch file is made, its write fails
    EXPECT_FALSE(watch.ReplaceFileContents(dir.File("a.dat"), "new"));
    EXPECT_EQ(watch.disk_full(), c.full);
    watch.Reset();
    EXPECT_FALSE(watch.disk_full());
  }
  // A failed read of a missing file is no full disk.
  DiskFullWatch watch;
  std::string data;
  EXPECT_FALSE(watch.ReadFileToString("/nonexistent/file", &data));
  EXPECT_FALSE(watch.disk_full());
}

}  // namespace
}  // namespace tebin::testing
