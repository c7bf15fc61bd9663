// Shared pieces of the catalog tests: a catalog folder triple and hex.
#pragma once

#include <string>

#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"

namespace tebin::testing {

// cat/, tmp/, bak/ under a fresh temporary folder, and a profile file.
struct CatalogFolders {
  TempDir dir;
  std::string cat = dir.path() + "cat/";
  std::string tmp = dir.path() + "tmp/";
  std::string bak = dir.path() + "bak/";
  std::string profile = dir.path() + "tebin.ini";
  CatalogFolders() {
    Env::Default()->CreateDir(cat);
    Env::Default()->CreateDir(tmp);
    Env::Default()->CreateDir(bak);
  }
};

inline bool FileExists(const std::string& path) { return Env::Default()->FileExists(path); }

inline std::string Hex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

}  // namespace tebin::testing
