#include "tebin/core/env.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdio>
#include <memory>

#include "tebin/core/paths.h"
#include "tebin/core/scratch_files.h"

namespace tebin {
bool ReadAtDescriptor(int fd, uint64_t offset, void* buf, size_t n, size_t* got) {
  size_t done = 0;
  auto* out = static_cast<char*>(buf);
  while (done < n) {
    ssize_t r = ::pread(fd, out + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      *got = done;
      return false;
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  *got = done;
  return true;
}

namespace {

// The umask as the program started, before any other thread: what a new
// file gets where /proc cannot tell the current one.
const mode_t kUmaskAtStart = [] {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}();

// The umask, read rather than set and set back: another thread may be
// creating a file meanwhile.
mode_t CurrentUmask() {
  const std::unique_ptr<FILE, int (*)(FILE*)> status(std::fopen("/proc/self/status", "re"), &std::fclose);
  char line[256];
  unsigned mask = 0;
  while (status && std::fgets(line, sizeof line, status.get()))
    if (std::sscanf(line, "Umask: %o", &mask) == 1) return static_cast<mode_t>(mask);
  return kUmaskAtStart;
}

class PosixFile final : public FileHandle {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    return ReadAtDescriptor(fd_, offset, buf, n, got);
  }

  bool WriteAt(uint64_t offset, const void* data, size_t n) override {
    size_t done = 0;
    const auto* in = static_cast<const char*>(data);
    while (done < n) {
      ssize_t w = ::pwrite(fd_, in + done, n - done, static_cast<off_t>(offset + done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += static_cast<size_t>(w);
    }
    return true;
  }

  bool Append(const void* data, size_t n) override {
    const int64_t end = Size();
    return end >= 0 && WriteAt(static_cast<uint64_t>(end), data, n);
  }

  bool Truncate(uint64_t size) override { return ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }

  bool Reserve(uint64_t size) override {
    // The size limit first: a write reaching it would kill the program part
    // way (SIGXFSZ) or fail there.
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur) {
      errno = EFBIG;
      return false;
    }
    if (size == 0) return true;
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return true;
    // A file system without reservations: the writes meet a full disk
    // themselves.
    return errno == EOPNOTSUPP || errno == ENOSYS;
  }
  bool Sync() override { return ::fdatasync(fd_) == 0; }

  int64_t Size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return -1;
    return st.st_size;
  }

  int ReadDescriptor() const override { return fd_; }

  void TakeAccessOf(const std::string& original) override {
    struct stat like;
    if (::lstat(original.c_str(), &like) != 0 || !S_ISREG(like.st_mode)) {
      [[maybe_unused]] const int done = ::fchmod(fd_, 0666 & ~CurrentUmask());
      return;
    }
    mode_t mode = like.st_mode & 07777;
    struct stat own;
    if (::fstat(fd_, &own) != 0) return;
    // The group first, as a change of group may clear set-id bits.
    if (own.st_gid != like.st_gid && ::fchown(fd_, static_cast<uid_t>(-1), like.st_gid) != 0) {
      const mode_t others_as_group = (mode & S_IRWXO) << 3;
      mode &= ~(S_IRWXG & ~others_as_group) & ~S_ISGID;
    }
    [[maybe_unused]] const int done = ::fchmod(fd_, mode);
  }

  bool Close() override {
    if (fd_ < 0) return true;
    const int r = ::close(fd_);
    fd_ = -1;
    return r == 0;
  }

 private:
  int fd_;
};

class PosixEnv final : public Env {
 public:
  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override {
    // Never through a link at the last name: the links the person may trust
    // are resolved first, and one planted meanwhile stops the open. Never
    // blocking: a FIFO or device opens at once and is then refused.
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    bool own = false;
    switch (mode) {
      case OpenMode::kRead: flags |= O_RDONLY; break;
      case OpenMode::kReadWrite: flags |= O_RDWR; break;
      case OpenMode::kCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
      case OpenMode::kOpenOrCreate: flags |= O_RDWR | O_CREAT; break;
      case OpenMode::kCreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
      case OpenMode::kReadOwn: flags |= O_RDONLY, own = true; break;
      case OpenMode::kReadWriteOwn: flags |= O_RDWR, own = true; break;
    }
    const bool follows = !own && mode != OpenMode::kCreateNew;
    const std::string target = follows ? TrustedLinkTarget(path) : path;
    const int fd = ::open(target.c_str(), flags, mode == OpenMode::kCreateNew ? 0600 : 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    int refused = 0;
    if (::fstat(fd, &st) != 0)
      refused = errno;
    else if (S_ISDIR(st.st_mode))
      refused = EISDIR;
    else if (!S_ISREG(st.st_mode))
      refused = EINVAL;  // a FIFO or device is no file the program reads or writes
    else if (own && st.st_uid != ::geteuid())
      refused = EPERM;  // another account's file is no record of this program's
    if (refused != 0) {
      ::close(fd);
      errno = refused;
      return nullptr;
    }
    return std::make_unique<PosixFile>(fd);
  }

  bool FileExists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  bool IsDirectory(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  bool IsOwnDirectory(const std::string& path) override {
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    struct stat st;
    return ::lstat(name.empty() ? "." : name.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
  }

  int64_t FileSize(const std::string& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
  }

  bool RenameFile(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0;
  }

  bool RemoveFile(const std::string& path) override { return ::unlink(path.c_str()) == 0; }

  bool CreateDir(const std::string& path) override {
    if (path.empty()) return false;
    if (IsDirectory(path)) return true;
    std::string partial;
    for (size_t i = 0; i < path.size(); ++i) {
      partial.push_back(path[i]);
      if ((path[i] == '/' && i > 0) || i + 1 == path.size()) {
        if (!IsDirectory(partial) && ::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) return false;
      }
    }
    return IsDirectory(path);
  }

  bool RemoveDir(const std::string& path) override { return ::rmdir(path.c_str()) == 0; }

  bool SyncDir(const std::string& path) override {
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
  }

  std::string TrustedLinkTarget(const std::string& path) override {
    std::string current = path;
    // As many links as the system itself follows; a longer chain or a loop
    // is left to the rename, which then replaces the link it stops at.
    for (int hop = 0; hop < 40; ++hop) {
      struct stat link;
      if (::lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return current;
      // The rule the kernel keeps for shared folders, whoever's they are: a
      // link is trusted when it is the person's or the folder owner's.
      struct stat folder;
      const std::string holder = FolderOf(current);
      if (link.st_uid != ::geteuid() &&
          (::stat(holder.empty() ? "." : holder.c_str(), &folder) != 0 || link.st_uid != folder.st_uid))
        return current;
      std::string target(PATH_MAX, '\0');
      const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
      if (n <= 0 || static_cast<size_t>(n) >= target.size()) return current;
      target.resize(static_cast<size_t>(n));
      current = target.front() == '/' ? target : holder + target;
    }
    return current;
  }

  void RemoveOwnLeftover(const std::string& path) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) ::unlink(path.c_str());
  }

  bool ListDir(const std::string& path, std::vector<std::string>* names) override {
    names->clear();
    DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
    if (!dir) return false;
    while (struct dirent* e = ::readdir(dir)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names->push_back(std::move(name));
    }
    ::closedir(dir);
    return true;
  }
};

}  // namespace

Env* Env::Default() {
  static PosixEnv env;
  return &env;
}

bool Env::ReadFileToString(const std::string& path, std::string* data, FileKind kind) {
  data->clear();
  auto file = Open(path, kind == FileKind::kWork ? OpenMode::kReadOwn : OpenMode::kRead);
  if (!file) return false;
  const int64_t size = file->Size();
  if (size < 0) return false;
  data->resize(static_cast<size_t>(size));
  size_t got = 0;
  if (!file->ReadAt(0, data->data(), data->size(), &got)) return false;
  data->resize(got);
  return true;
}

namespace {

// The whole of `data` from the start of `file`, synced.
bool WriteWhole(FileHandle* file, std::string_view data) {
  return file->WriteAt(0, data.data(), data.size()) && file->Sync();
}

// Writes `data` to a new scratch file and gives it the access of `like`,
// the file it will replace, once its content is on the disk.
bool FillScratch(std::unique_ptr<FileHandle> file, std::string_view data, const std::string& like) {
  bool ok = WriteWhole(file.get(), data);
  if (ok) file->TakeAccessOf(like);
  return file->Close() && ok;
}

// Removes a scratch file that is not to be put in place; errno keeps the
// cause of the failure.
void DropScratch(Env* env, const std::string& path) {
  const int cause = errno;
  env->RemoveFile(path);
  errno = cause;
}

// A folder the person may not add a file to, or one mounted read-only,
// around a file they may still write (a profile linked into such a folder).
bool FolderRefusesNewFiles(int error) { return error == EACCES || error == EROFS || error == EPERM; }

// The file rewritten where it is, as the last resort when no scratch can be
// made beside it (`path` resolved already, so no link is followed). The new
// size is reserved first (the size limit, and disk space for holes of a
// sparse file too), so a full disk, a quota or a size limit stops the
// rewrite before any byte changes; the bytes past the old end are written
// next, the old ones last. A later failure puts the old bytes back; errno
// keeps its cause, or is kContentLost where they could not be put back.
bool RewriteInPlace(Env* env, const std::string& path, std::string_view data) {
  auto file = env->Open(path, OpenMode::kReadWrite);
  if (!file) return false;
  const int64_t size = file->Size();
  if (size < 0) return false;
  std::string old(static_cast<size_t>(size), '\0');
  size_t got = 0;
  if (!file->ReadAt(0, old.data(), old.size(), &got) || got != old.size()) return false;
  if (!file->Reserve(data.size())) return false;
  const size_t kept = std::min(old.size(), data.size());
  if (data.size() > kept && !file->WriteAt(kept, data.data() + kept, data.size() - kept)) {
    // Only bytes past the old end were written.
    const int cause = errno;
    errno = file->Truncate(old.size()) && file->Sync() ? cause : kContentLost;
    return false;
  }
  if (file->WriteAt(0, data.data(), kept) && file->Truncate(data.size()) && file->Sync()) return file->Close();
  const int cause = errno;
  const bool put_back = file->WriteAt(0, old.data(), old.size()) && file->Truncate(old.size()) && file->Sync();
  file->Close();
  errno = put_back ? cause : kContentLost;
  return false;
}

constexpr std::string_view kScratchSuffix = ".tmp~";
constexpr size_t kRandomLength = 6;

// Six letters or digits no other account can foresee.
std::string RandomPart() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[kRandomLength] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // No entropy source: the clock still differs between two saves.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    uint64_t mix = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(::getpid()) << 32);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(mix >>= 5);
  }
  std::string part;
  for (unsigned char b : bytes) part.push_back(kLetters[b % (sizeof kLetters - 1)]);
  return part;
}

}  // namespace

std::string ScratchNameOf(const std::string& path, std::string_view random_part) {
  return path + "." + std::string(random_part) + std::string(kScratchSuffix);
}

std::string OlderScratchOf(const std::string& path) { return path + std::string(kScratchSuffix); }

std::string ScratchFileOf(std::string_view name) {
  if (!name.ends_with(kScratchSuffix)) return {};
  name.remove_suffix(kScratchSuffix.size());
  const size_t dot = name.size() >= kRandomLength + 1 ? name.size() - kRandomLength - 1 : std::string_view::npos;
  if (dot != std::string_view::npos && dot > 0 && name[dot] == '.' &&
      std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dot) + 1, name.end(),
                  [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
    name = name.substr(0, dot);
  return std::string(name);
}

std::unique_ptr<FileHandle> Env::CreateScratchBeside(const std::string& path, std::string* made) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string name = ScratchNameOf(path, RandomPart());
    errno = 0;
    if (auto file = Open(name, OpenMode::kCreateNew)) {
      *made = name;
      return file;
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

bool Env::PutWorkFile(const std::string& path, const std::function<bool(FileHandle*)>& write) {
  std::string scratch;
  auto file = CreateScratchBeside(path, &scratch);
  if (!file) return false;
  const bool written = write(file.get());
  if (file->Close() && written && RenameFile(scratch, path)) return true;
  DropScratch(this, scratch);
  return false;
}

void RemoveOwnScratchOf(Env* env, const std::string& path) {
  const std::string folder = FolderOf(path), file = path.substr(folder.size());
  std::vector<std::string> names;
  if (!env->ListDir(folder, &names)) return;
  for (const std::string& name : names)
    if (ScratchFileOf(name) == file) env->RemoveOwnLeftover(folder + name);
}

bool Env::TakeAccessOf(const std::string& staged, const std::string& original) {
  auto file = Open(staged, OpenMode::kReadOwn);
  if (!file) return false;
  file->TakeAccessOf(original);
  return true;
}

namespace {

// Puts `data` in place at `path` (never through a link) by a scratch file
// beside it that takes the access of `like` first; `path` is as it was on a
// failure.
bool PutByScratch(Env* env, const std::string& path, std::string_view data, const std::string& like) {
  return env->PutWorkFile(path, [&](FileHandle* file) {
    if (!WriteWhole(file, data)) return false;
    file->TakeAccessOf(like);
    return true;
  });
}

// The copy behind CopyFile and a replace's backup: `from` read as `kind`
// says, the copy given the access of the very file read.
bool CopyAs(Env* env, const std::string& from, const std::string& to, FileKind kind) {
  const std::string source = kind == FileKind::kNamed ? env->TrustedLinkTarget(from) : from;
  std::string bytes;
  return env->ReadFileToString(source, &bytes, kind) && PutByScratch(env, to, bytes, source);
}

}  // namespace

bool Env::CopyFile(const std::string& from, const std::string& to) {
  return CopyAs(this, from, to, FileKind::kNamed) && SyncDir(FolderOf(to));
}

bool Env::ReplaceFileContents(const std::string& named, std::string_view data, const std::string& backup_path,
                              FileKind kind) {
  // A link the person may trust (dotfiles kept in a repository) stays a
  // link: the file it names is replaced, by a scratch file in that file's
  // own folder. Any other link is replaced itself.
  const std::string path = kind == FileKind::kNamed ? TrustedLinkTarget(named) : named;
  RemoveOwnLeftover(OlderScratchOf(path));
  // The backup is a copy, not a rename: `path` must never be missing while
  // the new content is not in place.
  // A link that is not followed is replaced, its target neither read nor
  // copied.
  const bool wants_backup = !backup_path.empty() && FileExists(path);
  auto keep_backup = [&] { return !wants_backup || CopyAs(this, path, backup_path, kind) || errno == ELOOP; };
  std::string temp;
  auto file = CreateScratchBeside(path, &temp);
  if (!file) {
    const int cause = errno;
    if (FolderRefusesNewFiles(cause) && FileExists(path)) return keep_backup() && RewriteInPlace(this, path, data);
    errno = cause;
    return false;
  }
  if (!FillScratch(std::move(file), data, path) || !keep_backup() || !RenameFile(temp, path)) {
    DropScratch(this, temp);
    return false;
  }
  return SyncDir(FolderOf(path));
}

}  // namespace tebin
