/*
 * Keeps fourteen checkboxes, one for rectangles and one for centres at each of seven levels, in
 * step with two tick arrays, and packs either array into a byte with one bit per level.
 */
#include "netedit/ui/recompute_dlg.h"

#include "tebin/res/control_ids.h"

namespace tebin {
namespace {

// The index is the level, and so also the bit number in rect_levels(): streets first, nations
// last. kCentreIds has to keep the same order.
constexpr int kRectIds[CRecomputeDlg::kLevels] = {
    res::kCtlRecomputeRectStreets, res::kCtlRecomputeRectBoroughs, res::kCtlRecomputeRectTowns,
    res::kCtlRecomputeRectShires,  res::kCtlRecomputeRectCounties, res::kCtlRecomputeRectStates,
    res::kCtlRecomputeRectNations};
constexpr int kCentreIds[CRecomputeDlg::kLevels] = {
    res::kCtlRecomputeCentreStreets, res::kCtlRecomputeCentreBoroughs, res::kCtlRecomputeCentreTowns,
    res::kCtlRecomputeCentreShires,  res::kCtlRecomputeCentreCounties, res::kCtlRecomputeCentreStates,
    res::kCtlRecomputeCentreNations};

uint8_t Bits(const std::array<int, CRecomputeDlg::kLevels>& ticks) {
  uint8_t bits = 0;
  for (int level = 0; level < CRecomputeDlg::kLevels; ++level)
    if (ticks[static_cast<size_t>(level)] != 0) bits |= static_cast<uint8_t>(1u << level);
  return bits;
}

}  // namespace

uint8_t CRecomputeDlg::rect_levels() const { return Bits(rects); }
// 0x7E clears bit 0, the streets: with every box ticked, Bits gives 0x7F and this returns 0x7E.
uint8_t CRecomputeDlg::centre_levels() const { return Bits(centres) & 0x7E; }

void CRecomputeDlg::DoDataExchange(DataExchange& dx) {
  for (int level = 0; level < kLevels; ++level) {
    dx.Check(kRectIds[level], rects[static_cast<size_t>(level)]);
    dx.Check(kCentreIds[level], centres[static_cast<size_t>(level)]);
  }
}

}  // namespace tebin
