// The common dialogs: open and save, colour, font, print, page setup and
// folder. Each returns IDOK or IDCANCEL. Paths and texts are cp1252; filters
// use the program's form "Immagini (*.*)|*.*|Rete stradale (*.dat)|*.dat||".
//
// Tests (and anything that must not block) install a CommonDialogHooks
// responder, as RecordingHooks does for message boxes:
//
//   struct Answers : CommonDialogHooks {
//     int File(FileDialogRequest& r) override { r.path = "/tmp/x.dat"; return IDOK; }
//   } answers;
//   CommonDialogHooks* previous = SetCommonDialogHooks(&answers);
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QFont;
class QPrinter;
class QWidget;

namespace tebin {

// Flags of the open and save dialogs.
enum : uint32_t {
  OFN_READONLY = 0x1,
  OFN_OVERWRITEPROMPT = 0x2,
  OFN_HIDEREADONLY = 0x4,
  OFN_NOCHANGEDIR = 0x8,
  OFN_ALLOWMULTISELECT = 0x200,
  OFN_PATHMUSTEXIST = 0x800,
  OFN_FILEMUSTEXIST = 0x1000,
  OFN_EXPLORER = 0x80000,
};

struct FileDialogRequest {
  bool open = true;           // false: save dialog
  std::string title;          // empty: the standard title
  std::string default_ext;    // without the dot; added to a typed name without one
  std::string filter;         // "desc|pattern|...||"
  uint32_t flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  std::string path;           // in: initial file or folder; out: the chosen file
  std::vector<std::string> paths;  // out, with OFN_ALLOWMULTISELECT
  QWidget* parent = nullptr;
};

struct PrintDialogRequest {
  QPrinter* printer = nullptr;
  int min_page = 1, max_page = 0;  // 0: open range
  bool setup_only = false;         // print setup: printer and paper only
  bool page_range = true;          // false: no pages offered (the caller asks for them)
  QWidget* parent = nullptr;
  // A button of the caller's own beside OK (empty text: none); pressing it
  // runs `on_extra_button` with the print dialog as parent.
  std::string extra_button;
  std::function<void(QWidget* dialog)> on_extra_button;
};

class CommonDialogHooks {
 public:
  virtual ~CommonDialogHooks() = default;
  virtual int File(FileDialogRequest& request);
  // `color` is 0x00BBGGRR.
  virtual int Color(uint32_t& color, QWidget* parent);
  virtual int Font(QFont& font, QWidget* parent);
  virtual int Print(PrintDialogRequest& request);
  virtual int PageSetup(QPrinter& printer, QWidget* parent);
  virtual int Folder(std::string& folder, const std::string& title, QWidget* parent);
};

// Installs `hooks` (nullptr: the Qt dialogs); returns the previous ones. The
// caller keeps ownership and restores before destroying them.
CommonDialogHooks* SetCommonDialogHooks(CommonDialogHooks* hooks);

int RunFileDialog(FileDialogRequest& request);
int RunColorDialog(uint32_t& color, QWidget* parent = nullptr);
int RunFontDialog(QFont& font, QWidget* parent = nullptr);
int RunPrintDialog(PrintDialogRequest& request);
int RunPageSetupDialog(QPrinter& printer, QWidget* parent = nullptr);
int RunFolderDialog(std::string& folder, const std::string& title, QWidget* parent = nullptr);

// "desc|*.a;*.b|..||" -> Qt's "desc (*.a *.b);;..." (UTF-16 via cp1252).
std::string QtFilterOf(const std::string& filter);
// The name with `.ext` added when the file name has no extension.
std::string WithDefaultExtension(const std::string& path, const std::string& ext);

}  // namespace tebin
