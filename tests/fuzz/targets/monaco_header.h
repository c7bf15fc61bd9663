// The network the Monaco sample's update file applies to, as the sample
// describes it (samples/monaco/network.ini), for the fuzz fixtures and their
// seeds. A description that cannot be read ends the program.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "netdb/db/network_ini.h"
#include "tests/support/build_paths.h"

namespace tebin::fuzz {

inline const NetworkIni& MonacoNetwork() {
  static const NetworkIni plan = [] {
    NetworkIni p;
    std::string error;
    if (!ReadNetworkIni(std::string(TEBIN_SOURCE_DIR) + "/samples/monaco/network.ini", &p, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    return p;
  }();
  return plan;
}

inline DBData MonacoHeader() { return MonacoNetwork().header; }

}  // namespace tebin::fuzz
