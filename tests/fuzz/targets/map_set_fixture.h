// Map-set files in the scratch folder: a set file naming one area file,
// and the Monaco sample's area file beside it, for the targets that fuzz
// one of the three files of a set (set, area, index cache).
#pragma once

#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_scratch.h"
#include "rastermap/map/tebin_map.h"
#include "tests/support/build_paths.h"

namespace tebin::fuzz {

// The set file of the targets that fuzz another file of the set.
inline std::string MapSetFile(std::string_view area_file, bool modified) {
  return std::string("[AREAS]\r\nArea1=") + std::string(area_file) + "\r\n[FLAGS]\r\nModified=" +
         (modified ? "1" : "0") + "\r\nBitmaps=1\r\n";
}

// The Monaco sample's area file.
inline const std::string& SampleAreaFile() {
  static const std::string bytes = [] {
    std::string b;
    Env::Default()->ReadFileToString(std::string(TEBIN_SOURCE_DIR) + "/samples/monaco/mapset/monaco.are", &b);
    return b;
  }();
  return bytes;
}

// Opens the set file at `path` and closes it again.
inline void OpenAndClose(const std::string& path) {
  CTebinMap map;
  if (map.OpenProject(path) == kMapOk) map.DeleteContents();
}

}  // namespace tebin::fuzz
