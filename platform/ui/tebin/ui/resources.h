// Resources as data: dialog templates, menus, accelerator tables, tool bars,
// bitmaps, cursors, icons and the string table, served by number from the
// folder res/ installed beside the program.
//
// Layout of a resource folder (all text files UTF-8, '#' starts a comment
// outside quotes, texts are "quoted" with \" \\ \n \t escapes):
//
//   strings/italian.txt, strings/english.txt   string tables (tebin/core/string_table.h)
//   dialogs/<id>.txt      one dialog template
//   menus/<id>.txt        one menu
//   accelerators/<id>.txt one accelerator table
//   toolbars/<id>.txt     one tool bar (its button strip is bitmaps/<bitmap>.bmp)
//   bitmaps/<id or name>.bmp|.png, cursors/<id>.png (+ optional <id>.txt "hotspot x y"),
//   icons/<id>.png|.ico, help/<context>.html
//   english/...           the English module: any of the above, found before the base files
//   english/dialog_texts.txt  "Italian text" "English text" a line: the texts of
//                         the dialog templates the module does not carry whole
//
// Dialog template (one control a line, in the template's order):
//
//   dialog 144 "Parametri di configurazione" at 0 0 260 180 [style words]
//   font 8 "MS Sans Serif"
//   check   1407 "&Carica l'ultima cartina automaticamente"
//   label   -1   "M&emoria per la cartina in Kb:"
//   edit    1063 number
//   combo   1016 dropdown vscroll at 40 2 50 100
//     item "125.000"
//   button  1    "&Conferma" default hidden
//
// A control line is: class, id, optional text, optional `at x y width height`
// (dialog units), then style words (`hidden`, `disabled`, `default`, `group`,
// `number`, `digits` (an edit that takes typed digits only), `readonly`,
// `multiline`, `center`, `right`, `frame`, `pushlike`,
// `sorted`, `dropdown`, `droplist`, `vertical`, `horizontal`, ...) and
// key=value settings (`image=200`, `limit=30`). `item "text"` lines add
// initial list items to the control above them. When every control has a
// position the dialog is laid out exactly (see tebin/ui/dialog.h); otherwise
// the builder arranges the controls from their order and these words, which
// say what belongs together and nothing about pixels:
//
//   group -1 "Title" [columns=N]   a group box holding the controls after it,
//                                  until `end` or the next group; with
//                                  columns=N they fill a grid N wide
//   row ... end                    controls side by side on one line (groups too)
//   column [columns=N] ... end     controls one under another (inside a row),
//                                  or a grid N wide
//   skip                           an empty cell of a grid
//   <control> ... span=N           takes N cells of a grid
//   <control> ... size=W,H         at least W by H dialog units (a picture's frame)
//   static ... wrap                a text that wraps onto further lines
//   <control> ... page             shown below the tabs of the tab control
//                                  before it, whichever tab is chosen
//
// Menu:                         Accelerators:          Tool bar:
//   menu 128                      accelerators 128       toolbar 124
//   popup "&Cartine"              Ctrl+O   57601         image 21 18
//     item 57601 "&Apri...\tCtrl+O"   F2  32871          bitmap 124
//     separator                   Shift+F1 32924         button 57600
//     popup "Algoritmo"                                  separator
//       item 32807 "Circuito" checked
//     end
//   end
//
// Texts in the structures below are cp1252, like every text of the program.
// Parse errors never crash: the loader returns null and keeps a message
// naming the file and line (Resources::last_error()).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QTranslator>

namespace tebin {

class StringTable;

struct ControlTemplate {
  std::string kind;  // "static", "edit", "button", ... or a registered class name
  int id = -1;
  std::string text;
  bool has_rect = false;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::vector<std::string> styles;   // style words and key=value settings, as written
  std::vector<std::string> items;    // initial list items

  bool Has(std::string_view style) const;
  // The value of a key=value setting, or `fallback`.
  std::string Value(std::string_view key, std::string_view fallback = {}) const;
  int IntValue(std::string_view key, int fallback) const;
};

struct DialogTemplate {
  int id = 0;
  std::string caption;
  bool has_rect = false;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::vector<std::string> styles;   // `child`, `toolwindow`, `resizable`, `nocaption`, `center`
  int font_points = 8;
  std::string font_face;
  std::vector<ControlTemplate> controls;

  bool Has(std::string_view style) const;
  const ControlTemplate* Find(int control_id) const;
  // True when every control carries a position.
  bool FullyPlaced() const;
};

struct MenuItem {
  enum Kind { kCommand, kSeparator, kPopup };
  Kind kind = kCommand;
  int id = 0;
  std::string text;
  std::vector<std::string> styles;  // `checked`, `grayed`, `disabled`
  std::vector<MenuItem> items;      // entries of a popup
};

struct MenuTemplate {
  int id = 0;
  std::vector<MenuItem> items;
};

struct Accelerator {
  int key = 0;  // virtual key code
  bool ctrl = false, shift = false, alt = false;
  int command = 0;
};

struct AcceleratorTable {
  int id = 0;
  std::vector<Accelerator> entries;
  // The command of a key press, or 0.
  int Find(int key, bool ctrl, bool shift, bool alt) const;
};

struct ToolBarTemplate {
  int id = 0;
  int image_width = 16, image_height = 15;
  std::string bitmap;        // bitmap resource name of the button strip
  std::vector<int> buttons;  // command ids; 0 is a separator
  // The picture of each button (icons/<name>), parallel to `buttons`; empty
  // for none: the button then shows its text.
  std::vector<std::string> icons;
};

// Parsers of the text formats above (exposed for tests and tools). Each
// returns false with "line N: reason" in *error on malformed input.
bool ParseDialogTemplate(std::string_view utf8, DialogTemplate* out, std::string* error);
bool ParseMenuTemplate(std::string_view utf8, MenuTemplate* out, std::string* error);
bool ParseAcceleratorTable(std::string_view utf8, AcceleratorTable* out, std::string* error);
bool ParseToolBarTemplate(std::string_view utf8, ToolBarTemplate* out, std::string* error);
// "Ctrl+Shift+F1" -> key and modifiers; false for an unknown key name.
bool ParseAcceleratorKey(std::string_view text, Accelerator* out);
// The name ParseAcceleratorKey reads back ("Ctrl+O").
std::string AcceleratorKeyText(const Accelerator& accelerator);

// Language numbers, as the main frame stores them.
enum : int { kLanguageItalian = 1, kLanguageEnglish = 2 };

class Resources {
 public:
  // `folder` holds the resources (ends with '/'); see DefaultFolder().
  explicit Resources(std::string folder);
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  // <program folder>/res/.
  static std::string DefaultFolder();

  const std::string& folder() const { return folder_; }
  // Italian is the base; English looks in english/ first. Switching drops
  // the cached templates.
  // Also switches Qt's own texts (Italian translations when installed).
  void SetLanguage(int language);
  int language() const { return language_; }
  // True when the English module (the folder english/ and the English
  // string table) is installed.
  bool HasEnglishModule() const;

  // Loads the string table of the current language, or of `language`,
  // into `table`.
  bool LoadStrings(StringTable* table) const { return LoadStrings(table, language_); }
  bool LoadStrings(StringTable* table, int language) const;

  // Templates by number; null (with last_error()) when missing or malformed.
  // The pointers stay valid until SetLanguage or destruction.
  const DialogTemplate* Dialog(int id);
  const MenuTemplate* Menu(int id);
  // A menu known by name (menus/<name>.txt, its header number not checked).
  const MenuTemplate* Menu(std::string_view name);
  const AcceleratorTable* Accelerators(int id);
  const ToolBarTemplate* ToolBar(int id);

  // Pictures by number or name; null image / arrow cursor / null icon when
  // missing.
  QImage Bitmap(int id) const { return Bitmap(std::to_string(id)); }
  QImage Bitmap(std::string_view name) const;
  QCursor Cursor(int id) const;
  // icons/<name>: SVG drawn at the size asked for, or a fixed picture.
  QIcon Icon(int id) const { return Icon(std::to_string(id)); }
  QIcon Icon(std::string_view name) const;

  // The path of kind/name with one of the extensions (English module first),
  // or "" when none exists.
  std::string FindFile(std::string_view kind, std::string_view name,
                       std::initializer_list<std::string_view> extensions) const;

  // A text the program puts in a dialog itself (list entries it fills in),
  // in the interface's language: the module's table gives its English.
  std::string DialogText(std::string_view italian);

  const std::string& last_error() const { return last_error_; }

 private:
  void UseQtTranslation(int language);
  template <class T>
  const T* LoadTemplate(std::map<int, std::unique_ptr<T>>& cache, std::string_view kind, int id,
                        bool (*parse)(std::string_view, T*, std::string*));

  std::string folder_;
  int language_ = kLanguageItalian;
  // Qt's own texts (standard buttons, file and print dialogs) in Italian;
  // none in English, Qt's own language.
  std::unique_ptr<QTranslator> qt_translator_;
  // The module's table of dialog texts, read on first use.
  const std::map<std::string, std::string, std::less<>>& DialogTexts();

  std::map<std::string, std::string, std::less<>> dialog_texts_;
  bool dialog_texts_loaded_ = false;
  std::map<int, std::unique_ptr<DialogTemplate>> dialogs_;
  std::map<int, std::unique_ptr<MenuTemplate>> menus_;
  std::map<std::string, std::unique_ptr<MenuTemplate>, std::less<>> named_menus_;
  std::map<int, std::unique_ptr<AcceleratorTable>> accelerators_;
  std::map<int, std::unique_ptr<ToolBarTemplate>> toolbars_;
  std::string last_error_;
};

// The status-bar prompt and the tip of a command: its string-table text
// "prompt\ntip" (both the whole text when it has no line break).
std::pair<QString, QString> CommandPrompt(int id);

// The resources in force. Never null: until SetCurrentResources is called it
// is a loader over DefaultFolder(), created on first use.
Resources& CurrentResources();
// Installs `resources` (nullptr restores the default); returns the previous
// ones. The caller keeps ownership.
Resources* SetCurrentResources(Resources* resources);

}  // namespace tebin
