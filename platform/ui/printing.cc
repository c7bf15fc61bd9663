#include "tebin/ui/printing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "tebin/core/path_text.h"
#include "tebin/core/paths.h"
#include "tebin/core/scratch_files.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/dialog.h"
#include "tebin/ui/qt_path.h"
#include "tebin/ui/qt_text.h"

namespace tebin {
namespace {

// Qt's own words, so that its translations speak the interface's language.
QString QtText(const char* context, const char* text) { return QCoreApplication::translate(context, text); }

std::string Text(uint32_t id, const char* fallback) {
  const std::string text = LoadResString(id);
  return text.empty() ? fallback : text;
}

// The preview: its pages fitted whole into the window, a tool bar to turn
// them, print them and change the paper.
class PrintPreview : public QDialog {
 public:
  PrintPreview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& paint)
      : QDialog(parent), printer_(printer), paint_(paint) {
    setWindowTitle(QtText("QPrintPreviewDialog", "Print Preview"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    preview_ = new QPrintPreviewWidget(&printer, this);
    preview_->setZoomMode(QPrintPreviewWidget::FitInView);
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) { paint_(p); });
    bar->addAction(QtText("QPrintPreviewDialog", "Print"), this, [this] { Print(); });
    bar->addAction(QtText("QPrintPreviewDialog", "Page setup"), this, [this] {
      if (RunPageSetupDialog(printer_, this) == IDOK) preview_->updatePreview();
    });
    bar->addSeparator();
    bar->addAction(QtText("QPrintPreviewDialog", "Previous page"), this,
                   [this] { preview_->setCurrentPage(preview_->currentPage() - 1); });
    bar->addAction(QtText("QPrintPreviewDialog", "Next page"), this,
                   [this] { preview_->setCurrentPage(preview_->currentPage() + 1); });
    bar->addAction(QtText("QPrintPreviewDialog", "Fit page"), this, [this] { preview_->fitInView(); });
    bar->addAction(QtText("QPrintPreviewDialog", "Zoom in"), this, [this] { preview_->zoomIn(); });
    bar->addAction(QtText("QPrintPreviewDialog", "Zoom out"), this, [this] { preview_->zoomOut(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(bar);
    layout->addWidget(preview_, 1);
    layout->addWidget(buttons);
    // Room for a whole page at a readable size, within the screen.
    QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    resize(std::min(room.width() * 3 / 4, 900), room.height() * 9 / 10);
  }

 private:
  void Print() {
    PrintDialogRequest request;
    request.printer = &printer_;
    request.min_page = 1;
    request.max_page = preview_->pageCount();
    request.parent = this;
    if (!ChoosePrintTarget(request)) return;
    paint_(&printer_);
    accept();
  }

  QPrinter& printer_;
  std::function<void(QPrinter*)> paint_;
  QPrintPreviewWidget* preview_;
};

}  // namespace

bool SystemHasPrinter() { return !QPrinterInfo::availablePrinters().isEmpty(); }

bool ConfirmPrintFileName(const std::string& path) {
  if (!IsOutputFileName(path)) {
    ShowMessageBox(FormatMessageArgs(Text(res::kStrPrintFileFailed, "Impossibile scrivere il file di stampa %1."),
                                     {PathForText(path)}),
                   MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return !Env::Default()->FileExists(path) ||
         ShowMessageBox(FormatMessageArgs(Text(res::kStrReplacePrintFile, "Il file %1 esiste gi\xe0.\nSostituirlo?"),
                                          {PathForText(path)}),
                        MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

bool ChoosePdfFile(QPrinter& printer, QWidget* parent) {
  FileDialogRequest request;
  request.open = false;
  request.default_ext = "pdf";
  request.filter = "PDF (*.pdf)|*.pdf||";
  // The program asks about a file of that name itself, in the interface's
  // language, whatever save dialog the platform shows; the dialog does not.
  request.flags = OFN_HIDEREADONLY;
  request.path = PathFromQString(printer.outputFileName());
  request.parent = parent;
  // No, or a name that is not a file, goes back to the dialog, which offers
  // the name again.
  do {
    if (RunFileDialog(request) != IDOK || request.path.empty()) return false;
  } while (!ConfirmPrintFileName(request.path));
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(PathToQString(request.path));
  return true;
}

bool CompletePrintTarget(QPrinter& printer, QWidget* parent) {
  // The print dialog's "print to file" leaves a PDF printer without a file.
  if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
    return ChoosePdfFile(printer, parent);
  return true;
}

bool ChoosePrintTarget(PrintDialogRequest& request) {
  if (!request.printer) return false;
  // Qt's print dialog offers the PDF file too where the system has no printer.
  return RunPrintDialog(request) == IDOK && CompletePrintTarget(*request.printer, request.parent);
}

// ---- PrintSession ----

namespace {

// Qt's PDF engine keeps the error of a failed write for good, and every
// later job of its printer writes nothing: after a failure the printer gets
// a new engine, which takes over the printer's settings.
void RenewPdfEngine(QPrinter& printer) {
  if (printer.outputFormat() != QPrinter::PdfFormat) return;
  const QPrinter::PdfVersion version = printer.pdfVersion();
  printer.setPdfVersion(version == QPrinter::PdfVersion_1_4 ? QPrinter::PdfVersion_1_6 : QPrinter::PdfVersion_1_4);
  printer.setPdfVersion(version);
}

// The scratch files of prints in the private folder are named after this.
constexpr char kPagesStem[] = "print-pages";

// The file a printer writes, or empty when it prints on paper or paints a
// preview's pages (the preview's engine stands in for the printer's).
std::string FileTarget(const QPrinter* printer) {
  if (!printer || printer->outputFileName().isEmpty()) return {};
  if (printer->paintEngine() && printer->paintEngine()->type() == QPaintEngine::Picture) return {};
  return PathFromQString(QFileInfo(printer->outputFileName()).absoluteFilePath());
}

// Whether the pages can end up at `target`: its folder is there and takes
// a new file, or the file is there to be rewritten. Told before a page is
// drawn; anything else that stops the file is told at the end.
bool MayTakeFile(const std::string& target) {
  const std::string folder = FolderOf(target);
  if (!Env::Default()->IsDirectory(folder.empty() ? "." : folder)) return false;
  return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0 || ::access(target.c_str(), W_OK) == 0;
}

// After the replace: the file the name leads to is a regular file of the
// pages' size. In a folder another account can write, that account may
// have put its own link at the scratch name the rename moved in; the print
// then says it failed instead of claiming pages that are not there.
bool HoldsPages(const std::string& target, size_t size) {
  struct stat st {};
  const std::string file = Env::Default()->TrustedLinkTarget(target);
  return ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) == size;
}

}  // namespace

PrintSession::PrintSession(QPagedPaintDevice& device)
    : device_(device), printer_(dynamic_cast<QPrinter*>(&device)), target_(FileTarget(printer_)) {}

PrintSession::~PrintSession() {
  Abandon();
  if (begun_ && printer_) RenewPdfEngine(*printer_);
}

bool PrintSession::Begin() {
  if (!target_.empty()) {
    // Nothing opens a FIFO or a device the person named: the open would
    // wait for a reader that may never come.
    if (!IsOutputFileName(target_) || !MayTakeFile(target_)) {
      Tell(/*at_begin=*/true);
      return false;
    }
    // The printer opens its file again by name, following links and
    // truncating: the pages go to a file of this job alone in the person's
    // own private folder, where no other account can put anything at that
    // name, never to the target's folder. Its name does not end in ".pdf",
    // so the printer keeps its output format; the pages are read back
    // through this job's own handle.
    const std::string folder = PrivateWorkFolder();
    if (!folder.empty()) {
      const std::string stem = JoinPath(folder, kPagesStem);
      RemoveOwnScratchOf(Env::Default(), stem);  // what a killed print left
      scratch_ = Env::Default()->CreateScratchBeside(stem, &scratch_name_);
    }
    if (!scratch_) {
      scratch_name_.clear();
      Tell(/*at_begin=*/true);
      return false;
    }
    printer_->setOutputFileName(PathToQString(scratch_name_));
  }
  if (painter_.begin(&device_)) {
    begun_ = true;
    return true;
  }
  Abandon();
  Tell(/*at_begin=*/true);
  return false;
}

bool PrintSession::End() {
  begun_ = false;
  bool ok = !(printer_ && printer_->printerState() == QPrinter::Error);
  ok = painter_.end() && ok;
  if (scratch_) {
    // Qt's writer keeps its write errors to itself: what reached the disk
    // is read back, and only a whole file is put in place. The scratch goes
    // first, so that the file needs no more room than its own.
    const int64_t size = scratch_->Size();
    std::string pdf(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
    size_t got = 0;
    ok = size >= 0 && scratch_->ReadAt(0, pdf.data(), pdf.size(), &got) && got == pdf.size() && ok;
    Abandon();
    // A FIFO put at the name while the pages were drawn is refused too.
    ok = ok && IsWholePdf(pdf) && IsOutputFileName(target_) && Env::Default()->ReplaceFileContents(target_, pdf) &&
         HoldsPages(target_, pdf.size());
  }
  if (!ok) {
    if (printer_) RenewPdfEngine(*printer_);
    Tell(/*at_begin=*/false);
  }
  return ok;
}

void PrintSession::Abandon() {
  if (painter_.isActive()) painter_.end();
  if (!scratch_) return;
  RemoveScratch();
  scratch_.reset();
  printer_->setOutputFileName(PathToQString(target_));
}

void PrintSession::RemoveScratch() {
  if (scratch_name_.empty()) return;
  // Only the file this job made: a name another account took over in a
  // folder open to it stays as it is.
  struct stat made {}, named {};
  const int fd = scratch_ ? scratch_->ReadDescriptor() : -1;
  const bool ours = fd < 0 || (::fstat(fd, &made) == 0 && ::lstat(scratch_name_.c_str(), &named) == 0 &&
                               made.st_dev == named.st_dev && made.st_ino == named.st_ino);
  if (ours) Env::Default()->RemoveFile(scratch_name_);
  scratch_name_.clear();
}

void PrintSession::Tell(bool at_begin) const {
  std::string text;
  if (!target_.empty() || (printer_ && printer_->outputFormat() == QPrinter::PdfFormat)) {
    text = FormatMessageArgs(Text(res::kStrPrintFileFailed, "Impossibile scrivere il file di stampa %1."),
                             {target_.empty() ? std::string("?") : PathForText(target_)});
  } else if (printer_) {
    text = FormatMessageArgs(at_begin ? Text(res::kStrPrinterFailed, "La stampante %1 non ha potuto iniziare la stampa.")
                                      : Text(res::kStrPrinterEndFailed, "La stampante %1 non ha potuto completare la stampa."),
                             {FromQString(printer_->printerName())});
  } else {
    return;  // the caller's own device: it knows where its pages went
  }
  ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// The end of a file as Qt's PDF writer writes it:
//
//   xref\n0 N\n          the cross-reference table, at offset S
//   N lines of 20 bytes  "oooooooooo ggggg n \n", one per object
//   trailer\n<< ... >>\n
//   startxref\nS\n%%EOF\n
//
// S is the count of bytes the writer handed on before the table.
bool IsWholePdf(std::string_view pdf) {
  constexpr std::string_view kEnd = "%%EOF";
  size_t end = pdf.size();
  while (end > 0 && (pdf[end - 1] == '\n' || pdf[end - 1] == '\r')) --end;
  if (pdf.substr(0, 5) != "%PDF-" || end < kEnd.size() || pdf.substr(end - kEnd.size(), kEnd.size()) != kEnd)
    return false;
  const size_t startxref = pdf.rfind("startxref");
  if (startxref == std::string_view::npos) return false;
  // Reads the decimal number after `at` and blanks; npos when there is none.
  const auto number_at = [pdf](size_t* at) {
    while (*at < pdf.size() && (pdf[*at] == ' ' || pdf[*at] == '\r' || pdf[*at] == '\n')) ++*at;
    size_t value = 0;
    const size_t first = *at;
    for (; *at < pdf.size() && pdf[*at] >= '0' && pdf[*at] <= '9' && *at - first < 12; ++*at)
      value = value * 10 + static_cast<size_t>(pdf[*at] - '0');
    return *at == first ? std::string_view::npos : value;
  };
  size_t at = startxref + 9;
  const size_t table = number_at(&at);
  if (table == std::string_view::npos || table >= startxref || pdf.substr(table, 4) != "xref") return false;
  at = table + 4;
  if (number_at(&at) != 0) return false;
  const size_t entries = number_at(&at);
  if (entries == std::string_view::npos || entries == 0 || at >= startxref || pdf[at] != '\n') return false;
  const size_t trailer = at + 1 + entries * 20;
  return trailer < startxref && pdf.substr(trailer, 7) == "trailer";
}

void RunPrintPreview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& paint) {
  PrintPreview preview(printer, parent, paint);
  preview.exec();
}

}  // namespace tebin
