// A set whose network another program reaches for while this one opens the
// set, as when two programs start together on one set: the program that
// checked the network first keeps it from its check until the network holds
// it, and a network found held all the same when it opens takes the whole
// set down with it, maps and all, as the check does. Otherwise one program
// is left with the maps alone and both write the set's file on close. The
// other program is a real process that takes the network folder's lock at
// the moment this one has opened the maps and not yet the network, the
// moment the status bar says the network is being activated.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "tebin/core/paths.h"
#include "tebin/ipc/program.h"
#include "tebin/res/string_ids.h"
#include "tests/app/app_fixture.h"

namespace tebin {
namespace {

// A start on a loaded machine under the sanitizers can take this long.
constexpr auto kLimit = std::chrono::seconds(120);

// Runs a step once, when the open tells that it activates the network: the
// maps are open then, the network not yet. Records as the fixture's hooks do,
// in their place while it lives.
class BetweenMapsAndNetwork : public testing::RecordingHooks {
 public:
  explicit BetweenMapsAndNetwork(std::function<void()> step) : step_(std::move(step)) {}
  void SetStatusText(const std::string& text) override {
    RecordingHooks::SetStatusText(text);
    if (step_ && text == LoadResString(res::kStrActivatingNetwork)) std::exchange(step_, nullptr)();
  }
  bool stepped() const { return !step_; }

 private:
  std::function<void()> step_;
};

// The other program: takes the lock of a network folder and keeps it until
// it is ended, or ends at once finding the folder held (folder_holder.cc).
class OtherProgram {
 public:
  OtherProgram(const std::string& folder, const std::string& ready) : ready_(ready) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string error;
    EXPECT_EQ(ipc::StartProgram({FolderOf(self) + "folder_holder", folder, ready}, nullptr, &child_, &error),
              ipc::StartResult::kStarted)
        << error;
    // Waits on the process, not a clock: it holds the folder or it has ended.
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (!std::filesystem::exists(ready_) && !child_.Poll() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~OtherProgram() {
    if (child_.running()) ::kill(child_.pid(), SIGKILL);
    child_.Wait(static_cast<int>(std::chrono::milliseconds(kLimit).count()));
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  bool holds_the_folder() const { return std::filesystem::exists(ready_); }
  // Its exit code once it has ended (3: it found the folder held), -1 while it runs.
  int ended() { return child_.Poll() ? child_.exit_code() : -1; }

 private:
  std::string ready_;
  ipc::ChildProcess child_;
};

class NetworkRaceTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    ktr_ = CopySample("monaco");
    net_ = FolderOf(ktr_) + "rete";
    ready_ = sets_.path() + "other-holds-it";
  }
  std::string ktr_, net_, ready_;
};

// The other program finds the network taken, as it would after this
// program's check, and this one opens the set whole.
TEST_F(NetworkRaceTest, AProgramTakingTheNetworkWhileTheMapsOpenFindsItTaken) {
  StartApp();
  std::unique_ptr<OtherProgram> other;
  BetweenMapsAndNetwork hooks([&] { other = std::make_unique<OtherProgram>(net_, ready_); });
  CKestrinDoc* doc = OpenSettled(ktr_);
  ASSERT_TRUE(hooks.stepped()) << "the open never activated the network";
  EXPECT_FALSE(other->holds_the_folder());
  EXPECT_EQ(other->ended(), 3);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->network_open());
  EXPECT_TRUE(hooks.boxes().empty()) << hooks.boxes().front().text;
}

// The folder this program held is no longer the network's when the network
// opens: another program put a copy of it in its place and took that. The
// set is refused whole, as when the other program held it first, and
// nothing is written into it, then or when the program closes.
TEST_F(NetworkRaceTest, ANetworkFoundHeldAsItOpensRefusesTheWholeSet) {
  // A set opened before, as the last set a start opens again is: its maps
  // have their index made, and opening them writes nothing.
  CKestrinDoc* before = OpenSettled(ktr_);
  ASSERT_NE(before, nullptr);
  before->OnCloseDocument();
  testing::CopyTree(net_, net_ + ".copia");
  const std::string set_before = testing::ReadFile(ktr_);
  std::unique_ptr<OtherProgram> other;
  BetweenMapsAndNetwork hooks([&] {
    std::filesystem::rename(net_, net_ + ".vecchia");
    std::filesystem::rename(net_ + ".copia", net_);
    other = std::make_unique<OtherProgram>(net_, ready_);
  });
  EXPECT_EQ(app_->OpenDocumentFile(ktr_), nullptr);
  testing::Settle();
  ASSERT_TRUE(hooks.stepped()) << "the open never activated the network";
  ASSERT_TRUE(other->holds_the_folder());
  ASSERT_EQ(hooks.boxes().size(), 1u);
  EXPECT_EQ(hooks.boxes().front().text, "Cartina o rete stradale gi\xe0 aperta!\n" + ktr_);
  EXPECT_TRUE(app_->doc_templates().front()->documents().empty());

  app_->main_window()->close();
  testing::Settle();
  EXPECT_EQ(testing::ReadFile(ktr_), set_before);
}

}  // namespace
}  // namespace tebin
