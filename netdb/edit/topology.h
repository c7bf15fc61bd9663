// Editing the road graph: nodes with up to six segment slots, segments
// between two nodes with an optional chain of shape points. Adding and
// changing nodes and segments with their signs and turn times, moving
// nodes and shape points, inserting shape points, splitting a segment at a
// shape point, turning a node between two segments back into a shape
// point, merging nodes, reversing a segment, cutting a leg out of a
// segment and deleting nodes and segments with the clean-up of the nodes
// they leave.
//
// Every operation that changes the network runs under an EditJournal: it
// either completes or leaves the network exactly as it was (records, id
// counters, deletion lists and grid cells), whatever step fails. Results
// are DBERR_* codes.
//
// Invariants kept: every segment stands in one slot of each end node; a
// full delete leaves no node without segments; a node with exactly two
// segments of equal attributes and no zone or street is joined away after
// adds, modifies, full deletes and merges (not in international networks);
// every node's grid entry follows its position and the highest level of
// its segments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "netdb/db/net_db.h"
#include "netdb/spatial/segment_info.h"

namespace tebin {

// ---- Slots ---------------------------------------------------------------------
int CountSegments(CNetDB& db, uint32_t node);
// The first free slot, kNodeSlots when all six are taken.
int GetFreeSlot(CNetDB& db, uint32_t node);
// The segment of the only occupied slot; 0 for none or more than one.
uint32_t GetSingleSegment(CNetDB& db, uint32_t node);
// Sign of one slot; a traffic light (3) belongs to the whole node: setting
// it sets every occupied slot, setting anything else first clears every 3.
int SetNodeSign(CNetDB& db, uint32_t node, int slot, uint8_t sign);

// ---- Nodes and segments ----------------------------------------------------------
// The new id is written into the record.
int AddNode(CNetDB& db, NodeRecord* node);
// Between two existing nodes, in the first free slot of each. With `info`,
// its signs and (urban networks) its ordered turn times are stored at the
// two ends.
int AddSegment(CNetDB& db, SegmentRecord* segment, const SegmentInfo* info = nullptr);
// Adds the end nodes of `info` whose id is 0, then the segment.
int AddSegmentWithNodes(CNetDB& db, SegmentInfo* info);
int ModifyNode(CNetDB& db, const NodeRecord& node);
int ModifySegment(CNetDB& db, const SegmentRecord& segment, const SegmentInfo* info = nullptr);
int MoveNode(CNetDB& db, uint32_t node, int32_t lon, int32_t lat);
int MoveSegPoint(CNetDB& db, uint32_t segment, uint32_t point, int32_t lon, int32_t lat);
// A new shape point after `after` (0: before the first point). The
// segment's length and times are not refreshed.
int InsertSegPoint(CNetDB& db, uint32_t segment, uint32_t after, int32_t lon, int32_t lat, uint32_t* new_point);
// Refused (DBERR_USED_BY_SEGMENT) while any slot is occupied.
int DeleteNode(CNetDB& db, uint32_t node);
// With `full`, the shape points go too and the end nodes are cleaned up.
int DeleteSegment(CNetDB& db, uint32_t segment, bool full);

// ---- Splits, joins, merges ---------------------------------------------------------
// Turns shape point `point` into a new node; the part after it becomes a
// new segment. Out: the new segment and the new node (either may be null).
int SplitSegmentAtPoint(CNetDB& db, uint32_t segment, uint32_t point, uint32_t* new_segment, uint32_t* new_node);
// The inverse of a split at a node with two segments: the first keeps its
// attributes and runs on to the far end of the second; the stored lengths
// and times its flags do not have measured add up.
int JoinAtNode(CNetDB& db, uint32_t node, uint32_t* remaining_segment = nullptr, uint32_t* new_point = nullptr);
// JoinAtNode when the node's two segments may be joined; true when it did.
bool DissolveNode(CNetDB& db, uint32_t node);
// Equal in every field but id, end nodes, first point, length and times.
bool HaveSameAttributes(CNetDB& db, uint32_t a, uint32_t b);
// Swaps the ends, the one-way direction, the slope's sign and the chain.
bool ReverseSegment(CNetDB& db, uint32_t segment);
// Moves every segment of `removed` to `kept` and deletes `removed`; the
// joining segment (0: none) is deleted first, with its shape points.
int MergeNodes(CNetDB& db, uint32_t kept, uint32_t removed, uint32_t joining);
// Cut out the leg after shape point `point` (0: the first leg) as a
// segment of its own, then give it the caller's attributes / delete it.
// The pieces share the segment's stored length and times by their
// measured lengths (where the flags do not have them measured); the leg
// keeps its share whatever length and times the caller's record holds.
int ModifyLeg(CNetDB& db, const SegmentRecord& attributes, uint32_t point, const SegmentInfo* info = nullptr);
int DeleteLeg(CNetDB& db, uint32_t segment, uint32_t point);

// One rewrite of a batch: the whole segment, or (`leg`) only the leg after
// shape point `point`, cut out as a segment of its own first.
struct SegmentEdit {
  SegmentRecord record;
  const SegmentInfo* info = nullptr;  // signs and turn times; may be null
  bool leg = false;
  uint32_t point = 0;
  // The rewritten whole segment keeps the travel times the network holds
  // for it instead of the record's (a leg always keeps its share).
  bool keep_times = false;
};
// Rewrites every segment of the batch, in order, or none: the first
// refused rewrite rolls back those before it. Returns its code, or 0;
// `failed` (may be null) gets the index of the refused edit.
int ModifySegments(CNetDB& db, const std::vector<SegmentEdit>& edits, size_t* failed = nullptr);

}  // namespace tebin
