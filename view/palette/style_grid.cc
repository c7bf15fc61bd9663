#include "view/palette/style_grid.h"

#include <QFont>
#include <QPainter>

#include "tebin/gdi/device_context.h"
#include "tebin/ui/common_dialogs.h"
#include "view/palette/color_edit_dlg.h"

namespace tebin {

namespace {
constexpr char kSample[] = "AaBbCc";
}

CStyleGridWnd::CStyleGridWnd(QWidget* parent, int id) : Window(parent, id) {
  OnMessage(WM_COMMAND, [this](WPARAM wparam, LPARAM) -> LRESULT { return OnGridCommand(LoWord(wparam)) ? 0 : 1; });
}

void CStyleGridWnd::Select(int i) {
  if (i < 0 || i >= kCells) return;
  selected_ = i;
  update();
}

QRect CStyleGridWnd::CellRect(int i) const {
  const int w = width() / kColumns, h = height() / kRows;
  return QRect((i % kColumns) * w, (i / kColumns) * h, w, h);
}

int CStyleGridWnd::CellAt(QPoint p) const {
  const int w = width() / kColumns, h = height() / kRows;
  if (w <= 0 || h <= 0 || p.x() < 0 || p.y() < 0) return -1;
  const int column = p.x() / w, row = p.y() / h;
  if (column >= kColumns || row >= kRows) return -1;
  return row * kColumns + column;
}

bool CStyleGridWnd::OnGridCommand(int id) {
  StyleCell& c = cell(selected_);
  if (id == kCmdClearColour) {
    c.has_colour = false;
  } else if (id == kCmdClearFont) {
    c.has_font = false;
  } else {
    return false;
  }
  update();
  return true;
}

bool CStyleGridWnd::EditCellAt(QPoint p) {
  const int i = CellAt(p);
  if (i < 0) return false;
  Select(i);
  StyleCell& c = cell(i);
  const QRect r = CellRect(i);
  if (p.x() < r.left() + r.width() / 2) {
    CColorEditDlg dialog(c.fill_colour, this);
    if (dialog.DoModal() != IDOK) return false;
    c.fill_colour = dialog.colour();
    c.has_colour = true;
  } else {
    QFont font = gdi::LogFontToQFont(c.font);
    if (RunFontDialog(font, this) != IDOK) return false;
    c.font = gdi::QFontToLogFont(font);
    c.has_font = true;
  }
  update();
  return true;
}

QImage CStyleGridWnd::Render() const {
  QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.fill(palette().color(QPalette::Window));
  gdi::DeviceContext dc(&image);
  dc.SetBkMode(gdi::TRANSPARENT);
  for (int i = 0; i < kCells; ++i) {
    const QRect r = CellRect(i);
    const StyleCell& c = cell(i);
    const gdi::Rect frame{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    dc.FrameRect(frame, gdi::Brush::Solid(i == selected_ ? kSelectedFrame : gdi::RGB(0, 0, 0)));
    if (c.has_colour)
      dc.FillRect(gdi::Rect{r.left() + r.width() / 8, r.top() + r.height() / 4, r.left() + 3 * r.width() / 8,
                            r.top() + 3 * r.height() / 4},
                  gdi::Brush::Solid(c.fill_colour));
    if (c.has_font) {
      dc.SelectObject(gdi::Font(c.font));
      dc.SetTextColor(c.text_colour);
      const gdi::Size extent = dc.GetTextExtent(kSample);
      dc.IntersectClipRect(frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1);
      dc.TextOut(r.left() + r.width() / 2, r.top() + (r.height() - extent.cy) / 2, kSample);
      dc.SelectClipRgn(nullptr);
    }
  }
  dc.Flush();
  return image;
}

void CStyleGridWnd::OnPaint(QPainter& painter, const QRect&) { painter.drawImage(0, 0, Render()); }

void CStyleGridWnd::OnLButtonDown(uint32_t, QPoint point) { Select(CellAt(point)); }

void CStyleGridWnd::OnLButtonDblClk(uint32_t, QPoint point) { EditCellAt(point); }

}  // namespace tebin
