// Start-up and shut-down of the program around its main frame.
#pragma once

#include <memory>
#include <string>

#include "tebin/core/string_table.h"

namespace tebin {

class MainFrame;
class QtUiHooks;

// Folder of the installed resources (<program folder>/res/).
std::string ResourceFolder();

// Loads the string table of the language in the profile (0 Italian, 1 English).
bool LoadLanguage(StringTable* table, const std::string& resource_folder, int language);

// Runs the program; returns its exit code.
int RunApplication(int argc, char** argv);

}  // namespace tebin
