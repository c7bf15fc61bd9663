#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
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

// A program stopped (Ctrl+Z, a debugger) while it holds a name takes no
// connections; each probe of a later program stays queued at it until its
// queue is full. It still holds the name, and nobody waits on it: neither a
// program registering the name (which holds the folder's lock meanwhile)
// nor a client, past its time-out.
TEST(IpcNameTest, AStoppedHolderHoldsItsNameAndHoldsUpNobody) {
  tebin::testing::TempDir dir;
  int registered[2];
  ASSERT_EQ(::pipe(registered), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    TestHandler handler;
    IpcServer server(&handler);
    const char said = server.Register(dir.path(), "Svc") ? 'R' : '-';
    if (::write(registered[1], &said, 1) != 1) ::_exit(3);
    ::raise(SIGSTOP);
    for (;;) ::pause();  // continued, it still takes no connection
  }
  ::close(registered[1]);
  char said = 0;
  ASSERT_EQ(::read(registered[0], &said, 1), 1);
  ::close(registered[0]);
  ASSERT_EQ(said, 'R');
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, WUNTRACED), holder);
  ASSERT_TRUE(WIFSTOPPED(status));

  // The probes of a program that retried for a while fill the holder's queue.
  const std::string path = SocketPath(dir.path(), "Svc");
  std::vector<int> queued;
  for (int n = 0; n < 64; ++n) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      break;
    }
    queued.push_back(fd);
  }
  ASSERT_LT(queued.size(), 64u) << "the holder's queue never filled";

  struct Outcome {
    bool registered;
    bool taken;
    bool client_connected;
    int64_t client_ms;
  };
  auto later_program = [&dir] {
    TestHandler handler;
    IpcServer server(&handler);
    Outcome o;
    o.registered = server.Register(dir.path(), "Svc");
    o.taken = server.taken();
    IpcClient client;
    const auto start = std::chrono::steady_clock::now();
    o.client_connected = client.Connect(dir.path(), "Svc", "Posizioni", 300);
    o.client_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    return o;
  };
  for (const char* when : {"stopped", "continued"}) {
    SCOPED_TRACE(when);
    if (std::string(when) == "continued") ::kill(holder, SIGCONT);
    std::future<Outcome> tried = std::async(std::launch::async, later_program);
    const bool done = tried.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(done) << "a later program waits on the holder";
    if (!done) ::kill(holder, SIGKILL);  // lets it go
    const Outcome o = tried.get();
    EXPECT_FALSE(o.registered);
    EXPECT_TRUE(o.taken);
    EXPECT_FALSE(o.client_connected);
    EXPECT_LT(o.client_ms, 5000);
    if (!done) break;
  }

  // Gone, it holds nothing.
  ::kill(holder, SIGKILL);
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  for (int fd : queued) ::close(fd);
  TestHandler handler;
  IpcServer next(&handler);
  EXPECT_TRUE(next.Register(dir.path(), "Svc")) << next.error();
}

}  // namespace
}  // namespace tebin::ipc
