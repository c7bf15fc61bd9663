// Small helpers of the window tests: letting the event loop run what a close
// left for it, waiting on it for a condition, and reading the window menu as
// a person sees it.
#pragma once

#include <functional>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QStringList>

#include "app/main_frame.h"
#include "view/ui/kestrin_view.h"

namespace tebin::testing {

// Runs what the event loop holds, deferred deletes of closed frames too.
inline void Settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Runs the event loop until `done`, or false after `limit_ms`.
inline bool WaitFor(const std::function<bool()>& done, int limit_ms = 30000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > limit_ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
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

// Chooses entry `index` (from 0) of the window menu's list, as a click does.
inline bool ChooseFromWindowList(CMainFrame& frame, int index) {
  Menu* menu = frame.menu();
  QMenu* popup = menu ? menu->FindPopupWithCommand(ID_WINDOW_CASCADE) : nullptr;
  if (!popup) return false;
  Q_EMIT popup->aboutToShow();
  int at = 0;
  for (QAction* a : popup->actions()) {
    if (!a->property("tebin_window_entry").toBool() || a->isSeparator()) continue;
    if (at++ != index) continue;
    a->trigger();
    return true;
  }
  return false;
}

// What a map view's screen shows, and what a fresh drawing of the view
// shows: the two agree once every change of the map has reached the screen.
inline QImage ScreenOf(CKestrinView& view) { return view.BackingImage().convertToFormat(QImage::Format_RGB32); }
inline QImage FreshDrawingOf(CKestrinView& view) {
  return view.CaptureClientBitmap().convertToFormat(QImage::Format_RGB32);
}

}  // namespace tebin::testing
