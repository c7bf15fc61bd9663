#include "tebin/ui/printing.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/dialog.h"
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

bool ChoosePdfFile(QPrinter& printer, QWidget* parent) {
  FileDialogRequest request;
  request.open = false;
  request.default_ext = "pdf";
  request.filter = "PDF (*.pdf)|*.pdf||";
  request.path = FromQString(printer.outputFileName());
  request.parent = parent;
  if (RunFileDialog(request) != IDOK || request.path.empty()) return false;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(ToQString(request.path));
  return true;
}

bool ChoosePrintTarget(PrintDialogRequest& request) {
  if (!request.printer) return false;
  // Qt's print dialog offers the PDF file too where the system has no printer.
  if (RunPrintDialog(request) != IDOK) return false;
  // The print dialog's "print to file" leaves a PDF printer without a file.
  if (request.printer->outputFormat() == QPrinter::PdfFormat && request.printer->outputFileName().isEmpty())
    return ChoosePdfFile(*request.printer, request.parent);
  return true;
}

bool BeginPrinting(QPainter& painter, QPrinter& printer) {
  if (painter.begin(&printer)) return true;
  std::string text;
  if (printer.outputFormat() == QPrinter::PdfFormat) {
    const QString file = printer.outputFileName();
    text = FormatMessageArgs(Text(res::kStrPrintFileFailed, "Impossibile scrivere il file di stampa %1."),
                             {FromQString(file.isEmpty() ? QStringLiteral("?") : QFileInfo(file).absoluteFilePath())});
  } else {
    text = FormatMessageArgs(Text(res::kStrPrinterFailed, "La stampante %1 non ha potuto iniziare la stampa."),
                             {FromQString(printer.printerName())});
  }
  ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

void RunPrintPreview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& paint) {
  PrintPreview preview(printer, parent, paint);
  preview.exec();
}

}  // namespace tebin
