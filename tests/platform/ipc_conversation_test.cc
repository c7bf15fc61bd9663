#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tebin/core/coding.h"
#include "tebin/ipc/client.h"
#include "tebin/ipc/frame.h"
#include "tebin/ipc/server.h"
#include "tests/support/temp_dir.h"

namespace tebin::ipc {
namespace {

class TestHandler : public ServiceHandler {
 public:
  bool AcceptTopic(const std::string& topic) override { return topic == "Posizioni"; }
  std::optional<std::string> Request(const std::string& topic, const std::string& item, uint32_t) override {
    auto it = items.find(item);
    if (it == items.end()) return std::nullopt;
    return it->second;
  }
  bool Poke(const std::string&, const std::string& item, uint32_t, const std::string& data) override {
    items[item] = data;
    return true;
  }
  bool Execute(const std::string&, const std::string& command) override {
    commands.push_back(command);
    return command != "fail";
  }
  void AdviseStop(const std::string&, const std::string& item) override { stopped.push_back(item); }
  void CopyData(uint64_t dw, const std::string& bytes) override { copies.emplace_back(dw, bytes); }

  std::map<std::string, std::string> items{{"Element0", "0=1,2"}};
  std::vector<std::string> commands;
  std::vector<std::string> stopped;
  std::vector<std::pair<uint64_t, std::string>> copies;
};

class IpcConversationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Register(dir.path(), "Dalvero")) << server.error();
    client.set_idle_hook([this] { server.Pump(0); });
  }
  // Pumps both ends until `done` or a bounded number of rounds.
  template <typename F>
  bool PumpUntil(F done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      server.Pump(1);
      client.Pump(1);
    }
    return done();
  }
  int RawConnect() {
    std::string error;
    int fd = ConnectSocket(SocketPath(dir.path(), "Dalvero"), &error);
    EXPECT_GE(fd, 0) << error;
    return fd;
  }
  // True once the server has dropped `fd` (the peer sees end of stream).
  bool ClosedByServer(int fd) {
    char c;
    for (int i = 0; i < 400; ++i) {
      server.Pump(1);
      ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
      if (n == 0) return true;
    }
    return false;
  }

  tebin::testing::TempDir dir;
  TestHandler handler;
  IpcServer server{&handler};
  IpcClient client;
};

TEST_F(IpcConversationTest, RequestPokeExecuteRoundTrip) {
  ASSERT_TRUE(client.Connect(dir.path(), "Dalvero", "Posizioni", 2000)) << client.error();
  std::string data;
  ASSERT_TRUE(client.Request("Element0", kFormatText, &data, 2000));
  EXPECT_EQ(data, "0=1,2");
  EXPECT_FALSE(client.Request("Nothing", kFormatText, &data, 2000));

  ASSERT_TRUE(client.Poke("Element1", kFormatText, std::string("a\0b", 3), 2000));
  EXPECT_EQ(handler.items["Element1"], std::string("a\0b", 3));
  ASSERT_TRUE(client.Request("Element1", kFormatText, &data, 2000));
  EXPECT_EQ(data, std::string("a\0b", 3));

  EXPECT_TRUE(client.Execute("[Open(\"x\")]", 2000));
  EXPECT_FALSE(client.Execute("fail", 2000));
  EXPECT_EQ(handler.commands, (std::vector<std::string>{"[Open(\"x\")]", "fail"}));
  EXPECT_TRUE(client.connected());
}

TEST_F(IpcConversationTest, RefusedTopicAndMissingServiceFail) {
  EXPECT_FALSE(client.Connect(dir.path(), "Dalvero", "Other", 2000));
  EXPECT_FALSE(client.connected());
  EXPECT_FALSE(client.Connect(dir.path(), "Nobody", "Posizioni", 2000));
  std::string data;
  EXPECT_FALSE(client.Request("Element0", kFormatText, &data, 100));
}

TEST_F(IpcConversationTest, AdviseLoopPushesUntilStopped) {
  ASSERT_TRUE(client.Connect(dir.path(), "Dalvero", "Posizioni", 2000));
  std::vector<std::string> got;
  client.set_advise_handler([&](const std::string& item, uint32_t format, const std::string& data) {
    EXPECT_EQ(format, kFormatText);
    got.push_back(item + ":" + data);
  });
  EXPECT_EQ(server.Advise("Posizioni", "Element2", "x"), 0);  // no loop yet
  ASSERT_TRUE(client.StartAdvise("Element2", kFormatText, 2000));
  EXPECT_EQ(server.Advise("Posizioni", "Element2", "2=5,6"), 1);
  EXPECT_EQ(server.Advise("Posizioni", "Element3", "3=5,6"), 0);
  EXPECT_EQ(server.Advise("Posizioni", "Element2", "2=7,8"), 1);
  ASSERT_TRUE(PumpUntil([&] { return got.size() == 2; }));
  EXPECT_EQ(got, (std::vector<std::string>{"Element2:2=5,6", "Element2:2=7,8"}));

  ASSERT_TRUE(client.StopAdvise("Element2", 2000));
  EXPECT_EQ(handler.stopped, std::vector<std::string>{"Element2"});
  EXPECT_FALSE(client.StopAdvise("Element2", 2000));  // no loop left
  EXPECT_EQ(server.Advise("Posizioni", "Element2", "again"), 0);
}

TEST_F(IpcConversationTest, ServerGoingAwayIsReportedToClient) {
  ASSERT_TRUE(client.Connect(dir.path(), "Dalvero", "Posizioni", 2000));
  bool gone = false;
  client.set_disconnect_handler([&] { gone = true; });
  server.Unregister();
  for (int i = 0; i < 400 && !gone; ++i) client.Pump(1);
  EXPECT_TRUE(gone);
  EXPECT_FALSE(client.connected());
}

TEST_F(IpcConversationTest, CopyDataIsDelivered) {
  std::string error;
  ASSERT_TRUE(SendCopyData(dir.path(), "Dalvero", 7, "START", &error)) << error;
  ASSERT_TRUE(SendCopyData(dir.path(), "Dalvero", 0, std::string("3=1,2\0", 6), &error)) << error;
  ASSERT_TRUE(PumpUntil([&] { return handler.copies.size() == 2; }));
  EXPECT_EQ(handler.copies[0], (std::pair<uint64_t, std::string>{7, "START"}));
  EXPECT_EQ(handler.copies[1].second, std::string("3=1,2\0", 6));
  EXPECT_FALSE(SendCopyData(dir.path(), "Nobody", 0, "x", &error));
}

TEST_F(IpcConversationTest, DamagedFramesCloseOnlyThatConnection) {
  ASSERT_TRUE(client.Connect(dir.path(), "Dalvero", "Posizioni", 2000));
  std::string huge_len, zero_len, bad_inner, bad_kind, reply_kind;
  PutFixed32(&huge_len, kMaxFrameBody + 1);
  PutFixed32(&zero_len, 0);
  {
    // Inner text length runs past the body.
    Frame f;
    f.kind = FrameKind::kRequest;
    f.text = "Element0";
    EncodeFrame(f, &bad_inner);
    EncodeFixed32(&bad_inner[4 + 1 + 4 + 4 + 8], 1000);
  }
  {
    Frame f;
    f.kind = FrameKind::kExecute;
    EncodeFrame(f, &bad_kind);
    bad_kind[4] = 99;
  }
  {
    Frame f;
    f.kind = FrameKind::kAck;  // a reply sent to the server
    EncodeFrame(f, &reply_kind);
  }
  for (const std::string& bytes : {huge_len, zero_len, bad_inner, bad_kind, reply_kind}) {
    SCOPED_TRACE(::testing::PrintToString(bytes.substr(0, 8)));
    int fd = RawConnect();
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    EXPECT_TRUE(ClosedByServer(fd));
    ::close(fd);
  }
  EXPECT_EQ(server.closed_errors().size(), 5u);
  // The well-behaved conversation goes on.
  std::string data;
  EXPECT_TRUE(client.Request("Element0", kFormatText, &data, 2000));
}

TEST_F(IpcConversationTest, OversizedOutgoingFrameIsRefused) {
  ASSERT_TRUE(client.Connect(dir.path(), "Dalvero", "Posizioni", 2000));
  EXPECT_FALSE(client.Poke("big", kFormatText, std::string(kMaxFrameBody, 'x'), 100));
  std::string error;
  EXPECT_FALSE(SendCopyData(dir.path(), "Dalvero", 0, std::string(kMaxFrameBody + 10, 'x'), &error));
}

TEST_F(IpcConversationTest, PeerThatNeverReadsIsDropped) {
  ASSERT_TRUE(client.Connect(dir.path(), "Dalvero", "Posizioni", 2000));
  ASSERT_TRUE(client.StartAdvise("Element0", kFormatText, 2000));
  const std::string block(kMaxFrameBody - 64, 'p');
  int pushes = 0;
  while (pushes < 100 && server.Advise("Posizioni", "Element0", block) == 1) ++pushes;
  EXPECT_LT(pushes, 100);
  server.Pump(0);
  EXPECT_EQ(server.connection_count(), 0u);
}

TEST(IpcFrameTest, PartialFramesWaitAndWholeOnesDecode) {
  Frame f;
  f.kind = FrameKind::kAdviseData;
  f.id = 9;
  f.format = 1;
  f.number = 0x1122334455667788ull;
  f.text = "Element1";
  f.payload = "1=2,3";
  std::string wire;
  ASSERT_TRUE(EncodeFrame(f, &wire));
  ASSERT_TRUE(EncodeFrame(f, &wire));
  const size_t one = wire.size() / 2;
  std::string buf = wire.substr(0, one - 1);
  Frame out;
  EXPECT_EQ(TakeFrame(&buf, &out), FrameStatus::kNeedMore);
  buf = wire;
  ASSERT_EQ(TakeFrame(&buf, &out), FrameStatus::kFrame);
  EXPECT_EQ(out.kind, f.kind);
  EXPECT_EQ(out.id, 9u);
  EXPECT_EQ(out.number, f.number);
  EXPECT_EQ(out.text, f.text);
  EXPECT_EQ(out.payload, f.payload);
  EXPECT_EQ(buf.size(), one);
  EXPECT_EQ(TakeFrame(&buf, &out), FrameStatus::kFrame);
  EXPECT_TRUE(buf.empty());
}

TEST(IpcNameTest, NamesThatCouldLeaveTheFolderAreRefused) {
  tebin::testing::TempDir dir;
  TestHandler handler;
  IpcServer server(&handler);
  IpcClient client;
  std::string error;
  for (const std::string& name :
       {std::string("a/b"), std::string("../x"), std::string(".."), std::string("a\\b"), std::string(),
        std::string(kMaxServiceName + 1, 'n'), std::string("a\nb"), std::string("a\0b", 3)}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ValidServiceName(name));
    EXPECT_EQ(SocketPath(dir.path(), name), "");
    EXPECT_FALSE(server.Register(dir.path(), name));
    EXPECT_FALSE(client.Connect(dir.path(), name, "Posizioni", 100));
    EXPECT_FALSE(SendCopyData(dir.path(), name, 0, "x", &error));
  }
  EXPECT_TRUE(ValidServiceName("Dalvero 2.0"));
  EXPECT_EQ(SocketPath("/run/user/1", "Dalvero"), "/run/user/1/Dalvero.sock");
}

TEST(IpcNameTest, SecondServerOfOneNameIsRefusedAndStaleFileReplaced) {
  tebin::testing::TempDir dir;
  TestHandler handler;
  {
    IpcServer first(&handler);
    ASSERT_TRUE(first.Register(dir.path(), "Svc"));
    IpcServer second(&handler);
    EXPECT_FALSE(second.Register(dir.path(), "Svc"));
  }
  // A file left behind by a server that did not unregister.
  tebin::testing::WriteFile(dir.File("Svc.sock"), "stale");
  IpcServer third(&handler);
  EXPECT_TRUE(third.Register(dir.path(), "Svc")) << third.error();
}

// Programs registering one name at the same moment, as programs started
// together do: one holds the name, the others are told it is taken.
TEST(IpcNameTest, ServersRegisteringTogetherLeaveOneRegistered) {
  constexpr int kServers = 8;
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    tebin::testing::TempDir dir;
    int go[2], tried[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(tried), 0);
    std::vector<pid_t> children;
    for (int n = 0; n < kServers; ++n) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(go[1]);
        ::close(tried[0]);
        char c = 0;
        if (::read(go[0], &c, 1) != 0) ::_exit(3);
        TestHandler handler;
        IpcServer server(&handler);
        const bool registered = server.Register(dir.path(), "Svc");
        const char said = registered ? 'R' : '-';
        if (::write(tried[1], &said, 1) != 1) ::_exit(3);
        // A registered server stays until every one has tried: the parent
        // ends it then.
        if (registered) ::pause();
        ::_exit(1);
      }
      children.push_back(child);
    }
    ::close(go[0]);
    ::close(tried[1]);
    ::close(go[1]);  // all at once
    int registered = 0;
    for (int n = 0; n < kServers; ++n) {
      char said = 0;
      ASSERT_EQ(::read(tried[0], &said, 1), 1);
      registered += said == 'R';
    }
    ::close(tried[0]);
    for (pid_t child : children) {
      ::kill(child, SIGTERM);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    EXPECT_EQ(registered, 1) << "round " << round;
  }
}

}  // namespace
}  // namespace tebin::ipc
