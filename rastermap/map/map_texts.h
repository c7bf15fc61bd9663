// The messages of the map-set writers, in the interface's language. Where no
// string table is loaded (build tools, engine tests) the Italian text stands.
#pragma once

#include <cstdint>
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

// A tile or picture of the map that could not be written.
inline std::string CannotWriteImageText(std::string_view path) {
  return FillPlaceholders(LoadResString(res::kStrCannotWriteMapImage, "IMPOSSIBILE SCRIVERE IL FILE \"%s\""),
                          {PathForText(path)});
}

// A disk failure in the middle of a change of the map set.
inline std::string DiskProblemText() {
  return LoadResString(res::kStrMapDiskProblem, "Impossibile continuare l'operazione:problemi di lettura/scrittura su disco");
}

}  // namespace tebin
