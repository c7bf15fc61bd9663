// Label sets of the route calculation: the set index "<name>dat.xar" and a
// page file. The first byte gives the index's length; the rest after it is
// page 0. Every label of the loaded range is read once.
#include <algorithm>
#include <string>

#include "route/engine/label_store.h"
#include "tests/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest = tebin::fuzz::Bytes(data + 1, size - 1);
  const size_t index_size = std::min<size_t>(data[0], rest.size());
  const tebin::fuzz::Scratch& scratch = tebin::fuzz::Scratch::Get();
  tebin::CLabelStore store;
  store.Configure(scratch.folder(), "lbl", 16, 0, 256);
  scratch.Put("setdat.xar", rest.substr(0, index_size));
  scratch.Put("set00000.xar", rest.substr(index_size));
  if (store.LoadSet("set", 0) == 1) {
    const uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(store.page_count() * 16), 4096);
    if (store.SetSize(count)) {
      for (uint32_t i = 0; i < count; ++i) store.GetAt(i);
    }
  }
  // A failed load leaves the page files under the store's names: clear them.
  for (uint32_t page = 0; page < 4; ++page) tebin::Env::Default()->RemoveFile(store.PageFileName(page));
  return 0;
}
