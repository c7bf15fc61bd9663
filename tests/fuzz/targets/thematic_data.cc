// Thematic data files (".tgd"): the polygons of a thematic project.
#include <string>
#include <vector>

#include "thematic/engine/data_file.h"
#include "tests/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<tebin::CGisPolygon> polygons;
  std::string error;
  if (tebin::DecodeDataFile(tebin::fuzz::Bytes(data, size), &polygons, &error) == tebin::DataFileStatus::kOk) {
    std::vector<tebin::CGisPolygon> again;
    if (tebin::DecodeDataFile(tebin::EncodeDataFile(polygons), &again, &error) != tebin::DataFileStatus::kOk)
      __builtin_trap();
  }
  return 0;
}
