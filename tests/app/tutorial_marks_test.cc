// The tutorial's marks file on a disk that refuses the write part way.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/forwarding_env.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "app/tutorial_hints.h"

namespace tebin {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// The real disk, except for the one step of a replace chosen by the test.
class BrokenStepEnv : public testing::ForwardingEnv {
 public:
  enum Step { kCreate, kRename, kFolderSync };
  explicit BrokenStepEnv(Step step) : step_(step) {}

  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override {
    if (step_ == kCreate && mode != OpenMode::kRead) return nullptr;
    return base()->Open(path, mode);
  }
  bool RenameFile(const std::string& from, const std::string& to) override {
    return step_ != kRename && base()->RenameFile(from, to);
  }
  bool SyncDir(const std::string& path) override { return step_ != kFolderSync && base()->SyncDir(path); }

 private:
  Step step_;
};

// A failed save says so and leaves the marks file whole, old or new (a
// failed folder sync comes after the new file is in place), with nothing
// beside it; the marks in memory stay for the next save.
TEST(TutorialMarksTest, AFailedSaveKeepsAWholeFileAndSaysSo) {
  struct Case {
    const char* name;
    BrokenStepEnv::Step step;
    bool new_in_place;
  };
  const Case cases[] = {
      {"scratch file cannot be made", BrokenStepEnv::kCreate, false},
      {"rename refused", BrokenStepEnv::kRename, false},
      {"folder sync fails", BrokenStepEnv::kFolderSync, true},
  };
  const std::string old_marks("\0\1\0", 3);
  const std::string new_marks("\1\1\0", 3);
  for (const Case& c : cases) {
    testing::TempDir dir;
    const std::string path = dir.File("again.tut");
    WriteFile(path, old_marks);
    TutorialHints hints;
    hints.SetMessages("a\nb\nc\n");
    hints.LoadMarks(path);
    hints.FlipMark(0);

    BrokenStepEnv broken(c.step);
    EXPECT_FALSE(hints.SaveMarks(path, &broken)) << c.name;
    EXPECT_EQ(ReadFile(path), c.new_in_place ? new_marks : old_marks) << c.name;
    std::vector<std::string> names;
    ASSERT_TRUE(Env::Default()->ListDir(dir.path(), &names));
    EXPECT_EQ(names, std::vector<std::string>{"again.tut"}) << c.name << ": a scratch file is left";

    EXPECT_TRUE(hints.marks_changed()) << c.name;
    ASSERT_TRUE(hints.SaveMarks(path)) << c.name;
    EXPECT_EQ(ReadFile(path), new_marks) << c.name;
  }
}

}  // namespace
}  // namespace tebin
