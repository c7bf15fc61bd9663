// Texts by number. The Italian table is the default; the English module can
// be loaded at run time in its place. A missing number gives an empty text.
//
// Table files are UTF-8 text, one entry a line: the number, a tab, the text,
// with \n, \t and \\ escapes. Lines starting with '#' are comments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tebin {

class StringTable {
 public:
  // Parses a table; returns false (and keeps what parsed) on a malformed line.
  bool Parse(std::string_view utf8_text);
  bool LoadFile(const std::string& path);
  // The cp1252 text of `id`, empty when absent.
  std::string Get(uint32_t id) const;
  bool Has(uint32_t id) const { return texts_.count(id) != 0; }
  void Set(uint32_t id, std::string cp1252_text) { texts_[id] = std::move(cp1252_text); }
  size_t size() const { return texts_.size(); }

 private:
  std::unordered_map<uint32_t, std::string> texts_;
};

// The program's current string table. The application installs the table of
// the chosen language at start-up; until then texts are empty.
void SetCurrentStringTable(const StringTable* table);
const StringTable* CurrentStringTable();
// The current table's text for `id` (empty when absent or no table is set).
std::string LoadResString(uint32_t id);
// The same, or `fallback` (the Italian text) where no table holds `id`: the
// build tools and engine tests run without a table.
std::string LoadResString(uint32_t id, const char* fallback);

}  // namespace tebin
