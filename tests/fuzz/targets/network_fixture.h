// An empty network made once per process in the scratch folder, with the
// header of the Monaco sample (the network its update file applies to):
// nation, state, county and shire 1 in place, saved.
#pragma once

#include <cstdlib>
#include <string>

#include "netdb/db/net_db.h"
#include "netdb/db/network_seed.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "tests/fuzz/targets/monaco_header.h"

namespace tebin::fuzz {

inline const NetworkFolders& EmptyNetwork() {
  static const NetworkFolders folders = [] {
    const std::string& root = Scratch::Get().folder();
    NetworkFolders f{root + "net/", root + "net_tmp/", root + "net_bak/"};
    CNetDB db;
    db.SetProfilePath(root + "profile.ini");  // the save's date goes here
    const NetworkIni& monaco = MonacoNetwork();
    if (CreateSeededNetwork(Env::Default(), db, f, monaco.header, DefaultNetworkLayout(monaco.header.Scala),
                            monaco.zones, monaco.zone_code) != 0 ||
        db.Save(SAVE_ALL) != 0 || db.Close() != 0) {
      std::abort();
    }
    return f;
  }();
  return folders;
}

}  // namespace tebin::fuzz
