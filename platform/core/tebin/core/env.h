// The narrow file-system interface under every store and file format.
// Production code uses Env::Default(); tests substitute an Env that fails a
// chosen operation to prove that saves never leave a mixture behind.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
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
  // Makes sure bytes [0, size) can be written: within the process's file
  // size limit (EFBIG), their disk space taken, holes of a sparse file too
  // (ENOSPC, EDQUOT), the file's size and content unchanged. A file system
  // that cannot reserve space (or a file of an Env without a disk) checks
  // the limit alone, or nothing.
  virtual bool Reserve(uint64_t size) { return true; }
  virtual bool Sync() = 0;
  virtual int64_t Size() = 0;  // -1 on failure
  // Closes and reports the error the operating system gave, if any.
  virtual bool Close() = 0;
  // The descriptor ReadAtDescriptor may read this file through instead of
  // ReadAt, or -1 (a file of a substitute Env, whose reads must go through
  // it).
  virtual int ReadDescriptor() const { return -1; }
  // The one place a file made to replace another gets its access, on its
  // open descriptor and never by name: the permission bits and group of
  // `original` (not followed when a link). An owner outside that group
  // cannot give it: the file then stays in the owner's group, which may do
  // no more than others may, and loses set-group-id. A missing `original`:
  // what a new file gets, 0666 less the umask. Best effort. A file of an Env
  // without owners has nothing to do.
  virtual void TakeAccessOf(const std::string& original) {}
};

// The real file system's ReadAt on a descriptor: up to n bytes at offset,
// *got what was read (short at end of file); false on a read error.
bool ReadAtDescriptor(int fd, uint64_t offset, void* buf, size_t n, size_t* got);

// Every open takes only a regular file (EINVAL for a FIFO or device, which
// is never opened in a way that could block) and follows a link only where
// the person may trust it (Env::TrustedLinkTarget): any other link stops
// the open (ELOOP).
enum class OpenMode {
  kRead,          // existing file, read only
  kReadWrite,     // existing file
  kCreate,        // create or truncate, read and write
  kOpenOrCreate,  // create when missing, keep content otherwise
  // A new file only, read and write: fails (EEXIST) when the name is taken,
  // by a link too, and is open to its owner alone until it is given access.
  kCreateNew,
  // An existing regular file of this account's, never through a link
  // (ELOOP); another account's file is refused (EPERM): a record of the
  // program's own work, which another account's file never stands for.
  kReadOwn,
  kReadWriteOwn,
};

// True for the errors of a kReadOwn or kReadWriteOwn open that found no
// file of this account's at the name (a link, a FIFO or device, another
// account's file): what stands there is no record of the program's.
inline bool NoOwnFileThere(int error) { return error == ELOOP || error == EINVAL || error == EPERM; }

// errno after a ReplaceFileContents whose in-place rewrite failed and could
// not put the old bytes back: the file holds neither its old content nor
// the new one.
inline constexpr int kContentLost = EUCLEAN;

// True for the modes that only read.
inline bool ReadsOnly(OpenMode mode) { return mode == OpenMode::kRead || mode == OpenMode::kReadOwn; }

// Whose file a name is, which decides whether a link standing there is
// followed.
enum class FileKind {
  // A file the person named (the profile, a set's settings, an export): a
  // link is followed where it belongs to the person or to the owner of the
  // folder holding it, at every link of a chain; any other link is itself
  // replaced, its target untouched.
  kNamed,
  // A file the program makes for itself (work folders, caches, journals,
  // markers, probes): a link is never followed, by a read or a replace.
  kWork,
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
  // access unless given the other's first (RenameOver).
  virtual bool CreateDir(const std::string& path) = 0;  // with parents; true when it exists
  virtual bool RemoveDir(const std::string& path) = 0;  // empty folder only
  // Names (not paths) of the entries of a folder, without "." and "..".
  virtual bool ListDir(const std::string& path, std::vector<std::string>* names) = 0;
  // Makes the folder's entries (names made, renamed or removed in it)
  // survive a power loss. An Env with no disk of its own has nothing to do.
  virtual bool SyncDir(const std::string& path) { return true; }
  // The file a write to `path` (a kNamed file) replaces: `path` itself or,
  // when `path` is a link the person may trust (FileKind::kNamed), the file
  // the chain of such links ends at (which may not exist yet). An Env
  // without links has nothing to resolve.
  virtual std::string TrustedLinkTarget(const std::string& path) { return path; }
  // Removes what a killed save left at `path` where it is a regular file of
  // this account; anything else (another account's file, a link, a folder)
  // stays. An Env without owners removes any file.
  virtual void RemoveOwnLeftover(const std::string& path) { RemoveFile(path); }

  // A folder of this account's (never a link to one), or, for an Env
  // without owners, any folder: the program keeps records of its own work
  // only in such a folder.
  virtual bool IsOwnDirectory(const std::string& path) { return IsDirectory(path); }

  // Whole-file helpers built on the calls above. A kNamed file is read
  // through the links the person may trust, a kWork file only where a
  // regular file of this account's stands (kReadOwn); anything else reads
  // as missing.
  bool ReadFileToString(const std::string& path, std::string* data, FileKind kind = FileKind::kNamed);
  // Copies `from` (kNamed) to `to`, a work file replaced as
  // ReplaceFileContents replaces one (never through a link) and never open
  // wider than the file it copies. False when `from` cannot be read or the
  // copy cannot be put in place; `to` is then as it was.
  bool CopyFile(const std::string& from, const std::string& to);
  // Gives `staged`, a finished file (never through a link), the access of
  // `original` (FileHandle::TakeAccessOf); false when `staged` is no regular
  // file of its own.
  bool TakeAccessOf(const std::string& staged, const std::string& original);
  // Renames `staged` over `kept` after it takes the access of `kept`; a
  // `staged` that is not a regular file (a link planted meanwhile) is not
  // moved.
  bool RenameOver(const std::string& staged, const std::string& kept) {
    return TakeAccessOf(staged, kept) && RenameFile(staged, kept);
  }
  // The one way a file is replaced: writes `data` to a scratch file of this
  // save's own beside the file (CreateScratchBeside), syncs it, gives it the
  // access of the file it replaces (FileHandle::TakeAccessOf) and renames it
  // over `path`, then syncs the folder: after a power loss `path` holds the
  // old or the new content, never a part. Whatever stands at `path` is
  // replaced by the rename, except a link `kind` lets be followed: the file
  // it names is then replaced beside itself and the link stays. When
  // `backup_path` is given the old content is copied there first (CopyFile).
  // A folder that refuses the scratch (no write access, a read-only mount)
  // while the file itself is writable gets the file rewritten in place: the
  // disk space of the new content reserved and the bytes past the old end
  // written before any old byte changes, the old bytes put back if a later
  // step fails (errno kContentLost where they could not be). Otherwise a
  // failure leaves the old file as it was and removes the scratch file;
  // false after the rename means the folder could not be synced.
  bool ReplaceFileContents(const std::string& path, std::string_view data, const std::string& backup_path = {},
                           FileKind kind = FileKind::kNamed);
  // The one scratch maker: a file of its own beside `path`, at a new name
  // with a random part (`path`.XXXXXX.tmp~), created
  // exclusively (kCreateNew) for this account alone, never through a link;
  // *made gets its name. Only its maker removes it, or renames it over the
  // file it was made for.
  std::unique_ptr<FileHandle> CreateScratchBeside(const std::string& path, std::string* made);
  // A file of the program's own work (a spill, a staged page) put at
  // `path`: `write` fills a scratch made beside it, which is closed and
  // renamed over whatever stands at `path` (a link there is replaced,
  // never followed). Nothing is synced unless `write` syncs. On a failure
  // the scratch is removed and errno keeps the cause.
  bool PutWorkFile(const std::string& path, const std::function<bool(FileHandle*)>& write);
};

}  // namespace tebin
