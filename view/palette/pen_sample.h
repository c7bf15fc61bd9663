// The pen sample: a small control that shows its pen as a line across its
// middle, from a quarter to three quarters of its width. It takes the focus
// on a click (a rectangle 2 pixels inside its edge shows it) and edits the
// pen's colour and width in the line style dialog (140) on a double click.
#pragma once

#include <QImage>

#include "tebin/gdi/objects.h"
#include "tebin/ui/window.h"

namespace tebin {

class CPenSample : public Window {
 public:
  explicit CPenSample(QWidget* parent = nullptr, int id = 0);

  void SetPen(const gdi::Pen& pen);
  const gdi::Pen& pen() const { return pen_; }

  // What the control shows at its size, with or without the focus frame.
  QImage Render(bool focus_frame) const;
  // The double click: the line style dialog on the pen's colour and width;
  // on OK the pen keeps its style and takes the new colour and width ("no
  // colour" leaves a pen that draws nothing). True when confirmed.
  bool EditPen();

 protected:
  void OnPaint(QPainter& painter, const QRect& dirty) override;
  void OnLButtonDown(uint32_t flags, QPoint point) override;
  void OnLButtonDblClk(uint32_t flags, QPoint point) override;
  void OnSetFocus() override { update(); }
  void OnKillFocus() override { update(); }

 private:
  gdi::Pen pen_;
};

}  // namespace tebin
