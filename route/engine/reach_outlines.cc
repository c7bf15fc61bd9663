#include "route/engine/reach_outlines.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "netdb/db/net_db.h"
#include "route/engine/path.h"
#include "foundation/geo/line_stepper.h"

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

  // Traces around the marked cells: down the west side, east along the
  // bottom, up the east side and back west along the top.
  void TraceOutline(std::vector<GeoPoint>* out) {
    int c0 = 0;
    for (int row = 0; row < n_; ++row) {
      const int c = FirstFromWest(row);
      if (c < 0) continue;
      out->push_back(At(row, c).left);
      if (row == 0) c0 = c;
    }
    int r1 = n_ - 1;
    const int cs = FirstFromWest(n_ - 1);
    if (cs >= 0) {
      out->push_back(At(n_ - 1, cs).bottom);
      for (int c = cs + 1; c < n_; ++c) {
        for (int row = n_ - 1; row >= 0; --row) {
          if (At(row, c).empty()) continue;
          out->push_back(At(row, c).bottom);
          if (c == n_ - 1) r1 = row;
          break;
        }
      }
    }
    if (!At(r1, n_ - 1).empty()) out->push_back(At(r1, n_ - 1).right);
    int c1 = n_ - 1;
    for (int row = r1 - 1; row >= 0; --row) {
      const int c = FirstFromEast(row);
      if (c < 0) continue;
      out->push_back(At(row, c).right);
      if (row == 0) c1 = c;
    }
    if (!At(0, c1).empty()) out->push_back(At(0, c1).top);
    for (int c = c1 - 1; c > c0; --c) {
      for (int row = 0; row < n_; ++row) {
        if (At(row, c).empty()) continue;
        out->push_back(At(row, c).top);
        break;
      }
    }
  }

 private:
  Cell& At(int row, int col) { return cells_[static_cast<size_t>(row) * n_ + col]; }
  int FirstFromWest(int row) {
    for (int c = 0; c < n_; ++c) {
      if (!At(row, c).empty()) return c;
    }
    return -1;
  }
  int FirstFromEast(int row) {
    for (int c = n_ - 1; c >= 0; --c) {
      if (!At(row, c).empty()) return c;
    }
    return -1;
  }

  int n_;
  std::vector<Cell> cells_;
  GeoRect box_;
  double w_ = 0, h_ = 0;
};

// The last reachability calculation on the route's own network: each
// node's band and the slot of the segment that reached it.
class ReachedNodes {
 public:
  ReachedNodes(const RoadGraph& g, CNetDB& db, const std::vector<uint8_t>& bands, uint32_t start)
      : g_(g), db_(db), bands_(bands), start_(start) {}

  // Each band's box holds its nodes and the shapes of the segments that
  // reached them; cumulative: a node of band t widens the boxes t..4.
  std::array<GeoRect, 5> BandBoxes() {
    std::array<GeoRect, 5> boxes;
    for (uint32_t node = 1; node <= g_.last_node(); ++node) {
      const int t = BandOf(node);
      if (t > 4) continue;
      const GeoPoint p = Position(node);
      for (int b = t; b < 5; ++b) boxes[b].Include(p);
      const int slot = OwnSlot(node);
      const uint32_t seg = slot < kNodeSlots ? g_.Slots(node)[slot] : 0;
      if (seg != 0 && g_.IsSegment(seg) && db_.GetSegmentPoints(seg, &points_)) {
        for (const SegPointRecord& sp : points_) {
          for (int b = t; b < 5; ++b) boxes[b].Include(GeoPoint{sp.longitude, sp.latitude});
        }
      }
    }
    return boxes;
  }

  // Marks the nodes of bands up to `band` and the segments between them:
  // each node's own reaching segment, and a segment to another node of
  // those bands unless it is that node's reaching segment (marked from it).
  void MarkBandRoads(int band, Grid* grid) {
    for (uint32_t node = 1; node <= g_.last_node(); ++node) {
      if (BandOf(node) > band) continue;
      grid->Mark(g_.Lon(node), g_.Lat(node));
      const int mine = OwnSlot(node);
      for (int k = 0; k < kNodeSlots; ++k) {
        const uint32_t seg = g_.Slots(node)[k];
        if (seg == 0 || !g_.IsSegment(seg)) continue;
        if (k != mine) {
          const uint32_t m = g_.OtherNode(seg, node);
          if (BandOf(m) > band) continue;
          const int mslot = OwnSlot(m);
          if (m != start_ && mslot < kNodeSlots && g_.Slots(m)[mslot] == seg) continue;
        }
        MarkSegment(node, seg, grid);
      }
    }
  }

 private:
  int BandOf(uint32_t node) const {
    if (node == start_) return 0;
    if (node == 0 || node - 1 >= bands_.size()) return 15;
    return bands_[node - 1] & 0x0F;
  }
  int OwnSlot(uint32_t node) const {
    if (node == 0 || node - 1 >= bands_.size()) return 0;
    return (bands_[node - 1] >> 5) & 7;
  }
  GeoPoint Position(uint32_t node) const { return GeoPoint{g_.Lon(node), g_.Lat(node)}; }

  // Along the segment's shape points, or straight from `node` to the other end.
  void MarkSegment(uint32_t node, uint32_t seg, Grid* grid) {
    points_.clear();
    db_.GetSegmentPoints(seg, &points_);
    if (points_.empty()) {
      grid->Walk(Position(node), Position(g_.OtherNode(seg, node)));
      return;
    }
    GeoPoint previous = Position(g_.Node1(seg));
    for (const SegPointRecord& sp : points_) {
      const GeoPoint p{sp.longitude, sp.latitude};
      grid->Mark(p.lon, p.lat);
      grid->Walk(previous, p);
      previous = p;
    }
    grid->Walk(previous, Position(g_.Node2(seg)));
  }

  const RoadGraph& g_;
  CNetDB& db_;
  const std::vector<uint8_t>& bands_;
  const uint32_t start_;
  std::vector<SegPointRecord> points_;  // scratch
};

}  // namespace

int BuildReachOutlines(CPath& path, uint8_t precision, ReachOutlines* outlines) {
  for (auto& o : *outlines) o.clear();
  CNetDB* net = path.ownNetwork();
  const RoadGraph* graph = path.graph();
  if (net == nullptr || graph == nullptr || path.workStops().empty()) return PATH_OK;
  ReachedNodes reached(*graph, *net, path.bandMap(), path.workStops()[0].departureNode);
  const int n = (precision > 100 ? 100 : precision) + 2;

  std::unique_ptr<Grid> grid;
  std::array<GeoRect, 5> boxes;
  try {
    grid = std::make_unique<Grid>(n);
    boxes = reached.BandBoxes();
  } catch (const std::bad_alloc&) {
    return PATH_NO_MEMORY;
  }

  int result = PATH_OK;
  for (int b = 0; b < 5; ++b) {
    if (!grid->Start(boxes[b])) continue;  // no width or no height: no cells to trace
    reached.MarkBandRoads(b, grid.get());
    std::vector<GeoPoint>& out = (*outlines)[b];
    try {
      grid->TraceOutline(&out);
    } catch (const std::bad_alloc&) {
      out.clear();
      result = PATH_NO_MEMORY;
    }
  }
  return result;
}

}  // namespace tebin
