// Shared vocabulary of the block-store tests: a small table with fixed,
// optional and length-prefixed fields and a folder triple. Faults come from
// the shared FaultEnv.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "foundation/blockstore/block_store.h"
#include "tests/support/fault_env.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"

namespace tebin::testing {

// Fields: 0 "Id" u32 fixed, 1 "Flags" u16 fixed, 2 "A" 8 bytes optional,
// 3 "B" 4 bytes optional, 4 "C" length-prefixed (255) optional.
enum : uint16_t { kId = 0, kFlags = 1, kA = 2, kB = 3, kC = 4 };

class TestTable : public CBlockStore {
 public:
  explicit TestTable(Env* env = nullptr) : CBlockStore(5, env) {
    SetFieldSize(kId, 4);
    SetFieldName(kId, "Id");
    SetFieldSize(kFlags, 2);
    SetFieldName(kFlags, "Flags");
    SetFieldSize(kA, 8);
    SetFieldName(kA, "A");
    SetFieldSize(kB, 4);
    SetFieldName(kB, "B");
    SetFieldSize(kC, 255, true);
    SetFieldName(kC, "C");
    SetDisplayName("Prove");
    SetBulkExtensions("dbk", "ibk");
    SetListHeaderSize(8);
  }
};

// FixFields {0, 1} (6 bytes), VarFields {2, 3, 4}, one presence byte, so
// VarPartStart is 7. Files "TST00000.dat" / "TST00000.idx", definition "def.dat".
inline BlockStoreDefinition TestDefinition(uint32_t block_size = 256, uint32_t id_block_size = 16,
                                           uint16_t max_blocks = 16, uint16_t max_id_blocks = 16) {
  BlockStoreDefinition d;
  d.BlockSize = block_size;
  d.StartBlocks = 1;
  d.MaxBlocks = max_blocks;
  d.BlocksNum = 1;
  d.BlockBits = 16;
  d.OffsetBits = 16;
  d.IDBlockSize = id_block_size;
  d.StartIDBlocks = 1;
  d.MaxIDBlocks = max_id_blocks;
  d.IDBlocksNum = 0;
  d.FixPartSize = 6;
  d.FixFields = {kId, kFlags};
  d.VarPartSize = 1;
  d.VarFields = {kA, kB, kC};
  d.FreeBlock = 0;
  d.FreeOffset = 0;
  d.FileMask = "TST%05hu.";
  d.Extension = "dat";
  d.IDExt = "idx";
  d.DefnFile = "def.";
  return d;
}

// main/, tmp/ and bak/ under a fresh temporary folder.
struct Folders {
  TempDir dir;
  std::string main = dir.path() + "main/";
  std::string tmp = dir.path() + "tmp/";
  std::string bak = dir.path() + "bak/";
  Folders() {
    Env::Default()->CreateDir(main);
    Env::Default()->CreateDir(tmp);
    Env::Default()->CreateDir(bak);
  }
};

inline std::string U32(uint32_t v) {
  std::string s;
  PutFixed32(&s, v);
  return s;
}
inline std::string U16(uint16_t v) {
  std::string s;
  PutFixed16(&s, v);
  return s;
}
// A length-prefixed value: u16 length, then the bytes.
inline std::string Prefixed(const std::string& text) { return U16(static_cast<uint16_t>(text.size())) + text; }

}  // namespace tebin::testing
