// The integrity check of an open network: every record of the chosen
// kinds through the validation rules, and the node grid index entry by
// entry. It reads only; the network is never changed.
//
//   NetCheck check;
//   NetCheck::Result r = check.Run(db, chosen, observer, progress);
//   check.lists()[2].kinds[0].count ...   // tab 2, first error kind
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "netdb/db/net_db.h"
#include "netdb/db/read_check.h"

namespace tebin {

class ProgressSink;

struct CheckErrorKind {
  int code = 0;  // network result code; for the node index the row position
  std::string text;
  uint32_t count = 0;
};

struct CheckList {
  std::string title;
  std::vector<CheckErrorKind> kinds;
};

// Tabs: 0 the summary, 1-10 the record tables (nodes .. nations), 11 the
// node index. Check entries 0-10 are tabs 1-11.
constexpr int kCheckTabs = 12;
constexpr int kCheckKinds = 11;
constexpr int kNodeIndexTab = 11;

// Rows of the node index tab.
enum NodeIndexError : int { kIndexBadNode = 0, kIndexNodeTwice = 1, kIndexWrongCell = 2, kIndexNodeUnused = 3 };

class NetCheck {
 public:
  // kReadError: a file of the network could not be read; the counts are
  // those of the records read before it, as after a stop.
  enum class Result { kClean, kCorrupt, kCancelled, kNoMemory, kReadError };

  // Told when a tab's pass starts and when a row's count changes.
  struct Observer {
    std::function<void(int tab)> tab_started;
    std::function<void(int tab, int row)> count_changed;
  };

  NetCheck();

  // Sets every count to 0 and checks the chosen kinds in order; the
  // summary rows of tab 0 get each kind's total (also after a stop).
  Result Run(CNetDB& db, const std::array<bool, kCheckKinds>& chosen, const Observer& observer,
             ProgressSink& progress);

  const std::array<CheckList, kCheckTabs>& lists() const { return lists_; }
  uint32_t total() const { return total_; }
  // After kReadError: the file that could not be read.
  const NetworkFileError& read_error() const { return read_error_; }
  // String id of the closing message of a result.
  static uint32_t ResultMessage(Result r);

 private:
  // Validates record `id` of table kind `kind`; 0 when sound.
  int Validate(CNetDB& db, int kind, uint32_t id);
  void Count(int tab, int code, const Observer& observer);
  Result CheckTable(CNetDB& db, int kind, const Observer& observer, ProgressSink& progress);
  Result CheckNodeIndex(CNetDB& db, const Observer& observer, ProgressSink& progress);

  std::array<CheckList, kCheckTabs> lists_;
  uint32_t total_ = 0;
  NetworkFileError read_error_;
};

}  // namespace tebin
