#include "netdb/edit/topology.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "netdb/edit/edit_journal.h"
#include "netdb/measure/measures.h"

namespace tebin {

namespace {

NodeRecord ReadNode(CNetDB& db, uint32_t id) {
  NodeRecord r;
  db.nodes().ReadRecord(id, &r);
  r.id = id;
  return r;
}

SegmentRecord ReadSegment(CNetDB& db, uint32_t id) {
  SegmentRecord r;
  db.segments().ReadRecord(id, &r);
  r.id = id;
  return r;
}

SegPointRecord ReadPoint(CNetDB& db, uint32_t id) {
  SegPointRecord r;
  db.points().ReadRecord(id, &r);
  r.id = id;
  return r;
}

bool IsUrban(CNetDB& db) { return db.header().Scala == 0; }

// Puts `value` into one slot of a node record; when the segment is already
// in the same node record under edit, both stay consistent.
int SetSlot(EditJournal& j, uint32_t node, int slot, uint32_t value) {
  NodeRecord n = ReadNode(j.db(), node);
  n.segments[slot] = value;
  return j.WriteNode(n);
}

int ClearSegmentSlots(EditJournal& j, uint32_t node, uint32_t segment, bool clear_signs) {
  NodeRecord n = ReadNode(j.db(), node);
  for (int slot = 0; slot < kNodeSlots; ++slot) {
    if (n.segments[slot] != segment) continue;
    n.segments[slot] = 0;
    if (clear_signs) n.signs[slot] = 0;
  }
  return j.WriteNode(n);
}

int SetSignJ(EditJournal& j, uint32_t node, int slot, uint8_t sign) {
  if (slot < 0 || slot >= kNodeSlots) return DBERR_BAD_SIGN;
  if (sign > SIGN_TRAFFIC_LIGHTS) return DBERR_BAD_SIGN;
  NodeRecord n = ReadNode(j.db(), node);
  if (sign == SIGN_TRAFFIC_LIGHTS) {
    for (int s = 0; s < kNodeSlots; ++s) {
      if (n.segments[s] != 0) n.signs[s] = SIGN_TRAFFIC_LIGHTS;
    }
  } else {
    for (uint8_t& s : n.signs) {
      if (s == SIGN_TRAFFIC_LIGHTS) s = 0;
    }
  }
  n.signs[slot] = sign;
  return j.WriteNode(n);
}

// Length and times as the segment's flags allow, written through the journal.
int UpdateTimesJ(EditJournal& j, uint32_t segment) {
  CNetDB& db = j.db();
  const uint8_t flags = db.segments().GetFlags(segment);
  if (!(flags & (SEGF_AUTO_LENGTH | SEGF_AUTO_TIMES))) return DBERR_OK;
  SegmentRecord r = ReadSegment(db, segment);
  RecomputeSegment(db, segment, &r);
  return j.WriteSegment(r);
}

// Sign and ordered turn times of `info` at one end of a segment.
int StoreEnd(EditJournal& j, uint32_t node, uint32_t segment, int slot, uint32_t sign, const uint8_t times[5]) {
  if (int rc = SetSignJ(j, node, slot, static_cast<uint8_t>(sign)); rc != DBERR_OK) return rc;
  if (!IsUrban(j.db())) return DBERR_OK;
  int order[5];
  OrderTurnsAtNode(j.db(), node, segment, order);
  NodeRecord n = ReadNode(j.db(), node);
  n.times[slot][slot] = 0;
  for (int k = 0; k < 5; ++k) n.times[slot][order[k]] = times[k];
  return j.WriteNode(n);
}

int DissolveJ(EditJournal& j, uint32_t node, bool* dissolved);
int DeleteSegmentJ(EditJournal& j, uint32_t segment, bool full);

// Clean-up of a node after its segments changed: two equal segments are
// joined, otherwise the grid entry follows the node's level.
int CleanUpNode(EditJournal& j, uint32_t node) {
  CNetDB& db = j.db();
  if (!db.IsValidNodeId(node)) return DBERR_OK;
  bool dissolved = false;
  if (CountSegments(db, node) == 2) {
    if (int rc = DissolveJ(j, node, &dissolved); rc != DBERR_OK) return rc;
  }
  return dissolved ? DBERR_OK : j.RefreshNodeCell(node);
}

int AddNodeJ(EditJournal& j, NodeRecord* r) {
  CNetDB& db = j.db();
  if (int rc = db.ValidateNode(*r, false, true); rc != DBERR_OK) return rc;
  const uint32_t id = j.NewId(kNodeKind);
  if (id == 0) return DBERR_NO_MEMORY;
  r->id = id;
  if (int rc = j.WriteNode(*r); rc != DBERR_OK) return rc;
  return j.RefreshNodeCell(id);
}

int AddSegmentJ(EditJournal& j, SegmentRecord* r, const SegmentInfo* info) {
  CNetDB& db = j.db();
  if (int rc = db.ValidateSegment(*r, false, false); rc != DBERR_OK) return rc;
  if (!db.IsValidNodeId(r->node1) || !db.IsValidNodeId(r->node2)) return DBERR_BAD_NODE_ID;
  const int a = GetFreeSlot(db, r->node1);
  int b = GetFreeSlot(db, r->node2);
  if (r->node1 == r->node2 && a < kNodeSlots) {
    // A loop takes two slots of its node.
    for (b = a + 1; b < kNodeSlots && db.nodes().GetSegment(r->node2, b) != 0; ++b) {
    }
  }
  if (a >= kNodeSlots || b >= kNodeSlots) return DBERR_NODE_FULL;
  const uint32_t id = j.NewId(kSegmentKind);
  if (id == 0) return DBERR_NO_MEMORY;
  r->id = id;
  int rc = j.WriteSegment(*r);
  if (rc == DBERR_OK) rc = SetSlot(j, r->node1, a, id);
  if (rc == DBERR_OK) rc = SetSlot(j, r->node2, b, id);
  if (rc == DBERR_OK && info) {
    rc = StoreEnd(j, r->node1, id, a, info->sign1, info->times1);
    if (rc == DBERR_OK) rc = StoreEnd(j, r->node2, id, b, info->sign2, info->times2);
  }
  if (rc == DBERR_OK) rc = CleanUpNode(j, r->node1);
  if (rc == DBERR_OK && r->node2 != r->node1) rc = CleanUpNode(j, r->node2);
  return rc;
}

int ModifySegmentJ(EditJournal& j, const SegmentRecord& r, const SegmentInfo* info) {
  CNetDB& db = j.db();
  if (int rc = db.ValidateSegment(r, true, true); rc != DBERR_OK) return rc;
  int rc = j.WriteSegment(r);
  if (rc == DBERR_OK && info) {
    int order[5];
    const int l1 = OrderTurnsAtNode(db, r.node1, r.id, order);
    rc = StoreEnd(j, r.node1, r.id, l1, info->sign1, info->times1);
    if (rc == DBERR_OK) {
      int l2 = OrderTurnsAtNode(db, r.node2, r.id, order);
      if (r.node1 == r.node2) {
        // The second end of a loop is its second slot.
        for (int s = l2 + 1; s < kNodeSlots; ++s) {
          if (db.nodes().GetSegment(r.node2, s) == r.id) l2 = s;
        }
      }
      rc = StoreEnd(j, r.node2, r.id, l2, info->sign2, info->times2);
    }
  }
  if (rc == DBERR_OK) rc = CleanUpNode(j, r.node1);
  if (rc == DBERR_OK && r.node2 != r.node1) rc = CleanUpNode(j, r.node2);
  return rc;
}

int ModifyNodeJ(EditJournal& j, const NodeRecord& r) {
  CNetDB& db = j.db();
  if (int rc = db.ValidateNode(r, true, false); rc != DBERR_OK) return rc;
  const int32_t old_lon = db.nodes().GetLongitude(r.id);
  const int32_t old_lat = db.nodes().GetLatitude(r.id);
  if (int rc = j.WriteNode(r); rc != DBERR_OK) return rc;
  if (old_lon == r.longitude && old_lat == r.latitude) return j.RefreshNodeCell(r.id);
  if (int rc = j.RefreshNodeCell(r.id, &old_lon, &old_lat); rc != DBERR_OK) return rc;
  for (uint32_t s : r.segments) {
    if (s == 0 || !db.IsValidSegmentId(s)) continue;
    if (int rc = UpdateTimesJ(j, s); rc != DBERR_OK) return rc;
  }
  return DBERR_OK;
}

int DeleteNodeJ(EditJournal& j, uint32_t node) {
  CNetDB& db = j.db();
  if (!db.IsValidNodeId(node) || CountSegments(db, node) != 0) return DBERR_USED_BY_SEGMENT;
  if (int rc = j.RemoveNodeFromCell(node); rc != DBERR_OK) return rc;
  return j.DeleteNode(node);
}

int DeleteChainJ(EditJournal& j, uint32_t segment) {
  std::vector<SegPointRecord> points;
  const bool whole = j.db().GetSegmentPoints(segment, &points);
  for (const SegPointRecord& p : points) {
    if (int rc = j.DeletePoint(p.id); rc != DBERR_OK) return rc;
  }
  return whole ? DBERR_OK : DBERR_BAD_POINT_ID;
}

int DeleteSegmentJ(EditJournal& j, uint32_t segment, bool full) {
  CNetDB& db = j.db();
  if (!db.IsValidSegmentId(segment)) return DBERR_USED_BY_SEGMENT;
  const uint32_t n1 = db.segments().GetNode1(segment);
  const uint32_t n2 = db.segments().GetNode2(segment);
  int rc = DBERR_OK;
  if (full && db.segments().GetPointId(segment) != 0) rc = DeleteChainJ(j, segment);
  if (rc == DBERR_OK && db.IsValidNodeId(n1)) rc = ClearSegmentSlots(j, n1, segment, full);
  if (rc == DBERR_OK && n2 != n1 && db.IsValidNodeId(n2)) rc = ClearSegmentSlots(j, n2, segment, full);
  if (rc == DBERR_OK) rc = j.DeleteSegment(segment);
  if (rc != DBERR_OK || !full) return rc;
  for (uint32_t node : {n1, n2}) {
    if (node == n2 && n2 == n1) break;
    if (!db.IsValidNodeId(node)) continue;
    rc = CountSegments(db, node) == 0 ? DeleteNodeJ(j, node) : CleanUpNode(j, node);
    if (rc != DBERR_OK) return rc;
  }
  return DBERR_OK;
}

int ReverseJ(EditJournal& j, uint32_t segment) {
  CNetDB& db = j.db();
  if (!db.IsValidSegmentId(segment)) return DBERR_USED_BY_SEGMENT;
  // The chain is read whole before anything changes.
  std::vector<SegPointRecord> points;
  if (!db.GetSegmentPoints(segment, &points)) return DBERR_BAD_POINT_ID;
  SegmentRecord r = ReadSegment(db, segment);
  std::swap(r.node1, r.node2);
  const uint8_t way = ClassWay(r.class_byte);
  uint8_t new_way = way;
  if (way == WAY_TO_END) new_way = WAY_TO_START;
  if (way == WAY_TO_START) new_way = WAY_TO_END;
  r.class_byte = static_cast<uint8_t>((r.class_byte & ~0x0C) | (new_way << 2));
  r.slope = static_cast<uint8_t>(-static_cast<int8_t>(r.slope));
  r.point_id = points.empty() ? 0 : points.back().id;
  for (size_t i = 0; i < points.size(); ++i) {
    SegPointRecord p = points[i];
    p.next = i == 0 ? 0 : points[i - 1].id;
    if (int rc = j.WritePoint(p); rc != DBERR_OK) return rc;
  }
  return j.WriteSegment(r);
}

uint32_t SaturatingAdd(uint32_t a, uint32_t b) {
  return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{a} + b, kMaxLegTime));
}

// A segment joined with `other` stands for both roads: the stored length
// and times its flags do not have measured add up.
void AddStoredCosts(const SegmentRecord& other, SegmentRecord* r) {
  if (!(r->flags & SEGF_AUTO_LENGTH)) r->length = SaturatingAdd(r->length, other.length);
  if (r->flags & SEGF_AUTO_TIMES) return;
  for (int row = 0; row < kTimeRows; ++row) {
    for (int col = 0; col < kTimeColumns; ++col)
      r->times[row][col] = SaturatingAdd(r->times[row][col], other.times[row][col]);
  }
}

int JoinJ(EditJournal& j, uint32_t node, uint32_t* remaining, uint32_t* new_point) {
  CNetDB& db = j.db();
  if (!db.IsValidNodeId(node)) return DBERR_USED_BY_SEGMENT;
  uint32_t s[2] = {};
  int found = 0;
  for (int slot = 0; slot < kNodeSlots && found < 2; ++slot) {
    if (uint32_t x = db.nodes().GetSegment(node, slot); x != 0) s[found++] = x;
  }
  if (found < 2 || s[0] == s[1]) return DBERR_BAD_SEGMENT_ID;
  const uint32_t s0 = s[0], s1 = s[1];
  int rc = DBERR_OK;
  if (db.segments().GetNode2(s0) != node) rc = ReverseJ(j, s0);
  if (rc == DBERR_OK && db.segments().GetNode1(s1) != node) rc = ReverseJ(j, s1);
  if (rc != DBERR_OK) return rc;
  // The node becomes a shape point between s0's chain and s1's.
  SegPointRecord p;
  p.longitude = db.nodes().GetLongitude(node);
  p.latitude = db.nodes().GetLatitude(node);
  p.next = db.segments().GetPointId(s1);
  p.id = j.NewId(kSegPointKind);
  if (p.id == 0) return DBERR_NO_MEMORY;
  if (rc = j.WritePoint(p); rc != DBERR_OK) return rc;
  SegmentRecord r0 = ReadSegment(db, s0);
  if (const uint32_t last = GetEndPointAtNode(db, node, s0); last != 0) {
    SegPointRecord l = ReadPoint(db, last);
    l.next = p.id;
    if (rc = j.WritePoint(l); rc != DBERR_OK) return rc;
  } else {
    r0.point_id = p.id;
  }
  AddStoredCosts(ReadSegment(db, s1), &r0);
  const uint32_t far = db.segments().GetNode2(s1);
  const int far_slot = GetSegmentSlot(db, far, s1);
  // s1 goes (its points now belong to s0's chain); s0 runs on to the far end.
  if (rc = DeleteSegmentJ(j, s1, false); rc != DBERR_OK) return rc;
  r0.node2 = far;
  if (rc = j.WriteSegment(r0); rc != DBERR_OK) return rc;
  if (rc = ClearSegmentSlots(j, node, s0, false); rc != DBERR_OK) return rc;
  if (far_slot < kNodeSlots && (rc = SetSlot(j, far, far_slot, s0)) != DBERR_OK) return rc;
  if (rc = DeleteNodeJ(j, node); rc != DBERR_OK) return rc;
  if (rc = UpdateTimesJ(j, s0); rc != DBERR_OK) return rc;
  if (rc = j.RefreshNodeCell(far); rc != DBERR_OK) return rc;
  if (remaining) *remaining = s0;
  if (new_point) *new_point = p.id;
  return DBERR_OK;
}

int DissolveJ(EditJournal& j, uint32_t node, bool* dissolved) {
  CNetDB& db = j.db();
  *dissolved = false;
  if (db.header().Scala == 2) return DBERR_OK;
  if (db.nodes().GetUpZone(node) != 0 || db.nodes().GetStreetId(node) != 0) return DBERR_OK;
  uint32_t s[2] = {};
  int found = 0;
  for (int slot = 0; slot < kNodeSlots && found < 2; ++slot) {
    if (uint32_t x = db.nodes().GetSegment(node, slot); x != 0) s[found++] = x;
  }
  if (found < 2 || s[0] == s[1]) return DBERR_OK;
  if (!HaveSameAttributes(db, s[0], s[1])) return DBERR_OK;
  if (GetOtherNode(db, s[0], node) == GetOtherNode(db, s[1], node)) return DBERR_OK;
  if (int rc = JoinJ(j, node, nullptr, nullptr); rc != DBERR_OK) return rc;
  *dissolved = true;
  return DBERR_OK;
}

int SplitJ(EditJournal& j, uint32_t segment, uint32_t point, uint32_t* new_segment, uint32_t* new_node) {
  CNetDB& db = j.db();
  if (!db.IsValidSegmentId(segment)) return DBERR_USED_BY_SEGMENT;
  std::vector<SegPointRecord> points;
  db.GetSegmentPoints(segment, &points);
  size_t at = 0;
  while (at < points.size() && points[at].id != point) ++at;
  if (point == 0 || at == points.size()) return DBERR_BAD_POINT_ID;
  // Ids first: nothing changes when either cannot be had.
  const uint32_t n = j.NewId(kSegmentKind);
  if (n == 0) return DBERR_NO_MEMORY;
  NodeRecord m;
  m.longitude = points[at].longitude;
  m.latitude = points[at].latitude;
  if (int rc = AddNodeJ(j, &m); rc != DBERR_OK) return rc;
  m.segments[0] = segment;
  m.segments[1] = n;
  int rc = j.WriteNode(m);
  if (rc != DBERR_OK) return rc;
  SegmentRecord s = ReadSegment(db, segment);
  SegmentRecord copy = s;
  copy.id = n;
  copy.node1 = m.id;
  copy.point_id = points[at].next;
  if (rc = j.WriteSegment(copy); rc != DBERR_OK) return rc;
  if (at == 0) {
    s.point_id = 0;
  } else {
    SegPointRecord q = points[at - 1];
    q.next = 0;
    if (rc = j.WritePoint(q); rc != DBERR_OK) return rc;
  }
  // The far end's slot (the second one of a loop) changes hands.
  const uint32_t far = s.node2;
  NodeRecord b = ReadNode(db, far);
  for (int slot = kNodeSlots - 1; slot >= 0; --slot) {
    if (b.segments[slot] == segment) {
      b.segments[slot] = n;
      break;
    }
  }
  if (rc = j.WriteNode(b); rc != DBERR_OK) return rc;
  s.node2 = m.id;
  if (rc = j.WriteSegment(s); rc != DBERR_OK) return rc;
  if (rc = j.DeletePoint(point); rc != DBERR_OK) return rc;
  if (rc = UpdateTimesJ(j, segment); rc != DBERR_OK) return rc;
  if (rc = UpdateTimesJ(j, n); rc != DBERR_OK) return rc;
  if (rc = j.RefreshNodeCell(m.id); rc != DBERR_OK) return rc;
  if (new_segment) *new_segment = n;
  if (new_node) *new_node = m.id;
  return DBERR_OK;
}

int MergeJ(EditJournal& j, uint32_t kept, uint32_t removed, uint32_t joining) {
  CNetDB& db = j.db();
  if (!db.IsValidNodeId(kept) || !db.IsValidNodeId(removed)) return DBERR_BAD_NODE_ID;
  if (kept != removed) {
    int total = CountSegments(db, kept) + CountSegments(db, removed);
    if (joining != 0) total -= 2;
    if (total > kNodeSlots) return DBERR_NODE_FULL;
  }
  int rc = DBERR_OK;
  if (joining != 0) {
    if (!db.IsValidSegmentId(joining)) return DBERR_USED_BY_SEGMENT;
    // The joining segment's shape points go with it.
    if (db.segments().GetPointId(joining) != 0 && (rc = DeleteChainJ(j, joining)) != DBERR_OK) return rc;
    if (rc = DeleteSegmentJ(j, joining, false); rc != DBERR_OK) return rc;
  }
  if (kept == removed) return DBERR_OK;
  for (int slot = 0; slot < kNodeSlots; ++slot) {
    const uint32_t s = db.nodes().GetSegment(removed, slot);
    if (s == 0) continue;
    const int free_slot = GetFreeSlot(db, kept);
    if (free_slot >= kNodeSlots) return DBERR_NODE_FULL;
    if (rc = SetSlot(j, kept, free_slot, s); rc != DBERR_OK) return rc;
    SegmentRecord r = ReadSegment(db, s);
    if (r.node1 == removed) {
      r.node1 = kept;
    } else {
      r.node2 = kept;
    }
    if (rc = j.WriteSegment(r); rc != DBERR_OK) return rc;
    if (rc = SetSlot(j, removed, slot, 0); rc != DBERR_OK) return rc;
  }
  if (rc = DeleteNodeJ(j, removed); rc != DBERR_OK) return rc;
  if (CountSegments(db, kept) == 2) {
    bool dissolved = false;
    if (rc = DissolveJ(j, kept, &dissolved); rc != DBERR_OK) return rc;
    if (dissolved) return DBERR_OK;
  }
  if (rc = j.RefreshNodeCell(kept); rc != DBERR_OK) return rc;
  for (int slot = 0; slot < kNodeSlots; ++slot) {
    const uint32_t s = db.nodes().GetSegment(kept, slot);
    if (s != 0 && (rc = UpdateTimesJ(j, s)) != DBERR_OK) return rc;
  }
  return DBERR_OK;
}

void KeepStoredTimes(CNetDB& db, SegmentRecord* r) {
  const SegmentRecord stored = ReadSegment(db, r->id);
  std::copy(&stored.times[0][0], &stored.times[0][0] + kTimeRows * kTimeColumns, &r->times[0][0]);
}

// `total` cut into parts in proportion to `weights` that add up to it
// exactly: each part is a step of the rounded running share. Weights that
// are all 0 share evenly.
std::vector<uint32_t> ShareOut(uint32_t total, const std::vector<uint32_t>& weights) {
  double sum = 0;
  for (uint32_t w : weights) sum += w;
  const bool even = sum == 0;
  if (even) sum = static_cast<double>(weights.size());
  std::vector<uint32_t> parts;
  double running = 0;
  uint32_t given = 0;
  for (size_t k = 0; k < weights.size(); ++k) {
    running += even ? 1 : weights[k];
    const uint32_t upto =
        k + 1 == weights.size() ? total : static_cast<uint32_t>(std::llround(total * (running / sum)));
    parts.push_back(upto - given);
    given = upto;
  }
  return parts;
}

// The pieces a segment was cut into stand for the road it was: the stored
// length and times the flags do not have measured are shared out over the
// pieces by their measured lengths. A cell that closes the road closes
// every piece.
int ShareOutJ(EditJournal& j, const SegmentRecord& whole, const std::vector<uint32_t>& pieces) {
  CNetDB& db = j.db();
  const bool share_length = !(whole.flags & SEGF_AUTO_LENGTH);
  const bool share_times = !(whole.flags & SEGF_AUTO_TIMES);
  if (!share_length && !share_times) return DBERR_OK;
  std::vector<uint32_t> weights;
  std::vector<SegmentRecord> records;
  for (uint32_t piece : pieces) {
    weights.push_back(MeasureSegmentLength(db, piece));
    records.push_back(ReadSegment(db, piece));
  }
  if (share_length) {
    const std::vector<uint32_t> parts = ShareOut(whole.length, weights);
    for (size_t k = 0; k < records.size(); ++k) records[k].length = parts[k];
  }
  for (int row = 0; share_times && row < kTimeRows; ++row) {
    for (int col = 0; col < kTimeColumns; ++col) {
      const uint32_t cell = whole.times[row][col];
      const std::vector<uint32_t> parts =
          cell == kMaxLegTime ? std::vector<uint32_t>(weights.size(), kMaxLegTime) : ShareOut(cell, weights);
      for (size_t k = 0; k < records.size(); ++k) records[k].times[row][col] = parts[k];
    }
  }
  for (const SegmentRecord& r : records) {
    if (int rc = j.WriteSegment(r); rc != DBERR_OK) return rc;
  }
  return DBERR_OK;
}

// Splits so that the leg after `point` (0: the first leg) is a segment of
// its own; returns it in *leg.
int IsolateLegJ(EditJournal& j, uint32_t segment, uint32_t point, uint32_t* leg) {
  CNetDB& db = j.db();
  if (!db.IsValidSegmentId(segment)) return DBERR_USED_BY_SEGMENT;
  const uint32_t first = db.segments().GetPointId(segment);
  if (first == 0) return DBERR_BAD_POINT_ID;
  const SegmentRecord whole = ReadSegment(db, segment);
  std::vector<uint32_t> pieces{segment};
  uint32_t n = 0;
  int rc = SplitJ(j, segment, point == 0 ? first : point, &n, nullptr);
  if (rc != DBERR_OK) return rc;
  pieces.push_back(n);
  *leg = point == 0 ? segment : n;
  if (const uint32_t rest = db.segments().GetPointId(n); point != 0 && rest != 0) {
    if (rc = SplitJ(j, n, rest, &n, nullptr); rc != DBERR_OK) return rc;
    pieces.push_back(n);
  }
  return ShareOutJ(j, whole, pieces);
}

// The caller's attributes on the leg after `point`; their length and times
// are the whole segment's, so the leg keeps those of its own piece.
int ModifyLegJ(EditJournal& j, const SegmentRecord& attributes, uint32_t point, const SegmentInfo* info) {
  uint32_t leg = 0;
  if (int rc = IsolateLegJ(j, attributes.id, point, &leg); rc != DBERR_OK) return rc;
  const SegmentRecord own = ReadSegment(j.db(), leg);
  SegmentRecord r = attributes;
  r.id = leg;
  r.node1 = own.node1;
  r.node2 = own.node2;
  r.point_id = 0;
  r.length = own.length;
  KeepStoredTimes(j.db(), &r);
  return ModifySegmentJ(j, r, info);
}

}  // namespace

// ---- Public operations ----------------------------------------------------------------

int CountSegments(CNetDB& db, uint32_t node) {
  int n = 0;
  for (int slot = 0; slot < kNodeSlots; ++slot) n += db.nodes().GetSegment(node, slot) != 0;
  return n;
}

int GetFreeSlot(CNetDB& db, uint32_t node) {
  for (int slot = 0; slot < kNodeSlots; ++slot) {
    if (db.nodes().GetSegment(node, slot) == 0) return slot;
  }
  return kNodeSlots;
}

uint32_t GetSingleSegment(CNetDB& db, uint32_t node) {
  uint32_t found = 0;
  for (int slot = 0; slot < kNodeSlots; ++slot) {
    const uint32_t s = db.nodes().GetSegment(node, slot);
    if (s == 0) continue;
    if (found != 0) return 0;
    found = s;
  }
  return found;
}

int SetNodeSign(CNetDB& db, uint32_t node, int slot, uint8_t sign) {
  EditJournal j(db);
  return j.Finish(SetSignJ(j, node, slot, sign));
}

int AddNode(CNetDB& db, NodeRecord* node) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  EditJournal j(db);
  NodeRecord r = *node;
  const int rc = j.Finish(AddNodeJ(j, &r));
  if (rc == DBERR_OK) *node = r;
  return rc;
}

int AddSegment(CNetDB& db, SegmentRecord* segment, const SegmentInfo* info) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  EditJournal j(db);
  SegmentRecord r = *segment;
  const int rc = j.Finish(AddSegmentJ(j, &r, info));
  if (rc == DBERR_OK) *segment = r;
  return rc;
}

int AddSegmentWithNodes(CNetDB& db, SegmentInfo* info) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  EditJournal j(db);
  SegmentInfo in = *info;
  int rc = DBERR_OK;
  if (in.node1.id == 0) rc = AddNodeJ(j, &in.node1);
  if (rc == DBERR_OK && in.node2.id == 0) rc = AddNodeJ(j, &in.node2);
  if (rc == DBERR_OK) {
    in.segment.node1 = in.node1.id;
    in.segment.node2 = in.node2.id;
    rc = AddSegmentJ(j, &in.segment, &in);
  }
  rc = j.Finish(rc);
  if (rc == DBERR_OK) *info = in;
  return rc;
}

int ModifyNode(CNetDB& db, const NodeRecord& node) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  EditJournal j(db);
  return j.Finish(ModifyNodeJ(j, node));
}

int ModifySegment(CNetDB& db, const SegmentRecord& segment, const SegmentInfo* info) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  EditJournal j(db);
  return j.Finish(ModifySegmentJ(j, segment, info));
}

int MoveNode(CNetDB& db, uint32_t node, int32_t lon, int32_t lat) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  if (!db.IsValidNodeId(node)) return DBERR_USED_BY_SEGMENT;
  NodeRecord r = ReadNode(db, node);
  r.longitude = lon;
  r.latitude = lat;
  EditJournal j(db);
  return j.Finish(ModifyNodeJ(j, r));
}

int MoveSegPoint(CNetDB& db, uint32_t segment, uint32_t point, int32_t lon, int32_t lat) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  if (!db.IsValidSegPointId(point) || !db.points().Exists(point)) return DBERR_USED_BY_SEGMENT;
  SegPointRecord p = ReadPoint(db, point);
  p.longitude = lon;
  p.latitude = lat;
  EditJournal j(db);
  int rc = db.ValidateSegPoint(p, true, false);
  if (rc == DBERR_OK) rc = j.WritePoint(p);
  if (rc == DBERR_OK && db.IsValidSegmentId(segment)) rc = UpdateTimesJ(j, segment);
  return j.Finish(rc);
}

int InsertSegPoint(CNetDB& db, uint32_t segment, uint32_t after, int32_t lon, int32_t lat, uint32_t* new_point) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  if (!db.IsValidSegmentId(segment)) return DBERR_USED_BY_SEGMENT;
  if (after != 0) {
    std::vector<SegPointRecord> points;
    db.GetSegmentPoints(segment, &points);
    bool found = false;
    for (const SegPointRecord& p : points) found = found || p.id == after;
    if (!found) return DBERR_BAD_POINT_ID;
  }
  EditJournal j(db);
  SegPointRecord p;
  p.longitude = lon;
  p.latitude = lat;
  p.next = after == 0 ? db.segments().GetPointId(segment) : db.points().GetNext(after);
  p.id = j.NewId(kSegPointKind);
  int rc = p.id == 0 ? DBERR_NO_MEMORY : j.WritePoint(p);
  if (rc == DBERR_OK) {
    if (after == 0) {
      SegmentRecord s = ReadSegment(db, segment);
      s.point_id = p.id;
      rc = j.WriteSegment(s);
    } else {
      SegPointRecord a = ReadPoint(db, after);
      a.next = p.id;
      rc = j.WritePoint(a);
    }
  }
  rc = j.Finish(rc);
  if (rc == DBERR_OK && new_point) *new_point = p.id;
  return rc;
}

int DeleteNode(CNetDB& db, uint32_t node) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  EditJournal j(db);
  return j.Finish(DeleteNodeJ(j, node));
}

int DeleteSegment(CNetDB& db, uint32_t segment, bool full) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  EditJournal j(db);
  return j.Finish(DeleteSegmentJ(j, segment, full));
}

int SplitSegmentAtPoint(CNetDB& db, uint32_t segment, uint32_t point, uint32_t* new_segment, uint32_t* new_node) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  EditJournal j(db);
  return j.Finish(SplitJ(j, segment, point, new_segment, new_node));
}

int JoinAtNode(CNetDB& db, uint32_t node, uint32_t* remaining_segment, uint32_t* new_point) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  EditJournal j(db);
  return j.Finish(JoinJ(j, node, remaining_segment, new_point));
}

bool DissolveNode(CNetDB& db, uint32_t node) {
  if (!db.is_open() || !db.IsValidNodeId(node)) return false;
  EditJournal j(db);
  bool dissolved = false;
  return j.Finish(DissolveJ(j, node, &dissolved)) == DBERR_OK && dissolved;
}

bool HaveSameAttributes(CNetDB& db, uint32_t a, uint32_t b) {
  SegmentRecord ra = ReadSegment(db, a);
  SegmentRecord rb = ReadSegment(db, b);
  for (SegmentRecord* r : {&ra, &rb}) {
    r->id = r->node1 = r->node2 = r->point_id = r->length = 0;
    for (int i = 0; i < db.time_rows() && i < kTimeRows; ++i) {
      for (int c = 0; c < db.time_columns() && c < kTimeColumns; ++c) r->times[i][c] = 0;
    }
  }
  return ra == rb;
}

bool ReverseSegment(CNetDB& db, uint32_t segment) {
  if (!db.is_open()) return false;
  EditJournal j(db);
  return j.Finish(ReverseJ(j, segment)) == DBERR_OK;
}

int MergeNodes(CNetDB& db, uint32_t kept, uint32_t removed, uint32_t joining) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  EditJournal j(db);
  return j.Finish(MergeJ(j, kept, removed, joining));
}

int ModifyLeg(CNetDB& db, const SegmentRecord& attributes, uint32_t point, const SegmentInfo* info) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  EditJournal j(db);
  return j.Finish(ModifyLegJ(j, attributes, point, info));
}

int DeleteLeg(CNetDB& db, uint32_t segment, uint32_t point) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  EditJournal j(db);
  uint32_t leg = 0;
  int rc = IsolateLegJ(j, segment, point, &leg);
  if (rc == DBERR_OK) rc = DeleteSegmentJ(j, leg, true);
  return j.Finish(rc);
}

int ModifySegments(CNetDB& db, const std::vector<SegmentEdit>& edits, size_t* failed) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  EditJournal j(db);
  int rc = DBERR_OK;
  for (size_t i = 0; i < edits.size() && rc == DBERR_OK; ++i) {
    const SegmentEdit& e = edits[i];
    if (!e.leg) {
      SegmentRecord r = e.record;
      if (e.keep_times) KeepStoredTimes(db, &r);
      rc = ModifySegmentJ(j, r, e.info);
    } else {
      rc = ModifyLegJ(j, e.record, e.point, e.info);
    }
    if (rc != DBERR_OK && failed) *failed = i;
  }
  return j.Finish(rc);
}

}  // namespace tebin
