#include "view/overlay/town_layer.h"

#include "netdb/measure/measures.h"
#include "view/overlay/symbol_scale.h"

namespace tebin {

int TownStyleTable::ClassOf(double v, const std::vector<double>& limits) {
  for (size_t i = 0; i < limits.size(); ++i) {
    if (i == 0 ? v <= limits[0] : (limits[i - 1] <= v && v <= limits[i])) return static_cast<int>(i);
  }
  return static_cast<int>(limits.size());
}

const TownStyleEntry* TownStyleTable::EntryFor(double zoom, uint32_t population) const {
  const size_t z = ClassOf(zoom, zoom_limits);
  const size_t p = ClassOf(population, population_limits);
  const size_t index = z + p * zoom_limits.size();
  // A class beyond the last limit has no entry of its own.
  if (z >= zoom_limits.size() || index >= entries.size()) return nullptr;
  return &entries[index];
}

void TownLayer::AddTownLeg(int x1, int y1, int x2, int y2, uint32_t segment, uint32_t town) {
  if (town == 0) return;
  auto [it, added] = index_.try_emplace(town, towns_.size());
  if (added) towns_.push_back({town, {}});
  towns_[it->second].legs.push_back({x1, y1, x2, y2, segment});
}

// Walks from a node along the segments of one town, slots 3, 2, 1, 0 first,
// until it comes back to a node of its own path; the ring closed that way is
// filled with the current brush. Nodes keep their marks across the walks of
// one area drawing, so each is started from once.
class TownLayer::BorderTracer {
 public:
  BorderTracer(CNetDB* net, const OverlayTarget* target)
      : net_(net), target_(target), marks_(net->LastId(kNodeKind) + 1, 0) {}

  bool marked(uint32_t node) const { return node < marks_.size() && marks_[node] != 0; }

  void Trace(uint32_t start, uint32_t town) {
    if (start >= marks_.size()) return;
    town_ = town;
    points_.clear();
    Walk(start, 0, 1);
  }

 private:
  bool Walk(uint32_t node, uint32_t from_segment, int depth) {
    WindowPoint p;
    if (!ClampedWindowPoint(*target_->transform, net_->nodes().GetLongitude(node), net_->nodes().GetLatitude(node),
                            &p)) {
      return false;
    }
    marks_[node] = static_cast<uint16_t>(depth);
    points_.resize(depth);
    points_[depth - 1] = {p.x, p.y};
    if (depth >= kMaxTraceDepth) return false;
    for (int slot : {3, 2, 1, 0}) {
      const uint32_t seg = net_->nodes().GetSegment(node, slot);
      if (seg == 0 || seg == from_segment || net_->ResolveZones(0, seg, 2) != town_) continue;
      const uint32_t other = GetOtherNode(*net_, seg, node);
      if (other >= marks_.size()) continue;
      const int d = marks_[other];
      if (d != 0) {
        if (d <= depth && depth - d >= 2) {
          target_->dc->Polygon(points_.data() + (d - 1), depth - d + 1);
          return true;
        }
        continue;
      }
      if (Walk(other, seg, depth + 1)) return true;
    }
    return false;
  }

  CNetDB* net_;
  const OverlayTarget* target_;
  std::vector<uint16_t> marks_;
  std::vector<gdi::Point> points_;
  uint32_t town_ = 0;
};

void TownLayer::DrawAreas(const OverlayTarget& target, CNetDB& net, const TownStyleTable& styles, double zoom) {
  gdi::DeviceContext& dc = *target.dc;
  BorderTracer tracer(&net, &target);
  const gdi::Pen old_pen = dc.SelectStockPen(gdi::NULL_PEN);
  const gdi::Brush old_brush = dc.GetCurrentBrush();
  for (const Town& town : towns_) {
    if (!net.IsValidTownId(town.id)) continue;
    const TownStyleEntry* entry = styles.EntryFor(zoom, net.towns().GetPopulation(town.id));
    if (entry == nullptr || (entry->flags & styles.area_mask) == 0) continue;
    TownRecord record;
    if (net.GetTown(town.id, &record) != 0) continue;
    dc.SelectObject(gdi::Brush::Solid(entry->fill_color));
    for (const LegEntry& leg : town.legs) {
      const uint32_t start = net.segments().GetNode1(leg.segment);
      if (tracer.marked(start)) continue;
      // The largest town's border is too long to trace.
      if (record.name != "Roma") tracer.Trace(start, town.id);
    }
  }
  dc.SelectObject(old_brush);
  dc.SelectObject(old_pen);
}

std::vector<std::string> TownLayer::LabelLines(const std::string& name) {
  if (name.size() > 6) {
    const size_t blank = name.find(' ', 6);
    if (blank != std::string::npos) return {name.substr(0, blank), name.substr(blank + 1)};
  }
  return {name};
}

void TownLayer::DrawLabels(const OverlayTarget& target, CNetDB& net, const TownStyleTable& styles, double zoom) {
  gdi::DeviceContext& dc = *target.dc;
  const gdi::Font old_font = dc.GetCurrentFont();
  const gdi::COLORREF old_color = dc.GetTextColor();
  const int old_mode = dc.GetBkMode();
  for (const Town& town : towns_) {
    TownRecord record;
    if (!net.IsValidTownId(town.id) || net.GetTown(town.id, &record) != 0) continue;
    const TownStyleEntry* entry = styles.EntryFor(zoom, record.population);
    const bool label_bit = entry != nullptr && (entry->flags & styles.label_mask) != 0;
    if (label_bit) {
      dc.SelectObject(gdi::Font(entry->font));
      dc.SetTextColor(entry->text_color);
      dc.SetBkMode(gdi::TRANSPARENT);
    }
    if (!label_bit && !(record.level == 1 && zoom <= styles.level1_zoom_limit)) continue;
    WindowPoint at;
    if (!ClampedWindowPoint(*target.transform, record.longitude, record.latitude, &at)) continue;
    int y = at.y;
    for (const std::string& line : LabelLines(record.name)) {
      dc.TextOut(at.x, y, line);
      y += dc.GetTextExtent(line).cy + 1;
    }
  }
  dc.SetBkMode(old_mode);
  dc.SetTextColor(old_color);
  dc.SelectObject(old_font);
  towns_.clear();
  index_.clear();
}

}  // namespace tebin
