// Whole-file helpers of the block store, all through Env. A file is
// replaced only through Env::ReplaceFileContents.
#pragma once

#include <string>

namespace tebin {

class Env;

// Copies a whole file through a scratch file and a rename (Env::CopyFile):
// the copy is never open wider than the file it copies.
bool CopyWholeFile(Env* env, const std::string& from, const std::string& to);

}  // namespace tebin
