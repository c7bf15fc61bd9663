// Files kept as the person made them, through the program itself: a set in a
// folder shared by a group stays usable by all of it after one person opened
// it, saved its network and closed it, a profile kept as a link in a dotfiles
// repository stays a link, and a set whose path holds a line break leaves the
// profile whole.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "app/doc_data.h"
#include "app/kestrin_doc.h"
#include "netdb/db/net_db.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/res/command_ids.h"
#include "tebin/ui/messages.h"
#include "tests/app/app_fixture.h"
#include "tests/app/settle.h"
#include "tests/app/town_edit.h"
#include "tests/support/process_umask.h"

namespace tebin {
namespace {

namespace fs = std::filesystem;
using testing::AppFixture;
using testing::ChangeATown;
using testing::ProcessUmask;
using testing::Settle;

struct Access {
  std::string mode;  // as ls writes it in octal: "0664"
  gid_t group;
};

Access AccessOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return {mode, st.st_gid};
}

// Every file and folder below `root`, by path relative to it.
std::map<std::string, Access> TreeAccess(const std::string& root) {
  std::map<std::string, Access> out;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    out[fs::relative(entry.path(), root).string()] = AccessOf(entry.path().string());
  return out;
}

// What `chmod -R a+rwX` and `chgrp -R` do to a folder shared by a group.
void ShareWithGroup(const std::string& root, gid_t group) {
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string();
    ASSERT_EQ(::chmod(path.c_str(), entry.is_directory() ? 0777 : 0666), 0);
    ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), group), 0);
  }
  ASSERT_EQ(::chmod(root.c_str(), 0777), 0);
}

class FilesAsMadeTest : public AppFixture {
 protected:
  // Opens the set, lets the program settle, and closes it with Cartine >
  // Chiudi as a person does.
  void OpenAndClose(const std::string& ktr) {
    ASSERT_NE(OpenSettled(ktr), nullptr) << (hooks_.boxes().empty() ? "" : hooks_.boxes().front().text);
    ASSERT_TRUE(app_->main_window()->SendCommand(ID_FILE_CLOSE));
    Settle();
  }
};

TEST_F(FilesAsMadeTest, ASharedSetKeepsItsFilesOpenToTheGroupAfterOneUse) {
  constexpr gid_t kGroup = 4242;  // the group the set is shared with
  const std::string ktr = CopySample("monaco");
  const std::string set = ktr.substr(0, ktr.rfind('/') + 1);
  // Used once before it was shared: every file a use writes is there.
  OpenAndClose(ktr);
  // Shared: the folders the program makes itself are gone, to be made again.
  for (const char* folder : {"GIS", "rete/Temp", "rete/Backup"}) fs::remove_all(set + folder);
  ShareWithGroup(set, kGroup);
  const std::map<std::string, Access> shared = TreeAccess(set);
  for (const char* file : {"monaco.ktr", "monaco.map", "rete/pathparm.dat", "rete/hyplinks.dat"})
    ASSERT_TRUE(shared.count(file)) << file << " was not written by the first use";

  {
    // Opened, its network changed and saved (Rete > Salva), closed.
    const ProcessUmask umask_for_test(002);
    auto* doc = OpenSettled(ktr);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->network_open());
    ChangeATown(doc->data().network());
    ASSERT_TRUE(doc->data().SaveNetwork(false));
    ASSERT_TRUE(app_->main_window()->SendCommand(ID_FILE_CLOSE));
    Settle();
  }
  EXPECT_TRUE(hooks_.boxes().empty()) << hooks_.boxes().front().text;
  const std::map<std::string, Access> after = TreeAccess(set);
  for (const char* file : {"monaco.ktr", "monaco.map", "rete/pathparm.dat", "rete/hyplinks.dat"}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(after.count(file));
    EXPECT_EQ(after.at(file).mode, "0666");
    EXPECT_EQ(after.at(file).group, kGroup);
  }
  for (const char* folder : {"GIS", "rete/Temp", "rete/Backup"}) {
    SCOPED_TRACE(folder);
    ASSERT_TRUE(after.count(folder));
    EXPECT_EQ(after.at(folder).mode, "0775");
  }
  // Whatever else the use wrote: a file that was there keeps its access, a
  // new folder is made 0777 and a new file 0666, less the umask (or keeps
  // its 0666 when it was moved there from the set).
  for (const auto& [name, access] : after) {
    SCOPED_TRACE(name);
    const auto before = shared.find(name);
    if (before != shared.end()) {
      EXPECT_EQ(access.mode, before->second.mode);
      EXPECT_EQ(access.group, before->second.group);
    } else if (fs::is_directory(set + name)) {
      EXPECT_EQ(access.mode, "0775");
    } else {
      EXPECT_TRUE(access.mode == "0664" || access.mode == "0666") << access.mode;
    }
  }
}

// Two people of one group, each with the umask 002, share a set in a
// folder of the group (set-group-id, as such folders are made). After the
// first one's Rete > Salva and close, the second one's save of the network
// succeeds: a real second account, in a process of its own.
TEST_F(FilesAsMadeTest, ASecondPersonOfTheGroupSavesTheNetworkTheFirstSaved) {
  constexpr gid_t kGroup = 4243;
  uid_t second = 54321;  // an account of the group, unknown to the password database
  while (::getpwuid(second)) ++second;
  // Below /tmp: the tests' own temporary folder is closed to others.
  char shared[] = "/tmp/tebin-shared-XXXXXX";
  ASSERT_NE(::mkdtemp(shared), nullptr);
  const std::unique_ptr<char, void (*)(char*)> removed_at_end(shared, [](char* folder) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  });
  const std::string set = std::string(shared) + "/monaco/";
  testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/monaco", set);
  ASSERT_EQ(::chmod(shared, 0755), 0);
  for (const auto& entry : fs::recursive_directory_iterator(set)) {
    const std::string path = entry.path().string();
    ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), kGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), entry.is_directory() ? 02775 : 0664), 0);
  }
  ASSERT_EQ(::chown(set.c_str(), static_cast<uid_t>(-1), kGroup), 0);
  ASSERT_EQ(::chmod(set.c_str(), 02775), 0);

  std::array<uint32_t, kNetKinds> budget_min{}, budget_max{};
  {
    const ProcessUmask umask_for_test(002);
    auto* doc = OpenSettled(set + "monaco.ktr");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->network_open());
    budget_min = doc->data().budget_min();
    budget_max = doc->data().budget_max();
    ChangeATown(doc->data().network());
    ASSERT_TRUE(doc->data().SaveNetwork(false));
    ASSERT_TRUE(app_->main_window()->SendCommand(ID_FILE_CLOSE));
    Settle();
  }
  EXPECT_TRUE(hooks_.boxes().empty()) << hooks_.boxes().front().text;

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const gid_t groups[] = {kGroup};
    if (::setgroups(1, groups) != 0 || ::setgid(second) != 0 || ::setuid(second) != 0) ::_exit(10);
    ::umask(002);
    CNetDB db;
    const std::string net = set + "rete/";
    if (db.Open(net, net + "Temp/", net + "Backup/", budget_min, budget_max) != 0) ::_exit(11);
    ChangeATown(db);
    const int saved = db.Save(SAVE_ALL);
    db.Close();
    ::_exit(saved == 0 ? 0 : 20 + saved);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no second account, 11: the network did not open, 2x: its save failed";
}

// A set removed after it closed (deleted, its disk taken out) is not made
// again when the program ends.
TEST_F(FilesAsMadeTest, ASetRemovedAfterItClosedIsNotMadeAgainAtTheEnd) {
  const std::string ktr = CopySample("monaco");
  const std::string set = ktr.substr(0, ktr.rfind('/'));
  OpenAndClose(ktr);
  fs::remove_all(set);
  app_->main_window()->SendCommand(ID_APP_EXIT);
  Settle();
  app_.reset();
  EXPECT_FALSE(fs::exists(set));
}

// Dotfiles kept in a repository: the profile is a link into it. The program
// writes through the link, which stays.
TEST_F(FilesAsMadeTest, AProfileThatIsALinkStaysALinkAfterEsci) {
  const std::string dotfiles = profile_dir_.path() + "dotfiles/";
  fs::create_directories(dotfiles);
  fs::create_directories(profile_dir_.path() + "tebin");
  testing::WriteFile(dotfiles + "tebin.ini", "; kept in git\r\n[Records]\r\nLanguage=1\r\n");
  const std::string profile = ApplicationProfilePath();
  ASSERT_EQ(profile, profile_dir_.path() + "tebin/tebin.ini");
  ASSERT_EQ(::symlink("../dotfiles/tebin.ini", profile.c_str()), 0);

  const std::string ktr = CopySample("monaco");
  ASSERT_NE(OpenSettled(ktr), nullptr);
  app_->main_window()->SendCommand(ID_APP_EXIT);
  Settle();

  EXPECT_TRUE(fs::is_symlink(profile));
  IniFile kept(dotfiles + "tebin.ini");
  ASSERT_TRUE(kept.Load());
  EXPECT_EQ(kept.GetString("Recent File List", "File1"), ktr);
  EXPECT_FALSE(kept.GetString("Records", "StateWindow").empty());
  EXPECT_EQ(testing::ReadFile(dotfiles + "tebin.ini").rfind("; kept in git\r\n", 0), 0u);
  // No scratch file was left, beside the link or the file.
  EXPECT_EQ(testing::FileNames(profile_dir_.path() + "tebin"), std::vector<std::string>{"tebin.ini"});
  EXPECT_EQ(testing::FileNames(dotfiles), std::vector<std::string>{"tebin.ini"});
}

// A set in a folder whose name holds a line break opens, and the profile
// keeps one line per key: the set stays out of the recent list.
TEST_F(FilesAsMadeTest, ASetWhosePathHoldsALineBreakLeavesTheProfileWhole) {
  StartApp();
  const std::string kept = CopySample("liechtenstein");
  ASSERT_NE(OpenSettled(kept), nullptr);
  const std::string folder = sets_.path() + "two\nlines/";
  fs::create_directories(folder);
  testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/monaco", folder + "monaco");
  const std::string ktr = folder + "monaco/monaco.ktr";
  ASSERT_NE(OpenSettled(ktr), nullptr);
  app_->main_window()->SendCommand(ID_APP_EXIT);
  Settle();

  EXPECT_EQ(app_->recent_files(), std::vector<std::string>{kept});
  const std::string text = testing::ReadFile(ApplicationProfilePath());
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "a line without its CRLF: " << text.substr(start);
    const std::string line = text.substr(start, end - start);
    EXPECT_TRUE(line.empty() || line.front() == '[' || line.find('=') != std::string::npos) << "stray line: " << line;
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    start = end + 2;
  }
  EXPECT_EQ(text.find("lines/monaco"), std::string::npos) << text;
}

}  // namespace
}  // namespace tebin
