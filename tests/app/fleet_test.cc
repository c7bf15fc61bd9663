// The fleet as a user meets it: the fleet bar, the coordinate supplier
// program linked over a conversation, vehicles moving along a route of the
// Liechtenstein sample with their trails on the map, a recording of their
// positions and its replay, and the supplier's copy-data texts.
#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QKeyEvent>

#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <atomic>
#include <chrono>

#include "tests/app/app_fixture.h"
#include "tests/support/unreplaceable_file.h"
#include "tests/app/fleet_app_helpers.h"
#include "fleet/engine/fleet_recording.h"
#include "fleet/engine/gps_track.h"
#include "app/doc_data.h"
#include "app/doc_fleet_topic.h"
#include "app/frame_fleet_topic.h"
#include "app/frame_shell_topic.h"
#include "app/kestrin_doc.h"
#include "fleet/ui/fleet_bar.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/ipc/program.h"
#include "tebin/ipc/socket_dir.h"
#include "tebin/ui/dialog.h"
#include "tebin/ui/menus.h"
#include "tebin/ui/messages.h"
#include "fleet/ui/gps_dialogs.h"
#include "fleet/ui/traffic_dialogs.h"
#include "fleet/ui/traffic_layer.h"
#include "fleet/ui/traffic_options.h"
#include "view/dispatch/object_choice_dlg.h"
#include "view/ui/kestrin_view.h"
#include "tests/support/build_paths.h"
#include "tests/support/next_modal.h"
#include "tebin/res/command_ids.h"
#include "fleet/engine/fleet_file.h"
#include "tebin/ui/resources.h"

namespace tebin {
namespace {

// Sample route 8 of the data's README: Schaan to Vaduz.
constexpr uint32_t kFromNode = 3078;
constexpr uint32_t kToNode = 527;

// Trail colours no scanned map of the set uses (checked before drawing).
constexpr gdi::COLORREF kTrailColours[3] = {0xFE01FD, 0x02FD03, 0xFC04FB};

QRgb Rgb(gdi::COLORREF c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A vehicle with a name and nothing else: no picture, no position, no trail.
FleetVehicle NamedVehicle(std::string name) {
  FleetVehicle v;
  v.name = std::move(name);
  return v;
}

double SegmentDistance(QPointF p, QPointF a, QPointF b) {
  const QPointF ab = b - a;
  const double len2 = QPointF::dotProduct(ab, ab);
  const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
  const QPointF d = p - (a + t * ab);
  return std::sqrt(QPointF::dotProduct(d, d));
}

class FleetAppTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    // A socket folder of the test's own, so that nothing else answers.
    ::chmod(runtime_.path().c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    service_ = "DalveroTest" + std::to_string(::getpid());

    ktr_ = CopySample("liechtenstein");
    ASSERT_TRUE(WriteProfileString(ktr_, "FLEET", "ServerName", service_));
    ASSERT_TRUE(WriteProfileString(ktr_, "FLEET", "ServerPathName", TEBIN_SUPPLIER));
    MakeTrack();

    doc_ = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(ktr_));
    ASSERT_NE(doc_, nullptr);
    view_ = dynamic_cast<CKestrinView*>(doc_->views().front());
    ASSERT_NE(view_, nullptr);
    app_->main_window()->resize(1200, 900);
    QApplication::processEvents();
  }

  // The whole route in the view.
  void ShowRoute() {
    GeoRect box = GeoRect::Of(GeoPoint{track_.front().lon, track_.front().lat});
    for (const TrackPoint& p : track_) box.Include(GeoPoint{p.lon, p.lat});
    view_->ZoomToArea(GeoPoint{box.west - 3000, box.north + 3000}, GeoPoint{box.east + 3000, box.south - 3000});
    QApplication::processEvents();
    for (const TrackPoint& p : {track_.front(), track_.back()}) {
      WindowPoint w;
      ASSERT_TRUE(view_->viewport().GeoToWindow(p.lon, p.lat, &w));
      ASSERT_TRUE(view_->rect().contains(w.x, w.y)) << w.x << "," << w.y << " in " << view_->width() << "x"
                                                    << view_->height();
    }
  }

  void TearDown() override {
    StopSupplier();
    unsetenv("XDG_RUNTIME_DIR");
  }

  // The supplier's track: the route computed by the program's route engine
  // on a copy of the set's network, by the supplier's make-track once per
  // test process (every test drives the same route).
  void MakeTrack() {
    static std::string made;
    track_file_ = work_.File("route.trk");
    std::string error;
    if (made.empty()) {
      testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/liechtenstein/rete", work_.path() + "net");
      ipc::ChildProcess maker;
      ASSERT_EQ(ipc::StartProgram({TEBIN_SUPPLIER, "make-track", work_.path() + "net/", std::to_string(kFromNode),
                                   std::to_string(kToNode), track_file_},
                                  nullptr, &maker, &error),
                ipc::StartResult::kStarted)
          << error;
      ASSERT_TRUE(maker.Wait(60000));
      ASSERT_EQ(maker.exit_code(), 0);
      ASSERT_TRUE(Env::Default()->ReadFileToString(track_file_, &made));
    } else {
      testing::WriteFile(track_file_, made);
    }
    ASSERT_TRUE(DecodeTrackFile(made, &track_, &error)) << error;
    ASSERT_GT(track_.size(), 200u);  // some 3.7 km at town speeds
  }

  void StartSupplier(std::vector<std::string> extra) {
    std::vector<std::string> argv{TEBIN_SUPPLIER, "--track", track_file_, "--interval-ms", "50",
                                  "--spread", "40", "--linger-s", "30"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    std::string error;
    ASSERT_EQ(ipc::StartProgram(argv, nullptr, &supplier_, &error), ipc::StartResult::kStarted) << error;
  }
  void StopSupplier() {
    if (supplier_.running()) {
      ::kill(supplier_.pid(), SIGTERM);
      supplier_.Wait(5000);
    }
  }

  // Runs the event loop until `done` or about 30 s.
  bool WaitFor(const std::function<bool()>& done) { return testing::WaitForFleet(done); }

  FrameFleetTopic& topic() { return app_->main_window()->fleet(); }

  // A click on vehicle `row` of the bar's list, as the user selects it.
  void SelectVehicle(int row) { testing::ClickVehicleRow(*topic().bar(), row); }

  // A fleet file of the link's table whose one vehicle fills its capacity
  // of one: ten vehicles fill a table of ten only on paper (adding the
  // tenth grows it), so it is damaged.
  std::string WriteFullFleetFile(const FleetLink& fleet) {
    std::string full = EncodeFleetFile(fleet.table());
    full[2] = 1;
    full[3] = 0;
    const std::string fle = work_.File("full.fle");
    EXPECT_TRUE(Env::Default()->ReplaceFileContents(fle, full));
    return fle;
  }

  // The link dialog answers OK as soon as it is up.
  void AnswerLinkDialogWithOk() { testing::AnswerNextDialogWithOk(); }

  // The route polyline in window pixels.
  std::vector<QPointF> RouteOnWindow() {
    std::vector<QPointF> line;
    for (const TrackPoint& p : track_) {
      WindowPoint w;
      if (view_->viewport().GeoToWindow(p.lon, p.lat, &w)) line.emplace_back(w.x, w.y);
    }
    return line;
  }

  static int CountColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
  }

  testing::TempDir runtime_;
  testing::TempDir work_;
  std::string service_;
  std::string ktr_;
  std::string track_file_;
  std::vector<TrackPoint> track_;
  ipc::ChildProcess supplier_;
  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
};

TEST_F(FleetAppTest, VehiclesDriveTheRouteAndTheirRecordingReplaysThem) {
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kFleetCommand));  // Strumenti > Flotta
  ASSERT_NE(topic().fleet(), nullptr);
  ASSERT_TRUE(topic().bar_shown());
  FleetLink& fleet = *topic().fleet();
  FleetTable& table = fleet.table();
  table.AddVehicle(NamedVehicle("Furgone"));
  table.AddVehicle(NamedVehicle("Camion"));
  ASSERT_EQ(table.count(), 3);
  ShowRoute();
  const QImage before = view_->CaptureClientBitmap();
  for (int i = 0; i < 3; ++i) {
    table.vehicle(i).trail_width = 3;
    table.vehicle(i).trail_colour = kTrailColours[i];
    ASSERT_EQ(CountColour(before, Rgb(kTrailColours[i])), 0) << "the map uses trail colour " << i;
  }

  StartSupplier({"--service", service_});
  std::string error;
  const std::string socket = ipc::SocketPath(ipc::DefaultSocketFolder(&error), service_);
  ASSERT_TRUE(WaitFor([&] { return ::access(socket.c_str(), F_OK) == 0; })) << socket;

  AnswerLinkDialogWithOk();
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kLinkCommand));  // "Collegamento"
  ASSERT_TRUE(topic().supplier()->linked()) << (hooks_.boxes().empty() ? "" : hooks_.boxes().back().text);
  const std::string recording = work_.File("drive.rec");
  fleet.StartRecording(recording);

  // Some 50 positions a vehicle, each a point of the route.
  ASSERT_TRUE(WaitFor([&] { return fleet.recording_data().entries.size() >= 150; }))
      << fleet.recording_data().entries.size() << " entries, trail " << table.vehicle(0).trail.size()
      << ", linked " << topic().supplier()->linked();
  ASSERT_TRUE(fleet.StopRecording());
  std::set<std::pair<int32_t, int32_t>> on_route;
  for (const TrackPoint& p : track_) on_route.insert({p.lon, p.lat});
  for (int i = 0; i < 3; ++i) {
    const FleetVehicle& v = table.vehicle(i);
    EXPECT_GE(v.trail.size(), 3) << i;
    EXPECT_TRUE(on_route.count({v.last.lon, v.last.lat})) << i;
    v.trail.ForEach([&](GeoPoint p) { EXPECT_TRUE(on_route.count({p.lon, p.lat})) << i; });
  }

  // What the view draws: each trail's pixels lie along the route.
  ShowRoute();
  const QImage drawn = view_->CaptureClientBitmap();
  const std::vector<QPointF> route = RouteOnWindow();
  ASSERT_GT(route.size(), 2u);
  for (int i = 0; i < 3; ++i) {
    int pixels = 0, off_route = 0;
    for (int y = 0; y < drawn.height(); ++y) {
      for (int x = 0; x < drawn.width(); ++x) {
        if ((drawn.pixel(x, y) & 0xFFFFFF) != (Rgb(kTrailColours[i]) & 0xFFFFFF)) continue;
        ++pixels;
        double best = 1e9;
        for (size_t k = 1; k < route.size(); ++k)
          best = std::min(best, SegmentDistance(QPointF(x, y), route[k - 1], route[k]));
        off_route += best > 3.0;
      }
    }
    EXPECT_GT(pixels, 20) << "vehicle " << i;
    EXPECT_EQ(off_route, 0) << "vehicle " << i;
  }

  AnswerLinkDialogWithOk();
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kLinkCommand));  // "Fine collegamento"
  EXPECT_FALSE(topic().supplier()->linked());
  StopSupplier();

  // The replay gives every vehicle the recorded positions again, in order.
  FleetRecording rec;
  ASSERT_TRUE(ReadRecordingFile(recording, &rec, &error)) << error;
  ASSERT_GE(rec.entries.size(), 150u);
  for (int i = 0; i < 3; ++i) {
    table.vehicle(i).trail.Clear();
    table.vehicle(i).last = {};
  }
  ASSERT_TRUE(fleet.StartPlayback(recording));
  ASSERT_TRUE(WaitFor([&] { return !fleet.replaying(); }));
  FleetTable expected = table;
  for (int i = 0; i < 3; ++i) {
    expected.vehicle(i).trail.Clear();
    expected.vehicle(i).last = {};
  }
  for (const FleetRecordingEntry& e : rec.entries)
    expected.AddPosition({1, e.vehicle, e.lon, e.lat}, fleet.current_view());
  for (int i = 0; i < 3; ++i) {
    std::vector<GeoPoint> got, want;
    table.vehicle(i).trail.ForEach([&](GeoPoint p) { got.push_back(p); });
    expected.vehicle(i).trail.ForEach([&](GeoPoint p) { want.push_back(p); });
    EXPECT_EQ(got, want) << "vehicle " << i;
    EXPECT_EQ(table.vehicle(i).last, expected.vehicle(i).last) << "vehicle " << i;
  }
}

// While linked, the view keeps its picture of the maps: the repaint tick
// draws the vehicles afresh over it, so they move on screen without the
// maps being drawn again; a followed vehicle stays in view.
TEST_F(FleetAppTest, LinkedVehiclesMoveOverTheKeptMapPictureAndAFollowedOneStaysInView) {
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kFleetCommand));
  FleetLink& fleet = *topic().fleet();
  FleetVehicle& car = fleet.table().vehicle(0);
  car.trail_width = 3;
  car.trail_colour = kTrailColours[0];
  ShowRoute();
  StartSupplier({"--service", service_});
  std::string error;
  const std::string socket = ipc::SocketPath(ipc::DefaultSocketFolder(&error), service_);
  ASSERT_TRUE(WaitFor([&] { return ::access(socket.c_str(), F_OK) == 0; })) << socket;
  AnswerLinkDialogWithOk();
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kLinkCommand));
  ASSERT_TRUE(topic().supplier()->linked());
  ASSERT_TRUE(view_->map_bitmap_enabled());
  ASSERT_TRUE(WaitFor([&] { return car.trail.size() >= 3; }));
  auto run_for = [](int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  };
  run_for(1200);  // one tick: the kept picture is made
  const uint8_t maps_drawn = doc_->map().drawing_counter();
  const int before = CountColour(view_->BackingImage(), Rgb(kTrailColours[0]));
  const int trail_before = car.trail.size();
  run_for(2100);  // two more ticks
  const QImage& picture = view_->BackingImage();
  EXPECT_GT(car.trail.size(), trail_before);
  EXPECT_GT(CountColour(picture, Rgb(kTrailColours[0])), before);
  EXPECT_EQ(doc_->map().drawing_counter(), maps_drawn) << "the maps were drawn again";
  const std::vector<QPointF> route = RouteOnWindow();
  int off_route = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if ((picture.pixel(x, y) & 0xFFFFFF) != (Rgb(kTrailColours[0]) & 0xFFFFFF)) continue;
      double best = 1e9;
      for (size_t k = 1; k < route.size(); ++k) best = std::min(best, SegmentDistance(QPointF(x, y), route[k - 1], route[k]));
      off_route += best > 3.0;
    }
  }
  EXPECT_EQ(off_route, 0);

  // Followed at a close zoom, the vehicle stays inside the view.
  topic().AdapterOf(view_)->SetFollowedVehicle(0);
  const GeoPoint at = car.last;
  view_->ZoomToArea(GeoPoint{at.lon - 1500, at.lat + 1500}, GeoPoint{at.lon + 1500, at.lat - 1500});
  run_for(2500);
  ASSERT_NE(car.last, at) << "the vehicle did not move";
  WindowPoint w;
  ASSERT_TRUE(view_->viewport().GeoToWindow(car.last.lon, car.last.lat, &w));
  EXPECT_TRUE(view_->rect().contains(w.x, w.y)) << w.x << "," << w.y;
}

TEST_F(FleetAppTest, CopyDataTextsMoveTheVehiclesBetweenStartAndStop) {
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kFleetCommand));
  FleetLink& fleet = *topic().fleet();
  fleet.table().AddVehicle(NamedVehicle("Furgone"));
  fleet.table().AddVehicle(NamedVehicle("Camion"));

  StartSupplier({"--copy-data", FrameFleetTopic::kCopyDataService});
  ASSERT_TRUE(WaitFor([&] { return topic().supplier()->copy_data_mode(); }));
  EXPECT_TRUE(topic().DrawsVehicles());
  ASSERT_TRUE(WaitFor([&] {
    for (int i = 0; i < 3; ++i)
      if (fleet.table().vehicle(i).trail.size() < 5) return false;
    return true;
  }));
  // Vehicle i runs 40 s of track ahead of vehicle i - 1.
  EXPECT_NE(fleet.table().vehicle(0).last, fleet.table().vehicle(1).last);
  StopSupplier();  // it says "STOP" on its way out
  ASSERT_TRUE(WaitFor([&] { return !topic().supplier()->copy_data_mode(); }));
  EXPECT_FALSE(topic().DrawsVehicles());
}

TEST_F(FleetAppTest, DamagedRecordingAndFullFleetFileAreRefused) {
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kFleetCommand));
  FleetLink& fleet = *topic().fleet();
  const std::string fle = WriteFullFleetFile(fleet);
  EXPECT_FALSE(fleet.LoadFleet(fle));
  EXPECT_EQ(fleet.table().count(), 1);
  EXPECT_EQ(fleet.table().vehicle(0).name, "Automobile");

  FleetRecording rec;
  rec.entries.resize(3);
  std::string bytes = EncodeRecording(rec);
  bytes.resize(bytes.size() - 5);  // the last entry cut short
  const std::string damaged = work_.File("cut.rec");
  ASSERT_TRUE(Env::Default()->ReplaceFileContents(damaged, bytes));
  EXPECT_FALSE(fleet.StartPlayback(damaged));
  EXPECT_FALSE(fleet.replaying());
}

// The view the user turns to decides the selected vehicle: the one it
// follows, or none ("&Segui" unchecked).
TEST_F(FleetAppTest, ActivatedViewSelectsTheVehicleItFollows) {
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kFleetCommand));
  FleetLink& fleet = *topic().fleet();
  fleet.table().AddVehicle(NamedVehicle("Furgone"));
  doc_->doc_template()->CreateNewFrame(doc_, app_->main_window());  // a second window on the set
  ASSERT_EQ(doc_->views().size(), 2u);
  auto* other = dynamic_cast<CKestrinView*>(doc_->views().back());
  ASSERT_NE(other, nullptr);
  topic().AdapterOf(view_)->SetFollowedVehicle(1);
  CFleetBar& bar = *topic().bar();
  bar.CheckButton(CFleetBar::kFollow, 1);

  other->OnActivateView(true);
  EXPECT_EQ(fleet.table().selected(), -1);
  EXPECT_EQ(bar.IsButtonChecked(CFleetBar::kFollow), 0);
  view_->OnActivateView(true);
  EXPECT_EQ(fleet.table().selected(), 1);
  EXPECT_EQ(bar.ItemAs<QListWidget>(CFleetBar::kList)->item(1)->text(), QStringLiteral("Furgone    *"));
}

// A click on the map while a vehicle is followed tells where that vehicle
// really is: its reported position is drawn there from then on.
TEST_F(FleetAppTest, ClickWhileFollowingCorrectsTheVehiclesPosition) {
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kFleetCommand));
  FleetLink& fleet = *topic().fleet();
  ASSERT_TRUE(fleet.fix_grid().active());
  ShowRoute();
  const TrackPoint& at = track_[track_.size() / 2];
  fleet.table().vehicle(0).last = {at.lon, at.lat};
  fleet.table().set_selected(0);
  WindowPoint w;
  ASSERT_TRUE(view_->viewport().GeoToWindow(at.lon, at.lat, &w));
  const QPoint click(w.x + 12, w.y - 7);
  QTest::mouseClick(view_, Qt::LeftButton, Qt::NoModifier, click);
  EXPECT_GT(fleet.fix_grid().count(), 0);
  IntPoint m = topic().AdapterOf(view_)->GeoToMap({at.lon, at.lat});
  fleet.fix_grid().Correct(&m);
  const IntPoint shown = topic().AdapterOf(view_)->MapToWindow(m);
  EXPECT_NEAR(shown.x, click.x(), 1);
  EXPECT_NEAR(shown.y, click.y(), 1);
}

// Docked at the top the bar is a strip: its list beside two rows of buttons,
// leaving the map most of the window.
TEST_F(FleetAppTest, FleetBarAtTheTopIsAStrip) {
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kFleetCommand));
  QApplication::processEvents();
  ASSERT_EQ(topic().bar()->position(), 1);
  QWidget* bar = topic().bar();
  EXPECT_LT(bar->height(), 160);
  EXPECT_GT(view_->height(), app_->main_window()->height() / 2);
  auto* list = bar->findChild<QListWidget*>();
  ASSERT_NE(list, nullptr);
  const QRect connect = topic().bar()->ItemAs<QAbstractButton>(CFleetBar::kConnect)->geometry();
  EXPECT_GT(connect.left(), list->geometry().right()) << "buttons beside the list";
}

// The bar's side and whether it shows are kept in the map set: written when
// the set's window closes, applied when its bars are restored, and a set's
// fleet settings are read again whenever its bars are restored.
TEST_F(FleetAppTest, FleetBarStateIsKeptInTheMapSet) {
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kFleetCommand));
  topic().bar()->ItemAs<QAbstractButton>(CFleetBar::kMove)->click();  // ">>": left
  QApplication::processEvents();
  EXPECT_EQ(topic().bar()->position(), 2);
  FleetLink& fleet = *topic().fleet();
  fleet.table().AddVehicle(NamedVehicle("Furgone"));
  const std::string fle = work_.File("two.fle");
  ASSERT_TRUE(fleet.SaveFleet(fle));
  view_->parent_frame()->close();
  QApplication::processEvents();
  EXPECT_EQ(ReadProfileString(ktr_, "Fleet", "FleetBar"), "1,2");
  EXPECT_EQ(ReadProfileString(ktr_, "FLEET", "PreviousFleetName"), fle);

  // Tutorial mode off: moves over the bar are not counted.
  app_->main_window()->shell().tutorial().set_mode(0);
  for (int i = 0; i < 6; ++i) topic().bar()->OnMouseMove();
  EXPECT_EQ(topic().tutorial_moves, 0);

  // Another fleet in use: the set's file brings its own back.
  const std::string one = work_.File("one.fle");
  ASSERT_TRUE(Env::Default()->ReplaceFileContents(one, EncodeFleetFile(FleetTable::NewLink())));
  ASSERT_TRUE(fleet.LoadFleet(one));
  ASSERT_EQ(fleet.table().count(), 1);
  doc_ = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(ktr_));
  ASSERT_NE(doc_, nullptr);
  EXPECT_EQ(fleet.table().count(), 2);
  EXPECT_TRUE(topic().bar_shown());
}

// The vehicle dialog opened from the bar of the running program: its own
// buttons stay usable while the main frame updates the bar's buttons, and
// its OK changes the vehicle.
TEST_F(FleetAppTest, VehicleDialogFromTheBarEditsAndConfirmsAVehicle) {
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kFleetCommand));
  CFleetBar& bar = *topic().bar();
  SelectVehicle(0);
  bool seen = false;
  testing::OnNextModal([&](Dialog* d) {
    auto* dlg = dynamic_cast<CFleetElementDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    // What the frame does after any input in it: its bars follow the commands.
    app_->main_window()->RequestIdleUpdate();
    QApplication::processEvents();
    for (int id : {int{CFleetElementDlg::kOk}, int{CFleetElementDlg::kSelect}, int{CFleetElementDlg::kColour}, 2})
      EXPECT_TRUE(dlg->Item(id)->isEnabled()) << id;
    EXPECT_FALSE(dlg->Item(1)->isVisible());
    seen = true;
    dlg->SetItemText(CFleetElementDlg::kName, "Furgone rosso");
    dlg->SetItemText(CFleetElementDlg::kDistance, "250");
    QTest::mouseClick(dlg->Item(CFleetElementDlg::kOk), Qt::LeftButton);
  });
  bar.ItemAs<QAbstractButton>(CFleetBar::kOptions)->click();
  ASSERT_TRUE(seen);
  const FleetVehicle& v = topic().fleet()->table().vehicle(0);
  EXPECT_EQ(v.name, "Furgone rosso");
  EXPECT_EQ(v.update_distance, 250);
  EXPECT_EQ(bar.ItemAs<QListWidget>(CFleetBar::kList)->item(0)->text(), QStringLiteral("Furgone rosso"));
}

// A new fleet's first vehicle is drawn with "car.vec" of the set's image
// folder: the vehicle dialog shows it, and the view draws it while linked.
TEST_F(FleetAppTest, FirstVehicleShowsTheShippedCarDrawing) {
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kFleetCommand));
  ASSERT_EQ(topic().fleet()->table().vehicle(0).picture, "car.vec");
  CFleetBar& bar = *topic().bar();
  SelectVehicle(0);
  int body = 0;
  testing::OnNextModal([&](Dialog* d) {
    auto* dlg = dynamic_cast<CFleetElementDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    const QImage sample = dlg->RenderPictureSample();
    for (int y = 0; y < sample.height(); ++y)
      for (int x = 0; x < sample.width(); ++x) body += (sample.pixel(x, y) & 0xFFFFFF) == 0xC81E1E;
    d->EndDialog(IDCANCEL);
  });
  bar.ItemAs<QAbstractButton>(CFleetBar::kOptions)->click();
  EXPECT_GT(body, 100) << "no car body in the picture sample";
}

// "&Collega" and "Ca&rica" follow the link, however it was made or ended,
// and a bar made again shows the state it finds.
TEST_F(FleetAppTest, FleetBarButtonsFollowTheLink) {
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kFleetCommand));
  auto bar = [&]() -> CFleetBar& { return *topic().bar(); };
  auto expect_linked = [&](bool linked, const char* when) {
    app_->main_window()->RequestIdleUpdate();
    QApplication::processEvents();
    EXPECT_EQ(bar().IsButtonChecked(CFleetBar::kConnect), linked ? 1 : 0) << when;
    EXPECT_EQ(bar().Item(CFleetBar::kLoad)->isEnabled(), !linked) << when;
    EXPECT_TRUE(bar().Item(CFleetBar::kConnect)->isEnabled()) << when;
  };
  expect_linked(false, "at first");
  StartSupplier({"--service", service_});
  std::string error;
  const std::string socket = ipc::SocketPath(ipc::DefaultSocketFolder(&error), service_);
  ASSERT_TRUE(WaitFor([&] { return ::access(socket.c_str(), F_OK) == 0; })) << socket;

  AnswerLinkDialogWithOk();
  QTest::mouseClick(bar().Item(CFleetBar::kConnect), Qt::LeftButton);  // "&Collega"
  ASSERT_TRUE(topic().supplier()->linked());
  expect_linked(true, "after Collega");

  // Segui on the first vehicle, then ">>": the new bar shows both states.
  SelectVehicle(0);
  QTest::mouseClick(bar().Item(CFleetBar::kFollow), Qt::LeftButton);
  ASSERT_EQ(topic().fleet()->table().selected(), 0);
  QTest::mouseClick(bar().Item(CFleetBar::kMove), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(bar().position(), 2);
  expect_linked(true, "after >>");
  EXPECT_EQ(bar().IsButtonChecked(CFleetBar::kFollow), 1);

  AnswerLinkDialogWithOk();
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kLinkCommand));  // "Fine collegamento"
  ASSERT_FALSE(topic().supplier()->linked());
  expect_linked(false, "after Fine collegamento");
  AnswerLinkDialogWithOk();
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kLinkCommand));  // "Collegamento"
  ASSERT_TRUE(topic().supplier()->linked());
  expect_linked(true, "after Collegamento");

  // The supplier ends the conversation on its own.
  StopSupplier();
  ASSERT_TRUE(WaitFor([&] { return !topic().supplier()->linked(); }));
  QApplication::processEvents(QEventLoop::AllEvents, 200);
  expect_linked(false, "after the supplier ended");
}

// The supplier program the link started, ended after the unlink, leaves no
// defunct process behind it until the next link.
TEST_F(FleetAppTest, TheSupplierTheLinkStartedIsGoneOnceItEnds) {
  // The set names a program that runs the supplier on the test's service.
  const std::string program = work_.File("supplier.sh");
  ASSERT_TRUE(Env::Default()->ReplaceFileContents(
      program, "#!/bin/sh\nexec '" + TEBIN_SUPPLIER + "' --service '" + service_ + "' --track '" + track_file_ +
                   "' --interval-ms 50 --linger-s 5\n"));
  ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
  ASSERT_TRUE(WriteProfileString(ktr_, "FLEET", "ServerPathName", program));
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kFleetCommand));
  topic().supplier()->set_start_wait_ms(30000);

  hooks_.QueueAnswer(IDYES);  // start it from here
  AnswerLinkDialogWithOk();
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kLinkCommand));  // "Collegamento"
  // One question, naming the program the set names, and the program runs.
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(hooks_.boxes()[0].text,
            "Il programma fornitore non risponde. Si deve provare ad avviarlo da TEBIN '98.\n" + program);
  ASSERT_TRUE(topic().supplier()->linked());
  const pid_t pid = topic().supplier()->started_program().pid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kLinkCommand));  // "Fine collegamento"
  ASSERT_FALSE(topic().supplier()->linked());

  ASSERT_EQ(::kill(pid, SIGTERM), 0);  // the supplier ends
  EXPECT_TRUE(testing::WaitForFleet([pid] { return ::kill(pid, 0) != 0 && errno == ESRCH; }, 10000))
      << "process " << pid << " is still there (defunct)";
}

// Keys typed while the link runs all reach their window: the link's repaints
// and the views it scrolls never read input.
TEST_F(FleetAppTest, KeysTypedWhileLinkedAllArrive) {
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kFleetCommand));
  // A second window on the set has no kept map picture: every tick draws
  // its maps and network.
  doc_->doc_template()->CreateNewFrame(doc_, app_->main_window());
  ASSERT_EQ(doc_->views().size(), 2u);
  ShowRoute();
  StartSupplier({"--service", service_});
  std::string error;
  const std::string socket = ipc::SocketPath(ipc::DefaultSocketFolder(&error), service_);
  ASSERT_TRUE(WaitFor([&] { return ::access(socket.c_str(), F_OK) == 0; })) << socket;
  AnswerLinkDialogWithOk();
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kLinkCommand));
  ASSERT_TRUE(topic().supplier()->linked());
  ASSERT_TRUE(WaitFor([&] { return topic().fleet()->table().vehicle(0).trail.size() >= 2; }));

  // A window the user types into, as a file dialog's name box.
  struct KeyCounter : QWidget {
    int keys = 0;
    void keyPressEvent(QKeyEvent*) override { ++keys; }
  } typed;
  typed.show();
  std::atomic<int> sent{0};
  std::atomic<bool> stop{false};
  // Keys come from outside the program's thread, as the window system's do.
  std::thread typist([&] {
    while (!stop) {
      QCoreApplication::postEvent(&typed, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
      ++sent;
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
  });
  const uint8_t drawn = doc_->map().drawing_counter();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 3500) QApplication::processEvents(QEventLoop::AllEvents, 20);
  stop = true;
  typist.join();
  QApplication::processEvents();
  EXPECT_NE(doc_->map().drawing_counter(), drawn) << "no view was drawn while the keys came";
  EXPECT_EQ(typed.keys, sent.load());
}

// The fleet bar and its vehicle dialog speak the interface's language, and a
// damaged fleet file is named in it.
TEST_F(FleetAppTest, FleetWindowsSpeakTheInterfacesLanguage) {
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kFleetCommand));
  FleetLink& fleet = *topic().fleet();
  const std::string fle = WriteFullFleetFile(fleet);
  EXPECT_FALSE(fleet.LoadFleet(fle));
  EXPECT_EQ(fleet.last_error(),
            "Il numero dei veicoli del file della flotta (1) non \xE8 compatibile con la sua capienza (1).");

  // A supplier that is not there: the message names it in plain quotes.
  WriteProfileString(ktr_, "FLEET", "ServerPathName", work_.File("none"));
  hooks_.QueueAnswer(IDNO);  // do not start the program
  AnswerLinkDialogWithOk();
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kLinkCommand));
  ASSERT_FALSE(hooks_.boxes().empty());
  EXPECT_EQ(hooks_.boxes().back().text, "Il collegamento con '" + service_ + "' \xE8 fallito");

  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdEnglish));  // Visualizza > English
  QApplication::processEvents();
  CFleetBar& bar = *topic().bar();
  EXPECT_EQ(bar.ItemText(CFleetBar::kConnect), "&Connect");
  EXPECT_EQ(bar.ItemText(CFleetBar::kAdd), "&Add");
  EXPECT_FALSE(fleet.LoadFleet(fle));
  EXPECT_EQ(fleet.last_error(), "The vehicle count of the fleet file (1) does not fit its capacity (1).");
  app_->main_window()->SendCommand(res::kCmdItalian);
}

// ---- GPS and traffic windows of a map view ----------------------------------

class GpsWindowsTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    ktr_ = CopySample("liechtenstein");
    doc_ = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(ktr_));
    ASSERT_NE(doc_, nullptr);
    view_ = dynamic_cast<CKestrinView*>(doc_->views().front());
    ASSERT_NE(view_, nullptr);
    QApplication::processEvents();
  }
  DocFleetTopic& topic() { return doc_->data().fleet_topic(); }
  // Runs `act` on the modal dialog of type T once it is up, then `send` it.
  template <class T>
  void OnModal(std::function<void(T&)> act) {
    // Looks again until the dialog is up (a click may wait a moment first).
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, act] {
      auto* dlg = dynamic_cast<T*>(QApplication::activeModalWidget());
      if (!dlg && ++*tries < 250) return;
      poll->stop();
      poll->deleteLater();
      ASSERT_NE(dlg, nullptr);
      act(*dlg);
    });
    poll->start(20);
  }

  std::string ktr_;
  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
};

TEST_F(GpsWindowsTest, RecorderCommandShowsOneTrackDialogThatPlaysTheLoadedTrack) {
  GpsUi& gps = topic().GpsOf(view_);
  const int32_t lon = 34234527, lat = 169799590;
  gps.player().Load({{lon, lat, 5.0f, 100}, {lon + 2000, lat - 2000, 5.0f, 101}, {lon + 4000, lat - 4000, 5.0f, 102}});

  ASSERT_TRUE(app_->main_window()->SendCommand(DocFleetTopic::kCmdRecorder));  // "&Registratore..."
  CTrackDlg& dlg = topic().ShowTrackDialog(view_);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Tragitto"));
  dlg.ItemAs<QAbstractButton>(IDCANCEL)->click();
  EXPECT_FALSE(dlg.isVisible());
  ASSERT_TRUE(app_->main_window()->SendCommand(DocFleetTopic::kCmdRecorder));
  EXPECT_EQ(&topic().ShowTrackDialog(view_), &dlg);  // made once per view
  EXPECT_TRUE(dlg.isVisible());

  dlg.ItemAs<QAbstractButton>(CTrackDlg::kToEnd)->click();
  EXPECT_EQ(gps.player().index(), 2);
  dlg.ItemAs<QAbstractButton>(CTrackDlg::kContinue)->click();
  EXPECT_TRUE(gps.player().replaying());
  topic().UpdateGps(static_cast<int64_t>(std::time(nullptr)) + 5);
  EXPECT_EQ(gps.position(), (IntPoint{lon, lat}));  // past the last point back to the first
}

// A track going north, then east, replayed in the view: the star points the
// way it goes; a pause made from the view's command or from the track
// dialog is ended from the other.
TEST_F(GpsWindowsTest, ReplayedTrackTurnsTheStarAndPausesFromBothSides) {
  const int32_t lon = 34234527, lat = 169799590;
  std::vector<TrackPoint> track;
  for (int i = 0; i < 4; ++i) track.push_back({lon, lat + i * 3000, 5.0f, 100 + i});
  for (int i = 1; i < 4; ++i) track.push_back({lon + i * 3000, lat + 9000, 5.0f, 103 + i});
  GpsUi& gps = topic().GpsOf(view_);
  gps.player().Load(track);
  CTrackDlg& dlg = topic().ShowTrackDialog(view_);
  ASSERT_TRUE(app_->main_window()->SendCommand(DocFleetTopic::kCmdPlay));
  ASSERT_TRUE(gps.player().replaying());

  int64_t now = static_cast<int64_t>(std::time(nullptr));
  auto step = [&] {
    now += 2;
    topic().UpdateGps(now);
    view_->CaptureClientBitmap();  // a drawing pass draws the star
  };
  step();
  step();
  EXPECT_EQ(gps.player().index(), 2);
  EXPECT_NEAR(gps.StarAngle(), 0.0, 1e-9);  // north: up the screen

  ASSERT_TRUE(app_->main_window()->SendCommand(DocFleetTopic::kCmdPause));
  step();
  EXPECT_EQ(gps.player().index(), 2);
  dlg.ItemAs<QAbstractButton>(CTrackDlg::kContinue)->click();
  step();
  EXPECT_EQ(gps.player().index(), 3);

  dlg.ItemAs<QAbstractButton>(CTrackDlg::kPause)->click();
  step();
  EXPECT_EQ(gps.player().index(), 3);
  ASSERT_TRUE(app_->main_window()->SendCommand(DocFleetTopic::kCmdContinue));
  step();
  step();
  EXPECT_EQ(gps.player().index(), 5);
  EXPECT_NEAR(gps.StarAngle(), kPi / 2, 1e-9);  // east: to the right
  EXPECT_NE(gps.ring()[0], (IntPoint{-1, -1}));
}

// The receiver stand-in reads NMEA sentences from the file the profile
// names; with "&Monitor" on the view keeps the position in sight.
TEST_F(GpsWindowsTest, ReceiverPositionsComeFromTheNmeaFile) {
  testing::TempDir dir;
  auto sentence = [](const std::string& body) {
    uint8_t sum = 0;
    for (char c : body) sum ^= static_cast<uint8_t>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
  };
  const std::string nmea = dir.File("drive.nmea");
  ASSERT_TRUE(Env::Default()->ReplaceFileContents(
      nmea, sentence("GPRMC,101500,A,4709.000,N,00931.200,E,010.0,000.0,010524,,") +
                sentence("GPRMC,101501,A,4709.100,N,00931.200,E,010.0,000.0,010524,,")));
  ASSERT_TRUE(WriteProfileString(ApplicationProfilePath(), "GPS", "Receiver", nmea));
  ASSERT_TRUE(app_->main_window()->SendCommand(DocFleetTopic::kCmdReceiver));
  GpsUi& gps = topic().GpsOf(view_);
  ASSERT_TRUE(gps.live());
  ASSERT_TRUE(app_->main_window()->SendCommand(DocFleetTopic::kCmdMonitor));
  EXPECT_TRUE(gps.monitor());
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  topic().UpdateGps(now);
  EXPECT_EQ(gps.position(), (IntPoint{(9 * 60 + 31) * 60000 + 12000, (47 * 60 + 9) * 60000}));
  topic().UpdateGps(now + 1);
  EXPECT_EQ(gps.position().y, (47 * 60 + 9) * 60000 + 6000);
  WindowPoint w;
  ASSERT_TRUE(view_->viewport().GeoToWindow(gps.position().x, gps.position().y, &w));
  EXPECT_TRUE(view_->rect().contains(w.x, w.y));
}

TEST_F(GpsWindowsTest, GpsOptionsAreKeptInTheMapSet) {
  OnModal<CGpsOptionsDlg>([](CGpsOptionsDlg& dlg) {
    dlg.SetItemText(CGpsOptionsDlg::kSaveInterval, "45");
    dlg.CheckButton(CGpsOptionsDlg::kSnap, 1);
    dlg.ItemAs<QAbstractButton>(IDOK)->click();
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(DocFleetTopic::kCmdGpsOptions));
  EXPECT_EQ(topic().GpsOf(view_).settings().save_interval, 45);
  GpsSettings stored;
  ASSERT_TRUE(stored.Read(ktr_));
  EXPECT_EQ(stored.save_interval, 45);
  EXPECT_EQ(stored.snap, 1);
}

// A map-set file that cannot be replaced: the user is told, the file keeps its old options, and the
// options chosen stay in force for this session.
TEST_F(GpsWindowsTest, GpsOptionsThatCannotBeWrittenAreReported) {
  const std::string ktr_before = testing::ReadFile(ktr_);
  const testing::UnreplaceableFile blocked(ktr_);
  REQUIRE_UNREPLACEABLE(blocked);
  OnModal<CGpsOptionsDlg>([](CGpsOptionsDlg& dlg) {
    dlg.SetItemText(CGpsOptionsDlg::kSaveInterval, "45");
    dlg.ItemAs<QAbstractButton>(IDOK)->click();
  });
  const size_t boxes_before = hooks_.boxes().size();
  ASSERT_TRUE(app_->main_window()->SendCommand(DocFleetTopic::kCmdGpsOptions));
  ASSERT_EQ(hooks_.boxes().size(), boxes_before + 1);
  EXPECT_EQ(hooks_.boxes().back().text, kGpsWriteErrorText);
  EXPECT_EQ(testing::ReadFile(ktr_), ktr_before);
  EXPECT_EQ(topic().GpsOf(view_).settings().save_interval, 45);
}

TEST_F(GpsWindowsTest, TrafficOptionsCommandOpensTheSheetAndKeepsItsValues) {
  CTrafficLayer& layer = topic().MakeTrafficLayer();
  testing::TempDir events;
  OnModal<CITOptions>([&events](CITOptions& sheet) {
    ASSERT_TRUE(sheet.SetActivePage(1));
    sheet.timer.SetItemText(CITOptTimer::kFolder, events.path());
    sheet.timer.CheckButton(CITOptTimer::kRefreshOn, 1);
    sheet.timer.SetItemText(CITOptTimer::kMinutes, "1");
    sheet.SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(DocFleetTopic::kCmdTrafficOptions));  // Traffico > Opzioni
  EXPECT_EQ(layer.options().event_folder, events.path());
  EXPECT_EQ(layer.options().RefreshPeriodMs(), 70000u);
  EXPECT_TRUE(layer.options().refresh_on);
}

// A layer made by the test, as the program would make one: two messages of
// two situations lie within the pick square of a click, a third far away.
class TrafficLayerTest : public GpsWindowsTest {
 protected:
  void SetUp() override {
    GpsWindowsTest::SetUp();
    app_->main_window()->resize(1200, 900);
    QApplication::processEvents();
    layer_ = &topic().MakeTrafficLayer();
    TrafficLayer& d = layer_->data();
    d.data_object_codes = {{"ACC", "Incidente"}, {"RMT", "Lavori in corso"}};
    d.attribute_codes = {{"DLT", "Cancellato"}};
    a_ = QPoint(view_->width() / 2, view_->height() / 2);
    b_ = a_ + QPoint(12, 8);
    for (QPoint p : {a_, b_, a_ + QPoint(300, 200)}) {
      GeoPoint g;
      ASSERT_TRUE(view_->viewport().WindowToGeo(p.x(), p.y(), &g));
      d.locations.push_back({"Via " + std::to_string(d.locations.size() + 1), g});
    }
    TrafficMessage accident{{}, 1, 1, 0, 0, 1, "Tamponamento"};
    TrafficMessage far{{}, 3, 1, 0, 0, 3, "Coda"};
    TrafficMessage works{{}, 2, 2, 0, 0, 2, "Cantiere"};
    d.situations = {TrafficEvent{.messages = {accident, far}, .ref = 10, .description = "Incidente sulla statale",
                                 .relevance = "", .status_flag = "", .note = ""},
                    TrafficEvent{.messages = {works}, .ref = 20, .description = "Lavori",
                                 .relevance = "", .status_flag = "", .note = ""}};
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdTrafficSelect));  // Traffico > Seleziona
    ASSERT_EQ(doc_->data().tool_mode(), 21);
  }
  CTrafficLayer* layer_ = nullptr;
  QPoint a_, b_;
};

TEST_F(TrafficLayerTest, ClickWithTwoMessagesNearAsksTheChooserAndADoubleClickOpensTheChosen) {
  std::vector<std::string> offered;
  std::string shown_ref;
  // While the layer waits for a second click, one comes.
  QTimer::singleShot(30, [this] { QTest::mouseDClick(view_, Qt::LeftButton, Qt::NoModifier, a_); });
  OnModal<CObjectChoiceDlg>([&](CObjectChoiceDlg& chooser) {
    for (const auto& item : chooser.items) offered.push_back(item.text);
    auto* list = chooser.ItemAs<QTreeWidget>(CObjectChoiceDlg::kList);
    list->setCurrentItem(list->topLevelItem(1));
    OnModal<CTrafficPropertiesDlg>([&](CTrafficPropertiesDlg& props) {
      shown_ref = props.ItemText(CTrafficPropertiesDlg::kRef);
      props.EndDialog(IDOK);
    });
    chooser.close();
  });
  QTest::mouseClick(view_, Qt::LeftButton, Qt::NoModifier, a_);
  EXPECT_EQ(offered, (std::vector<std::string>{"Tamponamento", "Cantiere"}));
  ASSERT_EQ(layer_->data().selection.size(), 1u);
  EXPECT_EQ(layer_->data().selection[0].message_ref, 2u);
  EXPECT_EQ(shown_ref, "2");

  // The selection is drawn: a ring 60 pixels wide around the message.
  const QImage picture = view_->CaptureClientBitmap();
  EXPECT_EQ(picture.pixel(b_.x() + 29, b_.y()) & 0xFFFFFF, qRgb(220, 0, 0) & 0xFFFFFF);
}

TEST_F(TrafficLayerTest, RightClickOffersThePopupAndRelatedMarksTheSituation) {
  QTest::mouseClick(view_, Qt::LeftButton, Qt::NoModifier, a_ + QPoint(-300, -200));  // nothing there
  EXPECT_TRUE(layer_->data().selection.empty());
  layer_->data().selection = {{10, 3, 0, 1}};  // the far message of the accident
  std::vector<int> entries;
  layer_->track_popup = [&entries](QMenu* menu, const QPoint&) {
    for (QAction* a : menu->actions()) entries.push_back(ActionCommandId(a));
    return int{CTrafficLayer::kCmdRelated};  // "&Correlati"
  };
  QTest::mousePress(view_, Qt::RightButton, Qt::NoModifier, a_);
  QTest::mouseRelease(view_, Qt::RightButton, Qt::NoModifier, a_);
  EXPECT_EQ(entries, (std::vector<int>{CTrafficLayer::kCmdProperties, CTrafficLayer::kCmdRelated}));
  EXPECT_EQ(layer_->data().related, 0);
  const QImage picture = view_->CaptureClientBitmap();
  EXPECT_EQ(picture.pixel(a_.x() + 24, a_.y()) & 0xFFFFFF, qRgb(255, 150, 0) & 0xFFFFFF);

  // The situation goes: a right click drops the selection, no pop-up.
  layer_->data().situations.erase(layer_->data().situations.begin());
  entries.clear();
  QTest::mousePress(view_, Qt::RightButton, Qt::NoModifier, a_);
  EXPECT_TRUE(entries.empty());
  EXPECT_TRUE(layer_->data().selection.empty());
  // The button goes up again: a button left down takes the next test's
  // clicks on another window.
  QTest::mouseRelease(view_, Qt::RightButton, Qt::NoModifier, a_);
}

TEST_F(TrafficLayerTest, InformationWindowShowsEverySituationWithItsClassIcon) {
  layer_->data().situations[1].messages[0].attributes = {{1, "si"}};  // cancelled: class 4
  int tops = 0;
  bool icons = true;
  OnModal<CTrafficInfoDlg>([&](CTrafficInfoDlg& info) {
    tops = info.tree()->topLevelItemCount();
    for (int i = 0; i < tops; ++i) icons = icons && !info.tree()->topLevelItem(i)->icon(0).isNull();
    EXPECT_EQ(info.tree()->topLevelItem(1)->data(0, CTrafficInfoDlg::kClassRole).toInt(), 4);
    info.EndDialog(IDOK);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(DocFleetTopic::kCmdTrafficInformation));  // Traffico > Informazioni
  EXPECT_EQ(tops, 2);
  EXPECT_TRUE(icons);
  ASSERT_TRUE(app_->main_window()->SendCommand(DocFleetTopic::kCmdTrafficView));  // Traffico > Visualizza
  EXPECT_TRUE(layer_->data().display_on);
}

}  // namespace
}  // namespace tebin
