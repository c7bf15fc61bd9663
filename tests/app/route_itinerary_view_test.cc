// The itinerary table in the running program on the Liechtenstein sample:
// its tutorial hint and help page reach the main window's tutorial and help,
// Ctrl+double-click opens the program's screen capture instead of folding a
// leg, a chosen row's caption leaves the main window its size, times and
// numbers show whole, and "Contenuto Finestra" previews what the window shows.
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/current_objects.h"
#include "app/frame_lateral_topic.h"
#include "app/frame_shell_topic.h"
#include "app/lateral_bar.h"
#include "app/main_frame.h"
#include "app/screen_capture.h"
#include "app/tutorial.h"
#include "tebin/core/ini_file.h"
#include "tebin/ui/help.h"
#include "tebin/ui/qt_text.h"
#include "tests/app/route_app_fixture.h"
#include "tests/support/next_modal.h"

namespace tebin {
namespace {

using testing::kBalzersNode;
using testing::kRuggellNode;
using testing::kSchaanNode;
using testing::kVaduzNode;

class RouteItineraryViewTest : public testing::RouteAppFixture {
 protected:
  CReportView* ShowRoute() {
    CKestrinDoc* doc = doc_ = Open("liechtenstein");
    SetRoute(doc, ROUTE_POINT_TO_POINT,
             {NodeStop(doc, kRuggellNode), NodeStop(doc, kSchaanNode), NodeStop(doc, kBalzersNode)});
    Find(doc);
    ShowItinerary(doc);
    return Report(doc)->view();
  }
  static int LegRowY(CReportView* view) { return view->header_height() + view->line_height() / 2; }
  // Red pixels of the preview's first page as the preview shows it: leg
  // rows and the final row print red, nothing else does.
  static int PreviewRedPixels(CReport* report) {
    int red = -1;
    QTimer::singleShot(0, [&] {
      auto* preview = dynamic_cast<CRepPreviewView*>(QApplication::activeModalWidget());
      if (preview == nullptr) return;
      QPrintPreviewWidget* pages = preview->preview_widget();
      pages->setViewMode(QPrintPreviewWidget::SinglePageView);
      pages->setCurrentPage(1);
      pages->fitInView();
      QApplication::processEvents();
      const QImage image = pages->grab().toImage();
      red = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          const QColor c = image.pixelColor(x, y);
          red += c.red() > 160 && c.green() < 110 && c.blue() < 110;
        }
      preview->reject();
    });
    report->SendCommand(kCmdReportPreview);
    return red;
  }

  CKestrinDoc* doc_ = nullptr;
};

TEST_F(RouteItineraryViewTest, TheTableExplainsItselfOnceTheTutorialIsOnAndNamesItsHelpPage) {
  CReportView* view = ShowRoute();
  Tutorial& tutorial = app_->main_window()->shell().tutorial();
  ASSERT_EQ(tutorial.LoadMessages(kLanguageItalian), 1);
  std::vector<int> hints;
  tutorial.set_presenter([&](int hint, const std::string&) { hints.push_back(hint); });
  // Moves as the window system hands them to the view (another top-level
  // window may lie over it on the test's screen).
  auto move = [view](int x) {
    const QPoint at(x, LegRowY(view));
    QMouseEvent event(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
  };
  tutorial.set_mode(0);
  move(200);
  EXPECT_TRUE(hints.empty());
  tutorial.set_mode(1);
  move(210);
  move(220);
  EXPECT_EQ(hints, (std::vector<int>{16})) << "once, at the first move with the tutorial on";

  SetHelpContext(0);
  view->repaint();
  EXPECT_EQ(HelpContext(), 503u);
}

TEST_F(RouteItineraryViewTest, CtrlDoubleClickOpensTheScreenCaptureAndKeepsTheLegs) {
  CReportView* view = ShowRoute();
  const ItineraryTable& table = Report(doc_)->table();
  const int lines = view->last_line();
  bool capture_shown = false;
  testing::OnNextModal([&](Dialog* d) {
    capture_shown = dynamic_cast<CScreenCaptureDlg*>(d) != nullptr;
    d->EndDialog(IDCANCEL);
  });
  QTest::mouseDClick(view, Qt::LeftButton, Qt::ControlModifier, QPoint(100, LegRowY(view)));
  EXPECT_TRUE(capture_shown);
  EXPECT_TRUE(table.expanded(0)) << "the first leg stays open";
  EXPECT_EQ(view->last_line(), lines);
}

// A chosen row's texts go to the status bar, however long they are,
// without widening the main window: on screen the window grew to the
// caption's width and never shrank back.
TEST_F(RouteItineraryViewTest, ALongRowCaptionLeavesTheMainWindowItsSize) {
  CReportView* view = ShowRoute();
  CMainFrame* main = app_->main_window();
  main->resize(600, 500);
  QApplication::processEvents();
  const QSize before = main->size();
  view->SelectRow(Report(doc_)->table().leg_starts()[1]);
  std::string caption;
  for (const std::string& text : hooks_.status_texts())
    if (text.rfind("2.1,", 0) == 0) caption = text;
  ASSERT_GT(QFontMetrics(main->status_bar()->font()).horizontalAdvance(ToQString(caption)), before.width());
  main->status_bar()->SetPaneText(0, caption);
  QApplication::processEvents();
  EXPECT_LE(main->layout()->totalMinimumSize().width(), before.width());
  EXPECT_EQ(main->size(), before);
}

// Times and numbers of the detail rows, drawn indented, are shown whole.
TEST_F(RouteItineraryViewTest, IndentedTimesAndNumbersFitTheirColumns) {
  CReportView* view = ShowRoute();
  ItineraryTable& table = Report(doc_)->table();
  table.SetExpanded(0, true);
  view->Relayout();
  const QFontMetrics metrics(view->table_font());
  int checked = 0;
  for (const ItineraryLine& line : table.lines()) {
    if (line.indent == 0) continue;
    for (int c : table.EnabledColumns()) {
      if (c != kColClock && c != kColChrono && !ItineraryTable::IsNumeric(c)) continue;
      const std::string text = table.CellText(line.row, c);
      const int needed = line.indent + metrics.horizontalAdvance(ToQString(text)) + 2 * CReportView::kCellMargin;
      EXPECT_LE(needed, table.widths()[c]) << table.titles()[c] << " cuts " << text;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

// The itinerary opens on the column widths the map set keeps: a column too
// narrow for its widest text as shown is widened, one wide enough keeps its
// width, and a width the user dragged survives the next route. Each show
// refitted every column to its texts, and measured the row numbers of a
// long first leg ("1.10") narrower than they draw.
TEST_F(RouteItineraryViewTest, ColumnsKeepTheirStoredWidthsAndWidenToShowEveryTextWhole) {
  const std::string ktr = CopySample("liechtenstein");
  std::array<int32_t, kReportColumnCount> stored{};
  for (int c = 0; c < kReportColumnCount; ++c) stored[static_cast<size_t>(c)] = ReportColumnDefault(c).width;
  stored[kColRow] = 20;      // too narrow for any row number
  stored[kColStreet] = 400;  // wider than every street name
  std::string list;
  for (int32_t w : stored) list.append(list.empty() ? "" : ",").append(std::to_string(w));
  ASSERT_TRUE(WriteProfileString(ktr, "DB_SETTINGS", "ReportColWidth", list));
  doc_ = OpenCopy(ktr);
  SetRoute(doc_, ROUTE_POINT_TO_POINT, {NodeStop(doc_, kVaduzNode), NodeStop(doc_, kBalzersNode)});
  Find(doc_);
  ShowItinerary(doc_);
  CReport* report = Report(doc_);
  CReportView* view = report->view();
  ItineraryTable& table = report->table();
  for (int c : table.EnabledColumns())
    EXPECT_GE(table.widths()[c], stored[static_cast<size_t>(c)]) << table.titles()[c];
  EXPECT_EQ(table.widths()[kColStreet], 400) << "a column that holds its texts keeps its width";

  // Every text whole as drawn, every leg open: its advance or its ink,
  // whichever reaches further, inside the cell less its margins.
  for (int leg = 0; leg < table.leg_count(); ++leg) table.SetExpanded(leg, true);
  view->Relayout();
  const QFontMetricsF metrics(view->table_font(), view);
  bool ten = false;
  for (const ItineraryLine& line : table.lines()) {
    for (int c : table.EnabledColumns()) {
      const QString text = ToQString(table.CellText(line.row, c));
      if (c == kColRow && text == QStringLiteral("1.10")) ten = true;
      double drawn = std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right());
      if (const char* tmpl = ReportColumnDefault(c).numeric_template)
        drawn = std::max(drawn, metrics.horizontalAdvance(QString::fromLatin1(tmpl)));
      EXPECT_LE(line.indent + drawn + 2 * CReportView::kCellMargin, table.widths()[c])
          << FromQString(text) << " is cut in " << table.titles()[c];
    }
  }
  ASSERT_TRUE(ten) << "the first leg has ten rows or more";

  // A width the user chose stays for the next route.
  const int dragged = table.widths()[kColRow] + 60;
  const int edge = CReportView::kTableLeft - view->horizontal_position() + table.widths()[kColRow];
  view->DragColumnBorder(kColRow, edge, edge + 60);
  ASSERT_EQ(table.widths()[kColRow], dragged);
  Find(doc_);
  ShowItinerary(doc_);
  EXPECT_EQ(Report(doc_)->table().widths()[kColRow], dragged);
  EXPECT_EQ(Report(doc_)->table().widths()[kColStreet], 400);
}

// "Contenuto Finestra" prints what the window shows from its scroll
// position: the leg row on top while the window shows it, only detail rows
// once the window has scrolled past it.
TEST_F(RouteItineraryViewTest, TheWindowContentsPreviewShowsTheRowsTheWindowShows) {
  CReportView* view = ShowRoute();
  CReport* report = Report(doc_);
  report->table().SetExpanded(0, true);
  view->Relayout();
  report->resize(report->width(), view->header_height() + 8 * view->line_height() + 60);
  QApplication::processEvents();
  const int shown = view->VisibleLines();
  const ItineraryTable& table = report->table();
  ASSERT_GT(table.RowToLine(table.leg_starts()[1]), shown + 2) << "the first leg must be longer than the window";

  report->options().type = kPrintWindow;
  EXPECT_GT(PreviewRedPixels(report), 0) << "the leg row at the window's top is printed";
  auto* bar = view->findChild<QScrollBar*>(QStringLiteral("1111"));
  ASSERT_NE(bar, nullptr);
  bar->setValue(2 * view->line_height());
  QApplication::processEvents();
  ASSERT_EQ(view->vertical_position(), 2 * view->line_height());
  EXPECT_EQ(PreviewRedPixels(report), 0) << "only the rows the scrolled window shows are printed";
  report->options().type = kPrintNormal;
  EXPECT_GT(PreviewRedPixels(report), 0) << "a normal print starts at the first row";
}

// On screen the itinerary went behind the main window at the first click on
// a menu, and Analizza then hid the covered window instead of showing it.
TEST_F(RouteItineraryViewTest, TheReportWindowsStayOverTheMainWindow) {
  ShowRoute();
  QWindow* main = app_->main_window()->windowHandle();
  ASSERT_NE(main, nullptr);
  DocRouteTopic& route = *doc_->data().route();
  for (QWidget* window : {static_cast<QWidget*>(route.itinerary_report()), static_cast<QWidget*>(route.reach_summary()),
                          static_cast<QWidget*>(route.second_summary())}) {
    ASSERT_NE(window, nullptr);
    window->show();
    QWindow* handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    SCOPED_TRACE(FromQString(window->windowTitle()));
    EXPECT_EQ(handle->transientParent(), main);
    // The window system keeps only these kinds over their owner (X11 marks
    // no plain window as transient for it).
    EXPECT_TRUE(handle->type() == Qt::Dialog || handle->type() == Qt::Tool);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) << "it still maximises";
    window->hide();
  }
}

// In English the itinerary was Italian throughout: its title, its menu, its
// column titles and its directions.
TEST_F(RouteItineraryViewTest, TheItinerarySpeaksTheInterfacesLanguage) {
  ShowRoute();
  auto texts = [this](CReport* report) {
    std::set<std::string> words{FromQString(report->windowTitle()),
                                FromQString(report->menuBar()->actions().first()->text())};
    for (int c : {kColRow, kColClock, kColSignal, kColDirection, kColCrossCount, kColParam1})
      words.insert(report->table().titles()[c]);
    for (uint32_t r = 0; r < report->table().rows().size(); ++r)
      words.insert(report->table().CellText(r, kColDirection));
    return words;
  };
  const std::set<std::string> italian = texts(Report(doc_));
  for (const char* word : {"Itinerario", "&Impostazioni", "Riga", "Segnale", "Direzione", "Prosegui", "Parametro 1"})
    EXPECT_EQ(italian.count(word), 1u) << word;

  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdEnglish));
  QApplication::processEvents();
  Find(doc_);
  ShowItinerary(doc_);
  const std::set<std::string> english = texts(Report(doc_));
  for (const char* word : {"Itinerary", "&Settings", "Row", "Sign", "Direction", "Straight on", "Parameter 1"})
    EXPECT_EQ(english.count(word), 1u) << word;
  for (const std::string& word : english)
    if (!word.empty()) { EXPECT_EQ(italian.count(word), 0u) << word << " stays Italian"; }
  app_->main_window()->SendCommand(res::kCmdItalian);
}

// The language switch makes every map set's report windows again: an
// itinerary shown before it stays shown, in the new language, with its rows
// and the columns the user chose, and Analizza, the lateral bar and a row
// click all reach that window. A map set other than the current one kept
// its Italian itinerary, which Analizza then showed again; the one made
// again came up empty and hidden, with the stored columns.
TEST_F(RouteItineraryViewTest, AnItineraryShownBeforeTheSwitchStaysShownInTheNewLanguage) {
  ShowRoute();
  CReport* italian = Report(doc_);
  std::array<int32_t, kReportColumnCount> flags = italian->EnabledFlags();
  flags[kColState] = 1;
  italian->SetEnabledFlags(flags);
  const int edge = CReportView::kTableLeft + italian->table().widths()[kColRow];
  italian->view()->DragColumnBorder(kColRow, edge, edge + 50);
  const int32_t row_width = italian->table().widths()[kColRow];
  const uint32_t rows = italian->table().row_count();
  const uint32_t chosen = static_cast<uint32_t>(italian->table().LineToRow(3));
  italian->view()->SelectRow(chosen);
  ASSERT_NE(hooks_.status_texts().back().find("Orologio: "), std::string::npos);
  Open("monaco");  // now the current map set
  ASSERT_NE(GetCurrentDocData(), &doc_->data());

  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdEnglish));
  QApplication::processEvents();
  CReport* english = Report(doc_);
  ASSERT_NE(english, nullptr);
  EXPECT_TRUE(english->isVisible());
  EXPECT_EQ(FromQString(english->windowTitle()), "Itinerary");
  EXPECT_EQ(FromQString(english->menuBar()->actions().first()->text()), "&Settings");
  EXPECT_EQ(english->table().titles()[kColRow], "Row");
  EXPECT_EQ(english->table().row_count(), rows);
  EXPECT_EQ(english->EnabledFlags(), flags);
  EXPECT_EQ(english->table().widths()[kColRow], row_width);
  // The chosen row stays chosen, its texts in the status bar in English.
  EXPECT_EQ(english->view()->selected_row(), chosen);
  ASSERT_FALSE(hooks_.status_texts().empty());
  EXPECT_NE(hooks_.status_texts().back().find("Clock: "), std::string::npos) << hooks_.status_texts().back();

  // The lateral bar steps through its rows, and a click chooses one: its
  // caption speaks English.
  Activate(doc_);
  const uint32_t first = english->view()->selected_row();
  ScrollItinerary(&doc_->data(), CLateralBar::kLineRight, 0);
  EXPECT_NE(english->view()->selected_row(), first) << "the lateral bar reaches the itinerary";
  CReportView* view = english->view();
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                    QPoint(100, view->header_height() + 2 * view->line_height() + view->line_height() / 2));
  EXPECT_EQ(view->selected_row(), static_cast<uint32_t>(english->table().LineToRow(2)));
  ASSERT_FALSE(hooks_.status_texts().empty());
  EXPECT_NE(hooks_.status_texts().back().find("Clock: "), std::string::npos) << hooks_.status_texts().back();

  // Analizza hides and shows that same English window.
  Command(doc_, res::kCmdAnalyse);
  EXPECT_FALSE(english->isVisible());
  Command(doc_, res::kCmdAnalyse);
  EXPECT_EQ(Report(doc_), english);
  EXPECT_TRUE(english->isVisible());
  EXPECT_EQ(FromQString(english->windowTitle()), "Itinerary");
  app_->main_window()->SendCommand(res::kCmdItalian);
}

// Every leg row carries its fold marker in the margin left of the table,
// the first one too ("-": the first leg opens expanded).
TEST_F(RouteItineraryViewTest, TheFirstLegRowShowsItsFoldMarker) {
  CReportView* view = ShowRoute();
  view->repaint();
  QApplication::processEvents();
  const QImage image = view->grab().toImage();
  const int lh = view->line_height();
  // Dark pixels in the margin of line n (0: the first line under the header).
  const auto margin_ink = [&](int n) {
    const int top = view->header_height() + n * lh;
    int ink = 0;
    for (int y = top + 1; y < top + lh && y < image.height(); ++y)
      for (int x = 0; x < 14; ++x) ink += qGray(image.pixel(x, y)) < 100;
    return ink;
  };
  int marked_lines = 0;
  for (int n = 1; n < view->last_line(); ++n) marked_lines += margin_ink(n) > 0;
  ASSERT_GE(marked_lines, 1) << "the second leg's marker";
  EXPECT_GT(margin_ink(0), 0) << "no marker on the first leg";
}

}  // namespace
}  // namespace tebin
