#include "route/ui/report_view.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "tebin/ui/help.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/window.h"

namespace tebin {

namespace {
constexpr int kHelpTopic = 503;
constexpr int kTutorialItinerary = 16;
}  // namespace

CReportView::CReportView(ItineraryTable* table, QWidget* parent) : QWidget(parent), table_(table) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  font_ = QFont(QStringLiteral("Times New Roman"));
  font_.setPixelSize(16);
  font_.setBold(true);
  vbar_ = new QScrollBar(Qt::Vertical, this);
  vbar_->setObjectName(QStringLiteral("1111"));
  vbar_->hide();
  hbar_ = new QScrollBar(Qt::Horizontal, this);
  hbar_->setRange(0, 100);
  connect(vbar_, &QScrollBar::valueChanged, this, [this](int v) {
    if (!updating_bars_) SetVerticalPosition(v / std::max(1, line_height()) * line_height());
  });
  connect(hbar_, &QScrollBar::valueChanged, this, [this](int v) {
    if (!updating_bars_) SetHorizontalPosition(v);
  });
  MeasureText();
}

void CReportView::SetTableFont(const QFont& font) {
  font_ = font;
  MeasureText();
  FitColumnsToTitles();
  Relayout();
  update();
}

int CReportView::TitleWidth(const QFont& font, const std::string& title) {
  const QFontMetrics metrics(font);
  return TwoLineTitleWidth(title, [&](const std::string& t) { return metrics.horizontalAdvance(ToQString(t)); });
}

int CReportView::TitleLines(const QFont& font, const ItineraryTable& table) {
  const QFontMetrics metrics(font);
  return TitleLineCount(table, 2 * kCellMargin,
                        [&](const std::string& t) { return metrics.horizontalAdvance(ToQString(t)); });
}

int CReportView::DrawnWidth(const QString& text) const {
  const QFontMetricsF metrics(font_, this);
  return static_cast<int>(std::ceil(std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right())));
}

int CReportView::NumericShift(int column, const QString& text) const {
  const char* tmpl = ReportColumnDefault(column).numeric_template;
  if (tmpl == nullptr) return 0;
  const QFontMetrics metrics(font_, this);
  return std::max(0, metrics.horizontalAdvance(QString::fromLatin1(tmpl)) - metrics.horizontalAdvance(text));
}

int CReportView::TextReach(int column, const QString& text) const {
  return NumericShift(column, text) + DrawnWidth(text);
}

void CReportView::FitColumnsToTitles() {
  // The stored widths suit the original font; another one (or a stand-in
  // for a missing face) must not cut a title, a number's template or a time,
  // on the detail rows' indent too.
  for (int c = 0; c < kReportColumnCount; ++c) {
    int needed = TitleWidth(font_, table_->titles()[c]);
    if (const char* tmpl = ReportColumnDefault(c).numeric_template)
      needed = std::max(needed, kDetailIndent + TextReach(c, QString::fromLatin1(tmpl)));
    const char* time = c == kColClock ? "00:00:00" : c == kColChrono ? "000:00:00" : nullptr;
    if (time != nullptr) needed = std::max(needed, kDetailIndent + DrawnWidth(QString::fromLatin1(time)));
    needed += 2 * kCellMargin + 1;
    int32_t& width = table_->widths()[c];
    if (width < needed) width = needed;
  }
}

void CReportView::WidenColumnsToContents() {
  std::array<int, kReportColumnCount> widest{};
  // A row's texts (its number among the shown rows of its leg, the speed
  // since the row above) follow the layout: measured with every leg open
  // and as laid out now, whichever is wider, on the line's own indent.
  for (const int type : {static_cast<int>(kPrintAllDetails), static_cast<int>(kPrintNormal)}) {
    for (const ItineraryLine& line : table_->Layout(type))
      for (int c : table_->EnabledColumns())
        widest[c] = std::max(widest[c], line.indent + TextReach(c, ToQString(table_->CellText(line.row, c))));
  }
  for (int c : table_->EnabledColumns()) {
    const int needed = std::max(TitleWidth(font_, table_->titles()[c]), widest[c]) + 2 * kCellMargin;
    int32_t& width = table_->widths()[c];
    if (width < needed) width = needed;
  }
}

void CReportView::MeasureText() {
  text_height_ = std::max(1, QFontMetrics(font_).boundingRect(QStringLiteral("I")).height());
}

void CReportView::ResetLayout() {
  for (int leg = 0; leg < table_->leg_count() + 2; ++leg) table_->SetExpanded(leg, leg == 0);
  MeasureText();
  hpos_ = 0;
  vpos_ = 0;
  selected_row_ = 0;
  Relayout();
  update();
}

void CReportView::ColumnsChanged() {
  hpos_ = 0;
  vpos_ = 0;
  Relayout();
  update();
}

int CReportView::DataRight() const { return width() - (vbar_->isVisible() ? kBarWidth : 0); }

int CReportView::VisibleLines() const {
  const int data_height = height() - hbar_->height() - header_height() - 1;
  return std::max(1, data_height / std::max(1, line_height()));
}

void CReportView::Relayout() {
  table_->Layout();
  if (selected_row_ >= table_->row_count() || table_->RowToLine(selected_row_) < 0) {
    selected_row_ = table_->row_count() > 0 ? static_cast<uint32_t>(std::max(0, table_->LineToRow(0))) : 0;
  }
  UpdateScrollBars();
  if (ReportOwner* owner = table_->owner()) {
    owner->SetRouteScrollBar(std::max(0, last_line() - 1), std::max(0, table_->RowToLine(selected_row_)));
  }
}

void CReportView::UpdateScrollBars() {
  updating_bars_ = true;
  header_lines_ = TitleLines(font_, *table_);
  const int lh = std::max(1, line_height());
  const int client_width = width();
  const int table_right = kTableLeft + table_->EnabledWidth();
  hrange_ = HorizontalScrollRange(table_right, client_width);
  if (hpos_ > hrange_) hpos_ = hrange_;
  hbar_->setRange(0, hrange_);
  hbar_->setSingleStep(80);  // a line is 80 pixels, a page 4/5 of the client width
  hbar_->setPageStep(std::max(1, client_width * 4 / 5));
  hbar_->setValue(hpos_);
  const int hbar_height = hbar_->sizeHint().height();
  hbar_->setGeometry(0, height() - hbar_height, std::max(0, width() - kBarWidth), hbar_height);

  const int client_height = height() - hbar_height;
  // The range counts the header as one line; a second line of titles
  // takes its room from the rows.
  vrange_ = VerticalScrollRange(static_cast<int>(table_->lines().size()), lh,
                                client_height - (header_height() - lh));
  if (vpos_ > vrange_) vpos_ = vrange_;
  vbar_->setRange(0, vrange_);
  vbar_->setSingleStep(lh);
  vbar_->setPageStep(4 * lh * (VisibleLines() / 5 + 1));
  vbar_->setValue(vpos_);
  vbar_->setVisible(vrange_ > 0);
  vbar_->setGeometry(width() - kBarWidth, header_height() + 1, 18,
                     std::max(0, client_height - header_height() - 1));
  updating_bars_ = false;
}

void CReportView::SetVerticalPosition(int position) {
  vpos_ = std::clamp(position, 0, vrange_);
  updating_bars_ = true;
  vbar_->setValue(vpos_);
  updating_bars_ = false;
  update();
}

void CReportView::SetHorizontalPosition(int position) {
  hpos_ = std::clamp(position, 0, hrange_);
  updating_bars_ = true;
  hbar_->setValue(hpos_);
  updating_bars_ = false;
  update();
}

void CReportView::resizeEvent(QResizeEvent*) { UpdateScrollBars(); }

void CReportView::paintEvent(QPaintEvent*) {
  SetHelpContext(kHelpTopic);
  table_->Layout();
  QPainter painter(this);
  painter.setFont(font_);
  const int lh = line_height();
  const int hh = header_height();
  // Header.
  painter.fillRect(QRect(0, 0, width(), hh), QColor(192, 192, 192));
  painter.setPen(Qt::black);
  painter.drawLine(0, hh - 1, width(), hh - 1);
  int x = kTableLeft - hpos_;
  for (int c : table_->EnabledColumns()) {
    const int w = table_->widths()[c];
    const QRect box(x + kCellMargin, kHeaderMargin, std::max(0, w - 2 * kCellMargin), hh - kHeaderMargin);
    painter.save();
    painter.setClipRect(box);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, ToQString(table_->titles()[c]));
    painter.restore();
    x += w;
    painter.drawLine(x, 0, x, hh);
  }
  // Lines.
  const std::vector<ItineraryLine>& lines = table_->lines();
  painter.setClipRect(QRect(0, hh + 1, DataRight(), height()));
  for (size_t i = 0; i < lines.size(); ++i) {
    const int top = LineTop(static_cast<int>(i));
    if (top + lh <= hh) continue;
    if (top > height()) break;
    DrawLine(painter, lines[i], top);
  }
  DrawDragFeedback(painter);
}

void CReportView::DrawDragFeedback(QPainter& painter) {
  if (drag_mode_ != 2 && drag_mode_ != 4) return;
  painter.setClipping(false);
  // Inverted, as the pointer's feedback always is: it shows on any colour.
  painter.setCompositionMode(QPainter::RasterOp_NotDestination);
  if (drag_mode_ == 2) {
    painter.fillRect(QRect(drag_x_, 0, 1, height()), Qt::black);
  } else {
    const QRect r = drag_cell_.translated(drag_point_ - drag_start_);
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), Qt::black);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), Qt::black);
    painter.fillRect(QRect(r.left(), r.top() + 1, 1, std::max(0, r.height() - 2)), Qt::black);
    painter.fillRect(QRect(r.right(), r.top() + 1, 1, std::max(0, r.height() - 2)), Qt::black);
  }
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CReportView::DrawLine(QPainter& painter, const ItineraryLine& line, int top) {
  const int lh = line_height();
  const bool selected = line.row == selected_row_ && !line.final_row;
  const QColor background = selected ? QColor(0, 255, 255) : QColor(255, 255, 255);
  painter.fillRect(QRect(0, top + 1, DataRight(), lh - 1), background);
  const QFontMetrics metrics(font_);
  const bool red = line.leg_row || line.final_row;
  int x = kTableLeft - hpos_;
  for (int c : table_->EnabledColumns()) {
    const int w = table_->widths()[c];
    const QRect box(x + kCellMargin, top + 1, std::max(0, std::min(w - 2 * kCellMargin, DataRight() - x - kCellMargin)),
                    lh);
    const QString text = ToQString(table_->CellText(line.row, c));
    const int left = box.left() + line.indent + NumericShift(c, text);
    painter.save();
    painter.setClipRect(box.intersected(painter.clipBoundingRect().toRect()));
    painter.setPen(red ? QColor(255, 0, 0) : QColor(0, 0, 0));
    painter.drawText(QPoint(left, top + 1 + metrics.ascent()), text);
    painter.restore();
    x += w;
    painter.setPen(Qt::black);
    painter.drawLine(x, top, x, top + lh);
  }
  // The first leg's line begins right at the header's foot: it is below it.
  if (line.leg_row && top >= header_height()) {
    uint16_t leg = 0;
    uint32_t position = 0;
    table_->LocateRow(line.row, &leg, &position);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(5 - hpos_, top + 1 + metrics.ascent()),
                     table_->expanded(leg - 1) ? QStringLiteral("-") : QStringLiteral("+"));
  }
}

void CReportView::SelectRow(uint32_t row) {
  const int n = table_->RowToLine(row);
  if (n < 0 || n >= last_line()) return;  // not a line, or the final (arrival) line
  selected_row_ = row;
  const int lh = std::max(1, line_height());
  const int first_visible = vpos_ / lh;
  const int last_visible = first_visible + VisibleLines() - 1;
  if (n < first_visible) SetVerticalPosition(n * lh);
  else if (n > last_visible) SetVerticalPosition((n - VisibleLines() + 1) * lh);
  update();
  const std::string caption = table_->RowCaption(row);
  if (ReportOwner* owner = table_->owner()) {
    // The stretch ends on the row before the next line's row.
    const int next = table_->LineToRow(n + 1);
    const uint32_t before_next = next > 0 ? static_cast<uint32_t>(next - 1) : row;
    uint16_t leg = 0;
    uint32_t position = 0;
    table_->LocateRow(row, &leg, &position);
    owner->ShowRouteLeg(leg - 1, table_->rows()[row].stepSegment, table_->rows()[before_next].stepSegment,
                        caption);
    owner->SetRouteScrollBar(std::max(0, last_line() - 1), n);
  }
}

void CReportView::MoveSelection(int count) {
  if (count == 0 || last_line() < 1) return;
  const int line = std::max(0, table_->RowToLine(selected_row_));
  const int target = std::clamp(line + count, 0, last_line() - 1);
  SelectRow(static_cast<uint32_t>(table_->LineToRow(target)));
}

void CReportView::ScrollRequest(int key, bool jump, int line) {
  if (last_line() < 1) return;
  if (jump) {
    // The two ends the user can select: the final line is never selected.
    const int target = key == Qt::Key_PageUp ? 0 : last_line() - 1;
    SelectRow(static_cast<uint32_t>(table_->LineToRow(target)));
  } else if (line < 0) {
    switch (key) {
      case Qt::Key_Up: MoveSelection(-1); break;
      case Qt::Key_Down: MoveSelection(1); break;
      case Qt::Key_PageUp: MoveSelection(-VisibleLines()); break;
      case Qt::Key_PageDown: MoveSelection(VisibleLines()); break;
      default: break;
    }
  } else if (line < last_line()) {
    SelectRow(static_cast<uint32_t>(table_->LineToRow(line)));
  }
}

void CReportView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      ScrollRequest(event->key(), false, -1);
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void CReportView::wheelEvent(QWheelEvent* event) {
  SetVerticalPosition(vpos_ - event->angleDelta().y() / 120 * line_height());
}

ColumnStrip CReportView::Strip() const {
  return ColumnStrip(table_->EnabledColumns(), table_->widths(), kTableLeft - hpos_);
}

int CReportView::LineAt(int y) const { return LineAtY(y, vpos_, header_height(), line_height()); }

int CReportView::BorderAt(int x) const { return Strip().BorderAt(x); }

int CReportView::ColumnAt(int x) const { return Strip().ColumnAt(x); }

void CReportView::DragColumnBorder(int column, int edge, int x) {
  if (column < 0 || column >= kReportColumnCount) return;
  const int old_width = table_->widths()[column];
  const int width = DraggedColumnWidth(old_width, edge, x);
  table_->widths()[column] = width;
  if (width < old_width && hpos_ > 0) hpos_ = std::max(0, hpos_ - (old_width - width));
  Relayout();
  update();
}

void CReportView::DropColumn(int moved, int x) {
  if (!MoveColumn(table_->order(), moved, ColumnAt(x))) return;
  Relayout();
  update();
}

void CReportView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // Leg rows and the final row name a stop.
    const int y = event->position().toPoint().y();
    const int line = LineAt(y);
    const int row = table_->LineToRow(line);
    if (row >= 0 && y >= header_height()) {
      const int stop = table_->StopOfRow(static_cast<uint32_t>(row));
      uint16_t leg = 0;
      uint32_t position = 0;
      table_->LocateRow(static_cast<uint32_t>(row), &leg, &position);
      if (stop >= 0 && position == 1 && table_->owner()) table_->owner()->ShowStopElement(static_cast<uint16_t>(stop));
    }
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  if (drag_mode_ == 1) {
    drag_mode_ = 2;
    drag_edge_ = Strip().RightEdge(drag_column_);
    drag_x_ = drag_edge_;
    update();
  } else if (drag_mode_ == 3) {
    drag_mode_ = 4;
    const int right = Strip().RightEdge(drag_column_);
    const int width = table_->widths()[drag_column_];
    drag_cell_ = QRect(right - width, 0, width, header_height());
    drag_start_ = drag_point_ = p;
    update();
  }
}

void CReportView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  // The hint waits for a move made with the tutorial on, so turning the
  // tutorial on later still explains the table once.
  ReportOwner* owner = table_->owner();
  if (tutorial_pending_ && owner != nullptr && owner->tutorial_mode()) {
    tutorial_pending_ = false;
    owner->ShowTutorial(kTutorialItinerary);
  }
  if (drag_mode_ == 2 || drag_mode_ == 4) {
    drag_x_ = p.x();
    drag_point_ = p;
    update();
    return;
  }
  const int border = p.y() < height() - 16 ? BorderAt(p.x()) : -1;
  const int header = p.y() < header_height() ? ColumnAt(p.x()) : -1;
  if (border >= 0 && drag_mode_ != 3) {
    drag_mode_ = 1;
    drag_column_ = border;
    setCursor(Qt::SplitHCursor);
  } else if (header >= 0) {
    drag_mode_ = 3;
    drag_column_ = header;
    setCursor(Qt::SizeAllCursor);
  } else {
    drag_mode_ = 0;
    unsetCursor();
  }
}

void CReportView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  if (drag_mode_ == 2) {
    drag_mode_ = 1;
    DragColumnBorder(drag_column_, drag_edge_, p.x());
    return;
  }
  if (drag_mode_ == 4) {
    drag_mode_ = 3;
    DropColumn(drag_column_, p.x());
    update();  // the rectangle goes even when nothing moved
    return;
  }
  const int final_top = LineTop(last_line());
  if (p.y() < header_height() || p.y() >= final_top) return;
  const int line = LineAt(p.y());
  const int row = table_->LineToRow(line);
  if (row >= 0) SelectRow(static_cast<uint32_t>(row));
}

void CReportView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    RunCtrlDoubleClickHook(this);
    return;
  }
  const QPoint p = event->position().toPoint();
  if (p.y() < header_height()) return;
  const int line = LineAt(p.y());
  const int row = table_->LineToRow(line);
  if (row < 0 || line >= last_line()) return;
  const ItineraryLine& l = table_->lines()[line];
  if (!l.leg_row) return;
  uint16_t leg = 0;
  uint32_t position = 0;
  table_->LocateRow(l.row, &leg, &position);
  const bool was_expanded = table_->expanded(leg - 1);
  table_->ToggleLeg(leg - 1);
  if (was_expanded) selected_row_ = l.row;  // collapsing moves the selection to the leg row
  Relayout();
  update();
}

}  // namespace tebin
