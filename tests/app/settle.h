// Small helpers of the window tests: letting the event loop run what a close
// left for it, and reading the window menu as a person sees it.
#pragma once

#include <QApplication>
#include <QMenu>
#include <QStringList>

#include "app/main_frame.h"

namespace tebin::testing {

// Runs what the event loop holds, deferred deletes of closed frames too.
inline void Settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The entries the window menu (the pop-up holding "Sovrapponi") shows when
// it opens, the active window's marked " *".
inline QStringList WindowList(CMainFrame& frame) {
  Menu* menu = frame.menu();
  QMenu* popup = menu ? menu->FindPopupWithCommand(ID_WINDOW_CASCADE) : nullptr;
  if (!popup) return {};
  Q_EMIT popup->aboutToShow();
  QStringList entries;
  for (QAction* a : popup->actions())
    if (a->property("tebin_window_entry").toBool() && !a->isSeparator())
      entries << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
  return entries;
}

}  // namespace tebin::testing
