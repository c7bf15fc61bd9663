/*
 * Reads numbered texts from lines of the form id, tab, text and serves them by id from the table
 * made current. Parse turns each text from UTF-8 into code page 1252, so what Get and
 * LoadResString return is in that code page.
 */
#include "tebin/core/string_table.h"

#include "tebin/core/cp1252.h"
#include "tebin/core/env.h"

namespace tebin {
namespace {

const StringTable* g_current_table = nullptr;

// An unknown escape yields the character after the backslash, so "\\" gives one backslash; a lone
// backslash at the very end is kept.
std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char c = s[++i];
      if (c == 'n') out.push_back('\n');
      else if (c == 't') out.push_back('\t');
      else if (c == 'r') out.push_back('\r');
      else out.push_back(c);
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace

// A malformed line makes the result false but does not stop the reading: the good lines are stored
// all the same. A repeated id replaces the earlier text.
bool StringTable::Parse(std::string_view text) {
  bool ok = true;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(start, nl - start);
    start = nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const size_t tab = line.find('\t');
    uint64_t id = 0;
    // Ten digits are enough for the largest id, 4294967295, and cannot overflow the 64-bit sum, so
    // the range check can wait until after the loop.
    bool digits = tab != std::string_view::npos && tab > 0 && tab <= 10;
    for (size_t i = 0; digits && i < tab; ++i) {
      if (line[i] < '0' || line[i] > '9') digits = false;
      else id = id * 10 + static_cast<uint64_t>(line[i] - '0');
    }
    if (!digits || id > 0xFFFFFFFFu) {
      ok = false;
      continue;
    }
    texts_[static_cast<uint32_t>(id)] = Utf8ToCp1252(Unescape(line.substr(tab + 1)));
  }
  return ok;
}

bool StringTable::LoadFile(const std::string& path) {
  std::string text;
  if (!Env::Default()->ReadFileToString(path, &text)) return false;
  return Parse(text);
}

std::string StringTable::Get(uint32_t id) const {
  auto it = texts_.find(id);
  return it == texts_.end() ? std::string() : it->second;
}

// Only the pointer is kept, so the table must outlive its use; null leaves no current table, and
// lookups then give empty text.
void SetCurrentStringTable(const StringTable* table) { g_current_table = table; }
const StringTable* CurrentStringTable() { return g_current_table; }

std::string LoadResString(uint32_t id) {
  return g_current_table ? g_current_table->Get(id) : std::string();
}

std::string LoadResString(uint32_t id, const char* fallback) {
  std::string text = LoadResString(id);
  // An entry that exists but is empty also gives the fallback, which must not be null.
  return text.empty() ? std::string(fallback) : text;
}

}  // namespace tebin
