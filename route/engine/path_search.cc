// The label-setting search of one leg: from the departure node of a source
// stop, settle nodes in increasing order of their label (travel time, or
// weighted cost) until every target is settled; across hyperlinks when the
// targets lie in other networks.
#include <cmath>
#include <cstdio>
#include <string>

#include "db/net_db.h"
#include "engine/path.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"

namespace tebin {

namespace {

constexpr uint32_t kDaySeconds = 86400;
constexpr uint32_t kPollEvery = 256;      // settled nodes between cancel polls (the first polls too)
constexpr uint32_t kProgressEvery = 500;  // settled nodes between progress texts
constexpr uint32_t kStatusSearchText = 63016;

// Metres between two positions, the fast algorithm's Manhattan measure
// (latitude units x 1/32.4, longitude units x 8/369).
inline double FastDistance(double lon1, double lat1, double lon2, double lat2) {
  return std::fabs(lat1 - lat2) * 0.0308641975308642 + std::fabs(lon1 - lon2) * 0.02168021680216802;
}

enum class TurnRule : uint8_t { kNone, kMatrix, kBySign };

// What the search needs of one network of the calculation.
struct SearchNet {
  CPath* path = nullptr;
  const RoadGraph* g = nullptr;
  CLabelStore* labels = nullptr;
  CPagedDWordArray* costs = nullptr;
  TurnRule turn = TurnRule::kMatrix;
  float levelFactor[kRoadLevels] = {};
  bool fastCompacted = false;  // level limits by LevelLastSeg
  bool fastFilter = false;     // FastAdmissible
  const std::vector<LinkEnd>* links = nullptr;
};

}  // namespace

// The search proper, a friend of CPath.
class PathSearch {
 public:
  PathSearch(CPath& driver, uint16_t source, const uint32_t* targets, uint16_t count, bool reach, uint32_t bound,
             bool multi)
      : d_(driver), source_(source), targets_(targets), count_(count), reach_(reach), bound_(bound), multi_(multi) {}

  int Run(bool simple) {
    const bool weighted = d_.weight_time_ != 1.0f;
    if (weighted) return simple ? Loop<true, true>() : Loop<true, false>();
    return simple ? Loop<false, true>() : Loop<false, false>();
  }

 private:
  void SetUp();
  uint32_t NearestDistance(double lon, double lat) const {
    double best = FastDistance(lon, lat, source_lon_, source_lat_);
    for (uint16_t j = 0; j < count_; ++j) {
      const double dj = FastDistance(lon, lat, d_.legs_[j].targetLon, d_.legs_[j].targetLat);
      if (dj < best) best = dj;
    }
    return static_cast<uint32_t>(best);
  }
  double NearestDistanceExact(double lon, double lat) const {
    double best = FastDistance(lon, lat, source_lon_, source_lat_);
    for (uint16_t j = 0; j < count_; ++j) {
      const double dj = FastDistance(lon, lat, d_.legs_[j].targetLon, d_.legs_[j].targetLat);
      if (dj < best) best = dj;
    }
    return best;
  }
  int GetBand(const RoadGraph& g, uint32_t t) const {
    const RoadGraph::NetworkValues& v = g.values();
    const int n = v.bands;
    if (t < v.bandStart[0]) return n - 1;
    for (int i = 0; i + 1 < n; ++i) {
      if (v.bandStart[i] <= t && t < v.bandStart[i + 1]) return i;
    }
    return n - 1;
  }
  uint8_t TurnTime(const SearchNet& net, uint32_t node, int arriving, int leaving) const {
    switch (net.turn) {
      case TurnRule::kNone:
        return 1;
      case TurnRule::kMatrix:
        // Arrivals over a hyperlink (slots 6 and 7) have no matrix row.
        return arriving < kNodeSlots ? net.g->TurnTime(node, arriving, leaving) : 0;
      case TurnRule::kBySign:
        return arriving < kNodeSlots ? d_.params_.TurnTimes[net.g->Sign(node, arriving)][1] : 0;
    }
    return 0;
  }
  uint32_t ValueOf(uint32_t key, bool weighted) {
    SearchNet& n = nets_[KeyNet(key)];
    return weighted ? n.costs->GetAt(KeyNode(key)) : LabelValue(n.labels->GetAt(KeyNode(key)));
  }
  bool Settled(uint32_t net, uint32_t node) { return LabelSettled(nets_[net].labels->GetAt(node)); }

  template <bool kWeighted, bool kSimple>
  int Loop();

  CPath& d_;
  uint16_t source_;
  const uint32_t* targets_;
  uint16_t count_;
  bool reach_;
  uint32_t bound_;
  bool multi_;
  SearchNet nets_[kMaxNetworks];
  size_t net_count_ = 0;
  double source_lon_ = 0, source_lat_ = 0;
  float time_factor_ = 0, length_factor_ = 0, toll_factor_ = 0, week_factor_ = 1;
  uint8_t vehicle_class_ = 2;
  uint32_t settled_ = 0;
};

void PathSearch::SetUp() {
  const Vehicle& vehicle = d_.CurrentVehicle();
  vehicle_class_ = vehicle.Class;
  const bool fast = d_.use_fast_;
  net_count_ = d_.networks_.size();
  std::array<uint32_t*, 16> where{};
  for (size_t k = 0; k < net_count_; ++k) {
    CPath& p = d_.PathOf(static_cast<uint32_t>(k));
    SearchNet& n = nets_[k];
    n.path = &p;
    n.g = p.graph_.get();
    n.labels = &p.path_labels_;
    n.costs = &p.cost_labels_;
    n.links = &p.link_ends_;
    const RoadGraph::NetworkValues& v = n.g->values();
    n.turn = vehicle.Class == 0 ? TurnRule::kNone : (v.kind == 0 ? TurnRule::kMatrix : TurnRule::kBySign);
    for (int l = 0; l < kRoadLevels; ++l) {
      if (l >= 12 || vehicle.Speed[l] == 0) {
        n.levelFactor[l] = 1.0f;  // a vehicle without a speed for the level keeps its mean speed
      } else {
        n.levelFactor[l] = static_cast<float>(v.midSpeed[l]) / static_cast<float>(vehicle.Speed[l]);
      }
    }
    n.fastCompacted = fast && v.compacted;
    n.fastFilter = fast && !v.compacted;
    where[k] = p.heap_where_.data();
    // Every label reads its fill value again.
    p.path_labels_.Reset();
    if (d_.weight_time_ != 1.0f) p.cost_labels_.Reset();
  }
  d_.open_.Start(d_.open_mode_, where);

  // Cost factors.
  const bool distance_criterion =
      d_.weight_time_ == 0.0f && d_.weight_length_ == 1.0f && d_.weight_toll_ == 0.0f;
  if (reach_ && distance_criterion) {
    time_factor_ = length_factor_ = toll_factor_ = 1.0f;
  } else {
    time_factor_ = static_cast<float>(vehicle.DriverCostPerHour) * 0.00027777778f;
    length_factor_ = static_cast<float>(vehicle.CostPerKm) * 0.001f;
    toll_factor_ =
        static_cast<float>(static_cast<int64_t>(vehicle.TollCostPerKm) - static_cast<int64_t>(vehicle.CostPerKm)) *
        0.001f;
  }
  week_factor_ = 1.0f;
  if (vehicle.Class != 0) {
    const int week = d_.params_.Week >= 1 && d_.params_.Week <= kWeeksPerYear ? d_.params_.Week : 1;
    week_factor_ = d_.params_.WeekCoef[week - 1];
  }
}

template <bool kWeighted, bool kSimple>
int PathSearch::Loop() {
  SetUp();
  const RouteStop& src = d_.work_stops_[source_];
  uint32_t cur = src.departureNode;
  uint32_t cur_net = d_.FindMapIndex(src.networkId);
  if (cur_net >= net_count_) return PATH_NO_PATH;
  const RouteParams& prm = d_.params_;
  const bool pedestrian = vehicle_class_ == 0;
  const uint32_t unreached = kWeighted ? kCostUnreached : LABEL_UNREACHED;
  OpenList& open = d_.open_;
  const bool heap = open.mode() == OpenList::Mode::kIndexedHeap;
  CPath::StatusCallback* status = d_.status_ ? &d_.status_ : nullptr;
  ProgressSink& sink = d_.Sink();

  {
    SearchNet& sn = nets_[cur_net];
    if (!sn.g->IsNode(cur)) return PATH_NO_PATH;
    // Arriving slot of the source: the first slot whose segment ends at the
    // stop's arrival node, so that turn times at the source count.
    int slot0 = 0;
    const uint32_t* slots = sn.g->Slots(cur);
    for (int k = 0; k < kNodeSlots; ++k) {
      const uint32_t s = slots[k];
      if (s != 0 && (sn.g->Node1(s) == src.arrivalNode || sn.g->Node2(s) == src.arrivalNode)) {
        slot0 = k;
        break;
      }
    }
    *sn.labels->GetPtrForWrite(cur) = LABEL_SETTLED | (static_cast<uint32_t>(slot0) << kLabelSlotShift);
    if (kWeighted) *sn.costs->GetPtrForWrite(cur) = 0;
    source_lon_ = sn.g->Lon(cur);
    source_lat_ = sn.g->Lat(cur);
  }
  // Target positions for the fast algorithm, each from its own network.
  for (uint16_t j = 0; j < count_; ++j) {
    RouteLeg& leg = d_.legs_[j];
    const SearchNet& tn = nets_[leg.targetNetwork < net_count_ ? leg.targetNetwork : cur_net];
    if (tn.g->IsNode(targets_[j])) {
      leg.targetLon = tn.g->Lon(targets_[j]);
      leg.targetLat = tn.g->Lat(targets_[j]);
    }
  }

  uint16_t first_open_target = 0;
  bool aborted = false;
  int failure = PATH_OK;
  for (;;) {
    SearchNet& sn = nets_[cur_net];
    const RoadGraph& g = *sn.g;
    const uint32_t label = sn.labels->GetAt(cur);
    const uint32_t cur_time = LabelValue(label);
    const uint32_t cur_cost = kWeighted ? sn.costs->GetAt(cur) : 0;
    const uint32_t cur_value = kWeighted ? cur_cost : cur_time;
    const int arriving = LabelSlot(label);

    if (!(reach_ && cur_value >= bound_)) {
      // Clock, weekday and band of the current node.
      int weekday = 0, band = 0;
      float coef = 1.0f;
      if (!kSimple) {
        const uint64_t clock = static_cast<uint64_t>(d_.clock_time_) + cur_time;
        const uint32_t day_offset = static_cast<uint32_t>(clock / kDaySeconds);
        const uint32_t seconds = static_cast<uint32_t>(clock % kDaySeconds);
        const uint32_t day = prm.Day < 0 ? 0u : static_cast<uint32_t>(prm.Day);
        weekday = static_cast<int>((day + day_offset) % static_cast<uint32_t>(g.values().days));
        band = GetBand(g, seconds);
        coef = prm.Atmospheric[band] * prm.TimeZoneRow[weekday][band];
      }
      uint32_t level_limit = 0xFFFFFFFFu;
      if (sn.fastCompacted) {
        const uint32_t dist = NearestDistance(g.Lon(cur), g.Lat(cur));
        int k = 11;
        for (int i = 0; i < kDistanceGroups; ++i) {
          if (prm.MaxDistancePerLevel[i] >= dist) {
            k = i;
            break;
          }
        }
        level_limit = g.values().levelLastSeg[k];
      }
      const uint32_t* slots = g.Slots(cur);
      for (int slot = 0; slot < kNodeSlots; ++slot) {
        const uint32_t seg = slots[slot];
        if (seg == 0 || seg > level_limit) continue;
        const uint32_t n1 = g.Node1(seg);
        const uint32_t n2 = g.Node2(seg);
        if (n1 == 0) continue;  // a slot naming a missing segment
        const uint32_t nb = n1 == cur ? n2 : n1;
        const uint8_t cls = g.ClassByte(seg);
        const uint8_t way = ClassWay(cls);
        const uint8_t level = ClassLevel(cls);
        if (!pedestrian) {
          if (way == WAY_TO_START && n1 == cur && n2 != cur) continue;
          if (way == WAY_TO_END && n2 == cur && n1 != cur) continue;
          if (level == 12) continue;
        }
        if (ClassCapacity(cls) < vehicle_class_) continue;
        const uint32_t nb_label = sn.labels->GetAt(nb);
        if (LabelSettled(nb_label)) continue;
        if (sn.fastFilter) {
          const int lv = g.values().priorityField ? g.Priority(seg) : level;
          if (lv < 11) {
            const double dist = NearestDistanceExact(g.Lon(nb), g.Lat(nb));
            if (dist != 0 && static_cast<uint32_t>(dist) > prm.MaxDistancePerLevel[lv]) continue;
          }
        }
        const bool was_unreached = LabelValue(nb_label) == LABEL_UNREACHED;
        // Segment time.
        const float lf = level >= kRoadLevels ? 1.0f : sn.levelFactor[level];
        float seg_time;
        if (kSimple) {
          uint32_t t = g.Time(seg, 0, 0);
          if (t == 0) t = 1;
          seg_time = static_cast<float>(t) * lf;
        } else {
          uint32_t t = g.Time(seg, weekday, band);
          if (t == 0) t = 1;
          const float turn = static_cast<float>(TurnTime(sn, cur, arriving, slot));
          seg_time = turn + static_cast<float>(t) * ((coef * lf) * week_factor_);
        }
        bool improved = false;
        uint32_t new_key_value = unreached;
        if (!kWeighted) {
          const float nv = static_cast<float>(cur_time) + seg_time;
          if (static_cast<float>(LabelValue(nb_label)) > nv) {
            const uint32_t v = nv >= static_cast<float>(kMaxLabelValue) ? kMaxLabelValue : static_cast<uint32_t>(nv);
            const int nslot = g.SlotOf(nb, seg);
            uint32_t* p = sn.labels->GetPtrForWrite(nb);
            *p = (*p & LABEL_SETTLED) | v | (static_cast<uint32_t>(nslot & 7) << kLabelSlotShift);
            improved = true;
            new_key_value = v;
          } else {
            new_key_value = LabelValue(nb_label);
          }
        } else {
          const double len = g.Length(seg);
          double nc = static_cast<double>(cur_cost) +
                      (static_cast<double>(time_factor_ * seg_time) * d_.weight_time_ +
                       static_cast<double>(d_.weight_length_ * length_factor_) * len);
          if (d_.weight_toll_ != 0.0f && g.Toll(seg)) nc += static_cast<double>(toll_factor_ * d_.weight_toll_) * len;
          if (nc < 0) nc = 0;
          const uint32_t old_cost = sn.costs->GetAt(nb);
          if (static_cast<double>(old_cost) > nc) {
            const uint32_t c = nc >= 4294967294.0 ? 0xFFFFFFFEu : static_cast<uint32_t>(nc);
            *sn.costs->GetPtrForWrite(nb) = c;
            const float tv = static_cast<float>(cur_time) + seg_time;
            const uint32_t v = tv >= static_cast<float>(kMaxLabelValue) ? kMaxLabelValue : static_cast<uint32_t>(tv);
            const int nslot = g.SlotOf(nb, seg);
            uint32_t* p = sn.labels->GetPtrForWrite(nb);
            *p = (*p & LABEL_SETTLED) | v | (static_cast<uint32_t>(nslot & 7) << kLabelSlotShift);
            improved = true;
            new_key_value = c;
          } else {
            new_key_value = old_cost;
          }
        }
        const uint32_t key = NodeKey(nb, cur_net);
        if (was_unreached) {
          if (!open.Append(key, new_key_value)) {
            failure = PATH_NO_MEMORY;
            break;
          }
        } else if (improved && heap) {
          open.Lower(key, new_key_value);
        }
      }
      if (failure != PATH_OK) break;

      // Hyperlinks: the first link of the node only; crossing costs nothing.
      if (multi_) {
        const std::vector<LinkEnd>& links = *sn.links;
        for (const LinkEnd& e : links) {
          if (e.node != cur) continue;
          if (e.otherIndex < net_count_) {
            SearchNet& on = nets_[e.otherIndex];
            const uint32_t other = e.otherNode;
            if (on.g->IsNode(other)) {
              const uint32_t ol = on.labels->GetAt(other);
              if (!LabelSettled(ol)) {
                const bool was_unreached = LabelValue(ol) == LABEL_UNREACHED;
                const uint32_t old_value = kWeighted ? on.costs->GetAt(other) : LabelValue(ol);
                if (was_unreached || cur_value <= old_value) {
                  int slot = 6;
                  for (const LinkEnd& back : *on.links) {
                    if (back.node == other) {
                      if (back.otherNode != cur || back.otherIndex != cur_net) slot = 7;
                      break;
                    }
                  }
                  *on.labels->GetPtrForWrite(other) = cur_time | (static_cast<uint32_t>(slot) << kLabelSlotShift);
                  if (kWeighted) *on.costs->GetPtrForWrite(other) = cur_cost;
                  const uint32_t key = NodeKey(other, e.otherIndex);
                  if (was_unreached) {
                    if (!open.Append(key, cur_value)) {
                      failure = PATH_NO_MEMORY;
                      break;
                    }
                  } else if (heap) {
                    open.Lower(key, cur_value);
                  }
                }
              }
            }
          }
          break;
        }
        if (failure != PATH_OK) break;
      }
    }

    // Selection.
    uint32_t key = 0;
    if (heap) {
      if (!open.PopMin(unreached, &key)) break;
    } else {
      uint32_t best = unreached;
      size_t best_pos = 0;
      for (size_t pos = 0; pos < open.size(); ++pos) {
        const uint32_t v = ValueOf(open.entry(pos), kWeighted);
        if (v < best) {
          best = v;
          best_pos = pos;
        }
      }
      if (best == unreached) break;
      key = open.entry(best_pos);
      open.RemoveAt(best_pos);
    }
    cur = KeyNode(key);
    cur_net = KeyNet(key);
    *nets_[cur_net].labels->GetPtrForWrite(cur) |= LABEL_SETTLED;
    if (d_.settle_observer_) d_.settle_observer_(key);

    // Targets.
    while (first_open_target < count_ &&
           Settled(d_.legs_[first_open_target].targetNetwork, targets_[first_open_target])) {
      ++first_open_target;
    }
    if (count_ > 0 && first_open_target == count_) break;

    ++settled_;
    if (status != nullptr && settled_ % kProgressEvery == 0) {
      d_.StatusSearch(static_cast<uint16_t>(source_ + 1), settled_, LabelValue(nets_[cur_net].labels->GetAt(cur)));
    }
    if (settled_ % kPollEvery == 1 && sink.Cancelled()) {
      aborted = true;
      break;
    }
  }

  for (size_t k = 0; k < net_count_; ++k) {
    if (int r = nets_[k].labels->result()) return r;
    if (kWeighted && !nets_[k].costs->ok()) return PATH_NO_MEMORY;
  }
  if (failure != PATH_OK) return failure;
  if (aborted) return PATH_ABORTED;
  if (reach_) return PATH_OK;
  bool all = true;
  for (uint16_t j = 0; j < count_; ++j) {
    if (!Settled(d_.legs_[j].targetNetwork, targets_[j])) all = false;
  }
  if (all) return PATH_OK;
  // Which working stops were reached: every one but the targets left open.
  std::vector<std::pair<uint16_t, uint8_t>> flags;
  for (uint16_t j = 0; j < count_; ++j) {
    flags.emplace_back(d_.legs_[j].targetStop, Settled(d_.legs_[j].targetNetwork, targets_[j]) ? 1 : 0);
  }
  for (RouteLeg& leg : d_.legs_) leg.reached = 1;
  for (const auto& [stop, reached] : flags) {
    if (stop < d_.legs_.size()) d_.legs_[stop].reached = reached;
  }
  return PATH_NO_PATH;
}

// ---- CPath side ------------------------------------------------------------------

ProgressSink& CPath::Sink() const {
  static ProgressSink default_sink;
  return sink_ != nullptr ? *sink_ : default_sink;
}

void CPath::Status(const std::string& text) const {
  if (status_) status_(text);
}

void CPath::StatusSearch(uint16_t search, uint32_t settled, uint32_t value) const {
  if (!status_) return;
  std::string format = LoadResString(kStatusSearchText);
  if (format.empty()) format = "Calcolo del percorso n. %3d | Incroci: %6lu | Cronometro: %dh%02dm";
  char text[160];
  std::snprintf(text, sizeof text, format.c_str(), static_cast<int>(search), static_cast<unsigned long>(settled),
                static_cast<int>(value / 3600), static_cast<int>(value / 60 % 60));
  status_(text);
}

int CPath::SearchDispatch(uint16_t source, const uint32_t* target_nodes, uint16_t target_count, bool reachability,
                          uint32_t bound) {
  const uint8_t source_net = FindMapIndex(work_stops_[source].networkId);
  bool multi = false;
  for (uint16_t j = 0; j < target_count; ++j) {
    if (legs_[j].targetNetwork != source_net) multi = true;
  }
  PathSearch search(*this, source, target_nodes, target_count, reachability, bound, multi);
  const bool simple = !multi && source_net < networks_.size() && PathOf(source_net).graph_->values().kind == 2;
  return search.Run(simple);
}

uint32_t CPath::LabelOf(uint32_t net, uint32_t node) {
  if (net >= networks_.size()) return LABEL_UNREACHED;
  CPath& p = PathOf(net);
  if (!p.graph_ || !p.graph_->IsNode(node)) return LABEL_UNREACHED;
  return p.path_labels_.GetAt(node);
}

uint32_t CPath::CostOf(uint32_t net, uint32_t node) {
  if (net >= networks_.size()) return kCostUnreached;
  CPath& p = PathOf(net);
  if (!p.cost_store_ready_ || !p.graph_ || !p.graph_->IsNode(node)) return kCostUnreached;
  return p.cost_labels_.GetAt(node);
}

}  // namespace tebin
