/*
 * Answers the route dialogs' questions about networks, names, catalogs and addresses by passing
 * them on to the document that has the network open. The stop editor's calls carry a network id,
 * which DocDataOfNetwork turns into a document, while the parameters dialog works on its own
 * document alone. Typed addresses of both go through ResolveTypedAddress, which looks up street
 * and zone and then searches for a segment. When that search leaves several candidates the result
 * is 3, and ChooseAddress must follow before another search, since it picks from what the last one
 * left.
 */
#include "app/doc_route_services.h"

#include "app/doc_catalog_topic.h"
#include "app/doc_data.h"
#include "app/doc_names_topic.h"
#include "app/doc_netedit_topic.h"
#include "app/doc_route_topic.h"
#include "app/doc_tool_topic.h"
#include "app/kestrin_app.h"
#include "catalog/engine/catalog_lists.h"
#include "catalog/ui/place_lookup.h"
#include "netdb/names/name_lists.h"
#include "netdb/naming/element_names.h"
#include "netedit/engine/segment_matching.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {

// List entries of the document's catalog lists.
std::vector<RouteStopServices::Item> ItemsOf(const std::vector<CatalogListItem>& list) {
  std::vector<RouteStopServices::Item> items;
  items.reserve(list.size());
  for (const CatalogListItem& i : list) items.push_back({i.text, i.id});
  return items;
}

// A stop's address fields from a located address.
void SetStopAddress(RouteStop* stop, uint16_t network, const PointAddress& address, uint16_t house) {
  // The house number is passed apart from the address because callers take it from elsewhere: the
  // typed number or the catalog element's own. Fields of the stop not named here keep their
  // values.
  stop->networkId = network;
  stop->streetId = address.street;
  stop->houseNumber = house;
  stop->segmentId = address.segment;
  stop->nodeId = address.node;
  stop->zone = address.zone;
  stop->pointId = address.point;
}

// The address lookup of a network, choosing among the candidates its last
// search left.
NetPlaceLookup PlacesOf(CDocData& data) {
  return NetPlaceLookup(&data, NameListScratch{data.folders().temp}, nullptr);
}

}  // namespace

CDocData* DocDataOfNetwork(CDocData* own, uint16_t network_id) {
  // The own document is tried first, so it is found even when no application or registry exists.
  if (own != nullptr && own->net() != nullptr && own->net()->network_id() == network_id) return own;
  CKestrinApp* app = CKestrinApp::instance();
  if (app == nullptr) return nullptr;
  NetworkEntry* entry = app->networks().FindByNetworkId(network_id);
  auto* data = entry != nullptr ? dynamic_cast<CDocData*>(entry->data) : nullptr;
  // A document without a network counts as not found, so callers may use net() on any non-null
  // result.
  return data != nullptr && data->net() != nullptr ? data : nullptr;
}

// Street first, then zone, then the segment search, which needs both. A failed name ends the call
// with -1 before any search, and by then the address has already been reset and may be partly
// filled.
int ResolveTypedAddress(CNetDB& db, ElementNames& names, const std::string& street, const std::string& zone,
                        int level, uint16_t house, PointAddress* address) {
  *address = PointAddress();
  std::string canonical;
  switch (FindTypedStreet(db, names, street, &address->street, &canonical)) {
    // An empty street is no error: the search then goes by the zone alone.
    case TypedName::kEmpty: address->street = 0; break;
    case TypedName::kFound: break;
    default:
      ShowMessageBox(LoadResString(res::kStrThereNoStreetName), MB_OK | MB_ICONHAND);
      return -1;
  }
  // Holds the bare level until the zone lookup puts the found zone in its place.
  address->zone = static_cast<ZoneRef>(level);
  switch (FindTypedZone(names, level, zone, &address->zone, &canonical)) {
    case TypedName::kEmpty:
    case TypedName::kFound: break;
    // Ends like a zone not found, but no message is shown here.
    case TypedName::kIncomplete: return -1;
    case TypedName::kNotFound:
      ShowMessageBox(LoadResString(ZoneNotFoundMessage(level)), MB_OK | MB_ICONHAND);
      return -1;
  }
  address->house_number = house;
  const int found = names.FindAddressSegment(address, true, false);
  // More than one candidate outweighs whatever the search returned, so the caller knows that the
  // user has to choose. One candidate or none passes the search's own result on.
  return names.address_candidates().size() > 1 ? 3 : found;
}

// ---- the stop editor ---------------------------------------------------------------

std::vector<RouteStopServices::Item> DocStopServices::Networks() const {
  std::vector<Item> items;
  CKestrinApp* app = CKestrinApp::instance();
  if (app != nullptr)
    for (const NetworkName& n : OpenNetworkNames(app->networks())) items.push_back({n.text, n.id});
  // A document outside the registry (no application) still offers its own.
  if (items.empty() && data_->net() != nullptr)
    items.push_back({data_->net()->header().Commento, data_->net()->network_id()});
  return items;
}

// A network that is not open gives an empty source, without a host to list names from.
RouteStopServices::NameSource DocStopServices::Names(uint16_t network) {
  CDocData* owner = Of(network);
  if (owner == nullptr) return {};
  return NameSource{owner, NameListScratch{owner->folders().temp}};
}

// A stop may name a network that is not open; its texts are then blank, here as in ZoneName and
// ElementText.
std::string DocStopServices::StreetName(uint16_t network, uint32_t street) const {
  CDocData* data = Of(network);
  return data != nullptr ? data->names()->GetStreetName(street, true) : std::string();
}

std::string DocStopServices::ZoneName(uint16_t network, uint32_t zone) const {
  CDocData* data = Of(network);
  return data != nullptr ? data->names()->GetZoneName(zone, true) : std::string();
}

std::string DocStopServices::ElementText(uint16_t network, uint16_t catalog, uint32_t element) const {
  CDocData* data = Of(network);
  return data != nullptr ? data->catalog_topic().ElementText(catalog, element) : std::string();
}

std::vector<RouteStopServices::Item> DocStopServices::Catalogs(uint16_t network) const {
  CDocData* data = Of(network);
  return data != nullptr ? ItemsOf(data->catalog_topic().CatalogList()) : std::vector<Item>();
}

// False is kept for a list that failed to load, and items is then left as it was. It is also
// untouched when the network is not open, though that returns true.
bool DocStopServices::Elements(uint16_t network, uint16_t catalog, std::vector<Item>* items) {
  CDocData* data = Of(network);
  if (data == nullptr) return true;  // no network, no elements: nothing to report
  std::vector<CatalogListItem> list;
  if (!data->catalog_topic().ElementList(catalog, &list)) return false;
  *items = ItemsOf(list);
  return true;
}

// An element is placed by its coordinates: the road address at its point gives street, segment,
// node and zone, while the house number comes from the element itself. On false the stop is
// unchanged.
bool DocStopServices::ElementAddress(uint16_t network, uint16_t catalog, uint32_t element, RouteStop* address) {
  CDocData* data = Of(network);
  CatalogElement read;
  if (data == nullptr || data->catalog_topic().ReadCatalogElement(catalog, element, &read) != kCatalogOk) return false;
  PointAddress found;
  if (!data->names_topic().FindAddressAtPoint(read.Lon, read.Lat, 0, &found)) return false;
  SetStopAddress(address, network, found, read.HouseNumber);
  return true;
}

int DocStopServices::FindAddress(uint16_t network, const std::string& street, const std::string& zone, int level,
                                 uint16_t house, RouteStop* address) {
  CDocData* data = Of(network);
  // 0 is the search's own value for nothing found, so a closed network needs no case of its own in
  // the caller.
  if (data == nullptr) return 0;
  // The search reaches as far as the view's zoom lets a route pick reach:
  // with the bare default radius a town's own position found no road and
  // the walk of the town's cells took the first road of an outlying part.
  data->names_topic().RefreshRadii();
  PointAddress found;
  const int result = ResolveTypedAddress(*data->net(), *data->names(), street, zone, level, house, &found);
  // A stop typed without a street is a stop in the zone: the road found
  // near the zone's position places it, but it takes no street name, so a
  // Via cleared in the editor stays cleared.
  if (street.empty() && result != 3) found.street = 0;
  // Written for each result, -1 and 3 included, so the caller must go by the returned number and
  // not by whether the stop changed.
  SetStopAddress(address, network, found, house);
  return result;
}

// Picks among the candidates FindAddress left in the same network. Only the segment is replaced;
// street, number and zone remain as FindAddress set them.
bool DocStopServices::ChooseAddress(uint16_t network, RouteStop* address, std::string* zone_name) {
  CDocData* data = Of(network);
  if (data == nullptr) return false;
  PointAddress chosen;
  if (!PlacesOf(*data).ChooseAddress(&chosen, zone_name)) return false;
  address->segmentId = chosen.segment;
  return true;
}

// Uses the dialog's own document, whatever network the edited stop is in.
bool DocStopServices::FixedStart(RouteStop* stop) {
  PointAddress address;
  data_->names_topic().RefreshRadii();
  const int found = data_->route()->FindCurrentAddressSegment(&address);
  // An exact hit and the nearest house number both serve as a start; on any other result the stop
  // stays untouched.
  if (found != ADDRESS_FOUND && found != ADDRESS_NEAREST_NUMBER) return false;
  *stop = RouteStop();
  SetStopAddress(stop, data_->net()->network_id(), address, address.house_number);
  return true;
}

bool DocStopServices::SelectSegments(CSegmentConditionList* conditions) {
  return data_->netedit_topic().EditStopConditions(conditions);
}

bool DocStopServices::StopMatches(const CSegmentConditionList& conditions, const RouteStop& stop) {
  CDocData* data = Of(stop.networkId);
  if (data == nullptr) return false;
  // A stop on a node is tested by its node even if it has a segment too; node 0 means that the
  // segment decides.
  return stop.nodeId != 0 ? NodeMatches(*data->net(), *data->names(), stop.nodeId, conditions)
                          : SegmentMatches(*data->net(), *data->names(), stop.segmentId, conditions);
}


// ---- the route parameters ------------------------------------------------------------

int DocParamsServices::NetScaleLevel() const {
  // Without a network the answer is 0, a value an open network's header can hold as well.
  return data_->net() != nullptr ? data_->net()->header().Scala : 0;
}

std::string DocParamsServices::StreetName(uint32_t street_id) const {
  return data_->names() != nullptr ? data_->names()->GetStreetName(street_id, true) : std::string();
}

std::string DocParamsServices::ZoneName(uint32_t zone) const {
  return data_->names() != nullptr ? data_->names()->GetZoneName(zone, true) : std::string();
}

int DocParamsServices::FindAddress(const std::string& street, const std::string& zone, int level, uint16_t house,
                                   DefaultPointSetting* point) {
  if (data_->net() == nullptr) return 0;
  PointAddress found;
  const int result = ResolveTypedAddress(*data_->net(), *data_->names(), street, zone, level, house, &found);
  // Only a failed name lookup leaves the setting alone. Results 0 and 3 still store street, number
  // and zone, so a later ChooseAddress only has to correct the zone.
  if (result < 0) return result;
  point->streetId = found.street;
  point->houseNumber = house;
  point->zone = found.zone;
  return result;
}

NameComboHost* DocParamsServices::name_host() { return data_; }

NameListScratch DocParamsServices::name_scratch() const { return NameListScratch{data_->folders().temp}; }

// The setting has no field for a segment, so the choice is kept through the zone the segment lies
// in.
bool DocParamsServices::ChooseAddress(DefaultPointSetting* point, std::string* zone_name) {
  if (data_->net() == nullptr) return false;
  PointAddress chosen;
  if (!PlacesOf(*data_).ChooseAddress(&chosen, zone_name)) return false;
  // The fixed start keeps street, number and zone; the chosen segment's
  // zone is the one the user picked.
  ZoneChain chain;
  data_->net()->ResolveZones(0, chosen.segment, 2, &chain);
  // The borough is the narrower zone and wins: with borough 12 and town 4 the setting gets borough
  // 12, with borough 0 it gets town 4. If both are 0 the zone stays as it was, and the call still
  // returns true.
  if (chain.borough != 0) point->zone = MakeZoneRef(chain.borough, ZONE_BOROUGH);
  else if (chain.town != 0) point->zone = MakeZoneRef(chain.town, ZONE_TOWN);
  return true;
}

}  // namespace tebin
