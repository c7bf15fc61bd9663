// What the tables of one owner (the tables of a road network, or a table on
// its own) do when a block file cannot be read, or a changed block cannot
// be written to make room in a cache, and what they remember of it for the
// owner's life.
//
// A failing read asks "ReadError!", a failing write "WriteError!", naming
// the file, with Retry and Cancel. One question at a time: while one waits
// for its answer (queued until a drawing pass ends, or on screen), every
// failing read or write of the owner's tables fails at once without asking.
// Cancel gives the file up for reading, or for writing: it is still tried,
// and when it fails it fails at once, without asking again. A damaged file
// or a folder that takes no files therefore costs the person one question,
// however often the program reads or writes it.
//
//   BlockFileFailures failures;            // one per owner, outliving its tables
//   table.SetFileFailures(&failures);      // each table, before it opens
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tebin {

class BlockFileFailures {
 public:
  BlockFileFailures();
  ~BlockFileFailures();
  BlockFileFailures(const BlockFileFailures&) = delete;
  BlockFileFailures& operator=(const BlockFileFailures&) = delete;

  // A read of the block file at `path` failed. True when the person chose
  // to try again now; false when the read fails: the file was given up, now
  // or before, or a question waits for its answer.
  bool RetryRead(const std::string& path);
  // A changed block could not be written to `path` (in the temporary
  // folder) to make room for another: the same, for writing.
  bool RetryWrite(const std::string& path);
  // A load failed: `path` could not be read, or, with `write`, no room
  // could be made as the changed blocks that hold the cache could not be
  // written (to `path`, the last tried). It counts as a failed read.
  void LoadFailed(const std::string& path, bool write = false);
  // False while a question is on screen in the middle of a table's call:
  // the program runs under it, and no table of the owner may load a block
  // then, lest its cache change under that call. A refused load counts as
  // a failed read.
  bool MayLoad();
  // Reads that failed so far, refused ones too: what a caller copied from
  // the tables while the count stayed is what their files hold.
  uint64_t count() const;
  // The file of the last read that failed after the count was `count`:
  // an empty path when none did, or when only refused loads failed since
  // (they name no file); `write` when that read failed for want of room,
  // the file being the changed block that could not be written.
  struct FailedFile {
    std::string path;
    bool write = false;
  };
  FailedFile FileFailedSince(uint64_t count) const;
  // Runs when reads that failed without the person's say may now succeed:
  // Retry chosen after the read had gone on without waiting (the question
  // came after a drawing pass), or a question closed that held back other
  // loads. The owner draws again, and so reads again.
  void SetReadAgain(std::function<void()> run);

 private:
  struct State;
  // Asks `text` about `path` unless `given_up` holds it or a question waits.
  bool Ask(const std::string& text, const std::string& path, bool write);
  std::shared_ptr<State> state_;  // shared with questions still waiting
};

}  // namespace tebin
