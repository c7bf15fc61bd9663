/*
 * Shows a text at the mouse through QToolTip, taking it from a callback. While no tip is up, a
 * move restarts the single-shot delay, whose timeout shows the tip; once it is up, each move
 * refreshes it at once. An empty text hides the tip.
 */
#include "view/ui/view_tool_tip.h"

#include <QToolTip>
#include <QWidget>

#include "tebin/ui/qt_text.h"

namespace tebin {

ViewToolTip::ViewToolTip(QWidget* owner, TextSource source) : QObject(owner), owner_(owner), source_(std::move(source)) {
  delay_.setSingleShot(true);
  delay_.setInterval(kInitialDelay);
  connect(&delay_, &QTimer::timeout, this, [this] { Show(); });
}

void ViewToolTip::Activate(bool on) {
  active_ = on;
  if (!on) Hide();
}

// A missing callback counts as an empty text.
std::string ViewToolTip::Text() const {
  std::string text = source_ ? source_() : std::string();
  if (text.size() > kMaxText) text.resize(kMaxText);
  return text;
}

void ViewToolTip::RelayMouseMove(QPoint point) {
  if (!active_) return;
  point_ = point;
  if (shown_) {
    Show();  // the tip follows the mouse with the text of this point
    return;
  }
  if (skip_next_move_) {
    skip_next_move_ = false;
    return;
  }
  delay_.start();
}

void ViewToolTip::Show() {
  if (!active_ || !owner_->isVisible()) return;
  const std::string text = Text();
  if (text.empty()) {
    Hide();
    return;
  }
  QToolTip::showText(owner_->mapToGlobal(point_), ToQString(text), owner_, QRect(), kPopDelay);
  shown_ = true;
}

void ViewToolTip::Hide() {
  delay_.stop();
  if (shown_) {
    QToolTip::hideText();
    // Set only when a tip was really up; cancelling a pending delay does not swallow the next
    // move.
    skip_next_move_ = true;
  }
  shown_ = false;
}

}  // namespace tebin
