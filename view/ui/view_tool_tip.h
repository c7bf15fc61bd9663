// One tool tip of a map view over its whole client area, whose text is
// asked for when it is about to show (the map tip, tool id 1; the
// measurer's distance, tool id 2). It shows after the mouse rests for the
// initial delay, follows the mouse with the text of each point, hides after
// the pop delay, and is not shown again by the move that follows a pop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QObject>
#include <QPoint>
#include <QTimer>

class QWidget;

namespace tebin {

class ViewToolTip : public QObject {
 public:
  static constexpr int kInitialDelay = 100;  // ms
  static constexpr int kPopDelay = 10000;    // ms
  // Longest text: the 80-byte notification buffer with its terminator.
  static constexpr size_t kMaxText = 79;

  using TextSource = std::function<std::string()>;
  ViewToolTip(QWidget* owner, TextSource source);

  void Activate(bool on);
  bool active() const { return active_; }
  bool shown() const { return shown_; }
  // The mouse moved to a client point of the owner.
  void RelayMouseMove(QPoint point);
  void Hide();
  // The text the tip would show now, cut to kMaxText.
  std::string Text() const;

 private:
  void Show();

  QWidget* owner_;
  TextSource source_;
  QTimer delay_;
  QPoint point_;
  bool active_ = true;
  bool shown_ = false;
  bool skip_next_move_ = false;
};

}  // namespace tebin
