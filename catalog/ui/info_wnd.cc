/*
 * Keeps text lines in memory and paints the rows that the scroll positions bring into view.
 * Loading appends lines and raises the stored maximum width; the line count and that width give
 * the scroll ranges. A scroll message becomes a clamped target, which is stored before the repaint
 * reads it back as the drawing offset. Both axes count in pixels.
 */
#include "catalog/ui/info_wnd.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdio>

#include "tebin/core/hooks.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/dialog_texts.h"

namespace tebin {

CInfoWnd::CInfoWnd(QWidget* owner) : Window(owner) {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(ToQString(DialogText("Informazioni")));
  setAttribute(Qt::WA_DeleteOnClose, false);
  ShowScrollBar(SB_HORZ, true);
  ShowScrollBar(SB_VERT, true);
}

CInfoWnd* CInfoWnd::CreateFrame(QWidget* owner) {
  auto* wnd = new CInfoWnd(owner);
  wnd->setGeometry(400, 200, 400, 250);
  wnd->hide();
  return wnd;
}

// The width must be reset with the lines, since LoadFile can raise it but not lower it.
void CInfoWnd::Clear() {
  lines_.clear();
  max_width_ = 0;
  SetScrollPos(SB_HORZ, 0);
  SetScrollPos(SB_VERT, 0);
  UpdateScrollRanges();
  Invalidate();
}

bool CInfoWnd::LoadFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  const QFontMetrics metrics(font());
  std::string line;
  // An int keeps EOF apart from a data byte of 0xFF.
  int c = 0;
  auto take_line = [&] {
    // Binary mode leaves the carriage return of a CR LF pair in the text, so it is cut here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The widest line sets how far the window scrolls sideways.
    max_width_ = std::max(max_width_, metrics.horizontalAdvance(ToQString(line)));
    lines_.push_back(std::move(line));
    // A moved-from string has unspecified content, so it is emptied before the next line is
    // collected.
    line.clear();
  };
  while ((c = std::fgetc(file)) != EOF) {
    if (c == '\n')
      take_line();
    else
      line.push_back(static_cast<char>(c));
  }
  // A last line without a newline still counts, while a final newline adds no empty line.
  if (!line.empty()) take_line();
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) ShowMessageBox("Errore di lettura su disco!", MB_OK | MB_ICONSTOP);
  UpdateScrollRanges();
  Invalidate();
  return true;
}

void CInfoWnd::UpdateScrollRanges() {
  const QRect client = ClientRect();
  // The cap keeps the height within a 32-bit int: 16 x 100000000 + 4 = 1600000004.
  const int count = static_cast<int>(std::min<size_t>(lines_.size(), 100000000));
  SetScrollRange(SB_HORZ, 0, std::max(0, max_width_ + 10 - client.width()));
  SetScrollRange(SB_VERT, 0, std::max(0, kLinePitch * count + 4 - client.height()));
}

void CInfoWnd::OnPaint(QPainter& painter, const QRect&) {
  painter.fillRect(ClientRect(), palette().base());
  const int x = -GetScrollPos(SB_HORZ);
  const int top = GetScrollPos(SB_VERT);
  const QFontMetrics metrics(painter.font());
  // With top at 40 the first row is 2 and its y is 32 - 40 = -8, so a partly hidden row is still
  // drawn.
  const int first = std::max(0, top / kLinePitch);
  const int height = ClientRect().height();
  for (size_t i = static_cast<size_t>(first); i < lines_.size(); ++i) {
    const int y = kLinePitch * static_cast<int>(i) - top;
    if (y > height) break;
    painter.drawText(x, y + metrics.ascent(), ToQString(lines_[i]));
  }
  UpdateScrollRanges();
}

// Paging up from 30 gives -10, which is clamped to 0. Codes without a case keep the position,
// clamped as well.
int CInfoWnd::VerticalTarget(int code, int thumb, int position, int range) {
  int target = position;
  switch (code) {
    case SB_LINEUP: target -= 20; break;
    case SB_LINEDOWN: target += 20; break;
    case SB_PAGEUP: target -= 40; break;
    case SB_PAGEDOWN: target += 40; break;
    case SB_TOP: target -= 100; break;
    case SB_BOTTOM: target += 100; break;
    case SB_THUMBPOSITION: target = thumb; break;
    default: break;
  }
  // std::clamp needs an upper bound no lower than the first, hence the max on the range.
  return std::clamp(target, 0, std::max(0, range));
}

int CInfoWnd::HorizontalTarget(int code, int thumb, int position, int range) {
  int target = position;
  switch (code) {
    case SB_LINERIGHT:
    case SB_PAGERIGHT:
    case SB_RIGHT: target += 100; break;
    case SB_LINELEFT:
    case SB_PAGELEFT:
    case SB_LEFT: target -= 100; break;
    case SB_THUMBPOSITION: target = thumb; break;
    default: break;
  }
  return std::clamp(target, 0, std::max(0, range));
}

void CInfoWnd::ScrollTo(int bar, int target) {
  if (target == GetScrollPos(bar)) return;
  SetScrollPos(bar, target);
  Invalidate();
}

void CInfoWnd::OnHScroll(int code, int position, QWidget*) {
  int minimum = 0, maximum = 0;
  GetScrollRange(SB_HORZ, &minimum, &maximum);
  ScrollTo(SB_HORZ, HorizontalTarget(code, position, GetScrollPos(SB_HORZ), maximum));
}

void CInfoWnd::OnVScroll(int code, int position, QWidget*) {
  int minimum = 0, maximum = 0;
  GetScrollRange(SB_VERT, &minimum, &maximum);
  ScrollTo(SB_VERT, VerticalTarget(code, position, GetScrollPos(SB_VERT), maximum));
}

void CInfoWnd::closeEvent(QCloseEvent* event) {
  // Ignoring the event stops Qt from closing the widget, so the lines stay loaded while it is
  // hidden.
  event->ignore();
  hide();
  if (QWidget* owner = parentWidget()) owner->activateWindow();
}

}  // namespace tebin
