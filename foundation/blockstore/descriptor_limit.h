// The process's limit of open descriptors. Block files stay open between
// reads (block_file_handles.h) up to a share of the soft limit, which many
// systems set far below the hard one; raising it once at program start lets
// the pool keep a whole table's files open.
#pragma once

#include <cstdint>

namespace tebin {

// Raises the soft RLIMIT_NOFILE to the hard one and resizes the process's
// pool of block-file handles to match. Returns the soft limit in force
// afterwards (unchanged when the raise is refused), or 0 when it cannot be
// read. Call it first thing in main, before any thread starts.
uint64_t RaiseOpenFileLimit();

}  // namespace tebin
