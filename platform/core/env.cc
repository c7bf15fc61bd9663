#include "tebin/core/env.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "tebin/core/paths.h"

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
    }
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      ::close(fd);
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
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0 && S_ISREG(st.st_mode)) KeepAccessOf(to, from);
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

  void KeepAccessOf(const std::string& original, const std::string& replacement) override {
    struct stat st;
    if (::stat(original.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    // The group first, as a change of group may clear set-id bits. An owner
    // outside the file's group may not give it that group (EPERM): the file
    // then keeps the owner's own, with the old file's bits all the same.
    [[maybe_unused]] const int regrouped = ::chown(replacement.c_str(), static_cast<uid_t>(-1), st.st_gid);
    ::chmod(replacement.c_str(), st.st_mode & 07777);
  }

  std::string LinkTarget(const std::string& path) override {
    std::string current = path;
    // As many links as the system itself follows; a longer chain or a loop
    // is left to the rename, which then replaces the link named.
    for (int hop = 0; hop < 40; ++hop) {
      struct stat st;
      if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
      std::string target(PATH_MAX, '\0');
      const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
      if (n <= 0 || static_cast<size_t>(n) >= target.size()) return path;
      target.resize(static_cast<size_t>(n));
      current = target.front() == '/' ? target : FolderOf(current) + target;
    }
    return path;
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

bool Env::ReadFileToString(const std::string& path, std::string* data) {
  data->clear();
  auto file = Open(path, OpenMode::kRead);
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

// Writes the whole of `data` as the content of `path` and syncs it. The
// file takes the access of `like`, the file it will replace, before any byte
// is in it: a private file's new content is never readable by others.
bool WriteSynced(Env* env, const std::string& path, std::string_view data, const std::string& like) {
  auto file = env->Open(path, OpenMode::kCreate);
  if (!file) return false;
  env->KeepAccessOf(like, path);
  bool ok = file->WriteAt(0, data.data(), data.size()) && file->Sync();
  return file->Close() && ok;
}

}  // namespace

bool Env::ReplaceFileContents(const std::string& named, std::string_view data, const std::string& backup_path,
                              const std::string& scratch) {
  // A link (dotfiles kept in a repository) stays a link: the file it names
  // is replaced, by a scratch file in that file's own folder.
  const std::string path = LinkTarget(named);
  const std::string temp = scratch.empty() || path != named ? DefaultScratchOf(path) : scratch;
  bool ok = WriteSynced(this, temp, data, path);
  if (ok && !backup_path.empty() && FileExists(path)) {
    // A copy, not a rename: `path` must never be missing while the new
    // content is not in place. The copy goes in whole too, so a failure
    // leaves the previous backup rather than a cut one.
    const std::string backup_temp = DefaultScratchOf(backup_path);
    std::string old;
    // A first backup is as private as the file it copies.
    const std::string& like = FileExists(backup_path) ? backup_path : path;
    ok = ReadFileToString(path, &old) && WriteSynced(this, backup_temp, old, like) &&
         RenameFile(backup_temp, backup_path);
    if (!ok) RemoveFile(backup_temp);
  }
  if (ok) ok = RenameFile(temp, path);
  if (!ok) {
    // The caller reads the cause from errno, not from the clean-up.
    const int cause = errno;
    RemoveFile(temp);
    errno = cause;
    return false;
  }
  return SyncDir(FolderOf(path));
}

}  // namespace tebin
