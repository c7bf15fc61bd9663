// The route statistics dialog (template 2068, "Statistiche"): kilometres,
// time and cost of the calculated route on each road level, with
// percentages and a bar chart painted over control 3718. The caller fills
// the per-level values and the pens, then runs it modally.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QPen>

#include "tebin/ui/dialog.h"

namespace tebin {

class CRouteStatsDlg : public Dialog {
 public:
  CRouteStatsDlg(QWidget* parent, uint8_t level_count);

  uint8_t level_count() const { return static_cast<uint8_t>(lengths.size()); }

  // One entry per level, filled by the caller before DoModal.
  std::vector<uint32_t> lengths;  // metres
  std::vector<uint32_t> times;    // seconds
  std::vector<uint32_t> costs;    // whole currency units
  std::vector<QPen> pens;         // the road-level pens of the document
  // The Legenda button: the legend of the road levels.
  std::function<void()> show_legend;

  const std::vector<int>& label_ids() const { return label_ids_; }
  uint64_t total_length() const { return total_length_; }
  uint64_t total_time() const { return total_time_; }
  uint64_t total_cost() const { return total_cost_; }

  // Bar lengths in pixels of level i for a bar area `width` pixels wide:
  // 0 for a zero value or a zero total.
  static int BarPixels(uint64_t value, uint64_t total, int width);

  // Texts of the columns, exposed for the tests.
  static std::string FormatKm(uint64_t metres);
  static std::string FormatPercent(uint64_t value, uint64_t total);
  static std::string FormatTime(uint64_t seconds);

 protected:
  bool OnInitDialog() override;
  void OnPaint(QPainter& painter) override;

 private:
  std::vector<int> label_ids_;
  // Summed in 64 bits: fourteen 32-bit values can overflow 32 bits.
  uint64_t total_length_ = 0, total_time_ = 0, total_cost_ = 0;
};

}  // namespace tebin
