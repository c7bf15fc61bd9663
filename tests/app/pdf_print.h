// A printout as a person without a printer makes it, read back: the print
// dialog answered with a PDF file, the words of the file with their boxes
// as pdftotext finds them, and the words of a printed table that run past
// their cells.
#pragma once

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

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

// The words of printed page `page` that run past the right edge of their
// cell's text (the cell less `margin` screen pixels each side), as
// "word (title)". The page's first line holds the titles, which start their
// columns; `widths` are the columns' screen widths, in the titles' order.
// A table wider than the paper prints a run of whole columns side by side
// on each page across: the titles on the page say which. `checked` gets how many words below the titles and above the
// page number (the page's last line) were looked at.
inline std::set<std::string> WordsCutOnPage(const std::vector<PdfWord>& words, int page,
                                            const std::vector<std::string>& titles, const std::vector<int>& widths,
                                            int margin, int* checked) {
  *checked = 0;
  std::vector<PdfWord> on_page;
  for (const PdfWord& w : words)
    if (w.page == page) on_page.push_back(w);
  double top = 1e9, footer = -1e9;
  for (const PdfWord& w : on_page) {
    top = std::min(top, w.y_min);
    footer = std::max(footer, w.y_min);
  }
  std::vector<PdfWord> first_line;
  for (const PdfWord& w : on_page)
    if (w.y_min < top + 1) first_line.push_back(w);
  std::sort(first_line.begin(), first_line.end(), [](const PdfWord& a, const PdfWord& b) { return a.x_min < b.x_min; });
  // The run of columns the page holds: the one whose titles, in order, make
  // up the page's first line (a title that wraps has only its first words
  // there).
  std::vector<size_t> columns;  // the titles printed on the page
  std::vector<double> lefts;    // where each of them starts
  size_t used = 0;              // the first line's words they account for
  for (size_t start = 0; start < titles.size(); ++start) {
    std::vector<size_t> run;
    std::vector<double> run_lefts;
    size_t at = 0;
    for (size_t t = start; t < titles.size() && at < first_line.size(); ++t) {
      const QStringList title = ToQString(titles[t]).simplified().split(QLatin1Char(' '));
      if (first_line[at].text != title.front()) break;
      run.push_back(t);
      run_lefts.push_back(first_line[at].x_min);
      for (qsizetype k = 1; ++at < first_line.size() && k < title.size() && first_line[at].text == title[k];) ++k;
    }
    if (at > used) {
      used = at;
      columns = run;
      lefts = run_lefts;
    }
  }
  if (used < first_line.size()) {
    ADD_FAILURE() << "the titles of page " << page << " are not those of columns side by side";
    return {};
  }
  if (lefts.size() < 2) {
    ADD_FAILURE() << "two titles are needed to find the scale of page " << page;
    return {};
  }
  // Points of paper per pixel of screen, from the first and last titles.
  int span = 0;
  for (size_t i = 0; i + 1 < columns.size(); ++i) span += widths[columns[i]];
  const double k = (lefts.back() - lefts.front()) / span;
  EXPECT_GT(k, 0);
  std::set<std::string> cut;
  for (const PdfWord& w : on_page) {
    if (w.y_min < top + 1 || w.y_min >= footer - 0.5) continue;
    size_t i = 0;
    while (i + 1 < lefts.size() && w.x_min >= lefts[i + 1] - margin * k) ++i;
    const double clip_right = lefts[i] + (widths[columns[i]] - 2 * margin) * k;
    if (w.x_max > clip_right + 0.05) cut.insert(FromQString(w.text) + " (" + titles[columns[i]] + ")");
    ++*checked;
  }
  return cut;
}

}  // namespace tebin::testing
