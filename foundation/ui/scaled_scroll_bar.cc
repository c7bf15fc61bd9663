#include "foundation/ui/scaled_scroll_bar.h"

namespace tebin {

CScaledScrollBar::CScaledScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
  setRange(0, 0);
  // The owner decides where the bar goes; dragging the thumb only reports.
  setTracking(false);
  setFocusPolicy(Qt::NoFocus);
}

int CScaledScrollBar::GetScrollPos() const { return value() * unit(); }

int CScaledScrollBar::SetScrollPos(int position, bool redraw) {
  const int previous = value() * unit();
  setValue(position / unit());
  setSliderPosition(value());
  if (redraw) update();
  return previous;
}

void CScaledScrollBar::GetScrollRange(int* minimum, int* maximum) const {
  *minimum = QScrollBar::minimum() * unit();
  *maximum = QScrollBar::maximum() * unit();
}

void CScaledScrollBar::SetScrollRange(int minimum, int maximum, bool redraw) {
  setRange(minimum / unit(), maximum / unit());
  if (minimum == 0 && maximum == 0) {
    if (!isHidden()) hide();
  } else if (isHidden()) {
    show();
  }
  if (redraw) update();
}

}  // namespace tebin
