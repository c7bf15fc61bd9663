// Text export of a list window: one line per row, the cell texts of the
// shown columns in header order joined by ';', CRLF line ends, cp1252 bytes
// as the report gives them, no heading line.
//
// A cell must not break its row, so two cases are written differently:
//   - each line break inside a cell (CR LF, CR or LF) becomes one space;
//   - a cell that then holds ';' is enclosed in double quotes, with every
//     '"' inside it doubled.
// Every other cell is written unchanged.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include "tebin/res/string_ids.h"

namespace tebin {

class Env;

constexpr char kExportSeparator = ';';
constexpr const char* kExportFilter = "*.txt|*.txt||";

// The cell as it goes into the file (see the rules above).
std::string ExportCell(std::string_view cell);

// `cell(row, column)` gives the text of one cell; `columns` are the shown
// column indexes in header order.
using ExportCellSource = std::function<std::string(int row, int column)>;
std::string BuildExportText(int row_count, const std::vector<int>& columns, const ExportCellSource& cell);

// Writes the whole text through a temporary file renamed into place: a
// failure leaves no partial file and any older file untouched. A name where
// no regular file stands (IsOutputFileName) fails at once.
bool WriteExportFile(const std::string& path, const std::string& text, Env* env = nullptr);
// Shows "Errore di scrittura su disco!" with the hand icon.
void ShowExportWriteError();

}  // namespace tebin
