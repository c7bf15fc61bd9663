#include "route/ui/itinerary_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/util/text_utils.h"
#include "tebin/core/string_table.h"

namespace tebin {

namespace {

// Titles are cp1252.
const ReportColumnInfo kColumns[kReportColumnCount] = {
    {63107, "Riga", 70, 1, nullptr},
    {63108, "Orologio", 94, 1, nullptr},
    {63109, "Cronometro", 94, 1, nullptr},
    {63110, "Tipo Via", 125, 1, nullptr},
    {63111, "Nome Via", 185, 1, nullptr},
    {63112, "Localit\xe0", 185, 1, nullptr},
    {63113, "Citt\xe0", 185, 1, nullptr},
    {63358, "Provincia", 185, 1, nullptr},
    {63359, "Regione", 185, 1, nullptr},
    {63361, "Stato", 185, 0, nullptr},
    {63360, "Nazione", 185, 0, nullptr},
    {63114, "Segnale", 120, 1, nullptr},
    {63115, "Direzione", 145, 1, nullptr},
    {63116, "Traversa", 233, 1, nullptr},
    {63117, "N. traverse", 100, 1, "000"},
    {63118, "Km assoluto", 100, 0, "000000.000"},
    {63119, "Km relativo", 100, 0, "000000.000"},
    {63120, "Km a finire", 100, 0, "000000.000"},
    {63121, "Km/h media", 100, 1, "000.00"},
    {63122, "Km/h istant.", 100, 1, "000.00"},
    {63123, "Km/h a finire", 100, 1, "000.00"},
    {63124, "\xa3 automezzo", 100, 1, "000000000"},
    {63125, "\xa3 conducente", 120, 0, "000000000"},
    {63126, "Catalogo", 185, 0, nullptr},
    {63127, "Elemento", 185, 0, nullptr},
    {63128, "Parametro 1", 185, 0, nullptr},
    {63129, "Parametro 2", 185, 0, nullptr},
    {63130, "Parametro 3", 185, 0, nullptr},
    {63131, "Parametro 4", 185, 0, nullptr},
};

// Signs 1-3 and the eight directions, by code; the fallbacks serve a
// program run without its string table.
struct CodeText {
  uint32_t id;
  const char* fallback;
};
const CodeText kSignals[] = {{0, ""}, {63140, "Precedenza"}, {63141, "Stop"}, {63142, "Semaforo"}};
const CodeText kDirections[] = {{63132, "Prosegui"},        {63133, "Curva a sinistra"}, {63134, "Svolta a sinistra"},
                                {63135, "Gira a sinistra"}, {63136, "Inverti"},          {63137, "Gira a destra"},
                                {63138, "Svolta a destra"}, {63139, "Curva a destra"}};

// 1/3600 as the single-precision constant the texts have always used.
constexpr float kHoursPerSecond = 0.00027777778f;
constexpr float kKmPerMetre = 0.001f;

std::string FormatKm(int64_t metres) { return StringPrintf("%1.3f", static_cast<float>(metres) * kKmPerMetre); }

}  // namespace

const ReportColumnInfo& ReportColumnDefault(int column) {
  static const ReportColumnInfo kNone = {0, "", 0, 0, nullptr};
  return column >= 0 && column < kReportColumnCount ? kColumns[column] : kNone;
}

std::string ReportColumnTitle(int column) {
  const ReportColumnInfo& info = ReportColumnDefault(column);
  return LoadResString(info.title_id, info.title);
}

std::string FormatClock(uint32_t start_time, uint32_t elapsed) {
  const uint32_t t = static_cast<uint32_t>((static_cast<uint64_t>(start_time) + elapsed) % 86400);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u", t / 3600, t / 60 % 60, t % 60);
  return buffer;
}

std::string FormatChrono(uint32_t seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%03u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return buffer;
}

// With no time between the two points the hours value itself (zero) is
// shown, so no division by zero can happen.
std::string FormatSpeed(int64_t seconds, int64_t metres) {
  const float hours = static_cast<float>(seconds) * kHoursPerSecond;
  const double speed = hours > 0 ? static_cast<double>(metres) / (static_cast<double>(hours) * 1000.0) : hours;
  return StringPrintf("%1.2f", speed);
}

long RoundUpTo50(double lire) {
  if (!std::isfinite(lire) || std::fabs(lire) > 1e15) return 0;
  const long n = static_cast<long>(lire);
  if (n <= 0) return n - n % 50;
  return (n + 49) / 50 * 50;
}

ItineraryTable::ItineraryTable() {
  for (int c = 0; c < kReportColumnCount; ++c) {
    titles_[c] = ReportColumnTitle(c);
    widths_[c] = kColumns[c].width;
    enabled_[c] = kColumns[c].enabled;
    order_[c] = static_cast<uint8_t>(c);
  }
}

bool ItineraryTable::SetRoute(std::vector<RouteStep> rows, std::vector<uint32_t> leg_starts, uint32_t start_time,
                              uint32_t driver_cost) {
  Clear();
  if (!rows.empty() && leg_starts.empty()) leg_starts.push_back(0);
  bool valid = rows.empty() ? leg_starts.empty() : leg_starts.front() == 0;
  for (size_t i = 0; valid && i < leg_starts.size(); ++i) {
    if (leg_starts[i] >= rows.size() || (i > 0 && leg_starts[i] <= leg_starts[i - 1])) valid = false;
  }
  if (!valid || leg_starts.size() > 0xFFFF) return false;
  rows_ = std::move(rows);
  leg_starts_ = std::move(leg_starts);
  start_time_ = start_time;
  driver_cost_ = driver_cost;
  expanded_.assign(leg_starts_.size() + 2, 0);
  expanded_[0] = 1;
  places_.assign(rows_.size(), RowPlaces{});
  places_known_.assign(rows_.size(), 0);
  return true;
}

void ItineraryTable::Clear() {
  rows_.clear();
  leg_starts_.clear();
  expanded_.clear();
  lines_.clear();
  places_.clear();
  places_known_.clear();
  last_drawn_ = 0;
}

bool ItineraryTable::expanded(int leg) const {
  return leg >= 0 && static_cast<size_t>(leg) < expanded_.size() && expanded_[leg] != 0;
}

void ItineraryTable::SetExpanded(int leg, bool on) {
  if (leg >= 0 && static_cast<size_t>(leg) < expanded_.size()) expanded_[leg] = on ? 1 : 0;
}

void ItineraryTable::SetParamColumnTitle(int index, const std::string& title) {
  if (index < 0 || index >= 4) return;
  // A parameter nobody named keeps its own title ("Parametro 1"): an empty
  // one left a blank header and a blank entry in the column chooser.
  const int column = kColParam1 + index;
  titles_[column] = title.empty() ? ReportColumnTitle(column) : title;
}

std::vector<int> ItineraryTable::EnabledColumns() const {
  std::vector<int> columns;
  for (uint8_t c : order_) {
    if (c < kReportColumnCount && enabled_[c]) columns.push_back(c);
  }
  return columns;
}

int32_t ItineraryTable::EnabledWidth() const {
  int64_t sum = 0;
  for (int c : EnabledColumns()) sum += std::max<int32_t>(0, widths_[c]);
  return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

uint32_t ItineraryTable::LegEnd(int leg) const {
  return static_cast<size_t>(leg) + 1 < leg_starts_.size() ? leg_starts_[leg + 1] : row_count();
}

std::vector<ItineraryLine> ItineraryTable::Layout(int type) {
  lines_.clear();
  for (RouteStep& r : rows_) r.stepFlags &= static_cast<uint8_t>(~kShownBit);
  if (rows_.empty()) return lines_;
  const uint32_t last = row_count() - 1;
  auto add = [&](uint32_t row, int indent, bool leg_row) {
    rows_[row].stepFlags |= kShownBit;
    lines_.push_back({row, indent, leg_row, row == last});
    last_drawn_ = row;
  };
  const int legs = leg_count();
  for (int i = 0; i < legs; ++i) {
    const uint32_t start = leg_starts_[i];
    if (start == last) break;  // a leg made of the final row alone: the final row shows it
    add(start, 0, true);
    const bool details = (expanded(i) || type == kPrintAllDetails) && type != kPrintMainPoints;
    if (!details) continue;
    const uint32_t end = LegEnd(i);
    for (uint32_t k = start + 1; k + 2 <= end; ++k) {
      if (RowDiffers(k, last_drawn_)) add(k, kDetailIndent, false);
    }
    // The row before the next leg (the stop reached); a one-row leg has none.
    if (i + 1 < legs && end - 1 > start) add(end - 1, kDetailIndent, false);
  }
  add(last, 0, false);
  return lines_;
}

bool ItineraryTable::LocateRow(uint32_t row, uint16_t* leg, uint32_t* position) const {
  if (row >= row_count()) return false;
  if (row == row_count() - 1) {
    *leg = static_cast<uint16_t>(leg_count() + 1);
    *position = 1;
    return true;
  }
  const auto it = std::upper_bound(leg_starts_.begin(), leg_starts_.end(), row);
  const size_t index = static_cast<size_t>(it - leg_starts_.begin()) - 1;  // leg_starts_[0] == 0
  *leg = static_cast<uint16_t>(index + 1);
  uint32_t count = 0;
  for (uint32_t k = leg_starts_[index]; k <= row; ++k) {
    if (rows_[k].stepFlags & kShownBit) ++count;
  }
  *position = count;
  return true;
}

int ItineraryTable::StopOfRow(uint32_t row) const {
  uint16_t leg = 0;
  uint32_t position = 0;
  if (!LocateRow(row, &leg, &position)) return -1;
  if (position == 1) return leg - 1;
  if (leg < leg_count() && leg_starts_[leg] == row + 1) return leg;
  return -1;
}

const RowPlaces& ItineraryTable::Places(uint32_t row) {
  if (!places_known_[row]) {
    if (owner_) places_[row] = owner_->GetRowPlaces(rows_[row]);
    places_known_[row] = 1;
  }
  return places_[row];
}

bool ItineraryTable::RowDiffers(uint32_t a, uint32_t b) {
  if (a >= row_count() || b >= row_count()) return false;
  const RowPlaces& pa = Places(a);
  const RowPlaces& pb = Places(b);
  auto differs = [](const std::string& x, const std::string& y) { return !x.empty() && (y.empty() || x != y); };
  if (enabled_[kColStreet] && differs(pa.street, pb.street)) return true;
  if (enabled_[kColStreetType] && pa.street_type != pb.street_type) return true;
  if (enabled_[kColBorough] && differs(pa.borough, pb.borough)) return true;
  if (enabled_[kColTown] && differs(pa.town, pb.town)) return true;
  return false;
}

uint32_t ItineraryTable::LegRowOf(uint32_t row) const {
  if (row + 1 == row_count()) return row;
  const auto it = std::upper_bound(leg_starts_.begin(), leg_starts_.end(), row);
  return *(it - 1);
}

std::string ItineraryTable::CellText(uint32_t row, int column) {
  if (row >= row_count() || column < 0 || column >= kReportColumnCount) return {};
  const RouteStep& r = rows_[row];
  const RouteStep& last = rows_.back();
  uint16_t leg = 0;
  uint32_t position = 0;
  LocateRow(row, &leg, &position);
  const RouteStep& leg_row = rows_[LegRowOf(row)];
  const int stop = StopOfRow(row);
  StopTexts stop_texts;
  const bool has_stop = stop >= 0 && owner_ && owner_->GetStopTexts(static_cast<uint16_t>(stop), &stop_texts);
  char buffer[64];
  std::string text;
  switch (column) {
    case kColRow:
      std::snprintf(buffer, sizeof buffer, "%u.%u", static_cast<unsigned>(leg), position);
      text = buffer;
      break;
    case kColClock:
      text = FormatClock(start_time_, r.stepTime);
      break;
    case kColChrono:
      text = FormatChrono(position == 1 || r.stepTime < leg_row.stepTime ? r.stepTime : r.stepTime - leg_row.stepTime);
      break;
    case kColStreetType:
      text = Places(row).street_type_name;
      break;
    case kColStreet:
      text = Places(row).street;
      if (has_stop && stop_texts.house_number > 0) text += ", " + std::to_string(stop_texts.house_number);
      break;
    case kColBorough: text = Places(row).borough; break;
    case kColTown: text = Places(row).town; break;
    case kColProvince: text = Places(row).province; break;
    case kColRegion: text = Places(row).region; break;
    case kColState: text = Places(row).state; break;
    case kColNation: text = Places(row).nation; break;
    case kColSignal:
      if (r.Sign() < 4) text = LoadResString(kSignals[r.Sign()].id, kSignals[r.Sign()].fallback);
      break;
    case kColDirection:
      if (r.Octant() < 8) text = LoadResString(kDirections[r.Octant()].id, kDirections[r.Octant()].fallback);
      break;
    case kColCross:
      if (r.stepTurn != 0 && owner_) text = owner_->GetCrossStreetName(r);
      break;
    case kColCrossCount: {
      const uint32_t end = LegEnd(std::max(0, leg - 1));
      unsigned count = 0;
      for (uint32_t k = row + 1; k < end && k < row_count(); ++k) {
        if (rows_[k].stepTurn != 0) ++count;
        if (RowDiffers(k, row)) break;
      }
      if (count > 0) text = std::to_string(count & 0xFFFF);
      break;
    }
    case kColKmAbs: text = FormatKm(r.stepLength); break;
    case kColKmRel: text = FormatKm(static_cast<int64_t>(r.stepLength) - leg_row.stepLength); break;
    case kColKmToGo: text = FormatKm(static_cast<int64_t>(last.stepLength) - r.stepLength); break;
    case kColMeanSpeed: text = FormatSpeed(r.stepTime, r.stepLength); break;
    case kColInstSpeed: {
      uint32_t k = row;
      while (k > 0 && !(rows_[k - 1].stepFlags & kShownBit)) --k;
      const RouteStep& prev = rows_[k > 0 ? k - 1 : row];
      text = FormatSpeed(static_cast<int64_t>(r.stepTime) - prev.stepTime,
                         static_cast<int64_t>(r.stepLength) - prev.stepLength);
      break;
    }
    case kColSpeedToGo:
      text = FormatSpeed(static_cast<int64_t>(last.stepTime) - r.stepTime,
                         static_cast<int64_t>(last.stepLength) - r.stepLength);
      break;
    case kColVehicleCost:
      text = std::to_string(RoundUpTo50(r.stepCost));
      break;
    case kColDriverCost:
      text = std::to_string(
          RoundUpTo50(static_cast<double>(driver_cost_) * r.stepTime * static_cast<double>(kHoursPerSecond)));
      break;
    case kColCatalog:
      if (has_stop) text = stop_texts.catalog;
      break;
    case kColElement:
      if (has_stop) text = stop_texts.element;
      break;
    default:
      if (has_stop) text = stop_texts.params[column - kColParam1];
      break;
  }
  if (text.size() > kMaxCellText) text.resize(kMaxCellText);
  return text;
}

std::string ItineraryTable::RowCaption(uint32_t row) {
  const std::vector<int> columns = EnabledColumns();
  std::string caption;
  std::string last_place;
  for (size_t i = 0; i < columns.size(); ++i) {
    const int c = columns[i];
    std::string text = CellText(row, c);
    if (c == kColStreetType && i + 1 < columns.size() && columns[i + 1] == kColStreet) {
      const std::string street = CellText(row, kColStreet);
      text = text.empty() ? street : street.empty() ? text : text + " " + street;
      ++i;
    }
    if (text.empty()) continue;
    if (c >= kColBorough && c <= kColNation) {
      if (text == last_place) continue;
      last_place = text;
    } else if (c != kColRow && c != kColStreetType && c != kColStreet && c != kColSignal && c != kColDirection) {
      // A bare figure says nothing without its heading.
      text = titles_[c] + ": " + text;
    }
    if (!caption.empty()) caption += ",  ";
    caption += text;
  }
  return caption;
}

int ItineraryTable::LineToRow(int line) const {
  return line >= 0 && static_cast<size_t>(line) < lines_.size() ? static_cast<int>(lines_[line].row) : -1;
}

int ItineraryTable::RowToLine(uint32_t row) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].row == row) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace tebin
