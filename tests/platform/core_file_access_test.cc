// Files kept as the person made them: a file a save replaces keeps its
// permission bits and group, a new file is made 0666 and a new folder 0777
// with the umask deciding, and a file that is a symbolic link is replaced at
// its target, the link kept. A save writes nothing through a link another
// account planted, shows no new content to others on the way, and still
// saves a writable file whose folder takes no new file. Real modes on the
// real file system, with a real second account.
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "tebin/core/env.h"
#include "tebin/core/forwarding_env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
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
    {"set-group-id in its group", 02750, true, "2750"},
};

// Each way the program replaces a file: through the one replace function,
// with a backup, and by a staged file renamed over it (the network's and the
// stores' commits).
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
       return staged && staged->Append("new", 3) && staged->Close() && env->RenameOver(path + ".new", path);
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
      // The group first: a change of group clears set-group-id.
      if (c.regroup) {
        ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), kSharedGroup), 0);
      }
      ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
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


// A folder below /tmp that a second account may enter (the tests' own
// temporary folder is closed to others), removed with its content.
class OpenFolder {
 public:
  OpenFolder() {
    char name[] = "/tmp/tebin-access-XXXXXX";
    if (::mkdtemp(name) && ::chmod(name, 0755) == 0) path_ = std::string(name) + "/";
  }
  ~OpenFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  std::string File(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// An account unknown to the password database, whose own group has its
// number too.
constexpr uid_t kSecondAccount = 4243;

// Runs `body` as the second account, also a member of `groups`, in a process
// of its own. Its result is the exit status: 100 when the account could not
// be taken, -1 when the process did not end by itself.
int AsSecondAccount(const std::vector<gid_t>& groups, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(kSecondAccount) != 0 ||
        ::setuid(kSecondAccount) != 0)
      ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A member of the group plants a link at the name of a save's scratch file,
// in the folder the group shares (set-group-id, 02775), to a private file of
// the person who saves. Nothing is written through it: the private file
// stays as it was, and each file saved is a file of its own.
TEST(FileAccess, ALinkPlantedAtAScratchNameIsNotWrittenThrough) {
  struct PlantCase {
    const char* name;
    const char* planted;
    const char* backup;  // kept by the save, or null
    bool (*save)(const std::string& path, const std::string& backup);
  };
  const PlantCase cases[] = {
      {"a save", "net.ini.tmp~", nullptr,
       [](const std::string& path, const std::string&) {
         return Env::Default()->ReplaceFileContents(path, "[A]\r\nk=new\r\n");
       }},
      {"a save keeping a backup", "net.bak.tmp~", "net.bak",
       [](const std::string& path, const std::string& backup) {
         return Env::Default()->ReplaceFileContents(path, "[A]\r\nk=new\r\n", backup);
       }},
      {"a profile save", "net.ini.tmp~", nullptr,
       [](const std::string& path, const std::string&) { return WriteProfileString(path, "A", "k", "new"); }},
  };
  for (const PlantCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFolder root;
    const std::string secret = root.File("secret.txt");
    WriteFile(secret, "private");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    const std::string shared = root.File("shared/");
    ASSERT_EQ(::mkdir(shared.c_str(), 0775), 0);
    ASSERT_EQ(::chown(shared.c_str(), static_cast<uid_t>(-1), kSharedGroup), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 02775), 0);
    const std::string path = shared + "net.ini";
    WriteFile(path, "[A]\r\nk=old\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
    const std::string planted = shared + c.planted;
    ASSERT_EQ(AsSecondAccount({kSharedGroup}, [&] { return ::symlink(secret.c_str(), planted.c_str()) == 0 ? 0 : 1; }),
              0);

    const std::string backup = c.backup ? shared + c.backup : std::string();
    EXPECT_TRUE(c.save(path, backup));
    EXPECT_EQ(ReadFile(secret), "private");
    EXPECT_EQ(ModeOf(secret), "0600");
    EXPECT_TRUE(S_ISREG(StatOf(path).st_mode));
    EXPECT_EQ(ReadFile(path), "[A]\r\nk=new\r\n");
    EXPECT_EQ(ModeOf(path), "0664");
    if (!backup.empty()) {
      EXPECT_TRUE(S_ISREG(StatOf(backup).st_mode));
      EXPECT_EQ(ReadFile(backup), "[A]\r\nk=old\r\n");
    }
  }
}

// Notes the permission bits of each file a save opens to write, the moment
// it is open: what another account could open it with. A scratch file's
// random part is written as "*".
class ModesAtOpen : public ForwardingEnv {
 public:
  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override {
    auto file = ForwardingEnv::Open(path, mode);
    if (file && mode != OpenMode::kRead && mode != OpenMode::kReadOwn) {
      std::string name = path.substr(path.rfind('/') + 1);
      if (name.ends_with(".tmp~") && name.size() > 12) name.replace(name.size() - 11, 6, "*");
      seen.push_back(name + " " + ModeOf(path));
    }
    return file;
  }
  std::vector<std::string> seen;
};

// The new content of a private file, and the copy of its old one, are never
// in a file others may open, not even for the moment after it is made.
TEST(FileAccess, APrivateFilesScratchIsNeverOpenToOthers) {
  const ProcessUmask umask_for_test(022);
  TempDir dir;
  const std::string path = dir.File("a.dat");
  WriteFile(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ModesAtOpen env;
  ASSERT_TRUE(env.ReplaceFileContents(path, "new", dir.File("a.bak")));
  EXPECT_EQ(env.seen, (std::vector<std::string>{"a.dat.*.tmp~ 0600", "a.bak.*.tmp~ 0600"}));
  EXPECT_EQ(ModeOf(path), "0600");
  EXPECT_EQ(ModeOf(dir.File("a.bak")), "0600");
}

// An owner who has left the file's group cannot give the new file that
// group: it stays in the owner's own group, which may then do no more than
// others may.
TEST(FileAccess, AGroupThatCannotBeKeptGetsNoMoreThanOthers) {
  struct GroupCase {
    mode_t mode;
    const char* shown;
  };
  // Set-group-id gives the group's rights to whoever runs the file: it goes
  // with the group.
  const GroupCase group_cases[] = {{0640, "0600"},  {0664, "0644"},  {0660, "0600"},
                                   {0666, "0666"},  {02660, "0600"}, {02664, "0644"},
                                   {02755, "0755"}, {06750, "4700"}};
  for (const Replacement& r : kReplacements) {
    for (const GroupCase& c : group_cases) {
      SCOPED_TRACE(std::string(r.name) + ", " + std::to_string(c.mode));
      OpenFolder root;
      const std::string folder = root.File("own/");
      ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
      ASSERT_EQ(::chown(folder.c_str(), kSecondAccount, kSecondAccount), 0);
      const std::string path = folder + "monaco.ktr";
      WriteFile(path, "old");
      ASSERT_EQ(::chown(path.c_str(), kSecondAccount, kSharedGroup), 0);
      ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);

      ASSERT_EQ(AsSecondAccount({}, [&] {
                  ::umask(022);
                  return r.replace(Env::Default(), path) ? 0 : 1;
                }),
                0);
      EXPECT_EQ(ReadFile(path), "new");
      EXPECT_EQ(ModeOf(path), c.shown);
      EXPECT_EQ(StatOf(path).st_gid, kSecondAccount);
    }
  }
}

// A mount that ends with the object.
class Mount {
 public:
  Mount(const std::string& from, const std::string& at, unsigned long flags) {
    if (::mount(from.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
    at_ = at;
    if (flags != 0 && ::mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_BIND | flags, nullptr) != 0) at_.clear();
  }
  ~Mount() {
    if (!at_.empty()) ::umount2(at_.c_str(), MNT_DETACH);
  }
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
  bool mounted() const { return !at_.empty(); }

 private:
  std::string at_;
};

// Two saves of a profile, by the one-key write and through the class.
int SaveProfileTwice(const std::string& path) {
  if (!WriteProfileString(path, "Records", "Language", "0")) return 1;
  IniFile ini(path);
  return ini.Load() && ini.SetString("Records", "Country", "39") && ini.Save() ? 0 : 2;
}

// A profile the person may write, in a folder that takes no new file (a
// folder of theirs made read-only, a read-only mount) and reached directly
// or through the person's own link: the profile is written in place.
TEST(FileAccess, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
  struct FolderCase {
    const char* name;
    bool read_only_mount;  // else a folder of the second account, made 0555
    bool through_link;
  };
  const FolderCase cases[] = {
      {"a folder made read-only", false, false},
      {"a folder made read-only, through a link", false, true},
      {"a read-only mount", true, false},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFolder root;
    const std::string folder = root.File("kept/"), config = root.File("config/");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(config.c_str(), 0755), 0);
    const std::string file = folder + "tebin.ini";
    WriteFile(file, "[Records]\r\nLanguage=1\r\n");
    std::string path = file;
    if (c.through_link) {
      path = config + "tebin.ini";
      ASSERT_EQ(::symlink("../kept/tebin.ini", path.c_str()), 0);
    }
    // The file, bind-mounted from elsewhere, stays writable in the folder
    // mounted read-only over itself.
    const std::string writable = c.read_only_mount ? root.File("writable.ini") : file;
    int saved = -1;
    if (c.read_only_mount) {
      WriteFile(writable, ReadFile(file));
      const Mount folder_mount(folder, folder, MS_RDONLY);
      const Mount file_mount(writable, file, 0);
      if (!folder_mount.mounted() || !file_mount.mounted()) GTEST_SKIP() << "no bind mounts here";
      saved = SaveProfileTwice(path);
      EXPECT_EQ(FileNames(folder), std::vector<std::string>{"tebin.ini"});
    } else {
      for (const std::string& p : {folder, config, file, path})
        ASSERT_EQ(::lchown(p.c_str(), kSecondAccount, kSecondAccount), 0);
      ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
      saved = AsSecondAccount({}, [&] { return SaveProfileTwice(path); });
      EXPECT_EQ(FileNames(folder), std::vector<std::string>{"tebin.ini"});
    }
    EXPECT_EQ(saved, 0) << "1: the one-key write failed, 2: the class's save failed";
    EXPECT_EQ(ReadFile(writable), "[Records]\r\nLanguage=0\r\nCountry=39\r\n");
    if (c.through_link) EXPECT_TRUE(S_ISLNK(StatOf(path).st_mode));
  }
}


// A folder anyone may add to but only owners remove from (1777, as /tmp),
// inside `root`.
std::string StickyFolder(const OpenFolder& root, const std::string& name) {
  const std::string folder = root.File(name + "/");
  EXPECT_EQ(::mkdir(folder.c_str(), 0755), 0);
  EXPECT_EQ(::chmod(folder.c_str(), 01777), 0);
  return folder;
}

// A link at a file a save replaces is followed only where the person or the
// folder's owner made it, at every link of a chain, and never at a file the
// program makes for itself: otherwise the link itself is replaced and the
// file it names is left as it was.
TEST(FileAccess, ALinkIsFollowedOnlyWhereThePersonOrTheFoldersOwnerMadeIt) {
  struct LinkCase {
    const char* name;
    bool planted_by_other;  // else by the person
    bool through_persons_link;  // the person's link first, to the planted one
    FileKind kind;
    bool followed;
  };
  const LinkCase cases[] = {
      {"another account's link at a file the person named", true, false, FileKind::kNamed, false},
      {"another account's link behind the person's own", true, true, FileKind::kNamed, false},
      {"another account's link at a work file", true, false, FileKind::kWork, false},
      {"the person's own link at a work file", false, false, FileKind::kWork, false},
      {"the person's own link at a file the person named", false, false, FileKind::kNamed, true},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFolder root;
    const std::string secret = root.File("secret.txt");
    WriteFile(secret, "private");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    const std::string shared = StickyFolder(root, "shared");
    const std::string planted = shared + "planted.map";
    if (c.planted_by_other) {
      ASSERT_EQ(AsSecondAccount({}, [&] { return ::symlink(secret.c_str(), planted.c_str()) == 0 ? 0 : 1; }), 0);
    } else {
      ASSERT_EQ(::symlink(secret.c_str(), planted.c_str()), 0);
    }
    std::string path = planted;
    if (c.through_persons_link) {
      path = shared + "monaco.map";
      ASSERT_EQ(::symlink(planted.c_str(), path.c_str()), 0);
    }

    ASSERT_TRUE(Env::Default()->ReplaceFileContents(path, "new", {}, c.kind));
    EXPECT_EQ(ReadFile(secret), c.followed ? "new" : "private");
    EXPECT_EQ(ModeOf(secret), "0600");
    EXPECT_EQ(ReadFile(planted), "new");
    EXPECT_EQ(S_ISLNK(StatOf(planted).st_mode), c.followed);
    if (c.through_persons_link) EXPECT_TRUE(S_ISLNK(StatOf(path).st_mode));
  }
}

// In a shared folder the person cannot remove another account's file: one
// standing where older saves wrote their scratch file stops no save, and is
// left as it was.
TEST(FileAccess, AnotherAccountsFileAtAScratchNameStopsNoSave) {
  struct SaveCase {
    const char* name;
    const char* taken;
    int (*save)(const std::string& path);
  };
  const SaveCase cases[] = {
      {"a save", "net.ini.tmp~",
       [](const std::string& path) { return Env::Default()->ReplaceFileContents(path, "[A]\r\nk=new\r\n") ? 0 : 1; }},
      {"a save keeping a backup", "net.bak.tmp~",
       [](const std::string& path) {
         return Env::Default()->ReplaceFileContents(path, "[A]\r\nk=new\r\n", FolderOf(path) + "net.bak") ? 0 : 1;
       }},
      {"a profile save", "net.ini.tmp~",
       [](const std::string& path) { return WriteProfileString(path, "A", "k", "new") ? 0 : 1; }},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFolder root;
    const std::string shared = StickyFolder(root, "shared");
    const std::string path = shared + "net.ini";
    WriteFile(path, "[A]\r\nk=old\r\n");
    ASSERT_EQ(::chown(path.c_str(), kSecondAccount, kSecondAccount), 0);
    // Taken by this account (root), which the saving account cannot remove.
    WriteFile(shared + c.taken, "not yours");

    EXPECT_EQ(AsSecondAccount({}, [&] { return c.save(path); }), 0);
    EXPECT_EQ(ReadFile(path), "[A]\r\nk=new\r\n");
    EXPECT_EQ(ReadFile(shared + c.taken), "not yours");
    for (const std::string& name : FileNames(shared))
      if (name != c.taken) EXPECT_FALSE(name.ends_with(".tmp~")) << name;
  }
}

// Two programs saving one profile at once: each save puts its own content
// in place whole, and none reports a failure the other caused.
TEST(FileAccess, TwoSavesOfOneFileAtOnceEachPutTheirOwnContent) {
  TempDir dir;
  const std::string path = dir.File("tebin.ini");
  const std::string contents[2] = {std::string(4096, 'a'), std::string(3000, 'b')};
  WriteFile(path, contents[0]);
  int failures[2] = {0, 0};
  auto saves = [&](int who) {
    for (int k = 0; k < 300; ++k)
      if (!Env::Default()->ReplaceFileContents(path, contents[who])) ++failures[who];
  };
  std::thread first(saves, 0), second(saves, 1);
  first.join();
  second.join();
  EXPECT_EQ(failures[0], 0);
  EXPECT_EQ(failures[1], 0);
  const std::string stands = ReadFile(path);
  EXPECT_TRUE(stands == contents[0] || stands == contents[1]) << stands.size() << " bytes";
  EXPECT_EQ(FileNames(dir.path()), std::vector<std::string>{"tebin.ini"});
}

// A file rewritten in place (its folder takes no new file) and stopped part
// way by a file size limit keeps its old content; a rewrite within the limit
// is made.
TEST(FileAccess, AnInPlaceRewriteStoppedPartWayKeepsTheOldContent) {
  struct SizeCase {
    const char* name;
    size_t new_size;
    bool saved;
  };
  const SizeCase cases[] = {{"growing past the limit", 9000, false}, {"shrinking", 1000, true}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFolder root;
    const std::string folder = root.File("kept/");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);  // root's: the second account adds nothing here
    const std::string path = folder + "tebin.ini";
    const std::string old(5000, 'o'), fresh(c.new_size, 'n');
    WriteFile(path, old);
    ASSERT_EQ(::chown(path.c_str(), kSecondAccount, kSecondAccount), 0);

    const int saved = AsSecondAccount({}, [&] {
      ::signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit = {6000, 6000};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
      return Env::Default()->ReplaceFileContents(path, fresh) ? 0 : 1;
    });
    EXPECT_EQ(saved, c.saved ? 0 : 1);
    EXPECT_EQ(ReadFile(path), c.saved ? fresh : old);
    EXPECT_EQ(FileNames(folder), std::vector<std::string>{"tebin.ini"});
  }
}

}  // namespace
}  // namespace tebin::testing
