// What the tables of one owner (the tables of a road network, or a table on
// its own) do when a block file cannot be read, and what they remember of
// it for the owner's life.
//
// A failing read asks "ReadError!", naming the file, with Retry and Cancel.
// One question at a time: while one waits for its answer (queued until a
// drawing pass ends, or on screen), every failing read of the owner's
// tables fails at once without asking. Cancel gives the file up: its reads
// are still tried, and when they fail they fail at once, without asking
// again. A damaged file therefore costs the person one question, however
// often the program reads it.
//
//   BlockReadFailures failures;            // one per owner, outliving its tables
//   table.SetReadFailures(&failures);      // each table, before it opens
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tebin {

class BlockReadFailures {
 public:
  BlockReadFailures();
  ~BlockReadFailures();
  BlockReadFailures(const BlockReadFailures&) = delete;
  BlockReadFailures& operator=(const BlockReadFailures&) = delete;

  // A read of the block file at `path` failed. True when the person chose
  // to try again now; false when the read fails: the file was given up, now
  // or before, or a question waits for its answer.
  bool RetryAfterFailure(const std::string& path);
  // False while a question is on screen in the middle of a table's call:
  // the program runs under it, and no table of the owner may load a block
  // then, lest its cache change under that call. A refused load counts as
  // a failed read.
  bool MayLoad();
  // Reads that failed so far, refused ones too: what a caller copied from
  // the tables while the count stayed is what their files hold.
  uint64_t count() const;
  // The file of the last read that failed after the count was `count`;
  // empty when none did, or when only refused loads failed since (they
  // name no file).
  std::string FileFailedSince(uint64_t count) const;
  // Runs when reads that failed without the person's say may now succeed:
  // Retry chosen after the read had gone on without waiting (the question
  // came after a drawing pass), or a question closed that held back other
  // loads. The owner draws again, and so reads again.
  void SetReadAgain(std::function<void()> run);

 private:
  struct State;
  std::shared_ptr<State> state_;  // shared with questions still waiting
};

}  // namespace tebin
