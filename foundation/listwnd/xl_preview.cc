#include "foundation/listwnd/xl_preview.h"

#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

#include "foundation/listwnd/xlist_view.h"
#include "tebin/ui/dialog_texts.h"
#include "tebin/ui/qt_text.h"

namespace tebin {

CXLPreviewView::CXLPreviewView(CXListView* view, QPrinter* printer)
    : CXLPreviewView(view, printer, [view](QPrinter* p) { view->PrintTo(*p, true, true); }) {}

CXLPreviewView::CXLPreviewView(QWidget* parent, QPrinter* printer, std::function<void(QPrinter*)> paint)
    : QDialog(parent), preview_(new QPrintPreviewWidget(printer, this)) {
  setWindowTitle(ToQString(DialogText("Anteprima di stampa")));
  auto* bar = new QToolBar(this);
  bar->addAction(ToQString(DialogText("Stampa...")), this, [this] { PressPrint(); });
  bar->addSeparator();
  bar->addAction(ToQString(DialogText("Pagina successiva")), preview_,
                 [this] { preview_->setCurrentPage(preview_->currentPage() + 1); });
  bar->addAction(ToQString(DialogText("Pagina precedente")), preview_,
                 [this] { preview_->setCurrentPage(preview_->currentPage() - 1); });
  bar->addAction(ToQString(DialogText("Ingrandisci")), preview_, [this] { preview_->zoomIn(); });
  bar->addAction(ToQString(DialogText("Riduci")), preview_, [this] { preview_->zoomOut(); });
  bar->addSeparator();
  bar->addAction(ToQString(DialogText("Chiudi")), this, [this] { reject(); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar);
  layout->addWidget(preview_, 1);
  QObject::connect(preview_, &QPrintPreviewWidget::paintRequested, this,
                   [paint = std::move(paint)](QPrinter* p) { paint(p); });
  resize(800, 600);
}

void CXLPreviewView::PressPrint() {
  print_requested_ = true;
  accept();
}

}  // namespace tebin
