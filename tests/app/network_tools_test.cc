// The network's own commands on copies of the built sample sets, through
// the frame's commands: saving with its progress in the status bar, the
// database information, the segment selection the route stop editor
// filters its stops with, and the recomputation of the nodes after a new
// compensation of the maps.
#include <algorithm>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include "app/doc_data.h"
#include "app/kestrin_doc.h"
#include "tests/app/route_app_fixture.h"
#include "netdb/spatial/nearest.h"
#include "netedit/engine/segment_matching.h"
#include "rastermap/map/tebin_map.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "netedit/ui/segment_select_dlg.h"
#include "route/dialogs/route_stops_dlg.h"
#include "route/engine/path.h"
#include "tests/support/next_modal.h"
#include "foundation/ui/xcombo_box.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"

namespace tebin {
namespace {

using testing::OnNextModal;

class NetworkToolsTest : public testing::RouteAppFixture {
 protected:
  void OpenSample(const std::string& sample) {
    doc_ = Open(sample);
    ASSERT_NE(doc_, nullptr);
  }
  // A menu command sent to the document's frame.
  bool Command(int id) {
    Activate(doc_);
    return app_->main_window()->SendCommand(id);
  }
  static bool AnyStartsWith(const std::vector<std::string>& texts, const std::string& prefix) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
  }

  CKestrinDoc* doc_ = nullptr;
};

TEST_F(NetworkToolsTest, SavingTheNetworkShowsEachPhaseInTheStatusBar) {
  OpenSample("monaco");
  hooks_.QueueAnswer(IDYES);  // "Salvare la rete stradale?"
  ASSERT_TRUE(Command(res::kCmdNetworkSave));
  const std::vector<std::string>& progress = hooks_.progress_texts();
  for (const char* phase : {"Archiviazione temporanea di ", "Eliminazione di ", "Copia di riserva di ",
                            "Archiviazione di "}) {
    EXPECT_TRUE(AnyStartsWith(progress, phase)) << phase;
  }
  const std::vector<std::string>& status = hooks_.status_texts();
  const auto at = [&](const std::string& text) { return std::find(status.begin(), status.end(), text); };
  const auto writing = at("Scrittura permanente delle modifiche");
  const auto backup = at("Copia di riserva delle altre informazioni");
  const auto storing = at("Archiviazione delle altre informazioni");
  ASSERT_NE(writing, status.end());
  ASSERT_NE(backup, status.end());
  ASSERT_NE(storing, status.end());
  EXPECT_LT(writing, backup);
  EXPECT_LT(backup, storing);
  EXPECT_EQ(status.back(), "Pronto");
}

TEST_F(NetworkToolsTest, DatabaseInformationNamesTheNetworkByItsDescription) {
  OpenSample("monaco");
  std::string name, version;
  OnNextModal([&](Dialog* d) {
    name = d->ItemText(res::kCtlNetworkInfoNameLabel);
    version = d->ItemText(res::kCtlNetworkInfoVersionLabel);
    d->EndDialog(IDOK);
  });
  ASSERT_TRUE(Command(res::kCmdHelpDatabaseInformation));
  EXPECT_EQ(name, "Monaco");
  EXPECT_EQ(version, "3.1");
}

TEST_F(NetworkToolsTest, StopEditorSelectsStopsThroughTheSelectionWithOpenAndSave) {
  OpenSample("monaco");
  CNetDB& net = doc_->data().network();
  const auto stop_on = [&](uint32_t segment) {
    RouteStop stop;
    stop.networkId = net.header().ID;
    stop.segmentId = segment;
    stop.streetId = net.segments().GetStreetId(segment);
    stop.zone = net.segments().GetUpZone(segment);
    return stop;
  };
  SetRoute(doc_, ROUTE_POINT_TO_POINT, {stop_on(10), stop_on(20)});

  int rows_before = -1, rows_after = -1;
  std::string open_text, save_text;
  OnNextModal([&](Dialog* stops) {
    rows_before = stops->ItemAs<QTreeWidget>(res::kCtlRouteStopsList)->topLevelItemCount();
    OnNextModal([&](Dialog* d) {
      auto* select = dynamic_cast<CSegmentSelectDlg*>(d);
      if (select != nullptr) {
        open_text = select->ItemText(res::kCtlGo);
        save_text = select->ItemText(res::kCtlSegmentSelectClose);
        select->SelectAttribute(SATTR_SEGMENT_ID);
        select->ItemAs<QComboBox>(res::kCtlOperator)->setCurrentIndex(0);  // "="
        select->value_box()->SetEditText("20");
        select->ItemAs<QPushButton>(res::kCtlSegmentSelectAdd)->click();
      }
      d->EndDialog(IDOK);
    });
    stops->ItemAs<QPushButton>(res::kCtlRouteStopsSelect)->click();
    rows_after = stops->ItemAs<QTreeWidget>(res::kCtlRouteStopsList)->topLevelItemCount();
    stops->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(Command(res::kCmdModifyRoute));
  EXPECT_EQ(open_text, "A&pri");
  EXPECT_EQ(save_text, "&Salva");
  EXPECT_EQ(rows_before, 2);
  EXPECT_EQ(rows_after, 1);  // only the stop on segment 20 is kept
}

TEST_F(NetworkToolsTest, RecomputeNodesMovesTheNetworkByThePreviousCompensation) {
  OpenSample("monaco");
  CNetDB& net = doc_->data().network();
  CTebinMap& map = doc_->map();
  const uint32_t node = 100;
  const GeoPoint before = net.nodes().GetPosition(node);
  uint32_t segment = 0;
  for (int slot = 0; slot < kNodeSlots && segment == 0; ++slot) segment = net.nodes().GetSegment(node, slot);
  ASSERT_NE(segment, 0u);
  // The sample's lengths are given; this one is to follow its nodes.
  net.segments().SetU8(segment, segment_field::kFlags,
                       static_cast<uint8_t>(net.segments().GetFlags(segment) | SEGF_AUTO_LENGTH));
  const uint32_t length_before = net.segments().GetLength(segment);
  const uint32_t other = net.segments().GetNode1(segment) == node ? net.segments().GetNode2(segment)
                                                                  : net.segments().GetNode1(segment);
  const GeoPoint other_before = net.nodes().GetPosition(other);
  // Two previous pairs: at the node the landmark really lies 3000 units west
  // and 2000 south of where it belongs; at the segment's other end it lies
  // right. Each position moves by its nearest pair.
  const GeoPoint theoretical{before.lon + 3000, before.lat + 2000};
  std::string cm1;
  PutFixed32(&cm1, 2);
  PutFixed32(&cm1, 500);
  for (const auto& [t, r] : {std::pair{theoretical, before}, std::pair{other_before, other_before}}) {
    for (int32_t v : {t.lon, t.lat, r.lon, r.lat}) PutInt32(&cm1, v);
    cm1.append(16, '\0');
  }
  ASSERT_TRUE(Env::Default()->ReplaceFileContents(map.CompensationPath(true), cm1));

  ASSERT_TRUE(Command(res::kCmdBeaconRecomputeNodes));
  const GeoPoint after = net.nodes().GetPosition(node);
  // Through the map and back: within a map pixel (about 112 units here).
  EXPECT_NEAR(after.lon, theoretical.lon, 120);
  EXPECT_NEAR(after.lat, theoretical.lat, 120);
  EXPECT_FALSE(map.compensation_on());
  EXPECT_TRUE(map.previous_pairs().empty());
  // The node grid follows: the node is found at its new place.
  uint32_t found = 0;
  ASSERT_EQ(net.FindNearestNode(after.lon, after.lat, &found), 0);
  EXPECT_EQ(found, node);
  EXPECT_NEAR(net.nodes().GetPosition(other).lon, other_before.lon, 120);
  EXPECT_NE(net.segments().GetLength(segment), length_before);
  // The current pairs (none in this set) are the previous ones now.
  std::string written;
  ASSERT_TRUE(Env::Default()->ReadFileToString(map.CompensationPath(true), &written));
  EXPECT_EQ(DecodeFixed32(written.data()), map.compensation_pairs().size());
  EXPECT_TRUE(doc_->modified());
}

}  // namespace
}  // namespace tebin
