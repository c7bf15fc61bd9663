// The itinerary and the stop editor through the program on the sample sets:
// a selected row shows its stretch on the map, rows name their stops in
// visiting order, catalog stops name their catalog and element, and a typed
// address becomes the segment the update file made.
#include <algorithm>
#include <functional>
#include <set>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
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

// The itinerary printed through its print command to a PDF file, and the
// words pdftotext reads back from it.
std::vector<PdfWord> PrintedWords(CReport* report) {
  testing::TempDir out;
  PrintToPdf answer;
  answer.path = out.path() + "/itinerario.pdf";
  CommonDialogHooks* previous = SetCommonDialogHooks(&answer);
  const bool printed = report->SendCommand(kCmdReportPrint);
  SetCommonDialogHooks(previous);
  EXPECT_TRUE(printed);
  return testing::PdfWords(answer.path);
}

// Titles that filled their cells ran into the next ones ("CronometroTipo"
// as the PDF's text): each title keeps a space's width to spare.
TEST_F(RouteItineraryTest, APrintedItineraryHasEveryColumnInsideThePage) {
  CKestrinDoc* doc = Open("liechtenstein");
  SetRoute(doc, ROUTE_POINT_TO_POINT, {NodeStop(doc, kBalzersNode), NodeStop(doc, kRuggellNode)});
  Find(doc);
  ShowItinerary(doc);
  CReport* report = Report(doc);
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "every column" : "the default columns");
    if (all) ShowEveryColumn(report);
    const std::vector<PdfWord> words = PrintedWords(report);
    ASSERT_FALSE(words.empty());
    for (const PdfWord& w : words) {
      EXPECT_GE(w.x_min, 0) << FromQString(w.text);
      EXPECT_LE(w.x_max, w.page_width) << FromQString(w.text) << " runs off page " << w.page;
    }
    // Every column's title on the first page: none moved to a sheet of its own.
    QStringList first_page;
    for (const PdfWord& w : words)
      if (w.page == 1) first_page << w.text;
    for (int c : report->table().EnabledColumns()) {
      const QString title = ToQString(report->table().titles()[c]).simplified();
      for (const QString& word : title.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        EXPECT_TRUE(first_page.contains(word)) << FromQString(title) << " is not on the first page";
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

    const std::vector<PdfWord> words = PrintedWords(report);
    ASSERT_FALSE(words.empty());
    std::vector<std::string> titles;
    std::vector<int> widths;
    for (int c : columns) {
      titles.push_back(table.titles()[c]);
      widths.push_back(table.widths()[c]);
    }
    for (int page = 1; page <= words.back().page; ++page) {
      SCOPED_TRACE(page);
      int checked = 0;
      const std::set<std::string> cut = testing::WordsCutOnPage(words, page, titles, widths, margin, &checked);
      EXPECT_GT(checked, 0);
      std::string list;
      for (const std::string& text : cut) list += "\n  " + text;
      EXPECT_TRUE(cut.empty()) << "cut on paper:" << list;
    }
  }
}

}  // namespace
}  // namespace tebin
