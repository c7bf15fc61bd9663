#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/qt_path.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include "tebin/core/hooks.h"
#include "tebin/core/paths.h"
#include "tebin/ui/printing.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/resources.h"

namespace tebin {
namespace {

CommonDialogHooks* g_hooks = nullptr;

CommonDialogHooks& Hooks() {
  static CommonDialogHooks qt_dialogs;
  return g_hooks ? *g_hooks : qt_dialogs;
}

// The patterns of a filter ("*.a; *.b") as Qt lists them: "*.a *.b".
std::string PatternWords(const std::string& patterns) {
  std::string out, word;
  for (size_t i = 0; i <= patterns.size(); ++i) {
    const char c = i < patterns.size() ? patterns[i] : ';';
    if (c == ';' || c == ' ') {
      if (!word.empty()) out += (out.empty() ? "" : " ") + word;
      word.clear();
    } else {
      word += c;
    }
  }
  return out;
}

// A filter ("Cartine (*.ktr)|*.ktr|...||") with each description in the
// interface's language; the patterns stay as they are.
std::string TranslatedFilter(const std::string& filter) {
  std::string out;
  size_t start = 0;
  for (bool description = true; start < filter.size(); description = !description) {
    const size_t bar = filter.find('|', start);
    const size_t end = bar == std::string::npos ? filter.size() : bar;
    const std::string part = filter.substr(start, end - start);
    out += description && !part.empty() ? CurrentResources().DialogText(part) : part;
    if (bar != std::string::npos) out += '|';
    start = end + 1;
  }
  return out;
}

// Qt's print dialog checks the file it is to print to by opening it for
// appending, which waits for ever on a FIFO that another account put at
// that name. The program checks the name instead, opening nothing, and asks
// before a file is replaced in the interface's language; Qt's own check
// runs no more.
void CheckPrintFileName(QPrintDialog& dialog) {
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
  if (!buttons || !file || !QObject::disconnect(buttons, SIGNAL(accepted()), &dialog, SLOT(_q_checkFields())))
    return;
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, file] {
    // A printer's own checks (its options), and an empty name, which opens
    // nothing, stay Qt's.
    if (!file->isEnabled() || file->text().isEmpty()) {
      QMetaObject::invokeMethod(&dialog, "_q_checkFields");
      return;
    }
    // A name without a folder is one in the home folder, as the dialog
    // gives it to the printer.
    QString name = file->text();
    if (QDir::isRelativePath(name)) name = QDir::homePath() + QLatin1Char('/') + name;
    if (ConfirmPrintFileName(PathFromQString(name))) dialog.accept();
  });
}

// Qt's save dialog asks before it gives a name where something stands
// already. Where that is no regular file (a FIFO, a device) there is
// nothing to replace: the caller refuses the name at once with its own
// message, so the dialog gives it without the question.
class FileDialog final : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void accept() override {
    const QStringList files = selectedFiles();
    const bool asks = acceptMode() == AcceptSave && !testOption(DontConfirmOverwrite);
    const std::string path = files.size() == 1 ? PathFromQString(files.front()) : std::string();
    if (!asks || path.empty() || IsOutputFileName(path) || QFileInfo(files.front()).isDir()) {
      QFileDialog::accept();
      return;
    }
    setOption(DontConfirmOverwrite, true);
    QFileDialog::accept();
    setOption(DontConfirmOverwrite, false);
  }
};

}  // namespace

std::string QtFilterOf(const std::string& filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < filter.size()) {
    const size_t bar = filter.find('|', start);
    const size_t end = bar == std::string::npos ? filter.size() : bar;
    parts.push_back(filter.substr(start, end - start));
    start = end + 1;
  }
  std::string out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;  // the closing "||"
    const std::string patterns = PatternWords(parts[i + 1]);
    if (!out.empty()) out += ";;";
    // A description that already ends with its patterns keeps them once.
    const std::string& text = parts[i];
    const size_t open = text.rfind('(');
    if (open != std::string::npos && text.back() == ')' &&
        PatternWords(text.substr(open + 1, text.size() - open - 2)) == patterns) {
      out += text.substr(0, open) + "(" + patterns + ")";
    } else {
      out += text + " (" + patterns + ")";
    }
  }
  return out;
}

std::string WithDefaultExtension(const std::string& path, const std::string& ext) {
  if (ext.empty() || path.empty() || !FileExtension(path).empty()) return path;
  return path + "." + ext;
}

// The request's paths are the file system's (UTF-8), never cp1252 texts.
int CommonDialogHooks::File(FileDialogRequest& r) {
  FileDialog dialog(r.parent, ToQString(r.title), PathToQString(r.path), ToQString(QtFilterOf(r.filter)));
  dialog.setAcceptMode(r.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  if (r.open)
    dialog.setFileMode((r.flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                       : (r.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(r.flags & OFN_OVERWRITEPROMPT));
  if (!r.default_ext.empty()) dialog.setDefaultSuffix(ToQString(r.default_ext));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
  r.paths.clear();
  for (const QString& f : dialog.selectedFiles()) r.paths.push_back(PathFromQString(f));
  r.path = r.paths.front();
  return IDOK;
}

int CommonDialogHooks::Color(uint32_t& color, QWidget* parent) {
  const QColor initial(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  const QColor chosen = QColorDialog::getColor(initial, parent);
  if (!chosen.isValid()) return IDCANCEL;
  color = static_cast<uint32_t>(chosen.red()) | (static_cast<uint32_t>(chosen.green()) << 8) |
          (static_cast<uint32_t>(chosen.blue()) << 16);
  return IDOK;
}

int CommonDialogHooks::Font(QFont& font, QWidget* parent) {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, font, parent);
  if (!ok) return IDCANCEL;
  font = chosen;
  return IDOK;
}

int CommonDialogHooks::Print(PrintDialogRequest& r) {
  if (r.setup_only) return PageSetup(*r.printer, r.parent);
  QPrintDialog dialog(r.printer, r.parent);
  CheckPrintFileName(dialog);
  dialog.setMinMax(r.min_page, r.max_page > 0 ? r.max_page : 9999);
  if (!r.page_range) {
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    r.printer->setPrintRange(QPrinter::AllPages);
  }
  if (!r.extra_button.empty()) {
    auto* box = dialog.findChild<QDialogButtonBox*>();
    QPushButton* extra = box ? box->addButton(ToQString(r.extra_button), QDialogButtonBox::ActionRole)
                             : new QPushButton(ToQString(r.extra_button), &dialog);
    QObject::connect(extra, &QPushButton::clicked, &dialog, [&r, &dialog] {
      if (r.on_extra_button) r.on_extra_button(&dialog);
    });
  }
  return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

int CommonDialogHooks::PageSetup(QPrinter& printer, QWidget* parent) {
  QPageSetupDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

int CommonDialogHooks::Folder(std::string& folder, const std::string& title, QWidget* parent) {
  const QString chosen = QFileDialog::getExistingDirectory(parent, ToQString(title), PathToQString(folder));
  if (chosen.isEmpty()) return IDCANCEL;
  folder = PathFromQString(chosen);
  return IDOK;
}

CommonDialogHooks* SetCommonDialogHooks(CommonDialogHooks* hooks) {
  CommonDialogHooks* previous = g_hooks;
  g_hooks = hooks;
  return previous;
}

int RunFileDialog(FileDialogRequest& request) {
  // Callers write the title and the file types in Italian, as they write
  // their message boxes; the English module has their English texts.
  request.title = CurrentResources().DialogText(request.title);
  request.filter = TranslatedFilter(request.filter);
  const int answer = Hooks().File(request);
  if (answer == IDOK && !request.open) request.path = WithDefaultExtension(request.path, request.default_ext);
  return answer;
}

int RunColorDialog(uint32_t& color, QWidget* parent) { return Hooks().Color(color, parent); }
int RunFontDialog(QFont& font, QWidget* parent) { return Hooks().Font(font, parent); }
int RunPrintDialog(PrintDialogRequest& request) { return Hooks().Print(request); }
int RunPageSetupDialog(QPrinter& printer, QWidget* parent) { return Hooks().PageSetup(printer, parent); }
int RunFolderDialog(std::string& folder, const std::string& title, QWidget* parent) {
  return Hooks().Folder(folder, title, parent);
}

}  // namespace tebin
