/*
 * Parses delimited text into typed cells and copies records of cells into the attribute values of
 * project polygons found by name. CsvCellRange::Parse fills the rows that GetCell then serves with
 * indexes from 1, so parsing comes first. ImportCells reads through the CellRange interface and
 * does not depend on the text format. Rows of unequal length do not stop the import: they are kept
 * and listed apart, and ImportReport shows them together with the unnamed records that ImportCells
 * collects.
 */
#include "thematic/engine/cell_import.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/string_ids_shown.h"
#include "foundation/util/text_utils.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace tebin {

namespace {

// Folds only ASCII letters; other bytes, such as those of accented letters, must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A field that is entirely a decimal number becomes a real, as the
// spreadsheet reports numeric cells.
CellValue FieldValue(std::string field, bool quoted) {
  // An unquoted empty field stays kEmpty, while a quoted empty one becomes empty text. Parse
  // relies on this difference to recognise blank lines.
  CellValue v;
  if (field.empty() && !quoted) return v;
  if (!quoted && field.size() < 64) {
    size_t digits = 0;
    bool plain = true;
    // The scan keeps out forms that strtod would accept, such as 1e5, hexadecimal or leading
    // blanks, so these stay text. A sign counts only in first place.
    for (size_t i = 0; i < field.size(); ++i) {
      const char c = field[i];
      if (c >= '0' && c <= '9') {
        ++digits;
      } else if (!(c == '.' || ((c == '-' || c == '+') && i == 0))) {
        plain = false;
        break;
      }
    }
    if (plain && digits > 0) {
      errno = 0;
      char* end = nullptr;
      const double d = std::strtod(field.c_str(), &end);
      // The whole field must be consumed: 1.2.3 passes the scan above, but strtod stops after 1.2,
      // so it stays text. errno was cleared first because strtod sets it only on a range error.
      if (end == field.c_str() + field.size() && errno == 0 && std::isfinite(d)) {
        v.type = CellValue::kR8;
        v.real = d;
        return v;
      }
    }
  }
  v.type = CellValue::kText;
  v.text = std::move(field);
  return v;
}

}  // namespace

std::string VariantToText(const CellValue& value) {
  char buf[400];
  switch (value.type) {
    case CellValue::kEmpty:
      return {};
    case CellValue::kNull:
      return "\"Null\"";
    case CellValue::kI2:
    case CellValue::kI4:
    case CellValue::kUI1:
      return std::to_string(value.integer);
    case CellValue::kR4:
    case CellValue::kR8:
      // The format always writes six decimals, so a CSV field 12 becomes 12.000000. The largest
      // double needs 309 digits before the point, which still fits the buffer.
      std::snprintf(buf, sizeof buf, "%f", value.real);
      return buf;
    case CellValue::kText:
      return value.text;
    default:
      return {};
  }
}

std::string CellRange::GetCellText(int32_t row, int32_t column) const {
  CellValue v;
  if (!GetCell(row, column, &v)) return {};
  return VariantToText(v);
}

bool CsvCellRange::Parse(std::string_view text, std::string* error) {
  // The results of an earlier parse are dropped first, so a refused text leaves no rows behind.
  rows_.clear();
  lines_.clear();
  bad_rows_.clear();
  columns_ = 0;
  if (text.size() > kMaxImportBytes) {
    *error = "File troppo grande";
    return false;
  }
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const size_t first_end = text.find_first_of("\r\n");
  // One semicolon in the first line, even inside quotes, selects it for the whole text; commas are
  // then ordinary characters, and a field 1,5 stays one text cell.
  const char sep = text.substr(0, first_end).find(';') != std::string_view::npos ? ';' : ',';

  int32_t line = 1;
  size_t i = 0;
  while (i < text.size()) {
    // The starting line is held separately because line breaks inside quotes advance the counter
    // while the row is still being read.
    const int32_t row_line = line;
    std::vector<CellValue> row;
    bool row_done = false;
    while (!row_done) {
      std::string field;
      bool quoted = false;
      if (i < text.size() && text[i] == '"') {
        quoted = true;
        ++i;
        for (;;) {
          if (i >= text.size()) {
            *error = FillPlaceholders(GisMessage(res::kStrQuoteNotClosed, "Riga %s: virgolette non chiuse"),
                                      {std::to_string(row_line)});
            rows_.clear();
            lines_.clear();
            return false;
          }
          const char c = text[i++];
          if (c == '"') {
            // A doubled quote stands for one quote character; a single one ends the quoted part.
            if (i < text.size() && text[i] == '"') {
              field.push_back('"');
              ++i;
            } else {
              break;
            }
          } else {
            if (c == '\n') ++line;
            field.push_back(c);
          }
        }
      }
      // Unquoted part (or what follows a closing quote up to the separator).
      while (i < text.size() && text[i] != sep && text[i] != '\n' && text[i] != '\r') field.push_back(text[i++]);
      row.push_back(FieldValue(std::move(field), quoted));
      // After a separator another field is always read, even at the end of the text, so "a,b,"
      // gives three cells, the last one empty.
      if (i < text.size() && text[i] == sep) {
        ++i;
        continue;
      }
      // CR, LF and the pair CR LF each end one row and count as one line.
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') ++i;
      ++line;
      row_done = true;
    }
    // Blank lines are no rows.
    if (row.size() == 1 && row[0].type == CellValue::kEmpty) continue;
    rows_.push_back(std::move(row));
    lines_.push_back(row_line);
  }
  if (rows_.empty()) {
    *error = GisMessage(res::kStrNoCells, "Il file non contiene celle");
    return false;
  }
  columns_ = static_cast<int32_t>(rows_[0].size());
  // The first row sets the expected cell count. Rows that differ are reported but stay in the
  // range, and the column count becomes that of the widest row.
  for (size_t r = 1; r < rows_.size(); ++r) {
    if (rows_[r].size() != rows_[0].size()) {
      bad_rows_.push_back(
          {lines_[r], FillPlaceholders(GisMessage(res::kStrCellCountDiffers, "contiene %s celle invece di %s"),
                                       {std::to_string(rows_[r].size()), std::to_string(rows_[0].size())})});
    }
    columns_ = std::max<int32_t>(columns_, static_cast<int32_t>(rows_[r].size()));
  }
  return true;
}

bool CsvCellRange::GetCell(int32_t row, int32_t column, CellValue* value) const {
  if (row < 1 || column < 1 || static_cast<size_t>(row) > rows_.size()) return false;
  const auto& r = rows_[static_cast<size_t>(row - 1)];
  // The column is checked against its own row, not the widest one, so a short row reports its
  // missing cells as absent.
  if (static_cast<size_t>(column) > r.size()) return false;
  *value = r[static_cast<size_t>(column - 1)];
  return true;
}

CellImportResult ImportCells(CGisProject* project, const CellRange& range, int32_t data_order,
                             int32_t first_attribute, ProgressSink& progress) {
  CellImportResult result;
  const int32_t rows = std::max<int32_t>(0, range.GetRowCount());
  const int32_t columns = std::max<int32_t>(0, range.GetColumnCount());
  // With data_order 0 each column is a record and its rows are the cells; any other value makes
  // each row a record.
  const bool by_columns = data_order == 0;
  const int32_t records = by_columns ? columns : rows;
  const int32_t cells = by_columns ? rows : columns;
  if (first_attribute < 1) first_attribute = 1;
  auto cell = [&](int32_t record, int32_t j, CellValue* v) {
    return by_columns ? range.GetCell(j, record, v) : range.GetCell(record, j, v);
  };

  int32_t start = 1;
  // Cell (1,1) is the first name in either orientation, so one test finds the heading, and record
  // 1 is then skipped.
  if (records > 0 && EqualsNoCase(range.GetCellText(1, 1), "Nome")) start = 2;
  progress.Begin(records, std::string());
  try {
    for (int32_t k = start; k <= records; ++k) {
      progress.Step(k);
      CellValue name_cell;
      const std::string name = cell(k, 1, &name_cell) ? VariantToText(name_cell) : std::string();
      // An unnamed record would land on the first unnamed polygon: refused.
      if (name.empty()) {
        result.bad_records.push_back(k);
        continue;
      }
      const int p = project->FindPolygon(name);
      if (p < 0) {
        ++result.not_found;
        continue;
      }
      // Values are changed in a copy and moved back when the record is complete, so running out of
      // memory midway leaves this polygon as it was; records already imported stay.
      std::vector<std::string> values = project->Polygons[static_cast<size_t>(p)].Values;
      for (int32_t j = 2; j <= cells; ++j) {
        CellValue v;
        if (!cell(k, j, &v)) continue;  // absent from a short row
        // Cell 1 holds the name, so cell 2 goes to attribute first_attribute, counted from 1. With
        // first_attribute 3, j = 2 gives index 2 and j = 3 gives index 3. Attributes before that
        // keep their values.
        const size_t entry = static_cast<size_t>(first_attribute) + static_cast<size_t>(j) - 3;
        if (values.size() <= entry) values.resize(entry + 1);
        // A cell that is present but empty overwrites the old value with an empty text, unlike an
        // absent cell.
        values[entry] = VariantToText(v);
      }
      project->Polygons[static_cast<size_t>(p)].Values = std::move(values);
      ++result.imported;
    }
  } catch (const std::bad_alloc&) {
    result.out_of_memory = true;
    ShowMessageBox(GisMessage(res::kStrGisAddNoMemory, "Memoria insufficiente per\naggiungere altri dati!"),
                   MB_OK | MB_ICONSTOP);
  }
  progress.End();
  project->IsModified = 1;
  return result;
}

std::string ImportReport(const CellImportResult& result, const std::vector<BadRow>& bad_rows) {
  std::string text = GisMessage(res::kStrImportDone,
                                "Operazione terminata\nRecord importati: %ld\nNomi non trovati: %ld");
  std::string out;
  // The template holds two %ld; fill them by hand so a changed table cannot
  // make the formatting read past its arguments.
  const std::string counts[2] = {std::to_string(result.imported), std::to_string(result.not_found)};
  int used = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // The first placeholder takes the imported count and the second the names not found; a third
    // would be copied unchanged. The loop's own increment completes the skip over the three
    // characters.
    if (text.compare(i, 3, "%ld") == 0 && used < 2) {
      out += counts[used++];
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  if (!result.bad_records.empty() || !bad_rows.empty()) {
    out += "\n";
    out += GisMessage(res::kStrImportBadRows, "Righe non valide:");
    for (int32_t r : result.bad_records)
      out += '\n' + FillPlaceholders(GisMessage(res::kStrRecordNameMissing, "record %s: nome mancante"),
                                     {std::to_string(r)});
    for (const BadRow& b : bad_rows)
      out +=
          '\n' + FillPlaceholders(GisMessage(res::kStrBadRowLine, "riga %s: %s"), {std::to_string(b.line), b.reason});
  }
  return out;
}

}  // namespace tebin
