// The view of a list window: a header control over rows drawn from the
// frame's answers, with its own scroll bars, printing across and down the
// pages, and text export. See xlist_wnd.h for what a report supplies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QFont>
#include <QPen>

#include "foundation/listwnd/column_def.h"
#include "foundation/listwnd/list_geometry.h"
#include "tebin/ui/document.h"

class QHeaderView;
class QStandardItemModel;

namespace tebin {

class CXListWnd;
class Env;
class IniFile;

class CXListView : public View {
 public:
  static constexpr int kHeaderId = 8000;
  static constexpr int kHeaderHeight = 20;
  static constexpr int kInitialRowCount = 30;
  static constexpr uint8_t kHorizontalMargin = 2;
  static constexpr uint8_t kVerticalMargin = 1;

  CXListView();
  ~CXListView() override;

  // Called by the frame: makes the header, asks the frame for its columns,
  // builds the header when the frame agreed, and takes the frame's row count.
  void CreateForFrame(CXListWnd* frame);
  CXListWnd* frame() const { return frame_; }

  // Replaces the column definitions by copies; shown columns appear in
  // definition order. 0 when memory runs out, else 1.
  int SetColumns(int count, const ColumnDef* columns);
  const std::vector<ColumnDef>& columns() const { return columns_; }
  // Every column index in header order (hidden ones keep their place).
  const std::vector<int>& column_order() const { return order_; }
  // The shown columns in header order.
  std::vector<int> HeaderColumns() const;
  int header_width() const;

  // Changes made by code (and by the column dialog): the header is rebuilt,
  // the scroll ranges recomputed and the view repainted.
  void SetColumnWidth(int column, int width);
  void SetColumnShown(int column, bool shown);
  // Moves the shown column at header position `from` to position `to`.
  void MoveHeaderColumn(int from, int to);
  void ColumnsChanged();
  // Widens each column too narrow for the widest text its rows give (in the
  // row's font); a column wide enough keeps its width.
  void WidenColumnsToTexts();

  // The user's column order, widths and shown flags in a settings file
  // (format in column_def.h). Loading applies at once.
  void SaveColumnLayout(IniFile* ini, std::string_view section, std::string_view key) const;
  bool LoadColumnLayout(const IniFile& ini, std::string_view section, std::string_view key);

  int row_count() const { return row_count_; }
  int row_height() const { return row_height_; }
  int row_pitch() const { return row_height_ + 2 * kVerticalMargin; }
  QHeaderView* header() const { return header_; }
  // The rows area: the client rectangle below the header.
  QRect RowsArea() const;
  int scroll_x() const;
  int scroll_y() const;

  // ---- commands --------------------------------------------------------
  // The column dialog (42000); true when confirmed.
  bool OnColumnsDialog();
  // Print setup (42005), print preview (42003), export (42004).
  void OnPrintSetup();
  void OnPrintPreview();
  void OnExport();
  // The export text of the table (see list_export.h) and its writing;
  // false (after the message) when the file could not be written.
  std::string ExportText();
  bool ExportToFile(const std::string& path, Env* env = nullptr);

  // The paper layout of the print in progress, or of the last one.
  const std::optional<PrintLayout>& print_layout() const { return print_layout_; }

  // ---- View --------------------------------------------------------------
  void OnInitialUpdate() override;
  void OnUpdate(View* sender, intptr_t hint, void* object) override;
  void OnDraw(QPainter& painter) override;
  bool OnPreparePrinting(PrintInfo& info) override;
  void OnBeginPrinting(QPainter& painter, PrintInfo& info) override;
  void OnPrepareDC(QPainter& painter, PrintInfo* info) override;
  void OnPrint(QPainter& painter, PrintInfo& info) override;
  void OnEndPrinting(QPainter& painter, PrintInfo& info) override;

 protected:
  void OnHScroll(int code, int position, QWidget* bar) override;
  void OnVScroll(int code, int position, QWidget* bar) override;
  void OnSize(int type, int width, int height) override;
  void OnMouseWheel(uint32_t flags, int delta, QPoint point) override;

 private:
  void MeasureRowHeight();
  void BuildHeader();
  void PlaceHeader();
  void UpdateScrollRanges();
  void OnHeaderResized(int logical, int old_size, int new_size);
  void OnHeaderMoved(int logical, int old_visual, int new_visual);
  // Rows 0 .. RowLimit() - 1 may be asked for: the view's count, bounded by
  // what the frame holds now.
  int RowLimit() const;
  // The frame's answer for a cell inside the table; empty otherwise.
  std::string FetchCell(int row, int column, uint8_t* style) const;

  CXListWnd* frame_ = nullptr;
  std::vector<ColumnDef> columns_;
  std::vector<int> order_;
  std::vector<int> header_items_;  // column index of each header section
  QHeaderView* header_ = nullptr;
  QStandardItemModel* header_model_ = nullptr;
  bool building_header_ = false;
  int row_count_ = kInitialRowCount;
  int row_height_ = 0;
  QPen grid_pen_;

  std::optional<PrintLayout> print_layout_;
  QFont print_font_;
  QFont print_bold_font_;
};

}  // namespace tebin
