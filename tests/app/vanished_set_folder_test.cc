// A set whose folder went away while it was open (renamed, its stick taken
// out): nothing of it is made again at the old place; each settings file
// that cannot be written is named as not saved, and a network save says its
// folder cannot be reached.
#include <filesystem>
#include <string>
#include <vector>

#include "app/doc_data.h"
#include "app/kestrin_doc.h"
#include "foundation/util/file_texts.h"
#include "foundation/util/text_utils.h"
#include "netdb/db/net_db.h"
#include "tebin/core/path_text.h"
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
using testing::Settle;

std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& text : texts) all += text + "\n";
  return all;
}

class VanishedSetFolderTest : public AppFixture {
 protected:
  // Opens a copy of the sample set, edits its network when asked, and moves
  // its folder away; the old folder.
  std::string OpenAndMoveAway(CKestrinDoc** doc, bool edit = false) {
    const std::string ktr = CopySample("monaco");
    *doc = OpenSettled(ktr);
    EXPECT_NE(*doc, nullptr);
    if (edit && *doc) {
      EXPECT_TRUE((*doc)->network_open());
      testing::ChangeATown((*doc)->data().network());
      (*doc)->SetModifiedFlag(true);
    }
    const std::string set = ktr.substr(0, ktr.rfind('/'));
    fs::rename(set, set + "-altrove");
    return set;
  }

  std::vector<std::string> BoxesSince(size_t first) const {
    std::vector<std::string> texts;
    for (size_t i = first; i < hooks_.boxes().size(); ++i) texts.push_back(hooks_.boxes()[i].text);
    return texts;
  }

  bool Shown(size_t first, const std::string& text) const {
    for (const std::string& shown : BoxesSince(first))
      if (shown == text) return true;
    return false;
  }

  size_t OpenSets() const { return app_->doc_templates().front()->documents().size(); }
};

TEST_F(VanishedSetFolderTest, EsciMakesNothingAtTheOldPlaceAndSaysTheSettingsWereNotSaved) {
  CKestrinDoc* doc = nullptr;
  const std::string set = OpenAndMoveAway(&doc);
  ASSERT_NE(doc, nullptr);
  const std::string ktr = doc->map_set_path();
  const size_t first = hooks_.boxes().size();
  ASSERT_TRUE(app_->main_window()->SendCommand(ID_APP_EXIT));
  Settle();
  EXPECT_FALSE(fs::exists(set)) << "the set's folder was made again";
  EXPECT_TRUE(Shown(first, SettingsNotSavedText(ktr))) << Joined(BoxesSince(first));
  // The profile, the person's own, is written as ever.
  EXPECT_TRUE(fs::exists(ApplicationProfilePath()));
}

TEST_F(VanishedSetFolderTest, ANetworkSaveSaysItsFolderCannotBeReachedAndKeepsTheEdits) {
  CKestrinDoc* doc = nullptr;
  const std::string set = OpenAndMoveAway(&doc, /*edit=*/true);
  ASSERT_NE(doc, nullptr);
  const std::string gone =
      FillPlaceholders(LoadResString(res::kStrNetworkFolderGone), {PathForText(set + "/rete")});

  // Rete > Salva.
  size_t first = hooks_.boxes().size();
  hooks_.QueueAnswer(IDYES);  // Salvare la rete stradale?
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdNetworkSave));
  Settle();
  EXPECT_EQ(BoxesSince(first), (std::vector<std::string>{LoadResString(res::kStrSaveRoadNetwork), gone}));
  EXPECT_TRUE(doc->modified());
  EXPECT_FALSE(fs::exists(set));

  // Esci, Sì: the same, and the set stays open with its edits.
  first = hooks_.boxes().size();
  hooks_.QueueAnswer(IDYES);  // Salvare le modifiche apportate a monaco.ktr?
  ASSERT_TRUE(app_->main_window()->SendCommand(ID_APP_EXIT));
  Settle();
  const std::vector<std::string> shown = BoxesSince(first);
  ASSERT_EQ(shown.size(), 2u) << Joined(shown);
  EXPECT_EQ(shown[1], gone);
  ASSERT_EQ(OpenSets(), 1u);
  EXPECT_TRUE(doc->modified());

  // Esci, No: the program ends, and nothing is made at the old place.
  hooks_.QueueAnswer(IDNO);
  ASSERT_TRUE(app_->main_window()->SendCommand(ID_APP_EXIT));
  Settle();
  EXPECT_EQ(OpenSets(), 0u);
  EXPECT_FALSE(fs::exists(set)) << "the set's folder was made again";
}

}  // namespace
}  // namespace tebin
