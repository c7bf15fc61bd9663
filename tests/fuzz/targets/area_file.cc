// Area files (".are"), named by a fixed map-set file.
#include "tests/fuzz/targets/map_set_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tebin::fuzz;
  const Scratch& s = Scratch::Get();
  tebin::Env::Default()->RemoveFile(s.folder() + "area.map");
  s.Put("area.are", Bytes(data, size));
  OpenAndClose(s.Put("area.ktr", MapSetFile("area.are", true)));
  return 0;
}
