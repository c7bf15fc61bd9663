// The narrow file-system interface under every store and file format.
// Production code uses Env::Default(); tests substitute an Env that fails a
// chosen operation to prove that saves never leave a mixture behind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tebin {

// An open file. Owns its descriptor; the destructor closes it.
class FileHandle {
 public:
  virtual ~FileHandle() = default;
  // Reads up to n bytes at offset; *got is what was read (short at end of file).
  virtual bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) = 0;
  virtual bool WriteAt(uint64_t offset, const void* data, size_t n) = 0;
  virtual bool Append(const void* data, size_t n) = 0;
  virtual bool Truncate(uint64_t size) = 0;
  virtual bool Sync() = 0;
  virtual int64_t Size() = 0;  // -1 on failure
  // Closes and reports the error the operating system gave, if any.
  virtual bool Close() = 0;
  // The descriptor ReadAtDescriptor may read this file through instead of
  // ReadAt, or -1 (a file of a substitute Env, whose reads must go through
  // it).
  virtual int ReadDescriptor() const { return -1; }
  // Gives this file, made to replace the file at `original`, that file's
  // access (Env::KeepAccessOf tells how), or for a missing `original` what
  // a new file gets: 0666 less the umask. Best effort, on the open file and
  // never by name. A file of an Env without owners has nothing to do.
  virtual void TakeAccessOf(const std::string& original) {}
};

// The real file system's ReadAt on a descriptor: up to n bytes at offset,
// *got what was read (short at end of file); false on a read error.
bool ReadAtDescriptor(int fd, uint64_t offset, void* buf, size_t n, size_t* got);

enum class OpenMode {
  kRead,          // existing file, read only
  kReadWrite,     // existing file
  kCreate,        // create or truncate, read and write
  kOpenOrCreate,  // create when missing, keep content otherwise
  // A new file only, read and write: fails (EEXIST) when the name is taken,
  // by a link too, and is open to its owner alone until it is given access.
  kCreateNew,
};

class Env {
 public:
  virtual ~Env() = default;
  // The real file system. Lives for the whole program.
  static Env* Default();

  virtual std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) = 0;
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool IsDirectory(const std::string& path) = 0;
  virtual int64_t FileSize(const std::string& path) = 0;  // -1 when missing
  virtual bool RenameFile(const std::string& from, const std::string& to) = 0;
  virtual bool RemoveFile(const std::string& path) = 0;
  // New files are made 0666 and new folders 0777, the person's umask
  // deciding: a set in a folder shared by a group stays usable by all of it.
  // A rename is only a rename: a file moved over another keeps its own
  // access unless given the other's first (KeepAccessOf).
  virtual bool CreateDir(const std::string& path) = 0;  // with parents; true when it exists
  virtual bool RemoveDir(const std::string& path) = 0;  // empty folder only
  // Names (not paths) of the entries of a folder, without "." and "..".
  virtual bool ListDir(const std::string& path, std::vector<std::string>* names) = 0;
  // Makes the folder's entries (names made, renamed or removed in it)
  // survive a power loss. An Env with no disk of its own has nothing to do.
  virtual bool SyncDir(const std::string& path) { return true; }
  // Gives `replacement`, a file staged to be renamed over `original`, the
  // permission bits of `original` and its group: a save keeps a file as the
  // person made it. An owner outside that group cannot give it (the file
  // keeps the owner's group), and then the group may do no more than others
  // may. Nothing when `original` or `replacement` is not a regular file (a
  // link is not followed); best effort otherwise (a file system without
  // owners keeps its own). An Env with no owners has nothing to do.
  virtual void KeepAccessOf(const std::string& original, const std::string& replacement) {}
  // The file a write to `path` replaces: `path` itself or, when `path` is a
  // symbolic link, the file the chain of links ends at (which may not exist
  // yet). An Env without links has nothing to resolve.
  virtual std::string LinkTarget(const std::string& path) { return path; }

  // Whole-file helpers built on the calls above.
  bool ReadFileToString(const std::string& path, std::string* data);
  // Renames `staged`, a finished file, over `kept`, after giving it the
  // access of `kept` (KeepAccessOf).
  bool RenameOver(const std::string& staged, const std::string& kept) {
    KeepAccessOf(kept, staged);
    return RenameFile(staged, kept);
  }
  // The one way a file is replaced: creates `scratch` (default `path` +
  // ".tmp~", in the same folder) anew, open to this account alone (a
  // leftover or a link planted at that name is removed, never written
  // through), writes `data` to it, syncs it, gives it the access of the file
  // it replaces (FileHandle::TakeAccessOf) and renames it over `path`, then
  // syncs the folder: after a power loss `path` holds the old or the new
  // content, never a part. A `path` that is a symbolic link stays one, the
  // file it names being replaced beside itself (its own default scratch).
  // When `backup_path` is given the old content is copied there first, the
  // same way. A folder that refuses the scratch (no write access, a
  // read-only mount) while the file itself is writable gets the file
  // rewritten in place. On a failure before the rename the old file is
  // untouched and the scratch file is removed; false after the rename means
  // the folder could not be synced.
  bool ReplaceFileContents(const std::string& path, std::string_view data,
                           const std::string& backup_path = {}, const std::string& scratch = {});
  // The one way a scratch file is made: `path` created anew (kCreateNew) for
  // this account alone. A file or link already there (left by a save that
  // was killed, or planted) is removed, never written through; a name taken
  // again meanwhile is tried a few times. Null on a failure, errno telling
  // its cause.
  std::unique_ptr<FileHandle> CreateScratch(const std::string& path);
  // The scratch file ReplaceFileContents writes for `path` unless given
  // another; a process killed while writing it leaves it behind.
  static std::string DefaultScratchOf(const std::string& path) { return path + ".tmp~"; }
};

}  // namespace tebin
