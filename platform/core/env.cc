#include "tebin/core/env.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
    int flags = O_CLOEXEC;
    switch (mode) {
      case OpenMode::kRead: flags |= O_RDONLY; break;
      case OpenMode::kReadWrite: flags |= O_RDWR; break;
      case OpenMode::kCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
      case OpenMode::kOpenOrCreate: flags |= O_RDWR | O_CREAT; break;
      case OpenMode::kCreateNew: flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW; break;
      case OpenMode::kReadOwn: flags |= O_RDONLY | O_NOFOLLOW | O_NONBLOCK; break;
      case OpenMode::kReadWriteOwn: flags |= O_RDWR | O_NOFOLLOW | O_NONBLOCK; break;
    }
    const int fd = ::open(path.c_str(), flags, mode == OpenMode::kCreateNew ? 0600 : 0666);
    if (fd < 0) return nullptr;
    const bool own = mode == OpenMode::kReadOwn || mode == OpenMode::kReadWriteOwn;
    struct stat st;
    int refused = 0;
    if (::fstat(fd, &st) != 0)
      refused = errno;
    else if (S_ISDIR(st.st_mode))
      refused = EISDIR;
    else if (own && !S_ISREG(st.st_mode))
      refused = EINVAL;  // a FIFO or device is no file of the program's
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
// made beside it. Room for the new size is taken first, so a full disk, a
// quota or a size limit stops the write before any old byte changes; a
// failure after that puts the old bytes back. errno keeps the cause.
bool RewriteInPlace(Env* env, const std::string& path, std::string_view data) {
  auto file = env->Open(path, OpenMode::kReadWriteOwn);
  if (!file) return false;
  const int64_t size = file->Size();
  if (size < 0) return false;
  std::string old(static_cast<size_t>(size), '\0');
  size_t got = 0;
  if (!file->ReadAt(0, old.data(), old.size(), &got) || got != old.size()) return false;
  const bool grows = data.size() > old.size();
  bool ok = !grows || file->WriteAt(old.size(), data.data() + old.size(), data.size() - old.size());
  ok = ok && file->WriteAt(0, data.data(), std::min(old.size(), data.size())) && file->Truncate(data.size()) &&
       file->Sync();
  if (!ok) {
    const int cause = errno;
    file->WriteAt(0, old.data(), old.size());
    file->Truncate(old.size());
    file->Sync();
    file->Close();
    errno = cause;
    return false;
  }
  return file->Close();
}

// Six letters or digits no other account can foresee.
std::string RandomPart() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6] = {};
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

std::unique_ptr<FileHandle> Env::CreateScratch(const std::string& path) {
  for (int attempt = 0;; ++attempt) {
    errno = 0;
    if (auto file = Open(path, OpenMode::kCreateNew)) return file;
    if (errno != EEXIST || attempt == 3) return nullptr;
    RemoveFile(path);
  }
}

std::unique_ptr<FileHandle> Env::CreateScratchBeside(const std::string& path, std::string* made) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string name = path + "." + RandomPart() + ".tmp~";
    errno = 0;
    if (auto file = Open(name, OpenMode::kCreateNew)) {
      *made = name;
      return file;
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

void RemoveOwnScratchOf(Env* env, const std::string& path) {
  const std::string folder = FolderOf(path), stem = path.substr(folder.size()) + ".";
  std::vector<std::string> names;
  if (!env->ListDir(folder, &names)) return;
  for (const std::string& name : names) {
    // "<stem>tmp~" as older saves named it, "<stem>XXXXXX.tmp~" as now.
    const bool scratch = name.starts_with(stem) && name.ends_with("tmp~") &&
                         (name.size() == stem.size() + 4 || (name.size() == stem.size() + 11 && name[stem.size() + 6] == '.'));
    if (scratch) env->RemoveOwnLeftover(folder + name);
  }
}

bool Env::TakeAccessOf(const std::string& staged, const std::string& original) {
  auto file = Open(staged, OpenMode::kReadOwn);
  if (!file) return false;
  file->TakeAccessOf(original);
  return true;
}

bool Env::ReplaceFileContents(const std::string& named, std::string_view data, const std::string& backup_path,
                              FileKind kind) {
  // A link the person may trust (dotfiles kept in a repository) stays a
  // link: the file it names is replaced, by a scratch file in that file's
  // own folder. Any other link is replaced itself.
  const std::string path = kind == FileKind::kNamed ? TrustedLinkTarget(named) : named;
  RemoveOwnLeftover(DefaultScratchOf(path));
  // The backup is a copy, not a rename: `path` must never be missing while
  // the new content is not in place. A first backup is as private as the
  // file it copies.
  auto keep_backup = [&] {
    std::string old;
    const std::string& like = FileExists(backup_path) ? backup_path : path;
    if (!ReadFileToString(path, &old, kind)) return false;
    std::string backup_temp;
    auto file = CreateScratchBeside(backup_path, &backup_temp);
    if (!file) return false;
    if (FillScratch(std::move(file), old, like) && RenameFile(backup_temp, backup_path)) return true;
    DropScratch(this, backup_temp);
    return false;
  };
  const bool wants_backup = !backup_path.empty() && FileExists(path);
  std::string temp;
  auto file = CreateScratchBeside(path, &temp);
  if (!file) {
    const int cause = errno;
    if (FolderRefusesNewFiles(cause) && FileExists(path))
      return (!wants_backup || keep_backup()) && RewriteInPlace(this, path, data);
    errno = cause;
    return false;
  }
  if (!FillScratch(std::move(file), data, path) || (wants_backup && !keep_backup()) || !RenameFile(temp, path)) {
    DropScratch(this, temp);
    return false;
  }
  return SyncDir(FolderOf(path));
}

}  // namespace tebin
