#ifndef TEBIN_TESTS_SUPPORT_BUILD_PATHS_H_
#define TEBIN_TESTS_SUPPORT_BUILD_PATHS_H_

#include <string>

namespace tebin::testing {

// The source tree and the build's sample sets. They are read from a file the
// build generates rather than compiled in, so that no object holds a clone's
// absolute path and the compiler cache serves a clone in any folder.
const std::string& SourceDir();
const std::string& SampleDir();
// The program the build makes.
const std::string& ProgramPath();
// The coordinate supplier the build makes.
const std::string& SupplierPath();

}  // namespace tebin::testing

#define TEBIN_SOURCE_DIR ::tebin::testing::SourceDir()
#define TEBIN_SAMPLE_DIR ::tebin::testing::SampleDir()
#define TEBIN_PROGRAM ::tebin::testing::ProgramPath()
#define TEBIN_SUPPLIER ::tebin::testing::SupplierPath()

#endif  // TEBIN_TESTS_SUPPORT_BUILD_PATHS_H_
