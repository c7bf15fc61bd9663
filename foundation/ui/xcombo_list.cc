#include "foundation/ui/xcombo_list.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include "tebin/ui/controls.h"
#include "tebin/ui/qt_text.h"
#include "foundation/ui/scaled_scroll_bar.h"
#include "foundation/ui/xcombo_box.h"

namespace tebin {
namespace {

constexpr int kBorder = 1;      // the list's one-pixel frame
constexpr int kTextIndent = 3;  // row text starts this far right
constexpr int kWheelRows = 3;

QColor ToQColor(ComboColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

XComboList::XComboList() : Window(nullptr) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
}

XComboList::~XComboList() = default;

bool XComboList::Create(const QRect& rect, XComboBox* combo, int id) {
  if (!combo) return false;
  combo_ = combo;
  drop_down_ = combo->DropDown != 0;
  colors_ = combo->Colors;
  const QFont list_font = combo->font();

  if (drop_down_) {
    // A pop-up of its own that never takes the focus from the edit.
    setParent(combo, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setGeometry(rect);
    hide();
  } else {
    setParent(combo);
    set_control_id(id);
    setGeometry(rect);
  }
  setFont(list_font);
  row_height_ = std::max(1, QFontMetrics(list_font).height());

  // Whole rows only: the list, and the control with it, grow by the
  // missing part of a row.
  const int client_height = Client().height();
  if (client_height % row_height_ != 0) {
    const int whole = client_height / row_height_;
    const int extra = static_cast<uint16_t>((whole + 1) * row_height_ - client_height);
    resize(width(), height() + extra);
    combo->GrowBy(extra);
  }

  scroll_bar_ = new CScaledScrollBar(this);
  scroll_bar_->setObjectName("XComboListScrollBar");
  SetControlId(scroll_bar_, kXComboScrollBarId);
  ConnectScrollControl(scroll_bar_, false);
  LayoutScrollBar();
  scroll_bar_->SetScrollPos(0);
  highlight_ = -1;
  UpdateScrollRange();
  if (!drop_down_) show();
  return true;
}

QRect XComboList::Client() const { return rect().adjusted(kBorder, kBorder, -kBorder, -kBorder); }

QRect XComboList::ListArea() const {
  QRect area(0, 0, Client().width(), Client().height());
  if (scroll_bar_ && !scroll_bar_->isHidden()) area.setRight(area.right() - scroll_bar_->width());
  return area;
}

int XComboList::Page() const { return std::max(ListArea().height() - row_height_, row_height_); }

void XComboList::LayoutScrollBar() {
  if (!scroll_bar_) return;
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const QRect client = Client();
  scroll_bar_->setGeometry(client.right() + 1 - extent, client.top(), extent, client.height());
}

void XComboList::resizeEvent(QResizeEvent* event) {
  Window::resizeEvent(event);
  LayoutScrollBar();
}

void XComboList::SetCount(int n) {
  count_ = std::max(0, n);
  UpdateScrollRange();
}

void XComboList::UpdateScrollRange() {
  if (!scroll_bar_) return;
  const int64_t total = static_cast<int64_t>(count_) * row_height_ - Client().height();
  range_max_ = static_cast<int>(std::clamp<int64_t>(total, 0, INT_MAX));
  scroll_bar_->SetScrollRange(0, range_max_, false);
  scroll_bar_->setPageStep(std::max(1, Client().height() / std::max(1, scroll_bar_->Unit)));
  // A shorter range pulls the view back inside it, as the bar would.
  if (offset_ > range_max_) {
    offset_ = range_max_;
    scroll_bar_->SetScrollPos(offset_);
    update();
  }
}

int XComboList::GetTopIndex() const { return offset_ / row_height_; }

int XComboList::GetVisibleCount() const {
  const int fit = ListArea().height() / row_height_;
  const int rest = count_ - GetTopIndex();
  return std::clamp(std::min(fit, rest), 0, 0xFFFF);
}

void XComboList::ScrollToOffset(int64_t new_offset) {
  const int target = static_cast<int>(std::clamp<int64_t>(new_offset, 0, range_max_));
  const int delta = target - offset_;
  offset_ = target;
  if (scroll_bar_) scroll_bar_->SetScrollPos(offset_, true);
  if (delta == 0) return;
  const QRect area = ListArea().translated(kBorder, kBorder);
  if (std::abs(delta) > Page()) update(area);
  else scroll(0, -delta, area);
}

int XComboList::SetHighlight(int index, bool sync_text, bool clear_highlight) {
  if (index > count_ - 1 || index < -1) index = -1;
  highlight_ = clear_highlight ? -1 : index;
  if (!(offset_ == 0 && index <= 0)) ScrollToOffset(static_cast<int64_t>(std::max(index, 0)) * row_height_);
  update();
  if (sync_text && combo_) combo_->SendMessage(XCM_SYNCTEXT);
  return highlight_;
}

void XComboList::OnItemInserted(int index) {
  ++count_;
  UpdateScrollRange();
  if (static_cast<int64_t>(index) * row_height_ <= offset_) ScrollToOffset(static_cast<int64_t>(offset_) + row_height_);
  if (highlight_ >= 0 && highlight_ >= index) ++highlight_;
  update();
}

void XComboList::OnItemRemoved(int index) {
  if (count_ == 0) return;
  --count_;
  // The range shrinks after the offset has followed, so that the same rows
  // stay in view when the list was scrolled to its end.
  const int64_t total = static_cast<int64_t>(count_) * row_height_ - Client().height();
  range_max_ = static_cast<int>(std::clamp<int64_t>(total, 0, INT_MAX));
  int offset = offset_;
  if (static_cast<int64_t>(index) * row_height_ < offset) offset -= row_height_;
  offset_ = std::clamp(offset, 0, range_max_);
  UpdateScrollRange();
  if (scroll_bar_) scroll_bar_->SetScrollPos(offset_);
  if (highlight_ > index) --highlight_;
  else if (highlight_ == index) highlight_ = -1;
  update();
}

void XComboList::OnItemChanged(int) { update(); }

void XComboList::Show() {
  highlight_ = count_ > 0 ? 0 : -1;
  show();
  update();
}

void XComboList::Hide() { hide(); }

void XComboList::ReportMove() {
  if (!combo_) return;
  combo_->SendMessage(XCM_SYNCTEXT);
  combo_->Notify(XCN_SELCHANGE);
  combo_->Notify(XCN_CHANGE);
}

bool XComboList::OnKeyDown(int virtual_key, int, uint32_t) {
  const int h = highlight_;
  const int page = GetVisibleCount();
  int moved;
  switch (virtual_key) {
    case VK_RETURN:
      if (h >= 0 && combo_) combo_->SendMessage(XCM_SYNCTEXT);
      return true;
    case VK_UP:
      if (h <= 0) return true;
      moved = h - 1;
      break;
    case VK_DOWN:
      if (h >= count_ - 1) return true;
      moved = h + 1;
      break;
    case VK_PRIOR:
      if (h <= 0) return true;
      moved = h - std::min(page, h);
      break;
    case VK_NEXT:
      if (h >= count_ - 1) return true;
      moved = h + std::min(page, count_ - h - 1);
      break;
    case VK_HOME:
    case VK_END:
      return true;
    default:
      return false;
  }
  highlight_ = moved;
  const int top = GetTopIndex();
  const int rows = std::max(page, 1);
  if (moved >= 0 && moved < top) ScrollToOffset(static_cast<int64_t>(moved) * row_height_);
  else if (moved > top + rows - 1) ScrollToOffset(static_cast<int64_t>(moved - rows + 1) * row_height_);
  update();
  ReportMove();
  return true;
}

void XComboList::OnLButtonDown(uint32_t, QPoint point) {
  const int y = point.y() - kBorder;
  if (count_ <= 0 || y < 0) return;
  const int64_t row = GetTopIndex() + static_cast<int64_t>(y / row_height_);
  if (row >= count_) return;
  highlight_ = static_cast<int>(row);
  update();
  ReportMove();
}

void XComboList::OnLButtonUp(uint32_t, QPoint) {
  if (!combo_) return;
  combo_->FocusEdit();
  combo_->OnListButtonUp();
}

void XComboList::OnMouseWheel(uint32_t, int delta, QPoint) {
  // Three rows a notch, as the desktop's lists do.
  const int notches = delta / 120;
  if (notches != 0) ScrollToOffset(static_cast<int64_t>(offset_) - static_cast<int64_t>(notches) * kWheelRows * row_height_);
}

void XComboList::OnVScroll(int code, int position, QWidget*) {
  int64_t target = offset_;
  switch (code) {
    case SB_LINEUP:
    case SB_TOP: target -= row_height_; break;
    case SB_LINEDOWN:
    case SB_BOTTOM: target += row_height_; break;
    case SB_PAGEUP: target -= Page(); break;
    case SB_PAGEDOWN: target += Page(); break;
    case SB_THUMBPOSITION: {
      // The thumb's place in pixels, down to a whole row. The bar's coarser
      // units end short of the last rows: its end means the list's end.
      const int unit = scroll_bar_ ? std::max(1, scroll_bar_->Unit) : 1;
      const bool at_end = scroll_bar_ && position >= scroll_bar_->maximum();
      const int64_t pixels = at_end ? range_max_ : static_cast<int64_t>(position) * unit;
      target = pixels / row_height_ * row_height_;
      break;
    }
    default:  // tracking and end of scroll: the rows wait for the release
      return;
  }
  ScrollToOffset(target);
}

void XComboList::OnPaint(QPainter& painter, const QRect&) {
  painter.setClipping(false);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));

  const QRect area = ListArea();
  painter.translate(kBorder, kBorder);
  painter.setClipRect(area);
  painter.setFont(font());
  painter.fillRect(area, ToQColor(colors_[kComboRowBackground]));
  const QFontMetrics metrics(font());
  const int top = GetTopIndex();
  const int rows = GetVisibleCount();
  for (int i = 0; i < rows && combo_; ++i) {
    const int item = top + i;
    std::array<ComboColor, 4> row_colors = colors_;
    const std::string text = combo_->GetItemText(item, row_colors.data());
    const bool lit = item == highlight_;
    const QRect row(area.left(), i * row_height_, area.width(), row_height_);
    painter.fillRect(row, ToQColor(lit ? colors_[kComboHighlightBackground] : colors_[kComboRowBackground]));
    const QString shown = ToQString(text);
    const QColor back = ToQColor(row_colors[lit ? kComboHighlightBackground : kComboRowBackground]);
    const QColor fore = ToQColor(row_colors[lit ? kComboHighlightText : kComboRowText]);
    const QRect text_box(kTextIndent, row.top(), metrics.horizontalAdvance(shown), row_height_);
    painter.fillRect(text_box, back);
    painter.setPen(fore);
    painter.drawText(QPoint(kTextIndent, row.top() + metrics.ascent()), shown);
  }
  painter.resetTransform();
  UpdateScrollRange();
}

}  // namespace tebin
