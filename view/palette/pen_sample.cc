#include "view/palette/pen_sample.h"

#include <QPainter>

#include "foundation/listwnd/style_dialogs.h"
#include "tebin/gdi/device_context.h"

namespace tebin {

namespace {
constexpr int kFocusInset = 2;
}

CPenSample::CPenSample(QWidget* parent, int id) : Window(parent, id) { setFocusPolicy(Qt::ClickFocus); }

void CPenSample::SetPen(const gdi::Pen& pen) {
  pen_ = pen;
  update();
}

QImage CPenSample::Render(bool focus_frame) const {
  QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.fill(palette().color(QPalette::Window));
  const int w = image.width(), h = image.height();
  gdi::DeviceContext dc(&image);
  dc.SelectObject(pen_);
  dc.MoveTo(w / 4, h / 2);
  dc.LineTo(3 * w / 4, h / 2);
  if (focus_frame) {
    dc.SelectObject(gdi::Pen(gdi::PS_SOLID, 1, gdi::RGB(0, 0, 0)));
    dc.SelectObject(gdi::Brush::Null());
    dc.Rectangle(kFocusInset, kFocusInset, w - kFocusInset, h - kFocusInset);
  }
  dc.Flush();
  return image;
}

void CPenSample::OnPaint(QPainter& painter, const QRect&) { painter.drawImage(0, 0, Render(hasFocus())); }

void CPenSample::OnLButtonDown(uint32_t, QPoint) { setFocus(Qt::MouseFocusReason); }

void CPenSample::OnLButtonDblClk(uint32_t, QPoint) { EditPen(); }

bool CPenSample::EditPen() {
  CLineStyleDlg dialog(this);
  dialog.color = pen_.color();
  dialog.width = pen_.IsNull() ? -1 : pen_.width();
  if (dialog.DoModal() != IDOK) return false;
  // "No colour" (-1) is a pen that draws nothing: a negative width is no
  // width a line can be drawn with.
  SetPen(dialog.width < 0 ? gdi::Pen(gdi::PS_NULL, 0, dialog.color)
                          : gdi::Pen(pen_.IsNull() ? gdi::PS_SOLID : pen_.GetLogPen().style, dialog.width, dialog.color));
  return true;
}

}  // namespace tebin
