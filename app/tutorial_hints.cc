#include "app/tutorial_hints.h"

#include <algorithm>

#include "tebin/core/env.h"

namespace tebin {
namespace {

// A marks file longer than this is not ours; only its first bytes are read.
constexpr size_t kMaxMarks = 4096;

}  // namespace

void TutorialHints::SetMessages(std::string text) {
  text_ = std::move(text);
  line_starts_.clear();
  // Count the messages: lines whose first character is no line end.
  size_t count = 0;
  for (size_t at = 0; at < text_.size();) {
    if (text_[at] != '\n' && text_[at] != '\r') ++count;
    const size_t lf = text_.find('\n', at);
    if (lf == std::string::npos) break;
    at = lf + 1;
  }
  // Entry i is the start of the file's line i, counting every line.
  for (size_t at = 0; line_starts_.size() < count;) {
    line_starts_.push_back(at);
    const size_t lf = text_.find('\n', at);
    if (lf == std::string::npos) break;
    at = lf + 1;
  }
  // Marks follow the count upwards only: marks of hints this language lacks
  // stay for the language that has them.
  if (marks_.size() < line_starts_.size()) marks_.resize(line_starts_.size(), 0);
  loaded_ = true;
}

void TutorialHints::ClearMessages() {
  text_.clear();
  line_starts_.clear();
  loaded_ = false;
}

std::string TutorialHints::Line(int n) const {
  if (n < 0 || n >= message_count()) return {};
  const size_t start = line_starts_[static_cast<size_t>(n)];
  size_t end = text_.find('\n', start);
  if (end == std::string::npos) end = text_.size();
  while (end > start && text_[end - 1] == '\r') --end;
  return text_.substr(start, end - start);
}

bool TutorialHints::Showable(int n) const {
  if (!loaded_ || n < 0 || n >= message_count()) return false;
  return mark(n) != 1;
}

void TutorialHints::FlipMark(int n) {
  if (n < 0 || static_cast<size_t>(n) >= marks_.size()) return;
  uint8_t& m = marks_[static_cast<size_t>(n)];
  m = m == 1 ? 0 : 1;
  marks_changed_ = true;
}

uint8_t TutorialHints::mark(int n) const {
  return n >= 0 && static_cast<size_t>(n) < marks_.size() ? marks_[static_cast<size_t>(n)] : 0;
}

void TutorialHints::LoadMarks(const std::string& path, Env* env) {
  auto file = (env ? env : Env::Default())->Open(path, OpenMode::kRead);
  if (!file) return;
  const int64_t size = file->Size();
  if (size <= 0) return;
  std::vector<uint8_t> bytes(std::min(static_cast<size_t>(size), kMaxMarks));
  size_t got = 0;
  if (!file->ReadAt(0, bytes.data(), bytes.size(), &got)) return;
  bytes.resize(got);
  if (marks_.size() < bytes.size()) marks_.resize(bytes.size(), 0);
  std::copy(bytes.begin(), bytes.end(), marks_.begin());
}

bool TutorialHints::SaveMarks(const std::string& path, Env* env) const {
  const std::string bytes(marks_.begin(), marks_.end());
  return (env ? env : Env::Default())->ReplaceFileContents(path, bytes);
}

void TutorialHints::ClearMarks() {
  std::fill(marks_.begin(), marks_.end(), 0);
  marks_changed_ = false;
}

}  // namespace tebin
