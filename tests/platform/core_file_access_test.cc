// Files kept as the person made them: a file a save replaces keeps its
// permission bits and group, a new file is made 0666 and a new folder 0777
// with the umask deciding, and a file that is a symbolic link is replaced at
// its target, the link kept. A save writes nothing through a link another
// account planted, shows no new content to others on the way, and still
// saves a writable file whose folder takes no new file. Real modes on the
// real file system, with a real second account.
#include <fcntl.h>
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
#include "tebin/core/scratch_files.h"
#include "tests/support/fault_env.h"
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
      if (const std::string of = ScratchFileOf(name); !of.empty() && name != OlderScratchOf(of))
        name = of + ".*.tmp~";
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
    if (c.through_link) {
      EXPECT_TRUE(S_ISLNK(StatOf(path).st_mode));
    }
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

// A link at a file the program reads, or replaces keeping a backup, is
// followed only where the person or the folder's owner made it, at every
// link of a chain, and never at a file the program makes for itself:
// otherwise the file it names is neither read nor copied, the link itself is
// replaced and that file is left as it was.
TEST(FileAccess, ALinkIsFollowedOnlyWhereThePersonOrTheFoldersOwnerMadeIt) {
  struct LinkCase {
    const char* name;
    bool planted_by_other;  // else by the person
    bool through_persons_link;  // the person's link first, to the planted one
    bool folder_of_other;  // the folder is the planting account's, else a sticky one of the person's
    FileKind kind;
    bool followed;
  };
  const LinkCase cases[] = {
      {"another account's link at a file the person named", true, false, false, FileKind::kNamed, false},
      {"another account's link behind the person's own", true, true, false, FileKind::kNamed, false},
      {"another account's link at a work file", true, false, false, FileKind::kWork, false},
      {"the person's own link at a work file", false, false, false, FileKind::kWork, false},
      {"the person's own link at a file the person named", false, false, false, FileKind::kNamed, true},
      {"the folder owner's link at a file the person named", true, false, true, FileKind::kNamed, true},
      {"the folder owner's link at a work file", true, false, true, FileKind::kWork, false},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFolder root;
    const std::string secret = root.File("secret.txt");
    WriteFile(secret, "private");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    std::string shared = root.File("theirs/");
    if (c.folder_of_other) {
      ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
      ASSERT_EQ(::chown(shared.c_str(), kSecondAccount, kSecondAccount), 0);
    } else {
      shared = StickyFolder(root, "shared");
    }
    const std::string planted = shared + "planted.map";
    if (c.planted_by_other) {
      ASSERT_EQ(AsSecondAccount({}, [&] { return ::symlink(secret.c_str(), planted.c_str()) == 0 ? 0 : 1; }), 0);
    } else {
      ASSERT_EQ(::symlink(secret.c_str(), planted.c_str()), 0);
    }
    std::string path = planted;
    if (c.through_persons_link) {
      path = root.File("monaco.map");
      ASSERT_EQ(::symlink(planted.c_str(), path.c_str()), 0);
    }
    Env* env = Env::Default();

    std::string read;
    const bool was_read = env->ReadFileToString(path, &read, c.kind);
    EXPECT_EQ(was_read && read == "private", c.followed);
    const std::string backup = root.File("monaco.bak");
    ASSERT_TRUE(env->ReplaceFileContents(path, "new", backup, c.kind));
    EXPECT_EQ(ReadFile(secret), c.followed ? "new" : "private");
    EXPECT_EQ(ModeOf(secret), "0600");
    EXPECT_EQ(ReadFile(planted), "new");
    EXPECT_EQ(S_ISLNK(StatOf(planted).st_mode), c.followed);
    if (c.followed) {
      EXPECT_EQ(ReadFile(backup), "private");
      EXPECT_EQ(ModeOf(backup), "0600");
    } else {
      EXPECT_FALSE(std::filesystem::exists(backup));
    }
    if (c.through_persons_link) {
      EXPECT_TRUE(S_ISLNK(StatOf(path).st_mode));
    }
  }
}

// Another account's file standing where older saves wrote their scratch
// file stops no save and is left as it was: in a sticky folder, where the
// person cannot remove it, and in a folder open to all, where the person
// could.
TEST(FileAccess, AnotherAccountsFileAtAScratchNameStopsNoSave) {
  struct FolderCase {
    const char* name;
    mode_t mode;
  };
  const FolderCase folders[] = {{"a sticky folder", 01777}, {"a folder open to all", 0777}};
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
  for (const FolderCase& f : folders) {
    for (const SaveCase& c : cases) {
      SCOPED_TRACE(std::string(f.name) + ", " + c.name);
      OpenFolder root;
      const std::string shared = StickyFolder(root, "shared");
      ASSERT_EQ(::chmod(shared.c_str(), f.mode), 0);
      const std::string path = shared + "net.ini";
      WriteFile(path, "[A]\r\nk=old\r\n");
      ASSERT_EQ(::chown(path.c_str(), kSecondAccount, kSecondAccount), 0);
      // Taken by this account (root): no leftover of the saving account's,
      // whether or not the folder lets it remove the file.
      WriteFile(shared + c.taken, "not yours");

      EXPECT_EQ(AsSecondAccount({}, [&] { return c.save(path); }), 0);
      EXPECT_EQ(ReadFile(path), "[A]\r\nk=new\r\n");
      EXPECT_EQ(ReadFile(shared + c.taken), "not yours");
      for (const std::string& name : FileNames(shared))
        if (name != c.taken) {
          EXPECT_FALSE(name.ends_with(".tmp~")) << name;
        }
    }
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

// A file rewritten in place (its folder takes no new file) beyond a file
// size limit is refused before any byte is written, whether reaching the
// limit would fail the write or kill the writer part way as a crash does; a
// rewrite within the limit is made.
TEST(FileAccess, AnInPlaceRewriteStoppedPartWayKeepsTheOldContent) {
  struct SizeCase {
    const char* name;
    size_t new_size;
    bool limit_kills;
    int saved;  // the writer's status: 0 saved, 1 refused, -1 killed
  };
  const SizeCase cases[] = {{"growing past the limit", 9000, false, 1},
                            {"growing past the limit, where reaching it kills", 9000, true, 1},
                            {"shrinking", 1000, false, 0},
                            {"shrinking, where reaching the limit kills", 1000, true, 0}};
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
      ::signal(SIGXFSZ, c.limit_kills ? SIG_DFL : SIG_IGN);
      const struct rlimit limit = {6000, 6000};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
      return Env::Default()->ReplaceFileContents(path, fresh) ? 0 : 1;
    });
    EXPECT_EQ(saved, c.saved);
    EXPECT_EQ(ReadFile(path), c.saved == 0 ? fresh : old);
    EXPECT_EQ(FileNames(folder), std::vector<std::string>{"tebin.ini"});
  }
}


// The real file system under a folder that takes no new file: every scratch
// file is refused, as a folder of another account's refuses it, and the
// file is rewritten in place; the operations of the rewrite fail as
// FaultEnv is told.
class NoNewFilesEnv : public FaultEnv {
 public:
  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override {
    if (mode == OpenMode::kCreateNew) {
      errno = EACCES;
      return nullptr;
    }
    return FaultEnv::Open(path, mode);
  }
};

struct InPlaceCase {
  const char* name;
  size_t old_size;
  size_t new_size;
};

const InPlaceCase kInPlaceCases[] = {{"growing", 3000, 8000}, {"shrinking", 8000, 3000}, {"same size", 4000, 4000}};

// An in-place rewrite that fails at any one of its steps puts the old bytes
// back: the file holds its old content whole, and the failure's own cause.
TEST(FileAccess, AnInPlaceRewriteFailingAtAnyStepKeepsTheOldContent) {
  for (const InPlaceCase& c : kInPlaceCases) {
    for (int step = 1;; ++step) {
      SCOPED_TRACE(std::string(c.name) + ", failing at step " + std::to_string(step));
      TempDir dir;
      const std::string path = dir.File("tebin.ini");
      const std::string old(c.old_size, 'o'), fresh(c.new_size, 'n');
      WriteFile(path, old);
      NoNewFilesEnv env;
      env.FailAt(step, EIO);
      errno = 0;
      const bool saved = env.ReplaceFileContents(path, fresh);
      if (!env.failed()) {
        EXPECT_TRUE(saved);
        EXPECT_EQ(ReadFile(path), fresh);
        break;
      }
      EXPECT_FALSE(saved);
      EXPECT_EQ(errno, EIO);
      EXPECT_EQ(ReadFile(path), old);
      ASSERT_LT(step, 50) << "the rewrite never ends";
    }
  }
}

// A disk that stays broken from some step on may keep the old bytes from
// being put back: a file left with anything but its old content is never a
// plain failure, it says the content is lost.
TEST(FileAccess, AnInPlaceRewriteThatCannotPutTheOldBytesBackSaysSo) {
  for (const InPlaceCase& c : kInPlaceCases) {
    for (int step = 1;; ++step) {
      SCOPED_TRACE(std::string(c.name) + ", broken from step " + std::to_string(step));
      TempDir dir;
      const std::string path = dir.File("tebin.ini");
      const std::string old(c.old_size, 'o'), fresh(c.new_size, 'n');
      WriteFile(path, old);
      NoNewFilesEnv env;
      env.FailFrom(step, EIO);
      errno = 0;
      const bool saved = env.ReplaceFileContents(path, fresh);
      const int cause = errno;
      if (!env.failed()) {
        EXPECT_TRUE(saved);
        break;
      }
      EXPECT_FALSE(saved);
      if (ReadFile(path) != old) {
        EXPECT_EQ(cause, kContentLost);
      }
      ASSERT_LT(step, 50) << "the rewrite never ends";
    }
  }
}

// A full disk (or quota) refuses the room the new content needs before the
// file is written at all, whether it grows or shrinks: the old bytes never
// depend on being put back.
TEST(FileAccess, AFullDiskStopsAnInPlaceRewriteBeforeAnyOldByteChanges) {
  for (const InPlaceCase& c : kInPlaceCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("tebin.ini");
    const std::string old(c.old_size, 'o'), fresh(c.new_size, 'n');
    WriteFile(path, old);
    // Written long ago: any write now shows in the time of change.
    const struct timespec long_ago[2] = {{946684800, 0}, {946684800, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), long_ago, 0), 0);
    NoNewFilesEnv env;
    env.FailWritesTo("tebin.ini");
    errno = 0;
    EXPECT_FALSE(env.ReplaceFileContents(path, fresh));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(StatOf(path).st_mtim.tv_sec, long_ago[1].tv_sec) << "the file was written";
  }
}

// Runs `body` in a process of its own and waits, a bounded time, for it to
// end: its exit status, or -1 when it had to be stopped (it was stuck).
int InBoundedProcess(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) ::_exit(body());
  int status = 0;
  for (int waited = 0; waited < 2000; ++waited) {
    if (::waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ::usleep(10000);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return -1;
}

// A FIFO (or device) at a name the program reads or writes is no file of
// its: every open refuses it at once, none waits for a writer.
TEST(FileAccess, AFifoAtANameIsRefusedAtOnceAndNeverWaitedFor) {
  struct Way {
    const char* name;
    bool (*opens)(Env* env, const std::string& path);
  };
  const Way ways[] = {
      {"read as a named file",
       [](Env* env, const std::string& path) {
         std::string data;
         return env->ReadFileToString(path, &data, FileKind::kNamed);
       }},
      {"read as a work file",
       [](Env* env, const std::string& path) {
         std::string data;
         return env->ReadFileToString(path, &data, FileKind::kWork);
       }},
      {"opened to read", [](Env* env, const std::string& path) { return env->Open(path, OpenMode::kRead) != nullptr; }},
      {"opened to write",
       [](Env* env, const std::string& path) { return env->Open(path, OpenMode::kReadWrite) != nullptr; }},
      {"opened or made",
       [](Env* env, const std::string& path) { return env->Open(path, OpenMode::kOpenOrCreate) != nullptr; }},
      {"seen as a file", [](Env* env, const std::string& path) { return env->FileExists(path); }},
  };
  TempDir dir;
  const std::string fifo = dir.File("dispparm.dat");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(InBoundedProcess([&] { return w.opens(Env::Default(), fifo) ? 1 : 0; }), 0)
        << "1: the FIFO was taken for a file, -1: the open waited for a writer";
  }
}

// A copy the program makes of a file (a replace's backup, a copy of a
// network file) is never open wider than the file it copies, whatever
// stood at the copy's name before and whatever the umask allows.
TEST(FileAccess, ACopyIsNeverOpenWiderThanTheFileItCopies) {
  struct Copy {
    const char* name;
    bool (*copy)(Env* env, const std::string& from, const std::string& to);
  };
  const Copy copies[] = {
      {"a replace's backup",
       [](Env* env, const std::string& from, const std::string& to) {
         return env->ReplaceFileContents(from, "new", to);
       }},
      {"a copy", [](Env* env, const std::string& from, const std::string& to) { return env->CopyFile(from, to); }},
  };
  struct AccessCase {
    const char* name;
    mode_t mode;            // of the file copied
    mode_t earlier_backup;  // of a copy already there, 0 for none
    const char* shown;
  };
  const AccessCase cases[] = {
      {"a private file, a first copy", 0600, 0, "0600"},
      {"a private file, over a copy open to all", 0600, 0666, "0600"},
      {"a file its group reads, over a copy open to all", 0640, 0666, "0640"},
      {"a file open to all, over a private copy", 0666, 0600, "0666"},
  };
  const ProcessUmask umask_for_test(0);
  for (const Copy& k : copies) {
    for (const AccessCase& c : cases) {
      SCOPED_TRACE(std::string(k.name) + ", " + c.name);
      TempDir dir;
      const std::string path = dir.File("delseg.dat"), copy = dir.File("Backup-delseg.dat");
      WriteFile(path, "old");
      ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
      if (c.earlier_backup != 0) {
        WriteFile(copy, "older");
        ASSERT_EQ(::chmod(copy.c_str(), c.earlier_backup), 0);
      }
      ASSERT_TRUE(k.copy(Env::Default(), path, copy));
      EXPECT_EQ(ReadFile(copy), "old");
      EXPECT_EQ(ModeOf(copy), c.shown);
    }
  }
}

// Plants something at the name of the first scratch file a save makes, the
// moment before the save creates it.
class PlantsAtScratch : public ForwardingEnv {
 public:
  explicit PlantsAtScratch(std::function<void(const std::string&)> plant) : plant_(std::move(plant)) {}
  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override {
    if (mode == OpenMode::kCreateNew && plant_) {
      plant_(path);
      plant_ = nullptr;
      planted = path;
    }
    return ForwardingEnv::Open(path, mode);
  }
  std::string planted;

 private:
  std::function<void(const std::string&)> plant_;
};

// A scratch file is always a new file of the person's: a file or link that
// takes its name first is neither opened nor written through, and the save
// still puts its content in place in a file of the person's.
TEST(FileAccess, AScratchFileIsNeverAFileThatWasAlreadyThere) {
  struct PlantCase {
    const char* name;
    void (*plant)(const std::string& at, const std::string& secret);
    const char* planted_reads;  // what stays at the planted name
  };
  const PlantCase cases[] = {
      {"another account's file open to all",
       [](const std::string& at, const std::string&) {
         WriteFile(at, "theirs");
         EXPECT_EQ(::chown(at.c_str(), kSecondAccount, kSecondAccount), 0);
         EXPECT_EQ(::chmod(at.c_str(), 0666), 0);
       },
       "theirs"},
      {"a link to a private file",
       [](const std::string& at, const std::string& secret) { EXPECT_EQ(::symlink(secret.c_str(), at.c_str()), 0); },
       "private"},
  };
  for (const PlantCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string secret = dir.File("secret.txt"), path = dir.File("net.ini");
    WriteFile(secret, "private");
    WriteFile(path, "old");
    PlantsAtScratch env([&](const std::string& at) { c.plant(at, secret); });
    EXPECT_TRUE(env.ReplaceFileContents(path, "new"));
    ASSERT_FALSE(env.planted.empty());
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(StatOf(path).st_uid, ::geteuid());
    EXPECT_EQ(ReadFile(secret), "private");
    EXPECT_EQ(ReadFile(env.planted), c.planted_reads);
  }
}

// What saves of a file killed part way left beside it is cleared where it
// is this account's own regular file; in a folder that is not sticky, where
// the kernel lets another account's file go too, that file stays, as do
// other names and links.
TEST(FileAccess, OnlyThisAccountsLeftoversOfAFileAreCleared) {
  struct NameCase {
    const char* name;
    bool of_other;  // the second account's file, else this account's
    bool cleared;
  };
  const NameCase names[] = {
      {"def.nde.cmt.tmp~", false, true},         {"def.nde.cmt.Ab3xZ9.tmp~", false, true},
      {"def.nde.cmt.Ab3xZ9.tmp~2", false, false}, {"def.nde.cmt.Ab3.tmp~", false, false},
      {"def.nde.cmtAb3xZ9.tmp~", false, false},   {"def.nde.tmp~", false, false},
      {"def.nde.cmt", false, false},              {"def.nde.cmt.qW7yU2.tmp~", true, false},
      {"def.nde.cmt.tmp~.bak", false, false},
  };
  OpenFolder root;
  const std::string folder = root.File("rete/");
  ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  for (const NameCase& n : names) {
    WriteFile(folder + n.name, "left");
    if (n.of_other) {
      ASSERT_EQ(::chown((folder + n.name).c_str(), kSecondAccount, kSecondAccount), 0);
    }
  }
  ASSERT_EQ(::symlink("def.nde.cmt", (folder + "def.nde.cmt.Lk4Lk4.tmp~").c_str()), 0);

  RemoveOwnScratchOf(Env::Default(), folder + "def.nde.cmt");
  for (const NameCase& n : names) EXPECT_EQ(std::filesystem::exists(folder + n.name), !n.cleared) << n.name;
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "def.nde.cmt.Lk4Lk4.tmp~"));
}

}  // namespace
}  // namespace tebin::testing
