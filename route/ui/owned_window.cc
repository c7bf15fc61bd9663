#include "route/ui/owned_window.h"

#include <QWidget>

namespace tebin {

void MakeOwnedWindow(QWidget* window, QWidget* owner) {
  if (window == nullptr || owner == nullptr) return;
  window->setParent(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                               Qt::WindowCloseButtonHint);
}

}  // namespace tebin
