// A map set on a read-only medium (a CD-ROM, a read-only share), reached
// after it was used where it could be written: its network opens with the
// work folders in the document's own temporary folder, a save is refused
// with a message, and where no work folder can be made at all the message
// names the folder.
#include <cstdlib>
#include <string>

#include "app/doc_data.h"
#include "app/kestrin_doc.h"
#include "netdb/db/net_db.h"
#include "tebin/core/string_table.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/string_ids.h"
#include "tests/app/app_fixture.h"
#include "tests/support/read_only_mount.h"
#include "tests/app/settle.h"
#include "tests/app/town_edit.h"

namespace tebin {
namespace {

using testing::AppFixture;
using testing::ReadOnlyMount;
using testing::Settle;

class ReadOnlySetsTest : public AppFixture {
 protected:
  // A copy of the sample set, opened and closed once where it can be
  // written: its network folder then holds its Temp and Backup folders.
  std::string UsedSetFolder() {
    const std::string ktr = CopySample("monaco");
    EXPECT_NE(OpenSettled(ktr), nullptr);
    app_->main_window()->SendCommand(ID_FILE_CLOSE);
    Settle();
    return ktr.substr(0, ktr.rfind('/') + 1);
  }

  // The texts of the boxes shown since `from`, one a line.
  std::string BoxesSince(size_t from) const {
    std::string texts;
    for (size_t i = from; i < hooks_.boxes().size(); ++i) texts += hooks_.boxes()[i].text + "\n";
    return texts;
  }
};

#define REQUIRE_READ_ONLY_MOUNT(mount)                                                  \
  do {                                                                                  \
    if (!ReadOnlyMount::MayMount()) GTEST_SKIP() << "mounting needs root";             \
    ASSERT_TRUE((mount).mounted()) << "a read-only mount was refused: " << (mount).why_not(); \
  } while (0)

TEST_F(ReadOnlySetsTest, TheNetworkOpensWithItsWorkFoldersInTheDocumentsTemporaryFolder) {
  const std::string set = UsedSetFolder();
  ReadOnlyMount medium(set);
  REQUIRE_READ_ONLY_MOUNT(medium);
  const size_t boxes_before = hooks_.boxes().size();

  CKestrinDoc* doc = OpenSettled(medium.path() + "monaco.ktr");
  ASSERT_NE(doc, nullptr);
  const std::string shown = BoxesSince(boxes_before);
  EXPECT_EQ(shown.find(LoadResString(res::kStrNetworkTempFolderTaken).substr(0, 30)), std::string::npos) << shown;
  ASSERT_TRUE(doc->network_open()) << shown;
  const DocFolders& folders = doc->data().folders();
  const std::string document_temp = doc->GetTempFolder() + "/";
  EXPECT_EQ(folders.temp, document_temp + "Temp/");
  EXPECT_EQ(folders.backup, document_temp + "Backup/");

  // A save cannot reach the medium: it is refused with a message, and the
  // change stays to be saved.
  ASSERT_NO_FATAL_FAILURE(testing::ChangeATown(doc->data().network()));
  doc->SetModifiedFlag(true);
  const size_t before_save = hooks_.boxes().size();
  EXPECT_FALSE(doc->data().SaveNetwork(false));
  ASSERT_EQ(hooks_.boxes().size(), before_save + 1) << BoxesSince(before_save);
  EXPECT_EQ(hooks_.boxes().back().text, LoadResString(63091));  // a write error, the medium untouched
  EXPECT_TRUE(doc->modified());
}

// Closed as it was opened, a set on the medium has nothing to save: no
// message that its settings or network parameters were not saved.
TEST_F(ReadOnlySetsTest, ASetClosedUnchangedSaysNothingOfSettingsNotSaved) {
  const std::string set = UsedSetFolder();
  ReadOnlyMount medium(set);
  REQUIRE_READ_ONLY_MOUNT(medium);
  ASSERT_NE(OpenSettled(medium.path() + "monaco.ktr"), nullptr);
  const size_t boxes_before = hooks_.boxes().size();
  app_->main_window()->SendCommand(ID_FILE_CLOSE);
  Settle();
  EXPECT_EQ(BoxesSince(boxes_before), "");
}

TEST_F(ReadOnlySetsTest, WhereNoWorkFolderCanBeMadeTheMessageNamesTheFolder) {
  const std::string set = UsedSetFolder();
  ReadOnlyMount medium(set);
  REQUIRE_READ_ONLY_MOUNT(medium);
  // The document's temporary folder would be made on the medium too.
  const std::string cache = medium.path() + "cache";
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  const size_t boxes_before = hooks_.boxes().size();

  CKestrinDoc* doc = OpenSettled(medium.path() + "monaco.ktr");
  const std::string shown = BoxesSince(boxes_before);
  if (doc) {
    EXPECT_FALSE(doc->network_open());
  }
  const std::string cannot_create = LoadResString(res::kStrCannotCreateFolder);
  const std::string expected = cannot_create.substr(0, cannot_create.find('\n') + 1) + medium.path() + "rete/Temp";
  EXPECT_NE(shown.find(expected), std::string::npos) << shown;
  EXPECT_EQ(shown.find(LoadResString(res::kStrNetworkTempFolderTaken).substr(0, 30)), std::string::npos) << shown;
}

}  // namespace
}  // namespace tebin
