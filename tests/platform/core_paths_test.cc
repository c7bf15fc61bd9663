#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"

namespace tebin {
namespace {

TEST(Paths, ExtensionComesFromTheFileNameOnly) {
  EXPECT_EQ(FileExtension("/maps/v1.2/monaco.ktr"), "ktr");
  EXPECT_EQ(FileExtension("/maps/v1.2/monaco"), "");
  EXPECT_EQ(FileExtension(".hidden"), "");
  EXPECT_EQ(ReplaceExtension("/maps/v1.2/monaco.ktr", "cmp"), "/maps/v1.2/monaco.cmp");
  EXPECT_EQ(ReplaceExtension("/maps/v1.2/monaco", "map"), "/maps/v1.2/monaco.map");
}

TEST(Paths, JoinsAndConvertsWindowsPaths) {
  EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
  EXPECT_EQ(JoinPath("/a/", "/b"), "/a/b");
  EXPECT_EQ(WithTrailingSlash("/a"), "/a/");
  bool drive = false;
  EXPECT_EQ(FromWindowsPath("C:\\MAPS\\Net\\db.dat", &drive), "MAPS/Net/db.dat");
  EXPECT_TRUE(drive);
  EXPECT_EQ(FromWindowsPath("net\\db.dat", &drive), "net/db.dat");
  EXPECT_FALSE(drive);
  EXPECT_EQ(FolderOf("a/b/c.txt"), "a/b/");
  EXPECT_EQ(FileNameOf("a/b/c.txt"), "c.txt");
}

TEST(Paths, FindsExistingFilesWithoutRegardToCase) {
  testing::TempDir dir;
  ::mkdir(dir.File("Maps").c_str(), 0755);
  testing::WriteFile(dir.File("Maps/Tile01.GIF"), "x");
  EXPECT_EQ(ResolvePath(dir.File("MAPS/tile01.gif")), dir.File("Maps/Tile01.GIF"));
  EXPECT_EQ(ResolvePath(dir.File("maps/")), dir.File("Maps/"));
  EXPECT_EQ(ResolvePath(dir.File("maps/none.gif")), dir.File("maps/none.gif"));
}

// Fails every write, to show that a failed save leaves the old file intact.
class FailingWritesEnv : public Env {
 public:
  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override {
    if (mode != OpenMode::kRead) return nullptr;
    return Env::Default()->Open(path, mode);
  }
  bool FileExists(const std::string& p) override { return Env::Default()->FileExists(p); }
  bool IsDirectory(const std::string& p) override { return Env::Default()->IsDirectory(p); }
  int64_t FileSize(const std::string& p) override { return Env::Default()->FileSize(p); }
  bool RenameFile(const std::string&, const std::string&) override { return false; }
  bool RemoveFile(const std::string&) override { return false; }
  bool CreateDir(const std::string& p) override { return Env::Default()->IsDirectory(p); }
  bool RemoveDir(const std::string&) override { return false; }
  bool ListDir(const std::string& p, std::vector<std::string>* n) override { return Env::Default()->ListDir(p, n); }
};

TEST(Env, ReplaceKeepsTheOldFileWhenTheWriteFails) {
  testing::TempDir dir;
  const std::string path = dir.File("data.bin");
  testing::WriteFile(path, "old");
  FailingWritesEnv failing;
  EXPECT_FALSE(failing.ReplaceFileContents(path, "new"));
  EXPECT_EQ(testing::ReadFile(path), "old");

  EXPECT_TRUE(Env::Default()->ReplaceFileContents(path, "new", dir.File("data.bak")));
  EXPECT_EQ(testing::ReadFile(path), "new");
  EXPECT_EQ(testing::ReadFile(dir.File("data.bak")), "old");
  std::vector<std::string> names;
  Env::Default()->ListDir(dir.path(), &names);
  EXPECT_EQ(names.size(), 2u);  // no temporary left behind
}

}  // namespace
}  // namespace tebin
