// The definition file of a block-store table, then a table set up from it.
#include <string>

#include "foundation/blockstore/block_store.h"
#include "foundation/blockstore/definition.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

class FuzzTable : public tebin::CBlockStore {
 public:
  FuzzTable() : CBlockStore(6) {
    for (uint16_t f = 0; f < 6; ++f) SetFieldSize(f, f == 5 ? 255 : 4, f == 5);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tebin::BlockStoreDefinition def;
  if (tebin::DecodeDefinition(tebin::fuzz::Bytes(data, size), &def) != 0) return 0;
  // Setup checks every value that sizes a buffer; keep the caches small.
  if (def.MaxBlocks > 64) def.MaxBlocks = 64;
  if (def.MaxIDBlocks > 64) def.MaxIDBlocks = 64;
  const std::string& folder = tebin::fuzz::Scratch::Get().folder();
  FuzzTable table;
  if (table.Setup(folder, folder + "tmp/", folder + "bak/", def, 0) == 0) {
    table.Exists(1);
    table.IdsOnDisk();
  }
  return 0;
}
