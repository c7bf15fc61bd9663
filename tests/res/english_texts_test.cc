// The English module against the Italian resources: every text the program
// shows has an English line of its own (or reads the same in both
// languages), and the English menus give each entry of a pop-up a letter of
// its own.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tebin/core/string_table.h"
#include "tebin/ui/resources.h"
#include "tests/support/build_paths.h"
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

namespace fs = std::filesystem;

const fs::path kResDir = fs::path(TEBIN_SOURCE_DIR) / "res";

// String-table texts that read the same in English, by id range.
struct SameRange {
  uint32_t first, last;
  const char* why;
};
constexpr SameRange kSameStrings[] = {
    {6, 6, "the program's name"},
    {32774, 32774, "Zoom"},
    {32973, 32974, "each language by its own name"},
    {33166, 33166, "the promotion's name"},
    {59138, 59138, "NUM"},
    {59148, 59150, "the status bar's size templates"},
    {63141, 63141, "the Stop sign"},
    {63143, 63174, "street types: part of the street's name"},
    {63219, 63219, "S, Saturday and Sunday alike"},
    {63229, 63259, "street types: part of the street's name"},
    {63286, 63299, "street types: part of the street's name"},
    {63316, 63331, "street types: part of the street's name"},
    {63379, 63379, "No"},
    {63396, 63396, "the maintenance panel's name"},
    {64698, 64698, "NE, north-east in both"},
    {64700, 64700, "SE, south-east in both"},
    {64883, 64883, "Standard"},
};

bool SameInBoth(uint32_t id) {
  for (const SameRange& r : kSameStrings)
    if (id >= r.first && id <= r.last) return true;
  return false;
}

TEST(EnglishTextsTest, EveryStringHasAnEnglishLineOfItsOwn) {
  Resources resources(kResDir.string());
  StringTable italian, english;
  ASSERT_TRUE(resources.LoadStrings(&italian, kLanguageItalian));
  ASSERT_TRUE(resources.LoadStrings(&english, kLanguageEnglish));
  int checked = 0;
  for (uint32_t id = 0; id <= 0xFFFF; ++id) {
    if (!italian.Has(id)) continue;
    ++checked;
    if (!english.Has(id)) {
      ADD_FAILURE() << id << " \"" << italian.Get(id) << "\" has no English line";
    } else if (english.Get(id) == italian.Get(id) && !SameInBoth(id)) {
      ADD_FAILURE() << id << " \"" << italian.Get(id) << "\" reads Italian in English";
    }
  }
  EXPECT_GT(checked, 0);
}

// Dialog texts that read the same in English: two letters at most, or one
// of these.
bool ReadsTheSame(const std::string& text) {
  static const std::set<std::string> kSame = {
      "OK",     "Ok",       "Lon:", "Lat:",   "ZOOM",   "Scale",  "DB Info", "STOP",  "Stop",
      "Tunnel", "Standard", "FAX:", "Cancel", "Import", "Export", "File:",   "Timer", "TEBIN '98"};
  int letters = 0;
  for (char c : text) letters += std::isalpha(static_cast<unsigned char>(c)) ? 1 : 0;
  return letters <= 2 || kSame.count(text) != 0;
}

TEST(EnglishTextsTest, EveryDialogTheModuleDoesNotCarryHasEnglishTexts) {
  Resources english(kResDir.string());
  english.SetLanguage(kLanguageEnglish);
  std::set<int> whole;  // dialogs the module carries in English
  for (const auto& entry : fs::directory_iterator(kResDir / "english" / "dialogs"))
    whole.insert(std::stoi(entry.path().stem().string()));
  // The traffic dialog's template is English in both languages.
  const std::set<int> english_in_both = {2132};
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(kResDir / "dialogs")) {
    DialogTemplate italian;
    std::string error;
    ASSERT_TRUE(ParseDialogTemplate(testing::ReadFile(entry.path().string()), &italian, &error))
        << entry.path() << error;
    if (whole.count(italian.id) || english_in_both.count(italian.id)) continue;
    const DialogTemplate* shown = english.Dialog(italian.id);
    ASSERT_NE(shown, nullptr) << italian.id;
    ASSERT_EQ(shown->controls.size(), italian.controls.size());
    auto check = [&](const std::string& it, const std::string& en) {
      ++checked;
      if (!it.empty() && it == en && !ReadsTheSame(it))
        ADD_FAILURE() << "dialog " << italian.id << ": \"" << it << "\" has no English text";
    };
    check(italian.caption, shown->caption);
    for (size_t i = 0; i < italian.controls.size(); ++i) {
      if (italian.controls[i].Has("hidden")) continue;
      check(italian.controls[i].text, shown->controls[i].text);
      for (size_t k = 0; k < italian.controls[i].items.size(); ++k)
        check(italian.controls[i].items[k], shown->controls[i].items[k]);
    }
  }
  EXPECT_GT(checked, 0);
}

// The letter after '&' in a menu text, lower case; 0 when none.
char Mnemonic(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

void CheckMnemonics(const std::vector<MenuItem>& items, const std::string& where) {
  std::map<char, std::string> taken;
  for (const MenuItem& item : items) {
    if (item.kind == MenuItem::kSeparator) continue;
    if (const char letter = Mnemonic(item.text)) {
      const auto [it, fresh] = taken.emplace(letter, item.text);
      EXPECT_TRUE(fresh) << where << ": \"" << it->second << "\" and \"" << item.text << "\" share the letter "
                         << letter;
    }
    if (item.kind == MenuItem::kPopup) CheckMnemonics(item.items, where + " > " + item.text);
  }
}

TEST(EnglishTextsTest, EachEntryOfAnEnglishMenuHasALetterOfItsOwn) {
  int menus = 0;
  for (const auto& entry : fs::directory_iterator(kResDir / "english" / "menus")) {
    MenuTemplate menu;
    std::string error;
    ASSERT_TRUE(ParseMenuTemplate(testing::ReadFile(entry.path().string()), &menu, &error)) << entry.path() << error;
    CheckMnemonics(menu.items, "menu " + entry.path().stem().string());
    ++menus;
  }
  EXPECT_GT(menus, 0);
}

// The menu entry of `id` in `items` (searched through the pop-ups), without
// its letter mark, its shortcut and a trailing ellipsis; empty when absent.
std::string EntryName(const std::vector<MenuItem>& items, int id) {
  for (const MenuItem& item : items) {
    if (item.kind == MenuItem::kPopup) {
      if (std::string found = EntryName(item.items, id); !found.empty()) return found;
    } else if (item.kind == MenuItem::kCommand && item.id == id) {
      std::string name = item.text.substr(0, item.text.find('\t'));
      name.erase(std::remove(name.begin(), name.end(), '&'), name.end());
      while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
      return name;
    }
  }
  return {};
}

// A tool's status-bar prompt and its tutorial hint call it by the name of
// its menu entry, in either language.
TEST(EnglishTextsTest, PromptsAndHintsNameAToolAsItsMenuEntryDoes) {
  const struct {
    int command;
    int hint;  // the hint's line, -1 for none
  } tools[] = {
      {32788, 13}, {32871, 12}, {32792, 8},  {32793, 9},  {32862, 22}, {32863, 24},
      {32864, 23}, {32866, 21}, {32915, 20}, {33167, 28}, {33168, 29}, {32790, -1},
      {33001, -1}, {32810, -1}, {32888, -1}, {32782, -1}, {32808, -1}, {33164, -1}, {33169, -1},
  };
  Resources resources(kResDir.string());
  for (const int language : {kLanguageItalian, kLanguageEnglish}) {
    const bool english = language == kLanguageEnglish;
    SCOPED_TRACE(english ? "English" : "Italian");
    StringTable strings;
    ASSERT_TRUE(resources.LoadStrings(&strings, language));
    MenuTemplate menu;
    std::string error;
    const fs::path menu_file = english ? kResDir / "english" / "menus" / "129.txt" : kResDir / "menus" / "129.txt";
    ASSERT_TRUE(ParseMenuTemplate(testing::ReadFile(menu_file.string()), &menu, &error)) << error;
    std::vector<std::string> hints;
    {
      const fs::path file = english ? kResDir / "english" / "tutorial" / "tutorial.eng"
                                    : kResDir / "tutorial" / "tutorial.ita";
      std::istringstream in(testing::ReadFile(file.string()));
      for (std::string line; std::getline(in, line);) hints.push_back(line);
    }
    for (const auto& tool : tools) {
      const std::string name = EntryName(menu.items, tool.command);
      ASSERT_FALSE(name.empty()) << tool.command;
      const std::string prompt = strings.Get(static_cast<uint32_t>(tool.command));
      EXPECT_EQ(prompt, name + "\n" + name) << tool.command;
      if (tool.hint < 0) continue;
      ASSERT_LT(static_cast<size_t>(tool.hint), hints.size());
      const std::string& hint = hints[static_cast<size_t>(tool.hint)];
      EXPECT_EQ(hint.substr(0, hint.find(':')), name) << tool.command << ": " << hint;
    }
  }
}

// A C string literal's bytes: the escapes the sources use (\xNN, \n, \t,
// \", \\) decoded.
std::string LiteralBytes(const std::string& body) {
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\' || i + 1 == body.size()) {
      out += body[i];
      continue;
    }
    const char next = body[++i];
    if (next == 'x') {
      size_t end = i + 1;
      while (end < body.size() && end < i + 3 && std::isxdigit(static_cast<unsigned char>(body[end]))) ++end;
      out += static_cast<char>(std::stoi(body.substr(i + 1, end - i - 1), nullptr, 16));
      i = end - 1;
    } else {
      out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
  }
  return out;
}

// Texts the code hands straight to the person: a message box and a dialog
// text go through the module's table of dialog texts, so each literal needs
// an English line there; a status text goes on the bar as it is, so a
// literal of words there stays in one language whatever the interface.
TEST(EnglishTextsTest, TextsTheCodeShowsAsWrittenFollowTheLanguage) {
  Resources english(kResDir.string());
  english.SetLanguage(kLanguageEnglish);
  const std::regex translated(R"re((?:ShowMessageBox|DialogText)\(\s*"((?:[^"\\]|\\.)*)"\s*[,)])re");
  const std::regex untranslated(
      R"re((?:SetStatusText|PostStatusText|BusyScope\s+\w+|ShowStatusProgress\([^,;]*,)\(?\s*"((?:[^"\\]|\\.)*)")re");
  const std::regex words("[A-Za-z]{3,}");
  // Messages the program has always written in English, in both interfaces.
  static const std::set<std::string> kEnglishInBoth = {"Out of memory in XComboBox!", "WriteError!", "ReadError!"};
  int checked = 0;
  for (const char* folder : {"app", "catalog", "fleet", "foundation", "netdb", "netedit", "platform", "rastermap",
                             "route", "thematic", "view"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TEBIN_SOURCE_DIR) / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cc" && ext != ".h") continue;
      const std::string source = testing::ReadFile(entry.path().string());
      const std::string where = fs::relative(entry.path(), TEBIN_SOURCE_DIR).string();
      for (std::sregex_iterator m(source.begin(), source.end(), translated), end; m != end; ++m) {
        const std::string text = LiteralBytes((*m)[1]);
        ++checked;
        if (std::regex_search(text, words) && english.DialogText(text) == text && !ReadsTheSame(text) &&
            !kEnglishInBoth.count(text))
          ADD_FAILURE() << where << ": \"" << (*m)[1] << "\" has no English line in english/dialog_texts.txt";
      }
      for (std::sregex_iterator m(source.begin(), source.end(), untranslated), end; m != end; ++m) {
        ++checked;
        if (std::regex_search(std::string((*m)[1]), words))
          ADD_FAILURE() << where << ": status text \"" << (*m)[1] << "\" does not come from the string tables";
      }
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace tebin
