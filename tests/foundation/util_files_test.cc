#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "foundation/util/file_utils.h"
#include "foundation/util/settings.h"
#include "foundation/util/status.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

bool Exists(const std::string& path) { return Env::Default()->FileExists(path); }

// The real file system, except that writes to files it creates fail.
class FailingWritesEnv : public Env {
 public:
  class FailingFile : public FileHandle {
   public:
    explicit FailingFile(std::unique_ptr<FileHandle> file) : file_(std::move(file)) {}
    bool ReadAt(uint64_t o, void* b, size_t n, size_t* got) override { return file_->ReadAt(o, b, n, got); }
    bool WriteAt(uint64_t, const void*, size_t) override {
      errno = ENOSPC;
      return false;
    }
    bool Append(const void*, size_t) override { return false; }
    bool Truncate(uint64_t size) override { return file_->Truncate(size); }
    bool Sync() override { return file_->Sync(); }
    int64_t Size() override { return file_->Size(); }
    bool Close() override { return file_->Close(); }

   private:
    std::unique_ptr<FileHandle> file_;
  };

  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override {
    auto file = Env::Default()->Open(path, mode);
    if (!file || mode == OpenMode::kRead) return file;
    return std::make_unique<FailingFile>(std::move(file));
  }
  bool FileExists(const std::string& p) override { return Env::Default()->FileExists(p); }
  bool IsDirectory(const std::string& p) override { return Env::Default()->IsDirectory(p); }
  int64_t FileSize(const std::string& p) override { return Env::Default()->FileSize(p); }
  bool RenameFile(const std::string& a, const std::string& b) override { return Env::Default()->RenameFile(a, b); }
  bool RemoveFile(const std::string& p) override { return Env::Default()->RemoveFile(p); }
  bool CreateDir(const std::string& p) override { return Env::Default()->CreateDir(p); }
  bool RemoveDir(const std::string& p) override { return Env::Default()->RemoveDir(p); }
  bool ListDir(const std::string& p, std::vector<std::string>* n) override { return Env::Default()->ListDir(p, n); }
};

std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  Env::Default()->ListDir(folder, &names);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CopyFileIfDifferent, CopiesAndReplacesTheTarget) {
  TempDir dir;
  WriteFile(dir.File("a.dat"), std::string(3 << 20, 'x') + "end");  // several copy chunks
  WriteFile(dir.File("b.dat"), "old");
  EXPECT_EQ(CopyFileIfDifferent(dir.File("a.dat"), dir.File("b.dat")), 0);
  EXPECT_EQ(ReadFile(dir.File("b.dat")), ReadFile(dir.File("a.dat")));
  WriteFile(dir.File("empty"), "");
  EXPECT_EQ(CopyFileIfDifferent(dir.File("empty"), dir.File("c.dat")), 0);
  EXPECT_EQ(ReadFile(dir.File("c.dat")), "");
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"a.dat", "b.dat", "c.dat", "empty"}));
}

TEST(CopyFileIfDifferent, RecognisesTheSameFileUnderAnotherSpelling) {
  TempDir dir;
  ::mkdir(dir.File("sub").c_str(), 0755);
  WriteFile(dir.File("sub/a.dat"), "data");
  ASSERT_EQ(::link(dir.File("sub/a.dat").c_str(), dir.File("hard.dat").c_str()), 0);
  for (const std::string& other : {dir.File("sub/a.dat"), dir.File("sub/./a.dat"), dir.File("sub/../sub/a.dat"),
                                   dir.File("hard.dat")}) {
    EXPECT_EQ(CopyFileIfDifferent(dir.File("sub/a.dat"), other), 0) << other;
    EXPECT_EQ(ReadFile(dir.File("sub/a.dat")), "data") << other;
  }
  EXPECT_EQ(Listing(dir.File("sub")), (std::vector<std::string>{"a.dat"}));
}

// A link left at the copy's scratch name (planted in a shared folder) is
// never written through, and the copy keeps the access of the file it
// replaces.
TEST(CopyFileIfDifferent, ALinkAtTheScratchNameIsNotWrittenThrough) {
  TempDir dir;
  WriteFile(dir.File("secret"), "private");
  ASSERT_EQ(::chmod(dir.File("secret").c_str(), 0600), 0);
  WriteFile(dir.File("a.dat"), "new");
  WriteFile(dir.File("b.dat"), "old");
  ASSERT_EQ(::chmod(dir.File("b.dat").c_str(), 0640), 0);
  ASSERT_EQ(::symlink(dir.File("secret").c_str(), dir.File("b.dat.copy~").c_str()), 0);
  EXPECT_EQ(CopyFileIfDifferent(dir.File("a.dat"), dir.File("b.dat")), 0);
  EXPECT_EQ(ReadFile(dir.File("secret")), "private");
  struct stat st;
  ASSERT_EQ(::lstat(dir.File("b.dat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFile(dir.File("b.dat")), "new");
  // The planted link is not the copy's to remove.
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"a.dat", "b.dat", "b.dat.copy~", "secret"}));
}

TEST(CopyFileIfDifferent, ReportsTheCauseAndKeepsTheOldTarget) {
  TempDir dir;
  WriteFile(dir.File("b.dat"), "old");
  EXPECT_EQ(CopyFileIfDifferent(dir.File("missing"), dir.File("b.dat")), kFileNotFound);
  EXPECT_EQ(ReadFile(dir.File("b.dat")), "old");
  WriteFile(dir.File("a.dat"), "new");
  EXPECT_EQ(CopyFileIfDifferent(dir.File("a.dat"), dir.File("nofolder/b.dat")), kFileBadPath);
  EXPECT_EQ(CopyFileIfDifferent(dir.path(), dir.File("b.dat")), kFileAccessDenied);

  FailingWritesEnv failing;
  EXPECT_EQ(CopyFileIfDifferent(dir.File("a.dat"), dir.File("b.dat"), &failing), kFileDiskFull);
  EXPECT_EQ(ReadFile(dir.File("b.dat")), "old");
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"a.dat", "b.dat"}));  // no partial file left
}

TEST(CopyFileBytes, CopiesARangeAndStopsAtTheSourceEnd) {
  TempDir dir;
  WriteFile(dir.File("src"), "0123456789");
  auto src = Env::Default()->Open(dir.File("src"), OpenMode::kRead);
  auto dst = Env::Default()->Open(dir.File("dst"), OpenMode::kCreate);
  ASSERT_TRUE(src && dst);
  uint64_t in = 2, out = 0;
  EXPECT_EQ(CopyFileBytes(src.get(), &in, dst.get(), &out, 5), 0);
  EXPECT_EQ(in, 7u);
  EXPECT_EQ(out, 5u);
  EXPECT_EQ(CopyFileBytes(src.get(), &in, dst.get(), &out, 10), kFileEndOfFile);
  EXPECT_EQ(in, 10u);
  dst->Close();
  EXPECT_EQ(ReadFile(dir.File("dst")), "23456789");
}

TEST(MatchesFilePattern, FollowsWildcardsWithoutRegardToCase) {
  EXPECT_TRUE(MatchesFilePattern("*.tmp", "a.TMP"));
  EXPECT_TRUE(MatchesFilePattern("page?????.xar", "page00012.xar"));
  EXPECT_FALSE(MatchesFilePattern("page?????.xar", "page0012.xar"));
  EXPECT_TRUE(MatchesFilePattern("*.*", "noext"));
  EXPECT_TRUE(MatchesFilePattern("db.*", "db"));
  EXPECT_FALSE(MatchesFilePattern("*.tmp", "a.tmp.bak"));
  EXPECT_TRUE(MatchesFilePattern("*a*b*", "xxaxxbxx"));
}

class DeleteMatchingFilesTest : public ::testing::Test {
 protected:
  // dir/work/{a.tmp, B.TMP, keep.dat, three.tmp (3 bytes), sub/d.tmp, link.tmp -> ../outside.tmp}
  // and dir/outside.tmp next to the folder.
  void SetUp() override {
    ::mkdir(dir_.File("work").c_str(), 0755);
    ::mkdir(dir_.File("work/sub").c_str(), 0755);
    ::mkdir(dir_.File("work/subdir.tmp").c_str(), 0755);
    WriteFile(work("a.tmp"), "aaaaa");
    WriteFile(work("B.TMP"), "bbbbb");
    WriteFile(work("three.tmp"), "333");
    WriteFile(work("keep.dat"), "k");
    WriteFile(work("sub/d.tmp"), "d");
    WriteFile(dir_.File("outside.tmp"), "o");
    ASSERT_EQ(::symlink(dir_.File("outside.tmp").c_str(), work("link.tmp").c_str()), 0);
  }
  std::string work(const std::string& name) const { return dir_.File("work/" + name); }

  TempDir dir_;
};

TEST_F(DeleteMatchingFilesTest, DeletesMatchesOfTheFolderOnly) {
  EXPECT_EQ(DeleteMatchingFiles(work("*.tmp")), 0);
  EXPECT_EQ(Listing(work("")), (std::vector<std::string>{"keep.dat", "sub", "subdir.tmp"}));
  EXPECT_TRUE(Exists(work("sub/d.tmp")));
  EXPECT_EQ(ReadFile(dir_.File("outside.tmp")), "o");  // only the link went
}

TEST_F(DeleteMatchingFilesTest, WithALengthDeletesOnlyFilesOfThatLength) {
  EXPECT_EQ(DeleteMatchingFiles(work("*.tmp"), 3), 0);
  EXPECT_FALSE(Exists(work("three.tmp")));
  EXPECT_TRUE(Exists(work("a.tmp")));
  EXPECT_TRUE(Exists(work("B.TMP")));
}

TEST_F(DeleteMatchingFilesTest, RefusesPatternsThatCouldLeaveTheFolder) {
  for (const std::string& pattern : {work("../*.tmp"), work("sub/../../*.tmp"), dir_.File("work/.."),
                                     work("..*"), work(""), work("*\\*.tmp")}) {
    EXPECT_EQ(DeleteMatchingFiles(pattern), kFileBadPath) << pattern;
  }
  EXPECT_TRUE(Exists(dir_.File("outside.tmp")));
  EXPECT_TRUE(Exists(work("a.tmp")));
  EXPECT_EQ(DeleteMatchingFiles(dir_.File("nofolder/*.tmp")), 0);
}

TEST(ReadIniString, ReadsTheValueOrTheDefaultCutTo299Characters) {
  TempDir dir;
  const std::string path = dir.File("set.ktr");
  WriteFile(path, "[Paths]\r\nNet = /maps/net \r\nLong=" + std::string(400, 'x') + "\r\nEmpty=\r\n");
  std::string out;
  EXPECT_TRUE(ReadIniString("paths", "NET", "none", &out, path));
  EXPECT_EQ(out, "/maps/net");
  EXPECT_TRUE(ReadIniString("Paths", "Missing", "none", &out, path));
  EXPECT_EQ(out, "none");
  EXPECT_FALSE(ReadIniString("Paths", "Missing", "", &out, path));
  EXPECT_FALSE(ReadIniString("Paths", "Empty", "", &out, path));
  EXPECT_TRUE(ReadIniString("Paths", "Long", "", &out, path));
  EXPECT_EQ(out.size(), 299u);
  EXPECT_TRUE(ReadIniString("Paths", "Net", "none", &out, dir.File("missing.ini")));
  EXPECT_EQ(out, "none");
}

TEST(ReadScaleList, ReadsScalesUpToTheFirstMissingKey) {
  TempDir dir;
  WriteFile(dir.File("a.ktr"), "[SCALES]\r\nscale1=125.000\r\nscale2=250.000\r\nscale4=1.000.000\r\n");
  EXPECT_EQ(ReadScaleList(dir.File("a.ktr")), (std::vector<std::string>{"125.000", "250.000"}));
  WriteFile(dir.File("b.ktr"), "[SCALES]\r\nscale2=250.000\r\n");
  EXPECT_TRUE(ReadScaleList(dir.File("b.ktr")).empty());
}

TEST(BeginBusy, ShowsTheTextWithTheWaitCursorUntilEndBusy) {
  testing::RecordingHooks hooks;
  StringTable table;
  table.Set(res::kStrReady, "Pronto");
  const StringTable* previous = CurrentStringTable();
  SetCurrentStringTable(&table);
  {
    BusyCursor cursor = BeginBusy("Attendere");
    EXPECT_EQ(hooks.wait_depth(), 1);
    EndBusy(cursor);
    EXPECT_EQ(hooks.wait_depth(), 0);
    EndBusy(cursor);  // a second end changes nothing
    EXPECT_EQ(hooks.wait_depth(), 0);
    {
      BusyCursor moved = BeginBusy("Disegno");
      BusyCursor owner = std::move(moved);
      EXPECT_EQ(hooks.wait_depth(), 1);
    }  // an active cursor ends itself
    EXPECT_EQ(hooks.wait_depth(), 0);
  }
  EXPECT_EQ(hooks.status_texts(), (std::vector<std::string>{"Attendere", "Pronto", "Disegno", "Pronto"}));
  EXPECT_EQ(LoadResText(res::kStrReady), "Pronto");
  SetCurrentStringTable(previous);
}

}  // namespace
}  // namespace tebin
