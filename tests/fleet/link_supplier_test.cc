#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fleet/engine/fleet_supplier_link.h"
#include "tests/fleet/fake_view.h"
#include "tebin/core/coding.h"
#include "tebin/ipc/client.h"
#include "tebin/ipc/server.h"
#include "tebin/ipc/socket_dir.h"
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

using testing::FakeView;

class FollowingView : public FakeView {
 public:
  explicit FollowingView(int16_t v) : follows(v) {}
  int16_t FollowedVehicle() const override { return follows; }
  int16_t follows;
};

struct Host : FleetSupplierHost {
  void SetTimer(int id, uint32_t ms) override { timers.push_back({id, static_cast<int>(ms)}); }
  void KillTimer(int id) override { killed.push_back(id); }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool AskYesNo(const std::string& text) override {
    questions.push_back(text);
    return answer_yes;
  }
  void MessageBeep() override { ++beeps; }
  std::vector<FleetView*> MapViews() override { return views; }
  void EnableViewBitmap(FleetView*, bool on) override { bitmap = on; }
  int64_t Now() override { return now++; }

  std::vector<std::pair<int, int>> timers;
  std::vector<int> killed;
  std::vector<std::string> messages, questions;
  std::vector<FleetView*> views;
  bool answer_yes = false, bitmap = false;
  int beeps = 0;
  int64_t now = 1000;
};

// The coordinate supplier: the topic "Posizioni" with advise loops.
struct Supplier : ipc::ServiceHandler {
  bool AcceptTopic(const std::string& topic) override { return topic == "Posizioni"; }
  bool AdviseStart(const std::string&, const std::string& item, uint32_t) override {
    started.push_back(item);
    return true;
  }
  void AdviseStop(const std::string&, const std::string& item) override { stopped.push_back(item); }
  std::vector<std::string> started, stopped;
};

FleetPositionRecord Pos(int16_t v, int32_t lon, int32_t lat) {
  FleetPositionRecord r;
  r.vehicle = v;
  r.lon = lon;
  r.lat = lat;
  return r;
}

TEST(FleetSupplierTextTest, PositionTexts) {
  struct Case {
    const char* text;
    bool ok;
    FleetPositionRecord r;
  };
  const Case cases[] = {
      {"3=100,-200", true, Pos(3, 100, -200)},
      {" 0= 5,\t6\r\n", true, Pos(0, 5, 6)},
      {"-1=1,2", true, Pos(-1, 1, 2)},
      {"1=2147483647,-2147483648", true, Pos(1, 2147483647, -2147483647 - 1)},
      {"", false, {}},
      {"3=1", false, {}},
      {"3=1,", false, {}},
      {"3 =1,2", false, {}},
      {"3=a,2", false, {}},
      {"3;1,2", false, {}},
      {"3=1,2x", false, {}},
      {"70000=1,2", false, {}},
      {"1=2147483648,0", false, {}},
      {"1=99999999999999999999999,0", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FleetPositionRecord r = Pos(9, 9, 9);
    EXPECT_EQ(ParsePositionText(c.text, &r), c.ok);
    EXPECT_EQ(r, c.ok ? c.r : Pos(9, 9, 9));
  }
  FleetPositionRecord back;
  ASSERT_TRUE(ParsePositionText(FormatPositionText(Pos(-5, -7, 8)), &back));
  EXPECT_EQ(back, Pos(-5, -7, 8));
}

TEST(FleetSupplierTextTest, AdviseDataByFormatAndTag) {
  // A 300-character text advise is cut at 200 bytes: the stray digit beyond
  // would make the text damaged.
  std::string long_text = "1=5,6" + std::string(195, ' ') + std::string(100, '9');
  SupplierData d = DecodeSupplierData(ipc::kFormatText, long_text);
  EXPECT_EQ(d.kind, SupplierData::kPosition);
  EXPECT_EQ(d.position, Pos(1, 5, 6));
  EXPECT_EQ(DecodeSupplierData(ipc::kFormatText, std::string("2=1,1\0junk", 10)).kind, SupplierData::kPosition);
  EXPECT_EQ(DecodeSupplierData(ipc::kFormatText, "2=1").kind, SupplierData::kNone);

  const uint32_t kBinary = 0xC001;
  std::string pos;
  EncodeFleetPositionRecord(Pos(2, -3, 4), &pos);
  d = DecodeSupplierData(kBinary, pos);
  EXPECT_EQ(d.kind, SupplierData::kPosition);
  EXPECT_EQ(d.position, Pos(2, -3, 4));
  EXPECT_EQ(DecodeSupplierData(kBinary, pos.substr(0, 11)).kind, SupplierData::kNone);

  std::string go;
  EncodeFleetGoToRecord({70, -80}, &go);
  d = DecodeSupplierData(kBinary, go);
  EXPECT_EQ(d.kind, SupplierData::kGoTo);
  EXPECT_EQ(d.go_to, (FleetGoToRecord{70, -80}));
  EXPECT_EQ(DecodeSupplierData(kBinary, go.substr(0, 9)).kind, SupplierData::kNone);

  std::string third;
  PutInt16(&third, 3);
  EXPECT_EQ(DecodeSupplierData(kBinary, third + std::string(16, 'x')).kind, SupplierData::kIgnored);
  EXPECT_EQ(DecodeSupplierData(kBinary, third).kind, SupplierData::kNone);
  std::string other;
  PutInt16(&other, 7);
  EXPECT_EQ(DecodeSupplierData(kBinary, other + std::string(16, 'x')).kind, SupplierData::kNone);
  EXPECT_EQ(DecodeSupplierData(kBinary, "").kind, SupplierData::kNone);
}

class FleetSupplierLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FleetVehicle v;
    v.name = "B";
    fleet.table().AddVehicle(v);
    fleet.table().AddVehicle(v);  // three vehicles
    host.views = {&view0, &view1};
    link.set_idle_hook([this] { server.Pump(0); });
  }
  void StartSupplier() { ASSERT_TRUE(server.Register(dir.path(), "Dalvero")) << server.error(); }
  // Pushes an advise and pumps until the link has taken it.
  void Push(const std::string& item, const std::string& text) {
    ASSERT_EQ(server.Advise("Posizioni", item, text), 1);
    for (int i = 0; i < 400 && link.Pump(1) == 0; ++i) server.Pump(0);
  }

  tebin::testing::TempDir dir;
  Host host;
  Supplier supplier;
  ipc::IpcServer server{&supplier};
  FleetLink fleet{&host};
  FollowingView view0{0}, view1{1};
  FleetSupplierLink link{&fleet, &host, dir.path().substr(0, dir.path().size() - 1)};
};

TEST_F(FleetSupplierLinkTest, ConnectAdvisesEveryVehicleAndTakesPositions) {
  StartSupplier();
  EXPECT_EQ(link.ToggleConnection(&view0), 1);
  EXPECT_TRUE(link.linked());
  EXPECT_TRUE(host.bitmap);
  EXPECT_EQ(fleet.current_view(), &view0);
  for (int i = 0; i < 400 && supplier.started.size() < 3; ++i) server.Pump(1);
  EXPECT_EQ(supplier.started, (std::vector<std::string>{"Element0", "Element1", "Element2"}));
  EXPECT_EQ(host.timers, (std::vector<std::pair<int, int>>{{3, 1000}}));

  fleet.StartRecording(dir.File("r.rec"));
  Push("Element1", "1=100,200");
  EXPECT_EQ(fleet.table().vehicle(1).last, (GeoPoint{100, 200}));
  EXPECT_EQ(view1.followed, std::vector<GeoPoint>{(GeoPoint{100, 200})});
  EXPECT_TRUE(view0.followed.empty());
  EXPECT_EQ(fleet.recording_data().entries.size(), 1u);

  Push("Element2", "2=1,x");  // damaged: nothing moves
  EXPECT_EQ(fleet.table().vehicle(2).last, (GeoPoint{}));

  EXPECT_EQ(link.ToggleConnection(&view0), 0);
  EXPECT_FALSE(link.linked());
  EXPECT_FALSE(host.bitmap);
  EXPECT_EQ(host.killed, std::vector<int>{3});
  for (int i = 0; i < 400 && supplier.stopped.size() < 3; ++i) server.Pump(1);
  EXPECT_EQ(supplier.stopped.size(), 3u);
}

// A supplier started where no display was named (from a shell) serves in
// the user's folder: a link of a program on a display, not finding it in
// the display's folder, finds it there.
TEST(FleetSupplierLinkFolderTest, ASupplierStartedWithoutADisplayIsFoundInTheUsersFolder) {
  tebin::testing::TempDir runtime;
  const std::string user = runtime.path().substr(0, runtime.path().size() - 1);
  ASSERT_EQ(::chmod(user.c_str(), 0700), 0);
  ::setenv("XDG_RUNTIME_DIR", user.c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  const char* had_display = std::getenv("DISPLAY");
  const std::string display_before = had_display ? had_display : "";
  ::setenv("DISPLAY", ":25", 1);
  std::string error;
  const std::string display_folder = ipc::DefaultSocketFolder(&error);
  ASSERT_EQ(display_folder, user + "/display-:25") << error;

  Host host;
  Supplier supplier;
  ipc::IpcServer server{&supplier};
  ASSERT_TRUE(server.Register(user, "Dalvero")) << server.error();
  FleetLink fleet{&host};
  FleetVehicle car;
  car.name = "A";
  fleet.table().AddVehicle(car);
  FakeView view;
  host.views = {&view};
  FleetSupplierLink link{&fleet, &host, display_folder};
  link.set_idle_hook([&server] { server.Pump(0); });
  EXPECT_EQ(link.ToggleConnection(&view), 1) << (host.messages.empty() ? "" : host.messages.back());
  EXPECT_TRUE(link.linked());
  EXPECT_TRUE(host.messages.empty());

  if (had_display) ::setenv("DISPLAY", display_before.c_str(), 1);
  else ::unsetenv("DISPLAY");
  ::unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(FleetSupplierLinkTest, SupplierEndingTheConversationClearsLinked) {
  StartSupplier();
  ASSERT_EQ(link.ToggleConnection(&view0), 1);
  server.Unregister();
  for (int i = 0; i < 400 && link.linked(); ++i) link.Pump(1);
  EXPECT_FALSE(link.linked());
  EXPECT_TRUE(link.repaint_timer_running());  // the repaint goes on
}

TEST_F(FleetSupplierLinkTest, NoSupplierAsksThenReportsFailure) {
  link.settings().program_path = "/bin/true";
  // "No": no program, the failure names the service in plain quotes. The
  // one question names the program the settings give.
  EXPECT_EQ(link.ToggleConnection(&view0), 0);
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0],
            "Il programma fornitore non risponde. Si deve provare ad avviarlo da TEBIN '98.\n/bin/true");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "Il collegamento con 'Dalvero' \xE8 fallito");
  EXPECT_EQ(link.started_program().pid(), -1);

  // "Yes": the program runs at once (and ends without serving).
  host.answer_yes = true;
  EXPECT_EQ(link.ToggleConnection(&view0), 0);
  EXPECT_EQ(host.questions.size(), 2u);
  EXPECT_GT(link.started_program().pid(), 0);
  EXPECT_EQ(host.messages.size(), 2u);
  EXPECT_FALSE(link.linked());
  EXPECT_TRUE(host.timers.empty());

  // The next command starts afresh and finds the supplier.
  StartSupplier();
  EXPECT_EQ(link.ToggleConnection(&view0), 1);
}

// A supplier the link starts is told how long to serve on while nobody
// links to it, so that it ends once the link gives up; one a person starts
// is told nothing and serves on.
TEST_F(FleetSupplierLinkTest, ASupplierTheLinkStartsIsToldToEndWhenNobodyLinks) {
  const std::string told = dir.File("told");
  const std::string program = dir.File("supplier.sh");
  testing::WriteFile(program, "#!/bin/sh\nprintf '%s' \"${" + std::string(kSupplierLingerVariable) + "-none}\" > " +
                                  told + "\nexit 1\n");
  ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
  link.settings().program_path = program;
  link.set_start_wait_ms(30000);
  host.answer_yes = true;
  EXPECT_EQ(link.ToggleConnection(&view0), 0);
  EXPECT_EQ(testing::ReadFile(told), std::to_string(kStartedSupplierLingerSeconds));
}

TEST_F(FleetSupplierLinkTest, CopyDataTextsThroughTheMainFrameEndpoint) {
  FleetCopyDataHandler endpoint;
  endpoint.set_link(&link);
  ipc::IpcServer frame(&endpoint);
  ASSERT_TRUE(frame.Register(dir.path(), "tebin"));
  auto send = [&](const std::string& text) {
    std::string error;
    ASSERT_TRUE(ipc::SendCopyData(dir.path(), "tebin", 0, text + '\0', &error)) << error;
    for (int i = 0; i < 400 && frame.Pump(1) == 0; ++i) {
    }
  };
  send("STARTING");
  EXPECT_TRUE(link.copy_data_mode());
  EXPECT_EQ(host.beeps, 1);
  send("START");  // beeps again, no second timer
  EXPECT_EQ(host.beeps, 2);
  EXPECT_EQ(host.timers.size(), 1u);

  send("2=10,20");
  EXPECT_EQ(fleet.table().vehicle(2).last, (GeoPoint{10, 20}));
  send("12=30,40");  // outside the 3-vehicle table
  send("Sxyz");
  EXPECT_TRUE(link.copy_data_mode());
  send("1=5,6");
  EXPECT_EQ(view1.followed, std::vector<GeoPoint>{(GeoPoint{5, 6})});

  send("STOP now");
  EXPECT_FALSE(link.copy_data_mode());
  EXPECT_EQ(host.killed, std::vector<int>{3});
  EXPECT_FALSE(link.repaint_timer_running());

  // In copy-data mode a connection without a supplier still succeeds.
  send("START");
  EXPECT_EQ(link.Connect(), 1);
  EXPECT_TRUE(host.questions.empty());
}

TEST_F(FleetSupplierLinkTest, GoToMovesOnlyTheCurrentView) {
  fleet.set_current_view(&view0);
  std::string go;
  EncodeFleetGoToRecord({7, 8}, &go);
  link.OnAdviseData(0xC001, go);
  EXPECT_EQ(view0.followed, std::vector<GeoPoint>{(GeoPoint{7, 8})});
  EXPECT_TRUE(view1.followed.empty());
  std::string pos;
  EncodeFleetPositionRecord(Pos(0, 1, 2), &pos);
  link.OnAdviseData(0xC001, pos);
  EXPECT_EQ(fleet.table().vehicle(0).last, (GeoPoint{1, 2}));
}

TEST_F(FleetSupplierLinkTest, SettingsRoundTripThroughMapSetFile) {
  const std::string map_set = dir.File("atlas.map");
  tebin::testing::WriteFile(map_set, "[FLEET]\nServerName=Fornitore\n");
  {
    FleetSupplierLink own(&fleet, &host, dir.path(), map_set);
    own.ToggleConnection(&view0);  // loads the settings, fails to connect
    EXPECT_EQ(own.settings().service_name, "Fornitore");
    EXPECT_EQ(own.settings().program_path, "dalvero.exe");
    own.settings().program_path = "/opt/supplier";
  }
  FleetLinkSettings back;
  back.Read(map_set);
  EXPECT_EQ(back.service_name, "Fornitore");
  EXPECT_EQ(back.program_path, "/opt/supplier");
}

}  // namespace
}  // namespace tebin
