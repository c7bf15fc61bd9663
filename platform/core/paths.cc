/*
 * Joins, splits and compares path text, matches stored names to those on disk, and finds the
 * account's home, cache and work folders. Folders are passed around with their trailing slash, so
 * FolderOf plus FileNameOf gives the path back unchanged. Where a function takes an Env, null
 * means the default one; the others ask the system directly. Lookups that fail return an empty
 * string or the path as given rather than an error.
 */
#include "tebin/core/paths.h"
#include "tebin/core/path_text.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "tebin/core/cp1252.h"
#include "tebin/core/env.h"

namespace tebin {

// Several slashes at the end become one ("/a//" gives "/a/"). An empty folder stays empty, since
// adding a slash would turn "no folder" into the root.
std::string WithTrailingSlash(std::string_view folder) {
  std::string out(folder);
  while (out.size() > 1 && out.back() == '/' && out[out.size() - 2] == '/') out.pop_back();
  if (!out.empty() && out.back() != '/') out.push_back('/');
  return out;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  // With no folder the name is returned as it is, so a leading slash survives here but is stripped
  // below.
  if (folder.empty()) return std::string(name);
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  return WithTrailingSlash(folder) + std::string(name);
}

// The drive and the slashes after it are dropped, so "C:\Data\a.txt" becomes the relative
// "Data/a.txt"; had_drive, which may be null, lets the caller tell it from a path that was
// relative all along.
std::string FromWindowsPath(std::string_view path, bool* had_drive) {
  bool drive = path.size() >= 2 && path[1] == ':' &&
               ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (drive) {
    path.remove_prefix(2);
    while (!path.empty() && (path.front() == '\\' || path.front() == '/')) path.remove_prefix(1);
  }
  if (had_drive) *had_drive = drive;
  std::string out(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

// Finds a path whose letter case differs from the disk. With "/data/sub/a.txt" on disk,
// "/data/Sub/A.TXT" keeps "data", which exists as written, then takes "sub" and "a.txt" from the
// listings. An exact match wins over the listing; among several names that differ only in case,
// the first one listed is taken.
std::string ResolvePath(const std::string& path, Env* env) {
  if (!env) env = Env::Default();
  if (path.empty() || env->FileExists(path) || env->IsDirectory(path)) return path;

  // Walk the components, keeping the exact ones that exist and matching the
  // others against their folder's listing.
  const bool absolute = path.front() == '/';
  const bool trailing = path.back() == '/';
  std::vector<std::string> parts;
  size_t start = absolute ? 1 : 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    // Empty components are skipped, so doubled slashes collapse in a resolved path.
    if (slash > start) parts.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  std::string current = absolute ? "/" : "";
  std::vector<std::string> names;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string candidate = current + parts[i];
    if (!(env->FileExists(candidate) || env->IsDirectory(candidate))) {
      bool found = false;
      if (parts[i] != "." && parts[i] != ".." && env->ListDir(current.empty() ? "." : current, &names)) {
        for (const std::string& name : names) {
          if (EqualsIgnoreCase(name, parts[i])) {
            candidate = current + name;
            found = true;
            break;
          }
        }
      }
      // One component without a match gives back the whole original path, never a half-corrected
      // one, so the caller can still create or report the name as asked for.
      if (!found) return path;
    }
    current = candidate;
    if (i + 1 < parts.size() || trailing) current.push_back('/');
  }
  return current;
}

std::string FileNameOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Works on the text alone: the file need not exist, and "a/../b" becomes "b" without checking
// whether "a" is a link.
std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

std::string RealPath(const std::string& path) {
  // realpath allocates the result with malloc, hence free as the deleter. It fails for a path that
  // does not exist, which is then returned unchanged.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : path;
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // A session started without a login's environment (a service, `env -i`)
  // still belongs to an account.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  // ERANGE means the buffer was too small. It doubles up to 1 MiB: from 16384 bytes that takes six
  // steps, and the call at full size is the last.
  while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (!found || !found->pw_dir || found->pw_dir[0] != '/') return {};
  // An account whose home is missing ("/nonexistent") has none to keep files in.
  struct stat st;
  if (::stat(found->pw_dir, &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return found->pw_dir;
}

std::string UserCacheFolder() {
  std::string folder;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') folder = xdg;
  else if (const std::string home = HomeFolder(); !home.empty()) folder = home + "/.cache";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

namespace {

// A folder (not a link to one) of this account's that no other can add to
// or take from.
bool OwnClosedFolder(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::string PrivateWorkFolder() {
  if (const std::string cache = UserCacheFolder(); !cache.empty()) {
    // The result of mkdir is not looked at, because the folder usually exists already.
    // OwnClosedFolder decides instead, and also turns down a link or another account's folder
    // found under this name.
    const std::string own = cache + "/tebin";
    std::error_code ignored;
    std::filesystem::create_directories(cache, ignored);
    ::mkdir(own.c_str(), 0700);
    if (OwnClosedFolder(own)) return own;
  }
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/' && OwnClosedFolder(runtime))
    return runtime;
  return {};
}

bool IsOutputFileName(const std::string& path) {
  // stat follows links, so a link to a regular file passes while a folder or a device does not.
  struct stat st;
  // A name that cannot be looked at is left to the write, which tells.
  return ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

// Comparing the text first also covers files that do not exist yet, for which equivalent reports
// an error. The second test finds one file behind different names, as with links.
bool NamesSameFile(const std::string& a, const std::string& b) {
  if (AbsolutePath(a) == AbsolutePath(b)) return true;
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

std::string PathTail(std::string_view path, size_t count) {
  // The tail starts after the count-th '/' from the end.
  size_t end = path.size();
  // For "/a/b/c" and a count of 2, the first pass finds the slash at 4 and the second the one at
  // 2, giving "b/c". A path with fewer slashes than count comes back whole, as it does for a count
  // of 0.
  for (size_t n = 0; n < count; ++n) {
    const size_t slash = end == 0 ? std::string_view::npos : path.rfind('/', end - 1);
    if (slash == std::string_view::npos) return std::string(path);
    if (n + 1 == count) return std::string(path.substr(slash + 1));
    end = slash;
  }
  return std::string(path);
}

std::string FolderOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string FileExtension(std::string_view path) {
  const std::string name = FileNameOf(path);
  const size_t dot = name.rfind('.');
  // A dot at the start marks a hidden file, not an extension: ".profile" has none, while
  // "a.tar.gz" gives "gz".
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

// The extension is given without its dot; an empty one removes the old, so "a/b.txt" becomes
// "a/b".
std::string ReplaceExtension(std::string_view path, std::string_view ext) {
  const std::string folder = FolderOf(path);
  std::string name = FileNameOf(path);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot != 0) name.resize(dot);
  if (!ext.empty()) {
    name.push_back('.');
    name.append(ext);
  }
  return folder + name;
}

bool DeleteFileIfExists(const std::string& path, Env* env) {
  if (!env) env = Env::Default();
  // A file that is already gone counts as deleted.
  if (!env->FileExists(path)) return true;
  return env->RemoveFile(path);
}

namespace {

// True when every byte sequence of the text is well-formed UTF-8.
bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    if (b >= 0x80) {
      if ((b & 0xE0) == 0xC0) extra = 1;
      else if ((b & 0xF0) == 0xE0) extra = 2;
      else if ((b & 0xF8) == 0xF0) extra = 3;
      else return false;
    }
    // The text ends inside a sequence: a lone lead byte at index 0 of a one-byte text needs index
    // 1, which is not there.
    if (i + extra >= text.size() && extra > 0) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

// A path that is not UTF-8 is passed through byte for byte, as file names on disk can hold any
// bytes.
std::string PathForText(std::string_view path) {
  return IsUtf8(path) ? Utf8ToCp1252(path) : std::string(path);
}

bool PathToCp1252(std::string_view path, std::string* out) {
  if (!IsUtf8(path)) return false;
  std::string stored = Utf8ToCp1252(path);
  // Converting back shows whether anything was lost: a character the code page lacks does not
  // return as itself. On failure *out is left untouched.
  if (Cp1252ToUtf8(stored) != path) return false;
  *out = std::move(stored);
  return true;
}

std::string PathFromCp1252(std::string_view stored) { return Cp1252ToUtf8(stored); }

}  // namespace tebin
