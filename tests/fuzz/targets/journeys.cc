// The journeys archive "path.dat".
#include <vector>

#include "route/engine/journey_archive.h"
#include "tests/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<tebin::Journey> journeys;
  if (tebin::DecodeJourneys(tebin::fuzz::Bytes(data, size), &journeys) == tebin::kJourneysRead) {
    // What was read writes and reads back the same (a count may be stored
    // in its long form, so the bytes themselves may differ).
    std::vector<tebin::Journey> again;
    if (tebin::DecodeJourneys(tebin::EncodeJourneys(journeys), &again) != tebin::kJourneysRead || again != journeys)
      __builtin_trap();
  }
  return 0;
}
