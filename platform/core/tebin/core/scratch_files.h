// Scratch files' names, and tidying after saves killed part way.
#pragma once

#include <string>
#include <string_view>

#include "tebin/core/env.h"

namespace tebin {

// The name of the file a scratch file named `name` was made for, or empty
// when `name` is no scratch name: "<file>.XXXXXX.tmp~" as
// Env::CreateScratchBeside names it, "<file>.tmp~" as older saves did.
std::string ScratchFileOf(std::string_view name);

// The fixed scratch name older saves used beside `path`.
std::string OlderScratchOf(const std::string& path);

// The name Env::CreateScratchBeside gives a scratch file beside `path`,
// with `random_part` (six letters or digits).
std::string ScratchNameOf(const std::string& path, std::string_view random_part);

// Clears what saves of `path` killed part way left beside it (every
// scratch name ScratchFileOf gives `path`'s name), where each is this
// account's own regular file (Env::RemoveOwnLeftover): for the program's
// own files, whose folder it tidies as it opens them.
void RemoveOwnScratchOf(Env* env, const std::string& path);

}  // namespace tebin
