// Whether a read of the network failed while one operation ran, and which
// file it was. Reads that fail after the person gave a damaged file up
// fail at once and quietly (their records read as empty); an operation
// that made anything of them would answer from part of the network as if
// it were the whole, so it looks here before it answers.
//
//   NetworkReadCheck reads(db);
//   ... read the network ...
//   if (reads.failed()) return DBERR_READ;   // file(): the one to name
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
  std::string file() const { return db_->read_failures().FileFailedSince(before_); }

 private:
  const CNetDB* db_;
  uint64_t before_;
};

}  // namespace tebin
