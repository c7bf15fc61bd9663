// Two programs following vehicles of one coordinate supplier program: the
// one that stops following (its link unadvised, or its conversation gone)
// leaves the other's vehicles moving, those they shared included.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fleet/engine/gps_track.h"
#include "tebin/core/env.h"
#include "tebin/ipc/client.h"
#include "tebin/ipc/program.h"
#include "tebin/ipc/socket_dir.h"
#include "tests/support/build_paths.h"
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

// One program's end of the link: the texts advised to it, by item.
class FollowingClient {
 public:
  // The handler captures this object's address, so the client must stay where it was built. It is
  // set before any connection is made, and so before the first advise.
  FollowingClient() {
    client_.set_advise_handler(
        [this](const std::string& item, uint32_t, const std::string& data) { texts_[item].insert(data); });
  }
  ipc::IpcClient& client() { return client_; }
  // Different positions advised for `item` since the last Forget().
  size_t Positions(const std::string& item) const {
    // Texts are kept in a set, so a vehicle that stands still does not count as moving: "a", "a",
    // "b" gives 2. An item with no text yet gives 0.
    const auto it = texts_.find(item);
    return it == texts_.end() ? 0 : it->second.size();
  }
  void Forget() { texts_.clear(); }
  void Pump() {
    // PumpUntil keeps pumping the leaving client after its Disconnect, hence the check.
    if (client_.connected()) client_.Pump(0);
  }

 private:
  ipc::IpcClient client_;
  std::map<std::string, std::set<std::string>> texts_;
};

struct SupplierLeaveCase {
  const char* name;
  bool closes;  // the leaving program ends its conversation, else it unadvises
};
// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's
// bytes.
void PrintTo(const SupplierLeaveCase& c, std::ostream* os) { *os << c.name; }

class SupplierClientsTest : public ::testing::TestWithParam<SupplierLeaveCase> {
 protected:
  void SetUp() override {
    ::chmod(runtime_.path().c_str(), 0700);
    // Must precede DefaultSocketFolder below, so that the test meets its supplier in a folder of
    // its own.
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    std::string error;
    folder_ = ipc::DefaultSocketFolder(&error);
    ASSERT_FALSE(folder_.empty()) << error;
    // A straight track whose every second is a different position.
    std::vector<TrackPoint> track;
    // Only the first field changes, by 100 a point: 34200000, 34200100, up to 34219900 at second
    // 199.
    for (int32_t i = 0; i < 200; ++i) track.push_back({34200000 + 100 * i, 169440000, 36.0f, i});
    const std::string file = work_.File("line.trk");
    ASSERT_TRUE(Env::Default()->ReplaceFileContents(file, EncodeTrackFile({}, track)));
    // A started process may not have registered its service yet; Connect covers that gap by trying
    // again.
    ASSERT_EQ(ipc::StartProgram({TEBIN_SUPPLIER, "--service", kService, "--track", file, "--interval-ms", "50",
                                 "--spread", "7", "--linger-s", "30"},
                                nullptr, &supplier_, &error),
              ipc::StartResult::kStarted)
        << error;
  }
  void TearDown() override {
    // TearDown also runs when an assertion ended SetUp early, perhaps before there was a process
    // to stop.
    if (supplier_.running()) {
      ::kill(supplier_.pid(), SIGTERM);
      supplier_.Wait(5000);
    }
    unsetenv("XDG_RUNTIME_DIR");
  }

  // Connects as soon as the supplier has registered its service.
  bool Connect(FollowingClient* c) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!c->client().Connect(folder_, kService, "Posizioni", 2000)) {
      // Tested only after a failed attempt, so at least one is made; a supplier that has ended
      // stops the wait early.
      if (std::chrono::steady_clock::now() > until || !supplier_.running() || supplier_.Poll()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // Pumps both clients until `done`, or false after some 20 s.
  bool PumpUntil(FollowingClient* a, FollowingClient* b, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before pumping, so one that already holds returns true at once.
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      a->Pump();
      b->Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  static constexpr const char* kService = "DalveroTwoClients";
  // Declared before supplier_, so these folders are destroyed after it.
  testing::TempDir runtime_, work_;
  std::string folder_;
  ipc::ChildProcess supplier_;
};

// Element0 is followed by both clients, Element2 only by the leaving one and Element1 only by the
// staying one.
TEST_P(SupplierClientsTest, TheOtherProgramsVehiclesKeepMoving) {
  FollowingClient leaving, staying;
  ASSERT_TRUE(Connect(&leaving));
  ASSERT_TRUE(Connect(&staying));
  ASSERT_TRUE(leaving.client().StartAdvise("Element0", ipc::kFormatText));
  ASSERT_TRUE(leaving.client().StartAdvise("Element2", ipc::kFormatText));
  ASSERT_TRUE(staying.client().StartAdvise("Element0", ipc::kFormatText));
  ASSERT_TRUE(staying.client().StartAdvise("Element1", ipc::kFormatText));
  // A single text could be a vehicle's standing position; two different ones show that it moves.
  ASSERT_TRUE(PumpUntil(&leaving, &staying, [&] {
    return leaving.Positions("Element0") >= 2 && leaving.Positions("Element2") >= 2 &&
           staying.Positions("Element0") >= 2 && staying.Positions("Element1") >= 2;
  })) << "both programs' vehicles move";

  if (GetParam().closes) {
    leaving.client().Disconnect();
  } else {
    ASSERT_TRUE(leaving.client().StopAdvise("Element0"));
    ASSERT_TRUE(leaving.client().StopAdvise("Element2"));
  }
  // Without this the positions gathered before the leaving, at least 2 for each item, would count
  // towards the 3 wanted below.
  staying.Forget();
  EXPECT_TRUE(PumpUntil(&leaving, &staying, [&] {
    return staying.Positions("Element0") >= 3 && staying.Positions("Element1") >= 3;
  })) << "the vehicle both followed moves " << staying.Positions("Element0") << " times, the other's own "
      << staying.Positions("Element1") << " times";
  EXPECT_EQ(staying.Positions("Element2"), 0u) << "it gets no vehicle it does not follow";
  EXPECT_TRUE(staying.client().connected());
}

// The case's name ends the test's name, as in ".../Closing", so it must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Leaves, SupplierClientsTest,
                         ::testing::Values(SupplierLeaveCase{"Unadvising", false},
                                           SupplierLeaveCase{"Closing", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tebin
