#include "view/overlay/network_draw_data.h"

#include <algorithm>

#include "netdb/db/net_db.h"

namespace tebin {

void NetworkDrawData::Clear() {
  node_index_.assign(static_cast<size_t>(net_->LastId(kNodeKind)) + 1, 0);
  segment_index_.assign(static_cast<size_t>(net_->LastId(kSegmentKind)) + 1, 0);
  cell_index_.assign(net_->GetCellCount(), 0);
  nodes_.clear();
  segments_.clear();
  cells_.clear();
  points_.clear();
  visits_ = Visits();
}

const std::vector<uint32_t>* NetworkDrawData::visits(const GeoRect& rect, int cut) const {
  const GeoRect& r = visits_.rect;
  const bool same = r.west == rect.west && r.north == rect.north && r.east == rect.east && r.south == rect.south;
  return visits_.kept && same && visits_.cut == cut ? &visits_.segments : nullptr;
}

void NetworkDrawData::KeepVisits(const GeoRect& rect, int cut, std::vector<uint32_t> segments) {
  visits_.kept = true;
  visits_.rect = rect;
  visits_.cut = cut;
  visits_.segments = std::move(segments);
}

void NetworkDrawData::Sync(CNetDB* net) {
  const bool full = nodes_.size() + segments_.size() + points_.size() > kBudget;
  if (net == net_ && net->change_count() == change_count_ && !full) return;
  net_ = net;
  change_count_ = net->change_count();
  Clear();
}

template <typename T, typename Read>
const T& NetworkDrawData::Entry(std::vector<uint32_t>* index, std::deque<T>* entries, T* spare, uint32_t id,
                                Read read) {
  if (id >= index->size()) {
    *spare = T();
    read(id, spare);
    return *spare;
  }
  if ((*index)[id] == 0) {
    const uint64_t failures = net_->read_failure_count();
    T entry;
    read(id, &entry);
    if (net_->read_failure_count() != failures) {
      entry.readable = false;
      *spare = std::move(entry);
      return *spare;
    }
    entries->push_back(std::move(entry));
    (*index)[id] = static_cast<uint32_t>(entries->size());
  }
  return (*entries)[(*index)[id] - 1];
}

const NetworkDrawData::Cell& NetworkDrawData::cell(uint16_t index) {
  uint32_t* slot = index < cell_index_.size() ? &cell_index_[index] : nullptr;
  if (slot != nullptr && *slot != 0) return cells_[*slot - 1];
  Cell c;
  CNodeTable& nodes = net_->nodes();
  const uint32_t count = nodes.ListCount(index);
  c.nodes.reserve(count);
  for (uint32_t i = 0; i < count; ++i) c.nodes.push_back(nodes.GetListEntry(index, static_cast<uint32_t>(i)));
  for (int k = 0; k < CNodeTable::kLevelCounters; ++k) c.count_from_level[k] = nodes.GetCellCountFromLevel(index, k);
  cells_.push_back(std::move(c));
  if (slot != nullptr) *slot = static_cast<uint32_t>(cells_.size());
  return cells_.back();
}

void NetworkDrawData::ReadNode(uint32_t id, Node* out) {
  CNodeTable& nodes = net_->nodes();
  out->position = nodes.GetPosition(id);
  nodes.GetSegments(id, out->segments);
  int used = 0;
  for (uint32_t s : out->segments) used += s != 0;
  out->dead_end = used == 1;
}

const NetworkDrawData::Node& NetworkDrawData::node(uint32_t id) {
  return Entry(&node_index_, &nodes_, &spare_node_, id, [this](uint32_t n, Node* out) { ReadNode(n, out); });
}

void NetworkDrawData::ReadSegment(uint32_t id, Segment* out) {
  CNetDB& net = *net_;
  out->valid = net.IsValidSegmentId(id);
  if (!out->valid) {
    // What the single-field getters give for a slot naming no record.
    out->node1 = net.segments().GetNode1(id);
    out->node2 = net.segments().GetNode2(id);
    return;
  }
  SegmentRecord r;
  net.segments().ReadRecord(id, &r);
  out->node1 = r.node1;
  out->node2 = r.node2;
  out->class_byte = r.class_byte;
  out->slope = static_cast<int8_t>(r.slope);
  out->even_first = r.even_first;
  out->even_last = r.even_last;
  out->odd_first = r.odd_first;
  out->odd_last = r.odd_last;
  out->shaped = r.point_id != 0;
  out->first_point = static_cast<uint32_t>(points_.size());
  if (out->shaped) {
    // A broken chain keeps the points read before the break, as a direct
    // read does.
    net.GetSegmentPoints(id, &chain_);
    for (const SegPointRecord& p : chain_) points_.push_back({p.longitude, p.latitude});
  }
  out->point_count = static_cast<uint32_t>(points_.size()) - out->first_point;
  out->bounds = GeoRect::Of(node(out->node1).position);
  out->bounds.Include(node(out->node2).position);
  for (const GeoPoint& p : shape(*out)) out->bounds.Include(p);
  out->readable = EndsListIt(id, *out);
}

namespace {

bool Lists(const NetworkDrawData::Node& node, uint32_t segment) {
  return std::find(std::begin(node.segments), std::end(node.segments), segment) != std::end(node.segments);
}

}  // namespace

// The network's own rule (the check Verifica makes): a segment's end nodes
// list it among their segments. A node whose file holds other bytes than
// were written breaks it for every segment that ends there, and its
// position sends them across the map.
bool NetworkDrawData::EndsListIt(uint32_t id, const Segment& s) {
  const bool listed[2] = {Lists(node(s.node1), id), Lists(node(s.node2), id)};
  if (listed[0] && listed[1]) return true;
  // Told only when a node makes no sense with any segment it lists: a
  // segment alone at odds with a node (an edit under way) is left out.
  const uint32_t ends[2] = {s.node1, s.node2};
  for (int e = 0; e < 2; ++e) {
    if (!listed[e] && !NodeFitsItsSegments(ends[e])) net_->nodes().ReportDamagedRecord(ends[e]);
  }
  return false;
}

bool NetworkDrawData::NodeFitsItsSegments(uint32_t id) {
  if (!net_->IsValidNodeId(id)) return true;  // no record to blame
  CSegmentTable& segments = net_->segments();
  bool any = false;
  for (const uint32_t seg : node(id).segments) {
    if (seg == 0) continue;
    any = true;
    if (net_->IsValidSegmentId(seg) && (segments.GetNode1(seg) == id || segments.GetNode2(seg) == id)) return true;
  }
  return !any;
}

const NetworkDrawData::Segment& NetworkDrawData::segment(uint32_t id) {
  return Entry(&segment_index_, &segments_, &spare_segment_, id,
               [this](uint32_t n, Segment* out) { ReadSegment(n, out); });
}

}  // namespace tebin
