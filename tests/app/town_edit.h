// An edit of the open network as the town editor makes it: any change makes
// a save write.
#pragma once

#include <gtest/gtest.h>

#include "netdb/db/net_db.h"

namespace tebin::testing {

// Adds one to the population of the first town; `changed` (when given)
// receives the town as changed.
inline void ChangeATown(CNetDB& db, TownRecord* changed = nullptr) {
  TownRecord town;
  uint32_t id = 1;
  while (id <= db.LastId(kTownKind) && !db.IsValidTownId(id)) ++id;
  ASSERT_EQ(db.GetTown(id, &town), 0);
  ++town.population;
  ASSERT_EQ(db.ModifyTown(town), 0);
  if (changed) *changed = town;
}

}  // namespace tebin::testing
