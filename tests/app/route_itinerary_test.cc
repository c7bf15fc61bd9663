// The itinerary and the stop editor through the program on the sample sets:
// a selected row shows its stretch on the map, rows name their stops in
// visiting order, catalog stops name their catalog and element, and a typed
// address becomes the segment the update file made.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/doc_catalog_topic.h"
#include "app/doc_overlays.h"
#include "catalog/engine/catalog_set.h"
#include "catalog/ui/element_dlg.h"
#include "route/dialogs/route_stops_dlg.h"
#include "tebin/core/env.h"
#include "tebin/res/control_ids.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/qt_text.h"
#include "tests/app/pdf_print.h"
#include "tests/app/route_app_fixture.h"
#include "tests/support/next_modal.h"
#include "tests/support/temp_dir.h"
#include "route/draw/route_markers.h"

namespace tebin {
namespace {

using testing::kBalzersNode;
using testing::kRuggellNode;
using testing::kSchaanNode;
using testing::kVaduzNode;
using testing::PdfWord;
using testing::PrintToPdf;

class RouteItineraryTest : public testing::RouteAppFixture {
 protected:
  // The window rectangle of a leg's path nodes.
  static QRect LegWindowExtent(CKestrinDoc* doc, uint16_t leg) {
    CNetDB& db = doc->data().network();
    QRect extent;
    for (uint32_t key : doc->data().path().legNodes(leg)) {
      const GeoPoint g = db.nodes().GetPosition(key >> 4);
      WindowPoint w;
      if (!ViewOf(doc)->viewport().GeoToWindow(g.lon, g.lat, &w)) continue;
      extent = extent.united(QRect(w.x, w.y, 1, 1));
    }
    return extent;
  }
};

TEST_F(RouteItineraryTest, SelectingARowBringsItsLegIntoTheViewAndMarksIt) {
  CKestrinDoc* doc = Open("liechtenstein");
  // Ruggell to Schaan, then Schaan to Balzers: the legs meet only at Schaan.
  SetRoute(doc, ROUTE_POINT_TO_POINT, {NodeStop(doc, kRuggellNode), NodeStop(doc, kSchaanNode), NodeStop(doc, kBalzersNode)});
  Find(doc);
  ShowItinerary(doc);
  CKestrinView* view = ViewOf(doc);
  const GeoPoint ruggell = doc->data().network().nodes().GetPosition(kRuggellNode);
  view->ZoomToArea({ruggell.lon - 40000, ruggell.lat + 40000}, {ruggell.lon + 40000, ruggell.lat - 40000});
  QApplication::processEvents();
  // The filter pen, by default the route's own green, in a colour of its own.
  for (int column = 0; column < RoadStyleTable::kColumns; ++column)
    doc->data().overlays().styles().set_cell(RoadStyleTable::kFilterRow, column, {gdi::RGB(255, 0, 255), 5});
  doc->data().overlays().InvalidatePens();
  CReport* report = Report(doc);
  report->view()->SelectRow(report->table().leg_starts()[1]);
  QApplication::processEvents();

  RouteViewState& state = doc->data().route()->commands().state();
  EXPECT_EQ(state.highlightedLeg, 1);
  const QRect leg2 = LegWindowExtent(doc, 1);
  const QPoint centre(view->viewport().client_width() / 2, view->viewport().client_height() / 2);
  EXPECT_TRUE(leg2.adjusted(-2, -2, 2, 2).contains(centre)) << "the view stays on the first leg";
  // What the mark adds to the picture lies on the second leg.
  const QImage marked = view->CaptureClientBitmap();
  state.highlightedLeg = RouteViewState::kNoLeg;
  const QImage plain = view->CaptureClientBitmap();
  ASSERT_EQ(marked.size(), plain.size());
  int inside = 0, outside = 0;
  const QRect near_leg2 = leg2.adjusted(-8, -8, 8, 8);
  for (int y = 0; y < marked.height(); ++y)
    for (int x = 0; x < marked.width(); ++x)
      if (marked.pixel(x, y) != plain.pixel(x, y)) (near_leg2.contains(x, y) ? inside : outside) += 1;
  EXPECT_GT(inside, 50) << "the second leg is marked";
  EXPECT_EQ(outside, 0) << "only the second leg is marked";
  EXPECT_FALSE(doc->data().route()->commands().state().chronometer.empty());
}

TEST_F(RouteItineraryTest, ACircuitNamesItsStopsInVisitingOrderWithTheirHouseNumbers) {
  CKestrinDoc* doc = Open("liechtenstein");
  // Entered out of order: Ruggell and Balzers lie at the two ends.
  std::vector<RouteStop> stops = {NodeStop(doc, kVaduzNode), NodeStop(doc, kRuggellNode), NodeStop(doc, kBalzersNode),
                                  NodeStop(doc, kSchaanNode)};
  for (size_t i = 0; i < stops.size(); ++i) {
    stops[i].houseNumber = static_cast<uint16_t>(11 * (i + 1));
    stops[i].SetParamText(0, "tappa " + std::to_string(i + 1));
  }
  SetRoute(doc, ROUTE_CIRCUIT, {stops[0], stops[1], stops[2], stops[3]});
  Find(doc);
  ShowItinerary(doc);
  CPath& path = doc->data().path();
  CReport* report = Report(doc);
  report->SetEnabledFlags([] {
    std::array<int32_t, kReportColumnCount> on{};
    on.fill(1);
    return on;
  }());
  ItineraryTable& table = report->table();
  const std::vector<uint16_t>& order = path.visitOrder();
  ASSERT_EQ(table.leg_count(), 4);
  ASSERT_GE(order.size(), 4u);
  ASSERT_NE(std::vector<uint16_t>(order.begin(), order.begin() + 4), (std::vector<uint16_t>{0, 1, 2, 3}))
      << "the sample must visit out of the entered order";
  table.Layout();
  auto ends_with = [](const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  };
  for (uint16_t leg = 0; leg <= 4; ++leg) {
    const uint32_t row = leg < 4 ? table.leg_starts()[leg] : table.row_count() - 1;
    const RouteStop& stop = path.workStops()[order[leg % 4]];
    SCOPED_TRACE("leg " + std::to_string(leg + 1));
    EXPECT_TRUE(ends_with(table.CellText(row, kColStreet), ", " + std::to_string(stop.houseNumber)))
        << table.CellText(row, kColStreet);
    EXPECT_EQ(table.CellText(row, kColParam1), stop.ParamText(0));
  }
}

TEST_F(RouteItineraryTest, CatalogStopsShowTheirCatalogAndElement) {
  CKestrinDoc* doc = Open("monaco");
  CDocData& data = doc->data();
  const uint16_t pharmacies = data.catalogs().FindCatalogByName("Farmacie");
  ASSERT_NE(pharmacies, 0);
  data.element_selection().Clear();
  data.element_selection().Add(ElementCondition{pharmacies, 0, 0, ""});
  Command(doc, res::kCmdCatalogLoadIntoRoute);  // Cataloghi > Carica nel percorso
  ASSERT_EQ(data.path().stops().size(), 5u);
  Find(doc);
  ShowItinerary(doc);
  CReport* report = Report(doc);
  std::array<int32_t, kReportColumnCount> flags = report->EnabledFlags();
  flags[kColCatalog] = flags[kColElement] = 1;
  report->SetEnabledFlags(flags);
  ItineraryTable& table = report->table();
  table.Layout();
  CCatalogTable* elements = nullptr;
  ASSERT_EQ(data.catalogs().OpenTable(pharmacies, &elements), 0);
  const uint16_t legs = table.leg_count();
  for (uint16_t leg = 0; leg <= legs; ++leg) {
    const uint32_t row = leg < legs ? table.leg_starts()[leg] : table.row_count() - 1;
    const RouteStop& stop = data.path().workStops()[leg];
    SCOPED_TRACE("leg " + std::to_string(leg + 1));
    EXPECT_EQ(table.CellText(row, kColCatalog), "Farmacie");
    EXPECT_EQ(table.CellText(row, kColElement), elements->GetName(stop.elementId));
  }
  // A right click on a stop's row shows its element.
  std::string shown;
  testing::OnNextModal([&](Dialog* d) {
    if (auto* element = dynamic_cast<CElementDlg*>(d)) shown = element->element.Name;
    d->EndDialog(IDCANCEL);
  });
  CReportView* view = report->view();
  QTest::mouseClick(view, Qt::RightButton, {}, QPoint(100, view->header_height() + view->line_height() / 2));
  EXPECT_EQ(shown, elements->GetName(data.path().workStops()[0].elementId));
}

TEST_F(RouteItineraryTest, TheStopEditorListsTheCatalogsAndPlacesAnElementAtItsAddress) {
  CKestrinDoc* doc = Open("monaco");
  CDocData& data = doc->data();
  const uint16_t pharmacies = data.catalogs().FindCatalogByName("Farmacie");
  std::vector<std::string> catalogs;
  std::vector<RouteStop> added;
  testing::OnNextModal([&](Dialog* d) {
    auto* dlg = dynamic_cast<CRouteStopsDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    Press(dlg, res::kCtlCatalogElement);
    auto* catalog_box = dlg->ItemAs<QComboBox>(res::kCtlCatalogBox);
    for (int i = 0; i < catalog_box->count(); ++i) catalogs.push_back(FromQString(catalog_box->itemText(i)));
    const int farmacie = catalog_box->findData(pharmacies);
    catalog_box->setCurrentIndex(farmacie);
    Q_EMIT catalog_box->activated(farmacie);
    auto* element_box = dlg->ItemAs<QComboBox>(res::kCtlRouteStopsElementBox);
    ASSERT_EQ(element_box->count(), 5);
    element_box->setCurrentIndex(0);
    Q_EMIT element_box->activated(0);
    EXPECT_FALSE(dlg->ItemText(res::kCtlRouteStopsStreetBox).empty() && dlg->ItemText(res::kCtlRouteStopsZoneBox).empty());
    Press(dlg, res::kCtlRouteStopsAdd);
    added = dlg->stops;
    Press(dlg, IDCANCEL);
  });
  data.route()->commands().EditRoute(true);
  EXPECT_EQ(catalogs.size(), data.catalogs().records().size() - data.catalogs().free_slots());
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].catalogId, pharmacies);
  EXPECT_EQ(added[0].elementId, 1u);
  EXPECT_NE(added[0].segmentId, 0u);
  EXPECT_EQ(data.route()->stop_services()->ElementText(added[0].networkId, pharmacies, 1).rfind("Farmacie, ", 0), 0u);
}

TEST_F(RouteItineraryTest, ATypedAddressResolvesToTheSegmentOfTheUpdateFile) {
  CKestrinDoc* doc = Open("liechtenstein");
  std::vector<RouteStop> added;
  testing::OnNextModal([&](Dialog* d) {
    auto* dlg = dynamic_cast<CRouteStopsDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    dlg->ItemAs<QComboBox>(res::kCtlTypeBox)->setCurrentIndex(1);  // Città
    dlg->SetItemText(res::kCtlRouteStopsZoneBox, "Balzers,Liechtenstein");
    dlg->SetItemText(res::kCtlRouteStopsStreetBox, "Alberweg");
    dlg->SetItemText(res::kCtlRouteStopsNumberEdit, "0");
    Press(dlg, res::kCtlRouteStopsAdd);
    added = dlg->stops;
    Press(dlg, IDCANCEL);
  });
  doc->data().route()->commands().EditRoute(true);
  ASSERT_EQ(added.size(), 1u) << (hooks_.boxes().empty() ? "" : hooks_.boxes().back().text);
  EXPECT_EQ(added[0].streetId, testing::kAlberwegStreet);
  EXPECT_EQ(added[0].segmentId, testing::kAlberwegSegment);
  EXPECT_EQ(added[0].zone, MakeZoneRef(1, ZONE_TOWN));
  EXPECT_EQ(added[0].networkId, 2);
}

TEST_F(RouteItineraryTest, TheItineraryOpensWideEnoughForItsColumnsAndTheirTitles) {
  CKestrinDoc* doc = Open("liechtenstein");
  SetRoute(doc, ROUTE_POINT_TO_POINT, {NodeStop(doc, kVaduzNode), NodeStop(doc, kRuggellNode)});
  Find(doc);
  CReport* report = Report(doc);
  std::array<int32_t, kReportColumnCount> few{};
  for (int c : {kColRow, kColClock, kColChrono, kColStreet, kColTown, kColVehicleCost}) few[static_cast<size_t>(c)] = 1;
  report->SetEnabledFlags(few);
  ShowItinerary(doc);
  const ItineraryTable& table = report->table();
  // As wide as the columns, or as the screen when they are wider.
  const int screen = report->screen()->availableGeometry().width();
  EXPECT_GE(report->view()->width(), std::min(CReportView::kTableLeft + table.EnabledWidth(), screen - 40))
      << "the stored 600 x 250 cuts the columns off";
  const QFontMetrics metrics(report->view()->table_font());
  for (int c : table.EnabledColumns()) {
    EXPECT_LE(metrics.horizontalAdvance(ToQString(table.titles()[c])) + 2 * CReportView::kCellMargin,
              table.widths()[c])
        << table.titles()[c] << " is cut";
  }
}

int PdfPages(const std::string& path) {
  std::string bytes;
  if (!Env::Default()->ReadFileToString(path, &bytes)) return -1;
  int pages = 0;
  for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
    pages += bytes.compare(at, 12, "/Type /Pages") != 0 ? 1 : 0;
  return pages;
}

TEST_F(RouteItineraryTest, ThePreviewShowsTheReportsPagesAndItsPrintButtonPrintsThem) {
  CKestrinDoc* doc = Open("liechtenstein");
  SetRoute(doc, ROUTE_POINT_TO_POINT, {NodeStop(doc, kBalzersNode), NodeStop(doc, kRuggellNode)});
  Find(doc);
  ShowItinerary(doc);
  CReport* report = Report(doc);
  report->table().SetExpanded(0, true);  // every row of the one leg
  report->view()->Relayout();
  testing::TempDir out;
  PrintToPdf answer;
  answer.path = out.path() + "/itinerario.pdf";
  CommonDialogHooks* previous = SetCommonDialogHooks(&answer);

  int previewed = 0;
  QTimer::singleShot(0, [&] {
    auto* preview = dynamic_cast<CRepPreviewView*>(QApplication::activeModalWidget());
    ASSERT_NE(preview, nullptr);
    QApplication::processEvents();
    previewed = preview->preview_widget()->pageCount();
    preview->PressPrint();
  });
  ASSERT_TRUE(report->SendCommand(kCmdReportPreview));
  SetCommonDialogHooks(previous);

  EXPECT_GE(previewed, 1);
  EXPECT_EQ(answer.dialogs, 1);
  EXPECT_EQ(PdfPages(answer.path), previewed) << "the preview shows the pages that print";
}

TEST_F(RouteItineraryTest, ThePrintDialogsOptionsButtonChoosesThePrintType) {
  CKestrinDoc* doc = Open("liechtenstein");
  SetRoute(doc, ROUTE_POINT_TO_POINT, {NodeStop(doc, kVaduzNode), NodeStop(doc, kRuggellNode)});
  Find(doc);
  ShowItinerary(doc);
  CReport* report = Report(doc);
  testing::TempDir out;
  PrintToPdf answer;
  answer.path = out.path() + "/punti.pdf";
  bool line_length_asked = true;
  answer.act = [&](PrintDialogRequest& request) {
    testing::OnNextModal([&](Dialog* options) {
      line_length_asked = options->Item(res::kCtlLargestNumberEdit)->isEnabled();
      for (QAbstractButton* radio : options->findChildren<QAbstractButton*>())
        if (FromQString(radio->text()) == "&Punti Principali") radio->click();
      Press(options, IDOK);
    });
    ASSERT_TRUE(request.on_extra_button);
    request.on_extra_button(nullptr);
  };
  CommonDialogHooks* previous = SetCommonDialogHooks(&answer);
  ASSERT_TRUE(report->SendCommand(kCmdReportPrint));
  SetCommonDialogHooks(previous);

  EXPECT_EQ(answer.dialogs, 1) << "no options dialog before the print dialog";
  EXPECT_EQ(answer.extra_button, "Opzioni...");
  EXPECT_FALSE(line_length_asked);
  EXPECT_EQ(report->options().type, kPrintMainPoints);
  EXPECT_GE(PdfPages(answer.path), 1);
}


// The row numbers follow the layout, so the columns are measured after it;
// titles of several words wrap once instead of widening their columns; the
// stored widths are where the columns start.
TEST_F(RouteItineraryTest, TheItinerarysColumnsHoldTheirTextsAndTheWindowShowsThem) {
  CKestrinDoc* doc = Open("liechtenstein");
  SetRoute(doc, ROUTE_POINT_TO_POINT, {NodeStop(doc, kBalzersNode), NodeStop(doc, kRuggellNode)});
  Find(doc);
  ShowItinerary(doc);  // the default columns
  CReport* report = Report(doc);
  ItineraryTable& table = report->table();
  const QFontMetrics metrics(report->view()->table_font());
  for (int c : table.EnabledColumns()) {
    int widest = 0;
    for (uint32_t r = 0; r < table.rows().size(); ++r)
      widest = std::max(widest, metrics.horizontalAdvance(ToQString(table.CellText(r, c))));
    EXPECT_LE(kDetailIndent + widest + 2 * CReportView::kCellMargin, table.widths()[c])
        << table.titles()[c] << " cuts its texts";
  }
  const int wanted = CReportView::kTableLeft + table.EnabledWidth() + CReportView::kBarWidth;
  const int screen = report->screen()->availableGeometry().width();
  EXPECT_GE(report->width(), std::min(wanted, screen - 40));
  for (int c : table.EnabledColumns())
    EXPECT_GE(table.widths()[c], ReportColumnDefault(c).width) << table.titles()[c] << " lost its stored width";
}

// Every column of the itinerary shown.
void ShowEveryColumn(CReport* report) {
  std::array<int32_t, kReportColumnCount> every{};
  every.fill(1);
  report->SetEnabledFlags(every);
}

// The itinerary printed through its print command to a PDF file: the words
// pdftotext reads back from it, and the ink of its pages.
struct Printout {
  std::vector<PdfWord> words;
  std::vector<testing::PageInk> pages;
};

Printout PrintReport(CReport* report) {
  testing::TempDir out;
  PrintToPdf answer;
  answer.path = out.path() + "/itinerario.pdf";
  CommonDialogHooks* previous = SetCommonDialogHooks(&answer);
  const bool printed = report->SendCommand(kCmdReportPrint);
  SetCommonDialogHooks(previous);
  EXPECT_TRUE(printed);
  return {testing::PdfWords(answer.path), testing::PdfInk(answer.path)};
}

// The printable area of the application's printer: each page across shows
// that much of the table, at 72 points to the screen's 96 pixels.
testing::PageSlice PrintableSlice(QPrinter& printer) {
  const QRectF area = printer.pageLayout().paintRect(QPageLayout::Point);
  return {area.left(), area.right(), 72.0 / 96};
}

// Titles that filled their cells ran into the next ones ("CronometroTipo"
// as the PDF's text): each title keeps a space's width to spare. A title
// is whole on a page, or cut only where the page's printable area ends, and
// nothing is drawn in the margins.
TEST_F(RouteItineraryTest, APrintedItineraryHasEveryColumnInsideThePage) {
  CKestrinDoc* doc = Open("liechtenstein");
  SetRoute(doc, ROUTE_POINT_TO_POINT, {NodeStop(doc, kBalzersNode), NodeStop(doc, kRuggellNode)});
  Find(doc);
  ShowItinerary(doc);
  CReport* report = Report(doc);
  const QRectF area = app_->printer().pageLayout().paintRect(QPageLayout::Point);
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "every column" : "the default columns");
    if (all) ShowEveryColumn(report);
    const Printout printout = PrintReport(report);
    const std::vector<PdfWord>& words = printout.words;
    ASSERT_FALSE(words.empty());
    ASSERT_EQ(static_cast<int>(printout.pages.size()), words.back().page);
    for (size_t page = 0; page < printout.pages.size(); ++page) {
      const QRectF ink = printout.pages[page].ink;
      ASSERT_FALSE(ink.isNull()) << "page " << page + 1 << " is blank";
      EXPECT_TRUE(area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(ink))
          << "page " << page + 1 << " prints in its margins: ink " << ink.left() << ".." << ink.right()
          << ", printable " << area.left() << ".." << area.right();
    }
    const auto crosses_edge = [&area](const PdfWord& w) {
      return (w.x_min < area.left() && w.x_max > area.left()) || (w.x_min < area.right() && w.x_max > area.right());
    };
    std::map<int, double> tops;  // of each page's titles
    for (const PdfWord& w : words) {
      const auto [at, added] = tops.try_emplace(w.page, w.y_min);
      at->second = std::min(at->second, w.y_min);
    }
    for (int c : report->table().EnabledColumns()) {
      const QString title = ToQString(report->table().titles()[c]).simplified();
      for (const QString& word : title.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Whole inside a page, or a piece of it cut at a page's edge.
        const bool printed = std::any_of(words.begin(), words.end(), [&](const PdfWord& w) {
          if (w.y_min >= tops[w.page] + 1) return false;
          if (w.text == word && w.x_min >= area.left() - 0.05 && w.x_max <= area.right() + 0.05) return true;
          return crosses_edge(w) && (word.startsWith(w.text) || word.endsWith(w.text));
        });
        EXPECT_TRUE(printed) << FromQString(word) << " of " << FromQString(title) << " is not printed whole";
      }
    }
  }
}

// The printer's glyphs are not hinted to whole pixels as the screen's are,
// so a text that fills its cell on screen ("Gamprin-Bendern", "Feldkircher
// Strasse") was cut at the cell's right edge on paper. Every printed word
// ends inside its cell, the cells found from where the titles print.
TEST_F(RouteItineraryTest, TextsWholeOnScreenPrintWholeInTheirCells) {
  CKestrinDoc* doc = Open("liechtenstein");
  SetRoute(doc, ROUTE_POINT_TO_POINT, {NodeStop(doc, kBalzersNode), NodeStop(doc, kRuggellNode)});
  Find(doc);
  ShowItinerary(doc);
  CReport* report = Report(doc);
  report->options().type = kPrintAllDetails;
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "every column" : "the default columns");
    if (all) ShowEveryColumn(report);
    ItineraryTable& table = report->table();
    const std::vector<int> columns = table.EnabledColumns();
    const int margin = CReportView::kCellMargin;
    // On screen each text is whole in its cell, these two among them.
    const QFontMetrics metrics(report->view()->table_font());
    std::set<std::string> texts;
    for (const ItineraryLine& line : table.Layout(kPrintAllDetails))
      for (int c : columns) {
        const std::string text = table.CellText(line.row, c);
        texts.insert(text);
        EXPECT_LE(line.indent + metrics.horizontalAdvance(ToQString(text)), table.widths()[c] - 2 * margin)
            << text << " is cut on screen";
      }
    report->view()->Relayout();
    ASSERT_TRUE(texts.count("Gamprin-Bendern"));
    ASSERT_TRUE(texts.count("Feldkircher Strasse"));

    const std::vector<PdfWord> words = PrintReport(report).words;
    ASSERT_FALSE(words.empty());
    const testing::PageSlice slice = PrintableSlice(app_->printer());
    std::vector<std::string> titles;
    std::vector<int> widths;
    for (int c : columns) {
      titles.push_back(table.titles()[c]);
      widths.push_back(table.widths()[c]);
    }
    // A page across may hold only columns without texts (the parameters').
    // A text may be cut where a page's printable area ends, and nowhere else.
    int checked_in_all = 0;
    for (int page = 1; page <= words.back().page; ++page) {
      SCOPED_TRACE(page);
      int checked = 0;
      const std::set<std::string> cut =
          testing::WordsCutOnPage(words, page, titles, widths, margin, &checked, &slice);
      checked_in_all += checked;
      std::string list;
      for (const std::string& text : cut) list += "\n  " + text;
      EXPECT_TRUE(cut.empty()) << "cut on paper:" << list;
    }
    EXPECT_GT(checked_in_all, 100);
  }
}

// The person's answers: Cartine > Imposta stampante turns the paper and sets
// the margins; the print dialog sends the pages to a PDF file, and what it
// offered is kept.
struct PageSetupThenPdf : CommonDialogHooks {
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  double margin_mm = 10;
  std::string path;
  QPrinter* offered_printer = nullptr;
  QString offered_file;
  int Print(PrintDialogRequest& request) override {
    if (request.setup_only) {
      request.printer->setPageOrientation(orientation);
      request.printer->setPageMargins(QMarginsF(margin_mm, margin_mm, margin_mm, margin_mm), QPageLayout::Millimeter);
      return IDOK;
    }
    offered_printer = request.printer;
    offered_file = request.printer->outputFileName();
    request.printer->setOutputFormat(QPrinter::PdfFormat);
    request.printer->setOutputFileName(ToQString(path));
    return IDOK;
  }
};

class ItineraryPaperTest : public RouteItineraryTest {
 protected:
  void SetUp() override {
    doc_ = Open("liechtenstein");
    ASSERT_NE(doc_, nullptr);
    SetRoute(doc_, ROUTE_POINT_TO_POINT, {NodeStop(doc_, kBalzersNode), NodeStop(doc_, kRuggellNode)});
    Find(doc_);
    ShowItinerary(doc_);
    previous_ = SetCommonDialogHooks(&answers_);
  }
  void TearDown() override { SetCommonDialogHooks(previous_); }

  // Cartine > Imposta stampante, as the menu sends it.
  void PageSetup(QPageLayout::Orientation orientation, double margin_mm) {
    answers_.orientation = orientation;
    answers_.margin_mm = margin_mm;
    Command(doc_, ID_FILE_PRINT_SETUP);
  }
  Printout PrintItinerary(const std::string& name) {
    answers_.path = out_.File(name);
    EXPECT_TRUE(Report(doc_)->SendCommand(kCmdReportPrint));
    return {testing::PdfWords(answers_.path), testing::PdfInk(answers_.path)};
  }
  // The page layout the map prints on next.
  QPageLayout PersonsLayout() { return app_->printer().pageLayout(); }

  static double Millimetres(double points) { return points * 25.4 / 72; }
  // The height of the printed rows' words (the titles' band is grey and
  // the footer is of the same font): their most common height, in points.
  static double RowWordHeight(const std::vector<PdfWord>& words) {
    std::map<int, int> heights;  // tenths of a point
    for (const PdfWord& w : words) ++heights[static_cast<int>((w.y_max - w.y_min) * 10 + 0.5)];
    return std::max_element(heights.begin(), heights.end(), [](auto& a, auto& b) { return a.second < b.second; })
               ->first / 10.0;
  }

  CKestrinDoc* doc_ = nullptr;
  testing::TempDir out_;
  PageSetupThenPdf answers_;
  CommonDialogHooks* previous_ = nullptr;
};

// The paper and margins of the page setup hold for the itinerary as for the
// map, on paper and in the preview; neither the print nor the preview
// changes them for the prints after it.
TEST_F(ItineraryPaperTest, TheItineraryPrintsOnThePaperAndMarginsOfThePageSetup) {
  const struct {
    QPageLayout::Orientation orientation;
    double margin_mm;
    bool every_column;
  } cases[] = {
      {QPageLayout::Landscape, 20, false},
      {QPageLayout::Landscape, 20, true},
      {QPageLayout::Portrait, 25, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.orientation == QPageLayout::Landscape ? "landscape" : "portrait") + ", margins " +
                 std::to_string(static_cast<int>(c.margin_mm)) + (c.every_column ? ", every column" : ""));
    PageSetup(c.orientation, c.margin_mm);
    if (c.every_column) ShowEveryColumn(Report(doc_));
    const QPageLayout set = PersonsLayout();
    const Printout printout = PrintItinerary("margini.pdf");
    ASSERT_FALSE(printout.words.empty());
    ASSERT_FALSE(printout.pages.empty());
    // The ink nearest each edge of its sheet, in millimetres: a column cut
    // at a page's edge is clipped there, not drawn on into the margin.
    double left = 1e9, top = 1e9, right = 1e9, bottom = 1e9;
    int turned = 0;
    for (const testing::PageInk& page : printout.pages) {
      ASSERT_FALSE(page.ink.isNull()) << "a blank page";
      left = std::min(left, Millimetres(page.ink.left()));
      top = std::min(top, Millimetres(page.ink.top()));
      right = std::min(right, Millimetres(page.page_width - page.ink.right()));
      bottom = std::min(bottom, Millimetres(page.page_height - page.ink.bottom()));
      turned += (page.page_width > page.page_height) != (c.orientation == QPageLayout::Landscape);
    }
    EXPECT_EQ(turned, 0) << "pages turned the other way";
    EXPECT_GE(left, c.margin_mm - 0.2);
    EXPECT_GE(top, c.margin_mm - 0.2);
    EXPECT_GE(right, c.margin_mm - 0.2);
    EXPECT_GE(bottom, c.margin_mm - 0.2);
    EXPECT_TRUE(PersonsLayout().isEquivalentTo(set)) << "the print changed the page setup";

    int previewed_landscape = -1;
    QTimer::singleShot(0, [&] {
      auto* preview = dynamic_cast<CRepPreviewView*>(QApplication::activeModalWidget());
      ASSERT_NE(preview, nullptr);
      QApplication::processEvents();
      previewed_landscape = preview->preview_widget()->orientation() == QPageLayout::Landscape;
      preview->reject();
    });
    ASSERT_TRUE(Report(doc_)->SendCommand(kCmdReportPreview));
    EXPECT_EQ(previewed_landscape, c.orientation == QPageLayout::Landscape ? 1 : 0);
    EXPECT_TRUE(PersonsLayout().isEquivalentTo(set)) << "the preview changed the page setup";
  }
}

// Columns that do not fit the paper go on to pages across at the size they
// print on a wider page: the table is not made smaller, and the paper is
// not turned. The pages across are slices of one printable width laid side
// by side like map sheets: a column at a page's edge is cut there and goes
// on at the left edge of the next page.
TEST_F(ItineraryPaperTest, ATableWiderThanThePaperGoesOnPagesAcrossAtItsOwnSize) {
  PageSetup(QPageLayout::Landscape, 10);
  const std::vector<PdfWord> roomy = PrintItinerary("orizzontale.pdf").words;
  PageSetup(QPageLayout::Portrait, 10);
  ShowEveryColumn(Report(doc_));
  ItineraryTable& table = Report(doc_)->table();
  const testing::PageSlice slice = PrintableSlice(app_->printer());
  const double printable = slice.right - slice.left;
  // The street names start 36 pixels before the first page's right edge:
  // they are cut there.
  const std::vector<int> columns = table.EnabledColumns();
  const auto street = std::find_if(columns.begin(), columns.end(), [&](int c) { return table.titles()[c] == "Nome Via"; });
  ASSERT_NE(street, columns.begin());
  ASSERT_NE(street, columns.end());
  int street_left = 0;
  for (auto c = columns.begin(); c != street; ++c) street_left += table.widths()[*c];
  table.widths()[*(street - 1)] += static_cast<int>(printable / slice.points_per_pixel) - 36 - street_left;
  ASSERT_GT(table.widths()[*(street - 1)], 0);
  const std::vector<PdfWord> words = PrintItinerary("verticale.pdf").words;
  ASSERT_FALSE(roomy.empty());
  ASSERT_FALSE(words.empty());
  // pdftotext gives the paper's size in whole points.
  ASSERT_NEAR(Millimetres(printable), Millimetres(words.front().page_width) - 20, 0.5);
  const double table_width = table.EnabledWidth() * slice.points_per_pixel;
  ASSERT_GT(table_width, printable) << "every column is wider than the paper";

  EXPECT_NEAR(RowWordHeight(words), RowWordHeight(roomy), 0.05) << "the text printed smaller";
  EXPECT_EQ(PersonsLayout().orientation(), QPageLayout::Portrait) << "the print turned the paper";
  // As many pages across as begun printable widths, for each band of lines;
  // the first column begins the first page of each band, and only that one.
  const int across = static_cast<int>(std::ceil(table_width / printable));
  EXPECT_EQ(words.back().page % across, 0) << "every band of lines on " << across << " pages across";
  const QString first_title = ToQString(table.titles()[columns.front()]).section(QLatin1Char(' '), 0, 0);
  for (int page = 1; page <= words.back().page; ++page) {
    const bool begins_table = std::any_of(words.begin(), words.end(), [&](const PdfWord& w) {
      return w.page == page && w.text == first_title && w.x_min >= slice.left && w.x_min < slice.left + 3;
    });
    EXPECT_EQ(begins_table, (page - 1) % across == 0) << "page " << page;
  }
  // A word cut at a page's right edge goes on at the next page's left edge,
  // one printable width further left, on the same line. (pdftotext keeps a
  // word's letters on the paper only: a word that begins in the next page's
  // margin is whole there.)
  int continued = 0;
  for (const PdfWord& w : words) {
    if (w.page % across == 0 || w.x_min >= slice.right || w.x_max <= slice.right) continue;
    const double x = w.x_min - printable;
    if (x < 0) continue;
    ++continued;
    const bool goes_on = std::any_of(words.begin(), words.end(), [&](const PdfWord& next) {
      return next.page == w.page + 1 && next.text.startsWith(w.text) && std::abs(next.x_min - x) < 0.5 &&
             std::abs(next.y_min - w.y_min) < 0.5;
    });
    EXPECT_TRUE(goes_on) << FromQString(w.text) << ", cut at the right edge of page " << w.page
                         << ", does not go on at the left of the next";
  }
  EXPECT_GT(continued, 0) << "no word is cut at a page's edge";
}

// The itinerary prints on the printer the map prints on: its print dialog
// offers the file the person last printed to.
TEST_F(ItineraryPaperTest, TheItinerarysPrintDialogOffersTheMapsPrinterAndFile) {
  answers_.path = out_.File("mappa.pdf");
  testing::OnNextModal([](Dialog* parameters) { parameters->ItemAs<QAbstractButton>(IDOK)->click(); });
  ViewOf(doc_)->ExecuteOwnCommand(res::kCmdFilePrint);
  ASSERT_EQ(answers_.offered_printer, &app_->printer());

  PrintItinerary("itinerario.pdf");
  EXPECT_EQ(answers_.offered_printer, &app_->printer());
  EXPECT_EQ(FromQString(answers_.offered_file), out_.File("mappa.pdf"));
}

}  // namespace
}  // namespace tebin
