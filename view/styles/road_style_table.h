// The road drawing styles of a network: for each of six zoom classes the pen
// (colour and width) of the 14 road levels, the zone filter and the route,
// plus the three zoom thresholds from which node marks, arrows and road signs
// appear. Stored in "dispparm.dat" in the network folder.
//
//   RoadStyleTable styles;                       // defaults
//   styles.Load(net_folder);                     // missing file: defaults stay
//   int k = styles.ScaleClass(zoom);
//   const RoadStyleCell& pen = styles.cell(level, k);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tebin {

class Env;

struct RoadStyleCell {
  uint32_t color = 0;  // COLORREF 0x00BBGGRR
  int16_t width = 0;   // pixels; -1: not drawn at this zoom class
  friend bool operator==(const RoadStyleCell&, const RoadStyleCell&) = default;
};

class RoadStyleTable {
 public:
  static constexpr int kLevelRows = 14;
  static constexpr int kFilterRow = 14;  // zone segments and zone nodes
  static constexpr int kRouteRow = 15;
  static constexpr int kRows = 16;
  static constexpr int kColumns = 6;
  static constexpr int kZoomTexts = 9;  // signs, arrows, nodes, then limits 1-6
  static constexpr size_t kCellSize = 4 + 2;                                 // colour, width
  static constexpr size_t kCellBlockSize = kRows * kColumns * kCellSize;     // 576
  static constexpr size_t kFileSize = kColumns * 8 + 3 * 8 + kCellBlockSize;  // 648
  static constexpr const char* kFileName = "dispparm.dat";

  using Cells = std::array<std::array<RoadStyleCell, kColumns>, kRows>;

  RoadStyleTable();

  // ---- Lookups ------------------------------------------------------------
  // The smallest k in 0..4 with zoom <= limit[k], else 5 (limit 6 is never
  // compared).
  int ScaleClass(double zoom) const;
  // Examining a from 12 down to 1, the first a whose row a - 1 is hidden
  // (negative width) in the class; 0 when rows 0 to 11 are all drawn.
  int LevelCut(int scale_class) const;
  const RoadStyleCell& cell(int row, int column) const { return cells_[row][column]; }
  void set_cell(int row, int column, const RoadStyleCell& c) { cells_[row][column] = c; }
  const Cells& cells() const { return cells_; }
  void set_cells(const Cells& cells) { cells_ = cells; }

  double limit(int column) const { return limits_[column]; }
  void set_limit(int column, double zoom) { limits_[column] = zoom; }
  double nodes_threshold() const { return nodes_; }
  double arrows_threshold() const { return arrows_; }
  double signs_threshold() const { return signs_; }
  void set_thresholds(double nodes, double arrows, double signs) {
    nodes_ = nodes;
    arrows_ = arrows;
    signs_ = signs;
  }

  // ---- The file -------------------------------------------------------------
  std::string Encode() const;
  // Takes every whole value the bytes hold, in file order; values a short
  // file does not reach keep theirs. No range checks.
  void Decode(std::string_view bytes);
  // Reads "dispparm.dat" of the folder (found without regard to case); a
  // missing or unreadable file leaves the table as it is and gives false.
  bool Load(const std::string& folder, Env* env = nullptr);
  // Replaces the folder's "dispparm.dat" (temporary file, then rename);
  // false when it cannot be written (the old file stays).
  bool Save(const std::string& folder, Env* env = nullptr) const;

  // ---- Zoom texts of the styles dialog ----------------------------------------
  // Index 0 signs, 1 arrows, 2 nodes, 3..8 the column limits 1 to 6.
  double zoom_value(int index) const;
  // "%.0lf" of value `index`.
  std::string ZoomText(int index) const;
  // Removes the thousands dots and reads the number; a text that is not a
  // number leaves the value unchanged.
  void SetZoomText(int index, std::string_view text);

 private:
  // REQUIRES: 0 <= index < kZoomTexts.
  const double* zoom_slot(int index) const;

  std::array<double, kColumns> limits_;
  double nodes_, arrows_, signs_;
  Cells cells_;
};

}  // namespace tebin
