#include "foundation/blockstore/descriptor_limit.h"

#include <sys/resource.h>

#include "foundation/blockstore/block_file_handles.h"

namespace tebin {

uint64_t RaiseOpenFileLimit() {
  struct rlimit lim;
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return 0;
  if (lim.rlim_cur != lim.rlim_max) {
    struct rlimit raised = lim;
    raised.rlim_cur = lim.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) lim = raised;
  }
  BlockFileHandles::Default()->SetCapacity(BlockFileHandles::DefaultCapacity());
  return lim.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<uint64_t>(lim.rlim_cur);
}

}  // namespace tebin
