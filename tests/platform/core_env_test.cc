// Env::ReplaceFileContents: the one way a file is replaced.
#include <gtest/gtest.h>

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
  EXPECT_FALSE(env.FileExists(path + ".tmp~"));
}

// Fails the first write of any file opened for writing.
class FailingWrites : public RecordingEnv {
 public:
  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override {
    if (mode == OpenMode::kCreate) return nullptr;
    return RecordingEnv::Open(path, mode);
  }
};

TEST(ReplaceFileContents, AFailedWriteLeavesTheOldFileAndNoScratch) {
  TempDir dir;
  const std::string path = dir.File("a.dat");
  WriteFile(path, "old");
  FailingWrites env;
  EXPECT_FALSE(env.ReplaceFileContents(path, "new", {}, dir.File("scratch")));
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_FALSE(env.FileExists(dir.File("scratch")));
  EXPECT_EQ(env.CountOf(Op::kRename), 0);
}

// Fails creating the files whose names end with `suffix`.
class FailingCreate : public RecordingEnv {
 public:
  explicit FailingCreate(std::string suffix) : suffix_(std::move(suffix)) {}
  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override {
    if (mode == OpenMode::kCreate && path.ends_with(suffix_)) return nullptr;
    return RecordingEnv::Open(path, mode);
  }

 private:
  std::string suffix_;
};

TEST(ReplaceFileContents, AFailedBackupLeavesThePreviousBackupWhole) {
  TempDir dir;
  const std::string path = dir.File("a.dat"), backup = dir.File("a.bak");
  WriteFile(path, "old");
  WriteFile(backup, "older");
  FailingCreate env(".bak.tmp~");
  EXPECT_FALSE(env.ReplaceFileContents(path, "new", backup));
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(ReadFile(backup), "older");
  EXPECT_FALSE(env.FileExists(path + ".tmp~"));
}

}  // namespace
}  // namespace tebin::testing
