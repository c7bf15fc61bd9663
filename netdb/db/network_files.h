// Which version of each of the network's files the program last read or
// wrote: a save compares it with the disk first, so that files put in the
// network folder by another program (a copy, a synchronisation) are never
// mixed with the ones the save would write.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tebin/core/forwarding_env.h"

namespace tebin {

// One version of one file: the file itself (device and inode) and its size.
// Its date is left out: a re-dating (touch, a copy that keeps dates) changes
// no byte, and a save of the network, this program's or another copy's,
// puts every file in place by a rename, which gives it a new inode.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = -1;  // -1: no such file
  bool operator==(const FileIdentity&) const = default;

  static FileIdentity Of(Env* env, const std::string& path);
};

// The identities of some files of one folder, by name.
class NetworkFileIdentities {
 public:
  // Missing files are taken too, as missing.
  static NetworkFileIdentities Take(Env* env, const std::string& folder, const std::vector<std::string>& names);
  // The names of this take whose file is another than in `earlier` (a name
  // `earlier` did not take was missing then), leaving out `ignored` (names
  // in lower case).
  std::vector<std::string> ChangedSince(const NetworkFileIdentities& earlier,
                                        const std::set<std::string>& ignored) const;

 private:
  std::map<std::string, FileIdentity> files_;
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
