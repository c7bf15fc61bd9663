// A set in a folder another account may add to (1777, as /tmp): links that
// account plants at the names of the program's own files (the map cache,
// the network's work files, a commit marker) or of network files are never
// followed, and what it makes there (a FIFO, a commit marker, work folders)
// is never obeyed. The files they name are left as they were, the set opens
// and Rete > Salva leaves regular files of the person's in the network
// folder, copying none of another's.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/doc_data.h"
#include "app/kestrin_doc.h"
#include "foundation/blockstore/file_commit.h"
#include "netdb/db/net_db.h"
#include "tebin/res/command_ids.h"
#include "tests/app/app_fixture.h"
#include "tests/app/settle.h"
#include "tests/app/town_edit.h"
#include "tests/support/process_umask.h"

namespace tebin {
namespace {

namespace fs = std::filesystem;
using testing::AppFixture;
using testing::ReadFile;
using testing::WriteFile;

constexpr uid_t kPlantingAccount = 4243;

// Runs `body` as another account in a process of its own; its exit status,
// or -1.
int AsPlantingAccount(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kPlantingAccount) != 0 || ::setuid(kPlantingAccount) != 0)
      ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool IsLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

class PlantedLinksTest : public AppFixture {
 protected:
  PlantedLinksTest() {
    char name[] = "/tmp/tebin-planted-XXXXXX";
    if (::mkdtemp(name) && ::chmod(name, 0755) == 0) root_ = std::string(name) + "/";
  }
  ~PlantedLinksTest() override {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }

  // A private file of the person's, outside the set.
  std::string Secret() {
    const std::string secret = root_ + "secret.txt";
    WriteFile(secret, "private");
    EXPECT_EQ(::chmod(secret.c_str(), 0600), 0);
    return secret;
  }

  // A copy of the sample set in a folder anyone may add to; its ".ktr".
  std::string SharedSet() {
    const std::string set = root_ + "shared/";
    testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/monaco", set);
    EXPECT_EQ(::chmod(set.c_str(), 01777), 0);
    return set + "monaco.ktr";
  }

  // A link at `at` to `to`, made by the other account.
  void Plant(const std::string& to, const std::string& at) {
    ASSERT_EQ(AsPlantingAccount([&] { return ::symlink(to.c_str(), at.c_str()) == 0 ? 0 : 1; }), 0) << at;
  }

  std::string root_;
};

// The map cache is the program's own file: a link at its name is replaced,
// whoever made it, never written through.
TEST_F(PlantedLinksTest, TheMapCacheIsNotWrittenThroughALink) {
  for (const bool persons_own : {false, true}) {
    SCOPED_TRACE(persons_own ? "the person's own link" : "another account's link");
    const std::string secret = Secret();
    const std::string ktr = SharedSet();
    const std::string cache = ktr.substr(0, ktr.size() - 3) + "map";
    fs::remove(cache);
    if (persons_own) {
      ASSERT_EQ(::symlink(secret.c_str(), cache.c_str()), 0);
    } else {
      Plant(secret, cache);
    }

    CKestrinDoc* doc = OpenSettled(ktr);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->network_open());
    EXPECT_EQ(ReadFile(secret), "private");
    EXPECT_FALSE(IsLink(cache));
    EXPECT_GT(fs::file_size(cache), 0u);
    doc->OnCloseDocument();
    testing::Settle();
    std::error_code ignored;
    fs::remove_all(root_ + "shared", ignored);
  }
}

TEST_F(PlantedLinksTest, ALinkAtACommitMarkerStopsNoOpen) {
  const std::string secret = Secret();
  const std::string ktr = SharedSet();
  const std::string net = root_ + "shared/rete/";
  ASSERT_EQ(::chmod(net.c_str(), 01777), 0);
  Plant(secret, net + "def.nde.cmt");

  CKestrinDoc* doc = OpenSettled(ktr);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->network_open());
  EXPECT_EQ(ReadFile(secret), "private");
}

// Saves the open set's network through Rete > Salva after a change; what
// the save told the person.
std::string SaveNetwork(testing::RecordingHooks& hooks, CKestrinApp& app, CKestrinDoc* doc) {
  testing::ChangeATown(doc->data().network());
  doc->SetModifiedFlag(true);
  const size_t boxes = hooks.boxes().size();
  hooks.QueueAnswer(IDYES);  // Salvare la rete stradale?
  EXPECT_TRUE(app.main_window()->SendCommand(res::kCmdNetworkSave));
  testing::Settle();
  std::string told;
  for (size_t i = boxes; i < hooks.boxes().size(); ++i) told += hooks.boxes()[i].text + "\n";
  return told;
}

// Links planted in the network's work folder after the open, to files of
// the other account's own: the save writes none of them and moves no link
// into the network folder.
TEST_F(PlantedLinksTest, RetesSaveWritesNoFileThroughALinkInTheWorkFolder) {
  const std::string ktr = SharedSet();
  CKestrinDoc* doc = OpenSettled(ktr);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->network_open());
  const std::string net = doc->data().folders().network;
  const std::string temp = doc->data().folders().temp;
  ASSERT_EQ(::chmod(temp.c_str(), 01777), 0);
  const std::string theirs = root_ + "theirs/";
  ASSERT_EQ(::mkdir(theirs.c_str(), 0777), 0);
  ASSERT_EQ(::chown(theirs.c_str(), kPlantingAccount, kPlantingAccount), 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(net))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  ASSERT_EQ(AsPlantingAccount([&] {
              for (const std::string& name : names) {
                const std::string target = theirs + name;
                FILE* f = std::fopen(target.c_str(), "w");
                if (!f || std::fputs("theirs", f) < 0 || std::fclose(f) != 0) return 1;
                if (::symlink(target.c_str(), (temp + name).c_str()) != 0) return 2;
              }
              return 0;
            }),
            0);

  EXPECT_EQ(SaveNetwork(hooks_, *app_, doc), "Salvare la rete stradale?\n");
  EXPECT_FALSE(doc->modified());
  for (const std::string& name : names) {
    EXPECT_EQ(ReadFile(theirs + name), "theirs") << name;
    EXPECT_FALSE(IsLink(net + name)) << name;
  }
}

// Every regular file below `folder` with its bytes.
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) contents[entry.path().string().substr(folder.size())] = ReadFile(entry.path());
  return contents;
}

// A set opened through a link of another account's, in that account's own
// folder, that the account repoints while the set is open (to a set of its
// own): Rete > Salva writes the network where the set opened, and nothing
// into the folder the link now names.
TEST_F(PlantedLinksTest, ASetFolderLinkRepointedWhileOpenTakesNoSaveElsewhere) {
  const std::string mine = root_ + "mine/", theirs = root_ + "theirs/", decoy = theirs + "decoy/";
  testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/monaco", mine);
  ASSERT_EQ(::mkdir(theirs.c_str(), 0755), 0);
  ASSERT_EQ(::chown(theirs.c_str(), kPlantingAccount, kPlantingAccount), 0);
  testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/monaco", decoy);
  Plant(mine, theirs + "set");
  CKestrinDoc* doc = OpenSettled(theirs + "set/monaco.ktr");
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->network_open());
  const auto decoy_before = Contents(decoy), mine_before = Contents(mine + "rete/");

  ASSERT_EQ(AsPlantingAccount([&] {
              const std::string next = theirs + "set.next";
              return ::symlink(decoy.c_str(), next.c_str()) == 0 && ::rename(next.c_str(), (theirs + "set").c_str()) == 0
                         ? 0
                         : 1;
            }),
            0);
  EXPECT_EQ(SaveNetwork(hooks_, *app_, doc), "Salvare la rete stradale?\n");
  EXPECT_FALSE(doc->modified());
  EXPECT_TRUE(Contents(decoy) == decoy_before) << "the save went into the other account's folder";
  EXPECT_FALSE(Contents(mine + "rete/") == mine_before) << "the set where it opened was not saved";
}

// The profile folder is another account's link, to a folder of the
// person's holding a private file of the profile's name: the program keeps
// no profile there (the file keeps its bytes, the link stays) and says once
// that the settings are not kept.
TEST_F(PlantedLinksTest, AProfileFolderThatIsAnotherAccountsLinkIsNotUsed) {
  const std::string mine = root_ + "mine/", kept = mine + "tebin.ini";
  ASSERT_EQ(::mkdir(mine.c_str(), 0700), 0);
  WriteFile(kept, "private");
  ASSERT_EQ(::chmod(kept.c_str(), 0600), 0);
  const std::string folder = profile_dir_.path() + "tebin";
  ASSERT_EQ(::symlink(mine.c_str(), folder.c_str()), 0);
  ASSERT_EQ(::lchown(folder.c_str(), kPlantingAccount, kPlantingAccount), 0);

  StartApp().main_window()->RunFirstPaintWork();
  testing::Settle();
  app_->main_window()->SendCommand(ID_APP_EXIT);  // keeps the window's place in the profile
  testing::Settle();

  const std::string not_kept = "Le impostazioni di " + folder + "/tebin.ini non sono state salvate.";
  std::vector<std::string> told;
  for (const auto& box : hooks_.boxes()) told.push_back(box.text);
  EXPECT_EQ(told, std::vector<std::string>{not_kept});
  EXPECT_EQ(ReadFile(kept), "private");
  EXPECT_TRUE(IsLink(folder));
}

// A member of a group sharing the set (umask 002) replaces network files by
// links to a private file of the person's: the save neither reads nor copies
// that file into the backup folder, and the copy it keeps of any network
// file is no more open than the file.
TEST_F(PlantedLinksTest, RetesSaveCopiesNoFileThroughAnotherAccountsLinkAndNoneWider) {
  const testing::ProcessUmask group_shared(002);
  const std::string secret = Secret();
  const std::string ktr = SharedSet();
  const std::string net = root_ + "shared/rete/";
  ASSERT_EQ(::chmod(net.c_str(), 01777), 0);
  const std::vector<std::string> linked = {"delseg.dat", "delnode.dat"};
  for (const std::string& name : linked) {
    ASSERT_TRUE(fs::remove(net + name));
    Plant(secret, net + name);
  }
  ASSERT_EQ(::chmod((net + "delspnt.dat").c_str(), 0600), 0);

  CKestrinDoc* doc = OpenSettled(ktr);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->network_open());
  const std::string backup = doc->data().folders().backup;
  EXPECT_EQ(SaveNetwork(hooks_, *app_, doc), "Salvare la rete stradale?\n");

  EXPECT_EQ(ReadFile(secret), "private");
  EXPECT_EQ(ModeOf(secret), 0600u);
  for (const auto& entry : fs::directory_iterator(backup))
    EXPECT_NE(ReadFile(entry.path().string()), "private") << entry.path();
  for (const std::string& name : linked) EXPECT_FALSE(IsLink(net + name)) << name;
  EXPECT_EQ(ModeOf(backup + "delspnt.dat"), 0600u);
}

// Another account makes a FIFO at a network file that is normally absent:
// the open takes it for absent at once instead of waiting for a writer (a
// watchdog opens the FIFO's other end where it waits, so that the test ends).
TEST_F(PlantedLinksTest, AFifoAtAnOptionalNetworkFileDoesNotHoldTheOpen) {
  const std::string ktr = SharedSet();
  const std::string net = root_ + "shared/rete/";
  ASSERT_EQ(::chmod(net.c_str(), 01777), 0);
  const std::string fifo = net + "dispparm.dat";
  ASSERT_FALSE(fs::exists(fifo));
  ASSERT_EQ(AsPlantingAccount([&] { return ::mkfifo(fifo.c_str(), 0666) == 0 ? 0 : 1; }), 0);

  std::atomic<bool> opened{false}, had_to_free{false};
  std::thread watchdog([&] {
    for (int waited = 0; !opened; ++waited) {
      ::usleep(10000);
      if (waited < 3000) continue;
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) {
        had_to_free = true;
        ::close(writer);
      }
    }
  });
  CKestrinDoc* doc = OpenSettled(ktr);
  opened = true;
  watchdog.join();

  EXPECT_FALSE(had_to_free) << "the open waited on the FIFO";
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->network_open());
}

// Another account plants a commit marker of its own making in the network
// folder, with work folders of its own holding its file as the "previous
// version": the open obeys none of it. The person's files stay, the
// account's marker and files are left alone, and the network works in the
// document's private temporary folder instead.
TEST_F(PlantedLinksTest, AnotherAccountsCommitMarkerAndWorkFoldersAreNotObeyed) {
  const std::string ktr = SharedSet();
  const std::string net = root_ + "shared/rete/";
  ASSERT_EQ(::chmod(net.c_str(), 01777), 0);
  const std::string segments = ReadFile(net + "SEG00002.sgm"), parms = ReadFile(net + "pathparm.dat");
  const std::string marker = EncodeCommitMarker({"SEG00002.sgm", "pathparm.dat"}, {1, 0});
  ASSERT_EQ(AsPlantingAccount([&] {
              ::umask(0);
              if (::mkdir((net + "Temp").c_str(), 0777) != 0 || ::mkdir((net + "Backup").c_str(), 0777) != 0) return 1;
              WriteFile(net + "Backup/SEG00002.sgm", "theirs");
              WriteFile(net + "def.sgm.cmt", marker);
              return 0;
            }),
            0);

  CKestrinDoc* doc = OpenSettled(ktr);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->network_open());
  EXPECT_TRUE(ReadFile(net + "SEG00002.sgm") == segments) << "SEG00002.sgm was replaced";
  EXPECT_EQ(ReadFile(net + "pathparm.dat"), parms);
  EXPECT_EQ(ReadFile(net + "def.sgm.cmt"), marker);
  EXPECT_EQ(ReadFile(net + "Backup/SEG00002.sgm"), "theirs");
  for (const std::string& folder : {doc->data().folders().temp, doc->data().folders().backup}) {
    EXPECT_NE(folder.rfind(net, 0), 0u) << folder;
    EXPECT_EQ(folder.rfind(doc->GetTempFolder(), 0), 0u) << folder;
  }
}

// A commit marker of the person's that names no commit stops the open, and
// the message names the marker, not the table it stands beside.
TEST_F(PlantedLinksTest, AnUnreadableCommitMarkerIsNamedInTheMessage) {
  const std::string ktr = SharedSet();
  const std::string net = root_ + "shared/rete/";
  WriteFile(net + "def.nde.cmt", "junk!");

  CKestrinDoc* doc = OpenSettled(ktr);
  EXPECT_FALSE(doc && doc->network_open());
  std::string told;
  for (const auto& box : hooks_.boxes()) told += box.text + "\n";
  EXPECT_NE(told.find("def.nde.cmt"), std::string::npos) << told;
}

}  // namespace
}  // namespace tebin
