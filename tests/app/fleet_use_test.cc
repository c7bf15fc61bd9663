// The fleet as a new user meets it on the Monaco sample: vehicles fed by
// copy-data texts through the main frame's endpoint, drawn on the map view's
// screen, the fleet bar's buttons, and the fleet kept while the bar is hidden
// and shown and while the set is closed and opened again.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "app/frame_fleet_topic.h"
#include "fleet/engine/fleet_file.h"
#include "fleet/ui/fleet_bar.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/ipc/client.h"
#include "tebin/ipc/socket_dir.h"
#include "tests/app/app_fixture.h"
#include "tests/app/fleet_app_helpers.h"
#include "tests/support/build_paths.h"
#include "tests/support/error_output.h"

namespace tebin {
namespace {

// The body colour of the shipped car drawing.
constexpr QRgb kCarBody = 0xC81E1E;
// Monte-Carlo Casino, in the middle of the sample's first view.
constexpr int32_t kLon = 26741684;
constexpr int32_t kLat = 157460457;
// About 40 map units, 40 pixels at the sample's opening zoom.
constexpr int32_t kStepLat = 3240;

FleetVehicle Named(const std::string& name) {
  FleetVehicle v;
  v.name = name;
  return v;
}

class FleetUseTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    // A socket folder of the test's own, so that no other program answers.
    ::chmod(runtime_.path().c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    StartOnSample("monaco", &doc_, &view_);
    if (HasFatalFailure()) return;
    ktr_ = doc_->map_set_path();
    ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kFleetCommand));  // Strumenti > Flotta
    ASSERT_NE(topic().fleet(), nullptr);
  }
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }

  FrameFleetTopic& topic() { return app_->main_window()->fleet(); }
  FleetTable& table() { return topic().fleet()->table(); }
  CFleetBar& bar() { return *topic().bar(); }

  static bool WaitFor(const std::function<bool()>& done) { return testing::WaitForFleet(done, 10000); }
  // Runs the event loop for `ms` milliseconds.
  static void Run(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  // A text as the supplier pushes it to the main frame.
  void Push(const std::string& text) {
    std::string error;
    ASSERT_TRUE(ipc::SendCopyData(topic().socket_folder(), FrameFleetTopic::kCopyDataService, 0, text, &error))
        << error;
  }
  // Vehicle `i` reported at (`lon`, `lat`); waits until it is taken.
  void Report(int i, int32_t lat, int32_t lon = kLon) {
    Push(std::to_string(i) + "=" + std::to_string(lon) + "," + std::to_string(lat));
    ASSERT_TRUE(WaitFor([&] { return table().vehicle(i).last == GeoPoint{lon, lat}; }));
  }
  void Start() {
    Push("START");
    ASSERT_TRUE(WaitFor([&] { return topic().supplier()->copy_data_mode(); }));
  }

  // Car body pixels on the view's screen within 80 pixels of `centre`, and
  // their mean place.
  int CarPixels(QPoint centre, QPointF* mean = nullptr) {
    QApplication::processEvents();
    const QImage screen = view_->BackingImage().copy();
    int n = 0;
    double sx = 0, sy = 0;
    for (int y = std::max(0, centre.y() - 80); y < std::min(screen.height(), centre.y() + 80); ++y)
      for (int x = std::max(0, centre.x() - 80); x < std::min(screen.width(), centre.x() + 80); ++x)
        if ((screen.pixel(x, y) & 0xFFFFFF) == kCarBody) {
          ++n;
          sx += x;
          sy += y;
        }
    if (mean && n > 0) *mean = QPointF(sx / n, sy / n);
    return n;
  }
  QPoint WindowOf(int32_t lat) { return WindowOf(GeoPoint{kLon, lat}); }
  QPoint WindowOf(GeoPoint p) {
    WindowPoint w;
    EXPECT_TRUE(view_->viewport().GeoToWindow(p.lon, p.lat, &w));
    return QPoint(w.x, w.y);
  }

  void SelectVehicle(int row) { testing::ClickVehicleRow(bar(), row); }

  testing::TempDir runtime_;
  testing::TempDir work_;
  std::string ktr_;
  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
};

// A car driving down the screen is turned round on its own place: the
// drawing turned by its heading covers the reported position, whatever the
// heading, instead of swinging round its corner away from it.
TEST_F(FleetUseTest, TurnedCarStaysOnItsPosition) {
  ASSERT_EQ(table().vehicle(0).picture, "car.vec");
  Start();
  const int32_t lats[] = {kLat + 2 * kStepLat, kLat + kStepLat, kLat};  // southwards: heading pi
  for (int32_t lat : lats) Report(0, lat);
  ASSERT_GE(table().vehicle(0).trail.size(), 2);
  view_->RefreshWithFleet();
  const QPoint at = WindowOf(kLat);
  QPointF mean;
  ASSERT_GT(CarPixels(at, &mean), 50) << "no car near " << at.x() << "," << at.y();
  EXPECT_NEAR(mean.x(), at.x(), 4);
  EXPECT_NEAR(mean.y(), at.y(), 4);
}

// A followed vehicle that leaves the window by its top or left edge is
// brought back into view, as one leaving by the right or bottom edge is.
TEST_F(FleetUseTest, FollowedVehicleLeavingByAnyEdgeStaysInView) {
  Start();
  SelectVehicle(0);
  QTest::mouseClick(bar().Item(CFleetBar::kFollow), Qt::LeftButton);  // "&Segui"
  ASSERT_EQ(topic().AdapterOf(view_)->FollowedVehicle(), 0);
  const QRect client = view_->ClientRect();
  const struct {
    const char* edge;
    QPoint beyond;
  } cases[] = {
      {"top", {client.width() / 2, -20}},
      {"left", {-20, client.height() / 2}},
      {"right", {client.width() + 20, client.height() / 2}},
      {"bottom", {client.width() / 2, client.height() + 20}},
  };
  for (const auto& c : cases) {
    GeoPoint g;
    ASSERT_TRUE(view_->viewport().WindowToGeo(c.beyond.x(), c.beyond.y(), &g)) << c.edge;
    Report(0, g.lat, g.lon);
    QApplication::processEvents();
    WindowPoint w;
    ASSERT_TRUE(view_->viewport().GeoToWindow(g.lon, g.lat, &w));
    EXPECT_TRUE(client.contains(w.x, w.y)) << c.edge << ": " << w.x << "," << w.y;
  }
}

// When the supplier stops sending, the vehicles it drew leave the screen at
// once rather than at the next repaint of the map.
TEST_F(FleetUseTest, VehiclesLeaveTheScreenWhenTheFeedStops) {
  Start();
  Report(0, kLat);
  view_->RefreshWithFleet();
  ASSERT_GT(CarPixels(WindowOf(kLat)), 50);
  Push("STOP");
  ASSERT_TRUE(WaitFor([&] { return !topic().supplier()->copy_data_mode(); }));
  Run(300);
  EXPECT_EQ(CarPixels(WindowOf(kLat)), 0) << "the car stayed on the map";
}

// While the supplier sends by vehicle number, no vehicle can be removed:
// selecting one keeps "&Elimina" off, as "&Collega" left it.
TEST_F(FleetUseTest, NoVehicleIsRemovedWhileTheSupplierSends) {
  table().AddVehicle(Named("Furgone"));
  bar().RefreshList();
  Start();
  Run(200);
  SelectVehicle(1);
  EXPECT_FALSE(bar().Item(CFleetBar::kRemove)->isEnabled()) << "in copy-data mode";
  Push("STOP");
  ASSERT_TRUE(WaitFor([&] { return !topic().supplier()->copy_data_mode(); }));
  SelectVehicle(1);
  EXPECT_TRUE(bar().Item(CFleetBar::kRemove)->isEnabled()) << "after STOP";
}

// The fleet named by the set is the one in use: hiding and showing the bar,
// or opening the set again, keeps its unsaved vehicles and the positions
// they have; a set naming another fleet file still loads that one.
TEST_F(FleetUseTest, FleetInUseIsKeptWhenTheSetNamesIt) {
  FleetLink& fleet = *topic().fleet();
  const std::string fle = work_.File("flotta.fle");
  ASSERT_TRUE(fleet.SaveFleet(fle));
  topic().WriteSettings(ktr_);
  ASSERT_EQ(ReadProfileString(ktr_, "FLEET", "PreviousFleetName"), fle);
  Start();
  Report(0, kLat);
  table().AddVehicle(Named("Bus"));

  for (int i = 0; i < 2; ++i) ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kFleetCommand));
  ASSERT_TRUE(topic().bar_shown());
  ASSERT_EQ(table().count(), 2) << "hiding and showing the bar";
  EXPECT_EQ(table().vehicle(1).name, "Bus");
  EXPECT_EQ(table().vehicle(0).last.lat, kLat);
  EXPECT_EQ(table().vehicle(0).trail.size(), 1);

  doc_->OnCloseDocument();
  testing::Settle();
  doc_ = OpenSettled(ktr_);
  ASSERT_NE(doc_, nullptr);
  ASSERT_EQ(table().count(), 2) << "opening the set again";
  EXPECT_EQ(table().vehicle(1).name, "Bus");

  FleetTable other = FleetTable::NewLink();
  other.vehicle(0).name = "Taxi";
  const std::string other_fle = work_.File("taxi.fle");
  ASSERT_TRUE(Env::Default()->ReplaceFileContents(other_fle, EncodeFleetFile(other)));
  ASSERT_TRUE(WriteProfileString(ktr_, "FLEET", "PreviousFleetName", other_fle));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kFleetCommand));
  ASSERT_EQ(table().count(), 1);
  EXPECT_EQ(table().vehicle(0).name, "Taxi");
}

// A damaged corrections file of the set is named in the interface's language
// and left as it is: closing the set does not write an empty grid over it.
TEST_F(FleetUseTest, DamagedCorrectionsFileIsReportedAndKept) {
  const std::string fix = ReplaceExtension(ktr_, "fix");
  const std::string damaged = "not a grid";
  ASSERT_TRUE(Env::Default()->ReplaceFileContents(fix, damaged));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kFleetCommand));
  ASSERT_FALSE(hooks_.boxes().empty());
  EXPECT_NE(hooks_.boxes().back().text.find("Il file delle correzioni di posizione " + fix), std::string::npos)
      << hooks_.boxes().back().text;
  EXPECT_FALSE(topic().fleet()->fix_grid().active());

  doc_->OnCloseDocument();
  testing::Settle();
  std::string kept;
  ASSERT_TRUE(Env::Default()->ReadFileToString(fix, &kept));
  EXPECT_EQ(kept, damaged);
}

// Removing a vehicle moves the ones after it up the table: the view keeps
// following the vehicle the bar marks, and one following the removed
// vehicle follows none.
TEST_F(FleetUseTest, ViewFollowsTheSameVehicleAfterARemoval) {
  table().AddVehicle(Named("Furgone"));
  table().AddVehicle(Named("Camion"));
  bar().RefreshList();
  SelectVehicle(2);
  QTest::mouseClick(bar().Item(CFleetBar::kFollow), Qt::LeftButton);  // "&Segui" on Camion
  ASSERT_EQ(topic().AdapterOf(view_)->FollowedVehicle(), 2);
  SelectVehicle(1);
  QTest::mouseClick(bar().Item(CFleetBar::kRemove), Qt::LeftButton);  // "&Elimina" Furgone
  ASSERT_EQ(table().count(), 2);
  ASSERT_EQ(table().selected(), 1);
  EXPECT_EQ(topic().AdapterOf(view_)->FollowedVehicle(), 1) << "the view lost Camion";
  SelectVehicle(1);
  QTest::mouseClick(bar().Item(CFleetBar::kRemove), Qt::LeftButton);  // "&Elimina" Camion, the one followed
  ASSERT_EQ(table().count(), 1);
  EXPECT_EQ(topic().AdapterOf(view_)->FollowedVehicle(), -1);
}

// A supplier program that cannot be started is named with the failed link,
// so that the user knows which path to put right.
TEST_F(FleetUseTest, SupplierProgramThatCannotStartIsNamed) {
  const std::string program = work_.File("missing-supplier");
  ASSERT_TRUE(WriteProfileString(ktr_, "FLEET", "ServerName", "NoSupplier"));
  ASSERT_TRUE(WriteProfileString(ktr_, "FLEET", "ServerPathName", program));
  hooks_.QueueAnswer(IDYES);  // try to start it
  testing::AnswerNextDialogWithOk();
  QTest::mouseClick(bar().Item(CFleetBar::kConnect), Qt::LeftButton);  // "&Collega"
  EXPECT_FALSE(topic().supplier()->linked());
  ASSERT_FALSE(hooks_.boxes().empty());
  EXPECT_EQ(hooks_.boxes().back().text,
            "Il collegamento con 'NoSupplier' \xE8 fallito\nImpossibile avviare il programma " + program + ".");
}

// The Monaco sample links its fleet as it is built, as the README has a
// newcomer do it: the set names the supplier the build made, the link
// starts it once asked, and the vehicles drive through the set's streets
// on the map, the view following the first.
TEST_F(FleetUseTest, TheSampleSetsFleetLinksAsBuilt) {
  ASSERT_EQ(ReadProfileString(ktr_, "FLEET", "ServerPathName"), TEBIN_SUPPLIER);
  topic().AdapterOf(view_)->SetFollowedVehicle(0);
  hooks_.QueueAnswer(IDYES);  // start the supplier
  testing::AnswerNextDialogWithOk();
  QTest::mouseClick(bar().Item(CFleetBar::kConnect), Qt::LeftButton);  // "&Collega"
  ASSERT_FALSE(hooks_.boxes().empty());
  EXPECT_EQ(hooks_.boxes().front().text,
            "Il programma fornitore non risponde. Si deve provare ad avviarlo da TEBIN '98.\n" + TEBIN_SUPPLIER);
  ASSERT_TRUE(topic().supplier()->linked()) << hooks_.boxes().back().text;
  const ipc::ChildProcess& supplier = topic().supplier()->started_program();
  ASSERT_TRUE(supplier.running());

  const FleetVehicle& car = table().vehicle(0);
  ASSERT_TRUE(testing::WaitForFleet([&] { return car.trail.size() >= 3; }, 60000)) << car.trail.size();
  MapPoint on_map;
  EXPECT_TRUE(doc_->map().GeoToMap(car.last.lon, car.last.lat, &on_map));
  ASSERT_TRUE(testing::WaitForFleet([&] { return CarPixels(WindowOf(car.last)) > 20; }, 60000))
      << "no car on the screen at " << car.last.lon << "," << car.last.lat;
  ::kill(supplier.pid(), SIGTERM);
}

// A supplier that starts and gives up says why: its words follow the failed
// link, so that the user learns what to put right without a terminal.
TEST_F(FleetUseTest, SupplierThatGivesUpSaysWhy) {
  const std::string track = work_.File("missing.trk");
  setenv("TEBIN_SUPPLIER_TRACK", track.c_str(), 1);  // the started supplier's track
  ASSERT_TRUE(WriteProfileString(ktr_, "FLEET", "ServerName", "Dalvero"));
  ASSERT_TRUE(WriteProfileString(ktr_, "FLEET", "ServerPathName", TEBIN_SUPPLIER));
  hooks_.QueueAnswer(IDYES);  // try to start it
  testing::AnswerNextDialogWithOk();
  QTest::mouseClick(bar().Item(CFleetBar::kConnect), Qt::LeftButton);  // "&Collega"
  unsetenv("TEBIN_SUPPLIER_TRACK");
  EXPECT_FALSE(topic().supplier()->linked());
  ASSERT_FALSE(hooks_.boxes().empty());
  EXPECT_EQ(hooks_.boxes().back().text,
            "Il collegamento con 'Dalvero' \xE8 fallito\ncoord_supplier: cannot read the track " + track +
                " (named by TEBIN_SUPPLIER_TRACK): make one with \"coord_supplier make-track <network folder> "
                "<from node> <to node> <out.trk>\" and name it with --track or TEBIN_SUPPLIER_TRACK, or put it "
                "beside the program as supplier.trk");
}

// A supplier that floods its error output before it gives up: the link
// keeps only what its last line needs, shows that line, and passes the rest
// on without waiting for a reader of this program's error output.
TEST_F(FleetUseTest, SupplierThatGivesUpAfterAFloodOfErrorsSaysWhyWithoutHoldingUpTheWindow) {
  const std::string program = work_.File("flooding.sh");
  ASSERT_TRUE(Env::Default()->ReplaceFileContents(
      program, "#!/bin/sh\nyes 'noise' | head -c 50000000 >&2\necho >&2\necho 'the real reason' >&2\nexit 1\n"));
  ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
  ASSERT_TRUE(WriteProfileString(ktr_, "FLEET", "ServerName", "Dalvero"));
  ASSERT_TRUE(WriteProfileString(ktr_, "FLEET", "ServerPathName", program));
  int unread[2];
  ASSERT_EQ(::pipe(unread), 0);
  QElapsedTimer clock;
  {
    const testing::ErrorOutputTo to_pipe(unread[1]);
    // Should the link wait for a reader, one comes at last.
    std::atomic<bool> done{false};
    std::thread last_resort([&] {
      for (int i = 0; i < 600 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      char buf[65536];
      ::fcntl(unread[0], F_SETFL, O_NONBLOCK);
      while (!done) {
        if (::read(unread[0], buf, sizeof buf) <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    hooks_.QueueAnswer(IDYES);  // try to start it
    testing::AnswerNextDialogWithOk();
    clock.start();
    QTest::mouseClick(bar().Item(CFleetBar::kConnect), Qt::LeftButton);  // "&Collega"
    done = true;
    last_resort.join();
  }
  ::close(unread[0]);
  EXPECT_LT(clock.elapsed(), 30000) << "the link waited for a reader of the error output";
  EXPECT_FALSE(topic().supplier()->linked());
  ASSERT_FALSE(hooks_.boxes().empty());
  EXPECT_EQ(hooks_.boxes().back().text, "Il collegamento con 'Dalvero' \xE8 fallito\nthe real reason");
}

}  // namespace
}  // namespace tebin
