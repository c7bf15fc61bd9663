// The route sections of "pathparm.dat" written on a disk that breaks at a
// chosen step of the write: the save says it failed, the old file stays
// byte for byte and nothing half-written is left beside it.
#include <gtest/gtest.h>

#include <filesystem>

#include "route/engine/route_params.h"
#include "tests/support/fault_env.h"
#include "tests/support/temp_dir.h"

namespace tebin::testing {
namespace {

constexpr char kOldParams[] = "; network timing kept\r\n[NET_PARMS]\r\nTimeZone1=7,0\r\n[START]\r\nWeek=3\r\n";

RouteSettings NewSettings() {
  RouteSettings s;
  s.vehicles = DefaultVehicles();
  s.params.Hour = 7;
  s.Alpha = 2;
  return s;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

struct BrokenStep {
  const char* name;
  // The operation that breaks, counted on a clean save; -1: the rename
  // over the old file.
  int operation;
  bool disk_stays_broken;
};

TEST(RouteParamsWrite, AFailedWriteKeepsTheOldFileAndReportsTheFailure) {
  const BrokenStep steps[] = {
      {"opening the new file", 1, false},
      {"writing the new file", 2, false},
      {"renaming it over the old one", -1, false},
      {"a disk that stays broken", 1, true},
  };
  for (const BrokenStep& step : steps) {
    SCOPED_TRACE(step.name);
    TempDir dir;
    const std::string file = dir.File("pathparm.dat");
    WriteFile(file, kOldParams);
    FaultEnv env;
    int operation = step.operation;
    if (operation < 0) {
      // A clean save on a copy finds where the rename falls.
      TempDir probe;
      WriteFile(probe.File("pathparm.dat"), kOldParams);
      env.WatchRenameTo("pathparm.dat");
      ASSERT_TRUE(SaveRouteParams(probe.path(), NewSettings(), &env));
      operation = env.watch_at();
      ASSERT_GT(operation, 0);
    }
    if (step.disk_stays_broken) {
      env.FailFrom(operation);
    } else {
      env.FailAt(operation);
    }

    EXPECT_FALSE(SaveRouteParams(dir.path(), NewSettings(), &env));
    EXPECT_TRUE(env.failed());
    EXPECT_EQ(ReadFile(file), kOldParams);
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"pathparm.dat"});
  }
}

TEST(RouteParamsWrite, TheSaveAfterAFailedOneWritesTheNewValues) {
  TempDir dir;
  WriteFile(dir.File("pathparm.dat"), kOldParams);
  FaultEnv env;
  env.FailAt(1);
  ASSERT_FALSE(SaveRouteParams(dir.path(), NewSettings(), &env));
  env.Heal();
  ASSERT_TRUE(SaveRouteParams(dir.path(), NewSettings(), &env));

  RouteSettings back;
  LoadRouteParams(dir.path(), &back, nullptr, nullptr);
  EXPECT_EQ(back.params.Hour, 7);
  EXPECT_EQ(back.Alpha, 2);
  const std::string bytes = ReadFile(dir.File("pathparm.dat"));
  EXPECT_NE(bytes.find("TimeZone1=7,0"), std::string::npos) << "the network timing section is kept";
}

}  // namespace
}  // namespace tebin::testing
