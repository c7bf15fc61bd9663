// Tidying after saves killed part way.
#pragma once

#include <string>

#include "tebin/core/env.h"

namespace tebin {

// Clears what saves of `path` killed part way left beside it, at the fixed
// scratch name of older saves and at names of their own
// (Env::CreateScratchBeside), where each is this account's own regular file
// (Env::RemoveOwnLeftover): for the program's own files, whose folder it
// tidies as it opens them.
void RemoveOwnScratchOf(Env* env, const std::string& path);

}  // namespace tebin
