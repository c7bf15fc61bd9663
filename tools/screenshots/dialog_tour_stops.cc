// The stops of the dialog tour: for each template, what a person does to
// see it. Where the program reaches a dialog only in a state the sample sets
// do not hold (a GPS track, a choice among equal names), the dialog is made
// as that code makes it, over the open document; where it needs a state the
// program has no source for here (traffic messages, a stored zone, a map
// image gone), the tour makes that state and then does what a person does.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "app/doc_catalog_topic.h"
#include "app/doc_data.h"
#include "app/doc_fleet_topic.h"
#include "app/doc_gis_topic.h"
#include "app/doc_netedit_topic.h"
#include "app/doc_route_topic.h"
#include "app/frame_fleet_topic.h"
#include "app/frame_shell_topic.h"
#include "app/kestrin_app.h"
#include "app/kestrin_doc.h"
#include "app/main_frame.h"
#include "catalog/ui/address_choice_dlg.h"
#include "catalog/ui/catalog_chooser_dlg.h"
#include "catalog/ui/catalog_export_dlg.h"
#include "catalog/ui/element_select_dlg.h"
#include "catalog/ui/import_dlgs.h"
#include "fleet/ui/fleet_bar.h"
#include "fleet/ui/gps_dialogs.h"
#include "fleet/ui/traffic_layer.h"
#include "foundation/listwnd/columns_dlg.h"
#include "foundation/listwnd/style_dialogs.h"
#include "foundation/ui/small_dialogs.h"
#include "netdb/db/net_db.h"
#include "netedit/engine/selection_archive.h"
#include "netedit/ui/recompute_dlg.h"
#include "rastermap/map/tebin_map.h"
#include "route/ui/report_frame.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/ui/dialog.h"
#include "thematic/engine/gis_project.h"
#include "thematic/engine/gis_polygon.h"
#include "thematic/engine/municipalities.h"
#include "tools/screenshots/dialog_tour.h"
#include "view/dispatch/object_choice_dlg.h"
#include "view/palette/palette_dlg.h"
#include "view/places/small_dialogs.h"
#include "view/production/compensation_ui.h"
#include "view/production/map_production.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

using Open = std::function<void(TourContext&)>;

constexpr const char* kMonaco = "monaco";
constexpr const char* kLiechtenstein = "liechtenstein";

Open Command(int command) {
  return [command](TourContext& c) { c.Send(command); };
}

// Clicks `button` of dialog `owner` once it shows, then closes the owner.
void ClickIn(int owner, int button) {
  WhenShown(owner, [button](Dialog* d) {
    if (auto* b = qobject_cast<QAbstractButton*>(d->Item(button))) b->click();
    if (d->isModal()) d->EndDialog(IDCANCEL);
    else d->hide();
  });
}

Open CommandThenClick(int command, int owner, int button) {
  return [=](TourContext& c) {
    ClickIn(owner, button);
    c.Send(command);
  };
}

// A dialog class made over the open document and run modally.
template <class D, class... Args>
Open Modal(Args... args) {
  return [=](TourContext& c) {
    D dialog(args..., c.app().main_window());
    dialog.DoModal();
  };
}

// Chooses a map tool unless it is in use: choosing it again puts it down.
void ChooseTool(TourContext& c, int tool) {
  if (c.app().main_window()->QueryCommandState(tool).check().value_or(0) == 0) c.Send(tool);
}

// The middle of the map view, clicked with a tool.
Open ClickMiddle(int tool) {
  return [tool](TourContext& c) {
    ChooseTool(c, tool);
    QTest::mouseClick(c.view(), Qt::LeftButton, {}, c.view()->rect().center());
    QApplication::processEvents();
  };
}

// The middle of segment 1 of the open network, clicked with a tool.
Open ClickSegment(int tool) {
  return [tool](TourContext& c) {
    CNetDB& db = c.doc()->data().network();
    SegmentRecord s;
    NodeRecord a, b;
    if (db.GetSegment(1, &s) != 0 || db.GetNode(s.node1, &a) != 0 || db.GetNode(s.node2, &b) != 0) return;
    int32_t lon = (a.longitude + b.longitude) / 2, lat = (a.latitude + b.latitude) / 2;
    if (s.point_id != 0) {
      SegPointRecord p;
      if (db.GetSegPoint(s.point_id, &p) == 0) lon = p.longitude, lat = p.latitude;
    }
    c.view()->ZoomAt(5000.0, c.view()->width() / 2, c.view()->height() / 2, false);
    ChooseTool(c, tool);
    c.QueueAnswer(IDOK);  // "Modificare questo segmento?"
    c.ClickAt(lon, lat);
  };
}

// Vaduz picked with the polygon tool, then `command`.
Open OnVaduz(int command) {
  return [command](TourContext& c) {
    CGisProject& project = c.doc()->data().gis_topic().project();
    const int index = project.FindPolygon("Vaduz");
    if (index < 0) return;
    const auto inside = PointInsideRing(SplitRings(project.GetPoints(index)).front());
    if (!inside) return;
    c.Send(res::kCmdPolygonSelectPolygon);
    c.ClickAt(inside->lon, inside->lat);
    c.Send(command);
  };
}

// The route across Liechtenstein, found; then `then`.
Open WithRoute(Open then) {
  return [then](TourContext& c) {
    FindSampleRoute(c);
    then(c);
  };
}

// The itinerary of the route across Liechtenstein, shown; then `act` on it.
Open OnItinerary(std::function<void(CReport&)> act) {
  return WithRoute([act](TourContext& c) {
    c.Send(res::kCmdAnalyse);
    if (CReport* report = c.doc()->data().route()->itinerary_report()) act(*report);
  });
}

// A click on a sample frame of the GPS options edits that appearance.
Open GpsSample(int frame) {
  return [frame](TourContext& c) {
    WhenShown(res::kDlgGpsOptions, [frame](Dialog* d) {
      static_cast<CGpsOptionsDlg*>(d)->EditSample(frame);
      d->EndDialog(IDCANCEL);
    });
    c.Send(res::kCmdGpsOptions);
  };
}

// Clicks a button of a window the tour holds (a bar), as a person does.
void Click(Dialog* owner, int button) {
  if (auto* b = owner ? qobject_cast<QAbstractButton*>(owner->Item(button)) : nullptr) b->click();
  QApplication::processEvents();
}

// Strumenti > Flotta unless the fleet bar shows already.
CFleetBar* ShownFleetBar(TourContext& c) {
  FrameFleetTopic& fleet = c.app().main_window()->fleet();
  if (!fleet.bar_shown()) c.Send(res::kCmdToolFleet);
  return fleet.bar();
}

// The fleet bar moved with ">>" until it stands at a side of the window.
void FleetBarAtSide(TourContext& c) {
  for (int moves = 0; moves < 4; ++moves) {
    CFleetBar* bar = ShownFleetBar(c);
    if (!bar || bar->template_id() == CFleetBar::kSideTemplate) return;
    Click(bar, CFleetBar::kMove);
    // The bar is made again at the next side once the click has returned.
    QTest::qWait(50);
  }
}

// A zone of the open network stored under a name, so that Zona > Apri has
// one to offer (stored zones come from an earlier session).
void StoreZone(TourContext& c) {
  SelectionArchive archive(c.doc()->data().folders().network);
  if (!archive.IsArchiveEmpty()) return;
  CSegmentConditionList zone;
  zone.SetName("Strade principali");
  SegmentCondition main_roads;
  main_roads.attribute = 10;  // level
  main_roads.comparison = 5;  // >=
  main_roads.value = "5";
  zone.Add(main_roads);
  archive.SaveSelection(&zone);
}

// The map image under the middle of the view taken away and the map drawn
// again; the image comes back once its dialog shows.
void MissingImage(TourContext& c) {
  CKestrinView* view = c.view();
  CTebinMap& map = c.doc()->map();
  const Viewport& v = view->viewport();
  const MapPoint centre = v.WindowToMap(WindowPoint{v.client_width() / 2, v.client_height() / 2});
  for (int i = 0; i < map.total_maps(); ++i) {
    const PixelBox& b = map.pixel_box(i);
    if (map.map_scale(i) != view->zoom() || centre.x < b.left || centre.x > b.right || centre.y < b.top ||
        centre.y > b.bottom)
      continue;
    const MapArea& area = map.areas()[map.map_record(i).area];
    const std::string file = ResolvePath(area.tile_folder + FromWindowsPath(map.map_name(i)));
    const std::string away = file + ".away";
    if (!Env::Default()->RenameFile(file, away)) return;
    WhenShown(res::kDlgMissingImage, [file, away](Dialog*) { Env::Default()->RenameFile(away, file); });
    map.FreeBitmapCache(-1, -1);
    view->InvalidateMapBitmap();
    view->Invalidate();
    return;
  }
}

// Cataloghi > Selezione elementi with a condition on the first catalog,
// unless a selection is made: the element tools work on its catalogs.
void SelectElements(TourContext& c) {
  if (c.doc()->data().element_selection().count() > 0) return;
  WhenShown(res::kDlgElementSelect, [](Dialog* d) {
    if (auto* add = qobject_cast<QAbstractButton*>(d->Item(CElementSelectDlg::kAddId))) add->click();
    if (auto* ok = qobject_cast<QAbstractButton*>(d->Item(IDOK))) ok->click();
  });
  c.Send(res::kCmdCatalogElementSelection);
}

// Cataloghi > Aggiungi elemento clicked in the middle of the map.
Open AddElement() {
  return [](TourContext& c) {
    SelectElements(c);
    ClickMiddle(res::kCmdCatalogAddElement)(c);
  };
}

// The traffic layer with one situation at Vaduz; then `then`. The program
// reads no traffic events itself: the layer is made as the document makes it.
Open WithTraffic(Open then) {
  return [then](TourContext& c) {
    DocFleetTopic& fleet = c.doc()->data().fleet_topic();
    if (!fleet.traffic_layer()) {
      TrafficLayer& d = fleet.MakeTrafficLayer().data();
      d.data_object_codes = {{"ACC", "Incidente"}, {"RMT", "Lavori in corso"}};
      d.phrase_codes = {{"Q", "Coda"}};
      d.locations = {{"Vaduz", GeoPoint{34277400, 169707600}}};
      TrafficMessage accident{{}, 1, 1, 0, 1, 1, "Tamponamento"};
      accident.input_time = accident.start_time = 1700000000;
      d.situations = {TrafficEvent{.messages = {accident}, .ref = 10, .description = "Incidente a Vaduz",
                                   .relevance = "", .status_flag = "", .note = ""}};
    }
    then(c);
  };
}

// A traffic message picked with Traffico > Seleziona, then its pop-up's
// "Propriet\xE0".
void TrafficProperties(TourContext& c) {
  CTrafficLayer* layer = c.doc()->data().fleet_topic().traffic_layer();
  const GeoPoint at = layer->data().locations.front().position;
  c.view()->ZoomAt(20000.0, c.view()->width() / 2, c.view()->height() / 2, false);
  ChooseTool(c, res::kCmdTrafficSelect);
  c.ClickAt(at.lon, at.lat);
  c.Send(CTrafficLayer::kCmdProperties);
}

DialogVisit Stop(int id, const char* set, Open open) { return DialogVisit{id, set, std::move(open)}; }

}  // namespace

void FindSampleRoute(TourContext& c) {
  c.view()->ZoomAt(100000.0, c.view()->width() / 2, c.view()->height() / 2, false);
  c.Send(res::kCmdRouteStart);
  c.ClickAt(34200538, 169439800);  // Balzers
  c.Send(res::kCmdRouteEnd);
  c.ClickAt(34292017, 170063501);  // Ruggell
  c.Send(res::kCmdFindRoute);
}

const std::vector<DialogVisit>& DialogTour() {
  static const std::vector<DialogVisit> tour{
      Stop(103, kMonaco, Command(MapProduction::kCmdCutMaps)),
      Stop(104, kMonaco, Modal<CPositionDlg>()),
      Stop(105, kMonaco, Command(res::kCmdZoomDialog)),
      Stop(118, kMonaco,
           [](TourContext& c) {
             c.Send(MapProduction::kCmdCalibrate);
             QTest::mouseClick(c.view(), Qt::LeftButton, {}, c.view()->rect().center());
           }),
      Stop(126, kMonaco, [](TourContext& c) { RunCtrlDoubleClickHook(c.view()); }),
      Stop(127, kMonaco,
           [](TourContext& c) {
             auto busy = std::make_unique<CBusyDlg>(c.app().main_window(), "Inizio Operazione taglio mappe");
             c.Keep(std::move(busy));
           }),
      // Printing asks for the printer first (cancelled on the tour); the
      // preview opens the parameters straight away.
      Stop(130, kMonaco, Command(res::kCmdFilePrintPreview)),
      Stop(139, kMonaco, Command(res::kCmdAppAbout)),
      Stop(140, kMonaco, GpsSample(CGpsOptionsDlg::kTrackSample)),
      Stop(141, kMonaco, Command(res::kCmdNetworkColours)),
      Stop(144, kMonaco, Command(res::kCmdPreferences)),
      Stop(146, kMonaco, Command(res::kCmdPaletteDialog)),
      Stop(147, kMonaco,
           [](TourContext& c) {
             WhenShown(res::kDlgPalette, [](Dialog* d) {
               // A click on the first colour of the grid edits it.
               QTest::mousePress(d->Item(CPaletteDlg::kGrid), Qt::LeftButton, {}, QPoint(20, 26));
             });
             c.Send(res::kCmdPaletteDialog);
           }),
      Stop(162, kMonaco, Command(res::kCmdGpsOptions)),
      Stop(164, kMonaco, GpsSample(CGpsOptionsDlg::kStarSample)),
      Stop(165, kMonaco, [](TourContext& c) { c.app().main_window()->shell().tutorial().ShowTutorial(1); }),
      Stop(167, kMonaco, Command(kCmdCollaboration)),
      Stop(168, kMonaco, Command(res::kCmdRecorder)),
      Stop(170, kMonaco, Command(res::kCmdAuthors)),
      Stop(179, kMonaco, Command(kCmdDemoDriver)),
      Stop(188, kMonaco, Command(MapProduction::kCmdColourSubstitution)),
      Stop(190, kMonaco, Modal<CYesNoAllDlg>()),
      Stop(191, kMonaco, Command(MapProduction::kCmdColourSubstitution)),
      Stop(192, kMonaco,
           [](TourContext& c) {
             CMapTextDlg dialog(c.app().main_window(), 10, 10, nullptr, nullptr);
             dialog.DoModal();
           }),
      Stop(195, kMonaco, Command(FrameFleetTopic::kLinkCommand)),
      Stop(196, kMonaco, MissingImage),
      Stop(197, kMonaco, Command(res::kCmdPromotion)),
      Stop(198, kMonaco,
           CommandThenClick(res::kCmdPromotion, res::kDlgPromotion, res::kCtlPromotionDetailsTebinQuadrella)),
      Stop(201, kMonaco, [](TourContext& c) { c.app().main_window()->shell().ShowStartupNotices(true); }),
      Stop(204, kMonaco, Command(res::kCmdFieldGlass)),
      Stop(207, kMonaco, Command(CCompensaUI::kCmdList)),
      Stop(211, kMonaco, Command(res::kCmdLateralBar)),
      Stop(244, kMonaco, Command(res::kCmdToolFleet)),
      Stop(245, kMonaco, FleetBarAtSide),
      // "Aggiungi" of the fleet bar, wherever it stands.
      Stop(257, kMonaco, [](TourContext& c) { Click(ShownFleetBar(c), CFleetBar::kAdd); }),
      Stop(267, kMonaco, Command(MapProduction::kCmdExport)),
      Stop(2002, kLiechtenstein, [](TourContext& c) { c.doc()->data().netedit_topic().OpenMaintenancePanel(); }),
      Stop(2003, kLiechtenstein, [](TourContext& c) { c.doc()->data().netedit_topic().OpenMaintenancePanel(); }),
      Stop(2005, kLiechtenstein, [](TourContext& c) { c.doc()->data().netedit_topic().OpenMaintenancePanel(); }),
      Stop(2007, kLiechtenstein, ClickSegment(res::kCmdNetworkReadSegment)),
      Stop(2008, kLiechtenstein, ClickSegment(res::kCmdNetworkReadSegment)),
      Stop(2009, kLiechtenstein, ClickSegment(res::kCmdNetworkReadSegment)),
      Stop(2013, kLiechtenstein, Command(res::kCmdNewRoute)),
      // The journey list as it saves the route found (opening it needs a saved one).
      Stop(2016, kLiechtenstein, WithRoute(Command(res::kCmdSaveJourney))),
      Stop(2018, kLiechtenstein, Command(res::kCmdAreaNew)),
      Stop(2019, kLiechtenstein, ClickSegment(res::kCmdNetworkReadSegment)),
      Stop(2020, kMonaco, Command(res::kCmdCatalogNew)),
      Stop(2021, kMonaco, Command(res::kCmdCatalogElementSelection)),
      Stop(2023, kLiechtenstein, Command(res::kCmdInfoTowns)),
      Stop(2026, kLiechtenstein, ClickSegment(res::kCmdNetworkModifySegment)),
      Stop(2028, kLiechtenstein, OnItinerary([](CReport& report) { report.OnExport(); })),
      Stop(2029, kLiechtenstein, ClickSegment(res::kCmdNetworkModifySegment)),
      Stop(2030, kLiechtenstein, Command(res::kCmdInfoLocalities)),
      Stop(2031, kLiechtenstein, Command(res::kCmdInfoTowns)),
      Stop(2032, kLiechtenstein, Command(res::kCmdInfoStreets)),
      Stop(2033, kMonaco, Command(res::kCmdCatalogModify)),
      Stop(2035, kMonaco, Command(res::kCmdGoto)),
      Stop(2037, kMonaco, Modal<CAddressChoiceDlg>(CAddressChoiceDlg::Candidates{{"Vaduz", 1}, {"Schaan", 2}})),
      Stop(2038, kLiechtenstein, ClickSegment(res::kCmdNetworkModifySegment)),
      Stop(2041, kLiechtenstein, ClickSegment(res::kCmdNetworkModifySegment)),
      Stop(2042, kMonaco, Command(res::kCmdCatalogBar2)),
      Stop(2043, kLiechtenstein, ClickSegment(res::kCmdNetworkModifySegment)),
      Stop(2045, kLiechtenstein, Modal<CRecomputeDlg>()),
      Stop(2046, kLiechtenstein,
           [](TourContext& c) {
             StoreZone(c);
             c.Send(res::kCmdAreaOpen);
           }),
      Stop(2047, kMonaco, AddElement()),
      Stop(2048, kMonaco, Modal<CInputDlg>()),
      Stop(2049, kMonaco, AddElement()),
      Stop(2050, kMonaco, AddElement()),
      Stop(2051, kMonaco, AddElement()),
      Stop(2052, kMonaco, AddElement()),
      Stop(2054, kMonaco,
           [](TourContext& c) {
             // The first catalog chosen and opened.
             WhenShown(res::kDlgCatalogChooser, [](Dialog* d) {
               auto* box = qobject_cast<QComboBox*>(d->Item(CCatalogChooserDlg::kCatalogListId));
               if (box && box->count() > 0) box->setCurrentIndex(0);
               if (auto* ok = qobject_cast<QAbstractButton*>(d->Item(IDOK))) ok->click();
             });
             c.Send(res::kCmdCatalogOpen);
           }),
      Stop(2055, kLiechtenstein, Command(res::kCmdRouteParams)),
      Stop(2056, kLiechtenstein, Command(res::kCmdRouteParams)),
      Stop(2057, kLiechtenstein, Command(res::kCmdRouteParams)),
      Stop(2058, kLiechtenstein, Command(res::kCmdRouteParams)),
      Stop(2059, kLiechtenstein, Command(res::kCmdRouteParams)),
      Stop(2060, kMonaco, Command(res::kCmdHelpDatabaseInformation)),
      Stop(2062, kLiechtenstein, Command(res::kCmdRouteParams)),
      Stop(2063, kMonaco, Command(res::kCmdHelpLegend)),
      Stop(2064, kMonaco, CommandThenClick(res::kCmdCatalogExport, res::kDlgCatalogExport, CCatalogExportDlg::kFormatId)),
      Stop(2066, kLiechtenstein, CommandThenClick(res::kCmdRouteParams, res::kDlgRouteVehicles, 3126)),
      Stop(2067, kMonaco, Command(res::kCmdNetOptions)),
      Stop(2068, kLiechtenstein,
           WithRoute([](TourContext& c) { c.doc()->data().route()->ShowRouteStatistics(); })),
      Stop(2069, kMonaco, Command(res::kCmdCatalogServerOptions)),
      Stop(2070, kMonaco, Command(res::kCmdCatalogBar)),
      // "A&uto attivaz." of Cataloghi > Importa.
      Stop(2073, kMonaco,
           CommandThenClick(res::kCmdCatalogImport, res::kDlgCatalogImport, CCatalogImportDlg::kScheduleId)),
      Stop(2074, kLiechtenstein, Command(res::kCmdInfoStreets)),
      Stop(2075, kLiechtenstein, Command(res::kCmdInfoStreets)),
      Stop(2079, kMonaco, Command(res::kCmdCatalogExport)),
      // No command opens the one-file import: made directly over the set.
      Stop(2080, kMonaco,
           [](TourContext& c) {
             CTextImportDlg dialog(1, nullptr, nullptr, c.doc()->data().folders().network, c.app().main_window());
             dialog.DoModal();
           }),
      Stop(2082, kMonaco, Command(res::kCmdCatalogImport)),
      Stop(2083, kLiechtenstein, OnItinerary([](CReport& report) { report.OnColumns(); })),
      Stop(2085, kLiechtenstein, Command(res::kCmdInfoLocalities)),
      Stop(2086, kLiechtenstein, Command(res::kCmdInfoStreets)),
      Stop(2087, kLiechtenstein, Command(res::kCmdInfoProvinces)),
      Stop(2088, kLiechtenstein, Command(res::kCmdInfoRegions)),
      Stop(2089, kLiechtenstein, Command(res::kCmdInfoStates)),
      Stop(2090, kLiechtenstein, Command(res::kCmdInfoNations)),
      Stop(2092, kLiechtenstein, ClickSegment(res::kCmdNetworkModifySegment)),
      Stop(2093, kMonaco, AddElement()),
      Stop(2094, kLiechtenstein, ClickSegment(res::kCmdNetworkReadSegment)),
      Stop(2095, kLiechtenstein, Command(res::kCmdInfoProvinces)),
      Stop(2096, kLiechtenstein, Command(res::kCmdInfoRegions)),
      Stop(2097, kLiechtenstein, Command(res::kCmdInfoStates)),
      Stop(2098, kLiechtenstein, Command(res::kCmdInfoNations)),
      Stop(2099, kLiechtenstein, [](TourContext& c) {
        c.Send(res::kCmdTypeReachability);
        c.Send(res::kCmdRouteParams);
      }),
      // The fill swatches that open it sit on the reachability zones page,
      // which the route parameters keep without a tab: made directly.
      Stop(2118, kLiechtenstein, Modal<CFillStyleDlg>()),
      Stop(2119, kMonaco, Command(res::kCmdNetworkCheck)),
      Stop(2120, kLiechtenstein, ClickSegment(res::kCmdNetworkReadSegment)),
      Stop(2124, kLiechtenstein, WithTraffic(Command(res::kCmdTrafficInformation))),
      Stop(2132, kLiechtenstein, WithTraffic(TrafficProperties)),
      Stop(2133, kLiechtenstein, WithTraffic(Command(res::kCmdTrafficOptions))),
      Stop(2134, kLiechtenstein, WithTraffic(Command(res::kCmdTrafficOptions))),
      Stop(2135, kMonaco, Modal<CObjectChoiceDlg>()),
      Stop(2147, kLiechtenstein, OnVaduz(res::kCmdPolygonData)),
      Stop(2148, kLiechtenstein, Command(res::kCmdGeoAnalysis)),
      Stop(2155, kLiechtenstein, Command(res::kCmdGeoOptions)),
      Stop(2156, kLiechtenstein, Command(res::kCmdGeoProgressive)),
      Stop(2157, kLiechtenstein, Command(res::kCmdGeoDots)),
      Stop(2158, kLiechtenstein, Command(res::kCmdGeoCircles)),
      Stop(2159, kLiechtenstein, Command(res::kCmdGeoOptions)),
      Stop(2160, kLiechtenstein, Command(res::kCmdGeoOptions)),
      Stop(2161, kLiechtenstein, Command(res::kCmdGeoImport)),
      Stop(2162, kLiechtenstein, Command(res::kCmdGeoOptions)),
      Stop(2163, kLiechtenstein, OnVaduz(res::kCmdPolygonData)),
      Stop(2164, kLiechtenstein, OnVaduz(res::kCmdPolygonData)),
  };
  return tour;
}

}  // namespace tebin
