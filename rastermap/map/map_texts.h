// The messages of the map-set writers, in the interface's language (with
// CannotWriteFileText of foundation/util/file_texts.h). Where no string table
// is loaded (build tools, engine tests) the Italian text stands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/util/file_texts.h"
#include "foundation/util/text_utils.h"
#include "tebin/core/path_text.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"

namespace tebin {

// A tile or picture of the map that could not be written.
inline std::string CannotWriteImageText(std::string_view path) {
  return FillPlaceholders(LoadResString(res::kStrCannotWriteMapImage, "IMPOSSIBILE SCRIVERE IL FILE \"%s\""),
                          {PathForText(path)});
}

// A file of the set that is not there, named.
inline std::string FileNotFoundText(std::string_view path) {
  return LoadResString(res::kStrFileNotFound, "File non trovato!") + "\n" + PathForText(path);
}

// A disk failure in the middle of a change of the map set.
inline std::string DiskProblemText() {
  return LoadResString(res::kStrMapDiskProblem, "Impossibile continuare l'operazione:problemi di lettura/scrittura su disco");
}

}  // namespace tebin
