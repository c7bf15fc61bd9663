// Paths and the program's cp1252 texts.
#pragma once

#include <string>
#include <string_view>

namespace tebin {

// A path is the file system's own bytes (UTF-8 here); the program's texts
// and stored files are cp1252. These cross between the two, so that a
// folder named "Citt\u00e0" is found, shown and stored as itself.
//
// The path to show inside a cp1252 text (a message, a menu entry): letters
// cp1252 lacks become '?'. Bytes that are not UTF-8 are kept as they are.
std::string PathForText(std::string_view path);
// The path to store in a cp1252 file; false (and *out untouched) when
// cp1252 cannot hold it, so that no other path is ever stored in its place.
bool PathToCp1252(std::string_view path, std::string* out);
// A path read from a cp1252 file, spelt as the file system spells it.
std::string PathFromCp1252(std::string_view stored);
// The longest path the system takes (PATH_MAX): a longer text read where a
// path belongs names no file, and is not worth handling as one.
inline constexpr size_t kMaxPathLength = 4096;

}  // namespace tebin
