// The small types of the route object: result codes, route types, label
// bits, the per-leg result record, hyperlink endpoints and the list of
// networks a calculation touches.
#pragma once

#include <cstdint>

namespace tebin {

class CNetDB;
class CPath;
class HyperLinkBuilder;

// Results of the route object's operations; 0 is success.
enum PathResult : int {
  PATH_OK = 0,
  PATH_NOT_OPEN = 1,         // AttachNetwork: the network is not open
  PATH_NO_NETWORK = 2,       // no open network
  PATH_NO_MEMORY = 3,        // an array could not grow
  PATH_NO_SUCH_NETWORK = 4,  // the stop's network is not registered
  PATH_BAD_ELEMENT = 5,      // the stop's segment is not a segment of its network
  PATH_NOT_ALLOWED = 6,      // refused for the route type
  PATH_NOT_READY = 7,        // the stops do not suffice
  PATH_BAD_INDEX = 9,        // stop index out of range
  PATH_NO_PATH = 10,         // a target was not reached; see the reached flags
  PATH_ABORTED = 12,         // cancelled by the user
  PATH_FILE_ERROR = 15,      // a label set could not be saved or loaded
  PATH_READ_ERROR = 16,      // a network file could not be read: the roads it holds were left out
};

enum RouteType : int32_t {
  ROUTE_POINT_TO_POINT = 0,
  ROUTE_CIRCUIT = 1,
  ROUTE_ONE_TO_MANY = 2,
  ROUTE_MANY_TO_ONE = 3,
  ROUTE_REACHABILITY = 4,
};

// Node label: bits 0-27 the value (seconds since the leg's start clock),
// bit 28 settled, bits 29-31 the arriving slot (0-5 a segment slot, 6 or 7
// the node's first or second hyperlink).
constexpr uint32_t LABEL_UNREACHED = 0x0FFFFFFF;
constexpr uint32_t LABEL_VALUE_MASK = 0x0FFFFFFF;
constexpr uint32_t LABEL_SETTLED = 1u << 28;
constexpr int kLabelSlotShift = 29;
constexpr uint32_t kCostUnreached = 0xFFFFFFFF;
// The largest value a label can hold while reached.
constexpr uint32_t kMaxLabelValue = LABEL_UNREACHED - 1;
static_assert(static_cast<uint64_t>(kMaxLabelValue) + kMaxLabelValue < (1ull << 32),
              "two label values add without overflow");

// Weighted costs ("gpt" store): summed in fixed point with 32 bits of
// fraction, so that a path's cost is the sum of its segments' costs. Cut to
// whole units at every node instead, a path of many short segments looked
// cheaper than a shorter one of fewer. Whole units (CostOf) are what the
// legs, the circuit and the reachability bands read.
using FixedCost = uint64_t;
constexpr int kCostFractionBits = 32;
constexpr FixedCost kFixedCostUnreached = ~0ull;
constexpr FixedCost kMaxFixedCost = kFixedCostUnreached - 1;
// Cost units in fixed point, never negative, kMaxFixedCost at most.
inline FixedCost ToFixedCost(double units) {
  if (!(units > 0)) return 0;
  const double fixed = units * 4294967296.0;  // 2^kCostFractionBits
  return fixed >= static_cast<double>(kMaxFixedCost) ? kMaxFixedCost : static_cast<FixedCost>(fixed);
}
inline FixedCost AddCosts(FixedCost a, FixedCost b) { return a > kMaxFixedCost - b ? kMaxFixedCost : a + b; }
// The whole units of a cost, cut towards zero; kCostUnreached for an
// unreached one.
inline uint32_t WholeCost(FixedCost c) {
  if (c == kFixedCostUnreached) return kCostUnreached;
  const FixedCost whole = c >> kCostFractionBits;
  return whole >= kCostUnreached ? kCostUnreached - 1 : static_cast<uint32_t>(whole);
}

inline uint32_t LabelValue(uint32_t label) { return label & LABEL_VALUE_MASK; }
inline bool LabelSettled(uint32_t label) { return (label & LABEL_SETTLED) != 0; }
inline int LabelSlot(uint32_t label) { return static_cast<int>(label >> kLabelSlotShift); }

// Open-list entries and path node keys: (node id << 4) | network index.
inline uint32_t NodeKey(uint32_t node, uint32_t net) { return (node << 4) | (net & 0xF); }
inline uint32_t KeyNode(uint32_t key) { return key >> 4; }
inline uint32_t KeyNet(uint32_t key) { return key & 0xF; }
constexpr int kMaxNetworks = 16;
constexpr uint8_t kNoNetworkIndex = 255;

// One per working stop. During a search entry j describes target j; after
// it the entries describe legs (types 0 and 1) or alternatives (2 and 3).
struct RouteLeg {
  uint32_t nodeCount = 0;
  uint32_t legLength = 0;            // metres, partial segments and approaches included
  uint32_t arrivalClock = 0;         // clock at the end, seconds
  uint32_t startApproachLength = 0;  // from the source stop's point to its departure node
  uint32_t endApproachLength = 0;    // from the target's arrival node to its point
  uint32_t startApproachTime = 0;
  uint32_t endApproachTime = 0;
  uint32_t startOverlap = 0;  // metres of the source stop's segment counted but not travelled
  uint32_t endOverlap = 0;
  uint16_t targetStop = 0;
  double targetLon = 0;
  double targetLat = 0;
  uint8_t targetNetwork = 0;
  uint8_t reached = 0;  // after result 10: the working stop of this index was reached
};

// One hyperlink of the own network: this side's node, the other side's.
struct LinkEnd {
  uint32_t node = 0;
  uint32_t otherNode = 0;
  uint16_t otherNetworkId = 0;
  uint16_t otherIndex = kNoNetworkIndex;  // index in `networks`, 255 when not listed
};

// A network touched by the stops of a calculation. The pointers are
// borrowed from the network registry; a route object that goes away tells
// every other through the registry, which drops the routes naming it.
struct NetworkRef {
  uint16_t id = 0;
  HyperLinkBuilder* data = nullptr;
  CNetDB* net = nullptr;
  CPath* path = nullptr;
};

}  // namespace tebin
