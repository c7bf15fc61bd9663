#include "netdb/db/network_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "tebin/core/cp1252.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"

namespace tebin {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(Cp1252ToLower(static_cast<unsigned char>(c)));
  return out;
}

int64_t Nanoseconds(const struct timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

// One step of the digest: a multiply that spreads every bit of the word.
uint64_t Mix(uint64_t h, uint64_t word) {
  h = (h ^ word) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 32);
}

}  // namespace

FileIdentity FileIdentity::Of(Env* env, const std::string& path) {
  FileIdentity identity;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // A file system of the program's own (tests) still tells sizes apart.
    identity.size = env->FileSize(path);
    return identity;
  }
  identity.device = st.st_dev;
  identity.inode = st.st_ino;
  identity.size = st.st_size;
  identity.modified_ns = Nanoseconds(st.st_mtim);
  identity.changed_ns = Nanoseconds(st.st_ctim);
  return identity;
}

uint64_t FileFingerprint(Env* env, const std::string& path) {
  std::unique_ptr<FileHandle> file = env->Open(path, OpenMode::kRead);
  if (!file) return 0;
  constexpr size_t kChunk = 64 * 1024;
  std::vector<char> buf(kChunk);
  uint64_t h = 0x243F6A8885A308D3ull;
  uint64_t offset = 0;
  for (;;) {
    size_t got = 0;
    if (!file->ReadAt(offset, buf.data(), kChunk, &got)) return 0;
    size_t i = 0;
    for (; i + 8 <= got; i += 8) {
      uint64_t word;
      std::memcpy(&word, buf.data() + i, 8);
      h = Mix(h, word);
    }
    if (i < got) {
      uint64_t word = 0;
      std::memcpy(&word, buf.data() + i, got - i);
      h = Mix(h, word);
    }
    offset += got;
    if (got < kChunk) break;
  }
  // 0 stays the answer of a file that cannot be read.
  return Mix(h, offset) | 1;
}

std::vector<std::string> NetworkFileChanges::All() const {
  std::vector<std::string> all = replaced;
  all.insert(all.end(), rewritten.begin(), rewritten.end());
  std::sort(all.begin(), all.end());
  return all;
}

NetworkFileIdentities NetworkFileIdentities::Take(Env* env, const std::string& folder,
                                                  const std::vector<std::string>& names) {
  NetworkFileIdentities taken;
  for (const std::string& name : names) {
    Noted& noted = taken.files_[name];
    noted.identity = FileIdentity::Of(env, folder + name);
    if (noted.identity.size >= 0) noted.fingerprint = FileFingerprint(env, folder + name);
  }
  return taken;
}

NetworkFileChanges NetworkFileIdentities::ChangesNow(Env* env, const std::string& folder,
                                                     const std::vector<std::string>& names,
                                                     const std::set<std::string>& ignored) const {
  NetworkFileChanges changes;
  for (const std::string& name : names) {
    if (ignored.count(Lower(name))) continue;
    const FileIdentity now = FileIdentity::Of(env, folder + name);
    const auto found = files_.find(name);
    const Noted before = found == files_.end() ? Noted{} : found->second;
    if (now.Untouched(before.identity)) continue;
    const FileIdentity& then = before.identity;
    if (now.size < 0 || then.size < 0 || now.device != then.device || now.inode != then.inode) {
      if (now.size >= 0 || then.size >= 0) changes.replaced.push_back(name);
      continue;
    }
    // The same file, touched: only its bytes tell a re-dating from a write.
    if (now.size == then.size && before.fingerprint != 0 && FileFingerprint(env, folder + name) == before.fingerprint)
      continue;
    changes.rewritten.push_back(name);
  }
  return changes;
}

bool NetworkFileIdentities::WasMissing(const std::string& name) const {
  const auto found = files_.find(name);
  return found == files_.end() || found->second.identity.size < 0;
}

bool NetworkFileIdentities::HoldsTaken(Env* env, const std::string& name, const std::string& path) const {
  const auto found = files_.find(name);
  if (found == files_.end() || found->second.fingerprint == 0) return false;
  return env->FileSize(path) == found->second.identity.size && FileFingerprint(env, path) == found->second.fingerprint;
}

void KeptNetworkFiles::Keep(const std::string& source, const std::string& folder,
                            const std::vector<std::string>& names) {
  Drop();
  // A folder of this account's own, never one reached through a link; made
  // as any new folder is (the umask deciding), and gone again at the close.
  ::mkdir(folder.c_str(), 0777);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return;
  folder_ = folder;
  Empty(folder_);
  const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return;
  for (const std::string& name : names) {
    const std::string path = source + name;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::linkat(AT_FDCWD, path.c_str(), dir, name.c_str(), 0) == 0) kept_.insert(name);
  }
  ::close(dir);
}

std::string KeptNetworkFiles::PathOf(const std::string& name) const {
  return kept_.count(name) ? folder_ + name : std::string();
}

void KeptNetworkFiles::Drop() {
  if (!folder_.empty()) {
    Empty(folder_);
    ::rmdir(folder_.c_str());
  }
  folder_.clear();
  kept_.clear();
}

void KeptNetworkFiles::Empty(const std::string& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return;
  DIR* listing = ::fdopendir(dir);
  if (listing == nullptr) {
    ::close(dir);
    return;
  }
  std::vector<std::string> names;
  while (const struct dirent* entry = ::readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
  }
  for (const std::string& name : names) ::unlinkat(::dirfd(listing), name.c_str(), 0);
  ::closedir(listing);
}

void OwnWritesEnv::Watch(const std::string& folder) {
  folder_ = Lower(folder);
  written_.clear();
}

void OwnWritesEnv::Note(const std::string& path) {
  if (!folder_.empty() && Lower(FolderOf(path)) == folder_) written_.insert(Lower(FileNameOf(path)));
}

std::unique_ptr<FileHandle> OwnWritesEnv::Open(const std::string& path, OpenMode mode) {
  if (!ReadsOnly(mode)) Note(path);
  return ForwardingEnv::Open(path, mode);
}

bool OwnWritesEnv::RenameFile(const std::string& from, const std::string& to) {
  Note(from);
  Note(to);
  return ForwardingEnv::RenameFile(from, to);
}

bool OwnWritesEnv::RemoveFile(const std::string& path) {
  Note(path);
  return ForwardingEnv::RemoveFile(path);
}

}  // namespace tebin
