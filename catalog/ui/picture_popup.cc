/*
 * Covers the screen with a hatched ground, has the host draw the picture over it, and closes on a
 * key or left click.
 */
#include "catalog/ui/picture_popup.h"

#include <QBrush>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "catalog/ui/catalog_ui_host.h"

namespace tebin {

CPicturePopup::CPicturePopup(CatalogUiHost* host, const std::string& path, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), host_(host), path_(path) {
  // Closing deletes the object, so it must be created with new, and the pointer from Show must not
  // be used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setCursor(Qt::ArrowCursor);
  setFocusPolicy(Qt::StrongFocus);
}

CPicturePopup* CPicturePopup::Show(CatalogUiHost* host, const std::string& path, QWidget* owner) {
  auto* popup = new CPicturePopup(host, path, owner);
  popup->showMaximized();
  popup->activateWindow();
  popup->setFocus();
  return popup;
}

void CPicturePopup::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The hatch brush paints just its lines, so the solid fill must come first.
  painter.fillRect(rect(), palette().window());
  painter.fillRect(rect(), QBrush(Qt::black, Qt::BDiagPattern));
  if (host_ != nullptr) host_->DrawPicture(&painter, rect(), path_, false);
}

void CPicturePopup::keyPressEvent(QKeyEvent*) { close(); }

void CPicturePopup::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) close();
}

}  // namespace tebin
