// Whole-file helpers of the block store, all through Env.
#pragma once

#include <cstddef>
#include <string>

namespace tebin {

class Env;

// Writes `n` bytes as the whole content of `scratch`, then renames it to
// `path` (replacing any file there), so `path` holds either its old content
// or all of the new one. The scratch file is removed on failure.
bool WriteFileReplacing(Env* env, const std::string& path, const char* data, size_t n,
                        const std::string& scratch);
inline bool WriteFileReplacing(Env* env, const std::string& path, const std::string& data,
                               const std::string& scratch) {
  return WriteFileReplacing(env, path, data.data(), data.size(), scratch);
}
// Copies a whole file through a scratch file and a rename.
bool CopyWholeFile(Env* env, const std::string& from, const std::string& to);

}  // namespace tebin
