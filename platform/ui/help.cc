/*
 * Opens help pages by number in one browser window that is reused while it stays open, and takes
 * pictures of the screen or of a single window. ShowHelpTopic works only from the number passed to
 * it; the stored help context is a separate value that callers set and read back. Screen capture
 * first asks the platform for the pixels and otherwise composes them from the program's own
 * windows.
 */
#include "tebin/ui/help.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/dialog.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/resources.h"

namespace tebin {
namespace {

uint32_t g_help_context = 0;
// Closing the window destroys it through WA_DeleteOnClose, and the QPointer then turns null by
// itself, so the next topic builds a new window instead of using a dead one.
QPointer<QTextBrowser> g_help_window;

}  // namespace

void SetHelpContext(uint32_t context) { g_help_context = context; }
uint32_t HelpContext() { return g_help_context; }

bool ShowHelpTopic(uint32_t context) {
  // The number itself is the file name: context 12 looks for "12" with .html or .htm.
  const std::string path = CurrentResources().FindFile("help", std::to_string(context), {".html", ".htm"});
  if (path.empty()) {
    std::string note = LoadResString(kIdsHelpMissing);
    if (note.empty()) note = "Guida non disponibile (argomento %1).";
    SetStatusText(FormatMessageArgs(note, {std::to_string(context)}));
    return false;
  }
  if (!g_help_window) {
    g_help_window = new QTextBrowser();
    g_help_window->setAttribute(Qt::WA_DeleteOnClose);
    g_help_window->setOpenExternalLinks(false);
    g_help_window->resize(520, 420);
  }
  g_help_window->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
  // Read after setSource, since the title comes from the page just loaded; a page without one gets
  // the general caption.
  g_help_window->setWindowTitle(g_help_window->documentTitle().isEmpty()
                                    ? ToQString(CurrentResources().DialogText("Guida"))
                                    : g_help_window->documentTitle());
  g_help_window->show();
  g_help_window->raise();
  return true;
}

QWidget* HelpWindow() { return g_help_window.data(); }

QRect ScreenRect() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 640, 480);
}

QImage CaptureScreenRect(const QRect& rect) {
  QImage image;
  if (QScreen* screen = QGuiApplication::primaryScreen())
    image = screen->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
  if (image.isNull() || image.size() != rect.size()) {
    // No compositor to ask (or a partial answer): draw the program's own
    // top-level windows where they are.
    QImage composed(rect.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so areas that no window covers need this fill.
    composed.fill(Qt::black);
    QPainter painter(&composed);
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      const QRect g = w->frameGeometry();
      if (!g.intersects(rect)) continue;
      // Shifts screen coordinates to image coordinates: with rect starting at (100, 50), a window
      // at (300, 200) is drawn at (200, 150).
      painter.drawPixmap(g.topLeft() - rect.topLeft(), w->grab());
    }
    image = composed;
  }
  return image;
}

QImage CaptureWindow(QWidget* window) { return window ? window->grab().toImage() : QImage(); }

}  // namespace tebin
