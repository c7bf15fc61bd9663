/*
 * Turns Qt events into numbered messages and runs them through WindowProc, where a registered
 * handler takes the place of the virtual one. Window::event() offers each event to TranslateEvent
 * first, which packs points, flags and keys into WPARAM/LPARAM; WindowProc unpacks them for the
 * handlers. Window adds painting from an optional backing image and scroll bars of its own, and
 * both change the client area the other relies on. Two depth counters tell whether a paint or a
 * drawing pass is running; tasks that come due meanwhile are parked until both are zero. Counters,
 * parked list and hook are globals without locks, so they belong to the GUI thread.
 */
#include "tebin/ui/window.h"

#include <utility>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimerEvent>
#include <QWheelEvent>

#include "tebin/core/cp1252.h"
#include "tebin/ui/controls.h"
#include "tebin/ui/drawing_pass.h"

namespace tebin {
namespace {

// Qt hands out the number at start-up, so it is not a compile-time constant and cannot be a case
// label in TranslateEvent.
const QEvent::Type kPostedMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedMessage : public QEvent {
 public:
  PostedMessage(uint32_t m, WPARAM w, LPARAM l) : QEvent(kPostedMessageEvent), message(m), wparam(w), lparam(l) {}
  PostedMessage* clone() const override { return new PostedMessage(*this); }
  uint32_t message;
  WPARAM wparam;
  LPARAM lparam;
};

std::function<void(QWidget*)>& CtrlDoubleClickHook() {
  static std::function<void(QWidget*)> hook;
  return hook;
}

// A count rather than a flag: painting one window may make another paint at once, and only the
// outermost return may end the paint.
int g_paint_depth = 0;

uint32_t FlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  uint32_t flags = 0;
  if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
  if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}

// Relies on the button messages being numbered down, up, double click in a row: a right release
// gives WM_RBUTTONDOWN + 1, which is WM_RBUTTONUP. A move ignores the base.
uint32_t MouseMessage(QEvent::Type type, Qt::MouseButton button) {
  const int base = button == Qt::RightButton ? WM_RBUTTONDOWN : button == Qt::MiddleButton ? WM_MBUTTONDOWN
                                                                                            : WM_LBUTTONDOWN;
  switch (type) {
    case QEvent::MouseButtonPress: return base;
    case QEvent::MouseButtonRelease: return base + 1;
    case QEvent::MouseButtonDblClick: return base + 2;
    default: return WM_MOUSEMOVE;
  }
}

}  // namespace

// ---- MessageTarget ----

MessageTarget::MessageTarget(QWidget* self) : self_(self) {}

// self_ must still be a live widget here. Window lists QWidget before MessageTarget, and bases are
// destroyed in reverse order, so this runs first; swapping the two would break it.
MessageTarget::~MessageTarget() {
  if (QWidget::mouseGrabber() == self_) self_->releaseMouse();
}

// Qt owns the event from here on and deletes it after delivery, or with the window if that goes
// first. TranslateEvent unpacks it into WindowProc.
void MessageTarget::PostMessage(uint32_t message, WPARAM wparam, LPARAM lparam) {
  QCoreApplication::postEvent(self_, new PostedMessage(message, wparam, lparam));
}

LRESULT MessageTarget::WindowProc(uint32_t message, WPARAM wparam, LPARAM lparam) {
  auto it = handlers_.find(message);
  // The handler's result is final: the virtual handler does not run as well. A handler must not
  // register a new one for its own message while it runs, as that would overwrite the function
  // being executed.
  if (it != handlers_.end()) return it->second(wparam, lparam);
  // Decoded ahead for every message, but it means something only in the mouse cases; elsewhere
  // lparam holds other data.
  const QPoint point(XOfLParam(lparam), YOfLParam(lparam));
  const uint32_t flags = LoWord(wparam);
  switch (message) {
    case WM_MOUSEMOVE: OnMouseMove(flags, point); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(flags, point); return 0;
    case WM_LBUTTONUP: OnLButtonUp(flags, point); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(flags, point); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(flags, point); return 0;
    case WM_RBUTTONUP: OnRButtonUp(flags, point); return 0;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(flags, point); return 0;
    // The delta is signed: -120 travels as 65416 in the high word, and the int16_t cast brings it
    // back.
    case WM_MOUSEWHEEL: OnMouseWheel(flags, static_cast<int16_t>(HiWord(wparam)), point); return 0;
    case WM_KEYDOWN: return OnKeyDown(static_cast<int>(wparam), LoWord(lparam), HiWord(lparam)) ? 1 : 0;
    case WM_KEYUP: return OnKeyUp(static_cast<int>(wparam), LoWord(lparam), HiWord(lparam)) ? 1 : 0;
    case WM_CHAR: return OnChar(static_cast<char>(wparam), LoWord(lparam)) ? 1 : 0;
    case WM_TIMER: OnTimer(static_cast<uint32_t>(wparam)); return 0;
    case WM_SIZE: OnSize(static_cast<int>(wparam), LoWord(lparam), HiWord(lparam)); return 0;
    case WM_HSCROLL:
      // ScrollPositionOf reads 32 bits, so position 70000 arrives whole; a 16-bit HiWord would
      // give 4464.
      OnHScroll(LoWord(wparam), ScrollPositionOf(wparam), reinterpret_cast<QWidget*>(lparam));
      return 0;
    case WM_VSCROLL:
      OnVScroll(LoWord(wparam), ScrollPositionOf(wparam), reinterpret_cast<QWidget*>(lparam));
      return 0;
    case WM_SETFOCUS: OnSetFocus(); return 0;
    case WM_KILLFOCUS: OnKillFocus(); return 0;
    case WM_COMMAND: return OnControlNotify(LoWord(wparam), static_cast<int16_t>(HiWord(wparam))) ? 1 : 0;
    default: return DefWindowProc(message, wparam, lparam);
  }
}

LRESULT MessageTarget::DefWindowProc(uint32_t message, WPARAM, LPARAM) {
  if (message == WM_CLOSE) self_->close();
  return 0;
}

// The old timer is stopped first, so one id never has two Qt timers running. A period of 0 becomes
// 1 ms, because a Qt timer of 0 fires whenever the event loop is idle. When Qt refuses the timer
// the id is left without one.
uint32_t MessageTarget::SetTimer(uint32_t id, uint32_t milliseconds) {
  KillTimer(id);
  const int qt_id = self_->startTimer(static_cast<int>(std::max<uint32_t>(milliseconds, 1)));
  if (qt_id == 0) return 0;
  timers_[id] = qt_id;
  timer_ids_[qt_id] = id;
  return id;
}

// The two maps mirror each other and must change together. The reverse entry goes first, because
// its key is read through `it`, which the last erase invalidates.
bool MessageTarget::KillTimer(uint32_t id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  self_->killTimer(it->second);
  timer_ids_.erase(it->second);
  timers_.erase(it);
  return true;
}

void MessageTarget::SetCapture() { self_->grabMouse(); }
// Lets go only of this window's own grab, so a late call cannot take the mouse from another
// window.
void MessageTarget::ReleaseCapture() {
  if (QWidget::mouseGrabber() == self_) self_->releaseMouse();
}
bool MessageTarget::HasCapture() const { return QWidget::mouseGrabber() == self_; }

int MessageTarget::control_id() const { return ControlId(self_); }
void MessageTarget::set_control_id(int id) { SetControlId(self_, id); }

void MessageTarget::OnCaptureRequest() { RunCtrlDoubleClickHook(self_); }

// True ends the event in Window::event(); false lets QWidget handle it as well.
bool MessageTarget::TranslateEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Timer: {
      auto it = timer_ids_.find(static_cast<QTimerEvent*>(event)->timerId());
      // A timer that SetTimer did not start, such as one of Qt's own, is left to QWidget.
      if (it == timer_ids_.end()) return false;
      WindowProc(WM_TIMER, it->second, 0);
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(event);
      // The button of a release is no longer held; the message's flags then
      // carry only what remains pressed, as the program expects.
      const uint32_t flags = FlagsOf(me->buttons(), me->modifiers());
      const uint32_t message = MouseMessage(event->type(), me->button());
      // Qt offers a mouse event to the parent widget unless it is both accepted and reported as
      // handled, hence this call and the `return true` below.
      me->accept();
      // The capture request bypasses WindowProc, so neither a handler registered for
      // WM_LBUTTONDBLCLK nor OnLButtonDblClk sees a double click made with Ctrl.
      if (message == WM_LBUTTONDBLCLK && (flags & MK_CONTROL)) {
        OnCaptureRequest();
        return true;
      }
      const QPoint p = me->position().toPoint();
      WindowProc(message, flags, MakeLParam(p.x(), p.y()));
      return true;
    }
    case QEvent::Wheel: {
      auto* we = static_cast<QWheelEvent*>(event);
      // The point is relative to this widget, unlike WM_MOUSEWHEEL on Windows, which carries
      // screen coordinates. Only the vertical turn is passed on.
      const QPoint p = we->position().toPoint();
      WindowProc(WM_MOUSEWHEEL, MakeWParam(static_cast<int>(FlagsOf(we->buttons(), we->modifiers())),
                                           we->angleDelta().y()),
                 MakeLParam(p.x(), p.y()));
      we->accept();
      return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* ke = static_cast<QKeyEvent*>(event);
      const int vk = VirtualKeyOf(ke);
      // The repeat value is a marker, not a count: 1 for a first press, 2 for any auto-repeat. The
      // key flags in the high word stay 0.
      const LPARAM lp = MakeLParam(ke->isAutoRepeat() ? 2 : 1, 0);
      bool used = false;
      if (event->type() == QEvent::KeyPress) {
        if (vk != 0) used = WindowProc(WM_KEYDOWN, static_cast<WPARAM>(vk), lp) != 0;
        // Characters follow only when WM_KEYDOWN was not used, so a key taken as a command does
        // not also type. A key without a VK_* code comes straight here.
        if (!used) {
          for (QChar c : ke->text()) {
            // Control characters other than backspace, return and tab are dropped: Ctrl+C, whose
            // text is 0x03, sends no WM_CHAR.
            if (c.unicode() < 0x20 && c.unicode() != '\b' && c.unicode() != '\r' && c.unicode() != '\t') continue;
            // The call stands before `|| used`, so every character is sent even after an earlier
            // one was used.
            used = WindowProc(WM_CHAR, UnicodeToCp1252(c.unicode()), lp) != 0 || used;
          }
        }
      } else if (vk != 0) {
        used = WindowProc(WM_KEYUP, static_cast<WPARAM>(vk), lp) != 0;
      }
      // An unused key returns false and goes on to QWidget's own key handling, which can pass it
      // to the parent.
      if (used) ke->accept();
      return used;
    }
    // Focus changes are reported but never consumed, so QWidget still does its own focus work.
    case QEvent::FocusIn: WindowProc(WM_SETFOCUS, 0, 0); return false;
    case QEvent::FocusOut: WindowProc(WM_KILLFOCUS, 0, 0); return false;
    default:
      if (event->type() == kPostedMessageEvent) {
        auto* pm = static_cast<PostedMessage*>(event);
        WindowProc(pm->message, pm->wparam, pm->lparam);
        return true;
      }
      break;
  }
  return false;
}

// Reports the whole widget, its own scroll bars included; handlers that draw should ask
// ClientRect(). Only a top-level window can report minimized or maximized.
void MessageTarget::SendSizeMessage() {
  int type = SIZE_RESTORED;
  if (self_->isWindow() && self_->isMinimized()) type = SIZE_MINIMIZED;
  else if (self_->isWindow() && self_->isMaximized()) type = SIZE_MAXIMIZED;
  WindowProc(WM_SIZE, static_cast<WPARAM>(type), MakeLParam(self_->width(), self_->height()));
}

void MessageTarget::ConnectScrollControl(QAbstractSlider* control, bool horizontal, bool own) {
  const bool is_scroll_bar = qobject_cast<QScrollBar*>(control) != nullptr;
  const uint32_t message = horizontal ? WM_HSCROLL : WM_VSCROLL;
  // Converted to QWidget* before it becomes a number, because WindowProc casts the number back to
  // exactly that type.
  const LPARAM lp = own ? 0 : reinterpret_cast<LPARAM>(static_cast<QWidget*>(control));
  // self_ is the context object, so Qt drops the connection when the window is destroyed.
  QObject::connect(control, &QAbstractSlider::actionTriggered, self_, [=, this](int action) {
    int code;
    switch (action) {
      // Both directions use the vertical names; SB_LINERIGHT and SB_PAGERIGHT have the same values
      // as SB_LINEDOWN and SB_PAGEDOWN.
      case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
      case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
      case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
      case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
      case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
      case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
      case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
      default: return;
    }
    // Qt emits actionTriggered with sliderPosition already moved but value still old. With value
    // 10 and a step of 1, the message carries 11.
    const int position = control->sliderPosition();
    if (is_scroll_bar) {
      if (code == SB_THUMBTRACK && !control->isSliderDown()) {
        // Qt's own catch-up after a release: the program has placed the bar.
        control->setSliderPosition(control->value());
        return;
      }
      // Putting the position back to value cancels Qt's own move, so the bar waits for the
      // program. A thumb being dragged is left alone to follow the mouse, and track bars move as
      // Qt moves them.
      if (code != SB_THUMBTRACK) control->setSliderPosition(control->value());
    }
    WindowProc(message, ScrollWParam(code, position), lp);
  });
  // Qt emits this before it brings value up to the thumb, so sliderPosition still holds where the
  // user let go. SB_ENDSCROLL comes last, as the end of the gesture.
  QObject::connect(control, &QAbstractSlider::sliderReleased, self_, [=, this] {
    WindowProc(message, ScrollWParam(SB_THUMBPOSITION, control->sliderPosition()), lp);
    WindowProc(message, ScrollWParam(SB_ENDSCROLL, 0), lp);
  });
}

// ---- free functions ----

MessageTarget* AsMessageTarget(QWidget* widget) { return dynamic_cast<MessageTarget*>(widget); }

// A null target, or a widget that is no MessageTarget, gives 0, the same as a handler that
// returned 0.
LRESULT SendMessage(QWidget* target, uint32_t message, WPARAM wparam, LPARAM lparam) {
  MessageTarget* t = AsMessageTarget(target);
  return t ? t->SendMessage(message, wparam, lparam) : 0;
}

bool PostMessage(QWidget* target, uint32_t message, WPARAM wparam, LPARAM lparam) {
  MessageTarget* t = AsMessageTarget(target);
  if (!t) return false;
  t->PostMessage(message, wparam, lparam);
  return true;
}

uint32_t CurrentKeyFlags() {
  // Modifiers are asked from the system now; mouse buttons are those Qt knows from the events it
  // has handled.
  return FlagsOf(QGuiApplication::mouseButtons(), QGuiApplication::queryKeyboardModifiers());
}

int VirtualKeyOf(const QKeyEvent* event) {
  const int key = event->key();
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  // Letters and digits have the same numbers in Qt and as VK_* codes (A is 0x41), so they pass
  // unchanged. Keypad digits are shifted: keypad 7 gives VK_NUMPAD0 + 7.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    // Qt reports Shift+Tab as Key_Backtab; both become VK_TAB, and the Shift state has to be read
    // separately.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    // The slash of the main keyboard has no code here: it sends no WM_KEYDOWN and arrives only as
    // WM_CHAR.
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : 0;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    default: return 0;
  }
}

void SetCtrlDoubleClickHook(std::function<void(QWidget*)> hook) { CtrlDoubleClickHook() = std::move(hook); }

void RunCtrlDoubleClickHook(QWidget* window) {
  if (CtrlDoubleClickHook()) CtrlDoubleClickHook()(window);
}

bool InsidePaint() { return g_paint_depth > 0; }

namespace {

// Open DrawingPassScope objects, counted apart from paints so that InsidePaint() stays false
// during a pass outside paintEvent.
int g_pass_depth = 0;

// Work that came due while a pass ran, kept for the pass's end.
std::vector<std::pair<QPointer<QObject>, std::function<void()>>>& Parked() {
  static std::vector<std::pair<QPointer<QObject>, std::function<void()>>> parked;
  return parked;
}

// The task never runs inside this call. It is queued, and if the event loop delivers it while
// drawing is still going on, it is parked instead. The QPointer turns null when the context dies,
// and the task is then dropped.
void PostAfterDrawing(QObject* context, std::function<void()> task) {
  QMetaObject::invokeMethod(
      context,
      [guard = QPointer<QObject>(context), task = std::move(task)]() mutable {
        if (!guard) return;
        if (InsideDrawing()) Parked().emplace_back(guard, std::move(task));
        else task();
      },
      Qt::QueuedConnection);
}

void ReleaseParked() {
  if (InsideDrawing() || Parked().empty()) return;
  // Taken out of the shared list before the loop. The tasks are queued again rather than run,
  // since the caller is still inside paintEvent or a destructor; one that meets a new pass is
  // parked again.
  auto parked = std::move(Parked());
  Parked().clear();
  for (auto& [context, task] : parked)
    if (context) PostAfterDrawing(context, std::move(task));
}

}  // namespace

DrawingPassScope::DrawingPassScope() { ++g_pass_depth; }
DrawingPassScope::~DrawingPassScope() {
  // Must come before ReleaseParked(), which does nothing while either depth is above zero.
  --g_pass_depth;
  ReleaseParked();
}

bool InsideDrawing() { return g_paint_depth > 0 || g_pass_depth > 0; }

void RunAfterDrawing(QObject* context, std::function<void()> task) {
  // A task without a context is dropped.
  if (context) PostAfterDrawing(context, std::move(task));
}

QEvent::Type PostedMessageEventType() { return kPostedMessageEvent; }

// ---- Window ----

Window::Window(QWidget* parent, int id) : QWidget(parent), MessageTarget(this) {
  if (id != 0) SetControlId(this, id);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking Qt reports moves only while a button is held, and OnMouseMove would miss
  // plain hovering.
  setMouseTracking(true);
}

Window::~Window() = default;

// With a width of 800 and a vertical bar of 16, the right edge goes from 799 to 783, leaving 784
// pixels. isHidden() is asked rather than isVisible(), so a bar counts even before the window
// itself is shown.
QRect Window::ClientRect() const {
  QRect r = rect();
  if (vbar_ && !vbar_->isHidden()) r.setRight(r.right() - vbar_->width());
  if (hbar_ && !hbar_->isHidden()) r.setBottom(r.bottom() - hbar_->height());
  return r;
}

void Window::EnableBackingImage(bool enable, QImage::Format format) {
  backing_enabled_ = enable;
  if (!enable) {
    backing_ = QImage();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    return;
  }
  // Qt no longer clears the background before a paint, so the paint has to cover the whole client
  // area.
  setAttribute(Qt::WA_OpaquePaintEvent, true);
  // A painter may be drawing into the image (a pass that polls Escape lets
  // a resize through): the new size is taken on the next access instead.
  if (backing_.paintingActive()) return;
  // At least 1x1: an empty QImage is null and no painter can open on it.
  const QSize size = ClientRect().size().expandedTo(QSize(1, 1));
  // Calling again with the same size and format costs nothing and keeps the drawing. Otherwise a
  // white image takes over the old content from the top-left corner: growing adds white, shrinking
  // crops.
  if (backing_.size() != size || backing_.format() != format) {
    QImage image(size, format);
    image.fill(Qt::white);
    if (!backing_.isNull()) {
      QPainter p(&image);
      p.drawImage(0, 0, backing_);
    }
    backing_ = std::move(image);
  }
}

QImage& Window::BackingImage() {
  // A hidden window gets its resize event only when shown; follow the size now.
  if (backing_enabled_ && !backing_.paintingActive() && backing_.size() != ClientRect().size().expandedTo(QSize(1, 1)))
    EnableBackingImage(true, backing_.isNull() ? QImage::Format_RGB32 : backing_.format());
  return backing_;
}

void Window::OnPaint(QPainter& painter, const QRect& dirty) {
  // Source and target are the same rectangle, so pixels are copied one to one without scaling.
  if (backing_enabled_ && !backing_.isNull()) painter.drawImage(dirty, backing_, dirty);
}

bool Window::event(QEvent* event) {
  if (TranslateEvent(event)) return true;
  return QWidget::event(event);
}

void Window::mousePressEvent(QMouseEvent* event) { QWidget::mousePressEvent(event); }
void Window::mouseReleaseEvent(QMouseEvent* event) { QWidget::mouseReleaseEvent(event); }
void Window::mouseDoubleClickEvent(QMouseEvent* event) { QWidget::mouseDoubleClickEvent(event); }
void Window::mouseMoveEvent(QMouseEvent* event) { QWidget::mouseMoveEvent(event); }
void Window::wheelEvent(QWheelEvent* event) { QWidget::wheelEvent(event); }

void Window::UpdateWindow() {
  if (pending_.isEmpty()) {
    repaint();
    return;
  }
  // Emptied before the repaint, so that a request made while painting is kept for the next one.
  const QRegion region = std::exchange(pending_, QRegion());
  repaint(region);
}

void Window::paintEvent(QPaintEvent* event) {
  // Subtracted before OnPaint runs, so an Invalidate made inside it stays pending.
  pending_ -= event->region();
  ++g_paint_depth;
  {
    QPainter painter(this);
    // An opaque window paints every pixel itself, the corner between its
    // two scroll bars too: else it shows whatever was there before.
    if (hbar_ && !hbar_->isHidden() && vbar_ && !vbar_->isHidden())
      painter.fillRect(QRect(vbar_->x(), hbar_->y(), vbar_->width(), hbar_->height()), palette().window());
    // Set after the corner is filled, because the corner lies outside the client rectangle and
    // would be clipped away.
    painter.setClipRect(ClientRect());
    OnPaint(painter, event->rect() & ClientRect());
  }
  // The block above has already closed the painter, so nothing is drawing on this window when the
  // depth falls and parked tasks are queued.
  --g_paint_depth;
  ReleaseParked();
}

void Window::resizeEvent(QResizeEvent*) {
  // The bars come first because the client size depends on them, then the image takes that size,
  // and WM_SIZE goes last so that OnSize finds both up to date.
  LayoutScrollBars();
  if (backing_enabled_) EnableBackingImage(true, backing_.isNull() ? QImage::Format_RGB32 : backing_.format());
  SendSizeMessage();
}

// Bars are made on first use, hidden and with an empty range. Without tracking, value stays put
// while the thumb is dragged; without focus, a click on the bar leaves the keyboard with the
// window.
QScrollBar* Window::EnsureScrollBar(int bar) {
  QScrollBar*& b = bar == SB_HORZ ? hbar_ : vbar_;
  if (!b) {
    b = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, this);
    b->setRange(0, 0);
    b->setTracking(false);
    b->hide();
    b->setFocusPolicy(Qt::NoFocus);
    ConnectScrollControl(b, bar == SB_HORZ, true);
  }
  return b;
}

void Window::LayoutScrollBars() {
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const bool h = hbar_ && !hbar_->isHidden();
  const bool v = vbar_ && !vbar_->isHidden();
  // Each bar stops short of the other. At 400x300 with an extent of 16, the vertical bar is at x
  // 384 and 284 high, the horizontal one at y 284 and 384 wide.
  if (v) vbar_->setGeometry(width() - extent, 0, extent, height() - (h ? extent : 0));
  if (h) hbar_->setGeometry(0, height() - extent, width() - (v ? extent : 0), extent);
  if (backing_enabled_) EnableBackingImage(true, backing_.format());
}

void Window::ShowScrollBar(int bar, bool show) {
  QScrollBar* b = EnsureScrollBar(bar);
  // Leaves early when nothing changes, which spares a layout and a possible new backing image.
  if (b->isHidden() == !show) return;
  b->setVisible(show);
  LayoutScrollBars();
}

// Showing or hiding the bar changes the client area and may replace the backing image, so set
// ranges before opening a painter on it.
void Window::SetScrollRange(int bar, int minimum, int maximum, bool redraw) {
  QScrollBar* b = EnsureScrollBar(bar);
  // The map view sets its bars at every drawing pass: an unchanged bar is
  // not painted again (Qt paints one whose range moves).
  const bool changed = b->minimum() != minimum || b->maximum() != maximum;
  b->setRange(minimum, maximum);
  // A window's own bar shows only while it has somewhere to go.
  ShowScrollBar(bar, maximum > minimum);
  if (redraw && changed) b->update();
}

int Window::SetScrollPos(int bar, int position, bool redraw) {
  QScrollBar* b = EnsureScrollBar(bar);
  const int previous = b->value();
  // During a drag the thumb can stand away from value, so an unchanged value alone does not mean
  // the bar looks right.
  const bool changed = previous != position || b->sliderPosition() != previous;
  b->setValue(position);
  // value() is read back because Qt keeps it within the range: asking for 150 in 0 to 100 places
  // the thumb at 100.
  b->setSliderPosition(b->value());
  if (redraw && changed) b->update();
  return previous;
}

// A bar that was never made reads as 0; asking does not create it.
int Window::GetScrollPos(int bar) const {
  const QScrollBar* b = scroll_bar(bar);
  return b ? b->value() : 0;
}

void Window::GetScrollRange(int bar, int* minimum, int* maximum) const {
  const QScrollBar* b = scroll_bar(bar);
  *minimum = b ? b->minimum() : 0;
  *maximum = b ? b->maximum() : 0;
}

// A page below 1 is raised to 1, so a page step still moves.
void Window::SetScrollPage(int bar, int page) { EnsureScrollBar(bar)->setPageStep(std::max(page, 1)); }

}  // namespace tebin
