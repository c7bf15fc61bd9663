// A vertical scroll bar whose position and range are set and read in units
// `Unit` times finer than it stores: a value is stored divided by Unit
// (integer division) and read back multiplied by it, so a value survives
// only in steps of Unit. Lists that must not lose a row keep their exact
// pixel offset beside the bar and use it only to show where they are.
#pragma once

#include <QScrollBar>

namespace tebin {

class CScaledScrollBar : public QScrollBar {
 public:
  explicit CScaledScrollBar(QWidget* parent = nullptr);

  int Unit = 10;

  // The stored position times Unit.
  int GetScrollPos() const;
  // Stores position / Unit; returns the previous position (times Unit).
  int SetScrollPos(int position, bool redraw = true);
  void GetScrollRange(int* minimum, int* maximum) const;
  // Stores both ends divided by Unit. A range of 0..0 hides the bar; any
  // other range shows it when hidden.
  void SetScrollRange(int minimum, int maximum, bool redraw = true);

 private:
  int unit() const { return Unit > 0 ? Unit : 1; }
};

}  // namespace tebin
