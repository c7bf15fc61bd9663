// CDemoDriver: a timer-driven script that works the program by itself. It
// moves the pointer to the route bar's "Da" box, types a random town into
// it, does the same for "A", asks for the itinerary ("Analizza"), maximises
// the itinerary window and hides it again, and starts over until Escape is
// pressed. Only its command starts it. Where the window system does not let
// a program move the pointer (Wayland, offscreen), the pointer steps are
// skipped and the rest of the script runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QPoint>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace tebin {

class CMainFrame;
class Dialog;

// A pointer move of the script: the larger of the horizontal and vertical
// distance d gives d ticks when it is 40 or less, else 40; each tick moves
// by the step and never past the target; the move ends within one pixel.
class PointerMove {
 public:
  PointerMove() = default;
  PointerMove(QPoint from, QPoint to);
  bool active() const { return ticks_left_ > 0; }
  int ticks_left() const { return ticks_left_; }
  // One tick: the new position.
  QPoint Step();

 private:
  double x_ = 0, y_ = 0, step_x_ = 0, step_y_ = 0;
  QPoint target_;
  int ticks_left_ = 0;
};

// The index of a random name among `count`: the sum of count / 32767 + 1
// random numbers (from `random`, 0..32767) taken modulo count; -1 for none.
int PickNameIndex(int count, const std::function<int()>& random);

class CDemoDriver {
 public:
  explicit CDemoDriver(CMainFrame* frame);
  ~CDemoDriver();
  CDemoDriver(const CDemoDriver&) = delete;
  CDemoDriver& operator=(const CDemoDriver&) = delete;

  void Start();
  // Deletes the caption window, stops the timer, clears the active flag.
  void Stop();
  bool active() const { return active_; }
  int step() const { return step_; }
  // One timer event (public for tests).
  void OnTimer();

  // False where the window system does not let a program move the pointer.
  static bool CanMovePointer();

 private:
  class EscapeWatch;

  void RunStep();
  void MoveTo(QWidget* widget, QPoint local);
  void StartTyping(int box);
  void TypeNext();
  void PressBox(int box);
  QWidget* BoxWidget(int box) const;
  QWidget* ItineraryWindow() const;

  CMainFrame* frame_;
  QTimer timer_;
  std::unique_ptr<EscapeWatch> escape_;
  QPointer<Dialog> caption_;
  bool active_ = false;
  int step_ = 0;
  int wait_ticks_ = 0;
  PointerMove move_;
  QPoint pointer_;
  // Typing state.
  bool typing_ = false;
  std::string text_;
  size_t next_char_ = 0;
  int typing_box_ = 0;
};

}  // namespace tebin
