// The visiting-order solver of circuits: the cheapest closed tour through
// n stops over a matrix of travel costs (row: from, column: to), by branch
// and bound over assignment-problem relaxations with subtour elimination.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tebin {

class ProgressSink;

// A matrix entry that is no arc (the diagonal); never chosen.
constexpr uint32_t kNoArc = 0xFFFFFFFF;
// Deepest branching; deeper nodes are not explored.
constexpr int kMaxSolverDepth = 250;

// Writes the best tour found into `order` (n stop indexes, starting with
// stop 0, each following its predecessor in the tour). Polls `sink` for
// cancellation once per node of the search tree: a tour found before the
// cancellation is the result. Results: 0 (PATH_OK); 12 (PATH_ABORTED) when
// cancelled before any tour was found, or when no closed tour exists, with
// the stops in entered order written; 3 (PATH_NO_MEMORY), also with the
// entered order. `status` (may be empty) receives the text 63013 at each
// improvement. The matrix is not changed.
int SolveVisitOrder(const std::vector<uint32_t>& matrix, size_t n, uint16_t* order, ProgressSink& sink,
                    const std::function<void(const std::string&)>& status);

// The cost of the tour `order` (n stops, closing back to the first).
uint64_t TourCost(const std::vector<uint32_t>& matrix, size_t n, const uint16_t* order);

}  // namespace tebin
