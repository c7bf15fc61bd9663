// Files kept as the person made them: a file a save replaces keeps its
// permission bits and group, a new file is made 0666 and a new folder 0777
// with the umask deciding, and a file that is a symbolic link is replaced at
// its target, the link kept. Real modes on the real file system.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tests/support/process_umask.h"
#include "tests/support/temp_dir.h"

namespace tebin::testing {
namespace {

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// The permission bits as ls writes them in octal: "0664".
std::string ModeOf(const std::string& path) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(StatOf(path).st_mode & 07777));
  return mode;
}

// A group the file's owner (root here) may give and the process is not in.
constexpr gid_t kSharedGroup = 4242;

struct KeptCase {
  const char* name;
  mode_t mode;     // of the file before it is replaced
  bool regroup;    // the file belongs to kSharedGroup
  const char* shown;
};

const KeptCase kKeptCases[] = {
    {"shared with everyone", 0666, false, "0666"},
    {"shared with its group", 0660, true, "0660"},
    {"private", 0600, false, "0600"},
    {"read-only to others", 0644, true, "0644"},
};

// Each way the program replaces a file: through the one replace function,
// with a backup, and by a rename over it (the network's and the stores'
// commits).
struct Replacement {
  const char* name;
  bool (*replace)(Env* env, const std::string& path);
};

const Replacement kReplacements[] = {
    {"replaced", [](Env* env, const std::string& path) { return env->ReplaceFileContents(path, "new"); }},
    {"replaced with a backup",
     [](Env* env, const std::string& path) { return env->ReplaceFileContents(path, "new", path + ".bak"); }},
    {"renamed over",
     [](Env* env, const std::string& path) {
       auto staged = env->Open(path + ".new", OpenMode::kCreate);
       return staged && staged->Append("new", 3) && staged->Close() && env->RenameFile(path + ".new", path);
     }},
};

TEST(FileAccess, AReplacedFileKeepsItsPermissionBitsAndGroup) {
  const ProcessUmask umask_for_test(022);
  for (const Replacement& r : kReplacements) {
    for (const KeptCase& c : kKeptCases) {
      SCOPED_TRACE(std::string(r.name) + ", " + c.name);
      TempDir dir;
      const std::string path = dir.File("monaco.ktr");
      WriteFile(path, "old");
      ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
      if (c.regroup) {
        ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), kSharedGroup), 0);
      }
      const gid_t group = StatOf(path).st_gid;

      ASSERT_TRUE(r.replace(Env::Default(), path));
      EXPECT_EQ(ReadFile(path), "new");
      EXPECT_EQ(ModeOf(path), c.shown);
      EXPECT_EQ(StatOf(path).st_gid, group);
    }
  }
}

// A first backup copies a file that may be private: it is no more open
// than the file.
TEST(FileAccess, AFirstBackupIsAsPrivateAsTheFileItCopies) {
  const ProcessUmask umask_for_test(0);
  TempDir dir;
  const std::string path = dir.File("a.dat");
  WriteFile(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_TRUE(Env::Default()->ReplaceFileContents(path, "new", dir.File("a.bak")));
  EXPECT_EQ(ModeOf(dir.File("a.bak")), "0600");
}

TEST(FileAccess, NewFilesAndFoldersTakeWhatTheUmaskLeaves) {
  struct Case {
    mode_t umask;
    const char* file;
    const char* folder;
  };
  const Case cases[] = {{0, "0666", "0777"}, {002, "0664", "0775"}, {022, "0644", "0755"}, {077, "0600", "0700"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.umask);
    const ProcessUmask umask_for_test(c.umask);
    TempDir dir;
    Env* env = Env::Default();
    ASSERT_TRUE(env->ReplaceFileContents(dir.File("new.dat"), "x"));
    EXPECT_EQ(ModeOf(dir.File("new.dat")), c.file);
    auto created = env->Open(dir.File("created.dat"), OpenMode::kCreate);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(ModeOf(dir.File("created.dat")), c.file);
    // Every folder made on the way.
    ASSERT_TRUE(env->CreateDir(dir.File("rete/Temp")));
    EXPECT_EQ(ModeOf(dir.File("rete")), c.folder);
    EXPECT_EQ(ModeOf(dir.File("rete/Temp")), c.folder);
  }
}

// Dotfiles kept in a repository: the profile is a link to a file there.
// Writes go to that file, replaced beside itself; the link stays.
TEST(FileAccess, AProfileThatIsALinkStaysALinkAndItsTargetIsReplaced) {
  struct LinkCase {
    const char* name;
    std::string (*link_text)(const TempDir& dir);
  };
  const LinkCase cases[] = {
      {"absolute", [](const TempDir& dir) { return dir.File("dotfiles/tebin.ini"); }},
      // Read from the link's own folder, config/tebin.
      {"relative", [](const TempDir&) { return std::string("../../dotfiles/tebin.ini"); }},
      {"through a second link", [](const TempDir& dir) {
         EXPECT_EQ(::symlink("tebin.ini", dir.File("dotfiles/second.ini").c_str()), 0);
         return dir.File("dotfiles/second.ini");
       }},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Env* env = Env::Default();
    ASSERT_TRUE(env->CreateDir(dir.File("config/tebin")));
    ASSERT_TRUE(env->CreateDir(dir.File("dotfiles")));
    const std::string target = dir.File("dotfiles/tebin.ini");
    WriteFile(target, "[Records]\r\nLanguage=1\r\n");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const std::string link = dir.File("config/tebin/tebin.ini");
    const std::string link_text = c.link_text(dir);
    ASSERT_EQ(::symlink(link_text.c_str(), link.c_str()), 0);

    ASSERT_TRUE(WriteProfileString(link, "Records", "Language", "0"));
    EXPECT_TRUE(S_ISLNK(StatOf(link).st_mode));
    EXPECT_EQ(ReadFile(target), "[Records]\r\nLanguage=0\r\n");
    EXPECT_EQ(ModeOf(target), "0640");
    // No scratch file was left, beside the link or the target.
    EXPECT_EQ(FileNames(dir.File("config/tebin")), std::vector<std::string>{"tebin.ini"});
    for (const std::string& name : FileNames(dir.File("dotfiles")))
      EXPECT_EQ(name.find(".tmp~"), std::string::npos) << name;
  }
}

// A link whose file is not there yet (a fresh clone of the dotfiles) is
// given its file.
TEST(FileAccess, ALinkToAMissingFileGetsItsFile) {
  TempDir dir;
  const std::string link = dir.File("tebin.ini");
  ASSERT_EQ(::symlink("kept/tebin.ini", link.c_str()), 0);
  ASSERT_TRUE(Env::Default()->CreateDir(dir.File("kept")));
  ASSERT_TRUE(WriteProfileString(link, "A", "k", "v"));
  EXPECT_TRUE(S_ISLNK(StatOf(link).st_mode));
  EXPECT_EQ(ReadFile(dir.File("kept/tebin.ini")), "[A]\r\nk=v\r\n");
}

}  // namespace
}  // namespace tebin::testing
