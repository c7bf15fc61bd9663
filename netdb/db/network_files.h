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

// One version of one file: the file itself (device and inode) and its
// content as the file system dates it.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = -1;
  int64_t modified_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

// True for the names of the files a network keeps in its main folder
// (tables, indexes, header, lists), not for the files other parts of the
// program keep beside them.
bool IsNetworkFileName(const std::string& name);

// The identities of the network's files of one folder, by name.
class NetworkFileIdentities {
 public:
  static NetworkFileIdentities Take(Env* env, const std::string& folder);
  // Names changed, gone or new since `earlier`, leaving out `ignored`
  // (names in lower case).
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
