#include "foundation/blockstore/file_ops.h"

#include "tebin/core/env.h"

namespace tebin {

bool CopyWholeFile(Env* env, const std::string& from, const std::string& to) {
  std::string bytes;
  if (!env->ReadFileToString(from, &bytes)) return false;
  return env->ReplaceFileContents(to, bytes, {}, FileKind::kWork);
}

}  // namespace tebin
