// Local geometry and costs of the road network, as the route engine, the
// itinerary, the map view and the segment editor ask for them: the other
// end of a segment, slots, the exits of a node ordered by turning angle,
// headings, distances, the next turn to announce, segment lengths and
// time tables, and the part of a segment between an end node and a picked
// point or between two picked points.
//
// Positions are plane coordinates for angles (x = longitude, y = latitude)
// and lengths are great-circle metres. Every function reads through the
// open network's table caches; only ComputeSegmentLength and
// UpdateSegmentTimes write (the segment's Length and time table).
//
// A picked point of a segment names the leg that starts at it: shape point
// id, or 0 for the leg that starts at the segment's first end node.
#pragma once

#include <array>
#include <cstdint>

#include "netdb/db/net_db.h"

namespace tebin {

// Heading modes of GetSegmentHeading.
enum HeadingMode : int { kHeadingLeaving = 1, kHeadingArriving = 2 };

// A segment time table in the network's form (7 x 5 urban, 1 x 3
// extra-urban, 1 x 1 international); rows are always five cells apart and
// cells outside the form stay 0.
struct LegTimes {
  uint32_t cell[kTimeRows][kTimeColumns] = {};
};

// The largest time a cell holds.
inline constexpr uint32_t kMaxLegTime = 4294967295u;

// One u16 vehicle speed in km/h per road level (the route parameters).
using LevelSpeeds = std::array<uint16_t, kRoadLevels>;

// ---- Topology --------------------------------------------------------------

// Node2ID when `node` is the segment's Node1ID, else Node1ID.
uint32_t GetOtherNode(CNetDB& db, uint32_t segment, uint32_t node);
// The shape point next to the node (PointID at Node1ID, the last point at
// the other end); 0 without shape points.
uint32_t GetEndPointAtNode(CNetDB& db, uint32_t node, uint32_t segment);
// The point before `point` in the segment's chain; 0 for the first point
// (and for a point that is not in the chain).
uint32_t GetPreviousPoint(CNetDB& db, uint32_t segment, uint32_t point);
// The lowest slot of the node holding the segment; kNodeSlots (6) when the
// segment does not stand at the node.
int GetSegmentSlot(CNetDB& db, uint32_t node, uint32_t segment);
// In slot order, the segments at `a` whose other end is `b`. Returns how many.
int GetSegmentsBetween(CNetDB& db, uint32_t a, uint32_t b, uint32_t out[kNodeSlots]);

// ---- Angles and turns ------------------------------------------------------------

// Heading of the segment at the node, 0 to 2pi counter-clockwise from east:
// leaving, from the node towards the segment's reference point there (the
// shape point next to the node, or the other end node); arriving, the
// opposite direction.
double GetSegmentHeading(CNetDB& db, uint32_t node, uint32_t segment, int mode);
// VectorAngle from a's position to b's.
double GetNodeBearing(CNetDB& db, uint32_t a, uint32_t b);
// Great-circle distance between the two nodes, whole metres.
uint32_t GetNodeDistance(CNetDB& db, uint32_t a, uint32_t b);
// Turn sector (0 left, 1 straight on, 2 right, 3 back) of a turning angle
// with the network's turn sectors.
int TurnSectorOf(CNetDB& db, double angle);

// The other five slots of the node ordered from the sharpest left turn
// through straight on to the sharpest right turn, as seen from the arriving
// segment; free slots come last. `sectors` (may be null) receives the turn
// sector of each entry. Returns the slot of the arriving segment, or
// kNodeSlots when it does not stand at the node (then the five entries are
// the first five slots).
int OrderTurnsAtNode(CNetDB& db, uint32_t node, uint32_t arriving, int order[5], int sectors[5] = nullptr);

// The segment to announce as the next turn at the node after arriving on
// `arriving` along street `street`; 0 when nothing is to be announced.
uint32_t FindNextTurn(CNetDB& db, uint32_t node, uint32_t arriving, uint32_t street);

// ---- Lengths and times -------------------------------------------------------------

// The segment's length in metres along its legs; stored as its Length.
uint32_t ComputeSegmentLength(CNetDB& db, uint32_t segment);
// The length without storing it.
uint32_t MeasureSegmentLength(CNetDB& db, uint32_t segment);

// Time table of one straight piece from (x1, y1) to (x2, y2) at the mean
// speed of `level`, with the slope byte and the in-town divisor; `length`
// in metres replaces the great-circle length when not 0. A zero slope or
// town divisor is not applied; a cell whose speed or multiplier is zero
// gets kMaxLegTime.
void ComputeLegTimes(CNetDB& db, double x1, double y1, double x2, double y2, int level, LegTimes* out,
                     uint8_t slope, bool in_town, uint32_t length);

// Length and time table the segment would get from its geometry and
// attributes, honouring SEGF_AUTO_LENGTH and SEGF_AUTO_TIMES: fields the
// flags do not allow keep the segment's stored values. `record` holds the
// segment as stored and receives the new values; nothing is written.
void RecomputeSegment(CNetDB& db, uint32_t segment, SegmentRecord* record);
// RecomputeSegment, then stores what changed.
void UpdateSegmentTimes(CNetDB& db, uint32_t segment);

// Midpoint of the leg that starts at `point` (0: at Node1ID); with
// `use_points` clear, or without shape points, the midpoint of the straight
// line between the end nodes.
void GetLegMidpoint(CNetDB& db, uint32_t segment, uint32_t point, int32_t* lon, int32_t* lat, bool use_points);

// Length (metres) and time (seconds) along the segment from its end node
// `end_node` to the middle of the picked leg, at the vehicle's speeds. A
// speed of 0 uses the level's mean speed.
void MeasureNodeToPoint(CNetDB& db, uint32_t segment, uint32_t point, uint32_t end_node, uint32_t* length,
                        uint32_t* time, const LevelSpeeds& speeds);
// The same between the middles of two picked legs of the segment (in either
// order); 0 and 0 when both name the same leg.
void MeasureBetweenPoints(CNetDB& db, uint32_t segment, uint32_t point1, uint32_t point2, uint32_t* length,
                          uint32_t* time, const LevelSpeeds& speeds);

}  // namespace tebin
