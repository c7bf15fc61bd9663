/*
 * Answers the place page's questions from the road network and its name tables, both taken from
 * the host once, at construction. Typed text is resolved to an id first, and the full name is then
 * read back from that id. An address search leaves its candidates in the name tables, where
 * ChooseAddress picks them up, so the search has to come first. Without a host the lookups report
 * nothing found.
 */
#include <cstring>

#include "netdb/db/net_db.h"
#include "netdb/naming/element_names.h"
#include "tebin/ui/dialog.h"
#include "catalog/ui/address_choice_dlg.h"
#include "catalog/ui/place_lookup.h"
#include "netdb/ui/name_combos.h"
#include "foundation/util/names.h"

namespace tebin {

namespace {

// The field need not be terminated: at most 7 of its 8 bytes are read, fewer if a zero comes
// earlier.
std::string PostCodeOf(const char (&zip)[8]) { return std::string(zip, strnlen(zip, 7)); }

}  // namespace

NetPlaceLookup::NetPlaceLookup(NameComboHost* host, NameListScratch scratch, PositionFn position)
    : host_(host),
      scratch_(std::move(scratch)),
      db_(host ? host->net() : nullptr),
      names_(host ? host->names() : nullptr),
      position_(std::move(position)) {}

bool NetPlaceLookup::FindStreet(std::string_view text, uint32_t* id, std::string* full_name) {
  if (db_ == nullptr || names_ == nullptr) return false;
  const QualifiedName q = ParseQualifiedName(text, [this](std::string_view t) { return names_->FindStreetType(t); });
  uint32_t found = 0;
  // An id of 0 counts as not found even when the search succeeds; the outputs are then left
  // untouched.
  if (db_->SearchStreetIndex(q.name, q.type, &found, true) != DBERR_OK || found == 0) return false;
  *id = found;
  *full_name = names_->GetStreetName(found, true);
  return true;
}

uint32_t NetPlaceLookup::FindZone(std::string_view text, int level, std::string* full_name) {
  if (names_ == nullptr || level < static_cast<int>(ZONE_BOROUGH) || level > static_cast<int>(ZONE_NATION)) return 0;
  const uint32_t id = names_->FindZoneByName(text, level);
  if (id != 0) *full_name = names_->GetZoneName(MakeZoneRef(id, static_cast<uint32_t>(level)), true);
  return id;
}

int NetPlaceLookup::FindAddressSegment(PointAddress* address, bool allow_missing) {
  if (names_ == nullptr) return ADDRESS_NO_ZONE;
  const int result = names_->FindAddressSegment(address, true, allow_missing);
  // Several candidates override the search's own result, so the caller knows to ask the user.
  return names_->address_candidates().size() > 1 ? 3 : result;
}

bool NetPlaceLookup::ChooseAddress(PointAddress* address, std::string* zone_name) {
  if (db_ == nullptr || names_ == nullptr) return false;
  CAddressChoiceDlg dlg(names_->AddressCandidateLines());
  if (dlg.DoModal() != IDOK) return false;
  address->segment = dlg.segment;
  ZoneChain chain;
  db_->ResolveZones(0, dlg.segment, 2, &chain);
  *zone_name = chain.borough != 0 ? names_->GetBoroughName(chain.borough, true) : names_->GetTownName(chain.town, true);
  return true;
}

bool NetPlaceLookup::AddressPosition(const PointAddress& address, int32_t* lon, int32_t* lat) {
  // An empty function would throw when called, so it is tested first and gives false.
  return position_ && position_(address, lon, lat);
}

bool NetPlaceLookup::ZoneContacts(ZoneRef zone, std::string* post_code, uint16_t* prefix) {
  if (db_ == nullptr) return false;
  // A locality has its own postal code but takes the prefix from its town, so the id is switched
  // to the town before the shared read below. Other zone types are refused.
  uint32_t town_id = ZoneRefId(zone);
  if (ZoneRefType(zone) == ZONE_BOROUGH) {
    BoroughRecord borough;
    if (db_->GetBorough(ZoneRefId(zone), &borough) != DBERR_OK) return false;
    *post_code = PostCodeOf(borough.zip);
    town_id = borough.town_id;
  } else if (ZoneRefType(zone) != ZONE_TOWN) {
    return false;
  }
  TownRecord town;
  if (town_id == 0 || db_->GetTown(town_id, &town) != DBERR_OK) return false;
  if (ZoneRefType(zone) == ZONE_TOWN) *post_code = PostCodeOf(town.zip);
  *prefix = town.area_code;
  return true;
}

// With no network the answer is true, the same as for scale level 0.
bool NetPlaceLookup::detailed() const { return db_ == nullptr || db_->header().Scala == 0; }

}  // namespace tebin
