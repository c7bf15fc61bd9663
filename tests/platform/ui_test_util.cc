#include "tests/platform/ui_test_util.h"

#include <gtest/gtest.h>

#include "tebin/core/env.h"
#include "tebin/core/paths.h"

namespace tebin::testing {

void TestResources::Write(const std::string& relative, const std::string& utf8) {
  const std::string path = dir_.path() + relative;
  Env::Default()->CreateDir(FolderOf(path));
  WriteFile(path, utf8);
}

namespace {

// The application exists before the first test of the program runs.
class AppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { EnsureTestApplication(); }
};

[[maybe_unused]] ::testing::Environment* const g_app_environment =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment);

}  // namespace
}  // namespace tebin::testing
