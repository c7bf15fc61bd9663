// Branch and bound for the circuit's visiting order. Each node of the search
// tree solves the assignment problem over the current matrix (Hungarian
// method with potentials); its cost is a lower bound of every tour left in
// the node. An assignment that is one cycle through all stops is a tour;
// otherwise the node branches on its shortest cycle: for each stop r of the
// cycle, a child in which r may not go to any other stop of that cycle. Any
// tour leaves the cycle from at least one of its stops, so the children
// together keep every tour.
#include "route/engine/visit_order.h"

#include <cstdio>
#include <limits>
#include <new>

#include "route/engine/path_types.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"

namespace tebin {

namespace {

// Cost of a forbidden arc in the relaxation: above any sum of real arcs.
constexpr int64_t kForbidden = int64_t{1} << 50;
constexpr int64_t kInfinity = std::numeric_limits<int64_t>::max() / 4;

class Solver {
 public:
  Solver(const std::vector<uint32_t>& matrix, size_t n, ProgressSink& sink,
         const std::function<void(const std::string&)>& status)
      : n_(n), sink_(sink), status_(status) {
    cost_.resize(n * n);
    for (size_t i = 0; i < n * n; ++i) cost_[i] = matrix[i] == kNoArc ? kForbidden : matrix[i];
    u_.resize(n + 1);
    v_.resize(n + 1);
    p_.resize(n + 1);
    way_.resize(n + 1);
    minv_.resize(n + 1);
    used_.resize(n + 1);
    succ_.resize(n);
  }

  void Solve(int depth) {
    if (depth >= kMaxSolverDepth) return;
    if (sink_.Cancelled()) aborted_ = true;
    if (aborted_) return;
    int64_t bound = 0;
    if (!Assign(&bound)) return;
    if (has_best_ && bound >= best_cost_) return;
    // Cycles of the assignment; note the shortest (the first of equals).
    std::vector<uint8_t> seen(n_, 0);
    std::vector<size_t> shortest;
    size_t cycles = 0;
    for (size_t start = 0; start < n_; ++start) {
      if (seen[start]) continue;
      std::vector<size_t> cycle;
      for (size_t i = start; !seen[i]; i = succ_[i]) {
        seen[i] = 1;
        cycle.push_back(i);
      }
      ++cycles;
      if (shortest.empty() || cycle.size() < shortest.size()) shortest = std::move(cycle);
    }
    if (cycles == 1) {
      if (!has_best_ || bound < best_cost_) {
        has_best_ = true;
        best_cost_ = bound;
        best_succ_ = succ_;
        ++improvements_;
        if (status_) {
          const std::string format =
              LoadResString(res::kStrFinalOptimisationSolution, "Ottimizzazione finale: soluzione n. %d");
          char text[128];
          std::snprintf(text, sizeof text, format.c_str(), improvements_);
          status_(text);
        }
      }
      return;
    }
    const size_t len = shortest.size();
    std::vector<int64_t> saved(len);
    for (size_t idx = 0; idx < len && !aborted_; ++idx) {
      const size_t r = shortest[idx];
      for (size_t k = 1; k < len; ++k) {
        const size_t c = shortest[(idx + k) % len];
        saved[k] = cost_[r * n_ + c];
        cost_[r * n_ + c] = kForbidden;
      }
      Solve(depth + 1);
      for (size_t k = 1; k < len; ++k) cost_[r * n_ + shortest[(idx + k) % len]] = saved[k];
    }
  }

  bool has_best() const { return has_best_; }
  const std::vector<size_t>& best_succ() const { return best_succ_; }

 private:
  // Minimum-cost assignment of rows to columns; false when every
  // assignment uses a forbidden arc.
  bool Assign(int64_t* cost) {
    const size_t n = n_;
    std::fill(u_.begin(), u_.end(), 0);
    std::fill(v_.begin(), v_.end(), 0);
    std::fill(p_.begin(), p_.end(), 0);
    std::fill(way_.begin(), way_.end(), 0);
    for (size_t i = 1; i <= n; ++i) {
      p_[0] = i;
      size_t j0 = 0;
      std::fill(minv_.begin(), minv_.end(), kInfinity);
      std::fill(used_.begin(), used_.end(), 0);
      do {
        used_[j0] = 1;
        const size_t i0 = p_[j0];
        int64_t delta = kInfinity;
        size_t j1 = 0;
        for (size_t j = 1; j <= n; ++j) {
          if (used_[j]) continue;
          const int64_t cur = cost_[(i0 - 1) * n + (j - 1)] - u_[i0] - v_[j];
          if (cur < minv_[j]) {
            minv_[j] = cur;
            way_[j] = j0;
          }
          if (minv_[j] < delta) {
            delta = minv_[j];
            j1 = j;
          }
        }
        for (size_t j = 0; j <= n; ++j) {
          if (used_[j]) {
            u_[p_[j]] += delta;
            v_[j] -= delta;
          } else {
            minv_[j] -= delta;
          }
        }
        j0 = j1;
      } while (p_[j0] != 0);
      do {
        const size_t j1 = way_[j0];
        p_[j0] = p_[j1];
        j0 = j1;
      } while (j0 != 0);
    }
    int64_t total = 0;
    for (size_t j = 1; j <= n; ++j) {
      const size_t row = p_[j] - 1;
      const int64_t c = cost_[row * n + (j - 1)];
      if (c >= kForbidden) return false;
      succ_[row] = j - 1;
      total += c;
    }
    *cost = total;
    return true;
  }

  size_t n_;
  ProgressSink& sink_;
  const std::function<void(const std::string&)>& status_;
  std::vector<int64_t> cost_;
  std::vector<int64_t> u_, v_, minv_;
  std::vector<size_t> p_, way_;
  std::vector<uint8_t> used_;
  std::vector<size_t> succ_;
  bool has_best_ = false;
  int64_t best_cost_ = 0;
  std::vector<size_t> best_succ_;
  int improvements_ = 0;
  bool aborted_ = false;
};

}  // namespace

int SolveVisitOrder(const std::vector<uint32_t>& matrix, size_t n, uint16_t* order, ProgressSink& sink,
                    const std::function<void(const std::string&)>& status) {
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint16_t>(i);
  if (n <= 1) return PATH_OK;
  if (matrix.size() < n * n) return PATH_NO_MEMORY;
  try {
    Solver solver(matrix, n, sink, status);
    solver.Solve(0);
    if (!solver.has_best()) return PATH_ABORTED;
    const std::vector<size_t>& succ = solver.best_succ();
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) {
      order[i] = static_cast<uint16_t>(at);
      at = succ[at];
    }
  } catch (const std::bad_alloc&) {
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint16_t>(i);
    return PATH_NO_MEMORY;
  }
  return PATH_OK;
}

uint64_t TourCost(const std::vector<uint32_t>& matrix, size_t n, const uint16_t* order) {
  uint64_t total = 0;
  for (size_t i = 0; i < n; ++i) total += matrix[static_cast<size_t>(order[i]) * n + order[(i + 1) % n]];
  return total;
}

}  // namespace tebin
