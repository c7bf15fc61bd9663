// The coordinate supplier as a person runs it, and as the fleet link starts
// it: each failure ends the program with one line on its error output that
// says what is wrong and what to do about it.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fleet/engine/fleet_supplier_link.h"
#include "netdb/db/net_db.h"
#include "netdb/db/network_seed.h"
#include "tebin/core/env.h"
#include "tebin/ipc/client.h"
#include "tebin/ipc/program.h"
#include "tebin/ipc/server.h"
#include "tebin/ipc/socket_dir.h"
#include "tests/support/build_paths.h"
#include "tests/support/temp_dir.h"
#include "tools/coord_supplier/linger_time.h"

namespace tebin {
namespace {

class SupplierProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A socket folder of the test's own, so that nothing else answers.
    ::chmod(runtime_.path().c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    net_ = work_.path() + "rete/";
    testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/monaco/rete", net_);
  }
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }

  // Runs the supplier with `args`; its exit code and the last line of its
  // error output.
  int Run(std::vector<std::string> args, std::string* last_line, const std::vector<std::string>& environment = {}) {
    args.insert(args.begin(), TEBIN_SUPPLIER);
    ipc::ChildProcess supplier;
    std::string error;
    EXPECT_EQ(ipc::StartProgram(args, nullptr, &supplier, &error, ipc::ErrorOutput::kWatched, environment),
              ipc::StartResult::kStarted)
        << error;
    EXPECT_TRUE(supplier.Wait(60000));
    supplier.PassOnErrors();
    *last_line = supplier.last_error_line();
    return supplier.exit_code();
  }
  // The supplier's last words when it fails with `args`.
  std::string Failure(const std::vector<std::string>& args) {
    std::string words;
    EXPECT_EQ(Run(args, &words), 1);
    return words;
  }
  std::string MakeTrack(const std::string& net, const char* from, const char* to, const std::string& out) {
    return Failure({"make-track", net, from, to, out});
  }

  testing::TempDir runtime_;
  testing::TempDir work_;
  std::string net_;
};

TEST_F(SupplierProgramTest, ATrackThatCannotBeReadIsNamedWithHowToMakeOne) {
  const std::string missing = work_.File("missing.trk");
  EXPECT_EQ(Failure({"--track", missing}),
            "coord_supplier: cannot read the track " + missing +
                " (named by --track): make one with \"coord_supplier make-track <network folder> <from node> "
                "<to node> <out.trk>\" and name it with --track or TEBIN_SUPPLIER_TRACK, or put it beside the "
                "program as supplier.trk");
  setenv("TEBIN_SUPPLIER_TRACK", missing.c_str(), 1);
  EXPECT_NE(Failure({}).find("cannot read the track " + missing + " (named by TEBIN_SUPPLIER_TRACK)"),
            std::string::npos);
  unsetenv("TEBIN_SUPPLIER_TRACK");

  const std::string damaged = work_.File("damaged.trk");
  testing::WriteFile(damaged, "not a track");
  const std::string words = Failure({"--track", damaged});
  EXPECT_EQ(words.rfind("coord_supplier: " + damaged + " is not a track with positions (", 0), 0u) << words;
  EXPECT_NE(words.find("make it again with make-track"), std::string::npos) << words;
}

// The network of a map set open in the program is held by it: the supplier
// says so instead of a bare result code, and names what to do.
TEST_F(SupplierProgramTest, MakeTrackSaysWhyTheNetworkDoesNotOpen) {
  const std::string out = work_.File("out.trk");
  {
    CNetDB held;
    ASSERT_EQ(held.Open(net_, work_.path() + "Temp/", work_.path() + "Backup/", DefaultStartBudgets(),
                        DefaultMaxBudgets()),
              0);
    EXPECT_EQ(MakeTrack(net_, "68", "555", out),
              "coord_supplier: the network in " + net_ +
                  " is in use: a program has its map set open; close the set there, or name a copy of the folder");
    EXPECT_EQ(held.Close(), 0);
  }
  const std::string empty = work_.path() + "empty/";
  ASSERT_TRUE(Env::Default()->CreateDir(empty));
  EXPECT_EQ(MakeTrack(empty, "68", "555", out),
            "coord_supplier: there is no network in " + empty +
                ": name the folder that holds its db.dat (a map set's rete/)");
  EXPECT_FALSE(Env::Default()->FileExists(out));
}

// The route's ends are node ids: one the network lacks is named with the
// ids it has.
TEST_F(SupplierProgramTest, MakeTrackNamesANodeTheNetworkLacks) {
  EXPECT_EQ(MakeTrack(net_, "68", "999999", work_.File("out.trk")),
            "coord_supplier: the network has no node 999999: its nodes are numbered 1 to 1749");
}

TEST_F(SupplierProgramTest, AServiceAnotherProgramServesIsNamed) {
  const std::string track = work_.File("route.trk");
  std::string words;
  ASSERT_EQ(Run({"make-track", net_, "68", "555", track}, &words), 0) << words;
  ipc::ServiceHandler handler;
  ipc::IpcServer other(&handler);
  std::string error;
  ASSERT_TRUE(other.Register(ipc::DefaultSocketFolder(&error), "Dalvero")) << error << other.error();
  EXPECT_EQ(Failure({"--track", track}),
            "coord_supplier: another program already serves Dalvero: link to that one, or end it, or give this one "
            "another name with --service");
}

// A supplier with a linger time ends, saying so, once nobody has talked to
// it for that long: from its start when nobody ever does (the link that
// started it gave up), else from the last conversation's end. The time is
// --linger-s, else the one the fleet link sets in a supplier it starts. A
// person's supplier, started without one, serves on.
TEST_F(SupplierProgramTest, ASupplierWithALingerTimeEndsWhenNobodyTalksToItThatLong) {
  const std::string track = work_.File("route.trk");
  std::string words;
  ASSERT_EQ(Run({"make-track", net_, "68", "555", track}, &words), 0) << words;
  const std::string linger_variable = kSupplierLingerVariable;
  std::string error;
  ipc::ChildProcess by_hand;
  ASSERT_EQ(ipc::StartProgram({TEBIN_SUPPLIER, "--track", track, "--service", "Sempre"}, nullptr, &by_hand, &error,
                              ipc::ErrorOutput::kWatched),
            ipc::StartResult::kStarted)
      << error;
  const struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> environment;
    bool talked_to;
  } cases[] = {
      {"--linger-s, never talked to", {"--linger-s", "2"}, {}, false},
      {"--linger-s, talked to", {"--linger-s", "2"}, {}, true},
      {"started by the link", {}, {linger_variable + "=2"}, false},
      {"started by the link, --linger-s first", {"--linger-s", "2"}, {linger_variable + "=86400"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv{TEBIN_SUPPLIER, "--track", track, "--service", "Solitario"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ipc::ChildProcess supplier;
    ASSERT_EQ(ipc::StartProgram(argv, nullptr, &supplier, &error, ipc::ErrorOutput::kWatched, c.environment),
              ipc::StartResult::kStarted)
        << error;
    if (c.talked_to) {
      ipc::IpcClient client;
      const std::string folder = ipc::DefaultSocketFolder(&error);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!client.Connect(folder, "Solitario", "Posizioni", 2000) && std::chrono::steady_clock::now() < until)
        ::poll(nullptr, 0, 20);
      ASSERT_TRUE(client.connected()) << client.error();
      // Held past the linger time, it stays.
      EXPECT_FALSE(supplier.Wait(4000)) << "it ended during a conversation";
    }
    EXPECT_TRUE(supplier.Wait(30000)) << "it still runs";
    if (supplier.running()) ::kill(supplier.pid(), SIGKILL), supplier.Wait(5000);
    EXPECT_EQ(supplier.exit_code(), 0);
    supplier.PassOnErrors();
    EXPECT_EQ(supplier.last_error_line(), "coord_supplier: nobody linked to Solitario within 2 s: it ends");
  }
  EXPECT_FALSE(by_hand.Poll()) << "the supplier started by hand ended by itself";
  by_hand.PassOnErrors();
  EXPECT_EQ(by_hand.last_error_line(), "");
  ::kill(by_hand.pid(), SIGTERM);
  EXPECT_TRUE(by_hand.Wait(30000));

  EXPECT_EQ(Run({"--track", track}, &words, {linger_variable + "=soon"}), 1);
  EXPECT_EQ(words, "coord_supplier: TEBIN_SUPPLIER_LINGER_S=soon is not a number of seconds from 1 to 86400");
  EXPECT_EQ(Run({"--track", track, "--linger-s", "0"}, &words), 1);
  EXPECT_EQ(words, "coord_supplier: --linger-s 0 is not a number of seconds from 1 to 86400");
}

// The linger time is the option's, else the variable's the link sets,
// else none: a supplier started by hand serves until it is ended, however
// long nobody links to it. A malformed text is refused, never taken for
// another time.
TEST(SupplierLingerTest, TheOptionElseTheVariableElseNone) {
  const std::string bad = " is not a number of seconds from 1 to 86400";
  const struct Case {
    const char* option;
    const char* variable;
    long seconds;  // -1: refused with `error`
    std::string error;
  } cases[] = {
      {nullptr, nullptr, 0, ""},
      {nullptr, "", 0, ""},
      {nullptr, "30", 30, ""},
      {nullptr, "1", 1, ""},
      {nullptr, "86400", 86400, ""},
      {"5", nullptr, 5, ""},
      {"5", "30", 5, ""},
      {"5", "soon", 5, ""},
      {nullptr, "soon", -1, "TEBIN_SUPPLIER_LINGER_S=soon" + bad},
      {nullptr, "0", -1, "TEBIN_SUPPLIER_LINGER_S=0" + bad},
      {nullptr, "86401", -1, "TEBIN_SUPPLIER_LINGER_S=86401" + bad},
      {nullptr, "-3", -1, "TEBIN_SUPPLIER_LINGER_S=-3" + bad},
      {nullptr, "30s", -1, "TEBIN_SUPPLIER_LINGER_S=30s" + bad},
      {nullptr, "99999999999999999999", -1, "TEBIN_SUPPLIER_LINGER_S=99999999999999999999" + bad},
      {"0", nullptr, -1, "--linger-s 0" + bad},
      {"x", "30", -1, "--linger-s x" + bad},
      {"", "30", -1, "--linger-s " + bad},
      {"2.5", nullptr, -1, "--linger-s 2.5" + bad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option ? c.option : "(no option)") + " / " + (c.variable ? c.variable : "(unset)"));
    long seconds = -7;
    std::string error;
    const bool chosen = ChooseLingerSeconds(c.option, c.variable, &seconds, &error);
    EXPECT_EQ(chosen, c.seconds >= 0);
    if (chosen) {
      EXPECT_EQ(seconds, c.seconds);
    }
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace tebin
