// The database information dialog over the sample network.
#include "netedit/ui/db_info_dlg.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include "netdb/db/net_db.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/network/test_network.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/ui/help.h"
#include "tebin/ui/resources.h"
#include "tebin/res/control_ids.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

// The minor number is written without padding and the month with at least two digits. Years from
// 95 up count from 1900 and lower ones from 2000: 95 gives 1995, 94 gives 2094, 0 gives 2000.
// Bytes are not checked for range, so month 255 is printed as it is and year 255 becomes 1900 +
// 255 = 2155.
TEST(DbInfoTextTest, VersionAndReleaseDate) {
  struct Case {
    uint8_t major, minor, month, year;
    const char* version;
    const char* date;
  } cases[] = {
      {3, 4, 3, 94, "3.4", "03/2094"},
      {3, 0, 12, 95, "3.0", "12/1995"},
      {4, 12, 1, 0, "4.12", "01/2000"},
      {255, 255, 255, 255, "255.255", "255/2155"},
  };
  for (const Case& c : cases) {
    DBData h;
    h.MajorVersion = c.major;
    h.MinorVersion = c.minor;
    h.Mese = c.month;
    h.Anno = c.year;
    EXPECT_EQ(DbVersionText(h), c.version);
    EXPECT_EQ(DbReleaseDateText(h), c.date);
  }
}

// Makes its own resources the current ones for the length of a test.
class DbInfoDlgTest : public ::testing::Test {
 protected:
  DbInfoDlgTest() {
    testing::EnsureTestApplication();
    resources_ = std::make_unique<Resources>(std::string(TEBIN_SOURCE_DIR) + "/res/");
    previous_ = SetCurrentResources(resources_.get());
  }
  // The former resources are put back here, before the member that owns the test's own set is
  // destroyed, so the global pointer does not outlive its object.
  ~DbInfoDlgTest() override { SetCurrentResources(previous_); }

  testing::RecordingHooks hooks_;
  std::unique_ptr<Resources> resources_;
  Resources* previous_ = nullptr;
  testing::TempDir dir_;
};

TEST_F(DbInfoDlgTest, ShowsTheCountsOfTheSampleNetwork) {
  testing::SampleNetwork net = testing::BuildSampleNetwork(dir_.path());
  CNetDB db;
  ASSERT_EQ(testing::OpenNetwork(&db, net), 0);
  DBData& h = db.mutable_header();
  h.Nome = "LN";  // the table files' prefix, not shown
  h.Commento = "Lombardia Nord";
  h.MajorVersion = 3;
  h.MinorVersion = 4;
  h.Mese = 3;
  h.Anno = 94;

  // The 5 is the number of catalogs. It is handed in by the caller, while the other counts come
  // from the network.
  DbInfo info = DbInfoFromNetwork(db, 5);
  // 14 main-line segments and the branch; 15 main-line nodes and the branch end.
  EXPECT_EQ(info.nodes, 16u);
  EXPECT_EQ(info.segments, 15u);
  EXPECT_EQ(info.streets, 8u);
  EXPECT_EQ(info.boroughs, 3u);
  EXPECT_EQ(info.towns, 4u);

  CDbInfoDlg dlg(info);
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Informazioni sul database");
  EXPECT_EQ(dlg.ItemText(res::kCtlNetworkInfoNameLabel), "Lombardia Nord");
  EXPECT_EQ(dlg.ItemText(res::kCtlNetworkInfoVersionLabel), "3.4");
  EXPECT_EQ(dlg.ItemText(res::kCtlReleaseDateLabel), "03/2094");
  EXPECT_EQ(dlg.ItemText(res::kCtlNodesLabel), "16");
  EXPECT_EQ(dlg.ItemText(res::kCtlSegmentsLabel), "15");
  EXPECT_EQ(dlg.ItemText(res::kCtlStreetsLabel), "8");
  EXPECT_EQ(dlg.ItemText(res::kCtlNetworkInfoLocalityLabel), "3");
  EXPECT_EQ(dlg.ItemText(res::kCtlNetworkInfoTownLabel), "4");
  EXPECT_EQ(dlg.ItemText(res::kCtlCatalogsLabel), "5");

  // Cleared first, so the 3 read after painting can only have been set by the dialog itself.
  SetHelpContext(0);
  dlg.grab();  // paints
  EXPECT_EQ(HelpContext(), 3u);
  // Button 1 is the OK button, as the result code shows.
  dlg.ItemAs<QPushButton>(1)->click();
  EXPECT_EQ(dlg.result_code(), IDOK);
  dlg.DestroyWindow();
}

}  // namespace
}  // namespace tebin
