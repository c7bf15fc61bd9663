// "catalogs.dat" and the picture list "bmplist.dat" (the first byte picks).
#include <string>
#include <vector>

#include "catalog/engine/catalog_record.h"
#include "tests/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes = tebin::fuzz::Bytes(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    uint16_t free_slots = 0;
    std::vector<tebin::CatalogRecord> records;
    if (tebin::DecodeCatalogFile(bytes, &free_slots, &records) == tebin::kCatalogOk) {
      std::vector<tebin::CatalogRecord> again;
      if (tebin::DecodeCatalogFile(tebin::EncodeCatalogFile(free_slots, records), &free_slots, &again) !=
              tebin::kCatalogOk ||
          again != records)
        __builtin_trap();
    }
  } else {
    std::vector<std::string> names;
    tebin::DecodePictureList(bytes, &names);
  }
  return 0;
}
