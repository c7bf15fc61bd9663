/*
 * Shows how a calculated route splits its length, time and cost over the road levels, as texts and
 * as painted bars. The constructor sizes the per-level vectors, the caller fills them, and
 * OnInitDialog sums them into three totals and writes the texts through the static formatters.
 * OnPaint reads the same vectors and totals to draw the bars, so the values must be in place
 * before the dialog runs. Levels beyond the fourteen rows of the template are neither summed nor
 * shown.
 */
#include "route/dialogs/route_stats_dlg.h"

#include <cinttypes>
#include <cstdio>

#include <QPainter>

#include "tebin/ui/help.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {
namespace {

// Entry i of this table and of the next three belongs to level i, so all four must keep the same
// order and hold kTemplateLevels entries.
constexpr int kKmIds[] = {
    res::kCtlRouteStatsN0Km, res::kCtlRouteStatsN10Km, res::kCtlRouteStatsN20Km,
    res::kCtlRouteStatsN30Km, res::kCtlRouteStatsN40Km, res::kCtlRouteStatsN50Km,
    res::kCtlRouteStatsN60Km, res::kCtlRouteStatsN70Km, res::kCtlRouteStatsN80Km,
    res::kCtlRouteStatsN90Km, res::kCtlRouteStatsN100Km, res::kCtlRouteStatsN110Km,
    res::kCtlRouteStatsN120Km, res::kCtlRouteStatsN130Km};
constexpr int kKmPercentIds[] = {
    res::kCtlRouteStatsN0KmPercent, res::kCtlRouteStatsN10KmPercent, res::kCtlRouteStatsN20KmPercent,
    res::kCtlRouteStatsN30KmPercent, res::kCtlRouteStatsN40KmPercent, res::kCtlRouteStatsN50KmPercent,
    res::kCtlRouteStatsN60KmPercent, res::kCtlRouteStatsN70KmPercent, res::kCtlRouteStatsN80KmPercent,
    res::kCtlRouteStatsN90KmPercent, res::kCtlRouteStatsN100KmPercent, res::kCtlRouteStatsN110KmPercent,
    res::kCtlRouteStatsN120KmPercent, res::kCtlRouteStatsN130KmPercent};
constexpr int kTimePercentIds[] = {
    res::kCtlRouteStatsN0TimePercent, res::kCtlRouteStatsN10TimePercent, res::kCtlRouteStatsN20TimePercent,
    res::kCtlRouteStatsN30TimePercent, res::kCtlRouteStatsN40TimePercent, res::kCtlRouteStatsN50TimePercent,
    res::kCtlRouteStatsN60TimePercent, res::kCtlRouteStatsN70TimePercent, res::kCtlRouteStatsN80TimePercent,
    res::kCtlRouteStatsN90TimePercent, res::kCtlRouteStatsN100TimePercent, res::kCtlRouteStatsN110TimePercent,
    res::kCtlRouteStatsN120TimePercent, res::kCtlRouteStatsN130TimePercent};
constexpr int kCostPercentIds[] = {
    res::kCtlRouteStatsN0CostPercent, res::kCtlRouteStatsN10CostPercent, res::kCtlRouteStatsN20CostPercent,
    res::kCtlRouteStatsN30CostPercent, res::kCtlRouteStatsN40CostPercent, res::kCtlRouteStatsN50CostPercent,
    res::kCtlRouteStatsN60CostPercent, res::kCtlRouteStatsN70CostPercent, res::kCtlRouteStatsN80CostPercent,
    res::kCtlRouteStatsN90CostPercent, res::kCtlRouteStatsN100CostPercent, res::kCtlRouteStatsN110CostPercent,
    res::kCtlRouteStatsN120CostPercent, res::kCtlRouteStatsN130CostPercent};
constexpr int kTemplateLevels = 14;  // rows the template has
constexpr uint32_t kHelpTopic = 3;

}  // namespace

// The vectors start at one common size because OnInitDialog and OnPaint index times and costs by
// the size of lengths. A caller that resizes lengths must resize those two with it.
CRouteStatsDlg::CRouteStatsDlg(QWidget* parent, uint8_t level_count)
    : Dialog(res::kDlgRouteStats, parent), lengths(level_count), times(level_count), costs(level_count), pens(level_count) {
  label_ids_.push_back(res::kCtlRouteStatsN0Level);
  // The labels of levels 10 to 100 are one contiguous block of ids.
  for (int id = res::kCtlRouteStatsN10Level; id <= res::kCtlRouteStatsN100Level; ++id)
    label_ids_.push_back(id);
  for (int id :
       {res::kCtlRouteStatsN110Level, res::kCtlRouteStatsN120Level, res::kCtlRouteStatsN130Level})
    label_ids_.push_back(id);
  // One, ten and three ids make fourteen. A smaller level count cuts the list and a larger one
  // pads it with 0, so OnPaint finds an entry for each level it draws.
  label_ids_.resize(level_count, 0);
  BindCommand(res::kCtlLegend, [this] {
    // Tested at the click, so the caller may set show_legend after construction or leave it empty.
    if (show_legend) show_legend();
  });
}

std::string CRouteStatsDlg::FormatKm(uint64_t metres) {
  char text[32];
  std::snprintf(text, sizeof text, "%1.2f", static_cast<double>(metres) * 0.001);
  return text;
}

std::string CRouteStatsDlg::FormatPercent(uint64_t value, uint64_t total) {
  // A zero total (a vehicle without costs) shows 0.0 rather than dividing by zero.
  const double percent = total ? static_cast<double>(value) / static_cast<double>(total) * 100.0 : 0.0;
  char text[32];
  std::snprintf(text, sizeof text, "%1.1f", percent);
  return text;
}

// For 3725 seconds: 3725 / 3600 = 1 hour, the remaining 125 / 60 = 2 minutes, and 5 seconds,
// giving 001:02:05. Hours are not wrapped into days.
std::string CRouteStatsDlg::FormatTime(uint64_t seconds) {
  char text[48];
  std::snprintf(text, sizeof text, "%03" PRIu64 ":%02" PRIu64 ":%02" PRIu64, seconds / 3600, seconds % 3600 / 60,
                seconds % 60);
  return text;
}

// With value 250, total 1000 and width 200 one pixel stands for 5 units, so the bar is 50 pixels
// long. The cast drops the fraction: a value of 1 would give 0.2 and so no bar. A width of zero or
// less also gives 0.
int CRouteStatsDlg::BarPixels(uint64_t value, uint64_t total, int width) {
  if (value == 0 || total == 0 || width <= 0) return 0;
  const double scale = static_cast<double>(total) / width;
  return static_cast<int>(static_cast<double>(value) / scale);
}

bool CRouteStatsDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // Cleared first, so running the dialog again does not add to the earlier sums.
  total_length_ = total_time_ = total_cost_ = 0;
  const size_t levels = std::min<size_t>(lengths.size(), kTemplateLevels);
  for (size_t i = 0; i < levels; ++i) {
    total_length_ += lengths[i];
    total_time_ += times[i];
    total_cost_ += costs[i];
  }
  // A second pass, since each percentage needs the finished total of its column.
  for (size_t i = 0; i < levels; ++i) {
    SetItemText(kKmIds[i], FormatKm(lengths[i]));
    SetItemText(kKmPercentIds[i], FormatPercent(lengths[i], total_length_));
    // The time and cost cells have consecutive ids, so they are reached by offset instead of
    // through a table.
    SetItemText(res::kCtlFirstTime + static_cast<int>(i), FormatTime(times[i]));
    SetItemText(kTimePercentIds[i], FormatPercent(times[i], total_time_));
    SetItemText(res::kCtlFirstCost + static_cast<int>(i), std::to_string(costs[i]));
    SetItemText(kCostPercentIds[i], FormatPercent(costs[i], total_cost_));
  }
  SetItemText(res::kCtlTotalLabel, FormatKm(total_length_));
  SetItemText(res::kCtlRouteStatsTotalTime, FormatTime(total_time_));
  SetItemText(res::kCtlRouteStatsTotalCost, std::to_string(total_cost_));
  return true;
}

void CRouteStatsDlg::OnPaint(QPainter& painter) {
  SetHelpContext(kHelpTopic);
  const QColor colours[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
  const int squares[] = {res::kCtlKmLabel, res::kCtlTimeLabel, res::kCtlCostLabel};
  for (int k = 0; k < 3; ++k)
    if (QWidget* square = Item(squares[k])) painter.fillRect(square->geometry(), colours[k]);
  QWidget* area = Item(res::kCtlRouteStatsBars);
  if (!area) return;
  const QRect bars = area->geometry();
  // Each quantity is scaled to its own total, so a bar shows the level's share and the three
  // colours can be compared within a row.
  const uint64_t totals[] = {total_length_, total_time_, total_cost_};
  const size_t levels = std::min<size_t>(lengths.size(), kTemplateLevels);
  for (size_t i = 0; i < levels; ++i) {
    QWidget* label = Item(label_ids_[i]);
    if (!label) continue;
    const QRect row = label->geometry();
    const int y = row.top();
    // The caller may supply fewer pens than levels; such a row goes without its sample line but
    // keeps its bars.
    if (i < pens.size()) {
      painter.setPen(pens[i]);
      painter.drawLine(row.left() + 2, y + 5, row.right() - 2, y + 5);
    }
    const uint32_t values[] = {lengths[i], times[i], costs[i]};
    for (int k = 0; k < 3; ++k) {
      const int length = BarPixels(values[k], totals[k], bars.width());
      if (length == 0) continue;
      // Pens 5 pixels wide at steps of 5 make the three bars touch without overlapping. The flat
      // cap keeps the length exact, where Qt's default square cap would extend both ends.
      painter.setPen(QPen(colours[k], 5, Qt::SolidLine, Qt::FlatCap));
      painter.drawLine(bars.left(), y + 5 * k, bars.left() + length, y + 5 * k);
    }
  }
}

}  // namespace tebin
