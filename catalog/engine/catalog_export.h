// Export of catalog elements to text: the export format ("catexfmt.dat" in
// the network folder, and format files of the format editor) and the
// writing of one line per selected element.
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/conditions/condition_list.h"
#include "catalog/engine/element_field_names.h"
#include "catalog/engine/element_match.h"
#include "tebin/core/paths.h"

namespace tebin {

class CCatalogSet;
class Env;
struct CatalogElement;

// The element fields the export offers; the code is the position.
inline constexpr uint8_t kExportFieldCount = 31;
extern const std::array<const char*, kExportFieldCount> kExportFieldNames;

struct ExportFormat {
  static constexpr size_t kMaxFields = 100;
  static constexpr size_t kEncodedSize = 1 + 1 + kMaxFields + 2 * kMaxFields;  // 302

  char separator = ',';
  uint8_t count = 0;  // fields in use, 0 to 100
  std::array<uint8_t, kMaxFields> codes{};
  std::array<uint16_t, kMaxFields> numbers{};  // 1-999, kept but not used by the export

  std::string Encode() const;
  // Takes the 302 bytes. False (format unchanged) for fewer bytes or a
  // count above 100. With `strict`, also for a count of 0 or a code of 31
  // or more (what the format editor's open refuses).
  bool Decode(std::string_view bytes, bool strict);

  bool operator==(const ExportFormat&) const = default;
};

inline constexpr const char* kExportFormatFile = "catexfmt.dat";

// The format of `path`; false (format empty) when the file is missing,
// short or damaged.
bool LoadExportFormat(Env* env, const std::string& path, ExportFormat* format);
// Writes the 302 bytes through a temporary file. False on failure.
bool SaveExportFormat(Env* env, const std::string& path, const ExportFormat& format);

// The format editor's file forms: reading refuses a count of 0 or above 100
// and codes of 31 or more (false, format unchanged); writing replaces the
// file the person named through a temporary file, and fails at once where
// no regular file stands at the name (IsOutputFileName).
bool ReadExportFormatFile(Env* env, const std::string& path, ExportFormat* format);
inline bool WriteExportFormatFile(Env* env, const std::string& path, const ExportFormat& format) {
  return IsOutputFileName(path) && SaveExportFormat(env, path, format);
}
// The separator a format takes from the editor's separator text: its first
// character, a blank when the text is empty.
inline char SeparatorFromText(std::string_view text) { return text.empty() ? ' ' : text[0]; }

// What one export line needs beyond the element.
struct ExportLineData {
  std::string catalog_name;
  std::string description;   // the element's description text, or ""
  std::string icon_path;     // image folder + the own icon's picture name, or ""
};

// One line without its line end: the fields in format order, the separator
// between them. Codes beyond the field list write nothing.
std::string ExportElementLine(const ExportFormat& format, const CatalogElement& element, const ExportLineData& data);

enum ExportResult : int {
  kExportOk = 0,
  kExportSetNotOpened = 1,  // "Memoria insufficiente per gestire i cataloghi!"
  kExportNoCatalogs = 2,    // "Non è ancora stato definito alcun catalogo!"
  kExportWriteError = 3,    // "Errore di scrittura su disco!"
};

// Writes every element of the catalogs the conditions collect (no
// rectangle) that satisfies them, one CRLF-ended line each, to
// `output_path` (replaced through a temporary file; on a write failure the
// old file stays; a name where no regular file stands is a write failure
// at once, IsOutputFileName). *exported receives the line count. A catalog whose table
// cannot be opened is passed to `table_error` (may be empty) and skipped.
int ExportCatalogs(CCatalogSet& set, const CElementConditionList& conditions, const ExportFormat& format,
                   const std::string& output_path, const std::string& image_folder, const ElementMatchContext& context,
                   uint32_t* exported, Env* env = nullptr,
                   const std::function<void(int code)>& table_error = {});

}  // namespace tebin
