// ScratchEnv: the file system of files that live only while one
// calculation runs, such as the route object's label pages and label sets.
// It forwards every call to another Env but skips the syncs: such files
// are never read after a crash (the network empties its temporary folder
// when it opens), so waiting for them to reach the disk only makes the
// person wait.
#pragma once

#include <memory>
#include <string>

#include "tebin/core/forwarding_env.h"

namespace tebin {

class ScratchEnv final : public ForwardingEnv {
 public:
  // `base` (not owned) must outlive this object.
  explicit ScratchEnv(Env* base) : ForwardingEnv(base) {}

  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override;
  bool SyncDir(const std::string&) override { return true; }
};

}  // namespace tebin
