// XComboBox: a combo box built from child windows (a framed one-line edit,
// an optional drop button and a list window) whose list holds no strings.
// It knows a number of items and asks the subclass for the text of each row
// it shows (GetItemText), so a box over every street of a network opens at
// once. Typed text is matched with a replaceable comparison (CompareNames by
// default), by binary search when the items are sorted.
//
//   class NameBox : public XComboBox {
//     std::string GetItemText(int i, ComboColor*) override { return names[i]; }
//   };
//   box.Create(QRect(10, 10, 200, 150), dialog, 3203);   // edit line + list
//   box.SetCount(names.size());
//   // the dialog hears XCN_* (WM_USER+130..143) with wParam = 3203
//
// Children: outer frame (id 0), inner frame (0xFFFF), edit XComboEdit (6000),
// drop button XComboButton (6001, drop-down mode), list XComboList (a pop-up
// in drop-down mode, child 6002 in simple mode) with its scroll bar (6003).
//
// Messages it answers: WM_SETTEXT (lParam: const char* cp1252, returns 1),
// WM_GETTEXT (wParam: buffer size, lParam: char* buffer; returns the length
// copied), WM_GETTEXTLENGTH, XCM_SHOWDROPDOWN, XCM_SYNCTEXT and XCM_KEY.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QLineEdit>

#include "tebin/ui/window.h"
#include "foundation/ui/xcombo_messages.h"

class QFrame;

namespace tebin {

class XComboBox;
class XComboButton;
class XComboList;

// The edit line of an XComboBox. It hands Tab, Return, Escape, Page Up,
// Page Down, End, Home, Up and Down to the combo box (XCM_KEY) without
// acting on them, and reports focus changes and edits to it.
class XComboEdit : public QLineEdit {
 public:
  explicit XComboEdit(XComboBox* combo);

  // True for the keys the combo box takes over.
  static bool IsComboKey(int virtual_key);

 protected:
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  XComboBox* combo_;
};

class XComboBox : public Window {
 public:
  // (item text, typed text) -> 0 equal; 2 the typed text is a proper prefix
  // of the item text; negative: the item sorts before; other positive: after.
  using CompareFunction = std::function<int(std::string_view item, std::string_view typed)>;

  // Rows a dropped list shows at least when its template gave it no room
  // (fewer when it holds fewer items).
  static constexpr int kLeastDroppedRows = 8;

  XComboBox();
  ~XComboBox() override;

  // Settings: the mode and colours before Create, the others at any time.
  int DropDown = 1;          // 1: drop button and pop-up list; 0: list always shown
  int ReturnMovesFocus = 1;  // Return with the list closed moves to the next control
  int Sorted = 1;            // items in CompareFunc order; searches are binary
  int AutoDrop = 1;          // typing opens the list (drop-down mode)
  int ClearUnmatched = 0;    // close-up with unmatched text clears selection and text
  int ListIndent = 0;        // list's left edge from the control's left edge
  // Row background, row text, highlighted background, highlighted text.
  std::array<ComboColor, 4> Colors{};
  CompareFunction CompareFunc;

  // The text of item `index` (cp1252). `colors` is null, or the four row
  // colours of the row being painted, which the subclass may change for
  // that row.
  virtual std::string GetItemText(int index, ComboColor* colors) = 0;

  // Builds the control over `rect` (parent coordinates): the edit line at
  // its top and the list below. False when there is no parent or a part
  // cannot be built (nothing of the control is left then).
  bool Create(const QRect& rect, QWidget* parent, int id);
  bool created() const { return list_ != nullptr; }

  int GetCount() const;
  // Count = n and the scroll range recomputed; no repaint, highlight kept.
  void SetCount(int n);
  int GetCurSel() const;
  // Highlights `index` (out of range: none), scrolls it to the top row and
  // copies its text into the edit (empties it for none). No notification.
  int SetCurSel(int index);
  int GetTopIndex() const;
  int GetVisibleCount() const;
  // Copies item `index` with its terminating zero into `buffer` of
  // `buffer_size` bytes, cutting the text to fit. Returns the number of
  // characters copied, or -1 when index is out of range or the buffer has
  // no room for the zero.
  int GetItemChars(int index, char* buffer, size_t buffer_size);
  // Stores the item text; does nothing when index is out of range.
  void GetItemString(int index, std::string& text);
  // Empties the item sources (and the edit text when clear_text); Count stays.
  void ResetContent(int clear_text);
  // The first item after `start` (wrapping round to 0..start) equal to or
  // beginning with `text`, or -1.
  int FindItem(int start, std::string_view text);
  // FindItem, then SetCurSel on what it found; -1 or the new highlight.
  int SelectItem(int start, std::string_view text);
  int LimitText(int n);

  // Item sources, filled by owners and read by subclasses. The pointers
  // are not owned. A failed append shows "Out of memory in XComboBox!".
  void AddItem(const void* item);
  void InsertItem(int index, const void* item);
  void AddWordId(uint16_t id);
  void AddDWordId(uint32_t id);
  const std::vector<const void*>& items() const { return items_; }
  const std::vector<uint16_t>& word_ids() const { return word_ids_; }
  const std::vector<uint32_t>& dword_ids() const { return dword_ids_; }

  // The owner changed one item: the list's count, view and highlight follow.
  void OnItemInserted(int index);
  void OnItemRemoved(int index);  // also empties the edit text
  void OnItemChanged(int index);

  // Opens the list (drop-down mode); with matching, the edit text is then
  // looked up and highlighted.
  void DropDownList(bool matching);
  // Hides the list and highlights the first item the edit text begins; an
  // empty text highlights none and stays empty.
  void CloseUp();
  // 1 while the list is shown as a pop-up holding the mouse.
  int Dropped() const { return dropped_; }

  std::string GetEditText() const;
  void SetEditText(std::string_view cp1252);

  int line_height() const { return line_height_; }
  int top_height() const { return top_height_; }
  int button_width() const { return button_width_; }
  XComboEdit* edit() const { return edit_; }
  XComboButton* button() const { return button_; }
  XComboList* list() const { return list_; }
  // True when the list was last placed above the control.
  bool list_above() const { return list_above_; }

  // Sends notification `code` to the parent (wParam: the control id).
  void Notify(uint32_t code);

  // In a layout the control asks for its edit line (and, with the list
  // always shown, the list) at the width it was made with; its parts follow
  // the size the layout gives it.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The list made itself taller by `pixels`; the control follows.
  void GrowBy(int pixels);

 protected:
  void OnMouseMove(uint32_t flags, QPoint point) override;
  void OnLButtonDown(uint32_t flags, QPoint point) override;
  void OnLButtonUp(uint32_t flags, QPoint point) override;
  void OnLButtonDblClk(uint32_t flags, QPoint point) override;
  void OnSetFocus() override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class XComboEdit;
  friend class XComboList;

  void DestroyParts();
  void OnEditChanged();
  void OnKey(int virtual_key);
  LRESULT SyncText();
  void ToggleList();
  QWidget* NextTabStop() const;
  void FocusEdit();
  void UpdateMask();
  void LayoutParts();
  // The width the dropped list needs for its widest item (of the first few
  // thousand), at least the control's.
  int DroppedWidth(int control_width);
  // A mouse message while the list is dropped, routed by screen position.
  void RouteMouse(uint32_t message, uint32_t flags, QPoint point);
  // The list saw a button-up that did not come through RouteMouse.
  void OnListButtonUp();
  // Inserts into an item source; a failed allocation shows a message and
  // leaves the source as it was.
  template <class T>
  void AddToSource(std::vector<T>& source, size_t where, T value);

  QFrame* outer_frame_ = nullptr;
  QFrame* inner_frame_ = nullptr;
  XComboEdit* edit_ = nullptr;
  XComboButton* button_ = nullptr;
  XComboList* list_ = nullptr;

  int line_height_ = 0;
  int top_height_ = 0;
  int list_height_ = 0;    // the list's height as made (the drop-down's too)
  int natural_width_ = 0;  // the width it was made with
  int button_width_ = 0;
  int dropped_ = 0;
  bool list_above_ = false;
  bool routing_ = false;
  bool destroying_ = false;
  // The part that took a routed button-down keeps the following moves and
  // the button-up, as a grab would give it.
  QWidget* mouse_owner_ = nullptr;

  std::vector<const void*> items_;
  std::vector<uint16_t> word_ids_;
  std::vector<uint32_t> dword_ids_;
};

}  // namespace tebin
