#include "foundation/ui/shared_controls.h"

#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QTabBar>

#include "foundation/util/text_utils.h"
#include "tebin/ui/dialog.h"
#include "tebin/ui/qt_text.h"

namespace tebin {

uint32_t GetItemULong(const Dialog& dialog, int id) { return ParseTruncatedULong(dialog.ItemText(id)); }

// ---- CPageTabCtrl ----

CPageTabCtrl::CPageTabCtrl(QWidget* parent) : TabControl(parent) {
  // Whoever changes the tab, the page follows (the parent still hears the
  // user's changes through the layer's notification).
  QObject::connect(tab_bar(), &QTabBar::currentChanged, this, [this](int) { ShowCurrentPage(); });
}

int CPageTabCtrl::AddPage(int index, std::string_view cp1252_caption, QWidget* page, int image) {
  if (index < 0) return -1;
  const int at = InsertItem(index, cp1252_caption);
  if (at < 0) return -1;
  tabs_.insert(tabs_.begin() + std::min<size_t>(static_cast<size_t>(at), tabs_.size()), Tab{page, image});
  SetPage(at, page);
  // A dialog's OK may check every page: a value a page refuses shows that
  // page before its message. The page may outlive the tabs.
  if (auto* dialog = dynamic_cast<Dialog*>(page)) {
    dialog->SetBringToFront([tabs = QPointer<CPageTabCtrl>(this), page] {
      if (tabs) tabs->SetCurPage(tabs->IndexOf(page));
    });
  }
  return at;
}

int CPageTabCtrl::IndexOf(const QWidget* page) const {
  for (size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i].page == page) return static_cast<int>(i);
  return -1;
}

void CPageTabCtrl::CentrePages() { PlacePages(); }

int CPageTabCtrl::ShowCurrentPage() {
  const int selected = current();
  for (size_t i = 0; i < tabs_.size(); ++i) {
    if (tabs_[i].page) tabs_[i].page->setVisible(static_cast<int>(i) == selected);
  }
  return count();
}

int CPageTabCtrl::SetCurPage(int index) {
  const int previous = current();
  SetCurrent(index);
  ShowCurrentPage();
  return previous;
}

QWidget* CPageTabCtrl::Page(int index) const {
  return index >= 0 && static_cast<size_t>(index) < tabs_.size() ? tabs_[static_cast<size_t>(index)].page : nullptr;
}

int CPageTabCtrl::Image(int index) const {
  return index >= 0 && static_cast<size_t>(index) < tabs_.size() ? tabs_[static_cast<size_t>(index)].image : -1;
}

// ---- CRowListCtrl ----

CRowListCtrl::CRowListCtrl(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
}

int CRowListCtrl::GetSelectedIndex() const {
  const QList<QTreeWidgetItem*> selected = selectedItems();
  return selected.size() == 1 ? indexOfTopLevelItem(selected.front()) : -1;
}

int CRowListCtrl::SelectRow(int index) {
  if (index < -1 || index >= RowCount()) return -1;
  clearSelection();
  if (index >= 0) {
    QTreeWidgetItem* row = topLevelItem(index);
    row->setSelected(true);
    scrollToItem(row, QAbstractItemView::EnsureVisible);
  }
  return 1;
}

int CRowListCtrl::InsertRow(int index, const std::vector<std::string>& texts) {
  if (index < 0 || texts.empty()) return -1;
  const int at = std::min(index, RowCount());
  auto* row = new QTreeWidgetItem();
  insertTopLevelItem(at, row);
  const int actual = indexOfTopLevelItem(row);
  bool complete = true;
  for (size_t column = 0; column < texts.size(); ++column) {
    if (static_cast<int>(column) >= columnCount()) {
      complete = false;
      break;
    }
    topLevelItem(actual)->setText(static_cast<int>(column), ToQString(texts[column]));
  }
  return complete ? actual : -1;
}

void CRowListCtrl::NumberRows(int column, int first_row) {
  for (int row = std::max(first_row, 0); row < RowCount(); ++row) topLevelItem(row)->setText(column, QString::number(row + 1));
}

std::string CRowListCtrl::RowText(int row, int column) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  return item ? FromQString(item->text(column)) : std::string();
}

// ---- CWndText ----

CWndText::CWndText(QWidget* parent) : Window(parent) {}

void CWndText::SetText(std::string cp1252) {
  text_ = std::move(cp1252);
  update();
}

void CWndText::OnPaint(QPainter& painter, const QRect&) {
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(QPoint(0, painter.fontMetrics().ascent()), ToQString(text_));
}

}  // namespace tebin
