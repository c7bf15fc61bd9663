// Old catalogs of the previous version: "catalog.dat" (its count and
// 128-byte records) and the 512-byte element records of a catalog's file.
// The first byte picks the reader.
#include <string>

#include "catalog/engine/catalog_set.h"
#include "catalog/engine/old_catalog_converter.h"
#include "tests/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes = tebin::fuzz::Bytes(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    tebin::fuzz::Scratch::Get().Put("catalog.dat", bytes);
    tebin::CCatalogSet set;
    tebin::CCatalogConverter converter(set, tebin::fuzz::Scratch::Get().folder(), nullptr);
    converter.ReadOldCatalogs(tebin::fuzz::Scratch::Get().folder());
  } else {
    // Whole records only, as the converter hands them over.
    for (size_t at = 0; at + tebin::OldElementRecord::kSize <= bytes.size(); at += tebin::OldElementRecord::kSize) {
      tebin::OldElementRecord element;
      element.Decode(bytes.data() + at);
    }
    for (size_t at = 0; at + tebin::OldCatalogRecord::kSize <= bytes.size(); at += tebin::OldCatalogRecord::kSize) {
      tebin::OldCatalogRecord record;
      record.Decode(bytes.data() + at);
    }
  }
  return 0;
}
