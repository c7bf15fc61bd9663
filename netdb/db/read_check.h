// Whether a read of the network failed while one operation ran, and which
// file it was. Reads that fail after the person gave a damaged file up
// fail at once and quietly (their records read as empty); an operation
// that made anything of them would answer from part of the network as if
// it were the whole, so it looks here before it answers.
//
//   NetworkReadCheck reads(db);
//   ... read the network ...
//   if (TellFailedReads(reads)) return;      // or: reads.failed(), reads.file()
#pragma once

#include <cstdint>
#include <string>

#include "netdb/db/net_db.h"

namespace tebin {

class NetworkReadCheck {
 public:
  // `db` must outlive the check.
  explicit NetworkReadCheck(const CNetDB& db) : db_(&db), before_(db.read_failure_count()) {}

  bool failed() const { return db_->read_failure_count() != before_; }
  // The file of the last read that failed since the check began; empty
  // when none did or when it is not known.
  std::string file() const { return db_->file_failures().FileFailedSince(before_); }

 private:
  const CNetDB* db_;
  uint64_t before_;
};

// The read error, naming the file when it is known (the interface's
// language).
std::string NetworkReadErrorText(const std::string& file);
// Tells that an operation failed because a file of the network could not
// be read: the text above. One box for the operation, however many of its
// reads failed.
void ShowNetworkReadError(const std::string& file);
// When a read of the check's network failed, tells it as above; true then.
bool TellFailedReads(const NetworkReadCheck& reads);

}  // namespace tebin
