#include "foundation/util/file_utils.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <vector>

#include "tebin/core/cp1252.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"

namespace tebin {
namespace {

// Copies run through a buffer of at most this size.
constexpr uint64_t kCopyChunk = 1 << 20;  // 1 MiB

// The cause of the failure that just happened: errno when the operation set
// one (the default Env is POSIX), else a generic failure.
int LastCause() { return errno != 0 ? FileErrorCauseFromErrno(errno) : kFileGeneric; }

bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa;
  struct stat sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Copies the whole of `source` to `target` from their starts.
int CopyContent(FileHandle* source, FileHandle* target) {
  uint64_t in = 0;
  uint64_t out = 0;
  const int64_t size = source->Size();
  if (size < 0) return LastCause();
  const uint64_t chunk = std::max<uint64_t>(1, std::min<uint64_t>(static_cast<uint64_t>(size), kCopyChunk));
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[chunk]);
  if (!buffer) return kFileOutOfMemory;
  // Read to the end rather than to the size seen at the start.
  for (;;) {
    size_t got = 0;
    errno = 0;
    if (!source->ReadAt(in, buffer.get(), chunk, &got)) return LastCause();
    if (got == 0) return kFileOk;
    errno = 0;
    if (!target->WriteAt(out, buffer.get(), got)) return LastCause();
    in += got;
    out += got;
  }
}

}  // namespace

int FileErrorCauseFromErrno(int error) {
  switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kFileBadPath;
    case EMFILE:
    case ENFILE: return kFileTooManyOpen;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return kFileAccessDenied;
    case EBADF: return kFileInvalid;
    case ESPIPE:
    case EINVAL: return kFileBadSeek;
    case EIO: return kFileHardIO;
    case EWOULDBLOCK: return kFileLockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kFileDiskFull;
    case ENOMEM: return kFileOutOfMemory;
    default: return kFileGeneric;
  }
}

int CopyFileIfDifferent(const std::string& source, const std::string& target, Env* env) {
  if (!env) env = Env::Default();
  if (SameFile(source, target)) return kFileOk;

  errno = 0;
  if (env->IsDirectory(source)) return kFileAccessDenied;
  auto in = env->Open(source, OpenMode::kRead);
  if (!in) return LastCause();

  std::string temp;
  errno = 0;
  auto out = env->CreateScratchBeside(target, &temp);
  if (!out) {
    // A missing folder on the way to the target is a bad path, not a missing file.
    const int cause = LastCause();
    return cause == kFileNotFound ? kFileBadPath : cause;
  }

  int cause = CopyContent(in.get(), out.get());
  errno = 0;
  if (cause == kFileOk && !out->Sync()) cause = LastCause();
  if (cause == kFileOk) out->TakeAccessOf(target);
  errno = 0;
  if (!out->Close() && cause == kFileOk) cause = LastCause();
  out.reset();
  errno = 0;
  if (cause == kFileOk && !env->RenameFile(temp, target)) cause = LastCause();
  if (cause != kFileOk) env->RemoveFile(temp);
  return cause;
}

int CopyFileBytes(FileHandle* source, uint64_t* source_pos, FileHandle* target, uint64_t* target_pos,
                  uint64_t n) {
  if (n == 0) return kFileOk;
  const uint64_t chunk = std::min(n, kCopyChunk);
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[chunk]);
  if (!buffer) return kFileOutOfMemory;
  while (n > 0) {
    const size_t want = static_cast<size_t>(std::min(n, chunk));
    size_t got = 0;
    errno = 0;
    if (!source->ReadAt(*source_pos, buffer.get(), want, &got)) return LastCause();
    if (got > 0) {
      errno = 0;
      if (!target->WriteAt(*target_pos, buffer.get(), got)) return LastCause();
    }
    *source_pos += got;
    *target_pos += got;
    n -= got;
    if (got < want) return kFileEndOfFile;
  }
  return kFileOk;
}

bool MatchesFilePattern(std::string_view pattern, std::string_view name) {
  auto same = [](char a, char b) {
    return Cp1252ToLower(static_cast<unsigned char>(a)) == Cp1252ToLower(static_cast<unsigned char>(b));
  };
  // Iterative glob with one backtrack point: the last '*' seen.
  auto match = [&same](std::string_view p, std::string_view s) {
    size_t pi = 0, si = 0, star = std::string_view::npos, resume = 0;
    while (si < s.size()) {
      if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && same(p[pi], s[si])))) {
        ++pi;
        ++si;
      } else if (pi < p.size() && p[pi] == '*') {
        star = pi++;
        resume = si;
      } else if (star != std::string_view::npos) {
        pi = star + 1;
        si = ++resume;
      } else {
        return false;
      }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
  };
  if (match(pattern, name)) return true;
  // "abc.*" also names "abc": the extension may be missing altogether.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos) {
    return match(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

int DeleteMatchingFiles(std::string_view pattern, uint64_t length, Env* env) {
  if (!env) env = Env::Default();
  const std::string name_pattern = FileNameOf(pattern);
  if (name_pattern.empty() || name_pattern.find("..") != std::string::npos ||
      name_pattern.find('\\') != std::string::npos) {
    return kFileBadPath;
  }
  std::string folder = FolderOf(pattern);
  if (folder.empty()) folder = "./";
  // A ".." anywhere would let a pattern step out of the folder it names.
  for (size_t start = 0; start < folder.size();) {
    const size_t slash = folder.find('/', start);
    if (folder.compare(start, slash - start, "..") == 0) return kFileBadPath;
    start = slash + 1;
  }

  std::vector<std::string> names;
  if (!env->ListDir(folder, &names)) return kFileOk;  // no folder, nothing to delete
  int first_failure = kFileOk;
  for (const std::string& name : names) {
    if (name.find('/') != std::string::npos || !MatchesFilePattern(name_pattern, name)) continue;
    const std::string path = folder + name;
    if (!env->FileExists(path)) continue;  // folders and other special entries stay
    if (length != 0 && env->FileSize(path) != static_cast<int64_t>(length)) continue;
    errno = 0;
    if (!env->RemoveFile(path) && first_failure == kFileOk) first_failure = LastCause();
  }
  return first_failure;
}

}  // namespace tebin
