#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QPrinter>
#include <QRegularExpression>

#include "tests/support/pdf_pages.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/document.h"
#include "tebin/ui/printing.h"
#include "tests/platform/ui_test_util.h"

namespace tebin {
namespace {

using testing::EnsureTestApplication;
using testing::PdfPageCount;
using testing::ReadFile;
using testing::RecordingHooks;
using testing::TempDir;

class PagedView : public View {
 public:
  int pages = 0;          // 0: the view does not know
  int stop_before = 0;    // OnPrepareDC ends the job before this page
  std::vector<int> printed;
  bool began = false, ended = false;
  QRect page_rect;

  bool OnPreparePrinting(PrintInfo& info) override {
    info.max_page = pages;
    return DoPreparePrinting(info);
  }
  void OnBeginPrinting(QPainter&, PrintInfo&) override { began = true; }
  void OnPrepareDC(QPainter& painter, PrintInfo* info) override {
    View::OnPrepareDC(painter, info);
    if (stop_before > 0 && info->current_page >= stop_before) info->continue_printing = false;
  }
  void OnPrint(QPainter& painter, PrintInfo& info) override {
    printed.push_back(info.current_page);
    page_rect = info.draw_rect;
    painter.drawText(info.draw_rect, Qt::AlignCenter, QStringLiteral("Pag. %1").arg(info.current_page));
  }
  void OnEndPrinting(QPainter&, PrintInfo&) override { ended = true; }
};

void ToPdf(QPrinter& printer, const std::string& path) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(path));
}

TEST(UiPrint, AViewPrintsItsPagesToPdf) {
  EnsureTestApplication();
  TempDir dir;
  const struct {
    int pages, stop_before, expected;
  } cases[] = {
      {3, 0, 3},  // known page count
      {0, 0, 1},  // unknown: one page unless the view goes on
      {0, 3, 1},
      {5, 3, 2},  // the view ends the job early
  };
  for (const auto& c : cases) {
    PagedView view;
    view.pages = c.pages;
    view.stop_before = c.stop_before;
    const std::string path = dir.File("out" + std::to_string(c.pages) + std::to_string(c.stop_before) + ".pdf");
    QPrinter printer(QPrinter::HighResolution);
    ToPdf(printer, path);
    ASSERT_TRUE(view.PrintTo(printer, false, true));
    EXPECT_EQ(PdfPageCount(path), c.expected) << c.pages << "/" << c.stop_before;
    EXPECT_EQ(static_cast<int>(view.printed.size()), c.expected);
    EXPECT_TRUE(view.began && view.ended);
    EXPECT_GT(view.page_rect.width(), 1000);  // device pixels of a high-resolution page
  }
}

TEST(UiPrint, EscapeStopsBetweenPages) {
  EnsureTestApplication();
  TempDir dir;
  PagedView view;
  view.pages = 6;
  QPrinter printer(QPrinter::HighResolution);
  ToPdf(printer, dir.File("cancel.pdf"));
  RecordingHooks hooks;
  hooks.CancelAfter(1);  // Escape seen at the second poll
  ASSERT_TRUE(view.PrintTo(printer, false, true));
  EXPECT_EQ(view.printed, (std::vector<int>{1, 2}));
  EXPECT_EQ(PdfPageCount(dir.File("cancel.pdf")), 2);
}

class PrintAnswers : public CommonDialogHooks {
 public:
  int answer = IDOK;
  int from = 0, to = 0;
  int seen_max = -1;
  int Print(PrintDialogRequest& r) override {
    seen_max = r.max_page;
    if (from > 0) {
      r.printer->setPrintRange(QPrinter::PageRange);
      r.printer->setFromTo(from, to);
    }
    return answer;
  }
};

TEST(UiPrint, ThePrintDialogChoosesThePages) {
  EnsureTestApplication();
  TempDir dir;
  PrintAnswers answers;
  CommonDialogHooks* previous = SetCommonDialogHooks(&answers);
  {
    PagedView view;
    view.pages = 4;
    QPrinter printer(QPrinter::HighResolution);
    ToPdf(printer, dir.File("range.pdf"));
    answers.from = 2;
    answers.to = 3;
    ASSERT_TRUE(view.PrintTo(printer));
    EXPECT_EQ(answers.seen_max, 4);
    EXPECT_EQ(view.printed, (std::vector<int>{2, 3}));
    EXPECT_EQ(PdfPageCount(dir.File("range.pdf")), 2);
  }
  {
    PagedView view;
    view.pages = 4;
    QPrinter printer(QPrinter::HighResolution);
    ToPdf(printer, dir.File("cancelled.pdf"));
    answers.answer = IDCANCEL;
    EXPECT_FALSE(view.PrintTo(printer));
    EXPECT_TRUE(view.printed.empty());
  }
  SetCommonDialogHooks(previous);
}

TEST(UiPrint, ThePrintDialogShowsTheCallersOwnButton) {
  EnsureTestApplication();
  QPrinter printer(QPrinter::HighResolution);
  PrintDialogRequest request;
  request.printer = &printer;
  request.extra_button = "Opzioni...";
  QWidget* pressed_in = nullptr;
  request.on_extra_button = [&](QWidget* dialog) { pressed_in = dialog; };
  QWidget* shown = nullptr;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    shown = QApplication::activeModalWidget();
    if (!shown) return;
    poll.stop();
    for (QPushButton* button : shown->findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("Opzioni...") && button->isVisible()) button->click();
    shown->close();
  });
  poll.start(10);
  EXPECT_EQ(RunPrintDialog(request), IDCANCEL);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(pressed_in, shown);
}

// A PDF file that cannot even be made is named in a message; the printer
// keeps the name the person chose, for the next print dialog.
TEST(UiPrint, APdfFileThatCannotBeMadeIsNamedAndThePrinterKeepsItsName) {
  EnsureTestApplication();
  TempDir dir;
  const std::string pdf = dir.File("missing/stampa.pdf");
  RecordingHooks hooks;
  PagedView view;
  view.pages = 1;
  QPrinter printer(QPrinter::HighResolution);
  ToPdf(printer, pdf);

  EXPECT_FALSE(view.PrintTo(printer, false, true));
  ASSERT_EQ(hooks.boxes().size(), 1u);
  EXPECT_EQ(hooks.boxes()[0].text, "Impossibile scrivere il file di stampa " + pdf + ".");
  EXPECT_EQ(printer.outputFileName().toStdString(), pdf);
  EXPECT_TRUE(view.printed.empty());
}

// The file chosen for a PDF printer in a folder whose name is not ASCII is
// written there, under the name the person chose (a path is the file
// system's UTF-8, not a cp1252 text).
TEST(UiPrint, APdfFileChosenInAFolderOfAccentedLettersIsWrittenThere) {
  EnsureTestApplication();
  TempDir dir;
  const std::string folder = dir.File("Stampe Citt\xc3\xa0/");
  std::filesystem::create_directory(folder);
  struct ChooseFile : CommonDialogHooks {
    std::string path;
    int File(FileDialogRequest& request) override {
      request.path = path;
      return IDOK;
    }
  } answer;
  answer.path = folder + "mappa.pdf";
  CommonDialogHooks* previous = SetCommonDialogHooks(&answer);
  RecordingHooks hooks;
  PagedView view;
  view.pages = 1;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const bool printed = view.PrintTo(printer, false, true);
  SetCommonDialogHooks(previous);

  EXPECT_TRUE(printed);
  EXPECT_TRUE(hooks.boxes().empty()) << hooks.boxes().front().text;
  EXPECT_EQ(PdfPageCount(answer.path), 1);
}

// A link at the scratch name beside the PDF file (planted, or left), to
// another file, is never written through: the pages reach the file chosen,
// open to no one else while they are written, and nothing else changes:
// the link, not this print's to remove, stays.
TEST(UiPrint, ALinkAtThePdfFilesScratchNameIsNotWrittenThrough) {
  EnsureTestApplication();
  TempDir dir;
  const std::string pdf = dir.File("stampa.pdf"), other = dir.File("private.txt");
  testing::WriteFile(other, "kept");
  ASSERT_EQ(::symlink(other.c_str(), (pdf + ".tmp~").c_str()), 0);
  struct ModeWhilePainting : PagedView {
    std::string mode;
    void OnPrint(QPainter& painter, PrintInfo& info) override {
      PagedView::OnPrint(painter, info);
      const QString written = dynamic_cast<QPrinter&>(*painter.device()).outputFileName();
      struct stat st {};
      if (::stat(written.toStdString().c_str(), &st) == 0) mode = std::to_string(st.st_mode & 0777);
    }
  } view;
  view.pages = 1;
  RecordingHooks hooks;
  QPrinter printer(QPrinter::HighResolution);
  ToPdf(printer, pdf);

  ASSERT_TRUE(view.PrintTo(printer, false, true));
  EXPECT_TRUE(hooks.boxes().empty()) << hooks.boxes().front().text;
  EXPECT_EQ(ReadFile(other), "kept");
  EXPECT_EQ(PdfPageCount(pdf), 1);
  EXPECT_EQ(view.mode, std::to_string(0600));
  EXPECT_EQ(printer.outputFileName().toStdString(), pdf);
  EXPECT_EQ(testing::FileNames(dir.path()),
            (std::vector<std::string>{"private.txt", "stampa.pdf", "stampa.pdf.tmp~"}));
}

// A PDF file that lost part of its bytes on the way to the disk is told
// from a whole one, whichever part it lost.
TEST(UiPrint, APdfFileIsWholeOnlyWithEveryByteInItsPlace) {
  EnsureTestApplication();
  TempDir dir;
  PagedView view;
  view.pages = 3;
  QPrinter printer(QPrinter::HighResolution);
  ToPdf(printer, dir.File("whole.pdf"));
  ASSERT_TRUE(view.PrintTo(printer, false, true));
  const std::string whole = ReadFile(dir.File("whole.pdf"));
  ASSERT_GT(whole.size(), 8192u);
  const size_t xref = whole.rfind("xref\n0 ");
  ASSERT_NE(xref, std::string::npos);
  const struct {
    const char* name;
    std::string pdf;
    bool whole;
  } cases[] = {
      {"as written", whole, true},
      {"with CR LF after its end", whole.substr(0, whole.size() - 1) + "\r\n", true},
      {"empty", "", false},
      {"cut at a block", whole.substr(0, 4096), false},
      {"cut before its last line", whole.substr(0, whole.size() - 6), false},
      {"cut inside its table", whole.substr(0, xref + 30), false},
      {"without a block inside", whole.substr(0, 4096) + whole.substr(8192), false},
      {"without a byte before its table", whole.substr(0, xref - 1) + whole.substr(xref), false},
      {"with a byte more before its table", whole.substr(0, xref) + " " + whole.substr(xref), false},
      {"not a PDF file", "startxref\n0\n%%EOF\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWholePdf(c.pdf), c.whole) << c.name;
}

}  // namespace
}  // namespace tebin
