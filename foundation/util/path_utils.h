// Path pieces as the program's dialogs and file lists use them. Paths on this
// system use '/', and the file's extension always comes from its name (see
// tebin/core/paths.h, which also holds ReplaceExtension, DeleteFileIfExists
// and the case-insensitive ResolvePath).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tebin {

// Parts chosen for SplitPath; they are joined in this order.
enum SplitPathPart : unsigned {
  kPathDrive = 1,      // "C:" of a Windows-form text, else empty
  kPathFolder = 2,     // up to and including the last '/'
  kPathName = 4,       // the file name without its extension
  kPathExtension = 8,  // the extension with its dot, from the file name only
};
// The parts of `path` chosen by `parts`, joined: kPathDrive | kPathFolder |
// kPathName is the path without its extension, kPathDrive | kPathFolder its
// folder.
std::string SplitPath(std::string_view path, unsigned parts);

// The text after the last '/' (the whole path when it has none).
std::string FileNamePart(std::string_view path);
// The path cut at its last '/', the separator removed ("/" for a file in the
// root, "" when there is no '/').
std::string FolderPart(std::string_view path);

// The folder of the running program, without a trailing separator.
std::string GetProgramFolder();

// The root of a path: "/" for an absolute path; for a Windows-form text read
// from data, the drive ("C:\") or the network share ("\\server\share");
// nothing for a relative path.
std::optional<std::string> GetPathRoot(std::string_view path);

// `path` as the cp1252 text the file `file` stores. When cp1252 cannot spell
// it (a folder named in Greek letters), says so, naming both, and returns
// false with *stored untouched: no other path is ever stored in its place.
bool StorablePath(std::string_view path, std::string_view file, std::string* stored);

}  // namespace tebin
