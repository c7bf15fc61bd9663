// Paths. Folders end with '/'; backslashes found in data files become '/';
// an existing file is found without regard to case when the exact name is
// missing, since data made on Windows or a CD-ROM differs in case. Nothing
// else in the program takes paths apart by hand.
#pragma once

#include <string>
#include <string_view>

namespace tebin {

class Env;

// The folder with exactly one trailing '/' (empty stays empty).
std::string WithTrailingSlash(std::string_view folder);
// folder + name, with one '/' between them.
std::string JoinPath(std::string_view folder, std::string_view name);
// A path written on Windows: backslashes become '/', and a drive letter
// ("C:") is dropped; *had_drive tells the caller so it can look the rest up
// relative to a folder of its own.
std::string FromWindowsPath(std::string_view path, bool* had_drive = nullptr);
// The path of an existing file or folder that matches `path` without regard
// to case, component by component; `path` itself when it exists or nothing
// matches.
std::string ResolvePath(const std::string& path, Env* env = nullptr);

// The path made absolute from the working folder, without "." and ".."
// parts or doubled slashes: one spelling per file.
std::string AbsolutePath(const std::string& path);
// The path with every link on it followed as the system follows them now,
// without "." and ".." parts: where a file or folder that a link may later
// lead elsewhere is now. `path` itself when it cannot be resolved.
std::string RealPath(const std::string& path);
// The person's home folder: $HOME, or the account's home from the password
// database when the variable is unset; empty when the account has no home
// folder that exists.
std::string HomeFolder();
// The person's cache folder: $XDG_CACHE_HOME when it is absolute, else
// ~/.cache; without a trailing '/', empty without a home.
std::string UserCacheFolder();
// A folder of the person's alone, for files that must never pass through a
// folder another account can write: <cache>/tebin (made 0700 where
// missing), else $XDG_RUNTIME_DIR; each only where it is a folder of this
// account's that no other can write to. Empty when there is none.
std::string PrivateWorkFolder();
// True when both paths name one file: the same spelling once absolute, or
// the same device and inode (a path through a symbolic link or a second
// hard link).
bool NamesSameFile(const std::string& a, const std::string& b);
// The last `count` components ("/a/b/c.ktr", 2 -> "b/c.ktr"); the whole
// path when it has no more.
std::string PathTail(std::string_view path, size_t count);
// The last component ("a/b.c/d.ktr" -> "d.ktr").
std::string FileNameOf(std::string_view path);
// Everything up to and including the last '/' ("" for a bare name).
std::string FolderOf(std::string_view path);
// The extension of the file name without its dot, "" when it has none.
// Taken from the file name, never from a dot in a folder name.
std::string FileExtension(std::string_view path);
// The path with the file name's extension replaced (or added); `ext` has no dot.
std::string ReplaceExtension(std::string_view path, std::string_view ext);

// True when a file the person named (an export, a print) may be written
// at `path`: nothing stands there yet, or a regular file does (links
// followed). A FIFO, a device, a socket or a folder is neither opened nor
// replaced: the write is refused at once, with the write's own message.
bool IsOutputFileName(const std::string& path);

bool DeleteFileIfExists(const std::string& path, Env* env = nullptr);

}  // namespace tebin
