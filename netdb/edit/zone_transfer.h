// Moving what hangs on a street, a locality or a town over to another
// element of the same level: the record pages offer it when a rename would
// give an element the name and key of one that exists. The segments and
// nodes of the old element take the new one (a town also hands over its
// localities), and the new element's rectangle grows by the old one's. The
// old element is left without users, for the caller to delete.
//
// Each transfer completes or leaves the network as it was. Results are
// DBERR_* codes; DBERR_BAD_UPZONE when `from` or `to` names no live element
// or both are the same.
#pragma once

#include <cstdint>

#include "netdb/db/net_db.h"

namespace tebin {

int TransferStreet(CNetDB& db, uint32_t from, uint32_t to);
int TransferBorough(CNetDB& db, uint32_t from, uint32_t to);
// A locality of `from` whose name is in use in `to` refuses the whole
// transfer (DBERR_NAME_USED).
int TransferTown(CNetDB& db, uint32_t from, uint32_t to);

}  // namespace tebin
