// Copying and deleting whole files. Results are the file error causes the
// callers already test for (0 success), so messages stay as they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tebin {

class Env;
class FileHandle;

// File error causes. kFileOutOfMemory shares the value 1 with kFileGeneric:
// the copy helpers report a failed buffer as 1, as their callers expect.
enum FileErrorCause : int {
  kFileOk = 0,
  kFileGeneric = 1,
  kFileOutOfMemory = 1,
  kFileNotFound = 2,
  kFileBadPath = 3,
  kFileTooManyOpen = 4,
  kFileAccessDenied = 5,
  kFileInvalid = 6,
  kFileRemoveCurrentDir = 7,
  kFileDirectoryFull = 8,
  kFileBadSeek = 9,
  kFileHardIO = 10,
  kFileSharingViolation = 11,
  kFileLockViolation = 12,
  kFileDiskFull = 13,
  kFileEndOfFile = 14,
};
// The cause of an errno value (0 gives kFileGeneric).
int FileErrorCauseFromErrno(int error);

// Copies `source` over `target` unless both name the same file (same device
// and inode, so two spellings of one file are recognised). The copy is
// written to a temporary file beside the target and renamed over it, so a
// failed copy leaves the old target as it was and no partial file behind.
// Returns 0 on success or when both are the same file, kFileOutOfMemory when
// no buffer can be had, otherwise the cause of the file error.
int CopyFileIfDifferent(const std::string& source, const std::string& target, Env* env = nullptr);

// Copies n bytes from `*source_pos` of `source` to `*target_pos` of `target`,
// advancing both positions by what was copied. Returns 0, kFileEndOfFile when
// the source ends early, or the cause of the file error.
int CopyFileBytes(FileHandle* source, uint64_t* source_pos, FileHandle* target, uint64_t* target_pos,
                  uint64_t n);

inline void ZeroBytes(void* buffer, size_t n) { std::memset(buffer, 0, n); }

// True when `name` matches a wildcard pattern ('*' any run, '?' one
// character), without regard to case as the data's file system did; a pattern
// ending in ".*" also matches names without an extension ("*.*" is all).
bool MatchesFilePattern(std::string_view pattern, std::string_view name);

// Deletes the regular files of the pattern's folder whose names match the
// pattern's last component, and with a `length` other than 0 only those of
// exactly that many bytes. Never reaches outside that folder: a pattern with
// a ".." folder component, or a name part that is empty or holds ".." or
// '\', is refused with kFileBadPath; subfolders and the targets of symbolic
// links are never touched (a matching link itself is removed). A missing folder deletes nothing (0).
// A file that cannot be deleted does not stop the others; the first failure's
// cause is returned.
int DeleteMatchingFiles(std::string_view pattern, uint64_t length = 0, Env* env = nullptr);

}  // namespace tebin
