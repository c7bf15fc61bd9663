#include "foundation/listwnd/list_export.h"

#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "tebin/core/paths.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"

namespace tebin {

std::string ExportCell(std::string_view cell) {
  std::string flat;
  flat.reserve(cell.size());
  for (size_t i = 0; i < cell.size(); ++i) {
    const char c = cell[i];
    if (c == '\r') {
      if (i + 1 < cell.size() && cell[i + 1] == '\n') ++i;
      flat += ' ';
    } else if (c == '\n') {
      flat += ' ';
    } else {
      flat += c;
    }
  }
  if (flat.find(kExportSeparator) == std::string::npos) return flat;
  std::string quoted;
  quoted.reserve(flat.size() + 2);
  quoted += '"';
  for (char c : flat) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string BuildExportText(int row_count, const std::vector<int>& columns, const ExportCellSource& cell) {
  std::string out;
  for (int row = 0; row < row_count; ++row) {
    for (size_t i = 0; i < columns.size(); ++i) {
      if (i != 0) out += kExportSeparator;
      out += ExportCell(cell(row, columns[i]));
    }
    out += "\r\n";
  }
  return out;
}

bool WriteExportFile(const std::string& path, const std::string& text, Env* env) {
  if (!env) env = Env::Default();
  return IsOutputFileName(path) && env->ReplaceFileContents(path, text);
}

void ShowExportWriteError() {
  std::string message = LoadResString(res::kStrWriteError);
  if (message.empty()) message = "Errore di scrittura su disco!";
  ShowMessageBox(message, MB_OK | MB_ICONHAND);
}

}  // namespace tebin
