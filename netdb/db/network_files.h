// Which version of each of the network's files the program last read or
// wrote: a save compares it with the disk first, so that files put in the
// network folder by another program (a copy, a synchronisation) are never
// mixed with the ones the save would write. Links to those versions, kept
// in a folder of the program's own, let a save the person asked for after
// being told write the network they opened whole again.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tebin/core/forwarding_env.h"

namespace tebin {

// One version of one file: the file itself (device and inode), its size and
// its dates. Equality is of the file and its size: a re-dating (touch, a
// copy that keeps dates) changes no byte, and a save of the network, this
// program's or another copy's, puts every file in place by a rename, which
// gives it a new inode.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = -1;  // -1: no such file
  // Modification and status-change times, in nanoseconds: a write in place
  // moves the second, which nothing can set back.
  int64_t modified_ns = 0;
  int64_t changed_ns = 0;
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size;
  }
  // Nothing happened to the file since `other` was taken.
  bool Untouched(const FileIdentity& other) const {
    return *this == other && modified_ns == other.modified_ns && changed_ns == other.changed_ns;
  }

  static FileIdentity Of(Env* env, const std::string& path);
};

// A digest of a file's bytes, to tell a file rewritten in place from one
// only re-dated. 0 when the file cannot be read.
uint64_t FileFingerprint(Env* env, const std::string& path);

// How the network's files differ from the versions noted.
struct NetworkFileChanges {
  // Another file at the name (renamed over), none any more (deleted), or
  // one where there was none.
  std::vector<std::string> replaced;
  // The same file holding other bytes (written in place).
  std::vector<std::string> rewritten;

  bool empty() const { return replaced.empty() && rewritten.empty(); }
  // Every changed name, in name order.
  std::vector<std::string> All() const;
};

// The identities and fingerprints of some files of one folder, by name.
class NetworkFileIdentities {
 public:
  // Missing files are taken too, as missing.
  static NetworkFileIdentities Take(Env* env, const std::string& folder, const std::vector<std::string>& names);
  // How the files of `names` in `folder` differ from this take (a name it
  // did not take was missing then), leaving out `ignored` (names in lower
  // case). Reads only the files whose dates moved.
  NetworkFileChanges ChangesNow(Env* env, const std::string& folder, const std::vector<std::string>& names,
                                const std::set<std::string>& ignored) const;
  // Was missing when taken.
  bool WasMissing(const std::string& name) const;
  // The file at `path` holds the bytes `name` held when taken.
  bool HoldsTaken(Env* env, const std::string& name, const std::string& path) const;

 private:
  struct Noted {
    FileIdentity identity;
    uint64_t fingerprint = 0;
  };
  std::map<std::string, Noted> files_;
};

// Hard links, in a folder of the program's own, to the files of the network
// as they were noted: a file another program renames over or deletes is
// still there to be written back. A file written in place changes here too.
// Where links cannot be made (another device, a file system without them)
// nothing is kept.
class KeptNetworkFiles {
 public:
  KeptNetworkFiles() = default;
  ~KeptNetworkFiles() { Drop(); }
  KeptNetworkFiles(const KeptNetworkFiles&) = delete;
  KeptNetworkFiles& operator=(const KeptNetworkFiles&) = delete;

  // Keeps the regular files of `names` in `source` in `folder` (ending with
  // '/', made when missing), letting go of what was kept before and of
  // anything else in `folder`.
  void Keep(const std::string& source, const std::string& folder, const std::vector<std::string>& names);
  // The kept file of `name`, or empty.
  std::string PathOf(const std::string& name) const;
  // Lets go of every kept file and of the folder.
  void Drop();

 private:
  void Empty(const std::string& folder);

  std::string folder_;
  std::set<std::string> kept_;
};

// Passes every call on and notes, in lower case, the names of the files of
// one folder that are written, renamed or removed through it: the program's
// own changes, which are no one else's.
class OwnWritesEnv : public ForwardingEnv {
 public:
  explicit OwnWritesEnv(Env* base) : ForwardingEnv(base) {}

  // Watches `folder` (ending with '/') from now on, forgetting what was noted.
  void Watch(const std::string& folder);
  const std::set<std::string>& written() const { return written_; }

  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override;
  bool RenameFile(const std::string& from, const std::string& to) override;
  bool RemoveFile(const std::string& path) override;

 private:
  void Note(const std::string& path);

  std::string folder_;
  std::set<std::string> written_;
};

}  // namespace tebin
