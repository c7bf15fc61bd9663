// Map-set files (".ktr"), beside the Monaco sample's area file.
#include "tests/fuzz/targets/map_set_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tebin::fuzz;
  const Scratch& s = Scratch::Get();
  s.Put("monaco.are", SampleAreaFile());
  tebin::Env::Default()->RemoveFile(s.folder() + "set.map");  // no index cache: the area files are read
  OpenAndClose(s.Put("set.ktr", Bytes(data, size)));
  return 0;
}
