// Windows with a window procedure: control ids, synchronous private
// messages, timers by id, mouse capture and the input handlers the program's
// windows override.
//
// Every window of the program (views, bars, dialogs, list windows) is a
// MessageTarget: Qt's input reaches it as messages through WindowProc, which
// first runs any handler registered with OnMessage and otherwise calls the
// virtual handler of the message (OnLButtonDown, OnTimer, OnHScroll...).
// Private messages are numbers from WM_USER up:
//
//   class MyBar : public Window {
//    public:
//     MyBar() {
//       OnMessage(WM_USER + 130, [this](WPARAM box_id, LPARAM) { ...; return 1; });
//       SetTimer(1, 25);                        // OnTimer(1) every 25 ms
//     }
//     void OnLButtonUp(uint32_t flags, QPoint p) override { ... }   // flags: MK_*
//   };
//   SendMessage(bar, WM_USER + 130, 300, 0);    // runs the handler now, returns its result
//   PostMessage(bar, WM_HSCROLL, SB_LINELEFT, 0);  // runs it from the event loop
//
// A Ctrl+double-click of the left button calls OnCaptureRequest(), which by
// default runs the hook set with SetCtrlDoubleClickHook (the screen-capture
// dialog attaches there).
//
// Window is the plain QWidget-based window. View-like windows call
// EnableBackingImage(): drawing done outside painting goes into
// BackingImage() through a painter, then Invalidate(); the default OnPaint
// copies the image to the screen. A window may also carry its own scroll
// bars (ShowScrollBar, SetScrollRange, SetScrollPos), which report through
// OnHScroll/OnVScroll and move only when the program sets their position.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include "tebin/ui/messages.h"

class QAbstractSlider;
class QEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QScrollBar;
class QWheelEvent;

namespace tebin {

class MessageTarget {
 public:
  using Handler = std::function<LRESULT(WPARAM, LPARAM)>;

  virtual ~MessageTarget();
  MessageTarget(const MessageTarget&) = delete;
  MessageTarget& operator=(const MessageTarget&) = delete;

  QWidget* widget() const { return self_; }

  // Runs the message now and returns its result.
  LRESULT SendMessage(uint32_t message, WPARAM wparam = 0, LPARAM lparam = 0) {
    return WindowProc(message, wparam, lparam);
  }
  // Queues the message; it runs from the event loop (never if the window is
  // destroyed first).
  void PostMessage(uint32_t message, WPARAM wparam = 0, LPARAM lparam = 0);
  // Registers the handler of a message (replacing an earlier one).
  void OnMessage(uint32_t message, Handler handler) { handlers_[message] = std::move(handler); }

  // The window procedure: a registered handler first, then the virtual
  // handlers below; DefWindowProc for anything else.
  virtual LRESULT WindowProc(uint32_t message, WPARAM wparam, LPARAM lparam);
  virtual LRESULT DefWindowProc(uint32_t message, WPARAM wparam, LPARAM lparam);

  // Timers by id: setting an id again restarts it with the new period.
  // Returns the id, or 0 when the period is invalid.
  uint32_t SetTimer(uint32_t id, uint32_t milliseconds);
  bool KillTimer(uint32_t id);
  bool HasTimer(uint32_t id) const { return timers_.count(id) != 0; }

  // Mouse capture: every mouse message goes to this window until released.
  void SetCapture();
  void ReleaseCapture();
  bool HasCapture() const;

  // The control id (see tebin/ui/controls.h).
  int control_id() const;
  void set_control_id(int id);

 protected:
  explicit MessageTarget(QWidget* self);

  // Virtual handlers, reached through WindowProc. Points are client
  // coordinates; `flags` are MK_* values.
  virtual void OnMouseMove(uint32_t flags, QPoint point) {}
  virtual void OnLButtonDown(uint32_t flags, QPoint point) {}
  virtual void OnLButtonUp(uint32_t flags, QPoint point) {}
  virtual void OnLButtonDblClk(uint32_t flags, QPoint point) {}
  virtual void OnRButtonDown(uint32_t flags, QPoint point) {}
  virtual void OnRButtonUp(uint32_t flags, QPoint point) {}
  virtual void OnRButtonDblClk(uint32_t flags, QPoint point) {}
  virtual void OnMouseWheel(uint32_t flags, int delta, QPoint point) {}
  // `virtual_key`: VK_* code; return true when the key was used.
  virtual bool OnKeyDown(int virtual_key, int repeat, uint32_t flags) { return false; }
  virtual bool OnKeyUp(int virtual_key, int repeat, uint32_t flags) { return false; }
  virtual bool OnChar(char cp1252_char, int repeat) { return false; }
  virtual void OnTimer(uint32_t id) {}
  virtual void OnSize(int type, int width, int height) {}
  // `bar` is the scroll bar or track bar control that scrolled, or null for
  // the window's own scroll bar; `position` is meaningful for SB_THUMB*.
  virtual void OnHScroll(int code, int position, QWidget* bar) {}
  virtual void OnVScroll(int code, int position, QWidget* bar) {}
  virtual void OnSetFocus() {}
  virtual void OnKillFocus() {}
  // A control of this window reports (WM_COMMAND): button clicks, edit and
  // list changes. Return true when handled.
  virtual bool OnControlNotify(int id, int code) { return false; }
  virtual void OnCaptureRequest();

  // Called by the widget classes from their event() override: turns the Qt
  // event into messages. True when the event was consumed. Resizes are
  // reported by the widget class itself (SendSizeMessage) once its own
  // layout has followed.
  bool TranslateEvent(QEvent* event);
  void SendSizeMessage();

 public:
  // Hooks a scroll bar or track bar control so that it reports
  // WM_HSCROLL/WM_VSCROLL to this window (lParam: the control, or 0 when
  // `own` is set for the window's own bars). Scroll bars stay where they are
  // until the program sets their position, as the program expects.
  void ConnectScrollControl(QAbstractSlider* control, bool horizontal, bool own = false);

 private:
  friend class WindowAccess;
  QWidget* self_;
  std::map<uint32_t, Handler> handlers_;
  std::map<uint32_t, int> timers_;  // id -> Qt timer id
  std::map<int, uint32_t> timer_ids_;
};

// WM_HSCROLL/WM_VSCROLL wParam: the SB_* code in the low word and the
// position from bit 16 up (a 32-bit value; its low 16 bits are HiWord).
constexpr WPARAM ScrollWParam(int code, int position) {
  return static_cast<WPARAM>(static_cast<uint16_t>(code)) |
         (static_cast<WPARAM>(static_cast<uint32_t>(position)) << 16);
}
constexpr int ScrollPositionOf(WPARAM wparam) { return static_cast<int32_t>(static_cast<uint32_t>(wparam >> 16)); }

// Sends to any widget that is a MessageTarget; 0 otherwise.
LRESULT SendMessage(QWidget* target, uint32_t message, WPARAM wparam = 0, LPARAM lparam = 0);
bool PostMessage(QWidget* target, uint32_t message, WPARAM wparam = 0, LPARAM lparam = 0);
MessageTarget* AsMessageTarget(QWidget* widget);

// Key flags of the moment (MK_SHIFT, MK_CONTROL and mouse buttons).
uint32_t CurrentKeyFlags();
// The VK_* code of a Qt key event (0 when it has none).
int VirtualKeyOf(const QKeyEvent* event);

// The Ctrl+double-click hook of every window and dialog (the screen-capture
// dialog). Receives the window the user clicked.
void SetCtrlDoubleClickHook(std::function<void(QWidget*)> hook);
void RunCtrlDoubleClickHook(QWidget* window);

// True while any Window paints (message boxes wait until the paint ends).
bool InsidePaint();
// The event type that carries posted messages (the cancel poll holds them
// back rather than running program code in the middle of a long operation).
QEvent::Type PostedMessageEventType();

class Window : public QWidget, public MessageTarget {
 public:
  explicit Window(QWidget* parent = nullptr, int id = 0);
  ~Window() override;

  // The drawable client rectangle (without the window's own scroll bars).
  QRect ClientRect() const;

  // Repaint requests: later from the event loop, or at once.
  void Invalidate() {
    pending_ = rect();
    update();
  }
  void InvalidateRect(const QRect& rect) {
    pending_ += rect;
    update(rect);
  }
  // Paints now what the requests above left to paint (a marker's rectangle
  // repaints that rectangle, not the window and its scroll bars); the whole
  // window when none is left, as another cause may have asked for a paint.
  void UpdateWindow();

  // The backing image that keeps what was drawn outside painting. It follows
  // the client size (content kept from the top-left corner), so a device
  // context over it (gdi::DeviceContext dc(&BackingImage())) lives for one
  // drawing pass, never across a resize.
  void EnableBackingImage(bool enable, QImage::Format format = QImage::Format_RGB32);
  bool has_backing_image() const { return backing_enabled_; }
  QImage& BackingImage();

  // The window's own scroll bars (SB_HORZ / SB_VERT).
  void ShowScrollBar(int bar, bool show);
  void SetScrollRange(int bar, int minimum, int maximum, bool redraw = true);
  int SetScrollPos(int bar, int position, bool redraw = true);  // returns the previous one
  int GetScrollPos(int bar) const;
  void GetScrollRange(int bar, int* minimum, int* maximum) const;
  void SetScrollPage(int bar, int page);
  QScrollBar* scroll_bar(int bar) const { return bar == SB_HORZ ? hbar_ : vbar_; }

 protected:
  // Paints the invalid part `dirty`. The default copies the backing image.
  virtual void OnPaint(QPainter& painter, const QRect& dirty);

  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Mouse input arrives as messages (OnLButtonDown...), never through these:
  // sealed, so that no class overrides one that would never be called.
  void mousePressEvent(QMouseEvent* event) final;
  void mouseReleaseEvent(QMouseEvent* event) final;
  void mouseDoubleClickEvent(QMouseEvent* event) final;
  void mouseMoveEvent(QMouseEvent* event) final;
  void wheelEvent(QWheelEvent* event) final;

 private:
  QScrollBar* EnsureScrollBar(int bar);
  void LayoutScrollBars();

  bool backing_enabled_ = false;
  QImage backing_;
  QRegion pending_;  // asked for through Invalidate/InvalidateRect, not yet painted
  QScrollBar* hbar_ = nullptr;
  QScrollBar* vbar_ = nullptr;
};

}  // namespace tebin
