// The network check dialog driven offscreen: kinds chosen in the list, the
// run's closing message and the counts shown on the tabs.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "netdb/db/result_codes.h"
#include "tests/support/qt_test_app.h"
#include "tests/netdb/names_fixture.h"
#include "tests/support/recording_hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/resources.h"
#include "netdb/ui/net_check_dlg.h"
#include "tebin/res/control_ids.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

using names_test::SampleNet;

// Sets up the sample network, the resources and the Italian texts the dialog needs. The test
// application is started in the constructor body, which is early enough because no member is a
// widget; the dialogs are locals of the tests.
class NetCheckDlgTest : public ::testing::Test, public SampleNet {
 protected:
  NetCheckDlgTest() {
    testing::EnsureTestApplication();
    resources_ = std::make_unique<Resources>(std::string(TEBIN_SOURCE_DIR) + "/res/");
    // The former resources are kept and put back by the destructor.
    previous_ = SetCurrentResources(resources_.get());
    strings_.Set(63266, "Elaborazione interrotta dall'utente!");
    strings_.Set(63267, "La rete stradale \xE8 integra!");
    strings_.Set(63268, "La rete stradale \xE8 corrotta! Reinstallare TEBIN '98.");
    strings_.Set(63405, "Riassunto");
    SetCurrentStringTable(&strings_);
  }
  // Runs before the members are destroyed, so the global pointers no longer refer to the string
  // table or the resources when these go away.
  ~NetCheckDlgTest() override {
    SetCurrentStringTable(nullptr);
    SetCurrentResources(previous_);
  }
  static std::vector<std::string> Column(QTreeWidget* report, int column) {
    std::vector<std::string> out;
    for (int i = 0; i < report->topLevelItemCount(); ++i) {
      out.push_back(report->topLevelItem(i)->text(column).toStdString());
    }
    return out;
  }

  std::unique_ptr<Resources> resources_;
  Resources* previous_ = nullptr;
  StringTable strings_;
  testing::RecordingHooks hooks_;
};

// Also covers the buttons that change the choice: inverting a full list clears it, and selecting
// all fills it again.
TEST_F(NetCheckDlgTest, OpensWithEveryKindChecked) {
  CNetCheckDlg dlg(&db());
  ASSERT_TRUE(dlg.Create());
  auto* kinds = dlg.ItemAs<QListWidget>(res::kCtlKindList);
  ASSERT_NE(kinds, nullptr);
  ASSERT_EQ(kinds->count(), 11);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(kinds->item(i)->checkState(), Qt::Checked);
  auto* report = dlg.ItemAs<QTreeWidget>(res::kCtlReport);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->topLevelItemCount(), 11);  // the summary rows
  EXPECT_EQ(dlg.current_tab(), 0);

  dlg.ItemAs<QPushButton>(res::kCtlInvert)->click();  // invert
  for (int i = 0; i < 11; ++i) EXPECT_EQ(kinds->item(i)->checkState(), Qt::Unchecked);
  // Nothing chosen: sound at once.
  dlg.ItemAs<QPushButton>(res::kCtlNetCheckCheck)->click();
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(hooks_.boxes()[0].text, "La rete stradale \xE8 integra!");
  dlg.ItemAs<QPushButton>(res::kCtlSelectAll)->click();  // all
  for (int i = 0; i < 11; ++i) EXPECT_EQ(kinds->item(i)->checkState(), Qt::Checked);
  dlg.DestroyWindow();
}

TEST_F(NetCheckDlgTest, DamagedSegmentShowsOnItsTabAndTheSummary) {
  // The damage is a street removed while a segment still names it.
  ASSERT_EQ(db().DeleteStreet(ids().streets.strasse, false), 0);
  CNetCheckDlg dlg(&db());
  ASSERT_TRUE(dlg.Create());
  dlg.set_progress(&NullProgress());
  dlg.ItemAs<QPushButton>(res::kCtlNetCheckCheck)->click();
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(hooks_.boxes()[0].text, "La rete stradale \xE8 corrotta! Reinstallare TEBIN '98.");
  EXPECT_EQ(dlg.last_result(), NetCheck::Result::kCorrupt);
  auto* report = dlg.ItemAs<QTreeWidget>(res::kCtlReport);
  // The run leaves the summary tab in front, so the report rows read next are the counts for each
  // kind. Row 1 is the segments, with one error.
  EXPECT_EQ(dlg.current_tab(), 0);
  std::vector<std::string> counts = Column(report, 1);
  ASSERT_EQ(counts.size(), 11u);
  EXPECT_EQ(counts[0], "0");
  EXPECT_EQ(counts[1], "1");

  // Tab 0 is the summary, so the segments at index 1 have tab 2. The same report widget now lists
  // kinds of error instead of kinds of record, and its row 2 is the invalid street id.
  dlg.SelectTab(2);
  EXPECT_EQ(Column(report, 0)[2], "ID della strada invalido");
  EXPECT_EQ(Column(report, 1)[2], "1");
  dlg.DestroyWindow();
}

}  // namespace
}  // namespace tebin
