/*
 * Turns a folder of resource files into dialog, menu, accelerator and tool bar templates, and into
 * Qt images, cursors and icons. A request by id looks in its cache, then finds the file, splits it
 * into lines and tokens, and hands those to the parser for that kind. In English the english/
 * subfolder is searched before the base folder, and an Italian dialog found instead has its texts
 * replaced through a table of pairs. Templates belong to the Resources object, and a change of
 * language drops them together with the pointers handed out. A template that cannot be loaded
 * gives null and leaves the reason in last_error_.
 */
#include "tebin/ui/resources.h"
#include "tebin/ui/dialog_texts.h"
#include "tebin/ui/qt_path.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>

#include <charconv>

#include "tebin/core/cp1252.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/svg_icon.h"

namespace tebin {
namespace {

struct Token {
  std::string text;  // unescaped; quoted texts already converted to cp1252
  // Lets the dialog parser tell the text "at" in quotes from the bare word that opens a position.
  bool quoted = false;
};

// Splits one line into words and quoted texts; '#' outside quotes ends it.
bool Tokenize(std::string_view line, std::vector<Token>* out, std::string* error) {
  // ForEachLine passes the same vector for line after line, so the tokens of the previous one must
  // go first.
  out->clear();
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      std::string utf8;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        // A character after a backslash other than n, t or r stands for itself, which is how a
        // text holds a quote or a backslash: \" gives a quote and does not close the text.
        if (d == '\\' && i < line.size()) {
          d = line[i++];
          if (d == 'n') d = '\n';
          else if (d == 't') d = '\t';
          else if (d == 'r') d = '\r';
        }
        utf8.push_back(d);
      }
      if (!closed) {
        *error = "unterminated text";
        return false;
      }
      // Converted only once the text is complete, because a UTF-8 character may span several of
      // the bytes gathered above.
      out->push_back({Utf8ToCp1252(utf8), true});
    } else {
      // A bare word runs to a blank or '#'; a quote inside it does not end it. The character at
      // start is neither, so the loop below moves i on by at least one.
      const size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') ++i;
      out->push_back({std::string(line.substr(start, i - start)), false});
    }
  }
  return true;
}

// Accepts a decimal number only if it fills the whole string: "12" and "+12" pass, while "", "+"
// and "12x" fail. A failed call may still have changed *value ("12x" leaves 12 there), so callers
// must go by the result.
bool ToInt(std::string_view s, int* value) {
  if (s.empty()) return false;
  const char* first = s.data();
  // std::from_chars takes a minus sign but no plus sign, so the plus is stepped over here.
  if (*first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), *value);
  return ec == std::errc() && ptr == s.data() + s.size();
}

// Walks the lines of a resource file, handing each tokenized non-empty line
// to `fn`; stops with "line N: reason" at the first failure.
template <class Fn>
bool ForEachLine(std::string_view text, std::string* error, Fn fn) {
  size_t start = 0;
  int number = 0;
  std::vector<Token> tokens;
  std::string reason;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(start, nl - start);
    // On a last line without a newline nl is the text's size, so start ends up one past it and the
    // loop stops.
    start = nl + 1;
    // Blank and comment lines count too, so the number in an error is the one an editor shows.
    ++number;
    if (!Tokenize(line, &tokens, &reason) || (!tokens.empty() && !fn(tokens, &reason))) {
      if (error) *error = "line " + std::to_string(number) + ": " + reason;
      return false;
    }
  }
  return true;
}

// `at` is the index of the word "at" itself and its four numbers follow it. With "at" as token 2,
// tokens 3 to 6 are read and t needs at least seven. On failure some of the outputs may already be
// set.
bool ReadRect(const std::vector<Token>& t, size_t at, int* x, int* y, int* cx, int* cy) {
  return at + 4 < t.size() && ToInt(t[at + 1].text, x) &&
         ToInt(t[at + 2].text, y) && ToInt(t[at + 3].text, cx) && ToInt(t[at + 4].text, cy);
}

bool HasWord(const std::vector<std::string>& words, std::string_view w) {
  for (const auto& s : words)
    if (s == w) return true;
  return false;
}

}  // namespace

bool ControlTemplate::Has(std::string_view style) const { return HasWord(styles, style); }

// Finds the first style written key=value. The '=' must come right after the key, so "w" does not
// match "width=5". A style "w=" gives an empty value, not the fallback; a bare "w" is no match.
std::string ControlTemplate::Value(std::string_view key, std::string_view fallback) const {
  for (const auto& s : styles) {
    if (s.size() > key.size() && s.compare(0, key.size(), key) == 0 && s[key.size()] == '=')
      return s.substr(key.size() + 1);
  }
  return std::string(fallback);
}

int ControlTemplate::IntValue(std::string_view key, int fallback) const {
  int v;
  // Value gives an empty string for an absent key and ToInt refuses that, so one test covers both
  // a missing and a malformed number.
  return ToInt(Value(key), &v) ? v : fallback;
}

bool DialogTemplate::Has(std::string_view style) const { return HasWord(styles, style); }

// With duplicate ids the first control wins. The pointer leads into the controls vector and is
// valid only until that vector changes.
const ControlTemplate* DialogTemplate::Find(int control_id) const {
  for (const auto& c : controls)
    if (c.id == control_id) return &c;
  return nullptr;
}

// Structure words such as `row` are entries in controls too, and the parser sets no rectangle for
// them.
bool DialogTemplate::FullyPlaced() const {
  if (controls.empty()) return false;
  for (const auto& c : controls)
    if (!c.has_rect) return false;
  return true;
}

// The three modifiers must match exactly: an entry for Ctrl+S is not found when Shift is down as
// well. Among equal entries the first wins, and 0 means that no command is bound.
int AcceleratorTable::Find(int key, bool ctrl, bool shift, bool alt) const {
  for (const auto& a : entries)
    if (a.key == key && a.ctrl == ctrl && a.shift == shift && a.alt == alt) return a.command;
  return 0;
}

// A failed parse leaves in *out whatever was read before the bad line, so the caller must discard
// it, as LoadTemplate does.
bool ParseDialogTemplate(std::string_view utf8, DialogTemplate* out, std::string* error) {
  *out = DialogTemplate();
  bool have_header = false;
  return ForEachLine(utf8, error, [&](const std::vector<Token>& t, std::string* why) {
    // t[0] exists, because ForEachLine does not pass on lines without tokens.
    const std::string& head = t[0].text;
    if (t[0].quoted) {
      *why = "a line starts with a class word";
      return false;
    }
    if (head == "dialog") {
      if (have_header || t.size() < 2 || !ToInt(t[1].text, &out->id)) {
        *why = "bad dialog line";
        return false;
      }
      have_header = true;
      for (size_t i = 2; i < t.size(); ++i) {
        if (t[i].quoted) {
          out->caption = t[i].text;
        } else if (t[i].text == "at") {
          if (!ReadRect(t, i, &out->x, &out->y, &out->cx, &out->cy)) {
            *why = "bad dialog position";
            return false;
          }
          out->has_rect = true;
          // Steps over the four numbers; the loop's own ++i then steps over "at". Without this the
          // numbers would be taken for styles.
          i += 4;
        } else {
          out->styles.push_back(t[i].text);
        }
      }
      return true;
    }
    if (!have_header) {
      *why = "the file must start with a dialog line";
      return false;
    }
    if (head == "font") {
      if (t.size() < 2 || !ToInt(t[1].text, &out->font_points)) {
        *why = "bad font line";
        return false;
      }
      if (t.size() > 2) out->font_face = t[2].text;
      return true;
    }
    if (head == "item") {
      // The text is added to the entry directly above, so the order of lines in the file decides
      // which control owns it.
      if (out->controls.empty() || t.size() != 2 || !t[1].quoted) {
        *why = "an item needs a control above it and one text";
        return false;
      }
      out->controls.back().items.push_back(t[1].text);
      return true;
    }
    ControlTemplate c;
    c.kind = head;
    // Structure words of an arranged template: `row` and `column` open a
    // line or a stack of controls, `end` closes the innermost box, `skip`
    // leaves a grid cell empty.
    if (head == "end" || head == "row" || head == "column" || head == "skip") {
      // These words become entries in the same list as real controls, which keeps the nesting as a
      // flat sequence in file order. Only `row` and `column` may carry further words, kept as
      // styles.
      c.id = 0;
      for (size_t i = 1; i < t.size(); ++i) {
        if (t[i].quoted || head == "end" || head == "skip") {
          *why = head + " takes no text or id";
          return false;
        }
        c.styles.push_back(t[i].text);
      }
      out->controls.push_back(std::move(c));
      return true;
    }
    // For example, button 1 "OK" at 10 20 50 14 default gives kind "button", id 1, text "OK", a
    // rectangle at 10,20 of size 50 by 14, and the style "default".
    if (t.size() < 2 || t[1].quoted || !ToInt(t[1].text, &c.id)) {
      *why = "a control needs a numeric id";
      return false;
    }
    for (size_t i = 2; i < t.size(); ++i) {
      if (t[i].quoted) {
        c.text = t[i].text;
      } else if (t[i].text == "at") {
        if (!ReadRect(t, i, &c.x, &c.y, &c.cx, &c.cy)) {
          *why = "bad control position";
          return false;
        }
        c.has_rect = true;
        i += 4;
      } else {
        c.styles.push_back(t[i].text);
      }
    }
    out->controls.push_back(std::move(c));
    // Reached with no header when the file has only blank or comment lines. The comma expression
    // stores the message and yields false; with a null error the result is false as well.
    return true;
  }) && (have_header || (error && (*error = "empty template", false)));
}

bool ParseMenuTemplate(std::string_view utf8, MenuTemplate* out, std::string* error) {
  *out = MenuTemplate();
  bool have_header = false;
  // The item lists still open, innermost last, with the menu's own list at the bottom. The
  // pointers stay valid because only the innermost list grows: the vector that holds an open popup
  // gets no new item until that popup has been closed and its pointer popped.
  std::vector<std::vector<MenuItem>*> stack;
  bool ok = ForEachLine(utf8, error, [&](const std::vector<Token>& t, std::string* why) {
    const std::string& head = t[0].text;
    if (head == "menu") {
      if (have_header || t.size() != 2 || !ToInt(t[1].text, &out->id)) {
        *why = "bad menu line";
        return false;
      }
      have_header = true;
      stack.push_back(&out->items);
      return true;
    }
    if (!have_header || stack.empty()) {
      *why = have_header ? "entry after the menu's last end" : "the file must start with a menu line";
      return false;
    }
    if (head == "end") {
      // The bottom entry is the menu's own list, which no `end` closes, so at least one popup must
      // be above it.
      if (stack.size() < 2) {
        *why = "end without popup";
        return false;
      }
      stack.pop_back();
      return true;
    }
    MenuItem item;
    size_t i = 1;
    if (head == "separator") {
      item.kind = MenuItem::kSeparator;
    } else if (head == "popup") {
      item.kind = MenuItem::kPopup;
      if (t.size() < 2 || !t[1].quoted) {
        *why = "a popup needs a text";
        return false;
      }
      item.text = t[1].text;
      i = 2;
    } else if (head == "item") {
      if (t.size() < 3 || !ToInt(t[1].text, &item.id) || !t[2].quoted) {
        *why = "an item needs an id and a text";
        return false;
      }
      item.text = t[2].text;
      i = 3;
    } else {
      *why = "unknown word " + head;
      return false;
    }
    // What remains after the id and text is kept as styles; i was set above to the first such
    // token for this kind of line.
    for (; i < t.size(); ++i) item.styles.push_back(t[i].text);
    stack.back()->push_back(std::move(item));
    // The pointer is taken only after the item has moved into its parent's list. The address of
    // the local item's list would dangle once this call returns.
    if (stack.back()->back().kind == MenuItem::kPopup) stack.push_back(&stack.back()->back().items);
    return true;
  });
  // One list left means that each popup met its `end`; a size of 2 means that one is still open.
  if (ok && (!have_header || stack.size() != 1)) {
    if (error) *error = have_header ? "popup without end" : "empty menu";
    return false;
  }
  return ok;
}

// Reads a key such as "Ctrl+Shift+F5": "Ctrl" is cut off first, then "Shift", and "F5" is left as
// the key. Names are case-sensitive, and *out is untouched on failure.
bool ParseAcceleratorKey(std::string_view text, Accelerator* out) {
  Accelerator a;
  // The whole struct is copied to *out at the end, so the command the caller has already set must
  // be carried along.
  a.command = out->command;
  for (;;) {
    // The search starts at 1, so a plus sign in first place is not taken for a separator after an
    // empty modifier.
    const size_t plus = text.find('+', 1);
    if (plus == std::string_view::npos) break;
    const std::string_view mod = text.substr(0, plus);
    if (mod == "Ctrl") a.ctrl = true;
    else if (mod == "Shift") a.shift = true;
    else if (mod == "Alt") a.alt = true;
    else return false;
    text.remove_prefix(plus + 1);
  }
  static const struct {
    const char* name;
    int key;
  } kNames[] = {{"Esc", VK_ESCAPE},   {"Enter", VK_RETURN}, {"Tab", VK_TAB},     {"Space", VK_SPACE},
                {"Back", VK_BACK},    {"Ins", VK_INSERT},   {"Del", VK_DELETE},  {"Home", VK_HOME},
                {"End", VK_END},      {"PgUp", VK_PRIOR},   {"PgDn", VK_NEXT},   {"Left", VK_LEFT},
                {"Right", VK_RIGHT},  {"Up", VK_UP},        {"Down", VK_DOWN},   {"Add", VK_ADD},
                {"Subtract", VK_SUBTRACT}, {"Multiply", VK_MULTIPLY}, {"Divide", VK_DIVIDE},
                {"Plus", VK_OEM_PLUS}, {"Minus", VK_OEM_MINUS}};
  // Windows virtual-key codes of capital letters and digits equal their ASCII codes. This test
  // comes before the one for function keys, so "F" alone is the letter.
  if (text.size() == 1 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= '0' && text[0] <= '9'))) {
    a.key = text[0];
  } else if (text.size() >= 2 && text[0] == 'F') {
    int n;
    // None of the names in kNames starts with F, so a wrong function key number can fail here
    // without trying the table.
    if (!ToInt(text.substr(1), &n) || n < 1 || n > 24) return false;
    a.key = VK_F(n);
  } else {
    for (const auto& k : kNames)
      if (text == k.name) a.key = k.key;
    if (a.key == 0) return false;
  }
  *out = a;
  return true;
}

// The inverse of ParseAcceleratorKey, with modifiers in a fixed order: "Shift+Ctrl+A" comes back
// as "Ctrl+Shift+A".
std::string AcceleratorKeyText(const Accelerator& a) {
  std::string s;
  if (a.ctrl) s += "Ctrl+";
  if (a.shift) s += "Shift+";
  if (a.alt) s += "Alt+";
  if ((a.key >= 'A' && a.key <= 'Z') || (a.key >= '0' && a.key <= '9')) return s + static_cast<char>(a.key);
  // The codes VK_F1 to VK_F24 are consecutive, so VK_F5 gives 5.
  if (a.key >= VK_F1 && a.key <= VK_F24) return s + "F" + std::to_string(a.key - VK_F1 + 1);
  // Must hold the same pairs as the table in ParseAcceleratorKey. A key added to only one of them
  // could be read but not shown, or shown but not read back.
  static const struct {
    int key;
    const char* name;
  } kNames[] = {{VK_ESCAPE, "Esc"}, {VK_RETURN, "Enter"}, {VK_TAB, "Tab"}, {VK_SPACE, "Space"},
                {VK_BACK, "Back"}, {VK_INSERT, "Ins"}, {VK_DELETE, "Del"}, {VK_HOME, "Home"},
                {VK_END, "End"}, {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_LEFT, "Left"},
                {VK_RIGHT, "Right"}, {VK_UP, "Up"}, {VK_DOWN, "Down"}, {VK_ADD, "Add"},
                {VK_SUBTRACT, "Subtract"}, {VK_MULTIPLY, "Multiply"}, {VK_DIVIDE, "Divide"},
                {VK_OEM_PLUS, "Plus"}, {VK_OEM_MINUS, "Minus"}};
  for (const auto& k : kNames)
    if (k.key == a.key) return s + k.name;
  // An unknown key still gets a text for display, but the parser does not accept "?".
  return s + "?";
}

bool ParseAcceleratorTable(std::string_view utf8, AcceleratorTable* out, std::string* error) {
  *out = AcceleratorTable();
  bool have_header = false;
  bool ok = ForEachLine(utf8, error, [&](const std::vector<Token>& t, std::string* why) {
    if (t[0].text == "accelerators") {
      if (have_header || t.size() != 2 || !ToInt(t[1].text, &out->id)) {
        *why = "bad accelerators line";
        return false;
      }
      have_header = true;
      return true;
    }
    Accelerator a;
    // The order counts: ToInt puts the command into `a` first, and ParseAcceleratorKey then keeps
    // it while filling in the key.
    if (!have_header || t.size() != 2 || !ToInt(t[1].text, &a.command) || !ParseAcceleratorKey(t[0].text, &a)) {
      *why = have_header ? "expected: key command" : "the file must start with an accelerators line";
      return false;
    }
    out->entries.push_back(a);
    return true;
  });
  if (ok && !have_header) {
    if (error) *error = "empty table";
    return false;
  }
  return ok;
}

bool ParseToolBarTemplate(std::string_view utf8, ToolBarTemplate* out, std::string* error) {
  *out = ToolBarTemplate();
  bool have_header = false;
  bool ok = ForEachLine(utf8, error, [&](const std::vector<Token>& t, std::string* why) {
    const std::string& head = t[0].text;
    if (head == "toolbar") {
      if (have_header || t.size() != 2 || !ToInt(t[1].text, &out->id)) {
        *why = "bad toolbar line";
        return false;
      }
      have_header = true;
      // The picture is named after the id unless a later `bitmap` line replaces it: "toolbar 128"
      // alone gives "128".
      out->bitmap = t[1].text;
      return true;
    }
    if (!have_header) {
      *why = "the file must start with a toolbar line";
      return false;
    }
    int id = 0;
    // A malformed line of a known kind fails its condition and falls through to the "bad line" at
    // the end.
    if (head == "image" && t.size() == 3 && ToInt(t[1].text, &out->image_width) &&
        ToInt(t[2].text, &out->image_height)) {
      return true;
    }
    if (head == "bitmap" && t.size() == 2) {
      out->bitmap = t[1].text;
      return true;
    }
    if (head == "separator" && t.size() == 1) {
      // A separator is stored as button id 0, which is why a `button` line with id 0 is refused.
      out->buttons.push_back(0);
      // icons grows along with buttons, so the same index serves both; a button without an icon
      // name, like a separator, has an empty one.
      out->icons.resize(out->buttons.size());
      return true;
    }
    if (head == "button" && (t.size() == 2 || t.size() == 3) && ToInt(t[1].text, &id) && id != 0) {
      out->buttons.push_back(id);
      out->icons.resize(out->buttons.size());
      if (t.size() == 3) out->icons.back() = t[2].text;
      return true;
    }
    *why = "bad line";
    return false;
  });
  if (ok && !have_header) {
    if (error) *error = "empty tool bar";
    return false;
  }
  return ok;
}

// The paths below are formed by appending to folder_, so it must end with a slash.
Resources::Resources(std::string folder) : folder_(WithTrailingSlash(folder)) {}

std::string Resources::DefaultFolder() {
  return WithTrailingSlash(PathFromQString(QCoreApplication::applicationDirPath())) + "res/";
}

void Resources::SetLanguage(int language) {
  // Comes before the test for an unchanged language: a call made before the application object
  // exists installs nothing, and repeating it later with the same language must still be able to.
  UseQtTranslation(language);
  if (language == language_) return;
  language_ = language;
  dialog_texts_.clear();
  dialog_texts_loaded_ = false;
  // Clearing the caches frees the templates, so pointers obtained from Dialog, Menu, Accelerators
  // or ToolBar must not be used after a change of language.
  dialogs_.clear();
  menus_.clear();
  named_menus_.clear();
  accelerators_.clear();
  toolbars_.clear();
}

void Resources::UseQtTranslation(int language) {
  if (QCoreApplication::instance() == nullptr) return;
  if (language != kLanguageItalian) {
    if (qt_translator_) QCoreApplication::removeTranslator(qt_translator_.get());
    qt_translator_.reset();
    return;
  }
  if (qt_translator_) return;
  auto translator = std::make_unique<QTranslator>();
  // Without the translations installed Qt's texts stay English.
  if (!translator->load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
  // Qt does not take ownership of an installed translator, so the member below has to keep it
  // alive.
  QCoreApplication::installTranslator(translator.get());
  qt_translator_ = std::move(translator);
}

bool Resources::HasEnglishModule() const {
  // The module's menus and dialogs and its string table: without the table
  // every text would stay Italian under English menus.
  Env* env = Env::Default();
  return env->IsDirectory(ResolvePath(folder_ + "english")) &&
         env->FileExists(ResolvePath(folder_ + "strings/english.txt"));
}

bool Resources::LoadStrings(StringTable* table, int language) const {
  // A language other than English gets the Italian strings.
  const char* name = language == kLanguageEnglish ? "strings/english.txt" : "strings/italian.txt";
  return table->LoadFile(ResolvePath(folder_ + name));
}

// The folder counts before the extension: in English, english/bitmaps/x.png is chosen over
// bitmaps/x.bmp. An empty result means that no candidate exists.
std::string Resources::FindFile(std::string_view kind, std::string_view name,
                                std::initializer_list<std::string_view> extensions) const {
  std::vector<std::string> bases;
  if (language_ == kLanguageEnglish) bases.push_back(folder_ + "english/");
  bases.push_back(folder_);
  for (const auto& base : bases) {
    for (std::string_view ext : extensions) {
      const std::string path = ResolvePath(base + std::string(kind) + "/" + std::string(name) + std::string(ext));
      if (Env::Default()->FileExists(path) && !Env::Default()->IsDirectory(path)) return path;
    }
  }
  return {};
}

// Returns the cached template or loads it. The cache owns the result, and adding others does not
// move it. Failures are not cached, so the next request for that id tries the file again.
template <class T>
const T* Resources::LoadTemplate(std::map<int, std::unique_ptr<T>>& cache, std::string_view kind, int id,
                                 bool (*parse)(std::string_view, T*, std::string*)) {
  auto it = cache.find(id);
  if (it != cache.end()) return it->second.get();
  const std::string path = FindFile(kind, std::to_string(id), {".txt"});
  std::string text;
  if (path.empty() || !Env::Default()->ReadFileToString(path, &text)) {
    last_error_ = std::string(kind) + "/" + std::to_string(id) + ".txt: missing";
    return nullptr;
  }
  auto value = std::make_unique<T>();
  std::string error;
  if (!parse(text, value.get(), &error)) {
    last_error_ = path + ": " + error;
    return nullptr;
  }
  // The file name and the id inside must agree: dialogs/101.txt that starts with "dialog 102" is
  // refused, or it would be cached under the wrong id.
  if (value->id != id) {
    last_error_ = path + ": holds resource " + std::to_string(value->id);
    return nullptr;
  }
  return cache.emplace(id, std::move(value)).first->second.get();
}

const DialogTemplate* Resources::Dialog(int id) {
  // Asked before loading, since LoadTemplate fills the cache. Translation happens in place, once,
  // on the first load; a second pass would look up texts that are already English.
  const bool cached = dialogs_.count(id) != 0;
  const DialogTemplate* found = LoadTemplate(dialogs_, "dialogs", id, ParseDialogTemplate);
  if (!found || cached || language_ != kLanguageEnglish) return found;
  // A template the module does not carry whole: its texts go through the
  // module's table, so a new or changed Italian template stays usable.
  const std::string english = folder_ + "english/";
  // A path that starts with the english/ folder means the template is already in English and needs
  // no table.
  if (FindFile("dialogs", std::to_string(id), {".txt"}).compare(0, english.size(), english) == 0) return found;
  // The entry exists, since LoadTemplate has just stored it, so operator[] adds nothing. It is the
  // object `found` points to, and the caller therefore sees the translated texts.
  DialogTemplate& t = *dialogs_[id];
  auto translate = [this](std::string& text) {
    const auto& table = DialogTexts();
    if (auto it = table.find(text); it != table.end()) text = it->second;
  };
  translate(t.caption);
  for (ControlTemplate& c : t.controls) {
    translate(c.text);
    for (std::string& item : c.items) translate(item);
  }
  return found;
}

namespace {

// english/dialog_texts.txt of `folder`: the Italian text of a template and
// its English text, a pair a line. False with the reason on a malformed line
// (the pairs before it are kept); a missing table is an empty one.
bool LoadDialogTexts(const std::string& folder, std::map<std::string, std::string, std::less<>>* out,
                     std::string* error) {
  std::string text;
  const std::string path = ResolvePath(folder + "english/dialog_texts.txt");
  if (!Env::Default()->ReadFileToString(path, &text)) return true;
  std::string why;
  // If an Italian text occurs twice, the later line wins.
  if (ForEachLine(text, &why, [out](const std::vector<Token>& t, std::string* reason) {
        if (t.size() != 2 || !t[0].quoted || !t[1].quoted) {
          *reason = "a line holds the Italian text and the English one, both quoted";
          return false;
        }
        (*out)[t[0].text] = t[1].text;
        return true;
      }))
    return true;
  *error = path + ": " + why;
  return false;
}

}  // namespace

std::string Resources::DialogText(std::string_view italian) {
  if (language_ != kLanguageEnglish) return std::string(italian);
  const auto& table = DialogTexts();
  const auto it = table.find(italian);
  return it != table.end() ? it->second : std::string(italian);
}

const std::map<std::string, std::string, std::less<>>& Resources::DialogTexts() {
  if (dialog_texts_loaded_) return dialog_texts_;
  // Set before reading, so a missing or malformed table is not read again on each lookup;
  // SetLanguage resets it.
  dialog_texts_loaded_ = true;
  std::string error;
  if (!LoadDialogTexts(folder_, &dialog_texts_, &error)) last_error_ = error;
  return dialog_texts_;
}

// Keeps a table of its own, apart from the one in Resources. It is reloaded when the folder
// changes, not when the language does, and a text without a pair comes back in Italian.
std::string DialogText(std::string_view italian) {
  const Resources& r = CurrentResources();
  if (r.language() != kLanguageEnglish) return std::string(italian);
  // The table of the resources in force, read once per folder.
  static std::string folder;
  static std::map<std::string, std::string, std::less<>> table;
  if (folder != r.folder()) {
    folder = r.folder();
    table.clear();
    std::string error;
    // The reason for a failure is dropped here; the pairs before a malformed line still serve.
    LoadDialogTexts(folder, &table, &error);
  }
  const auto it = table.find(italian);
  return it == table.end() ? std::string(italian) : it->second;
}

const MenuTemplate* Resources::Menu(int id) { return LoadTemplate(menus_, "menus", id, ParseMenuTemplate); }
// Works like LoadTemplate but by file name, so the id inside the file has nothing to agree with
// and is not checked.
const MenuTemplate* Resources::Menu(std::string_view name) {
  auto it = named_menus_.find(name);
  if (it != named_menus_.end()) return it->second.get();
  const std::string path = FindFile("menus", name, {".txt"});
  std::string text;
  if (path.empty() || !Env::Default()->ReadFileToString(path, &text)) {
    last_error_ = "menus/" + std::string(name) + ".txt: missing";
    return nullptr;
  }
  auto value = std::make_unique<MenuTemplate>();
  std::string error;
  if (!ParseMenuTemplate(text, value.get(), &error)) {
    last_error_ = path + ": " + error;
    return nullptr;
  }
  return named_menus_.emplace(std::string(name), std::move(value)).first->second.get();
}

const AcceleratorTable* Resources::Accelerators(int id) {
  return LoadTemplate(accelerators_, "accelerators", id, ParseAcceleratorTable);
}
const ToolBarTemplate* Resources::ToolBar(int id) {
  return LoadTemplate(toolbars_, "toolbars", id, ParseToolBarTemplate);
}

// Not cached: each call searches and decodes the file again. A missing file gives a null image.
QImage Resources::Bitmap(std::string_view name) const {
  const std::string path = FindFile("bitmaps", name, {".bmp", ".png", ".gif", ".xpm"});
  return path.empty() ? QImage() : QImage(QString::fromStdString(path));
}

QCursor Resources::Cursor(int id) const {
  const std::string path = FindFile("cursors", std::to_string(id), {".png", ".xpm", ".bmp", ".cur"});
  if (path.empty()) return QCursor(Qt::ArrowCursor);
  QPixmap picture(QString::fromStdString(path));
  if (picture.isNull()) return QCursor(Qt::ArrowCursor);
  // For negative coordinates Qt puts the hot spot at the picture's centre, 16,16 for one of 32 by
  // 32.
  int hx = -1, hy = -1;
  const std::string spot = FindFile("cursors", std::to_string(id), {".txt"});
  std::string text;
  if (!spot.empty() && Env::Default()->ReadFileToString(spot, &text)) {
    std::vector<Token> t;
    std::string why;
    if (Tokenize(text, &t, &why) && t.size() == 3 && t[0].text == "hotspot") {
      if (!ToInt(t[1].text, &hx) || !ToInt(t[2].text, &hy)) hx = hy = -1;
    }
  }
  return QCursor(picture, hx, hy);
}

QIcon Resources::Icon(std::string_view name) const {
  const std::string path = FindFile("icons", name, {".svg", ".png", ".ico", ".bmp", ".xpm"});
  if (path.empty()) return QIcon();
  // Qt loads the other formats from the path itself; an SVG is read here and handed to SvgIcon as
  // bytes.
  if (FileExtension(path) != "svg") return QIcon(QString::fromStdString(path));
  std::string svg;
  if (!Env::Default()->ReadFileToString(path, &svg)) return QIcon();
  return SvgIcon(QByteArray::fromStdString(svg));
}

// Splits a command's string at its first newline: "Opens a file\nOpen" gives "Opens a file" and
// "Open". Without a newline both halves are the whole text.
std::pair<QString, QString> CommandPrompt(int id) {
  const QString text = ToQString(LoadResString(static_cast<uint32_t>(id)));
  const qsizetype nl = text.indexOf(QLatin1Char('\n'));
  if (nl < 0) return {text, text};
  return {text.left(nl), text.mid(nl + 1)};
}

namespace {
Resources* g_resources = nullptr;
}

Resources& CurrentResources() {
  if (g_resources) return *g_resources;
  // Built on the first call that finds no current resources. DefaultFolder asks Qt for the
  // program's folder, so the application object must exist by then.
  static Resources fallback(Resources::DefaultFolder());
  return fallback;
}

// Does not take ownership: the object must live as long as it is current. The previous pointer is
// returned so that the caller can restore it, and null goes back to the default folder's
// resources.
Resources* SetCurrentResources(Resources* resources) {
  Resources* previous = g_resources;
  g_resources = resources;
  return previous;
}

}  // namespace tebin
