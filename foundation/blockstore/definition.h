// The definition of a block-store table: the values of the definition file
// (tags 0-19), the file-name mask built from it, and the reader and writer of
// the definition file. definition.cc draws the byte layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tebin {

class Env;

// Result codes of the record store (every operation that reports one).
enum : int {
  kBlockStoreOk = 0,
  kBlockStoreNoMemory = 1,
  // A definition, list-index header, list file or block that cannot be read
  // or holds values out of range; also a read the user cancelled.
  kBlockStoreReadFailed = 2,
  // A file that cannot be written or moved; also a write the user cancelled.
  kBlockStoreWriteFailed = 3,
};

// Tags of the definition file, in the order the writer puts them out.
enum DefinitionTag : uint16_t {
  kTagBlockSize = 0,
  kTagStartBlocks = 1,
  kTagMaxBlocks = 2,
  kTagBlocksNum = 3,
  kTagBlockBits = 4,
  kTagOffsetBits = 5,
  kTagIDBlockSize = 6,
  kTagStartIDBlocks = 7,
  kTagMaxIDBlocks = 8,
  kTagIDBlocksNum = 9,
  kTagFixPartSize = 10,
  kTagFixFieldsNum = 11,
  kTagVarPartSize = 12,
  kTagVarFieldsNum = 13,
  kTagFreeBlock = 14,
  kTagFreeOffset = 15,
  kTagFileMask = 16,
  kTagExtension = 17,
  kTagIDExt = 18,
  kTagDefnFile = 19,
  kTagCount = 20,
};

// The header of a table. Field names follow the definition file's tags.
struct BlockStoreDefinition {
  uint32_t BlockSize = 0;      // bytes per data block
  uint16_t StartBlocks = 0;    // data-cache slots with a buffer at open
  uint16_t MaxBlocks = 0;      // data-cache slots
  uint16_t BlocksNum = 0;      // data blocks (0 is taken as 1)
  uint8_t BlockBits = 0;       // low bits of an ID entry holding the block
  uint8_t OffsetBits = 0;      // kept for the trace dump only
  uint32_t IDBlockSize = 0;    // bytes per ID block, a multiple of 4
  uint16_t StartIDBlocks = 0;  // ID-cache slots with a buffer at open
  uint16_t MaxIDBlocks = 0;    // ID-cache slots
  uint16_t IDBlocksNum = 0;    // ID blocks
  uint16_t FixPartSize = 0;    // bytes of the fixed part of a record
  uint8_t VarPartSize = 0;     // presence bytes
  uint16_t FreeBlock = 0;      // data block being filled
  uint32_t FreeOffset = 0;     // first free byte in FreeBlock
  std::string FileMask;        // name format with one 16-bit conversion
  std::string Extension;       // of data blocks and the definition file
  std::string IDExt;           // of ID blocks
  std::string DefnFile;        // stem of the definition and list header names
  std::vector<uint16_t> FixFields;  // tag 11: field numbers in layout order
  std::vector<uint16_t> VarFields;  // tag 13: field numbers in optional order

  // DefnFile + Extension.
  std::string DefinitionFileName() const { return DefnFile + Extension; }
};

// Encodes every tag 0-19 once, in ascending order.
std::string EncodeDefinition(const BlockStoreDefinition& def);
// Decodes a definition. Tags may come in any order; tags above 19 carry no
// value; tags not met keep the values `def` had. Returns 0, 1 (no memory) or
// 2 when a value is cut short or a count is larger than the bytes left.
int DecodeDefinition(std::string_view bytes, BlockStoreDefinition* def);

// A file name format ("SGM%05hu." + "dat") checked once and applied without
// printf: exactly one conversion of an unsigned 16-bit number (%hu, %hx, %hX
// or %ho, with an optional 0 or - flag and a width of at most 2 digits),
// "%%" for a percent sign, and no path separator.
class FileNameMask {
 public:
  FileNameMask() = default;
  // Returns false (and leaves the mask unusable) for any other text.
  bool Parse(std::string_view format);
  bool ok() const { return ok_; }
  // The text before the number: every name of the mask starts with it.
  const std::string& prefix() const { return prefix_; }
  std::string Format(uint16_t n) const;
  // Appends the name of n to *out (no allocation when *out has room).
  void AppendTo(std::string* out, uint16_t n) const;

 private:
  std::string prefix_;
  std::string suffix_;
  char conversion_ = 'u';
  bool zero_pad_ = false;
  bool left_align_ = false;
  int width_ = 0;
  bool ok_ = false;
};

// The mask a table made by the program uses: `prefix` followed by a
// zero-padded conversion that fills the name to eight characters, and a dot
// ("NOD" gives "NOD%05hu.").
std::string MakeFileMask(std::string_view prefix);

}  // namespace tebin
