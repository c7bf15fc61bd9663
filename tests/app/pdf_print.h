// A printout as a person without a printer makes it, read back: the print
// dialog answered with a PDF file, the words of the file with their boxes
// as pdftotext finds them, the ink of its pages as a person sees them, and
// the words of a printed table that run past their cells.
#pragma once

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tebin/core/hooks.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/qt_text.h"

namespace tebin::testing {

// The print dialog answered with a PDF file.
struct PrintToPdf : CommonDialogHooks {
  std::string path;
  int dialogs = 0;
  std::string extra_button;
  std::function<void(PrintDialogRequest&)> act;  // what the user does in the dialog
  int Print(PrintDialogRequest& request) override {
    ++dialogs;
    extra_button = request.extra_button;
    if (act) act(request);
    request.printer->setOutputFormat(QPrinter::PdfFormat);
    request.printer->setOutputFileName(ToQString(path));
    return IDOK;
  }
};

// One word of a PDF file with its box, in points.
struct PdfWord {
  int page = 0;
  double x_min = 0, x_max = 0;
  double y_min = 0, y_max = 0;
  double page_width = 0, page_height = 0;
  QString text;
};

inline std::vector<PdfWord> PdfWords(const std::string& pdf) {
  QProcess reader;
  reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), ToQString(pdf), QStringLiteral("-")});
  EXPECT_TRUE(reader.waitForFinished(60000)) << "pdftotext (poppler-utils) reads the PDF back";
  const QString html = QString::fromUtf8(reader.readAllStandardOutput());
  std::vector<PdfWord> words;
  const QRegularExpression page_re(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
  const QRegularExpression word_re(QStringLiteral(
      "<word xMin=\"([0-9.-]+)\" yMin=\"([0-9.-]+)\" xMax=\"([0-9.-]+)\" yMax=\"([0-9.-]+)\">([^<]*)</word>"));
  int page = 0;
  double width = 0, height = 0;
  for (const QString& line : html.split(QLatin1Char('\n'))) {
    if (auto m = page_re.match(line); m.hasMatch()) {
      ++page;
      width = m.captured(1).toDouble();
      height = m.captured(2).toDouble();
    } else if (auto w = word_re.match(line); w.hasMatch()) {
      QString text = w.captured(5);
      text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&apos;"), QStringLiteral("'"));
      words.push_back({page, w.captured(1).toDouble(), w.captured(3).toDouble(), w.captured(2).toDouble(),
                       w.captured(4).toDouble(), width, height, text});
    }
  }
  return words;
}

// What a person sees of a printed page: the paper's size and the box of
// its ink, in points from the paper's top left (null on a blank page).
// pdftotext reads clipped texts too; the picture shows only what is drawn.
struct PageInk {
  double page_width = 0, page_height = 0;
  QRectF ink;
};

inline std::vector<PageInk> PdfInk(const std::string& pdf) {
  constexpr int kDpi = 144;
  QTemporaryDir dir;
  QProcess renderer;
  renderer.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-gray"),
                                              QStringLiteral("-png"), ToQString(pdf), dir.filePath(QStringLiteral("p"))});
  EXPECT_TRUE(renderer.waitForFinished(120000)) << "pdftoppm (poppler-utils) draws the PDF's pages";
  std::vector<PageInk> pages;
  const double points = 72.0 / kDpi;
  // pdftoppm numbers the pages with as many digits as the last one has.
  for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("p-*.png")}, QDir::Files, QDir::Name)) {
    const QImage image = QImage(dir.filePath(name)).convertToFormat(QImage::Format_Grayscale8);
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
      const uchar* line = image.constScanLine(y);
      for (int x = 0; x < image.width(); ++x) {
        if (line[x] >= 250) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    PageInk page{image.width() * points, image.height() * points, {}};
    if (right >= 0) page.ink = QRectF(left * points, top * points, (right + 1 - left) * points, (bottom + 1 - top) * points);
    pages.push_back(page);
  }
  return pages;
}

// The printable area of a page across of a table wider than the paper, in
// points from the paper's left: texts may be cut at its edges, where the
// table goes on on the page beside. `points_per_pixel` (paper points per
// screen pixel) places the columns on a page that shows fewer than two
// titles whole.
struct PageSlice {
  double left = 0, right = 0;
  double points_per_pixel = 0;
};

namespace pdf_detail {

constexpr double kTolerance = 0.05;  // points

inline bool Inside(const PdfWord& w, const PageSlice* slice) {
  return !slice || (w.x_min >= slice->left - kTolerance && w.x_max <= slice->right + kTolerance);
}

// The top of the page's first line (its titles) and of its last (the page
// number).
inline std::pair<double, double> TitlesAndFooterTops(const std::vector<PdfWord>& words, int page) {
  double top = 1e9, footer = -1e9;
  for (const PdfWord& w : words) {
    if (w.page != page) continue;
    top = std::min(top, w.y_min);
    footer = std::max(footer, w.y_min);
  }
  return {top, footer};
}

// Where each column starts on page `page`, in points, and `k`, points of
// paper per pixel of screen; empty when the titles do not say (the failure
// is reported). On a slice that shows no title whole, the columns are those
// of the page before, one slice further left.
inline std::vector<double> ColumnLefts(const std::vector<PdfWord>& words, int page,
                                       const std::vector<std::string>& titles, const std::vector<int>& widths,
                                       const PageSlice* slice, double* k) {
  const double top = TitlesAndFooterTops(words, page).first;
  std::vector<PdfWord> first_line;  // the titles' words printed whole
  for (const PdfWord& w : words)
    if (w.page == page && w.y_min < top + 1 && Inside(w, slice)) first_line.push_back(w);
  std::sort(first_line.begin(), first_line.end(), [](const PdfWord& a, const PdfWord& b) { return a.x_min < b.x_min; });
  const auto title_words = [&titles](size_t t) { return ToQString(titles[t]).simplified().split(QLatin1Char(' ')); };
  // The run of columns the page holds: the one whose titles, in order, make
  // up the page's first line (a title that wraps has only its first words
  // there). On a slice the line may begin with the last words of a title
  // cut at the page's left edge.
  std::vector<size_t> columns;  // the titles printed on the page
  std::vector<double> lefts;    // where each of them starts
  size_t used = 0;              // the first line's words they account for
  for (size_t start = 0; start < titles.size(); ++start) {
    size_t at = 0;
    if (slice && start > 0) {
      const QStringList cut = title_words(start - 1);
      for (qsizetype tail = std::min<qsizetype>(cut.size() - 1, static_cast<qsizetype>(first_line.size())); tail > 0;
           --tail) {
        qsizetype n = 0;
        while (n < tail && first_line[static_cast<size_t>(n)].text == cut[cut.size() - tail + n]) ++n;
        if (n == tail) {
          at = static_cast<size_t>(tail);
          break;
        }
      }
    }
    std::vector<size_t> run;
    std::vector<double> run_lefts;
    for (size_t t = start; t < titles.size() && at < first_line.size(); ++t) {
      const QStringList title = title_words(t);
      if (first_line[at].text != title.front()) break;
      run.push_back(t);
      run_lefts.push_back(first_line[at].x_min);
      for (qsizetype n = 1; ++at < first_line.size() && n < title.size() && first_line[at].text == title[n];) ++n;
    }
    if (!run.empty() && at > used) {
      used = at;
      columns = run;
      lefts = run_lefts;
    }
  }
  if (used < first_line.size()) {
    ADD_FAILURE() << "the titles of page " << page << " are not those of columns side by side";
    return {};
  }
  if (slice && lefts.empty() && page > 1) {
    std::vector<double> before = ColumnLefts(words, page - 1, titles, widths, slice, k);
    for (double& left : before) left -= slice->right - slice->left;
    return before;
  }
  if (lefts.size() >= 2) {  // from the first and last titles
    int span = 0;
    for (size_t i = 0; i + 1 < columns.size(); ++i) span += widths[columns[i]];
    *k = (lefts.back() - lefts.front()) / span;
  } else if (slice && !lefts.empty()) {
    *k = slice->points_per_pixel;
  } else {
    ADD_FAILURE() << "two titles are needed to find the scale of page " << page;
    return {};
  }
  EXPECT_GT(*k, 0);
  // Every column starts at its title, or for a column whose title is not
  // whole on the page, at its width from the titles'.
  std::vector<double> column_lefts(titles.size());
  for (size_t i = 0; i < columns.size(); ++i) column_lefts[columns[i]] = lefts[i];
  for (size_t i = columns.front(); i-- > 0;) column_lefts[i] = column_lefts[i + 1] - widths[i] * *k;
  for (size_t i = columns.back() + 1; i < titles.size(); ++i) column_lefts[i] = column_lefts[i - 1] + widths[i - 1] * *k;
  return column_lefts;
}

}  // namespace pdf_detail

// The words of printed page `page` that run past the right edge of their
// cell's text (the cell less `margin` screen pixels each side), as
// "word (title)". The page's first line holds the titles, which start their
// columns; `widths` are the columns' screen widths, in the titles' order.
// With `slice`, the page shows one page width of a wider table: a column,
// its title and its texts may be cut at the slice's edges and nowhere else,
// and words wholly outside it are clipped away and not looked at.
// `checked` gets how many words below the titles and above the page number
// (the page's last line) were looked at.
inline std::set<std::string> WordsCutOnPage(const std::vector<PdfWord>& words, int page,
                                            const std::vector<std::string>& titles, const std::vector<int>& widths,
                                            int margin, int* checked, const PageSlice* slice = nullptr) {
  using pdf_detail::kTolerance;
  *checked = 0;
  double k = 0;
  const std::vector<double> column_lefts = pdf_detail::ColumnLefts(words, page, titles, widths, slice, &k);
  if (column_lefts.empty()) return {};
  const auto [top, footer] = pdf_detail::TitlesAndFooterTops(words, page);
  std::set<std::string> cut;
  for (const PdfWord& w : words) {
    if (w.page != page || w.y_min < top + 1 || w.y_min >= footer - 0.5) continue;
    if (slice && (w.x_max <= slice->left + kTolerance || w.x_min >= slice->right - kTolerance)) continue;  // hidden
    size_t i = 0;
    while (i + 1 < column_lefts.size() && w.x_min >= column_lefts[i + 1] - margin * k) ++i;
    // A word that crosses a slice's edge inside its cell is cut by the page
    // alone: the rest of it is on the page beside.
    const double clip_right = column_lefts[i] + (widths[i] - 2 * margin) * k;
    if (w.x_max > clip_right + kTolerance) cut.insert(FromQString(w.text) + " (" + titles[i] + ")");
    ++*checked;
  }
  return cut;
}

}  // namespace tebin::testing
