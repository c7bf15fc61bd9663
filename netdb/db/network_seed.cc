#include "netdb/db/network_seed.h"

#include <cstring>

#include "netdb/db/net_db.h"
#include "netdb/db/result_codes.h"
#include "tebin/core/env.h"

namespace tebin {

namespace {

template <typename Record>
void SetCode(Record* r, const std::string& code) {
  std::strncpy(r->code, code.c_str(), sizeof r->code - 1);
}

}  // namespace

std::array<uint32_t, kNetKinds> DefaultStartBudgets() {
  std::array<uint32_t, kNetKinds> b;
  b.fill(kDefaultStartBudget);
  return b;
}

std::array<uint32_t, kNetKinds> DefaultMaxBudgets() {
  std::array<uint32_t, kNetKinds> b;
  b.fill(kDefaultMaxBudget);
  return b;
}

int AddZoneChain(CNetDB& db, const std::string& name, const std::string& code) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  for (int kind : {kShireKind, kCountyKind, kStateKind, kNationKind}) {
    if (db.LastId(kind) != 0) return DBERR_IN_USE;
  }
  NationRecord nation;
  nation.name = name;
  nation.longitude = nation.latitude = kNoPosition;
  SetCode(&nation, code);
  int rc = db.AddNation(&nation);
  if (rc != DBERR_OK) return rc;

  StateRecord state;
  state.name = name;
  state.nation_id = nation.id;
  state.longitude = state.latitude = kNoPosition;
  rc = db.AddState(&state);
  if (rc != DBERR_OK) return rc;

  CountyRecord county;
  county.name = name;
  county.up_zone = MakeZoneRef(state.id, ZONE_STATE);
  county.longitude = county.latitude = kNoPosition;
  rc = db.AddCounty(&county);
  if (rc != DBERR_OK) return rc;

  ShireRecord shire;
  shire.name = name;
  shire.up_zone = MakeZoneRef(county.id, ZONE_COUNTY);
  shire.longitude = shire.latitude = kNoPosition;
  SetCode(&shire, code);
  return db.AddShire(&shire);
}

int CreateSeededNetwork(Env* env, CNetDB& db, const NetworkFolders& folders, const DBData& header,
                        const NetworkLayout& layout, const std::string& zone_name, const std::string& code) {
  if (env == nullptr) env = Env::Default();
  int rc = CreateNetworkFolder(env, folders.main, header, layout);
  if (rc != DBERR_OK) return rc;
  if (!env->CreateDir(folders.backup)) return DBERR_WRITE;
  rc = db.Open(folders.main, folders.temp, folders.backup, DefaultStartBudgets(), DefaultMaxBudgets());
  if (rc != DBERR_OK) return rc;
  rc = AddZoneChain(db, zone_name, code);
  if (rc != DBERR_OK) db.Close();
  return rc;
}

}  // namespace tebin
