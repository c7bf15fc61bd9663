#include "engine/reach_outlines.h"

#include <cmath>
#include <limits>
#include <new>

#include "db/net_db.h"
#include "engine/path.h"
#include "geo/line_stepper.h"

namespace tebin {

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// The four extreme points of what was marked in a cell.
struct Cell {
  GeoPoint left{kMax, 0};
  GeoPoint top{0, kMin};
  GeoPoint bottom{0, kMax};
  GeoPoint right{kMin, 0};
  bool empty() const { return left.lon == kMax; }
};

class Grid {
 public:
  explicit Grid(int n) : n_(n), cells_(static_cast<size_t>(n) * n) {}

  // False when the box has no usable cell size.
  bool Start(const GeoRect& box) {
    for (Cell& c : cells_) c = Cell{};
    box_ = box;
    w_ = (static_cast<double>(box.east) - box.west) / n_;
    h_ = (static_cast<double>(box.north) - box.south) / n_;
    return !box.IsEmpty() && w_ > 0 && h_ > 0;
  }

  void Mark(int32_t x, int32_t y) {
    const double fc = (static_cast<double>(x) - box_.west) / w_;
    const double fr = std::fabs(static_cast<double>(y) - box_.north) / h_;
    if (!(fc >= 0) || !(fr >= 0) || fc > n_ || fr > n_) return;  // outside the box: no cell
    int col = static_cast<int>(fc);
    int row = static_cast<int>(fr);
    if (col == n_) col = n_ - 1;
    if (row == n_) row = n_ - 1;
    if (y > box_.north) return;  // |y - north| folds points north of the box back in
    Cell& c = At(row, col);
    if (x < c.left.lon) c.left = {x, y};
    if (y > c.top.lat) c.top = {x, y};
    if (y < c.bottom.lat) c.bottom = {x, y};
    if (x > c.right.lon) c.right = {x, y};
  }

  // Marks the points the line stepper yields from a to b (not a itself).
  void Walk(GeoPoint a, GeoPoint b) {
    CLineStepper stepper;
    stepper.Start(a.lon, a.lat, b.lon, b.lat, w_, h_);
    int32_t x, y;
    while (stepper.Next(&x, &y)) Mark(x, y);
  }

  Cell& At(int row, int col) { return cells_[static_cast<size_t>(row) * n_ + col]; }
  int n() const { return n_; }

 private:
  int n_;
  std::vector<Cell> cells_;
  GeoRect box_;
  double w_ = 0, h_ = 0;
};

}  // namespace

int BuildReachOutlines(CPath& path, uint8_t precision, ReachOutlines* outlines) {
  for (auto& o : *outlines) o.clear();
  CNetDB* net = path.ownNetwork();
  const RoadGraph* graph = path.graph();
  if (net == nullptr || graph == nullptr || path.workStops().empty()) return PATH_OK;
  const RoadGraph& g = *graph;
  CNetDB& db = *net;
  const std::vector<uint8_t>& bands = path.bandMap();
  const uint32_t start = path.workStops()[0].departureNode;
  const int n = (precision > 100 ? 100 : precision) + 2;

  const auto band_of = [&](uint32_t node) -> int {
    if (node == start) return 0;
    if (node == 0 || node - 1 >= bands.size()) return 15;
    return bands[node - 1] & 0x0F;
  };
  const auto own_slot = [&](uint32_t node) -> int {
    if (node == 0 || node - 1 >= bands.size()) return 0;
    return (bands[node - 1] >> 5) & 7;
  };
  const auto position = [&](uint32_t node) { return GeoPoint{g.Lon(node), g.Lat(node)}; };

  std::unique_ptr<Grid> grid;
  std::array<GeoRect, 5> boxes;
  std::vector<SegPointRecord> points;
  try {
    grid = std::make_unique<Grid>(n);
    // Band boxes, cumulative: a node of band t widens the boxes t..4.
    for (uint32_t node = 1; node <= g.last_node(); ++node) {
      const int t = band_of(node);
      if (t > 4) continue;
      const GeoPoint p = position(node);
      for (int b = t; b < 5; ++b) boxes[b].Include(p);
      const int slot = own_slot(node);
      const uint32_t seg = slot < kNodeSlots ? g.Slots(node)[slot] : 0;
      if (seg != 0 && g.IsSegment(seg) && db.GetSegmentPoints(seg, &points)) {
        for (const SegPointRecord& sp : points) {
          for (int b = t; b < 5; ++b) boxes[b].Include(GeoPoint{sp.longitude, sp.latitude});
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return PATH_NO_MEMORY;
  }

  int result = PATH_OK;
  for (int b = 0; b < 5; ++b) {
    if (!grid->Start(boxes[b])) continue;  // no width or no height: no cells to trace
    // Mark the reached roads of the band.
    for (uint32_t node = 1; node <= g.last_node(); ++node) {
      if (band_of(node) > b) continue;
      grid->Mark(g.Lon(node), g.Lat(node));
      const int mine = own_slot(node);
      for (int k = 0; k < kNodeSlots; ++k) {
        const uint32_t seg = g.Slots(node)[k];
        if (seg == 0 || !g.IsSegment(seg)) continue;
        if (k != mine) {
          const uint32_t m = g.OtherNode(seg, node);
          if (band_of(m) > b) continue;
          const int mslot = own_slot(m);
          if (m != start && mslot < kNodeSlots && g.Slots(m)[mslot] == seg) continue;
        }
        points.clear();
        db.GetSegmentPoints(seg, &points);
        if (!points.empty()) {
          GeoPoint previous = position(g.Node1(seg));
          for (const SegPointRecord& sp : points) {
            const GeoPoint p{sp.longitude, sp.latitude};
            grid->Mark(p.lon, p.lat);
            grid->Walk(previous, p);
            previous = p;
          }
          grid->Walk(previous, position(g.Node2(seg)));
        } else {
          grid->Walk(position(node), position(g.OtherNode(seg, node)));
        }
      }
    }
    // Trace around the grid.
    std::vector<GeoPoint>& out = (*outlines)[b];
    try {
      Grid& gr = *grid;
      const auto first_from_west = [&](int row) {
        for (int c = 0; c < n; ++c) {
          if (!gr.At(row, c).empty()) return c;
        }
        return -1;
      };
      const auto first_from_east = [&](int row) {
        for (int c = n - 1; c >= 0; --c) {
          if (!gr.At(row, c).empty()) return c;
        }
        return -1;
      };
      int c0 = 0;
      for (int row = 0; row < n; ++row) {
        const int c = first_from_west(row);
        if (c < 0) continue;
        out.push_back(gr.At(row, c).left);
        if (row == 0) c0 = c;
      }
      int r1 = n - 1;
      const int cs = first_from_west(n - 1);
      if (cs >= 0) {
        out.push_back(gr.At(n - 1, cs).bottom);
        for (int c = cs + 1; c < n; ++c) {
          for (int row = n - 1; row >= 0; --row) {
            if (gr.At(row, c).empty()) continue;
            out.push_back(gr.At(row, c).bottom);
            if (c == n - 1) r1 = row;
            break;
          }
        }
      }
      if (!gr.At(r1, n - 1).empty()) out.push_back(gr.At(r1, n - 1).right);
      int c1 = n - 1;
      for (int row = r1 - 1; row >= 0; --row) {
        const int c = first_from_east(row);
        if (c < 0) continue;
        out.push_back(gr.At(row, c).right);
        if (row == 0) c1 = c;
      }
      if (!gr.At(0, c1).empty()) out.push_back(gr.At(0, c1).top);
      for (int c = c1 - 1; c > c0; --c) {
        for (int row = 0; row < n; ++row) {
          if (gr.At(row, c).empty()) continue;
          out.push_back(gr.At(row, c).top);
          break;
        }
      }
    } catch (const std::bad_alloc&) {
      out.clear();
      result = PATH_NO_MEMORY;
    }
  }
  return result;
}

}  // namespace tebin
