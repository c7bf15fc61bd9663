// Small controls that many dialogs share: a tab control whose tabs carry
// page windows, a report list with row operations, a window that paints
// one line of text, and the reading of a number from a dialog item.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QTreeWidget>

#include "tebin/ui/controls.h"
#include "tebin/ui/window.h"

namespace tebin {

class Dialog;

// The item's text read as a real number and truncated to an unsigned 32-bit
// value (ParseTruncatedULong): "12.7" gives 12, no number 0.
uint32_t GetItemULong(const Dialog& dialog, int id);

// Tabs whose item data is a page window (or none). Pages are siblings of
// the control, made by the owner; the control centres them below its tabs
// and shows the page of the selected tab only.
class CPageTabCtrl : public TabControl {
 public:
  explicit CPageTabCtrl(QWidget* parent = nullptr);

  // Inserts a tab at `index` carrying `page`; returns the tab's index or -1.
  // A page is placed below the tabs as TabControl::SetPage does. The
  // layer's tabs have no image lists: `image` is kept with the tab only.
  int AddPage(int index, std::string_view cp1252_caption, QWidget* page, int image = -1);
  // Puts every page below the tabs again.
  void CentrePages();
  // Shows the selected tab's page, hides the others; returns the tab count.
  int ShowCurrentPage();
  // Selects `index` and shows its page; returns the tab selected before.
  int SetCurPage(int index);

  QWidget* Page(int index) const;
  int Image(int index) const;
  // The tab carrying `page`, or -1.
  int IndexOf(const QWidget* page) const;

 private:
  struct Tab {
    QWidget* page;
    int image;
  };
  std::vector<Tab> tabs_;
};

// A list in report form (one row a line, one text a column) with the row
// operations the dialogs use. A click anywhere on a row selects it.
class CRowListCtrl : public QTreeWidget {
 public:
  explicit CRowListCtrl(QWidget* parent = nullptr);

  int RowCount() const { return topLevelItemCount(); }
  // The selected row when exactly one is selected, else -1.
  int GetSelectedIndex() const;
  // Selects only `index` (-1: none) and scrolls it fully into view; 1, or -1
  // (nothing changed) when index is below -1 or beyond the last row.
  int SelectRow(int index);
  // Inserts a row at `index` (held to the row count) with texts[i] in
  // column i; returns the row's index, or -1 for a negative index, no texts,
  // or a text for a column the list does not have (the row then stays).
  int InsertRow(int index, const std::vector<std::string>& texts);
  int AppendRow(const std::vector<std::string>& texts) { return InsertRow(RowCount(), texts); }
  // Writes row + 1 into `column` of every row from `first_row` on.
  void NumberRows(int column, int first_row);
  std::string RowText(int row, int column) const;
};

// A window that paints its text at (0, 0) in the default font and colours.
class CWndText : public Window {
 public:
  explicit CWndText(QWidget* parent = nullptr);

  const std::string& text() const { return text_; }
  void SetText(std::string cp1252);

 protected:
  void OnPaint(QPainter& painter, const QRect& dirty) override;

 private:
  std::string text_;
};

}  // namespace tebin
