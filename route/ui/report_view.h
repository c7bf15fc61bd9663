// CReportView: the itinerary table on the screen. Draws the header and the
// lines of its ItineraryTable, scrolls them, keeps the selected row (which
// the owner shows on the map), expands and collapses legs on a double
// click, and lets the user resize and move columns with the mouse.
//
// Geometry (screen pixels): line height = text height + 2 x line margin,
// header height = text height + 2 x header margin; the table starts at
// x = 14 - horizontal position; line n has its top at
// (n + 1) x line height - vertical position.
#pragma once

#include <string>
#include <vector>

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include "route/report_model/report_geometry.h"
#include "route/ui/itinerary_table.h"

class QScrollBar;

namespace tebin {

class CReportView : public QWidget {
 public:
  // `table` must outlive the view.
  explicit CReportView(ItineraryTable* table, QWidget* parent = nullptr);

  ItineraryTable* table() const { return table_; }
  const QFont& table_font() const { return font_; }
  void SetTableFont(const QFont& font);
  // Widens the columns whose title or number template the font would cut.
  void FitColumnsToTitles();
  // Widens each enabled column too narrow for its title or for the widest
  // text its rows give as drawn (on a detail row's indent); a column wide
  // enough keeps the width it has.
  void WidenColumnsToContents();

  // New route: expanded flags reset (first leg open), positions 0, row 0
  // selected.
  void ResetLayout();
  // Lays the lines out again and recomputes the scroll ranges.
  void Relayout();
  // After the column chooser: enabled width, positions back to 0, repaint.
  void ColumnsChanged();

  void SelectRow(uint32_t row);
  uint32_t selected_row() const { return selected_row_; }
  // The lateral bar's requests: `jump` selects the first line (Page Up) or
  // the line before the final one; else a negative line acts as `key`
  // pressed once and another line selects that line's row.
  void ScrollRequest(int key, bool jump, int line);
  // Moves the selection by `count` shown rows (negative: up), never onto
  // the final line.
  void MoveSelection(int count);

  int line_height() const { return text_height_ + 2 * kLineMargin; }
  // One line of titles, or two when a title wraps in its column.
  int header_height() const { return header_lines_ * text_height_ + 2 * kHeaderMargin; }
  // The width a column's title needs (on two lines at most) in `font`.
  static int TitleWidth(const QFont& font, const std::string& title);
  // The lines the titles take in columns as wide as they are now.
  static int TitleLines(const QFont& font, const ItineraryTable& table);
  int horizontal_position() const { return hpos_; }
  int vertical_position() const { return vpos_; }
  int horizontal_range() const { return hrange_; }
  int vertical_range() const { return vrange_; }
  int last_line() const { return static_cast<int>(table_->lines().size()) - 1; }
  int VisibleLines() const;

  // Resizes a column by a border drag from `edge` to `x` (content
  // coordinates): a width of 0 or less becomes 10.
  void DragColumnBorder(int column, int edge, int x);
  // Moves column `moved` to the display position of the enabled column
  // whose cell strictly holds `x` (window coordinates); nothing when none
  // or itself.
  void DropColumn(int moved, int x);
  // The enabled column whose right edge is within 9 pixels of x, or -1.
  int BorderAt(int x) const;
  // The enabled column whose header cell holds x, or -1.
  int ColumnAt(int x) const;

  static constexpr int kCellMargin = 2;
  static constexpr int kLineMargin = 1;
  static constexpr int kHeaderMargin = 1;
  static constexpr int kTableLeft = 14;
  static constexpr int kBarWidth = 16;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void MeasureText();
  // The pixels `text` covers as drawn: its advance or its ink, whichever
  // reaches further (a bold face's last glyph may overhang its advance).
  int DrawnWidth(const QString& text) const;
  // A numeric column right-aligns its texts on the column's template.
  int NumericShift(int column, const QString& text) const;
  // How far right of a cell's text start `text` reaches in `column`.
  int TextReach(int column, const QString& text) const;
  void UpdateScrollBars();
  void SetVerticalPosition(int position);
  void SetHorizontalPosition(int position);
  void DrawLine(QPainter& painter, const ItineraryLine& line, int top);
  // The resize line or the moved header cell, inverted over the table.
  void DrawDragFeedback(QPainter& painter);
  int LineTop(int line) const { return header_height() + line * line_height() - vpos_; }
  int LineAt(int y) const;
  ColumnStrip Strip() const;
  int DataRight() const;

  ItineraryTable* table_;
  QFont font_;
  QScrollBar* vbar_ = nullptr;
  QScrollBar* hbar_ = nullptr;
  int text_height_ = 16;
  int header_lines_ = 1;
  int hpos_ = 0;
  int vpos_ = 0;
  int hrange_ = 0;
  int vrange_ = 0;
  uint32_t selected_row_ = 0;
  // Mouse on columns: 0 idle, 1 over a border, 2 resizing, 3 over a header,
  // 4 moving.
  int drag_mode_ = 0;
  int drag_column_ = -1;
  int drag_edge_ = 0;
  int drag_x_ = 0;      // the resize line
  QRect drag_cell_;     // the moved header cell where the drag began
  QPoint drag_start_;
  QPoint drag_point_;
  bool updating_bars_ = false;
  // The first pointer move over the view explains the table once.
  bool tutorial_pending_ = true;
};

}  // namespace tebin
