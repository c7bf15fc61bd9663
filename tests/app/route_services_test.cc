// The route object and the route parameters with the document's services
// behind them, on the sample sets: a route into a second network across a
// hyperlink, Parametri's start address, the fixed start, the network
// options' legend, the report windows' settings across a close and reopen,
// and the old route gone from the map once the network is being edited.
#include <QAbstractButton>
#include <QComboBox>
#include <QWindow>

#include "app/doc_netedit_topic.h"
#include "app/doc_overlays.h"
#include "app/kestrin_app.h"
#include "app/main_frame.h"
#include "route/dialogs/route_params_dlg.h"
#include "route/dialogs/route_stops_dlg.h"
#include "route/ui/summary_lists.h"
#include "tebin/core/ini_file.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/control_ids_route.h"
#include "tebin/res/string_ids.h"
#include "tebin/ui/qt_text.h"
#include "tests/app/route_app_fixture.h"
#include "tests/support/next_modal.h"
#include "view/tools/legend_dlg.h"

namespace tebin {
namespace {

using testing::kAlberwegSegment;
using testing::kAlberwegStreet;
using testing::kRuggellNode;
using testing::kVaduzNode;

class RouteServicesTest : public testing::RouteAppFixture {
 protected:
  static std::string NetFolder(const std::string& ktr) { return ktr.substr(0, ktr.rfind('/')) + "/rete/"; }
  int BoxesSaying(const std::string& text) const {
    int n = 0;
    for (const auto& box : hooks_.boxes()) n += box.text == text ? 1 : 0;
    return n;
  }
  // Liechtenstein joined to Monaco by a hyperlink; `beyond` is a node of
  // Monaco a car reaches from the link's end.
  void LinkMonaco() {
    lie = Open("liechtenstein");
    // A link from Vaduz to node 493 of monaco.upd (its 493rd NODE line, a
    // street corner), as a link file holds it; Monaco, opened next, takes
    // its mirror.
    CNetDB& lie_db = lie->data().network();
    const GeoPoint vaduz = lie_db.nodes().GetPosition(kVaduzNode);
    lie_db.AddHyperLink(HyperLink{{lie_db.network_id(), vaduz.lon, vaduz.lat, kVaduzNode}, {1, 26686647, 157425312, 493}});
    mon = Open("monaco");
    CNetDB& mon_db = mon->data().network();
    EXPECT_EQ(mon_db.hyperlinks().size(), 1u);
    const uint32_t landing = mon_db.hyperlinks()[0].first.node_id;
    EXPECT_EQ(landing, 493u);
    // The far end of a two-way street a car may take from there.
    for (int slot = 0; slot < kNodeSlots && beyond == 0; ++slot) {
      const uint32_t seg = mon_db.nodes().GetSegment(landing, slot);
      if (seg == 0 || mon_db.segments().GetCapacity(seg) < 2 || mon_db.segments().GetWay(seg) != 0) continue;
      beyond = mon_db.segments().GetNode1(seg) == landing ? mon_db.segments().GetNode2(seg) : mon_db.segments().GetNode1(seg);
    }
    EXPECT_NE(beyond, 0u);
  }
  CKestrinDoc* lie = nullptr;
  CKestrinDoc* mon = nullptr;
  uint32_t beyond = 0;

  // The view's pixels of `colour`, once pending drawing is done.
  static int PixelsOf(CKestrinView* view, gdi::COLORREF colour) {
    QApplication::processEvents();
    const QRgb wanted = qRgb(gdi::GetRValue(colour), gdi::GetGValue(colour), gdi::GetBValue(colour));
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) n += shown.pixel(x, y) == wanted ? 1 : 0;
    return n;
  }
};

TEST_F(RouteServicesTest, ARouteRunsIntoASecondNetworkAcrossAHyperlink) {
  LinkMonaco();
  ASSERT_NE(beyond, 0u);
  SetRoute(lie, ROUTE_POINT_TO_POINT, {NodeStop(lie, kRuggellNode), NodeStop(mon, beyond)});
  Find(lie);
  CPath& path = lie->data().path();
  ASSERT_EQ(path.networks().size(), 2u);
  EXPECT_EQ(mon->data().path().drivenBy(), &path);
  int monaco_rows = 0;
  for (const RouteStep& row : Report(lie)->table().rows()) monaco_rows += row.stepNetwork == 1 ? 1 : 0;
  EXPECT_GE(monaco_rows, 2) << "the itinerary goes on in Monaco";

  // Clearing the route where it ends clears it where it was computed.
  Command(mon, res::kCmdClearRoute);
  EXPECT_FALSE(path.routeDone());
  EXPECT_TRUE(path.stops().empty());
  EXPECT_FALSE(lie->data().route()->commands().state().routeText);
  EXPECT_FALSE(lie->data().route_has_stops());
  EXPECT_EQ(Report(lie)->table().row_count(), 0u);
  EXPECT_EQ(mon->data().path().drivenBy(), nullptr);
}

TEST_F(RouteServicesTest, TheNetworkARouteRunsIntoShowsItsPartOfTheRoute) {
  LinkMonaco();
  ASSERT_NE(beyond, 0u);
  CNetDB& mon_db = mon->data().network();
  const GeoPoint a = mon_db.nodes().GetPosition(mon_db.hyperlinks()[0].first.node_id);
  const GeoPoint b = mon_db.nodes().GetPosition(beyond);
  CKestrinView* view = ViewOf(mon);
  view->ZoomToArea(GeoPoint{std::min(a.lon, b.lon) - 3000, std::max(a.lat, b.lat) + 3000},
                   GeoPoint{std::max(a.lon, b.lon) + 3000, std::min(a.lat, b.lat) - 3000});
  const gdi::COLORREF route = lie->data().overlays().pens().route.color();
  const gdi::COLORREF label = gdi::RGB(255, 255, 0);
  const int route_before = PixelsOf(view, route);
  const int labels_before = PixelsOf(view, label);

  SetRoute(lie, ROUTE_POINT_TO_POINT, {NodeStop(lie, kRuggellNode), NodeStop(mon, beyond)});
  Find(lie);
  ASSERT_EQ(mon->data().path().drivenBy(), &lie->data().path());
  // Monaco's stretch in the route pen and the end marker, drawn by the
  // route that drives Monaco's, without a repaint asked of Monaco.
  EXPECT_GT(PixelsOf(view, route), route_before + 20);
  EXPECT_GT(PixelsOf(view, label), labels_before + 10);
  // Cleared where it was computed, it leaves Monaco's map too.
  Command(lie, res::kCmdClearRoute);
  EXPECT_EQ(PixelsOf(view, route), route_before);
  EXPECT_EQ(PixelsOf(view, label), labels_before);
}

TEST_F(RouteServicesTest, ParametriSetsTheStartAddressAndKeepsIt) {
  const std::string ktr = CopySample("liechtenstein");
  CKestrinDoc* doc = OpenCopy(ktr);
  testing::OnNextModal([&](Dialog* d) {
    auto* dlg = dynamic_cast<CRouteParamsDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    CRouteStartPage& page = dlg->start();
    page.ItemAs<QComboBox>(res::kCtlTypeBox)->setCurrentIndex(1);  // Città
    page.SetItemText(res::kCtlNameBox, "Balzers,Liechtenstein");
    page.SetItemText(res::kCtlRouteStandardStreetBox, "Alberweg");
    page.SetItemText(res::kCtlNumberEdit, "3");
    Press(dlg, res::kCtlRouteParamsSave);
    Press(dlg, IDOK);
  });
  Command(doc, res::kCmdRouteParams);
  ASSERT_EQ(BoxesSaying(LoadResString(res::kStrNoAddress)), 0);
  const DefaultPointSetting& point = doc->data().route()->route_settings().defaultPoint;
  EXPECT_EQ(point.streetId, kAlberwegStreet);
  EXPECT_EQ(point.houseNumber, 3);
  EXPECT_EQ(point.zone, MakeZoneRef(1, ZONE_TOWN));
  EXPECT_EQ(ReadProfileString(NetFolder(ktr) + "pathparm.dat", "START", "Street", ""), "6");

  std::string street, zone;
  testing::OnNextModal([&](Dialog* d) {
    auto* dlg = dynamic_cast<CRouteParamsDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    street = dlg->start().ItemText(res::kCtlRouteStandardStreetBox);
    zone = dlg->start().ItemText(res::kCtlNameBox);
    Press(dlg, IDCANCEL);
  });
  Command(doc, res::kCmdRouteParams);
  EXPECT_EQ(street.rfind("Alberweg", 0), 0u) << street;
  EXPECT_EQ(zone, "Balzers,Liechtenstein");
}

TEST_F(RouteServicesTest, AFixedStartBeginsEveryRouteTheEditorConfirms) {
  const std::string ktr = CopySample("liechtenstein");
  const std::string params = NetFolder(ktr) + "pathparm.dat";
  WriteProfileString(params, "START", "Street", "6");
  WriteProfileString(params, "START", "StreetNumber", "0");
  WriteProfileString(params, "START", "UpZoneType", "2");
  WriteProfileString(params, "START", "UpZone", "1");
  WriteProfileString(params, "DELIVERY", "UseDefaultPoint", "1");
  CKestrinDoc* doc = OpenCopy(ktr);
  SetRoute(doc, ROUTE_POINT_TO_POINT, {NodeStop(doc, kVaduzNode), NodeStop(doc, kRuggellNode)});

  testing::OnNextModal([&](Dialog* d) { Press(d, IDOK); });
  Command(doc, res::kCmdModifyRoute);  // Percorsi > Modifica, Conferma
  EXPECT_EQ(BoxesSaying(LoadResString(res::kStrBadFixedStart)), 0);
  const std::vector<RouteStop>& stops = doc->data().path().stops();
  ASSERT_EQ(stops.size(), 3u);
  EXPECT_EQ(stops[0].streetId, kAlberwegStreet);
  EXPECT_EQ(stops[0].segmentId, kAlberwegSegment);
  EXPECT_EQ(stops[1].nodeId, kVaduzNode);

  // The editor hides the fixed start again; Conferma puts it back once.
  int rows = -1;
  testing::OnNextModal([&](Dialog* d) {
    rows = static_cast<int>(dynamic_cast<CRouteStopsDlg*>(d)->stops.size());
    Press(d, IDOK);
  });
  Command(doc, res::kCmdModifyRoute);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(doc->data().path().stops().size(), 3u);
}

TEST_F(RouteServicesTest, TheNetworkOptionsLegendShowsTheRoadLevels) {
  CKestrinDoc* doc = Open("liechtenstein");
  bool legend = false;
  bool owned = false;  // the options' window: a window manager keeps them in view under it
  testing::OnNextModal([&](Dialog* options) {
    testing::OnNextModal([&](Dialog* shown) {
      legend = dynamic_cast<CLegendDlg*>(shown) != nullptr;
      owned = shown->windowHandle() && shown->windowHandle()->transientParent() == options->windowHandle();
      shown->EndDialog(IDCANCEL);
    });
    Press(options, res::kCtlLegend);
    options->EndDialog(IDCANCEL);
  });
  Command(doc, res::kCmdNetOptions);
  EXPECT_TRUE(legend);
  EXPECT_TRUE(owned);
}

TEST_F(RouteServicesTest, TheReportWindowsKeepPlacementColumnsAndLayoutsAcrossCloseAndReopen) {
  const std::string ktr = CopySample("liechtenstein");
  CKestrinDoc* doc = OpenCopy(ktr);
  SetRoute(doc, ROUTE_POINT_TO_POINT, {NodeStop(doc, kVaduzNode), NodeStop(doc, kRuggellNode)});
  Find(doc);
  ShowItinerary(doc);
  CReport* report = Report(doc);
  report->setGeometry(150, 120, 900, 300);
  std::array<int32_t, kReportColumnCount> flags = report->EnabledFlags();
  flags[kColSignal] = 0;
  flags[kColKmAbs] = 1;
  report->SetEnabledFlags(flags);
  auto* summary = dynamic_cast<CTPReport*>(doc->data().route()->reach_summary());
  ASSERT_NE(summary, nullptr);
  ASSERT_NE(summary->list_view(), nullptr);
  summary->list_view()->SetColumnWidth(0, 77);

  FrameOf(doc)->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ReadProfileString(ktr, "DB_SETTINGS", "ReportWindow", ""), "150,120,900,300,0");

  doc = OpenCopy(ktr);
  report = Report(doc);
  EXPECT_EQ(report->Placement(), (std::array<int32_t, 5>{150, 120, 900, 300, 0}));
  EXPECT_EQ(report->EnabledFlags(), flags);
  summary = dynamic_cast<CTPReport*>(doc->data().route()->reach_summary());
  EXPECT_EQ(summary->list_view()->columns()[0].width, 77);
}

TEST_F(RouteServicesTest, PathMemoryOfTheMapSetSizesTheRouteLabelStores) {
  const std::string ktr = CopySample("liechtenstein");
  WriteProfileString(ktr, "DB_SETTINGS", "Path Memory", "5000,100000,200000");
  CKestrinDoc* doc = OpenCopy(ktr);
  EXPECT_EQ(doc->data().path().pathMemory(), (PathMemory{5000, 100000, 200000}));
}

TEST_F(RouteServicesTest, EditingTheNetworkTakesTheOldRouteOffTheMap) {
  CKestrinDoc* doc = Open("liechtenstein");
  SetRoute(doc, ROUTE_POINT_TO_POINT, {NodeStop(doc, kVaduzNode), NodeStop(doc, kRuggellNode)});
  Find(doc);
  CKestrinView* view = ViewOf(doc);
  const gdi::COLORREF c = doc->data().overlays().pens().route.color();
  auto route_pixels = [&] { return PixelsOf(view, c); };
  ASSERT_GT(route_pixels(), 100);

  Command(doc, res::kCmdNetworkModifySegment);  // Rete > Modifica segmento: the route is cleared
  EXPECT_FALSE(app_->main_window()->QueryCommandState(res::kCmdFindRoute).enabled());
  EXPECT_EQ(route_pixels(), 0) << "the old route stays drawn";
}

// Parametri names the program's own vehicles and the zone levels of the
// fixed start in the interface's language, whichever language the map set
// was opened in; a vehicle the user named in the network's file keeps its
// name. In English they read "Automobile/Furgone" and "Comune".
TEST_F(RouteServicesTest, ParametriNamesTheProgramsVehiclesAndZoneLevelsInTheInterfacesLanguage) {
  CKestrinDoc* liechtenstein = Open("liechtenstein");  // its file names no vehicle
  const std::string monaco_ktr = CopySample("monaco");
  const std::string monaco_params = NetFolder(monaco_ktr) + "pathparm.dat";
  // A name of the user's, and the program's own name saved in Italian.
  const std::string costs = ",2,500,600,20000,300,0,10,10,10,20,30,40,50,60,70,80,90,100,110,120,130";
  WriteProfileString(monaco_params, "VEHICLES", "Count", "2");
  WriteProfileString(monaco_params, "VEHICLES", "Item1", "Furgone frigo" + costs);
  WriteProfileString(monaco_params, "VEHICLES", "Item2", "Automobile/Furgone" + costs);
  CKestrinDoc* monaco = OpenCopy(monaco_ktr);
  // The vehicles and the zone levels Parametri offers, each list as one text.
  struct Shown {
    std::string vehicles, levels;
  };
  auto parametri = [this](CKestrinDoc* doc) {
    Shown shown;
    testing::OnNextModal([&](Dialog* d) {
      auto* dlg = dynamic_cast<CRouteParamsDlg*>(d);
      ASSERT_NE(dlg, nullptr);
      auto* vehicles = dlg->departure().ItemAs<QComboBox>(res::kCtlVehicleBox);
      auto* levels = dlg->start().ItemAs<QComboBox>(res::kCtlTypeBox);
      ASSERT_TRUE(vehicles && levels);
      for (int i = 0; i < vehicles->count(); ++i) shown.vehicles.append(i ? "|" : "").append(FromQString(vehicles->itemText(i)));
      for (int i = 0; i < levels->count(); ++i) shown.levels.append(i ? "|" : "").append(FromQString(levels->itemText(i)));
      Press(dlg, IDCANCEL);
    });
    Command(doc, res::kCmdRouteParams);
    return shown;
  };
  const std::string italian_vehicles = "Pedone|Mezzo pubblico|Automobile/Furgone|TIR";
  const std::string italian_levels = "Localit\xE0|Citt\xE0|Provincia|Regione|Stato|Nazione";
  Shown shown = parametri(liechtenstein);
  EXPECT_EQ(shown.vehicles, italian_vehicles);
  EXPECT_EQ(shown.levels, italian_levels);

  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdEnglish));
  shown = parametri(liechtenstein);
  EXPECT_EQ(shown.vehicles, "Pedestrian|Public transport|Car/Van|Lorry");
  EXPECT_EQ(shown.levels, "Locality|Town|Province|Region|State|Nation");
  EXPECT_EQ(parametri(monaco).vehicles, "Furgone frigo|Car/Van");
  EXPECT_EQ(liechtenstein->data().path().CurrentVehicle().Name, "Car/Van") << "the route's vehicle too";

  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdItalian));
  shown = parametri(liechtenstein);
  EXPECT_EQ(shown.vehicles, italian_vehicles);
  EXPECT_EQ(shown.levels, italian_levels);
}

}  // namespace
}  // namespace tebin
