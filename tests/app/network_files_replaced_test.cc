// The network's files replaced under an open set by another program (a copy
// or a synchronisation that writes each file beside the old one and renames
// it over): Rete > Salva then writes nothing, says why, and keeps the edits.
#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/doc_data.h"
#include "app/kestrin_doc.h"
#include "foundation/util/text_utils.h"
#include "netdb/db/net_db.h"
#include "netdb/names/net_check.h"
#include "tebin/core/hooks.h"
#include "tebin/core/path_text.h"
#include "tebin/core/paths.h"
#include "tebin/core/string_table.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/string_ids.h"
#include "tebin/ui/messages.h"
#include "tests/app/app_fixture.h"
#include "tests/app/settle.h"
#include "tests/app/town_edit.h"

namespace tebin {
namespace {

namespace fs = std::filesystem;
using testing::AppFixture;
using testing::ReadFile;
using testing::Settle;
using testing::WriteFile;

// The bytes of every file of a folder, by name.
std::map<std::string, std::string> FolderBytes(const std::string& folder) {
  std::map<std::string, std::string> bytes;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) bytes[entry.path().filename().string()] = ReadFile(entry.path().string());
  return bytes;
}

// Puts `from` in place of `to` as rsync does: a copy beside `to`, renamed over it.
void ReplaceAsRsyncDoes(const std::string& from, const std::string& to) {
  const std::string beside = FolderOf(to) + "." + FileNameOf(to) + ".Qw3rTy";
  WriteFile(beside, ReadFile(from));
  ASSERT_EQ(std::rename(beside.c_str(), to.c_str()), 0) << to;
}

class NetworkFilesReplacedTest : public AppFixture {
 protected:
  // A copy of the sample set in a folder of its own; its ".ktr" path.
  std::string CopyMonaco(const std::string& folder) {
    testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/monaco", sets_.path() + folder);
    return sets_.path() + folder + "/monaco.ktr";
  }
};

TEST_F(NetworkFilesReplacedTest, RetesSaveWritesNothingAndKeepsTheEdits) {
  const std::string other = sets_.path() + "other/";
  testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/monaco", other);
  struct Case {
    const char* name;
    std::vector<std::string> replaced;  // empty: every file of the network folder
    const char* named;                  // a file the message names
  };
  const Case cases[] = {{"every file", {}, "BRG00000.brg"},
                        {"the deletion list of segment points", {"delspnt.dat"}, "delspnt.dat"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string set = sets_.path() + "set-" + std::to_string(&c - cases) + "/";
    testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/monaco", set);
    CKestrinDoc* doc = OpenSettled(set + "monaco.ktr");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->network_open());
    const std::string net = set + "rete/";

    std::vector<std::string> names = c.replaced;
    if (names.empty())
      for (const auto& [name, bytes] : FolderBytes(other + "rete/")) names.push_back(name);
    for (const std::string& name : names) ReplaceAsRsyncDoes(other + "rete/" + name, net + name);

    CNetDB& db = doc->data().network();
    TownRecord town;
    ASSERT_NO_FATAL_FAILURE(testing::ChangeATown(db, &town));
    doc->SetModifiedFlag(true);

    const auto main_before = FolderBytes(net);
    const auto backup_before = FolderBytes(net + "Backup/");
    const size_t boxes = hooks_.boxes().size();
    hooks_.QueueAnswer(IDYES);  // Salvare la rete stradale?
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdNetworkSave));
    Settle();

    ASSERT_EQ(hooks_.boxes().size(), boxes + 2);
    // The message's text for the folder, then the files it names.
    const std::string told = hooks_.boxes().back().text;
    const std::string folder_text =
        FillPlaceholders(LoadResString(res::kStrNetworkChangedOutside), {PathForText(set + "rete")});
    EXPECT_EQ(told.substr(0, folder_text.size() + 1), folder_text + "\n");
    EXPECT_NE(told.find(c.named), std::string::npos) << told;
    EXPECT_TRUE(FolderBytes(net) == main_before) << "the network folder changed";
    EXPECT_TRUE(FolderBytes(net + "Backup/") == backup_before) << "the backup folder changed";
    EXPECT_TRUE(doc->modified());
    EXPECT_TRUE(db.IsModified());
    TownRecord kept;
    ASSERT_EQ(db.GetTown(town.id, &kept), 0);
    EXPECT_EQ(kept.population, town.population);

    doc->SetModifiedFlag(false);
    ASSERT_TRUE(app_->main_window()->SendCommand(ID_FILE_CLOSE));
    Settle();
  }
}

// Dates `path` `seconds` later than it is, its bytes untouched (touch).
void DateLater(const std::string& path, int seconds) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  const struct timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + seconds, st.st_mtim.tv_nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// What leaves the network's files as they were, or adds a file the network
// never reads, lets Rete > Salva write.
TEST_F(NetworkFilesReplacedTest, HarmlessChangesInTheNetworkFolderLetRetesSaveWrite) {
  struct Case {
    const char* name;
    void (*change)(const std::string& net);
  };
  const Case cases[] = {
      {"a block re-dated with the same bytes", [](const std::string& net) { DateLater(net + "SEG00000.sgm", 7); }},
      {"a synchronisation tool's conflict copy of a block",
       [](const std::string& net) {
         WriteFile(net + "SEG00000.sync-conflict-20261218-093012-QWERTYU.sgm", ReadFile(net + "SEG00000.sgm") + "x");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CKestrinDoc* doc = OpenSettled(CopyMonaco("set-" + std::to_string(&c - cases)));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->network_open());
    c.change(doc->data().folders().network);
    ASSERT_NO_FATAL_FAILURE(testing::ChangeATown(doc->data().network()));
    doc->SetModifiedFlag(true);
    const size_t boxes = hooks_.boxes().size();
    hooks_.QueueAnswer(IDYES);  // Salvare la rete stradale?
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdNetworkSave));
    Settle();
    ASSERT_EQ(hooks_.boxes().size(), boxes + 1) << hooks_.boxes().back().text;
    EXPECT_FALSE(doc->modified());
    EXPECT_FALSE(doc->data().network().IsModified());
    ASSERT_TRUE(app_->main_window()->SendCommand(ID_FILE_CLOSE));
    Settle();
  }
}

// Told once that another program changed the network's files, the person's
// next save writes over them: by Rete > Salva or by Sì to Esci's question.
TEST_F(NetworkFilesReplacedTest, OnceToldThePersonsNextSaveWritesOver) {
  const std::string other = sets_.path() + "other/";
  testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/monaco", other);
  enum Way { kRetesSave, kEsci };
  struct Case {
    const char* name;
    Way first, second;
  };
  const Case cases[] = {
      {"Rete > Salva twice", kRetesSave, kRetesSave},
      {"Esci twice", kEsci, kEsci},
      {"Rete > Salva, then Esci", kRetesSave, kEsci},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string ktr = CopyMonaco("set-" + std::to_string(&c - cases));
    CKestrinDoc* doc = OpenSettled(ktr);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->network_open());
    const std::string net = doc->data().folders().network;
    ReplaceAsRsyncDoes(other + "rete/delspnt.dat", net + "delspnt.dat");
    ReplaceAsRsyncDoes(other + "rete/SEG00001.sgm", net + "SEG00001.sgm");
    TownRecord town;
    ASSERT_NO_FATAL_FAILURE(testing::ChangeATown(doc->data().network(), &town));
    doc->SetModifiedFlag(true);

    auto save = [&](Way way) {
      hooks_.QueueAnswer(IDYES);  // Salvare la rete stradale? / Salvare le modifiche apportate a monaco.ktr?
      ASSERT_TRUE(app_->main_window()->SendCommand(way == kRetesSave ? res::kCmdNetworkSave : ID_APP_EXIT));
      Settle();
    };
    size_t boxes = hooks_.boxes().size();
    save(c.first);
    ASSERT_EQ(hooks_.boxes().size(), boxes + 2);
    const std::string told = hooks_.boxes().back().text;
    EXPECT_EQ(told.rfind(FillPlaceholders(LoadResString(res::kStrNetworkChangedOutside),
                                          {PathForText(net.substr(0, net.size() - 1))}), 0), 0u) << told;
    EXPECT_NE(told.find("SEG00001.sgm"), std::string::npos) << told;
    EXPECT_NE(told.find("delspnt.dat"), std::string::npos) << told;
    EXPECT_EQ(told.find("SEG00000.sgm"), std::string::npos) << told;
    ASSERT_EQ(app_->doc_templates().front()->documents().size(), 1u) << "the program ended without saving";
    EXPECT_TRUE(doc->modified());

    boxes = hooks_.boxes().size();
    save(c.second);
    EXPECT_EQ(hooks_.boxes().size(), boxes + 1) << hooks_.boxes().back().text;
    if (c.second == kRetesSave) {
      EXPECT_FALSE(doc->modified());
      ASSERT_TRUE(app_->main_window()->SendCommand(ID_FILE_CLOSE));
      Settle();
    } else {
      EXPECT_TRUE(app_->doc_templates().front()->documents().empty());
      app_.reset();
    }
    // The edit is in the network's files.
    CKestrinDoc* again = OpenSettled(ktr);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(again->network_open());
    TownRecord kept;
    ASSERT_EQ(again->data().network().GetTown(town.id, &kept), 0);
    EXPECT_EQ(kept.population, town.population);
    ASSERT_TRUE(app_->main_window()->SendCommand(ID_FILE_CLOSE));
    Settle();
  }
}

// After a save, another copy's files where the set's were (the files the
// save changed put back by a rename, a block deleted, or another copy's
// files copied over in place): told of them, the person's next Rete > Salva
// writes the network they had, whole, which reopens sound with both edits;
// or, where nothing was kept to write a file back from, it says so, writes
// nothing and lets the person close.
TEST_F(NetworkFilesReplacedTest, AWriteOverWritesTheWholeNetworkOrNothing) {
  const std::string other = std::string(TEBIN_SAMPLE_DIR) + "/monaco/rete/";
  enum Change { kPutBackByRename, kDeleted, kCopiedInPlace };
  struct Case {
    const char* name;
    Change change;
    bool written;
  };
  const Case cases[] = {
      {"the files the save changed put back by rename", kPutBackByRename, true},
      {"the street block deleted", kDeleted, true},
      {"another copy's files copied over in place", kCopiedInPlace, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string ktr = CopyMonaco("set-" + std::to_string(&c - cases));
    CKestrinDoc* doc = OpenSettled(ktr);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->network_open());
    const std::string net = doc->data().folders().network;
    CNetDB& db = doc->data().network();
    auto save = [&] {
      hooks_.QueueAnswer(IDYES);  // Salvare la rete stradale?
      ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdNetworkSave));
      Settle();
    };
    ASSERT_NO_FATAL_FAILURE(testing::ChangeATown(db));
    doc->SetModifiedFlag(true);
    save();
    ASSERT_FALSE(doc->modified());

    std::vector<std::string> changed;
    for (const auto& [name, bytes] : FolderBytes(net))
      if (fs::exists(other + name) && ReadFile(other + name) != bytes) changed.push_back(name);
    ASSERT_FALSE(changed.empty());
    if (c.change == kDeleted) {
      changed = {db.streets().DataBlockName(0)};
      ASSERT_EQ(std::remove((net + changed[0]).c_str()), 0);
    }
    for (const std::string& name : changed) {
      if (c.change == kPutBackByRename) ReplaceAsRsyncDoes(other + name, net + name);
      if (c.change == kCopiedInPlace) WriteFile(net + name, ReadFile(other + name));
    }
    TownRecord town;
    ASSERT_NO_FATAL_FAILURE(testing::ChangeATown(db, &town));
    doc->SetModifiedFlag(true);

    size_t boxes = hooks_.boxes().size();
    save();
    ASSERT_EQ(hooks_.boxes().size(), boxes + 2);
    EXPECT_NE(hooks_.boxes().back().text.find(changed.back()), std::string::npos) << hooks_.boxes().back().text;
    const auto main_before = FolderBytes(net);
    boxes = hooks_.boxes().size();
    save();
    if (!c.written) {
      ASSERT_EQ(hooks_.boxes().size(), boxes + 2);
      const std::string told = hooks_.boxes().back().text;
      const std::string said = FillPlaceholders(LoadResString(res::kStrNetworkCannotWriteOver),
                                                {PathForText(net.substr(0, net.size() - 1))});
      EXPECT_EQ(told.rfind(said, 0), 0u) << told;
      EXPECT_NE(told.find(changed.front()), std::string::npos) << told;
      EXPECT_TRUE(FolderBytes(net) == main_before) << "the network folder changed";
      EXPECT_TRUE(doc->modified());
      // The person can still close, leaving the edit.
      hooks_.QueueAnswer(IDNO);  // Salvare le modifiche apportate a monaco.ktr?
      ASSERT_TRUE(app_->main_window()->SendCommand(ID_FILE_CLOSE));
      Settle();
      EXPECT_TRUE(app_->doc_templates().front()->documents().empty());
      continue;
    }
    ASSERT_EQ(hooks_.boxes().size(), boxes + 1) << hooks_.boxes().back().text;
    EXPECT_FALSE(doc->modified());
    ASSERT_TRUE(app_->main_window()->SendCommand(ID_FILE_CLOSE));
    Settle();

    boxes = hooks_.boxes().size();
    CKestrinDoc* again = OpenSettled(ktr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(hooks_.boxes().size(), boxes) << hooks_.boxes().back().text;
    ASSERT_TRUE(again->network_open());
    CNetDB& reopened = again->data().network();
    TownRecord kept;
    ASSERT_EQ(reopened.GetTown(town.id, &kept), 0);
    EXPECT_EQ(kept.population, town.population);
    std::array<bool, kCheckKinds> all;
    all.fill(true);
    NetCheck check;
    EXPECT_EQ(check.Run(reopened, all, {}, NullProgress()), NetCheck::Result::kClean) << check.total() << " errors";
    ASSERT_TRUE(app_->main_window()->SendCommand(ID_FILE_CLOSE));
    Settle();
  }
}

// A copy of the set elsewhere wrote its hyperlinks while this one was open:
// closing leaves them unless this run changed its own, even after a save was
// refused for that copy's files.
TEST_F(NetworkFilesReplacedTest, TheCloseLeavesAHyperlinkFileChangedOnDisk) {
  const std::string others = "7,10,20,30,8,40,50,60\r\n";
  struct Case {
    const char* name;
    bool links_changed;
    bool save_refused;
  };
  const Case cases[] = {
      {"links unchanged", false, false},
      {"links unchanged, a save refused first", false, true},
      {"a link added in this run", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CKestrinDoc* doc = OpenSettled(CopyMonaco("set-" + std::to_string(&c - cases)));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->network_open());
    const std::string links = doc->data().folders().network + "hyplinks.dat";
    const std::string beside = links + ".other";
    WriteFile(beside, others);
    ASSERT_EQ(std::rename(beside.c_str(), links.c_str()), 0);
    CNetDB& db = doc->data().network();
    const uint16_t id = db.network_id();
    if (c.links_changed) {
      ASSERT_EQ(db.AddHyperLink(HyperLink{{id, 1, 2, 3}, {9, 4, 5, 6}}), 0);
    }
    if (c.save_refused) {
      ASSERT_NO_FATAL_FAILURE(testing::ChangeATown(db));
      ReplaceAsRsyncDoes(doc->data().folders().network + "db.dat", doc->data().folders().network + "db.dat");
      doc->SetModifiedFlag(true);
      hooks_.QueueAnswer(IDYES);
      ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdNetworkSave));
      Settle();
      ASSERT_TRUE(doc->modified());
      doc->SetModifiedFlag(false);
    }
    ASSERT_TRUE(app_->main_window()->SendCommand(ID_FILE_CLOSE));
    Settle();
    if (c.links_changed) {
      EXPECT_EQ(ReadFile(links), std::to_string(id) + ",1,2,3,9,4,5,6\r\n");
    } else {
      EXPECT_EQ(ReadFile(links), others);
    }
  }
}

}  // namespace
}  // namespace tebin
