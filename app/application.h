// Start-up and shut-down of the program around its main frame.
#pragma once

namespace tebin {

// Runs the program; returns its exit code.
int RunApplication(int argc, char** argv);

}  // namespace tebin
