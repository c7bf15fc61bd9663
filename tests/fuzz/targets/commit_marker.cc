// The commit marker a block-store table leaves while it commits.
#include <string>
#include <vector>

#include "foundation/blockstore/file_commit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> names;
  std::vector<uint8_t> had_old;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (tebin::DecodeCommitMarker(bytes, &names, &had_old)) {
    // What decodes encodes to the same bytes.
    if (tebin::EncodeCommitMarker(names, had_old) != bytes) __builtin_trap();
  }
  return 0;
}
