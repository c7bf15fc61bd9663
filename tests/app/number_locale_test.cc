// Numbers in the program's files keep their decimal point whatever the
// system's locale: Qt hands the system's locale to the C library when it
// starts, and an Italian one would read "303.4" as 303 and write "0,5".
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/app_fixture.h"
#include "thematic/engine/analysis.h"

namespace tebin {
namespace {

class NumberLocaleTest : public testing::AppFixture {
 protected:
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  }
  testing::TempDir locales_;
};

TEST_F(NumberLocaleTest, AnItalianSystemLeavesTheFilesNumbersAlone) {
  // The locale an Italian system has, built privately from the locale
  // sources tools/install-deps.sh installs: without them the fault would go
  // unseen, so that is a failure, not a reason to pass.
  const std::string build = "localedef -i it_IT -f UTF-8 " + locales_.path() + "it_IT.UTF-8 >/dev/null 2>&1";
  ASSERT_EQ(std::system(build.c_str()), 0) << "cannot build it_IT.UTF-8: are the locale sources (locales) installed?";
  setenv("LOCPATH", locales_.path().c_str(), 1);
  ASSERT_NE(std::setlocale(LC_ALL, "it_IT.UTF-8"), nullptr);
  ASSERT_EQ(std::strtod("0.5", nullptr), 0.0) << "the Italian locale reads a comma";

  StartApp();
  EXPECT_EQ(ParseAttributeValue("303.4"), 303.4);
  char written[32];
  std::snprintf(written, sizeof written, "%f", 0.5);
  EXPECT_STREQ(written, "0.500000");
}

}  // namespace
}  // namespace tebin
