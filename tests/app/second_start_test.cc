// Two starts of the program on one map set: the later start hands its set
// to the program already running, and a set whose network another program
// holds is not opened a second time for changes (each would save its own
// view of the network's tables over the other's). The programs are the
// build's own, started as a person starts them; where the second start must
// show what it says, it runs here, in the test's process.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QElapsedTimer>
#include <QTimer>

#include <QTest>

#include "app/frame_fleet_topic.h"
#include "app/service_claim.h"
#include "app/shell_open.h"
#include "catalog/server/catalog_server.h"
#include "tebin/core/folder_lock.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/ipc/client.h"
#include "tebin/ipc/program.h"
#include "tebin/ipc/socket_dir.h"
#include "tests/app/app_fixture.h"

namespace tebin {
namespace {

// A start-up on a loaded machine under the sanitizers can take this long.
constexpr int kLimitMs = 120000;

// A program of the build; killed with the test when it still runs.
class Program {
 public:
  explicit Program(const std::vector<std::string>& args) {
    std::vector<std::string> argv{TEBIN_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string error;
    EXPECT_EQ(ipc::StartProgram(argv, nullptr, &child_, &error), ipc::StartResult::kStarted) << error;
  }
  ~Program() {
    if (Running()) Signal(SIGKILL);
    child_.Wait(kLimitMs);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Running() { return child_.pid() > 0 && !child_.Poll(); }
  pid_t pid() const { return child_.pid(); }
  void Signal(int signal) { ::kill(child_.pid(), signal); }
  // The exit code once it has ended, -1 when it is still running.
  int Ended() { return child_.Wait(kLimitMs) ? child_.exit_code() : -1; }

 private:
  ipc::ChildProcess child_;
};

// The socket inodes a process has open.
std::set<std::string> SocketsOf(pid_t pid) {
  std::set<std::string> sockets;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
    if (!ec && target.rfind("socket:", 0) == 0) sockets.insert(target);
  }
  return sockets;
}

// Fills the queue of connections not yet taken of each service's holder,
// as a later program's claims retried every few seconds for a minute do;
// closed when it goes.
class FilledQueues {
 public:
  explicit FilledQueues(const std::vector<std::string>& sockets) {
    for (const std::string& path : sockets) {
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::memcpy(addr.sun_path, path.c_str(), std::min(path.size() + 1, sizeof addr.sun_path));
      for (int n = 0; n < 64; ++n) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
          full_ += errno == EAGAIN;
          ::close(fd);
          break;
        }
        fds_.push_back(fd);
      }
    }
  }
  ~FilledQueues() {
    for (int fd : fds_) ::close(fd);
  }
  FilledQueues(const FilledQueues&) = delete;
  FilledQueues& operator=(const FilledQueues&) = delete;
  // How many of the queues are full.
  int full() const { return full_; }

 private:
  std::vector<int> fds_;
  int full_ = 0;
};

// Gives this thread, and the programs it starts, an empty /run of their
// own, as a login's runtime folders live under /run/user: the machine's
// own is left alone. Back to the machine's when it goes.
class OwnRun {
 public:
  OwnRun() : saved_(::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC)) {
    made_ = saved_ >= 0 && ::unshare(CLONE_NEWNS) == 0 &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            ::mount("tebin-test", "/run", "tmpfs", 0, "mode=0755,size=4m") == 0 && ::mkdir("/run/user", 0755) == 0;
  }
  ~OwnRun() {
    if (saved_ < 0) return;
    ::setns(saved_, CLONE_NEWNS);
    ::close(saved_);
  }
  OwnRun(const OwnRun&) = delete;
  OwnRun& operator=(const OwnRun&) = delete;
  bool made() const { return made_; }

 private:
  int saved_;
  bool made_ = false;
};

// Another program's service of the display's starts, answered from a
// thread of its own as a program beside this one answers: it takes every
// set handed over, or refuses every one.
class OtherProgram : public ipc::ServiceHandler {
 public:
  explicit OtherProgram(bool takes_sets) : takes_sets_(takes_sets) {}
  ~OtherProgram() override { End(); }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  bool Serve(const std::string& folder) {
    if (!server_.Register(folder, ShellOpenServer::kService)) return false;
    answering_ = std::thread([this] {
      while (!ending_) server_.Pump(10);
    });
    return true;
  }
  void End() {
    ending_ = true;
    if (answering_.joinable()) answering_.join();
    server_.Unregister();
  }
  // The commands it was given.
  std::vector<std::string> commands() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }

  bool Execute(const std::string&, const std::string& command) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    commands_.push_back(command);
    return takes_sets_;
  }

 private:
  const bool takes_sets_;
  ipc::IpcServer server_{this};
  std::thread answering_;
  std::atomic<bool> ending_ = false;
  std::mutex mutex_;
  std::vector<std::string> commands_;
};

class SecondStartTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    // The conversations of these programs and of no others.
    ::chmod(runtime_.path().c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The display of the programs is the one DISPLAY names, where a test
    // sets one.
    unsetenv("WAYLAND_DISPLAY");
    // No notices or tutorial hints at start-up.
    std::filesystem::create_directories(profile_dir_.path() + "tebin");
    testing::WriteFile(profile_dir_.path() + "tebin/tebin.ini",
                       "[Records]\r\nDisplayFirstMessage=0\r\n[QUADRELLA]\r\nDisplayMsg=0\r\n"
                       "[TUTORIAL]\r\nTutorialMode=0\r\n");
    ktr_ = CopySample("monaco");
  }
  void TearDown() override {
    unsetenv("XDG_RUNTIME_DIR");
    Restore("DISPLAY", display_);
    Restore("WAYLAND_DISPLAY", wayland_display_);
  }
  static std::optional<std::string> Saved(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }

  // The sockets of this display's programs.
  static std::string Sockets() {
    std::string error;
    return ipc::DefaultSocketFolder(&error);
  }
  // A program answers the catalog topic only while it has a map set open.
  bool SomeProgramHasTheSetOpen() {
    ipc::IpcClient client;
    return client.Connect(Sockets(), CatalogServer::kService, CatalogServer::kCatalogTopic, 2000);
  }
  bool SomeProgramTakesSets() {
    ipc::IpcClient client;
    return client.Connect(Sockets(), std::string(ShellOpenServer::kService), ShellOpenServer::kTopic, 2000);
  }
  static bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kLimitMs); }
  // Some program, this one included, has the network of the set at `ktr`.
  static bool NetworkHeld(const std::string& ktr) {
    FolderLock probe;
    return probe.Lock(FolderOf(ktr) + "rete") == FolderLock::Result::kHeld;
  }
  // Dates the display's start socket as made long ago: a start then waits
  // only the usual hand-over time for a program that does not answer, not
  // the longer grace a program that has just started gets.
  static void AgeStartSocket() {
    const std::string socket = ipc::SocketPath(Sockets(), std::string(ShellOpenServer::kService));
    const timespec long_ago[2] = {{::time(nullptr) - 2 * kStartingProgramSeconds, 0},
                                  {::time(nullptr) - 2 * kStartingProgramSeconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, socket.c_str(), long_ago, AT_SYMLINK_NOFOLLOW), 0) << std::strerror(errno);
  }
  // The process that serves `service` on this display (by default, its
  // starts), or -1: a program this test did not start itself, such as one
  // a program started.
  static pid_t ServingProgram(const std::string& service = std::string(ShellOpenServer::kService)) {
    std::string error;
    const int fd = ipc::ConnectSocket(ipc::SocketPath(Sockets(), service), &error);
    if (fd < 0) return -1;
    ucred cred{};
    socklen_t len = sizeof cred;
    const bool got = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0;
    ::close(fd);
    return got ? cred.pid : -1;
  }

  testing::TempDir runtime_;
  std::optional<std::string> display_ = Saved("DISPLAY");
  std::optional<std::string> wayland_display_ = Saved("WAYLAND_DISPLAY");
  std::string ktr_;
};

TEST_F(SecondStartTest, ASecondStartHandsItsSetToTheRunningProgramAndEnds) {
  Program first({});
  ASSERT_TRUE(WaitFor([&] { return SomeProgramTakesSets(); }));
  EXPECT_FALSE(SomeProgramHasTheSetOpen());

  Program second({ktr_});
  EXPECT_EQ(second.Ended(), 0);
  EXPECT_TRUE(WaitFor([&] { return SomeProgramHasTheSetOpen(); })) << "the running program did not open it";
  // Given a set it holds already, it brings its window to the front; the
  // start ends all the same.
  Program again({ktr_});
  EXPECT_EQ(again.Ended(), 0);
  EXPECT_TRUE(first.Running());

  // What guards the set dies with its program: the next start opens it.
  first.Signal(SIGKILL);
  ASSERT_NE(first.Ended(), -1);
  Program next({ktr_});
  EXPECT_TRUE(WaitFor([&] { return SomeProgramHasTheSetOpen(); })) << "the set stayed held";
  EXPECT_TRUE(next.Running());
}

// A set the running program shows as an icon, handed over by a second
// start, comes back in front of the other set's window.
TEST_F(SecondStartTest, ASecondStartBringsItsSetBackFromAnIcon) {
  StartApp();
  CKestrinDoc* doc = OpenSettled(ktr_);
  ASSERT_NE(doc, nullptr);
  CMainFrame& frame = *app_->main_window();
  ChildFrame* icon = frame.ActiveChild();
  icon->showMinimized();
  // The other set at normal size: one filling the workspace would make the
  // window activated after it fill it too.
  const std::string vaduz = CopySample("liechtenstein");
  WriteProfileString(vaduz, "Records", "StateWindow", "5, 40, 40,700,600");
  ASSERT_NE(OpenSettled(vaduz), nullptr);
  ASSERT_NE(frame.ActiveChild(), icon);
  ASSERT_FALSE(frame.ActiveChild()->isMaximized());
  ASSERT_TRUE(icon->isMinimized());

  Program second({ktr_});
  ASSERT_TRUE(WaitFor([&] { return !second.Running(); }));
  EXPECT_EQ(second.Ended(), 0);
  EXPECT_TRUE(WaitFor([&] { return frame.ActiveChild() == icon; }));
  EXPECT_FALSE(icon->isMinimized());
  EXPECT_TRUE(icon->isMaximized());
  EXPECT_TRUE(icon->view()->isVisible());
}

TEST_F(SecondStartTest, ASetHeldByAProgramThatDoesNotAnswerIsRefusedUntilThatProgramEnds) {
  Program first({ktr_});
  ASSERT_TRUE(WaitFor([&] { return SomeProgramHasTheSetOpen(); }));
  first.Signal(SIGSTOP);
  ASSERT_NO_FATAL_FAILURE(AgeStartSocket());
  const std::string set_before = testing::ReadFile(ktr_);

  // The second start: nobody takes the set, so it opens it itself.
  EXPECT_FALSE(HandOverToRunningProgram(ktr_));
  StartApp();
  const size_t first_box = hooks_.boxes().size();
  EXPECT_EQ(app_->OpenDocumentFile(ktr_), nullptr);
  ASSERT_EQ(hooks_.boxes().size(), first_box + 1);
  EXPECT_EQ(hooks_.boxes()[first_box].text, "Cartina o rete stradale gi\xe0 aperta!\n" + ktr_);
  EXPECT_TRUE(app_->doc_templates().front()->documents().empty());
  EXPECT_EQ(testing::ReadFile(ktr_), set_before);

  first.Signal(SIGKILL);
  ASSERT_NE(first.Ended(), -1);
  CKestrinDoc* doc = OpenSettled(ktr_);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->network_open());

  // The program that held the services is gone: this one serves them from
  // now on, later starts' sets, catalog clients and suppliers alike, as one
  // display has one program.
  const std::string other = CopySample("liechtenstein");
  for (const std::string& service :
       {std::string(ShellOpenServer::kService), std::string(CatalogServer::kService), std::string(FrameFleetTopic::kCopyDataService)})
    EXPECT_TRUE(WaitFor([&] { return ServingProgram(service) == ::getpid(); })) << "this program never took " << service;
  Program third({other});
  ASSERT_TRUE(WaitFor([&] { return !third.Running(); })) << "the later start opened its set itself";
  EXPECT_EQ(third.Ended(), 0);
  EXPECT_TRUE(WaitFor([&] { return app_->doc_templates().front()->documents().size() == 2; }));
}

// Starts made at the same moment with no program running leave one program,
// with every set they were given open.
TEST_F(SecondStartTest, StartsMadeTogetherLeaveOneProgramWithAllTheirSets) {
  const std::string other = CopySample("liechtenstein");
  const std::vector<std::vector<std::string>> cases = {{ktr_, ktr_, ktr_}, {ktr_, other}};
  for (const auto& sets : cases) {
    SCOPED_TRACE(sets.size());
    std::vector<std::unique_ptr<Program>> starts;
    for (const std::string& set : sets) starts.push_back(std::make_unique<Program>(std::vector<std::string>{set}));
    auto running = [&] {
      return std::count_if(starts.begin(), starts.end(), [](const auto& p) { return p->Running(); });
    };
    ASSERT_TRUE(WaitFor([&] { return running() == 1; })) << running() << " programs are left";
    for (auto& start : starts) {
      if (!start->Running()) {
        EXPECT_EQ(start->Ended(), 0);
      }
    }
    for (const std::string& set : sets)
      EXPECT_TRUE(WaitFor([&] { return NetworkHeld(set); })) << set << " did not open";
    for (auto& start : starts)
      if (start->Running()) start->Signal(SIGKILL);
  }
}

// Each display has its own program, and each program serves its display's
// later starts, catalog clients and suppliers, never the other display's.
TEST_F(SecondStartTest, EachDisplaysProgramServesItsOwnDisplay) {
  const std::string other = CopySample("liechtenstein");
  const std::vector<std::pair<std::string, std::string>> displays = {{":71", ktr_}, {":72", other}};
  std::vector<std::unique_ptr<Program>> programs;
  for (const auto& [display, set] : displays) {
    setenv("DISPLAY", display.c_str(), 1);
    programs.push_back(std::make_unique<Program>(std::vector<std::string>{set}));
    EXPECT_TRUE(WaitFor([&] { return NetworkHeld(set); })) << set << " did not open";
  }
  for (size_t i = 0; i < displays.size(); ++i) {
    setenv("DISPLAY", displays[i].first.c_str(), 1);
    for (const std::string& service : {std::string(ShellOpenServer::kService), std::string(CatalogServer::kService),
                                      std::string(FrameFleetTopic::kCopyDataService)}) {
      pid_t serving = -1;
      EXPECT_TRUE(WaitFor([&] { return (serving = ServingProgram(service)) > 0; }))
          << displays[i].first << " has no " << service;
      EXPECT_EQ(serving, programs[i]->pid()) << service << " of " << displays[i].first;
    }
  }
}

// A display is one display however DISPLAY spells it: a start that names
// it with its screen number, the local host or protocol, or leading zeros
// hands its set to the program of the display.
TEST_F(SecondStartTest, AStartHandsItsSetOverHoweverItSpellsTheDisplay) {
  setenv("DISPLAY", ":21", 1);
  Program first({});
  ASSERT_TRUE(WaitFor([&] { return SomeProgramTakesSets(); }));
  for (const char* spelling : {":21.0", "unix:21", "unix:21.0", ":021", "unix/:21"}) {
    SCOPED_TRACE(spelling);
    setenv("DISPLAY", spelling, 1);
    Program start({ktr_});
    EXPECT_EQ(start.Ended(), 0) << "the start ran a program of its own";
    EXPECT_EQ(ServingProgram(), first.pid());
  }
  setenv("DISPLAY", ":21", 1);
  EXPECT_TRUE(WaitFor([&] { return SomeProgramHasTheSetOpen(); })) << "the program of :21 did not open the set";
}

// A shell whose XDG_RUNTIME_DIR is unset meets the program started with it
// set to the login's runtime folder: one program for both.
TEST_F(SecondStartTest, AStartWithoutARuntimeFolderNamedMeetsTheProgramOfTheLoginsFolder) {
  OwnRun run;
  ASSERT_TRUE(run.made()) << std::strerror(errno);
  const std::string login = "/run/user/" + std::to_string(::getuid());
  ASSERT_EQ(::mkdir(login.c_str(), 0700), 0);
  setenv("DISPLAY", ":22", 1);
  setenv("XDG_RUNTIME_DIR", login.c_str(), 1);
  Program first({});
  ASSERT_TRUE(WaitFor([&] { return SomeProgramTakesSets(); }));

  unsetenv("XDG_RUNTIME_DIR");
  Program start({ktr_});
  EXPECT_EQ(start.Ended(), 0) << "the start ran a program of its own";
  EXPECT_TRUE(WaitFor([&] { return NetworkHeld(ktr_); }));
  EXPECT_EQ(ServingProgram(), first.pid());
}

// A program stopped while it holds the display's services (Ctrl+Z, a
// debugger), the queues of its services filled by a minute of a later
// program's claims: it holds them still, and holds up nobody. A later
// program's window goes on, a third start opens its set itself; the stopped
// program continued keeps them, ended leaves them to the others.
TEST_F(SecondStartTest, AStoppedProgramHoldsItsServicesAndHoldsUpNoStart) {
  setenv("DISPLAY", ":23", 1);
  Program holder({ktr_});
  ASSERT_TRUE(WaitFor([&] { return SomeProgramHasTheSetOpen(); }));
  const std::vector<std::string> services = {ShellOpenServer::kService, CatalogServer::kService,
                                             FrameFleetTopic::kCopyDataService};
  for (const std::string& service : services)
    ASSERT_TRUE(WaitFor([&] { return ServingProgram(service) == holder.pid(); })) << service;
  holder.Signal(SIGSTOP);
  ASSERT_NO_FATAL_FAILURE(AgeStartSocket());
  std::vector<std::string> sockets;
  for (const std::string& service : services) sockets.push_back(ipc::SocketPath(Sockets(), service));
  FilledQueues filled(sockets);
  ASSERT_EQ(filled.full(), 3);
  // Should this program wait on the holder, the holder is ended at last.
  std::atomic<bool> done{false};
  std::thread last_resort([&] {
    for (int i = 0; i < 900 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!done) holder.Signal(SIGKILL);
  });

  // This program's window, started now, stays responsive while its claims
  // retry.
  QElapsedTimer clock;
  clock.start();
  StartApp();
  EXPECT_LT(clock.elapsed(), 20000) << "the start waited on the stopped program";
  QTimer tick;
  qint64 longest_gap = 0, last_tick = clock.elapsed();
  QObject::connect(&tick, &QTimer::timeout, [&] {
    longest_gap = std::max(longest_gap, clock.elapsed() - last_tick);
    last_tick = clock.elapsed();
  });
  tick.start(20);
  QTest::qWait(3 * kServiceClaimRetryMs);
  EXPECT_LT(longest_gap, 1500) << "the window waited while its claims retried";

  // A third start: the holder takes no set, so it opens its own.
  const std::string other = CopySample("liechtenstein");
  Program third({other});
  EXPECT_TRUE(WaitFor([&] { return NetworkHeld(other); })) << "the third start never opened its set";
  EXPECT_TRUE(third.Running());
  EXPECT_LT(longest_gap, 1500) << "the window waited while the third start claimed";
  tick.stop();

  // Continued, it holds them still.
  holder.Signal(SIGCONT);
  QTest::qWait(2 * kServiceClaimRetryMs);
  for (const std::string& service : services) EXPECT_EQ(ServingProgram(service), holder.pid()) << service;
  // Ended, the others take them, one program each.
  holder.Signal(SIGKILL);
  ASSERT_NE(holder.Ended(), -1);
  for (const std::string& service : services) {
    pid_t serving = -1;
    EXPECT_TRUE(WaitFor([&] {
      serving = ServingProgram(service);
      return serving == ::getpid() || serving == third.pid();
    })) << "nobody took " << service << " (" << serving << ")";
  }
  done = true;
  last_resort.join();
}

// A set handed over while the program asks whether to close waits for the
// close to settle: the close cancelled, it opens here; the program ended, it
// opens in a fresh program, also when it is the set the program had open.
// One program of the display has it in every outcome.
TEST_F(SecondStartTest, AStartWhileTheProgramClosesWaitsForTheCloseToSettle) {
  CKestrinDoc* doc = OpenSettled(ktr_);
  ASSERT_NE(doc, nullptr);
  app_->set_program_file(TEBIN_PROGRAM);
  const std::string other = CopySample("liechtenstein");
  // Closes the program with `set` started while the save question is up,
  // answered `answer`; whether the start ended, handing its set over.
  auto start_while_asked = [&](const std::string& set, int answer) {
    std::unique_ptr<Program> start;
    bool handed_over = false;
    hooks_.WhileBoxIsUp([&] {
      if (start) return;
      start = std::make_unique<Program>(std::vector<std::string>{set});
      handed_over = WaitFor([&] { return !start->Running(); }) && start->Ended() == 0;
    });
    hooks_.QueueAnswer(answer);
    doc->SetModifiedFlag(true);
    app_->main_window()->close();
    hooks_.WhileBoxIsUp(nullptr);
    EXPECT_NE(start, nullptr) << "no question was asked";
    if (start && start->Running()) start->Signal(SIGKILL);
    return handed_over;
  };

  // Annulla: the program stays and opens the set.
  EXPECT_TRUE(start_while_asked(other, IDCANCEL)) << "the start did not wait for the close";
  ASSERT_TRUE(app_->main_window()->isVisible());
  EXPECT_TRUE(WaitFor([&] { return app_->doc_templates().front()->documents().size() == 2; }));
  // The set open here comes forward.
  ASSERT_NE(app_->main_window()->ActiveChild()->document(), doc);
  EXPECT_TRUE(start_while_asked(ktr_, IDCANCEL));
  EXPECT_TRUE(WaitFor([&] { return app_->main_window()->ActiveChild()->document() == doc; }));
  EXPECT_EQ(app_->doc_templates().front()->documents().size(), 2u) << "a set open here was opened again";

  // No: the program ends and gives the set it had open to a fresh program.
  hooks_.QueueAnswer(IDNO);  // the other set asks too
  EXPECT_TRUE(start_while_asked(ktr_, IDNO));
  ASSERT_FALSE(app_->main_window()->isVisible());
  app_->PassOnHandedOver();  // as the program does once its loop has ended
  EXPECT_TRUE(WaitFor([&] { return ServingProgram() > 0 && ServingProgram() != ::getpid(); }))
      << "no fresh program took the set";
  EXPECT_TRUE(WaitFor([&] { return NetworkHeld(ktr_); })) << "the set is open nowhere";
  for (const auto& box : hooks_.boxes()) EXPECT_EQ(box.text.find("aperta"), std::string::npos) << box.text;
  if (const pid_t fresh = ServingProgram(); fresh > 0) ::kill(fresh, SIGKILL);
}

// A registration that `other` wins the first time, as a start made at the
// same moment does.
RegisterShellOpen FirstRegisteredBy(OtherProgram* other) {
  return [other, first = true](ShellOpenServer* start, const std::string& folder) mutable {
    if (std::exchange(first, false)) {
      EXPECT_TRUE(other->Serve(folder));
    }
    return start->Register(folder);
  };
}

// A start that finds no program on the display, then loses the service to
// a start made at the same moment, hands its set to that one in the next
// round instead of opening it beside it.
TEST_F(SecondStartTest, AStartThatLosesTheServiceToAnotherHandsItsSetToTheWinner) {
  OtherProgram winner(true);
  ShellOpenServer server([](const std::string&) {});
  EXPECT_EQ(ClaimDisplay(&server, ktr_, runtime_.path(), FirstRegisteredBy(&winner)), StartRole::kHandedOver);
  EXPECT_EQ(winner.commands(), std::vector<std::string>{"[open(\"" + ktr_ + "\")]"});
  EXPECT_FALSE(server.registered());
}

// A start that loses the service and is then refused its set, or that
// loses it round after round to programs gone again by its next offer,
// runs on its own: it opens its set in a window of its own, neither
// serving nor waiting on.
TEST_F(SecondStartTest, AStartThatCannotHandItsSetOverRunsOnItsOwn) {
  {
    SCOPED_TRACE("refused");
    OtherProgram refuses(false);
    ShellOpenServer server([](const std::string&) {});
    EXPECT_EQ(ClaimDisplay(&server, ktr_, runtime_.path(), FirstRegisteredBy(&refuses)), StartRole::kAlone);
    EXPECT_EQ(refuses.commands().size(), 1u) << "the set was never offered to the winner";
    EXPECT_FALSE(server.registered());
  }
  {
    SCOPED_TRACE("gone by each offer");
    ShellOpenServer server([](const std::string&) {});
    int registrations = 0;
    const auto others_first = [&](ShellOpenServer* start, const std::string& folder) {
      ++registrations;
      OtherProgram passing(true);
      EXPECT_TRUE(passing.Serve(folder));
      return start->Register(folder);
    };
    EXPECT_EQ(ClaimDisplay(&server, ktr_, runtime_.path(), others_first), StartRole::kAlone);
    EXPECT_GT(registrations, 1) << "the claim was not tried again";
    EXPECT_FALSE(server.registered());
  }
}

// A program that started while another held the service takes it over
// within a few of its retries once that one is gone, and then takes the
// sets of later starts.
TEST_F(SecondStartTest, AClaimTakesTheServiceOnceItsHolderIsGone) {
  auto holder = std::make_unique<OtherProgram>(true);
  ASSERT_TRUE(holder->Serve(runtime_.path()));
  std::vector<std::string> opened;
  ShellOpenServer server([&opened](const std::string& path) { opened.push_back(path); });
  const ServiceClaim claim([&] { return server.Register(runtime_.path()); });
  EXPECT_FALSE(server.registered());
  holder.reset();
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.registered(); }, 3 * kServiceClaimRetryMs))
      << "the claim was not tried again";
  std::future<bool> handed =
      std::async(std::launch::async, [&] { return HandOverToRunningProgram(ktr_, runtime_.path()); });
  EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }, 3 * kHandOverTimeoutMs));
  EXPECT_TRUE(handed.get());
  EXPECT_EQ(opened, std::vector<std::string>{ktr_});
}

// A set taken just before the program gives the service up, its open not
// yet run by the event loop, is given up with the service instead of lost
// with it (the program then passes it on as it ends).
TEST_F(SecondStartTest, ASetTakenBeforeTheLoopRunsItsOpenIsGivenUpWithTheService) {
  std::vector<std::string> opened;
  ShellOpenServer server([&opened](const std::string& path) { opened.push_back(path); });
  ASSERT_TRUE(server.Register(runtime_.path()));
  const std::string command = "[open(\"" + ktr_ + "\")]";
  ASSERT_TRUE(server.Execute(ShellOpenServer::kTopic, command));
  EXPECT_EQ(server.TakeUndelivered(), std::vector<std::string>{ktr_});
  // The open was posted to the loop: running what it holds runs it.
  testing::Settle();
  EXPECT_TRUE(opened.empty()) << "given up, and opened all the same";

  // Left to the loop, it is opened and waits no more.
  ASSERT_TRUE(server.Execute(ShellOpenServer::kTopic, command));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }));
  EXPECT_EQ(opened, std::vector<std::string>{ktr_});
  EXPECT_TRUE(server.TakeUndelivered().empty());
}

// A set taken while a box was up, the program then ended from outside,
// opens in a fresh program instead of vanishing with it.
TEST_F(SecondStartTest, ASetTakenByAProgramThatThenEndsOpensInAFreshProgram) {
  // The first program's start shows a box and waits on it.
  const std::string not_a_set = sets_.path() + "notes.txt";
  testing::WriteFile(not_a_set, "not a map set\r\n");
  Program first({not_a_set});
  ASSERT_TRUE(WaitFor([&] { return SomeProgramTakesSets(); }));
  ASSERT_TRUE(HandOverToRunningProgram(ktr_, Sockets()));
  const std::set<std::string> first_sockets = SocketsOf(first.pid());
  ASSERT_FALSE(first_sockets.empty());
  first.Signal(SIGTERM);
  EXPECT_EQ(first.Ended(), 0);

  EXPECT_TRUE(WaitFor([&] { return NetworkHeld(ktr_); })) << "the set taken was lost";
  const pid_t fresh = ServingProgram();
  ASSERT_GT(fresh, 0);
  // The program it started has none of its sockets: its signals' socket
  // pair among them would keep it from learning of its own.
  for (const std::string& socket : SocketsOf(fresh))
    EXPECT_EQ(first_sockets.count(socket), 0u) << socket << " was inherited";
  ::kill(fresh, SIGKILL);
}

// A set reached through a symbolic link is the set already open: it comes
// forward, through Cartine > Apri and through a later start alike.
TEST_F(SecondStartTest, ASetReachedThroughALinkIsTheSetAlreadyOpen) {
  CKestrinDoc* doc = OpenSettled(ktr_);
  ASSERT_NE(doc, nullptr);
  const std::string link = sets_.path() + "link";
  std::filesystem::create_directory_symlink(FolderOf(ktr_), link);
  const std::string linked = link + "/" + FileNameOf(ktr_);
  const size_t boxes = hooks_.boxes().size();

  EXPECT_EQ(app_->OpenDocumentFile(linked), doc);
  {
    Program start({linked});
    ASSERT_TRUE(WaitFor([&] { return !start.Running(); }));
    EXPECT_EQ(start.Ended(), 0);
  }
  testing::Settle();
  EXPECT_EQ(app_->doc_templates().front()->documents().size(), 1u);
  EXPECT_EQ(hooks_.boxes().size(), boxes) << hooks_.boxes().back().text;
}

}  // namespace
}  // namespace tebin
