// The hints of tutorial mode and their marks, without any window: the
// message text of one language split into lines, and one mark byte per hint
// (1: do not show this hint again).
//
// Marks file ("again.tut"): one byte per hint, byte n for hint n, 1 = do not
// show again, 0 = show; no header. It may be longer than the hint count of
// the language loaded now: marks are never dropped when a language with
// fewer hints is loaded, so a hint switched off stays off in every language.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tebin {

class Env;

class TutorialHints {
 public:
  // Takes the whole message file (cp1252). A message counts when its line
  // starts with something other than a line end; hint n is the file's line n.
  // The marks grow to the new count and keep every mark they held.
  void SetMessages(std::string text);
  void ClearMessages();

  bool loaded() const { return loaded_; }
  int message_count() const { return static_cast<int>(line_starts_.size()); }
  // Line n without its line end (LF, or CR LF; a last line without LF also
  // loses a trailing CR). Empty for a number outside 0..count-1.
  std::string Line(int n) const;

  // True when hint n may be shown: 0 <= n < count and its mark is not 1.
  bool Showable(int n) const;
  // Flips mark n (a value other than 1 becomes 1); numbers outside the
  // marks change nothing.
  void FlipMark(int n);
  uint8_t mark(int n) const;
  bool marks_changed() const { return marks_changed_; }
  size_t mark_count() const { return marks_.size(); }

  // Reads the marks file over the marks; a missing or short file leaves the
  // other marks at 0, a longer one adds marks.
  void LoadMarks(const std::string& path, Env* env = nullptr);
  // Replaces the file with every mark, whole; false (the old file kept) when
  // it cannot be written. `env` is the real file system when null.
  bool SaveMarks(const std::string& path, Env* env = nullptr) const;
  // All marks back to 0.
  void ClearMarks();

 private:
  std::string text_;
  std::vector<size_t> line_starts_;
  std::vector<uint8_t> marks_;
  bool loaded_ = false;
  bool marks_changed_ = false;
};

}  // namespace tebin
