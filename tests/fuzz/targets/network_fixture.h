// An empty network made once per process in the scratch folder, with the
// header of the Monaco sample (the network its update file applies to):
// nation, state, county and shire 1 in place, saved.
#pragma once

#include <cstdlib>
#include <string>

#include "db/net_db.h"
#include "db/network_seed.h"
#include "fuzz_scratch.h"

namespace tebin::fuzz {

inline DBData MonacoHeader() {
  DBData h;
  h.ID = 1;
  h.MajorVersion = 3;
  h.MinorVersion = 0;
  h.Scala = 0;
  h.Commento = "Monaco";
  h.Mese = 3;
  h.Anno = 16;
  h.X1 = 26662000;
  h.Y1 = 157517000;
  h.X2 = 26793000;
  h.Y2 = 157399000;
  h.Larghezza = 10000;
  h.Altezza = 10000;
  h.TimeMul = 2;
  h.StandardZoneName = "Monaco";
  h.StandardZoneType = 2;
  return h;
}

inline const NetworkFolders& EmptyNetwork() {
  static const NetworkFolders folders = [] {
    const std::string& root = Scratch::Get().folder();
    NetworkFolders f{root + "net/", root + "net_tmp/", root + "net_bak/"};
    CNetDB db;
    db.SetProfilePath(root + "profile.ini");  // the save's date goes here
    const DBData header = MonacoHeader();
    if (CreateSeededNetwork(Env::Default(), db, f, header, DefaultNetworkLayout(header.Scala), "Monaco", "MC") != 0 ||
        db.Save(SAVE_ALL) != 0 || db.Close() != 0) {
      std::abort();
    }
    return f;
  }();
  return folders;
}

}  // namespace tebin::fuzz
