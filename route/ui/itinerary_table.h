// The itinerary as a table: which rows of a calculated route become lines,
// how they are numbered, and the text of each of the 29 columns. The screen,
// the text export and printing all take their lines and texts from here.
//
//   ItineraryTable table;
//   table.SetOwner(&doc);                      // names of streets, zones, stops
//   table.SetRoute(rows, first_rows, start_time, driver_cost);
//   for (const ItineraryLine& line : table.Layout()) {
//     for (int column : table.EnabledColumns()) Draw(table.CellText(line.row, column));
//   }
//
// Everything here works on the copy of the rows the table holds; every row
// and column index is checked, so a wrong index gives an empty text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "route/engine/route_step.h"
#include "route/ui/report_owner.h"

namespace tebin {

constexpr int kReportColumnCount = 29;

// Column numbers used by name.
enum ReportColumn : int {
  kColRow = 0, kColClock = 1, kColChrono = 2, kColStreetType = 3, kColStreet = 4, kColBorough = 5,
  kColTown = 6, kColProvince = 7, kColRegion = 8, kColState = 9, kColNation = 10, kColSignal = 11,
  kColDirection = 12, kColCross = 13, kColCrossCount = 14, kColKmAbs = 15, kColKmRel = 16, kColKmToGo = 17,
  kColMeanSpeed = 18, kColInstSpeed = 19, kColSpeedToGo = 20, kColVehicleCost = 21, kColDriverCost = 22,
  kColCatalog = 23, kColElement = 24, kColParam1 = 25,
};

// Print and export types (radio group "Tipo di stampa").
enum PrintType : int {
  kPrintNormal = 0,        // "&Normale"
  kPrintWindow = 1,        // "&Contenuto Finestra"
  kPrintAllDetails = 2,    // "&Tutti i dettagli"
  kPrintMainPoints = 3,    // "&Punti Principali"
};

// Defaults of the columns, by column number.
struct ReportColumnInfo {
  uint32_t title_id;
  const char* title;     // cp1252
  int32_t width;
  int32_t enabled;
  const char* numeric_template;  // null for left-aligned columns
};
const ReportColumnInfo& ReportColumnDefault(int column);
// A column's title in the interface's language (cp1252).
std::string ReportColumnTitle(int column);

// One line of the table.
struct ItineraryLine {
  uint32_t row = 0;
  int indent = 0;         // 0, or kDetailIndent on detail rows
  bool leg_row = false;   // first row of a leg (drawn red, with the leg marker)
  bool final_row = false; // the route's last row
};

// A detail row's texts stand this far right of its leg's: enough to show
// the row belongs to the leg above, little enough that seventeen columns,
// each carrying it, still fit a wide screen.
constexpr int kDetailIndent = 10;
constexpr size_t kMaxCellText = 99;

class ItineraryTable {
 public:
  ItineraryTable();

  // `owner` must outlive the table; null gives empty names.
  void SetOwner(ReportOwner* owner) { owner_ = owner; }
  ReportOwner* owner() const { return owner_; }

  // ---- the route -----------------------------------------------------------
  // Takes the rows and the first row of each leg. Leg starts that are not
  // ascending from 0 inside the rows are refused: the table is emptied and
  // false returned. An empty leg list with rows gives one leg. The first leg
  // is expanded.
  bool SetRoute(std::vector<RouteStep> rows, std::vector<uint32_t> leg_starts, uint32_t start_time,
                uint32_t driver_cost);
  void Clear();
  const std::vector<RouteStep>& rows() const { return rows_; }
  const std::vector<uint32_t>& leg_starts() const { return leg_starts_; }
  uint32_t row_count() const { return static_cast<uint32_t>(rows_.size()); }
  uint16_t leg_count() const { return static_cast<uint16_t>(leg_starts_.size()); }
  uint32_t start_time() const { return start_time_; }

  bool expanded(int leg) const;  // 0-based leg
  void SetExpanded(int leg, bool on);
  void ToggleLeg(int leg) { SetExpanded(leg, !expanded(leg)); }

  // ---- columns -------------------------------------------------------------
  std::array<std::string, kReportColumnCount>& titles() { return titles_; }
  std::array<int32_t, kReportColumnCount>& widths() { return widths_; }
  std::array<uint8_t, kReportColumnCount>& order() { return order_; }
  std::array<int32_t, kReportColumnCount>& enabled() { return enabled_; }
  const std::array<std::string, kReportColumnCount>& titles() const { return titles_; }
  const std::array<int32_t, kReportColumnCount>& widths() const { return widths_; }
  const std::array<uint8_t, kReportColumnCount>& order() const { return order_; }
  const std::array<int32_t, kReportColumnCount>& enabled() const { return enabled_; }
  // Sets the title of parameter column 25 + index (index 0-3; others ignored).
  void SetParamColumnTitle(int index, const std::string& title);
  // Enabled column numbers in display order.
  std::vector<int> EnabledColumns() const;
  int32_t EnabledWidth() const;
  static bool IsNumeric(int column) { return ReportColumnDefault(column).numeric_template != nullptr; }

  // ---- lines ---------------------------------------------------------------
  // Lays out the lines for `type` (normal and window use the expanded flags;
  // all-details expands every leg; main-points shows leg rows and the final
  // row). Clears the shown bit of every row, then sets it on each line's row.
  std::vector<ItineraryLine> Layout(int type = kPrintNormal);
  // Leg number (1-based) and position among the shown rows of the leg; the
  // last row is leg count + 1, position 1. False for a row out of range.
  bool LocateRow(uint32_t row, uint16_t* leg, uint32_t* position) const;
  // Stop ordinal of a row, or -1 when it stands for no stop.
  int StopOfRow(uint32_t row) const;
  // Whether row `a` names another place than row `b` in the enabled street
  // and zone columns.
  bool RowDiffers(uint32_t a, uint32_t b);
  // The text of one cell (cp1252, at most 99 characters). Uses the shown
  // bits of the last layout.
  std::string CellText(uint32_t row, int column);
  // The row as one readable line for the status bar: the enabled cells in
  // display order, the row's number first, each figure after its column's
  // title ("Orologio: 08:20:07"), a street's type before its name, a place
  // the previous place cell already names said once, no empty cell.
  std::string RowCaption(uint32_t row);
  // Row at line `line` of the last layout, or the line of a row; -1 when none.
  int LineToRow(int line) const;
  int RowToLine(uint32_t row) const;
  const std::vector<ItineraryLine>& lines() const { return lines_; }

  static constexpr uint8_t kShownBit = 0x80;

 private:
  uint32_t LegEnd(int leg) const;  // exclusive
  const RowPlaces& Places(uint32_t row);
  uint32_t LegRowOf(uint32_t row) const;

  ReportOwner* owner_ = nullptr;
  std::vector<RouteStep> rows_;
  std::vector<uint32_t> leg_starts_;
  std::vector<uint8_t> expanded_;
  std::vector<ItineraryLine> lines_;
  uint32_t start_time_ = 0;
  uint32_t driver_cost_ = 0;
  uint32_t last_drawn_ = 0;
  // Names of each row, fetched once per route.
  std::vector<RowPlaces> places_;
  std::vector<uint8_t> places_known_;

  std::array<std::string, kReportColumnCount> titles_;
  std::array<int32_t, kReportColumnCount> widths_{};
  std::array<uint8_t, kReportColumnCount> order_{};
  std::array<int32_t, kReportColumnCount> enabled_{};
};

// A column title may wrap once, at a space, so that a title of several
// words ("Km/h a finire") does not make its column wider than its numbers.
// The width the title needs on at most two lines, given a text measure, with
// a space's width to spare so that it never runs into the next title.
template <typename Measure>
int TwoLineTitleWidth(const std::string& title, Measure width_of) {
  int best = width_of(title);
  for (size_t at = title.find(' '); at != std::string::npos; at = title.find(' ', at + 1))
    best = std::min(best, std::max(width_of(title.substr(0, at)), width_of(title.substr(at + 1))));
  return best + width_of(" ");
}

// The lines the enabled columns' titles take: two when one is wider than
// its cell less its margins (`margins`, both sides together).
template <typename Measure>
int TitleLineCount(const ItineraryTable& table, int margins, Measure width_of) {
  for (int c : table.EnabledColumns())
    if (width_of(table.titles()[c]) > table.widths()[c] - margins) return 2;
  return 1;
}

// Formats used by the cell texts (exposed for the tests).
std::string FormatClock(uint32_t start_time, uint32_t elapsed);
std::string FormatChrono(uint32_t seconds);
std::string FormatSpeed(int64_t seconds, int64_t metres);
long RoundUpTo50(double lire);

}  // namespace tebin
