// Whether a read of the network failed while one operation ran, and which
// file it was. Reads that fail after the person gave a damaged file up
// fail at once and quietly (their records read as empty); an operation
// that made anything of them would answer from part of the network as if
// it were the whole, so it looks here before it answers.
//
//   NetworkReadCheck reads(db);
//   ... read the network ...
//   if (TellFailedReads(reads)) return;      // or: reads.failed(), reads.failure()
#pragma once

#include <cstdint>
#include <string>

#include "netdb/db/net_db.h"

namespace tebin {

// The file behind an operation's failed reads: one that could not be read,
// or (write) a changed block that could not be written to make room for
// them. An empty path when not known.
using NetworkFileError = BlockFileFailures::FailedFile;

class NetworkReadCheck {
 public:
  // `db` must outlive the check.
  explicit NetworkReadCheck(const CNetDB& db) : db_(&db), before_(db.read_failure_count()) {}

  bool failed() const { return db_->read_failure_count() != before_; }
  // The file of the last read that failed since the check began.
  NetworkFileError failure() const { return db_->file_failures().FileFailedSince(before_); }

 private:
  const CNetDB* db_;
  uint64_t before_;
};

// The read error (the write error when room could not be made), naming
// the file when it is known, in the interface's language.
std::string NetworkReadErrorText(const NetworkFileError& error);
// Tells that an operation failed because a file of the network could not
// be read: the text above. One box for the operation, however many of its
// reads failed.
void ShowNetworkReadError(const NetworkFileError& error);
// When a read of the check's network failed, tells it as above; true then.
bool TellFailedReads(const NetworkReadCheck& reads);

}  // namespace tebin
