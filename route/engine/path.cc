// CPath: construction, the stop list and its bookkeeping, hyperlink
// endpoints and the release of results shared with other networks.
#include "route/engine/path.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "netdb/db/net_db.h"
#include "tebin/core/hooks.h"

namespace tebin {

CPath::CPath() {
  stops_.reserve(3);
  ClearStops();
}

CPath::~CPath() {
  DropResults(false);
  ClearStops();
  // Whatever happened above, nobody may keep a pointer to this object.
  DropResults(true);
  TellOthersReleasing();
  FreeLabels();
}

bool CPath::NetworkOpen() const { return own_ != nullptr && own_->is_open(); }

int CPath::AttachNetwork(CNetDB* network) {
  if (network == nullptr || !network->is_open()) return PATH_NOT_OPEN;
  if (network != own_) graph_.reset();
  own_ = network;
  CollectHyperLinks();
  return PATH_OK;
}

const Vehicle& CPath::CurrentVehicle() const {
  static const Vehicle kCar = Vehicle::Default(2, "Automobile/Furgone");
  if (vehicles_.empty()) return kCar;
  const size_t i = params_.Vehicle < 0 ? 0 : static_cast<size_t>(params_.Vehicle);
  return vehicles_[std::min(i, vehicles_.size() - 1)];
}

// ---- Stops ------------------------------------------------------------------

bool CPath::IsOwnNetworkId(uint16_t id) const { return own_ != nullptr && own_->network_id() == id; }

int CPath::ValidateStop(RouteStop* stop) {
  CNetDB* net = nullptr;
  if (registry_ != nullptr) {
    if (NetworkEntry* e = registry_->FindByNetworkId(stop->networkId)) net = e->net;
  }
  if (net == nullptr && IsOwnNetworkId(stop->networkId)) net = own_;
  if (net == nullptr || !net->is_open()) return PATH_NO_SUCH_NETWORK;
  if (!net->IsValidSegmentId(stop->segmentId)) return PATH_BAD_ELEMENT;
  if (stop->nodeId != 0) {
    stop->departureNode = stop->arrivalNode = stop->nodeId;
  } else {
    GetElementNodes(*net, stop->segmentId, &stop->departureNode, &stop->arrivalNode);
  }
  stop->stopHours %= 24;
  stop->stopMinutes %= 60;
  return PATH_OK;
}

void CPath::GetElementNodes(CNetDB& network, uint32_t segment, uint32_t* departure, uint32_t* arrival) {
  const uint32_t node1 = network.segments().GetNode1(segment);
  const uint32_t node2 = network.segments().GetNode2(segment);
  switch (network.segments().GetWay(segment)) {
    case WAY_TO_END:
      *departure = node2;
      *arrival = node1;
      break;
    case WAY_TO_START:
      *departure = node1;
      *arrival = node2;
      break;
    default:
      *departure = node1;
      *arrival = node1;
      break;
  }
}

int CPath::GrowStops(size_t size) {
  if (stops_.size() >= size) return PATH_OK;
  try {
    stops_.resize(size);
  } catch (const std::bad_alloc&) {
    return PATH_NO_MEMORY;
  }
  return PATH_OK;
}

int CPath::PlaceChecks(RouteStop* stop) { return ValidateStop(stop); }

int CPath::SetStart(const RouteStop& stop, uint16_t* index) {
  if (!NetworkOpen()) return PATH_NO_NETWORK;
  RouteStop s = stop;
  if (int r = PlaceChecks(&s)) return r;
  size_t at = 0;
  if (route_type_ == ROUTE_MANY_TO_ONE) at = static_cast<size_t>(via_count_) + 1;
  if (int r = GrowStops(at + 1)) return r;
  stops_[at] = s;
  if (route_type_ == ROUTE_MANY_TO_ONE) ++via_count_;
  has_start_ = true;
  if (index) *index = static_cast<uint16_t>(at);
  return PATH_OK;
}

int CPath::InsertStop(const RouteStop& stop, uint16_t* index) {
  if (!NetworkOpen()) return PATH_NO_NETWORK;
  if (route_type_ == ROUTE_ONE_TO_MANY || route_type_ == ROUTE_MANY_TO_ONE) return PATH_NOT_ALLOWED;
  RouteStop s = stop;
  if (int r = PlaceChecks(&s)) return r;
  const size_t at = static_cast<size_t>(via_count_) + 1;
  try {
    if (stops_.size() <= at) {
      stops_.resize(at + 1);
      stops_[at] = s;
    } else {
      stops_.insert(stops_.begin() + static_cast<std::ptrdiff_t>(at), s);
    }
  } catch (const std::bad_alloc&) {
    return PATH_NO_MEMORY;
  }
  ++via_count_;
  has_via_ = true;
  if (index) *index = static_cast<uint16_t>(at);
  return PATH_OK;
}

int CPath::SetEnd(const RouteStop& stop, uint16_t* index) {
  if (!NetworkOpen()) return PATH_NO_NETWORK;
  if (route_type_ == ROUTE_CIRCUIT) return PATH_NOT_ALLOWED;
  RouteStop s = stop;
  if (int r = PlaceChecks(&s)) return r;
  size_t at = 0;
  switch (route_type_) {
    case ROUTE_POINT_TO_POINT:
    case ROUTE_ONE_TO_MANY:
      at = static_cast<size_t>(via_count_) + 1;
      break;
    case ROUTE_MANY_TO_ONE:
      at = 0;
      break;
    default:  // reachability: nothing is stored
      has_end_ = true;
      return PATH_OK;
  }
  if (int r = GrowStops(at + 1)) return r;
  stops_[at] = s;
  if (route_type_ == ROUTE_ONE_TO_MANY) ++via_count_;
  has_end_ = true;
  if (index) *index = static_cast<uint16_t>(at);
  return PATH_OK;
}

int CPath::AppendStop(const RouteStop& stop) {
  if (!NetworkOpen()) return PATH_NO_NETWORK;
  RouteStop s = stop;
  if (int r = PlaceChecks(&s)) return r;
  try {
    stops_.push_back(s);
  } catch (const std::bad_alloc&) {
    return PATH_NO_MEMORY;
  }
  DeriveStopFlags();
  return PATH_OK;
}

int CPath::DeleteStop(uint16_t index) {
  if (!NetworkOpen()) return PATH_NO_NETWORK;
  if (index >= stops_.size()) return PATH_BAD_INDEX;
  stops_.erase(stops_.begin() + index);
  DeriveStopFlags();
  return PATH_OK;
}

void CPath::ClearStops() {
  stops_.clear();
  has_start_ = has_via_ = has_end_ = false;
  via_count_ = 0;
  route_name_.clear();
}

void CPath::SetRouteType(int32_t type) {
  route_type_ = type;
  DeriveStopFlags();
}

bool CPath::IsReady() const {
  switch (route_type_) {
    case ROUTE_POINT_TO_POINT:
    case ROUTE_ONE_TO_MANY:
    case ROUTE_MANY_TO_ONE:
      return has_start_ && has_end_;
    case ROUTE_CIRCUIT:
      return has_start_ && has_via_;
    case ROUTE_REACHABILITY:
      return has_start_;
    default:
      return false;
  }
}

namespace {

// How many stops each route type needs before it has a start, a via stop
// and an end, and how many stops are not via stops.
struct StopNeeds {
  size_t start, via, end, fixed;
};
constexpr size_t kNever = SIZE_MAX;

StopNeeds NeedsOf(int32_t route_type) {
  switch (route_type) {
    case ROUTE_POINT_TO_POINT:
      return {1, 3, 2, 2};
    case ROUTE_CIRCUIT:
      return {1, 2, kNever, 1};
    case ROUTE_ONE_TO_MANY:
      return {1, kNever, 2, 1};
    case ROUTE_MANY_TO_ONE:
      return {2, kNever, 1, 1};
    case ROUTE_REACHABILITY:
      return {1, kNever, kNever, kNever};
    default:
      return {kNever, kNever, kNever, kNever};
  }
}

}  // namespace

void CPath::DeriveStopFlags() {
  const size_t n = stops_.size();
  const StopNeeds needs = NeedsOf(route_type_);
  has_start_ = n >= needs.start;
  has_via_ = n >= needs.via;
  has_end_ = n >= needs.end;
  via_count_ = n > needs.fixed ? static_cast<uint16_t>(std::min<size_t>(n - needs.fixed, 0xFFFF)) : 0;
}

uint8_t CPath::FindMapIndex(uint16_t network_id) const {
  for (size_t i = 0; i < networks_.size(); ++i) {
    if (networks_[i].id == network_id) return static_cast<uint8_t>(i);
  }
  return kNoNetworkIndex;
}

uint8_t CPath::GetNetworkAt(uint16_t network_id, CNetDB** network, CPath** path) const {
  const uint8_t i = FindMapIndex(network_id);
  if (i != kNoNetworkIndex) {
    if (network) *network = networks_[i].net;
    if (path) *path = networks_[i].path;
  }
  return i;
}

// ---- Hyperlinks and release ----------------------------------------------------

void CPath::CollectHyperLinks() { CollectHyperLinksResult(); }

int CPath::CollectHyperLinksResult() {
  link_ends_.clear();
  if (own_ == nullptr) return PATH_OK;
  try {
    for (const HyperLink& link : own_->hyperlinks()) {
      LinkEnd e;
      e.node = link.first.node_id;
      e.otherNode = link.second.node_id;
      e.otherNetworkId = link.second.network_id;
      e.otherIndex = kNoNetworkIndex;  // filled by each calculation
      link_ends_.push_back(e);
    }
  } catch (const std::bad_alloc&) {
    link_ends_.clear();
    return PATH_NO_MEMORY;
  }
  return PATH_OK;
}

void CPath::ReleaseIfDrivenBy(HyperLinkRouteClient* other) {
  if (other == this) return;
  if (driven_by_ != nullptr && driven_by_ == other) {
    ClearStops();
    DropResults(true);
    return;
  }
  // A route that lists the departing object among its networks drops its
  // results too: they would name an object that no longer exists.
  for (const NetworkRef& ref : networks_) {
    if (ref.path != this && ref.path == other) {
      DropResults(true);
      return;
    }
  }
}

void CPath::TellOthersReleasing() {
  if (registry_ != nullptr) registry_->ReleaseOtherPaths(this);
}

void CPath::ForgetNetworks() { networks_.clear(); }

void CPath::DropResults(bool keep_others) {
  if (!keep_others && driven_by_ != nullptr) {
    CPath* driver = driven_by_;
    if (clear_route_) {
      clear_route_(driver);
    } else {
      driver->ClearStops();
      driver->DropResults(false);
    }
    // The driver's release reached this object unless the registry does
    // not know it; never keep its pointer either way.
    if (driven_by_ == driver) {
      ClearStops();
      DropResults(true);
    }
    return;
  }
  legs_.clear();
  work_stops_.clear();
  ForgetNetworks();
  leg_nodes_.clear();
  leg_times_.clear();
  leg_slots_.clear();
  visit_order_.clear();
  band_map_.clear();
  legs_built_ = 0;
  route_done_ = reach_done_ = false;
  driven_by_ = nullptr;
  if (!keep_others) TellOthersReleasing();
}

}  // namespace tebin
