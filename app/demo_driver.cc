#include "app/demo_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>

#include "app/current_objects.h"
#include "app/doc_data.h"
#include "app/doc_route_topic.h"
#include "app/ktr_bars.h"
#include "app/main_frame.h"
#include "route/ui/report_frame.h"
#include "tebin/core/cp1252.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/dialog.h"
#include "tebin/ui/qt_text.h"
#include "netdb/ui/name_combos.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {

constexpr int kTickMs = 50;
constexpr int kMaxMoveTicks = 40;
constexpr int kWaitTicks = 10;
// Offsets of the itinerary window's maximise and close boxes from its right
// edge, and of both from its top edge.
constexpr int kMaximiseBoxRight = 32;
constexpr int kCloseBoxRight = 14;
constexpr int kBoxesTop = 10;
// Rows of the list where a typed name counts as found.
constexpr int kRowsLooked = 3;

void SendKey(QWidget* widget, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(widget, &release);
}

}  // namespace

PointerMove::PointerMove(QPoint from, QPoint to) : x_(from.x()), y_(from.y()), target_(to) {
  const int dx = to.x() - from.x(), dy = to.y() - from.y();
  const int distance = std::max(std::abs(dx), std::abs(dy));
  ticks_left_ = std::min(distance, kMaxMoveTicks);
  if (ticks_left_ > 0) {
    step_x_ = static_cast<double>(dx) / ticks_left_;
    step_y_ = static_cast<double>(dy) / ticks_left_;
  }
}

QPoint PointerMove::Step() {
  if (ticks_left_ <= 0) return target_;
  auto advance = [](double at, double step, int target) {
    const double next = at + step;
    return step >= 0 ? std::min(next, static_cast<double>(target)) : std::max(next, static_cast<double>(target));
  };
  x_ = advance(x_, step_x_, target_.x());
  y_ = advance(y_, step_y_, target_.y());
  if (--ticks_left_ == 0) return target_;
  return QPoint(static_cast<int>(std::lround(x_)), static_cast<int>(std::lround(y_)));
}

int PickNameIndex(int count, const std::function<int()>& random) {
  if (count <= 0) return -1;
  const int draws = count / 32767 + 1;
  int64_t sum = 0;
  for (int i = 0; i < draws; ++i) sum += random();
  return static_cast<int>(sum % count);
}

class CDemoDriver::EscapeWatch : public QObject {
 public:
  explicit EscapeWatch(CDemoDriver* driver) : driver_(driver) { qApp->installEventFilter(this); }
  ~EscapeWatch() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        driver_->active())
      QMetaObject::invokeMethod(qApp, [d = driver_] { d->Stop(); }, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
  }

 private:
  CDemoDriver* driver_;
};

CDemoDriver::CDemoDriver(CMainFrame* frame) : frame_(frame) {
  timer_.setInterval(kTickMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { OnTimer(); });
}

CDemoDriver::~CDemoDriver() { Stop(); }

bool CDemoDriver::CanMovePointer() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

void CDemoDriver::Start() {
  if (active_) return;
  active_ = true;
  step_ = 0;
  wait_ticks_ = 0;
  typing_ = false;
  move_ = PointerMove();
  pointer_ = QCursor::pos();
  escape_ = std::make_unique<EscapeWatch>(this);
  auto* caption = new Dialog(res::kDlgDemoDriver, frame_);
  if (caption->Create(frame_)) {
    caption->SetItemText(res::kCtlDemoDriverText, LoadResString(res::kStrPressEscape));
    if (QWidget* text = caption->Item(res::kCtlDemoDriverText))
      text->setStyleSheet(QStringLiteral("color: red; background: white;"));
    caption_ = caption;
  } else {
    delete caption;
  }
  timer_.start();
}

void CDemoDriver::Stop() {
  delete caption_.data();
  timer_.stop();
  active_ = false;
  typing_ = false;
  escape_.reset();
}

void CDemoDriver::OnTimer() {
  if (!active_) return;
  if (move_.active()) {
    pointer_ = move_.Step();
    if (CanMovePointer()) QCursor::setPos(pointer_);
    return;
  }
  if (typing_) {
    TypeNext();
    return;
  }
  if (wait_ticks_ > 0) {
    --wait_ticks_;
    return;
  }
  RunStep();
  wait_ticks_ = kWaitTicks;
}

void CDemoDriver::RunStep() {
  const int box = step_ < 5 ? kBoxFrom : kBoxTo;
  switch (step_) {
    case 0:
    case 5:
      if (QWidget* w = BoxWidget(box)) MoveTo(w, QPoint(w->width() / 3, w->height() / 2));
      break;
    case 1:
    case 6:
      // The box's drop button: its list opens.
      if (auto* combo = dynamic_cast<XComboBox*>(BoxWidget(box))) combo->DropDownList(false);
      break;
    case 2:
    case 7: StartTyping(box); break;
    case 3:
    case 4:
    case 8:
    case 9:
      if (step_ == 4 || step_ == 9) PressBox(box);
      break;
    case 10: frame_->SendCommand(res::kCmdAnalyse); break;
    case 11:
      if (QWidget* w = ItineraryWindow(); w && w->isVisible() && !w->isMaximized()) {
        MoveTo(w, QPoint(w->width() - kMaximiseBoxRight, kBoxesTop));
        w->showMaximized();
      }
      break;
    case 12:
      if (QWidget* w = ItineraryWindow(); w && w->isVisible()) {
        MoveTo(w, QPoint(w->width() - kCloseBoxRight, kBoxesTop));
        w->hide();
      }
      break;
    default: break;
  }
  step_ = step_ >= 12 ? 0 : step_ + 1;
}

void CDemoDriver::MoveTo(QWidget* widget, QPoint local) { move_ = PointerMove(pointer_, widget->mapToGlobal(local)); }

void CDemoDriver::StartTyping(int box) {
  auto* combo = dynamic_cast<XComboBox*>(BoxWidget(box));
  if (!combo) return;
  const int index = PickNameIndex(combo->GetCount(), [] { return std::rand() % 32768; });
  if (index < 0) return;
  combo->GetItemString(index, text_);
  // An empty name is drawn again on the next step.
  if (text_.empty()) return;
  combo->SetEditText({});
  typing_box_ = box;
  next_char_ = 0;
  typing_ = true;
}

void CDemoDriver::TypeNext() {
  auto* combo = dynamic_cast<XComboBox*>(BoxWidget(typing_box_));
  if (!combo || !combo->edit() || next_char_ >= text_.size()) {
    typing_ = false;
    return;
  }
  const QString ch = ToQString(text_.substr(next_char_++, 1));
  SendKey(combo->edit(), ch.isEmpty() ? 0 : ch.at(0).toUpper().unicode(), ch);
  const std::string typed = text_.substr(0, next_char_);
  const int found = combo->FindItem(-1, typed);
  if (found >= 0 && found - combo->GetTopIndex() < kRowsLooked) {
    combo->SetCurSel(found);
    typing_ = false;
  }
  if (next_char_ >= text_.size()) typing_ = false;
}

void CDemoDriver::PressBox(int box) {
  if (auto* combo = dynamic_cast<XComboBox*>(BoxWidget(box)); combo && combo->edit())
    SendKey(combo->edit(), Qt::Key_Return, QStringLiteral("\r"));
}

QWidget* CDemoDriver::BoxWidget(int box) const {
  CKTRToolBar* bar = frame_->toolbar();
  if (!bar) return nullptr;
  QWidget* w = bar->box(box);
  return w && w->isVisible() ? w : nullptr;
}

QWidget* CDemoDriver::ItineraryWindow() const {
  CDocData* data = GetCurrentDocData();
  return data && data->route() ? data->route()->itinerary_report() : nullptr;
}

}  // namespace tebin
