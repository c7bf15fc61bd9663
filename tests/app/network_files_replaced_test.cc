// The network's files replaced under an open set by another program (a copy
// or a synchronisation that writes each file beside the old one and renames
// it over): Rete > Salva then writes nothing, says why, and keeps the edits.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/doc_data.h"
#include "app/kestrin_doc.h"
#include "foundation/util/text_utils.h"
#include "netdb/db/net_db.h"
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

class NetworkFilesReplacedTest : public AppFixture {};

TEST_F(NetworkFilesReplacedTest, RetesSaveWritesNothingAndKeepsTheEdits) {
  const std::string other = sets_.path() + "other/";
  testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/monaco", other);
  struct Case {
    const char* name;
    std::vector<std::string> replaced;  // empty: every file of the network folder
  };
  const Case cases[] = {{"every file", {}}, {"the deletion list of segment points", {"delspnt.dat"}}};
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
    EXPECT_EQ(hooks_.boxes().back().text, FillPlaceholders(LoadResString(res::kStrNetworkChangedOutside),
                                                           {PathForText(set + "rete")}));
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

}  // namespace
}  // namespace tebin
