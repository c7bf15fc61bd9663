// The list part of XComboBox: a window showing Count rows whose texts it
// asks from its combo box, one of them highlighted, scrolled through a
// CScaledScrollBar. It holds no texts, only the count, the highlight and the
// scroll offset, and fetches just the rows it paints. In drop-down mode it
// is a pop-up shown on demand; in simple mode a child always visible under
// the edit line.
//
// The offset is kept here in exact pixels (always a whole number of rows);
// the scaled bar only shows it, so no row is lost to the bar's coarser
// units.
#pragma once

#include <array>
#include <cstdint>

#include <QFont>

#include "tebin/ui/window.h"
#include "foundation/ui/xcombo_messages.h"

namespace tebin {

class CScaledScrollBar;
class XComboBox;

class XComboList : public Window {
 public:
  XComboList();
  ~XComboList() override;

  // `rect` is in screen coordinates in drop-down mode and in the combo
  // box's client coordinates in simple mode (the list then is child `id`).
  // A client height that is not a whole number of rows grows to the next
  // whole row, and the combo box grows with it.
  bool Create(const QRect& rect, XComboBox* combo, int id);

  int count() const { return count_; }
  int highlight() const { return highlight_; }
  int row_height() const { return row_height_; }
  int offset() const { return offset_; }
  int range_max() const { return range_max_; }
  CScaledScrollBar* scroll_bar() const { return scroll_bar_; }

  // Count = n and the scroll range recomputed; no repaint.
  void SetCount(int n);
  // Highlights `index` (out of range: -1; none at all when clear_highlight),
  // scrolls it to the top row (offset 0 for -1) and, when sync_text, has the
  // combo box copy the highlighted text into its edit. Returns the highlight.
  int SetHighlight(int index, bool sync_text, bool clear_highlight);
  int GetTopIndex() const;
  // Whole rows that fit the list area, no more than Count - top index.
  int GetVisibleCount() const;

  void OnItemInserted(int index);
  void OnItemRemoved(int index);
  void OnItemChanged(int index);

  // Highlight 0 (-1 when empty), then shown without taking the focus.
  void Show();
  void Hide();

  // The client area less the scroll bar when it shows (list coordinates).
  QRect ListArea() const;
  // 0 .. max(0, Count * RowHeight - client height).
  void UpdateScrollRange();

 protected:
  bool OnKeyDown(int virtual_key, int repeat, uint32_t flags) override;
  void OnLButtonDown(uint32_t flags, QPoint point) override;
  void OnLButtonUp(uint32_t flags, QPoint point) override;
  void OnMouseWheel(uint32_t flags, int delta, QPoint point) override;
  void OnVScroll(int code, int position, QWidget* bar) override;
  void OnPaint(QPainter& painter, const QRect& dirty) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The client rectangle inside the one-pixel border.
  QRect Client() const;
  int Page() const;
  // Moves to `new_offset` (clamped to the range), keeping the bar in step;
  // a move of more than a page repaints, a smaller one scrolls the pixels.
  void ScrollToOffset(int64_t new_offset);
  // Highlight moved by a key or a click: edit text and parent notified.
  void ReportMove();
  void LayoutScrollBar();

  XComboBox* combo_ = nullptr;
  CScaledScrollBar* scroll_bar_ = nullptr;
  bool drop_down_ = true;
  std::array<ComboColor, 4> colors_{};
  int count_ = 0;
  int highlight_ = -1;
  int row_height_ = 1;
  int offset_ = 0;
  int range_max_ = 0;
};

}  // namespace tebin
