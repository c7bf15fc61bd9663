/*
 * Checks the path helpers as pure text operations, then against real files in temporary folders,
 * and last across the cp1252 boundary. The file-replacing test runs the same operation twice on
 * one file, first through an Env that refuses every change and then through the default one, so
 * the second half relies on the first having left "old" in place.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/support/temp_dir.h"
#include "tebin/core/path_text.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"

namespace tebin {
namespace {

TEST(Paths, ExtensionComesFromTheFileNameOnly) {
  EXPECT_EQ(FileExtension("/maps/v1.2/monaco.ktr"), "ktr");
  EXPECT_EQ(FileExtension("/maps/v1.2/monaco"), "");
  // A dot that starts the name does not begin an extension, so the result is empty, as it is for a
  // dot in a folder name such as "v1.2".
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
  // The flag is still true from the call before, so this also shows that a path without a drive
  // sets it back to false.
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
  // With no match for the last part the path comes back as given: even "maps" keeps its spelling,
  // though "Maps" exists.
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
  // Reports success just for a folder that is already there, and makes none.
  bool CreateDir(const std::string& p) override { return Env::Default()->IsDirectory(p); }
  bool RemoveDir(const std::string&) override { return false; }
  bool ListDir(const std::string& p, std::vector<std::string>* n) override { return Env::Default()->ListDir(p, n); }
};

TEST(Env, ReplaceKeepsTheOldFileWhenTheWriteFails) {
  testing::TempDir dir;
  const std::string path = dir.File("data.bin");
  testing::WriteFile(path, "old");
  FailingWritesEnv failing;
  // ReplaceFileContents is not overridden, so the inherited one runs on this class.
  EXPECT_FALSE(failing.ReplaceFileContents(path, "new"));
  EXPECT_EQ(testing::ReadFile(path), "old");

  EXPECT_TRUE(Env::Default()->ReplaceFileContents(path, "new", dir.File("data.bak")));
  EXPECT_EQ(testing::ReadFile(path), "new");
  EXPECT_EQ(testing::ReadFile(dir.File("data.bak")), "old");
  std::vector<std::string> names;
  Env::Default()->ListDir(dir.path(), &names);
  // The two names are data.bin and data.bak.
  EXPECT_EQ(names.size(), 2u);  // no temporary left behind
}

// A path is the file system's bytes (UTF-8); shown in, stored as and read
// back from cp1252 texts.
TEST(Paths, CrossBetweenTheFileSystemAndCp1252Texts) {
  const struct {
    const char* name;
    std::string path;       // as the file system spells it
    std::string shown;      // inside a cp1252 text
    bool storable;          // cp1252 can hold it
  } cases[] = {
      {"plain", "/sets/monaco/monaco.ktr", "/sets/monaco/monaco.ktr", true},
      {"accented", "/sets/Citt\xc3\xa0/Programmi \xc3\xa8", "/sets/Citt\xe0/Programmi \xe8", true},
      {"euro sign", "/sets/\xe2\x82\xac", "/sets/\x80", true},
      {"greek", "/sets/\xce\xa7\xce\xac\xcf\x81\xcf\x84\xce\xb5\xcf\x82", "/sets/??????", false},
      {"cyrillic", "/\xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd1\x8b", "/?????", false},
      {"not utf-8", "/sets/Citt\xe0", "/sets/Citt\xe0", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathForText(c.path), c.shown) << c.name;
    // The marker text shows whether a refused conversion wrote to its output.
    std::string stored = "untouched";
    EXPECT_EQ(PathToCp1252(c.path, &stored), c.storable) << c.name;
    // Only a storable path can make the round trip: the six Greek letters all show as "?", which
    // cannot be turned back, and the lone byte E0 shows unchanged yet is refused because it is not
    // UTF-8.
    if (c.storable) EXPECT_EQ(PathFromCp1252(stored), c.path) << c.name;
    else EXPECT_EQ(stored, "untouched") << c.name;
  }
}

}  // namespace
}  // namespace tebin
