#include "foundation/blockstore/file_ops.h"

#include "tebin/core/env.h"

namespace tebin {

bool CopyWholeFile(Env* env, const std::string& from, const std::string& to) { return env->CopyFile(from, to); }

}  // namespace tebin
