#include "foundation/ui/xcombo_box.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>

#include "tebin/core/hooks.h"
#include "tebin/ui/controls.h"
#include "tebin/ui/qt_text.h"
#include "foundation/ui/scaled_scroll_bar.h"
#include "foundation/ui/xcombo_button.h"
#include "foundation/ui/xcombo_list.h"
#include "foundation/util/compare_names.h"

namespace tebin {
namespace {

ComboColor FromQColor(const QColor& c) {
  return static_cast<ComboColor>(c.red()) | (static_cast<ComboColor>(c.green()) << 8) |
         (static_cast<ComboColor>(c.blue()) << 16);
}

QRect GlobalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// Replays a routed mouse message on a Qt control (edit, button, scroll bar).
void ForwardMouse(QWidget* target, uint32_t message, uint32_t flags, QPoint global) {
  QEvent::Type type = QEvent::MouseMove;
  Qt::MouseButton button = Qt::NoButton;
  Qt::MouseButtons buttons;
  if (flags & MK_LBUTTON) buttons |= Qt::LeftButton;
  if (flags & MK_RBUTTON) buttons |= Qt::RightButton;
  if (flags & MK_MBUTTON) buttons |= Qt::MiddleButton;
  switch (message) {
    case WM_LBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::LeftButton; buttons |= Qt::LeftButton; break;
    case WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::LeftButton; buttons |= Qt::LeftButton; break;
    case WM_LBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; buttons &= ~Qt::LeftButton; break;
    default: break;
  }
  Qt::KeyboardModifiers modifiers;
  if (flags & MK_SHIFT) modifiers |= Qt::ShiftModifier;
  if (flags & MK_CONTROL) modifiers |= Qt::ControlModifier;
  QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button, buttons, modifiers);
  QCoreApplication::sendEvent(target, &event);
}

}  // namespace

// ---- XComboEdit ----

XComboEdit::XComboEdit(XComboBox* combo) : QLineEdit(combo), combo_(combo) {
  setFrame(false);
  setTextMargins(0, 0, 0, 0);
  SetControlId(this, kXComboEditId);
  // Only the user's edits: texts the program sets raise no change, as with
  // the multi-line edit the control is modelled on.
  connect(this, &QLineEdit::textEdited, combo, [combo] { combo->OnEditChanged(); });
}

bool XComboEdit::IsComboKey(int virtual_key) {
  switch (virtual_key) {
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN:
      return true;
    default:
      return false;
  }
}

bool XComboEdit::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
    const int vk = VirtualKeyOf(static_cast<QKeyEvent*>(event));
    if (IsComboKey(vk)) {
      event->accept();
      if (event->type() == QEvent::KeyPress && !combo_->destroying_) combo_->SendMessage(XCM_KEY, static_cast<WPARAM>(vk));
      return true;
    }
  }
  return QLineEdit::event(event);
}

void XComboEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  combo_->Notify(XCN_SETFOCUS);
}

void XComboEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Focus moving to another part of the same control is no loss.
  const QWidget* now = QApplication::focusWidget();
  if (now && now != this && now->parentWidget() == parentWidget()) return;
  combo_->Notify(XCN_KILLFOCUS);
}

void XComboEdit::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && !hasSelectedText()) selectAll();
}

// ---- XComboBox ----

XComboBox::XComboBox() : Window(nullptr) {
  const QPalette palette = QApplication::palette();
  Colors = {FromQColor(palette.color(QPalette::Base)), FromQColor(palette.color(QPalette::Text)),
            FromQColor(palette.color(QPalette::Highlight)), FromQColor(palette.color(QPalette::HighlightedText))};
  CompareFunc = [](std::string_view item, std::string_view typed) { return CompareNames(item, typed); };

  OnMessage(WM_SETTEXT, [this](WPARAM, LPARAM lp) -> LRESULT {
    SetEditText(lp ? std::string_view(reinterpret_cast<const char*>(lp)) : std::string_view());
    return 1;
  });
  OnMessage(WM_GETTEXT, [this](WPARAM size, LPARAM lp) -> LRESULT {
    char* buffer = reinterpret_cast<char*>(lp);
    if (!buffer || size == 0) return 0;
    const std::string text = GetEditText();
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<LRESULT>(n);
  });
  OnMessage(WM_GETTEXTLENGTH, [this](WPARAM, LPARAM) -> LRESULT { return static_cast<LRESULT>(GetEditText().size()); });
  OnMessage(XCM_SHOWDROPDOWN, [this](WPARAM show, LPARAM) -> LRESULT {
    if (list_ && DropDown) {
      const bool shown = !list_->isHidden();
      if (show && !shown) DropDownList(true);
      else if (!show && shown) CloseUp();
    }
    return 1;
  });
  OnMessage(XCM_SYNCTEXT, [this](WPARAM, LPARAM) -> LRESULT { return SyncText(); });
  OnMessage(XCM_KEY, [this](WPARAM vk, LPARAM) -> LRESULT {
    OnKey(static_cast<int>(vk));
    return 1;
  });
}

XComboBox::~XComboBox() {
  destroying_ = true;
  DestroyParts();
}

void XComboBox::DestroyParts() {
  ReleaseCapture();
  mouse_owner_ = nullptr;
  dropped_ = 0;
  setFocusProxy(nullptr);
  delete list_;
  list_ = nullptr;
  delete button_;
  button_ = nullptr;
  delete edit_;
  edit_ = nullptr;
  delete inner_frame_;
  inner_frame_ = nullptr;
  delete outer_frame_;
  outer_frame_ = nullptr;
  items_.clear();
  word_ids_.clear();
  dword_ids_.clear();
}

bool XComboBox::Create(const QRect& rect, QWidget* parent, int id) {
  if (!parent || created()) return false;
  setParent(parent);
  set_control_id(id);
  setGeometry(rect);

  const QFont parent_font = parent->font();
  setFont(parent_font);
  line_height_ = QFontMetrics(parent_font).height() + 2;
  top_height_ = line_height_ + 6;
  button_width_ = DropDown ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0;
  const int w = rect.width();

  outer_frame_ = new QFrame(this);
  outer_frame_->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  outer_frame_->setGeometry(0, 0, w, top_height_);

  inner_frame_ = new QFrame(this);
  inner_frame_->setFrameStyle(QFrame::Box | QFrame::Plain);
  inner_frame_->setLineWidth(1);
  QPalette white = inner_frame_->palette();
  white.setColor(QPalette::WindowText, Qt::white);
  inner_frame_->setPalette(white);
  inner_frame_->setGeometry(QRect(QPoint(2, 2), QPoint(w - button_width_ - 2 - 1, top_height_ - 2 - 1)));
  SetControlId(inner_frame_, kXComboInnerFrameId);

  edit_ = new XComboEdit(this);
  edit_->setFont(parent_font);
  edit_->setGeometry(QRect(QPoint(3, 3), QPoint(w - 3 - button_width_ - 1, 3 + line_height_ - 1)));

  if (DropDown) {
    button_ = new XComboButton(this);
    SetControlId(button_, kXComboButtonId);
    button_->setGeometry(QRect(QPoint(w - button_width_ - 2, 2), QPoint(w - 2 - 1, line_height_ + 4 - 1)));
    button_->LoadBitmaps(kComboButtonUp, kComboButtonDown, {}, kComboButtonDisabled);
    if (button_->bitmap(XComboButton::kNormal).isNull()) {
      DestroyParts();
      setParent(nullptr);
      return false;
    }
    QObject::connect(button_, &QAbstractButton::clicked, this, [this] {
      ToggleList();
      FocusEdit();
    });
  }

  // The list starts one pixel over the edit line and ends with the rectangle.
  const QRect in_parent(QPoint(rect.left() + ListIndent, rect.top() + top_height_ - 1), rect.bottomRight());
  list_ = new XComboList();
  const QRect list_rect = DropDown ? QRect(parent->mapToGlobal(in_parent.topLeft()), in_parent.size())
                                   : in_parent.translated(-rect.topLeft());
  if (!list_->Create(list_rect, this, kXComboListId)) {
    DestroyParts();
    setParent(nullptr);
    return false;
  }
  dropped_ = 0;
  list_height_ = height() - (top_height_ - 1);
  natural_width_ = width();
  setSizePolicy(QSizePolicy::Preferred, DropDown ? QSizePolicy::Fixed : QSizePolicy::Preferred);
  setFocusProxy(edit_);
  UpdateMask();
  show();
  return true;
}

QSize XComboBox::sizeHint() const {
  if (!created()) return Window::sizeHint();
  return QSize(natural_width_, DropDown ? top_height_ : top_height_ - 1 + list_height_);
}

QSize XComboBox::minimumSizeHint() const {
  if (!created()) return Window::minimumSizeHint();
  return QSize(button_width_ + 6 * fontMetrics().averageCharWidth(), sizeHint().height());
}

void XComboBox::LayoutParts() {
  const int w = width();
  if (outer_frame_) outer_frame_->setGeometry(0, 0, w, top_height_);
  if (inner_frame_) inner_frame_->setGeometry(QRect(QPoint(2, 2), QPoint(w - button_width_ - 2 - 1, top_height_ - 2 - 1)));
  if (edit_) edit_->setGeometry(QRect(QPoint(3, 3), QPoint(w - 3 - button_width_ - 1, 3 + line_height_ - 1)));
  if (button_) button_->setGeometry(QRect(QPoint(w - button_width_ - 2, 2), QPoint(w - 2 - 1, line_height_ + 4 - 1)));
  if (list_ && !DropDown) list_->setGeometry(ListIndent, top_height_ - 1, w - ListIndent, height() - (top_height_ - 1));
}

int XComboBox::DroppedWidth(int control_width) {
  // The rows the list shows from its top: a box may hold a whole country's
  // names, read one by one from the owner, and is never read through.
  const QFontMetrics metrics(font());
  const int rows = std::max(1, list_height_ / std::max(1, metrics.height())) + 1;
  const int first = std::max(0, GetTopIndex());
  int widest = 0;
  for (int i = first, n = std::min(GetCount(), first + rows); i < n; ++i)
    widest = std::max(widest, metrics.horizontalAdvance(ToQString(GetItemText(i, nullptr))));
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  return std::max(control_width, widest + bar + 4 * metrics.averageCharWidth());
}

void XComboBox::GrowBy(int pixels) { resize(width(), height() + pixels); }

void XComboBox::UpdateMask() {
  // In drop-down mode only the edit line is the control's own; what lies
  // below it belongs to the windows underneath until the list drops.
  if (DropDown && top_height_ > 0) setMask(QRegion(0, 0, width(), top_height_));
  else clearMask();
}

void XComboBox::resizeEvent(QResizeEvent* event) {
  Window::resizeEvent(event);
  if (!created()) return;
  LayoutParts();
  UpdateMask();
}

void XComboBox::changeEvent(QEvent* event) {
  Window::changeEvent(event);
  if (event->type() == QEvent::EnabledChange && inner_frame_) inner_frame_->setVisible(isEnabled());
}

void XComboBox::hideEvent(QHideEvent* event) {
  Window::hideEvent(event);
  // The pop-up is a window of its own and would outlive a hidden dialog.
  // This is no close-up by the user: the dialog may be closing, its data
  // going, so nothing is matched or reported.
  if (!dropped_ || !list_) return;
  list_->Hide();
  ReleaseCapture();
  mouse_owner_ = nullptr;
  dropped_ = 0;
}

void XComboBox::Notify(uint32_t code) {
  if (destroying_) return;
  if (QWidget* parent = parentWidget()) ::tebin::SendMessage(parent, code, static_cast<WPARAM>(control_id()), 0);
}

int XComboBox::GetCount() const { return list_ ? list_->count() : 0; }

void XComboBox::SetCount(int n) {
  if (list_) list_->SetCount(n);
}

int XComboBox::GetCurSel() const { return list_ ? list_->highlight() : -1; }

int XComboBox::SetCurSel(int index) { return list_ ? list_->SetHighlight(index, true, false) : -1; }

int XComboBox::GetTopIndex() const { return list_ ? list_->GetTopIndex() : 0; }

int XComboBox::GetVisibleCount() const { return list_ ? list_->GetVisibleCount() : 0; }

int XComboBox::GetItemChars(int index, char* buffer, size_t buffer_size) {
  if (index < 0 || index >= GetCount() || !buffer || buffer_size == 0) return -1;
  const std::string text = GetItemText(index, nullptr);
  const size_t n = std::min(text.size(), buffer_size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

void XComboBox::GetItemString(int index, std::string& text) {
  if (index < 0 || index >= GetCount()) return;
  text = GetItemText(index, nullptr);
}

void XComboBox::ResetContent(int clear_text) {
  items_.clear();
  word_ids_.clear();
  dword_ids_.clear();
  if (clear_text && edit_) edit_->clear();
}

int XComboBox::FindItem(int start, std::string_view text) {
  const int count = GetCount();
  if (count <= 0) return -1;
  start = std::clamp(start, -1, count - 1);
  const CompareFunction compare =
      CompareFunc ? CompareFunc : [](std::string_view a, std::string_view b) { return CompareNames(a, b); };
  // Equal, or beginning with the text; `order` keeps the comparison.
  auto matches = [&](int index, int* order) {
    *order = compare(GetItemText(index, nullptr), text);
    return *order == 0 || *order == 2;
  };
  auto search = [&](int lo, int hi) {
    int order = 0;
    if (!Sorted) {
      for (int i = lo; i <= hi; ++i) {
        if (matches(i, &order)) return i;
      }
      return -1;
    }
    // The lowest matching index of a sorted run.
    int found = -1;
    while (hi >= lo) {
      const int mid = lo + (hi - lo) / 2;
      if (matches(mid, &order)) {
        found = mid;
        if (lo == hi) break;
        hi = mid;
      } else if (order > 0) {
        hi = mid - 1;
      } else {
        lo = mid + 1;
      }
    }
    return found;
  };
  const int found = search(start + 1, count - 1);
  return found >= 0 ? found : search(0, start);
}

int XComboBox::SelectItem(int start, std::string_view text) {
  const int found = FindItem(start, text);
  return found >= 0 ? SetCurSel(found) : -1;
}

int XComboBox::LimitText(int n) {
  if (edit_) edit_->setMaxLength(n > 0 ? n : 32767);
  return 1;
}

template <class T>
void XComboBox::AddToSource(std::vector<T>& source, size_t where, T value) {
  try {
    source.insert(source.begin() + static_cast<std::ptrdiff_t>(std::min(where, source.size())), value);
  } catch (const std::bad_alloc&) {
    ShowMessageBox("Out of memory in XComboBox!");
  } catch (const std::length_error&) {
    ShowMessageBox("Out of memory in XComboBox!");
  }
}

void XComboBox::AddItem(const void* item) { AddToSource(items_, items_.size(), item); }

void XComboBox::InsertItem(int index, const void* item) {
  AddToSource(items_, static_cast<size_t>(std::max(index, 0)), item);
}

void XComboBox::AddWordId(uint16_t id) { AddToSource(word_ids_, word_ids_.size(), id); }

void XComboBox::AddDWordId(uint32_t id) { AddToSource(dword_ids_, dword_ids_.size(), id); }

void XComboBox::OnItemInserted(int index) {
  if (list_) list_->OnItemInserted(index);
}

void XComboBox::OnItemRemoved(int index) {
  if (list_) list_->OnItemRemoved(index);
  if (edit_) edit_->clear();
}

void XComboBox::OnItemChanged(int index) {
  if (list_) list_->OnItemChanged(index);
}

std::string XComboBox::GetEditText() const { return edit_ ? FromQString(edit_->text()) : std::string(); }

void XComboBox::SetEditText(std::string_view cp1252) {
  if (edit_) edit_->setText(ToQString(cp1252));
}

void XComboBox::FocusEdit() {
  if (edit_ && !edit_->hasFocus()) edit_->setFocus(Qt::OtherFocusReason);
}

void XComboBox::OnSetFocus() { FocusEdit(); }

LRESULT XComboBox::SyncText() {
  if (!edit_ || !list_) return 1;
  const int highlight = list_->highlight();
  if (highlight >= 0) {
    edit_->setText(ToQString(GetItemText(highlight, nullptr)));
    edit_->selectAll();  // the caret goes to the end, in view
  } else {
    edit_->clear();
  }
  return 1;
}

void XComboBox::OnEditChanged() {
  if (!list_ || destroying_) return;
  Notify(XCN_EDITUPDATE);
  const std::string text = GetEditText();
  if (DropDown && AutoDrop && list_->isHidden() && !text.empty()) DropDownList(false);
  // Scroll to the first item beginning with the text, but highlight none.
  list_->SetHighlight(FindItem(-1, text), false, true);
  Notify(XCN_EDITCHANGE);
  Notify(XCN_CHANGE);
}

void XComboBox::DropDownList(bool matching) {
  if (!list_ || !DropDown) return;
  QRect control = GlobalRect(this);
  control.setLeft(control.left() + ListIndent);
  // Wide enough for its names, however narrow the control a layout made.
  control.setWidth(DroppedWidth(control.width()));
  int list_height = std::max(control.height() - (top_height_ - 1), list_height_);
  // A box whose template gave it no room for its list (a layout placed it
  // at one line's height) still drops a list of several rows.
  const int row = std::max(1, list_->row_height());
  if (list_height < 2 * row + 2)
    list_height = std::max(list_height, std::clamp(GetCount(), 1, kLeastDroppedRows) * row + 2);
  control.setHeight(top_height_ - 1 + list_height);
  const QScreen* screen = this->screen();
  const int screen_bottom = screen ? screen->geometry().bottom() + 1 : INT_MAX;
  QRect placed;
  if (screen_bottom < control.bottom() + 1) {
    // No room below: the list ends one pixel inside the control's top.
    placed = QRect(control.left(), control.top() + 1 - list_height, control.width(), list_height);
    list_above_ = true;
  } else {
    placed = QRect(control.left(), control.top() + top_height_ - 1, control.width(), list_height);
    list_above_ = false;
  }
  list_->setGeometry(placed);
  list_->UpdateScrollRange();
  Notify(XCN_DROPDOWN);
  list_->Show();
  SetCapture();
  dropped_ = 1;
  if (matching) SelectItem(-1, GetEditText());
}

void XComboBox::CloseUp() {
  if (!list_) return;
  list_->Hide();
  ReleaseCapture();
  mouse_owner_ = nullptr;
  dropped_ = 0;
  Notify(XCN_CLOSEUP);
  // Every item begins with an empty text: an empty box (a valid value in
  // many owners) chooses nothing and stays empty.
  const std::string text = GetEditText();
  if (text.empty()) SetCurSel(-1);
  else if (SelectItem(-1, text) < 0 && ClearUnmatched) SetCurSel(-1);
}

void XComboBox::ToggleList() {
  if (!list_) return;
  if (!list_->isHidden()) CloseUp();
  else DropDownList(true);
}

QWidget* XComboBox::NextTabStop() const {
  const QWidget* parent = parentWidget();
  if (!parent) return nullptr;
  for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
    if (w == parent || isAncestorOf(w) || !parent->isAncestorOf(w)) continue;
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(w->window())) continue;
    return w;
  }
  return nullptr;
}

void XComboBox::OnKey(int virtual_key) {
  if (!list_) return;
  QWidget* parent = parentWidget();
  switch (virtual_key) {
    case VK_TAB: {
      QWidget* next = NextTabStop();
      if (!next) return;
      if (DropDown) CloseUp();
      next->setFocus(Qt::TabFocusReason);
      return;
    }
    case VK_RETURN: {
      const bool shown = !list_->isHidden();
      if (shown) list_->SendMessage(WM_KEYDOWN, VK_RETURN, MakeLParam(1, 0));
      if (shown && DropDown) {
        CloseUp();
      } else if (ReturnMovesFocus) {
        if (QWidget* next = NextTabStop()) next->setFocus(Qt::TabFocusReason);
        Notify(XCN_RETURN);
      } else if (parent) {
        ::tebin::SendMessage(parent, WM_KEYDOWN, VK_RETURN, MakeLParam(1, 0));
      }
      return;
    }
    case VK_ESCAPE:
      if (DropDown && !list_->isHidden()) {
        CloseUp();
      } else if (parent) {
        // As a key press, not a bare key-down message: one the parent leaves
        // goes on up to the dialog around it (a record page leaves it to its
        // browser), which takes it for Annulla as it would anywhere else.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(parent, &escape);
      }
      return;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN:
      list_->SendMessage(WM_KEYDOWN, static_cast<WPARAM>(virtual_key), MakeLParam(1, 0));
      return;
    default:
      return;
  }
}

// ---- the mouse while dropped ----

void XComboBox::OnMouseMove(uint32_t flags, QPoint point) {
  if (!edit_) return;
  if (dropped_) {
    RouteMouse(WM_MOUSEMOVE, flags, point);
    return;
  }
  setCursor(Qt::ArrowCursor);
}

void XComboBox::OnLButtonDown(uint32_t flags, QPoint point) {
  if (dropped_) RouteMouse(WM_LBUTTONDOWN, flags, point);
}

void XComboBox::OnLButtonUp(uint32_t flags, QPoint point) {
  if (dropped_ || mouse_owner_) RouteMouse(WM_LBUTTONUP, flags, point);
}

void XComboBox::OnLButtonDblClk(uint32_t flags, QPoint point) {
  if (dropped_) RouteMouse(WM_LBUTTONDBLCLK, flags, point);
}

void XComboBox::RouteMouse(uint32_t message, uint32_t flags, QPoint point) {
  if (!list_ || !edit_) return;
  const QPoint global = mapToGlobal(point);

  if (mouse_owner_) {
    // The part that took the button-down keeps the drag and the release.
    // The mouse is let go before the release is handed on: the release may
    // run a command that asks a question, and a box can only be clicked
    // once nothing else holds the mouse.
    QWidget* owner = mouse_owner_;
    if (message == WM_LBUTTONUP) {
      mouse_owner_ = nullptr;
      if (dropped_) SetCapture();
      else ReleaseCapture();
    }
    ForwardMouse(owner, message, flags, global);
    return;
  }

  const bool over_edit = GlobalRect(edit_).contains(global);
  if (message == WM_MOUSEMOVE) {
    setCursor(over_edit ? Qt::IBeamCursor : Qt::ArrowCursor);
    if (over_edit) ForwardMouse(edit_, message, flags, global);
    return;
  }

  const QRect cover = GlobalRect(this).united(list_->geometry());
  if (!cover.contains(global)) {
    CloseUp();
    // The press that closes the list still reaches the control it was aimed
    // at in this window (a button beside the box): that control takes the
    // press now and the release after it, as if no list had been open.
    QWidget* target = message == WM_LBUTTONDOWN ? QApplication::widgetAt(global) : nullptr;
    if (target && target->window() == window() && target->isEnabled()) {
      ForwardMouse(target, message, flags, global);
      mouse_owner_ = target;
      SetCapture();
      return;
    }
    if (QWidget* parent = parentWidget()) {
      const QPoint p = parent->mapFromGlobal(global);
      ::tebin::SendMessage(parent, message, flags, MakeLParam(p.x(), p.y()));
    }
    return;
  }
  const bool down = message != WM_LBUTTONUP;
  if (over_edit) {
    ForwardMouse(edit_, message, flags, global);
    if (down) mouse_owner_ = edit_;
    SetCapture();
    return;
  }
  if (button_ && GlobalRect(button_).contains(global)) {
    ForwardMouse(button_, message, flags, global);
    if (down && dropped_) mouse_owner_ = button_;
    return;
  }
  CScaledScrollBar* bar = list_->scroll_bar();
  if (bar && !list_->isHidden() && !bar->isHidden() && GlobalRect(bar).contains(global)) {
    ForwardMouse(bar, message, flags, global);
    if (down) mouse_owner_ = bar;
    SetCapture();
    return;
  }
  if (!list_->isHidden() && list_->geometry().contains(global)) {
    const QPoint p = list_->mapFromGlobal(global);
    routing_ = true;
    list_->SendMessage(message, flags, MakeLParam(p.x(), p.y()));
    routing_ = false;
    if (message == WM_LBUTTONUP && dropped_) CloseUp();
    else if (dropped_) SetCapture();
  }
}

void XComboBox::OnListButtonUp() {
  // Without a mouse grab the list hears its clicks itself; its button-up
  // still ends the drop-down.
  if (!routing_ && DropDown && dropped_) CloseUp();
}

}  // namespace tebin
