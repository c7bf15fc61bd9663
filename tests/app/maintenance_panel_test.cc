// The maintenance panel on a copy of the Liechtenstein sample: its
// operations reach the document's view, traffic layer and modified flag,
// and "Valori" previews a pick radius on the map view.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>

#include "app/doc_data.h"
#include "app/doc_fleet_topic.h"
#include "app/doc_netedit_topic.h"
#include "fleet/engine/traffic.h"
#include "foundation/ui/small_dialogs.h"
#include "netdb/names/maintenance_edits.h"
#include "netedit/ui/maintenance_operations.h"
#include "netedit/ui/maintenance_panel.h"
#include "tebin/core/hooks.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tests/app/app_fixture.h"
#include "tests/app/settle.h"
#include "tests/support/next_modal.h"
#include "tests/support/temp_dir.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

using testing::OnNextModal;

// The maintenance panel of the document reaches the map view, the traffic
// layer and the document's modified flag.
class MaintenanceOnTheDocumentTest : public testing::AppFixture {
 protected:
  void SetUp() override { StartOnSample("liechtenstein", &doc_, &view_); }
  CDocData& data() { return doc_->data(); }
  CNetDB& db() { return data().network(); }
  CTrapDoor& OpenPanel() {
    data().netedit_topic().OpenMaintenancePanel();
    CTrapFrame* frame = data().netedit_topic().maintenance_panel();
    EXPECT_NE(frame, nullptr);
    frame->sheet().services().export_folder = export_dir_.path();
    return frame->sheet();
  }
  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
  testing::TempDir export_dir_;
};

TEST_F(MaintenanceOnTheDocumentTest, GoToSegmentCentresTheViewAndClosesThePanel) {
  CTrapDoor& sheet = OpenPanel();
  uint32_t segment = db().LastId(kSegmentKind);
  while (!db().IsValidSegmentId(segment)) --segment;
  GeoPoint middle;
  ASSERT_TRUE(SegmentMidpoint(db(), segment, &middle));
  OnNextModal([segment](Dialog* d) {
    d->SetItemText(CInputDlg::kValueId, std::to_string(segment));
    d->ItemAs<QAbstractButton>(IDOK)->click();
  });
  sheet.operations().Run(kOpGoToSegment);
  EXPECT_EQ(view_->centre_position().lon, middle.lon);
  EXPECT_EQ(view_->centre_position().lat, middle.lat);
  EXPECT_FALSE(data().netedit_topic().maintenance_panel()->isVisible());
}

TEST_F(MaintenanceOnTheDocumentTest, TrafficSituationsOfTheLayerGoToTheirList) {
  CTrapDoor& sheet = OpenPanel();
  sheet.operations().Run(kOpTrafficLocations);  // no layer yet
  const uint32_t node = db().LastId(kNodeKind);
  ASSERT_TRUE(db().IsValidNodeId(node));
  TrafficLayer& traffic = data().fleet_topic().MakeTrafficLayer().data();
  traffic.locations.push_back({"A13", GeoPoint{db().nodes().GetLongitude(node), db().nodes().GetLatitude(node)}});
  TrafficEvent event;
  event.description = "Coda";
  TrafficMessage message;
  message.road_code = 1;
  event.messages.push_back(message);
  traffic.situations.push_back(event);
  traffic.situations.push_back(TrafficEvent{});  // no place: node 1
  sheet.operations().Run(kOpTrafficLocations);
  const std::string list = testing::ReadFile(export_dir_.File(kTrafficListFile));
  EXPECT_EQ(list.rfind(std::to_string(node) + ";", 0), 0u) << list;
  EXPECT_NE(list.find(";Coda\n1;0;0;0;\n"), std::string::npos) << list;
}

// What the map view shows on the screen.
QImage Shown(CKestrinView* view) { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// How many of 8 points round the circle of `radius` about `centre` are
// inverted against `before` (each within a pixel of the ideal point).
int InvertedOn(const QImage& now, const QImage& before, QPoint centre, int radius) {
  int inverted = 0;
  for (int k = 0; k < 8; ++k) {
    const double a = k * 3.14159265 / 4;
    const int x = centre.x() + static_cast<int>(std::lround(radius * std::cos(a)));
    const int y = centre.y() + static_cast<int>(std::lround(radius * std::sin(a)));
    bool found = false;
    for (int dy = -1; dy <= 1 && !found; ++dy)
      for (int dx = -1; dx <= 1 && !found; ++dx)
        found = now.pixel(x + dx, y + dy) == (~before.pixel(x + dx, y + dy) | 0xFF000000u);
    inverted += found;
  }
  return inverted;
}

// The pixels within `reach` of `centre` that differ between `now` and
// `before` away from the circle of `radius` about it. (Far from it a scroll's
// repaint of the strip it uncovered need not match a fresh picture to the
// pixel.)
int ChangedOffTheCircle(const QImage& now, const QImage& before, QPoint centre, int radius, int reach) {
  int changed = 0;
  for (int y = centre.y() - reach; y <= centre.y() + reach; ++y) {
    for (int x = centre.x() - reach; x <= centre.x() + reach; ++x) {
      const double off = std::hypot(x - centre.x(), y - centre.y()) - radius;
      changed += std::abs(off) > 2 && now.pixel(x, y) != before.pixel(x, y);
    }
  }
  return changed;
}

// "Valori" shows the chosen pick radius on the map view: a circle of that
// many pixels around the test point, inverted in the view's picture, the
// previous one put back when the value changes.
TEST_F(MaintenanceOnTheDocumentTest, ValoriDrawsThePreviewCircleOnTheMapView) {
  view_->Invalidate();
  QApplication::processEvents();
  const QImage before = Shown(view_);
  CTrapDoor& sheet = OpenPanel();
  ASSERT_TRUE(sheet.SetActivePage(1));
  CTrapPage2& page = sheet.values();
  const QPoint centre = page.test_point;
  ASSERT_TRUE(view_->rect().contains(centre + QPoint(40, 40)));

  page.SetItemText(res::kCtlCurrentValueEdit, "30");  // entry 0: the node pick radius
  QApplication::processEvents();
  QImage now = Shown(view_);
  EXPECT_EQ(InvertedOn(now, before, centre, 30), 8) << "the circle of 30 pixels";
  EXPECT_EQ(now.pixel(centre), before.pixel(centre));

  page.SetItemText(res::kCtlCurrentValueEdit, "15");
  QApplication::processEvents();
  now = Shown(view_);
  EXPECT_EQ(InvertedOn(now, before, centre, 15), 8) << "the new circle";
  EXPECT_EQ(InvertedOn(now, before, centre, 30), 0) << "the previous circle is gone";
}

// A redraw of the view takes the circle off with the old picture: the next
// value shows its own circle and no other.
TEST_F(MaintenanceOnTheDocumentTest, ValoriLeavesNoStrayCircleAfterTheViewRedraws) {
  CTrapDoor& sheet = OpenPanel();
  ASSERT_TRUE(sheet.SetActivePage(1));
  CTrapPage2& page = sheet.values();
  const QPoint centre = page.test_point;
  ASSERT_TRUE(view_->rect().contains(centre + QPoint(40, 40)));
  const std::pair<const char*, std::function<void()>> redraws[] = {
      {"Ridisegna", [this] { app_->main_window()->SendCommand(res::kCmdRedraw); }},
      {"line scroll", [this] { view_->SendMessage(WM_VSCROLL, ScrollWParam(SB_LINEDOWN, 0), 0); }},
  };
  for (const auto& [name, redraw] : redraws) {
    SCOPED_TRACE(name);
    page.SetItemText(res::kCtlCurrentValueEdit, "30");
    testing::Settle();
    redraw();
    testing::Settle();
    page.SetItemText(res::kCtlCurrentValueEdit, "15");
    testing::Settle();
    // The picture drawn afresh, without a circle.
    const QImage plain = view_->CaptureClientBitmap().convertToFormat(QImage::Format_RGB32);
    const QImage now = Shown(view_);
    EXPECT_EQ(InvertedOn(now, plain, centre, 15), 8) << "the new circle";
    EXPECT_EQ(ChangedOffTheCircle(now, plain, centre, 15, 40), 0) << "nothing else, the old circle least of all";
  }
}

TEST_F(MaintenanceOnTheDocumentTest, DeletingLowLevelsMarksTheDocumentModified) {
  CTrapDoor& sheet = OpenPanel();
  ASSERT_FALSE(doc_->modified());
  uint32_t before = 0;
  db().GetSegmentCount(&before);
  hooks_.QueueAnswer(IDYES);
  OnNextModal([](Dialog* d) {
    d->SetItemText(CInputDlg::kValueId, "13");
    d->ItemAs<QAbstractButton>(IDOK)->click();
  });
  sheet.operations().Run(kOpDeleteLowLevels);
  uint32_t after = 0;
  db().GetSegmentCount(&after);
  EXPECT_LT(after, before);
  EXPECT_TRUE(doc_->modified());
}

// A folder that cannot take the files: each operation that writes one
// fails with its own error, in its stop box and in the panel's status text,
// never the report it meant to write, and keeps the network as it was.
TEST_F(MaintenanceOnTheDocumentTest, EachOperationsFailureShowsItsOwnError) {
  CTrapDoor& sheet = OpenPanel();
  const std::string not_a_folder = export_dir_.File("file");
  testing::WriteFile(not_a_folder, "x");
  sheet.services().export_folder = not_a_folder + "/";
  TrafficLayer& traffic = data().fleet_topic().MakeTrafficLayer().data();
  TrafficEvent event;
  event.description = "Coda";
  traffic.situations.push_back(event);
  const std::string kept = "\nLa rete non \xE8 stata modificata.";
  const struct Case {
    int operation;
    const char* file;
    const char* after;  // what the status text adds to the error
  } cases[] = {
      {kOpMergeStreets, kStreetMergeLogFile, kept.c_str()},
      {kOpExportText, "nodes.txt", ""},
      {kOpTownPopulations, kPopulationListFile, kept.c_str()},
      {kOpTrafficLocations, kTrafficListFile, ""},
      {kOpBoroughTowns, kBoroughTownsFile, kept.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(MaintenanceOperationName(c.operation));
    const std::string error = "Errore nella creazione del file " + not_a_folder + "/" + c.file + "!";
    const size_t boxes = hooks_.boxes().size();
    sheet.operations().Run(c.operation);
    ASSERT_EQ(hooks_.boxes().size(), boxes + 1);
    EXPECT_EQ(hooks_.boxes().back().text, error);
    EXPECT_EQ(hooks_.boxes().back().flags & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_EQ(sheet.operations().ItemText(res::kCtlMaintenanceOperationsLabel), error + c.after);
  }
  EXPECT_FALSE(doc_->modified());
}

}  // namespace
}  // namespace tebin
