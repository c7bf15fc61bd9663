// A save that cannot write says so, with its real cause, and never passes
// for done: the network's changes stay marked, so closing still asks, and a
// file the person asked for is either written or named as not written.
#include <filesystem>
#include <string>

#include <QApplication>

#include "app/doc_data.h"
#include "app/kestrin_doc.h"
#include "netdb/db/net_db.h"
#include "tebin/res/command_ids.h"
#include "tests/app/app_fixture.h"
#include "tests/app/segment_edit.h"
#include "tests/app/settle.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

using testing::AppFixture;
using testing::Settle;

class FailedSavesTest : public AppFixture {
 protected:
  void SetUp() override { StartOnSample("monaco", &doc_, &view_); }

  CMainFrame& frame() { return *app_->main_window(); }
  CDocData& data() { return doc_->data(); }

  // The network's header can no longer be staged for a save: a folder
  // stands where its file goes (a write error, not a full disk).
  std::string BlockTheStagedHeader() {
    const std::string blocker = data().folders().temp + "db.dat";
    std::filesystem::create_directories(blocker);
    return blocker;
  }
  std::vector<std::string> BoxTextsFrom(size_t first) const {
    std::vector<std::string> texts;
    for (size_t i = first; i < hooks_.boxes().size(); ++i) texts.push_back(hooks_.boxes()[i].text);
    return texts;
  }

  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
};

TEST_F(FailedSavesTest, ANetworkSaveThatCannotWriteSaysSoAndKeepsTheChanges) {
  testing::EditASegment(frame(), view_, data(), hooks_);
  ASSERT_TRUE(doc_->modified());
  const std::string blocker = BlockTheStagedHeader();
  const std::string header_before = testing::ReadFile(data().folders().network + "db.dat");

  // Rete > Salva.
  size_t first = hooks_.boxes().size();
  hooks_.QueueAnswer(IDYES);  // "Salvare la rete stradale?"
  ASSERT_TRUE(frame().SendCommand(res::kCmdNetworkSave));
  EXPECT_EQ(BoxTextsFrom(first),
            (std::vector<std::string>{"Salvare la rete stradale?", "Errore di scrittura su disco!"}));
  EXPECT_TRUE(doc_->modified());
  EXPECT_EQ(testing::ReadFile(data().folders().network + "db.dat"), header_before);

  // Closing still asks; Sì meets the same failure and the set stays open
  // with its changes.
  first = hooks_.boxes().size();
  hooks_.QueueAnswer(IDYES);  // "Salvare le modifiche apportate a monaco.ktr?"
  ASSERT_TRUE(frame().SendCommand(ID_FILE_CLOSE));
  Settle();
  EXPECT_EQ(BoxTextsFrom(first), (std::vector<std::string>{"Salvare le modifiche apportate a monaco.ktr?",
                                                           "Errore di scrittura su disco!"}));
  ASSERT_EQ(app_->doc_templates().front()->documents().size(), 1u);
  EXPECT_TRUE(doc_->modified());
  EXPECT_TRUE(data().network_open());

  // Once the folder is out of the way the same command saves.
  std::filesystem::remove_all(blocker);
  first = hooks_.boxes().size();
  hooks_.QueueAnswer(IDYES);
  ASSERT_TRUE(frame().SendCommand(res::kCmdNetworkSave));
  EXPECT_EQ(BoxTextsFrom(first), (std::vector<std::string>{"Salvare la rete stradale?"}));
  EXPECT_FALSE(doc_->modified());
}

}  // namespace
}  // namespace tebin
