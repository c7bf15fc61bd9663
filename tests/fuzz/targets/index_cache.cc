// The tile index cache (the set file's name with ".map"), read in place of
// the area files of an unmodified set.
#include "tests/fuzz/targets/map_set_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tebin::fuzz;
  const Scratch& s = Scratch::Get();
  s.Put("monaco.are", SampleAreaFile());
  s.Put("cache.map", Bytes(data, size));
  OpenAndClose(s.Put("cache.ktr", MapSetFile("monaco.are", false)));
  return 0;
}
