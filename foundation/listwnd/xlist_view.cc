#include "foundation/listwnd/xlist_view.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>

#include <algorithm>
#include <new>
#include <vector>

#include "foundation/listwnd/columns_dlg.h"
#include "foundation/listwnd/list_export.h"
#include "foundation/listwnd/print_font.h"
#include "foundation/listwnd/xl_preview.h"
#include "foundation/listwnd/xlist_wnd.h"
#include "tebin/res/string_ids_shown.h"
#include "tebin/core/hooks.h"
#include "tebin/gdi/device_context.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/controls.h"
#include "tebin/ui/qt_text.h"
#include "tebin/core/string_table.h"
#include "foundation/util/text_utils.h"

namespace tebin {

namespace {

QPrinter& ApplicationPrinter() {
  if (Application* app = Application::instance()) return app->printer();
  static QPrinter fallback(QPrinter::HighResolution);
  return fallback;
}

int ScrollBarExtent(const QWidget* w) { return w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w); }

// One cell's text inside `text_rect`, clipped to `clip`: right-aligned so
// that it ends at the rectangle's right edge, or from its left edge.
void DrawCellText(QPainter& painter, const QRect& text_rect, const QRect& clip, const std::string& text,
                  bool right_aligned) {
  if (text.empty() || clip.isEmpty()) return;
  painter.save();
  painter.setClipRect(clip, Qt::IntersectClip);
  const int flags = Qt::TextSingleLine | Qt::AlignTop | (right_aligned ? Qt::AlignRight : Qt::AlignLeft);
  painter.drawText(text_rect, flags, ToQString(text));
  painter.restore();
}

// A printing font: the screen font with its height scaled vertically and
// its width horizontally.
QFont ScaledFont(gdi::LogFont log, const PrintLayout& layout) {
  log.height = layout.ScaleY(log.height);
  log.width = layout.ScaleX(log.width);
  if (log.height == 0) log.height = -1;
  return gdi::LogFontToQFont(log);
}

}  // namespace

CXListView::CXListView() : grid_pen_(QColor(192, 192, 192), 1, Qt::SolidLine) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Base));
  setPalette(pal);
  OnCommand(kCmdListColumns, [this] { OnColumnsDialog(); });
  OnCommand(kCmdListPrint, [this] { OnFilePrint(false); });
  OnCommand(kCmdListPrintPreview, [this] { OnPrintPreview(); });
  OnCommand(kCmdListExport, [this] { OnExport(); });
  OnCommand(kCmdListPrintSetup, [this] { OnPrintSetup(); });
}

CXListView::~CXListView() = default;

void CXListView::CreateForFrame(CXListWnd* frame) {
  frame_ = frame;
  header_ = new QHeaderView(Qt::Horizontal, this);
  SetControlId(header_, kHeaderId);
  header_model_ = new QStandardItemModel(0, 0, header_);
  header_->setModel(header_model_);
  header_->setSectionsClickable(false);
  header_->setSectionsMovable(true);
  header_->setStretchLastSection(false);
  header_->setMinimumSectionSize(0);
  header_->setSectionResizeMode(QHeaderView::Interactive);
  header_->setDefaultAlignment(Qt::AlignCenter);
  header_->setGeometry(0, 0, 0, kHeaderHeight);
  QObject::connect(header_, &QHeaderView::sectionResized, this,
                   [this](int logical, int old_size, int new_size) { OnHeaderResized(logical, old_size, new_size); });
  QObject::connect(header_, &QHeaderView::sectionMoved, this,
                   [this](int logical, int from, int to) { OnHeaderMoved(logical, from, to); });
  ShowScrollBar(SB_HORZ, true);
  ShowScrollBar(SB_VERT, true);
  scroll_bar(SB_HORZ)->raise();
  scroll_bar(SB_VERT)->raise();

  if (frame_->InitColumns(this) != 0) BuildHeader();
  // Until the first refresh the view would work with a fixed 30 rows; the
  // frame's own count keeps every early cell request inside its table.
  row_count_ = std::max(0, frame_->GetRowCount());
}

int CXListView::SetColumns(int count, const ColumnDef* columns) {
  if (count < 0 || (count > 0 && !columns)) return 0;
  try {
    std::vector<ColumnDef> copy(columns, columns + count);
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
    columns_ = std::move(copy);
    order_ = std::move(order);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

std::vector<int> CXListView::HeaderColumns() const {
  std::vector<int> shown;
  for (int index : order_)
    if (columns_[static_cast<size_t>(index)].shown) shown.push_back(index);
  return shown;
}

int CXListView::header_width() const {
  int64_t sum = 0;
  for (int index : HeaderColumns()) sum += std::max(0, columns_[static_cast<size_t>(index)].width);
  return static_cast<int>(std::min<int64_t>(sum, INT_MAX / 2));
}

void CXListView::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  columns_[static_cast<size_t>(column)].width = std::clamp(width, 0, kMaxColumnWidth);
  ColumnsChanged();
}

void CXListView::SetColumnShown(int column, bool shown) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  columns_[static_cast<size_t>(column)].shown = shown ? 1 : 0;
  ColumnsChanged();
}

void CXListView::MoveHeaderColumn(int from, int to) {
  std::vector<int> shown = HeaderColumns();
  const int n = static_cast<int>(shown.size());
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  const int moved = shown[static_cast<size_t>(from)];
  shown.erase(shown.begin() + from);
  shown.insert(shown.begin() + to, moved);
  // Hidden columns keep their slots; the shown ones fill theirs in the new order.
  size_t next = 0;
  for (int& slot : order_)
    if (columns_[static_cast<size_t>(slot)].shown) slot = shown[next++];
  ColumnsChanged();
}

void CXListView::ColumnsChanged() {
  BuildHeader();
  UpdateScrollRanges();
  Invalidate();
}

void CXListView::WidenColumnsToTexts() {
  if (!frame_) return;
  const QFontMetrics plain(frame_->ListQFont());
  const QFontMetrics bold(frame_->BoldQFont());
  bool widened = false;
  for (int column = 0; column < static_cast<int>(columns_.size()); ++column) {
    int widest = 0;
    for (int row = 0; row < row_count_; ++row) {
      uint8_t style = 0;
      const QString text = ToQString(FetchCell(row, column, &style));
      if (!text.isEmpty()) widest = std::max(widest, (style ? bold : plain).horizontalAdvance(text));
    }
    // A cell's text stands inside its margins and the grid line.
    const int needed = widest > 0 ? std::min(widest + 2 * kHorizontalMargin + 1, kMaxColumnWidth) : 0;
    int& width = columns_[static_cast<size_t>(column)].width;
    if (width < needed) {
      width = needed;
      widened = true;
    }
  }
  if (widened) ColumnsChanged();
}

void CXListView::SaveColumnLayout(IniFile* ini, std::string_view section, std::string_view key) const {
  tebin::SaveColumnLayout(ini, section, key, columns_, order_);
}

bool CXListView::LoadColumnLayout(const IniFile& ini, std::string_view section, std::string_view key) {
  if (!tebin::LoadColumnLayout(ini, section, key, &columns_, &order_)) return false;
  ColumnsChanged();
  return true;
}

// ---- header ------------------------------------------------------------

void CXListView::BuildHeader() {
  if (!header_) return;
  building_header_ = true;
  const std::vector<int> shown = HeaderColumns();
  header_model_->clear();
  header_model_->setColumnCount(static_cast<int>(shown.size()));
  header_items_ = shown;
  for (size_t i = 0; i < shown.size(); ++i) {
    const ColumnDef& c = columns_[static_cast<size_t>(shown[i])];
    auto* item = new QStandardItem(ToQString(c.caption));
    item->setData(shown[i], Qt::UserRole);
    item->setTextAlignment(Qt::AlignCenter);
    header_model_->setHorizontalHeaderItem(static_cast<int>(i), item);
  }
  // Sections back in model order (a user's move has been folded into order_).
  for (int logical = 0; logical < header_->count(); ++logical) {
    const int visual = header_->visualIndex(logical);
    if (visual != logical) header_->moveSection(visual, logical);
  }
  for (size_t i = 0; i < shown.size(); ++i)
    header_->resizeSection(static_cast<int>(i), std::max(0, columns_[static_cast<size_t>(shown[i])].width));
  building_header_ = false;
  PlaceHeader();
}

void CXListView::PlaceHeader() {
  if (!header_) return;
  header_->setGeometry(-scroll_x(), 0, header_width(), kHeaderHeight);
}

void CXListView::OnHeaderResized(int logical, int, int new_size) {
  if (building_header_ || logical < 0 || logical >= static_cast<int>(header_items_.size())) return;
  columns_[static_cast<size_t>(header_items_[static_cast<size_t>(logical)])].width = std::max(0, new_size);
  // The sections keep the user's drag; the header only follows the new width.
  PlaceHeader();
  UpdateScrollRanges();
  Invalidate();
}

void CXListView::OnHeaderMoved(int, int old_visual, int new_visual) {
  if (building_header_) return;
  std::vector<int> shown;
  for (int v = 0; v < header_->count(); ++v) {
    const int logical = header_->logicalIndex(v);
    if (logical >= 0 && logical < static_cast<int>(header_items_.size()))
      shown.push_back(header_items_[static_cast<size_t>(logical)]);
  }
  if (shown.size() != HeaderColumns().size()) return;
  size_t next = 0;
  for (int& slot : order_)
    if (columns_[static_cast<size_t>(slot)].shown) slot = shown[next++];
  Invalidate();
  // The header is rebuilt in the new order once Qt has finished the move.
  QMetaObject::invokeMethod(this, [this] { BuildHeader(); }, Qt::QueuedConnection);
}

// ---- scrolling -----------------------------------------------------------

QRect CXListView::RowsArea() const {
  QRect r = ClientRect();
  r.setTop(r.top() + kHeaderHeight);
  return r;
}

int CXListView::scroll_x() const { return GetScrollPos(SB_HORZ); }
int CXListView::scroll_y() const { return GetScrollPos(SB_VERT); }

void CXListView::UpdateScrollRanges() {
  QRect client = ClientRect();
  if (client.isEmpty() && parentWidget()) client = parentWidget()->rect();
  const int extent = ScrollBarExtent(this);
  const int hmax = HorizontalScrollMax(extent, header_width(), client.width());
  const int vmax = VerticalScrollMax(row_pitch(), row_count_, client.height(), kHeaderHeight, extent);
  SetScrollRange(SB_HORZ, 0, hmax, true);
  SetScrollRange(SB_VERT, 0, vmax, true);
  if (GetScrollPos(SB_HORZ) > hmax) SetScrollPos(SB_HORZ, hmax);
  if (GetScrollPos(SB_VERT) > vmax) SetScrollPos(SB_VERT, vmax);
  PlaceHeader();
}

void CXListView::OnHScroll(int code, int position, QWidget* bar) {
  if (bar) return;
  int minimum = 0, maximum = 0;
  GetScrollRange(SB_HORZ, &minimum, &maximum);
  const int old = scroll_x();
  const int target = std::clamp(HorizontalScrollTarget(code, position, old, ClientRect().width()), 0, maximum);
  if (target == old) return;
  SetScrollPos(SB_HORZ, target);
  PlaceHeader();
  Invalidate();
}

void CXListView::OnVScroll(int code, int position, QWidget* bar) {
  if (bar) return;
  int minimum = 0, maximum = 0;
  GetScrollRange(SB_VERT, &minimum, &maximum);
  const int old = scroll_y();
  const int target =
      std::clamp(VerticalScrollTarget(code, position, old, row_pitch(), RowsArea().height()), 0, maximum);
  if (target == old) return;
  SetScrollPos(SB_VERT, target);
  InvalidateRect(RowsArea());
}

void CXListView::OnMouseWheel(uint32_t, int delta, QPoint) {
  // Three rows a notch, through the same path as the scroll bar's arrows.
  const int code = delta < 0 ? SB_LINEDOWN : SB_LINEUP;
  const int lines = std::max(1, std::abs(delta) / 120) * 3;
  for (int i = 0; i < lines; ++i) OnVScroll(code, 0, nullptr);
}

void CXListView::OnSize(int, int, int) {
  if (!frame_) return;
  UpdateScrollRanges();
}

// ---- updates -------------------------------------------------------------

void CXListView::MeasureRowHeight() {
  row_height_ = frame_ ? QFontMetrics(frame_->ListQFont()).height() : fontMetrics().height();
}

void CXListView::OnInitialUpdate() {
  MeasureRowHeight();
  SetScrollPos(SB_HORZ, 0, false);
  SetScrollPos(SB_VERT, 0, false);
  UpdateScrollRanges();
}

void CXListView::OnUpdate(View*, intptr_t hint, void*) {
  switch (hint) {
    case kHintListFonts:
      MeasureRowHeight();
      BuildHeader();
      UpdateScrollRanges();
      Invalidate();
      break;
    case kHintListRows:
      row_count_ = frame_ ? std::max(0, frame_->GetRowCount()) : 0;
      BuildHeader();
      UpdateScrollRanges();
      Invalidate();
      break;
    default:
      Invalidate();
      break;
  }
}

int CXListView::RowLimit() const {
  if (!frame_) return 0;
  return std::clamp(frame_->GetRowCount(), 0, row_count_);
}

std::string CXListView::FetchCell(int row, int column, uint8_t* style) const {
  *style = 0;
  if (!frame_ || row < 0 || row >= row_count_ || column < 0 || column >= static_cast<int>(columns_.size()))
    return {};
  return frame_->GetCellText(row, column, *style);
}

// ---- screen drawing ------------------------------------------------------

void CXListView::OnDraw(QPainter& painter) {
  if (!frame_) return;
  const QRect area = RowsArea();
  const int pitch = row_pitch();
  const int h = scroll_x();
  const RowSpan rows = VisibleRows(scroll_y(), pitch, area.height(), RowLimit());
  if (rows.count == 0) return;
  const std::vector<int> shown = HeaderColumns();
  const QFont list_font = frame_->ListQFont();
  const QFont bold_font = frame_->BoldQFont();
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.setClipRect(area, Qt::IntersectClip);
  const QPen text_pen(palette().color(QPalette::Text));
  for (int i = 0; i < rows.count; ++i) {
    const int row = rows.first + i;
    const int y = area.top() + i * pitch;
    int x = 0;
    for (int column : shown) {
      const ColumnDef& c = columns_[static_cast<size_t>(column)];
      const int w = std::max(0, c.width);
      uint8_t style = 0;
      const std::string text = FetchCell(row, column, &style);
      painter.setFont(style ? bold_font : list_font);
      painter.setPen(text_pen);
      const QRect text_rect(QPoint(x - h + kHorizontalMargin, y + kVerticalMargin),
                            QPoint(x + w - h - kHorizontalMargin - 1, y + kVerticalMargin + row_height_ - 1));
      DrawCellText(painter, text_rect, text_rect, text, c.alignment == kColumnAlignRight);
      painter.setPen(grid_pen_);
      const QPoint corner(x + w - h - 1, y + pitch - 1);
      painter.drawLine(QPoint(x - h - 1, y + pitch - 1), corner);
      painter.drawLine(corner, QPoint(x + w - h - 1, y - 1));
      x += w;
    }
  }
}

// ---- printing ------------------------------------------------------------

bool CXListView::OnPreparePrinting(PrintInfo& info) {
  info.min_page = 1;
  info.max_page = 0;
  return DoPreparePrinting(info);
}

void CXListView::OnBeginPrinting(QPainter& painter, PrintInfo& info) {
  const gdi::DeviceCaps display = gdi::DeviceCaps::Display();
  PrintMetrics m;
  m.display_dpi_x = display.logpixels_x;
  m.display_dpi_y = display.logpixels_y;
  m.printer_dpi_x = painter.device()->logicalDpiX();
  m.printer_dpi_y = painter.device()->logicalDpiY();
  m.page_width = info.draw_rect.width();
  m.page_height = info.draw_rect.height();
  m.row_height = row_height_;
  m.h_margin = kHorizontalMargin;
  m.v_margin = kVerticalMargin;
  m.header_height = kHeaderHeight;
  for (int column : HeaderColumns()) m.widths.push_back(columns_[static_cast<size_t>(column)].width);
  m.row_count = RowLimit();
  print_layout_.emplace(m);
  if (info.max_page == 0) info.max_page = print_layout_->page_count();
  print_font_ = ScaledFont(frame_->list_font(), *print_layout_);
  print_bold_font_ = ScaledFont(frame_->bold_font(), *print_layout_);
  // The texts each font prints: the headings are bold, a cell as its style says.
  std::vector<QString> plain, bold;
  for (int column : HeaderColumns()) {
    bold.push_back(ToQString(columns_[static_cast<size_t>(column)].caption));
    for (int row = 0; row < m.row_count; ++row) {
      uint8_t style = 0;
      const QString text = ToQString(FetchCell(row, column, &style));
      (style ? bold : plain).push_back(text);
    }
  }
  const double scale_x = print_layout_->scale_x();
  FitPrinterFontWidth(frame_->ListQFont(), &print_font_, painter.device(), scale_x, plain);
  FitPrinterFontWidth(frame_->BoldQFont(), &print_bold_font_, painter.device(), scale_x, bold);
}

void CXListView::OnPrepareDC(QPainter&, PrintInfo* info) {
  // A range chosen beyond the table prints nothing more.
  if (info && print_layout_ && info->current_page > print_layout_->page_count()) info->continue_printing = false;
}

void CXListView::OnPrint(QPainter& painter, PrintInfo& info) {
  if (!print_layout_ || !frame_) return;
  const PrintLayout& L = *print_layout_;
  const int page = info.current_page;
  const PageRect pr = L.PageRectOf(page);
  const int page_w = L.page_width();
  const int hm = L.h_margin(), vm = L.v_margin(), pitch = L.row_pitch(), rh = L.row_height();
  const QRect page_clip(0, 0, page_w, info.draw_rect.height());
  const std::vector<int> shown = HeaderColumns();
  painter.setBackgroundMode(Qt::TransparentMode);

  // Cells of the page, in page coordinates (table x minus the page's left).
  struct Cell {
    int column;
    int left, right;
  };
  std::vector<Cell> cells;
  for (size_t i = 0; i < shown.size(); ++i) {
    const int64_t left = L.column_left(i), right = left + L.column_width(i);
    if (right <= pr.left || left >= pr.right) continue;
    cells.push_back({shown[i], static_cast<int>(left - pr.left), static_cast<int>(right - pr.left)});
  }

  // Headings, in the bold printing font with a black pen.
  const QPen black(Qt::black, 1);
  painter.setFont(print_bold_font_);
  for (size_t i = 0; i < cells.size(); ++i) {
    const Cell& c = cells[i];
    const QRect text_rect(QPoint(c.left + hm, vm), QPoint(c.right - hm - 1, vm + rh - 1));
    painter.setPen(black);
    DrawCellText(painter, text_rect, text_rect & page_clip, columns_[static_cast<size_t>(c.column)].caption, false);
    const int bottom = L.header_height() - 1;
    painter.drawLine(c.left, 0, c.right - 1, 0);
    painter.drawLine(c.right - 1, 0, c.right - 1, bottom);
    painter.drawLine(c.left, bottom, c.right - 1, bottom);
    if (i == 0) painter.drawLine(c.left, 0, c.left, bottom);
  }

  // Rows: those lying wholly inside the page's rows rectangle.
  const RowSpan rows = L.RowsOnPage(page);
  const QPen text_pen(Qt::black);
  for (int k = 0; k < rows.count; ++k) {
    const int row = rows.first + k;
    const int y = static_cast<int>(int64_t{row} * pitch - pr.top);
    for (size_t i = 0; i < cells.size(); ++i) {
      const Cell& c = cells[i];
      const ColumnDef& def = columns_[static_cast<size_t>(c.column)];
      uint8_t style = 0;
      const std::string text = FetchCell(row, c.column, &style);
      painter.setFont(style ? print_bold_font_ : print_font_);
      painter.setPen(text_pen);
      const QRect text_rect(QPoint(c.left + hm, y + vm), QPoint(c.right - hm - 1, y + vm + rh - 1));
      DrawCellText(painter, text_rect, text_rect & page_clip, text, def.alignment == kColumnAlignRight);
      painter.setPen(grid_pen_);
      painter.drawLine(c.left, y + pitch - 1, c.right - 1, y + pitch - 1);
      painter.drawLine(c.right - 1, y, c.right - 1, y + pitch - 1);
      if (i == 0) painter.drawLine(c.left, y, c.left, y + pitch - 1);
    }
  }

  // The page number on the bottom line, in the printer's default font.
  const std::string number = FillPlaceholders(LoadResString(res::kStrPageFooter, "Pag. %s"),
                                              {std::to_string(static_cast<unsigned short>(page))});
  painter.setFont(QFont(QApplication::font(), painter.device()));
  painter.setPen(black);
  painter.drawText(QRect(0, L.printable_height(), page_w, pitch), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                   ToQString(number));
}

void CXListView::OnEndPrinting(QPainter&, PrintInfo&) {
  print_font_ = QFont();
  print_bold_font_ = QFont();
}

// ---- commands --------------------------------------------------------------

bool CXListView::OnColumnsDialog() {
  CColumnsDlg dialog(&columns_, this);
  if (dialog.DoModal() != IDOK) return false;
  ColumnsChanged();
  return true;
}

void CXListView::OnPrintSetup() {
  PrintDialogRequest request;
  request.printer = &ApplicationPrinter();
  request.setup_only = true;
  request.parent = this;
  RunPrintDialog(request);
}

void CXListView::OnPrintPreview() {
  bool print = false;
  {
    CXLPreviewView preview(this, &ApplicationPrinter());
    preview.exec();
    print = preview.print_requested();
  }
  if (print) ExecuteOwnCommand(kCmdListPrint);
}

std::string CXListView::ExportText() {
  return BuildExportText(RowLimit(), HeaderColumns(), [this](int row, int column) {
    uint8_t style = 0;
    return FetchCell(row, column, &style);
  });
}

bool CXListView::ExportToFile(const std::string& path, Env* env) {
  bool ok;
  {
    WaitCursor wait;
    ok = WriteExportFile(path, ExportText(), env);
  }
  // The message comes once the wait cursor is gone.
  if (!ok) ShowExportWriteError();
  return ok;
}

void CXListView::OnExport() {
  FileDialogRequest request;
  request.open = false;
  request.filter = kExportFilter;
  request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  request.parent = this;
  if (RunFileDialog(request) != IDOK || request.path.empty()) return;
  ExportToFile(request.path);
}

}  // namespace tebin
