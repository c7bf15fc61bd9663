// What the person is told of a file that could not be written or read, in
// the interface's language. Where no string table is loaded (build tools,
// engine tests) the Italian text stands.
#pragma once

#include <string>
#include <string_view>

#include "foundation/util/text_utils.h"
#include "tebin/core/path_text.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/string_ids_fleet.h"

namespace tebin {

// A file that could not be written (created, filled or replaced).
inline std::string CannotWriteFileText(std::string_view path) {
  return FillPlaceholders(LoadResString(res::kStrCannotWriteFile, "Impossibile scrivere il file %s."), {PathForText(path)});
}

// A file that could not be read, or holds no data of its kind.
inline std::string CannotReadFileText(std::string_view path) {
  return FillPlaceholders(LoadResString(res::kStrCannotReadFile, "Impossibile leggere il file %s."), {PathForText(path)});
}

// Settings kept in a file (a map set's, the program's profile) that could
// not all be written.
inline std::string SettingsNotSavedText(std::string_view path) {
  return FillPlaceholders(LoadResString(res::kStrSettingsNotSaved, "Le impostazioni di %s non sono state salvate."),
                          {PathForText(path)});
}

}  // namespace tebin
