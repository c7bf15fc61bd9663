#include "route/ui/itinerary_export.h"

#include <algorithm>

#include <QFont>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

#include "foundation/listwnd/print_font.h"
#include "tebin/res/string_ids_shown.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"
#include "tebin/ui/printing.h"
#include "tebin/ui/qt_text.h"
#include "tebin/core/string_table.h"
#include "foundation/util/text_utils.h"

namespace tebin {

namespace {

// Adds cells to the export text, breaking output lines at the maximum.
class ExportWriter {
 public:
  ExportWriter(const ExportOptions& options, std::string* out)
      : separator_(options.separator), max_(std::max(1, options.max_line_length)), out_(out) {}

  void Cell(const std::string& text) {
    out_->append(text);
    out_->append(separator_);
    count_ += static_cast<int64_t>(text.size()) + 1;
    if (count_ >= max_) EndLine();
  }
  void EndLine() {
    out_->append("\r\n");
    count_ = 0;
  }

 private:
  std::string separator_;
  int64_t max_;
  std::string* out_;
  int64_t count_ = 0;
};

int Scaled(double value) { return static_cast<int>(value); }

}  // namespace

std::string BuildItineraryExport(ItineraryTable* table, const ExportOptions& options) {
  std::string text;
  ExportWriter writer(options, &text);
  const std::vector<int> columns = table->EnabledColumns();
  for (int c : columns) writer.Cell(table->titles()[c]);
  writer.EndLine();
  const std::vector<ItineraryLine> lines = table->Layout(options.type);
  for (const ItineraryLine& line : lines) {
    for (int c : columns) writer.Cell(table->CellText(line.row, c));
    writer.EndLine();
  }
  table->Layout(kPrintNormal);
  return text;
}

bool ExportItinerary(const std::string& path, ItineraryTable* table, const ExportOptions& options, Env* env) {
  if (!env) env = Env::Default();
  return IsOutputFileName(path) && env->ReplaceFileContents(path, BuildItineraryExport(table, options));
}

ItineraryPageGeometry ComputeItineraryPages(const ItineraryPrintMetrics& m) {
  ItineraryPageGeometry g;
  const double sx = m.scale_x > 0 ? m.scale_x : 1;
  const double sy = m.scale_y > 0 ? m.scale_y : 1;
  g.line_height = std::max(1, Scaled(m.font_text_height * sy) + 2 * Scaled(m.line_margin * sy));
  g.page_height = std::max(g.line_height, m.page_res_y - g.line_height);
  g.page_width = std::max(1, m.page_res_x);
  // Whole lines below the header band (one or two lines high); at least one.
  g.header_height = g.line_height * std::clamp(m.header_lines, 1, 2);
  g.usable_height = g.line_height * std::max(1, (g.page_height - g.header_height) / g.line_height);
  if (m.type == kPrintWindow) {
    g.total_width = Scaled(m.client_width * sx);
    g.total_height = g.line_height * std::max(0, m.window_lines);
    g.offset_y = Scaled(m.scroll_y * sy) / g.line_height * g.line_height;
    g.offset_x = Scaled((m.scroll_x - 14) * sx);
  } else {
    g.total_width = Scaled(m.enabled_width * sx);
    g.total_height = g.line_height * std::max(0, m.printed_lines);
  }
  g.pages_across = std::max(1, (g.total_width + g.page_width - 1) / g.page_width);
  g.pages_down = std::max(1, (g.total_height + g.usable_height - 1) / g.usable_height);
  return g;
}

namespace {
constexpr int kScreenCellMargin = 2;  // as the table view's cells

// What the page prints in the table font: the titles as they may wrap (whole,
// or in two pieces at a space) and the cells of the lines.
std::vector<QString> PrintedTexts(ItineraryTable& table, const std::vector<ItineraryLine>& lines) {
  std::vector<QString> texts;
  for (int c : table.EnabledColumns()) {
    const std::string& title = table.titles()[c];
    texts.push_back(ToQString(title));
    for (size_t at = title.find(' '); at != std::string::npos; at = title.find(' ', at + 1)) {
      texts.push_back(ToQString(title.substr(0, at)));
      texts.push_back(ToQString(title.substr(at + 1)));
    }
    for (const ItineraryLine& line : lines) texts.push_back(ToQString(table.CellText(line.row, c)));
  }
  return texts;
}

}  // namespace

int PrintItinerary(QPagedPaintDevice* device, ItineraryTable* table, int type, const QFont& screen_font,
                   const ItineraryPrintMetrics& window, int screen_dpi) {
  if (!device || screen_dpi <= 0) return 0;
  const std::vector<ItineraryLine> lines = table->Layout(type);
  ItineraryPrintMetrics m = window;
  m.type = type;
  // The paper and its margins are the device's, as the person set them:
  // the table keeps its size and goes on over pages across.
  m.scale_x = static_cast<double>(device->logicalDpiX()) / screen_dpi;
  m.scale_y = static_cast<double>(device->logicalDpiY()) / screen_dpi;
  m.page_res_x = device->width();
  m.page_res_y = device->height();
  m.font_text_height = QFontMetrics(screen_font).boundingRect(QStringLiteral("I")).height();
  m.enabled_width = table->EnabledWidth();
  m.printed_lines = static_cast<int>(lines.size());
  const QFontMetrics screen_metrics(screen_font);
  m.header_lines = TitleLineCount(*table, 2 * kScreenCellMargin, [&](const std::string& t) {
    return screen_metrics.horizontalAdvance(ToQString(t));
  });
  const ItineraryPageGeometry g = ComputeItineraryPages(m);

  QFont printer_font(screen_font);
  // Points follow the device's resolution by themselves; pixels are scaled.
  if (screen_font.pixelSize() > 0) printer_font.setPixelSize(std::max(1, Scaled(screen_font.pixelSize() * m.scale_y)));
  FitPrinterFontWidth(screen_font, &printer_font, device, m.scale_x, PrintedTexts(*table, lines));
  const int cell_margin = Scaled(kScreenCellMargin * m.scale_x);
  const int line_margin = Scaled(1 * m.scale_y);
  const int indent = Scaled(kDetailIndent * m.scale_x);
  const std::vector<int> columns = table->EnabledColumns();

  PrintSession session(*device);
  if (!session.Begin()) {
    table->Layout(kPrintNormal);
    return 0;
  }
  QPainter& painter = session.painter();
  painter.setFont(printer_font);
  const int pages = g.page_count();
  for (int page = 1; page <= pages; ++page) {
    if (page > 1) device->newPage();
    const ItineraryPageOrigin origin = g.Origin(page);
    const int x0 = origin.x;
    const int y0 = origin.y;
    int band_bottom = y0 + g.usable_height;
    int band_right = x0 + g.page_width;
    if (type == kPrintWindow) {
      band_bottom = std::min(band_bottom, g.offset_y + g.total_height);
      band_right = std::min(band_right, g.offset_x + g.total_width);
    }
    // Nothing of the table runs into the margins: a column cut at a page's
    // edge goes on on the next page across.
    painter.setClipRect(QRect(0, 0, g.page_width, device->height()));
    // Header band.
    painter.setPen(Qt::black);
    int x = 0;
    for (int c : columns) {
      const int w = Scaled(table->widths()[c] * m.scale_x);
      const int left = x - x0;
      x += w;
      if (left + w <= 0 || left >= g.page_width) continue;
      const QRect cell(std::max(0, left), 0, std::min(left + w, g.page_width) - std::max(0, left), g.header_height);
      painter.fillRect(cell, QColor(192, 192, 192));
      const QRect text_box(left + cell_margin, line_margin, w - 2 * cell_margin, g.header_height - line_margin);
      painter.save();
      painter.setClipRect(cell.intersected(text_box), Qt::IntersectClip);
      painter.drawText(text_box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, ToQString(table->titles()[c]));
      painter.restore();
      painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
    // Rows of this band.
    for (size_t i = 0; i < lines.size(); ++i) {
      const int top = static_cast<int>(i) * g.line_height;
      if (top < y0 || top + g.line_height > band_bottom) continue;
      const ItineraryLine& line = lines[i];
      const bool red = line.leg_row || line.final_row;
      const int y = g.header_height + top - y0;
      int cx = 0;
      bool first = true;
      for (int c : columns) {
        const int w = Scaled(table->widths()[c] * m.scale_x);
        const int left = cx - x0;
        cx += w;
        if (cx <= x0 || cx - w >= band_right) continue;
        const QRect cell(left, y, w, g.line_height);
        const QRect clip = cell.adjusted(cell_margin, 0, -cell_margin, 0)
                               .intersected(QRect(0, g.header_height, band_right - x0, g.usable_height));
        painter.save();
        painter.setClipRect(clip, Qt::IntersectClip);
        painter.setPen(red ? QColor(255, 0, 0) : QColor(0, 0, 0));
        const QString text = ToQString(table->CellText(line.row, c));
        if (ItineraryTable::IsNumeric(c)) {
          int right = left + w - 2 * cell_margin - (line.leg_row ? indent : 0);
          painter.drawText(QRect(left, y + line_margin, right - left, g.line_height), Qt::AlignRight | Qt::AlignTop,
                           text);
        } else {
          const int start = left + cell_margin + (line.indent ? indent : 0);
          painter.drawText(QRect(start, y + line_margin, std::max(0, left + w - start), g.line_height),
                           Qt::AlignLeft | Qt::AlignTop, text);
        }
        painter.restore();
        painter.setPen(Qt::black);
        if (first) painter.drawLine(left, y, left, y + g.line_height);
        painter.drawLine(left + w, y, left + w, y + g.line_height);
        first = false;
      }
    }
    // Footer.
    painter.setPen(Qt::black);
    painter.drawText(
        QRect(0, g.page_height, g.page_width, g.line_height), Qt::AlignHCenter | Qt::AlignTop,
        ToQString(FillPlaceholders(LoadResString(res::kStrPageFooter, "Pag. %s"), {std::to_string(page)})));
  }
  const bool written = session.End();
  table->Layout(kPrintNormal);
  return written ? pages : 0;
}

}  // namespace tebin
