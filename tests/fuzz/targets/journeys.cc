// The journeys archive "path.dat".
#include <vector>

#include "engine/journey_archive.h"
#include "fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<tebin::Journey> journeys;
  if (tebin::DecodeJourneys(tebin::fuzz::Bytes(data, size), &journeys) == tebin::kJourneysRead) {
    // Every journey read encodes back to the bytes it came from (bytes
    // after the last journey are not read).
    const std::string again = tebin::EncodeJourneys(journeys);
    if (tebin::fuzz::Bytes(data, size).substr(0, again.size()) != again) __builtin_trap();
  }
  return 0;
}
