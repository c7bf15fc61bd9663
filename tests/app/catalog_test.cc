// The Monaco catalogs as a user meets them: elements picked by their place
// on the map, selected elements loaded into the route as stops, and a
// client program reading the route's figures and receiving an element line
// over the program's conversation server.
#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>

#include "tests/app/app_fixture.h"
#include "catalog/server/catalog_server.h"
#include "app/doc_catalog_topic.h"
#include "app/doc_data.h"
#include "app/doc_route_topic.h"
#include "app/frame_server_topic.h"
#include "app/kestrin_doc.h"
#include "netdb/naming/place_search.h"
#include "route/engine/route_statistics.h"
#include "route/ui/report_frame.h"
#include "tebin/ipc/client.h"
#include "tebin/core/ini_file.h"
#include "tebin/ipc/frame.h"
#include "view/ui/kestrin_view.h"

#include <QPushButton>
#include <cmath>
#include <cstdio>
#include <functional>

#include "tests/support/next_modal.h"
#include "tebin/res/command_ids.h"

namespace tebin {
namespace {

class CatalogAppTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    // A socket folder of this test's own, so parallel runs never share the
    // service name.
    ::chmod(runtime_.path().c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    doc_ = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(CopySample("monaco")));
    ASSERT_NE(doc_, nullptr);
    ASSERT_TRUE(doc_->network_open());
    view_ = dynamic_cast<CKestrinView*>(doc_->views().front());
    ASSERT_NE(view_, nullptr);
    app_->main_window()->resize(1200, 900);
    QApplication::processEvents();
    ASSERT_TRUE(data().catalogs().opened());
  }
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }

  CDocData& data() { return doc_->data(); }
  uint16_t Catalog(const std::string& name) { return data().catalogs().FindCatalogByName(name); }
  void Select(std::initializer_list<ElementCondition> conditions) {
    data().element_selection().Clear();
    for (const ElementCondition& c : conditions) data().element_selection().Add(c);
  }
  // "Al largo", beyond the network: no road address is near it.
  void AddElementOutAtSea(uint16_t catalog) {
    CatalogElement far;
    far.Name = "Al largo";
    far.Lon = 26900000;
    far.Lat = 157300000;
    ASSERT_EQ(data().catalogs().AddElement(catalog, &far), 0);
  }
  CatalogElement Element(uint16_t catalog, uint32_t id) {
    CCatalogTable* table = nullptr;
    EXPECT_EQ(data().catalogs().OpenTable(catalog, &table), 0);
    CatalogElement e;
    table->ReadElement(id, &e);
    return e;
  }

  testing::TempDir runtime_;
  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
};

TEST_F(CatalogAppTest, TheSampleSetCarriesItsCatalogs) {
  EXPECT_EQ(data().catalogs().records().size(), 9u);
  EXPECT_NE(Catalog("Alberghi"), 0);
  EXPECT_EQ(data().catalogs().Record(Catalog("Parcheggi"))->MaxElementId, 33u);
}

TEST_F(CatalogAppTest, AnElementIsPickedByItsPlaceOnTheMap) {
  const uint16_t banks = Catalog("Banche");
  Select({ElementCondition{banks, 0, 0, ""}});
  const CatalogElement wanted = Element(banks, 3);  // BNP-Paribas Monaco La Condamine
  view_->ZoomToArea(GeoPoint{wanted.Lon - 30000, wanted.Lat + 30000}, GeoPoint{wanted.Lon + 30000, wanted.Lat - 30000});
  QApplication::processEvents();
  CatalogElement found;
  uint16_t catalog = 0;
  ASSERT_TRUE(data().catalog_topic().FindElementAt(wanted.Lon + 10, wanted.Lat - 10, 50, &found, &catalog));
  EXPECT_EQ(catalog, banks);
  EXPECT_EQ(found.Id, 3u);
  EXPECT_EQ(found.Name, wanted.Name);
  // Far from every bank nothing is picked; a catalog outside the selection
  // is never picked.
  EXPECT_FALSE(data().catalog_topic().FindElementAt(wanted.Lon + 5000, wanted.Lat, 50, &found, &catalog));
  Select({ElementCondition{Catalog("Alberghi"), 0, 0, ""}});
  EXPECT_FALSE(data().catalog_topic().FindElementAt(wanted.Lon, wanted.Lat, 50, &found, &catalog));
}

TEST_F(CatalogAppTest, SelectedElementsBecomeTheRoutesStopsAndAClientReadsTheRoute) {
  const uint16_t banks = Catalog("Banche");
  // Banks whose name sorts from "B" up to, not including, "C": Barcleys,
  // BNP and BNP-Paribas (the comparison is by bytes, so "ubs" is not one).
  Select({ElementCondition{banks, 0, 5, "B"}, ElementCondition{banks, 0, 1, "C"}});
  data().path().ClearStops();
  ASSERT_EQ(data().catalog_topic().LoadElementsIntoRoute(), LoadIntoRouteResult::kLoaded);
  const std::vector<RouteStop>& stops = data().path().stops();
  ASSERT_EQ(stops.size(), 3u);
  PlaceSearch places(*data().net(), *data().names());
  for (size_t i = 0; i < stops.size(); ++i) {
    EXPECT_EQ(stops[i].catalogId, banks);
    EXPECT_EQ(stops[i].elementId, i + 1);
    // Each stop lies on the road the engine finds nearest the element.
    const CatalogElement e = Element(banks, stops[i].elementId);
    PointAddress address;
    ASSERT_TRUE(places.FindAddressAtPoint(e.Lon, e.Lat, 0, data().net()->search_radius(), &address));
    EXPECT_EQ(stops[i].segmentId, address.segment);
    EXPECT_EQ(stops[i].houseNumber, e.HouseNumber);
  }
  EXPECT_TRUE(data().route()->commands().state().routeReady);

  // A client program asks for the route before and after it is found.
  FrameServerTopic& topic = app_->main_window()->server();
  ASSERT_TRUE(topic.server().registered()) << topic.server().error();
  ipc::IpcClient client;
  client.set_idle_hook([&topic] { topic.server().Pump(0); });
  ASSERT_TRUE(client.Connect(topic.server().folder(), "Tebin", "Catalog", 3000)) << client.error();
  std::string value;
  EXPECT_FALSE(client.Request("PathLength", ipc::kFormatText, &value, 3000));

  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdFindRoute));  // Percorsi > Trova
  QApplication::processEvents();
  ASSERT_TRUE(data().HasComputedRoute());
  ASSERT_TRUE(client.Request("PathLength", ipc::kFormatText, &value, 3000));
  EXPECT_EQ(value, std::to_string(data().path().GetRouteLength()));
  EXPECT_GT(std::stoul(value), 0u);
  ASSERT_TRUE(client.Request("PathTime", ipc::kFormatText, &value, 3000));
  const uint32_t seconds = std::stoul(value);
  EXPECT_GT(seconds, 0u);
  ASSERT_TRUE(client.Request("PathCost", ipc::kFormatText, &value, 3000));
  // The engine's figures: the route's time at the driver's hourly cost plus
  // its length at the cost per km (Monaco has no tolls), as the item gives
  // them in single precision.
  CPath& path = data().path();
  uint64_t metres = 0;
  for (const LevelStatistics& level : RouteStatistics(path)) metres += level.metres;
  EXPECT_EQ(metres, path.GetRouteLength());
  const uint32_t route_seconds = path.GetArrivalTime() - path.ComputeDepartureTime();
  EXPECT_EQ(route_seconds, seconds);
  const float distance_cost = static_cast<float>(metres * path.CurrentVehicle().CostPerKm) * 0.001f;
  const float driver_cost =
      static_cast<float>(route_seconds) * static_cast<float>(path.CurrentVehicle().DriverCostPerHour) * 0.00027777778f;
  EXPECT_GT(distance_cost, 0.0f);
  EXPECT_GT(driver_cost, 0.0f);
  EXPECT_NEAR(static_cast<double>(std::stoul(value)), std::trunc(driver_cost + distance_cost), 1.0);

  // The user sends an element: the client receives its line.
  std::vector<std::pair<std::string, std::string>> received;
  client.set_advise_handler(
      [&](const std::string& item, uint32_t, const std::string& data) { received.emplace_back(item, data); });
  const CatalogElement bnp = Element(banks, 2);
  data().catalog_topic().SendElement(banks, bnp);
  for (int i = 0; i < 200 && received.empty(); ++i) {
    topic.server().Pump(1);
    client.Pump(1);
  }
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].first, "BNP");
  EXPECT_EQ(received[0].second.rfind("Banche|BNP|", 0), 0u) << received[0].second;
}

TEST_F(CatalogAppTest, AnElementAwayFromEveryRoadLeavesTheRouteEmpty) {
  const uint16_t banks = Catalog("Banche");
  AddElementOutAtSea(banks);
  Select({ElementCondition{banks, 0, 0, "Al largo"}});
  EXPECT_EQ(data().catalog_topic().LoadElementsIntoRoute(), LoadIntoRouteResult::kNotAStop);
  EXPECT_TRUE(data().path().stops().empty());
  ASSERT_FALSE(hooks_.boxes().empty());
  EXPECT_NE(hooks_.boxes().back().text.find("validi come punti del percorso"), std::string::npos);
}

// Loading elements replaces the route, so the itinerary of the route before
// goes with it, whether the loading succeeds or fails: no row is left that
// names a route no longer held.
TEST_F(CatalogAppTest, LoadingElementsIntoTheRouteEmptiesAndHidesTheItineraryShown) {
  const uint16_t banks = Catalog("Banche");
  AddElementOutAtSea(banks);
  for (const char* last : {"C", "Al largo"}) {
    SCOPED_TRACE(last);
    Select({ElementCondition{banks, 0, 5, "B"}, ElementCondition{banks, 0, 1, "C"}});
    data().path().ClearStops();
    ASSERT_EQ(data().catalog_topic().LoadElementsIntoRoute(), LoadIntoRouteResult::kLoaded);
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdFindRoute));  // Percorsi > Trova
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdAnalyse));    // Percorsi > Analizza
    QApplication::processEvents();
    CReport* report = data().route()->itinerary_report();
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->isVisible());
    ASSERT_GT(report->table().row_count(), 0u);

    if (std::string(last) == "C") {
      Select({ElementCondition{banks, 0, 5, "B"}, ElementCondition{banks, 0, 1, "C"}});
    } else {
      Select({ElementCondition{banks, 0, 0, last}});
    }
    data().catalog_topic().LoadElementsIntoRoute();
    QApplication::processEvents();
    EXPECT_FALSE(data().HasComputedRoute());
    EXPECT_FALSE(report->isVisible());
    EXPECT_EQ(report->table().row_count(), 0u);
  }
}

}  // namespace
}  // namespace tebin

namespace tebin {
namespace {

TEST_F(CatalogAppTest, ImportShowsTheLastResultAndKeepsTheConfirmedChoices) {
  std::FILE* out = std::fopen((data().folders().network + "catalog.out").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fputs("3 elementi importati\n1 riga scartata\n", out);
  std::fclose(out);
  EXPECT_TRUE(app_->main_window()->QueryCommandState(res::kCmdCatalogImport).enabled());
  testing::OnNextModal([](Dialog* d) {
    ASSERT_EQ(d->template_id(), CCatalogImportDlg::kTemplateId);
    d->ItemAs<QPushButton>(CCatalogImportDlg::kResultId)->click();
    d->CheckButton(CCatalogImportDlg::kElementsId, 1);
    static_cast<CCatalogImportDlg*>(d)->OnElementsTicked();
    EXPECT_FALSE(d->Item(IDOK)->isEnabled());
    d->SetItemText(CCatalogImportDlg::kElementFileId, "/tmp/pois.txt");
    EXPECT_TRUE(d->Item(IDOK)->isEnabled());
    d->ItemAs<QPushButton>(IDOK)->click();
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogImport));
  CInfoWnd* info = data().catalog_topic().info_window();
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->isVisible());
  ASSERT_EQ(info->lines().size(), 2u);
  EXPECT_EQ(info->lines()[1], "1 riga scartata");

  // The next run opens with what was confirmed.
  std::string file;
  int elements = 0;
  testing::OnNextModal([&](Dialog* d) {
    file = d->ItemText(CCatalogImportDlg::kElementFileId);
    elements = d->IsButtonChecked(CCatalogImportDlg::kElementsId);
    d->ItemAs<QPushButton>(IDCANCEL)->click();
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogImport));
  EXPECT_EQ(file, "/tmp/pois.txt");
  EXPECT_EQ(elements, 1);
}

}  // namespace
}  // namespace tebin

namespace tebin {
namespace {

// What a user sees: ticking a catalog and turning on Strumenti > Cataloghi
// draws its elements' icons over the map.
TEST_F(CatalogAppTest, TickedCatalogShowsItsIconsOnTheMap) {
  Select({ElementCondition{Catalog("Alberghi"), 0, 0, ""}});
  view_->Invalidate();
  QApplication::processEvents();
  const QImage before = view_->CaptureClientBitmap();
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdToolCatalogs));  // Strumenti > Cataloghi
  EXPECT_TRUE(data().catalogs_shown());
  QApplication::processEvents();
  const QImage after = view_->CaptureClientBitmap();
  ASSERT_EQ(before.size(), after.size());
  int changed = 0;
  for (int y = 0; y < after.height(); ++y)
    for (int x = 0; x < after.width(); ++x) changed += before.pixel(x, y) != after.pixel(x, y);
  EXPECT_GT(changed, 100);
}

}  // namespace
}  // namespace tebin

namespace tebin {
namespace {

// The catalog client program named in the network folder's catclien.dat,
// started by the send command while no client talks to the program.
TEST_F(CatalogAppTest, SendingWithoutAClientStartsTheProgramNamedInTheClientFile) {
  const uint16_t banks = Catalog("Banche");
  const CatalogElement bnp = Element(banks, 2);
  testing::TempDir out;
  const std::string started = out.File("started");
  ASSERT_TRUE(WriteProfileString(data().folders().network + "catclien.dat", "CLIENTS", "All",
                                 "/usr/bin/touch " + started));
  hooks_.QueueAnswer(IDYES);  // the program named by the data file is shown first
  data().catalog_topic().SendElement(banks, bnp);
  ASSERT_FALSE(hooks_.boxes().empty());
  EXPECT_NE(hooks_.boxes().back().text.find("/usr/bin/touch"), std::string::npos);
  for (int i = 0; i < 300 && ::access(started.c_str(), F_OK) != 0; ++i) ::usleep(10000);
  EXPECT_EQ(::access(started.c_str(), F_OK), 0);

  // Without the file the user is told that no client program is named.
  ASSERT_EQ(::unlink((data().folders().network + "catclien.dat").c_str()), 0);
  EXPECT_FALSE(data().catalog_topic().StartCatalogClient());
  EXPECT_EQ(hooks_.boxes().back().text, "Programma cliente non trovato!");
}

// The client program the send command started leaves no defunct process
// behind it once it ends, while the program goes on running.
TEST_F(CatalogAppTest, TheClientProgramTheSendStartedIsGoneOnceItEnds) {
  const uint16_t banks = Catalog("Banche");
  testing::TempDir out;
  // The client tells its process id and ends at once, without talking.
  const std::string client = out.File("client.sh"), pid_file = out.File("pid");
  testing::WriteFile(client, "#!/bin/sh\necho $$ > '" + pid_file + ".new'\nmv '" + pid_file + ".new' '" + pid_file +
                                 "'\n");
  ASSERT_EQ(::chmod(client.c_str(), 0700), 0);
  ASSERT_TRUE(WriteProfileString(data().folders().network + "catclien.dat", "CLIENTS", "All", client));
  hooks_.QueueAnswer(IDYES);  // the program named by the data file is shown first
  data().catalog_topic().SendElement(banks, Element(banks, 2));
  ASSERT_TRUE(testing::WaitFor([&] { return ::access(pid_file.c_str(), F_OK) == 0; }));
  const pid_t pid = static_cast<pid_t>(std::stol(testing::ReadFile(pid_file)));
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(testing::WaitFor([pid] { return ::kill(pid, 0) != 0 && errno == ESRCH; }, 20000))
      << "process " << pid << " is still there (defunct)";
}

TEST_F(CatalogAppTest, EndTellsTheClientAndClosingTheSetEndsTheConversation) {
  FrameServerTopic& topic = app_->main_window()->server();
  ASSERT_TRUE(topic.server().registered()) << topic.server().error();
  ipc::IpcClient client;
  client.set_idle_hook([&topic] { topic.server().Pump(0); });
  ASSERT_TRUE(client.Connect(topic.server().folder(), "Tebin", "Catalog", 3000)) << client.error();
  std::vector<std::pair<std::string, std::string>> received;
  client.set_advise_handler(
      [&](const std::string& item, uint32_t, const std::string& data) { received.emplace_back(item, data); });
  auto pump = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 300 && !done(); ++i) {
      topic.server().Pump(1);
      client.Pump(1);
      QApplication::processEvents();
    }
    return done();
  };

  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogEnd));  // Cataloghi > Fine
  ASSERT_TRUE(pump([&] { return !received.empty(); }));
  EXPECT_EQ(received[0], std::make_pair(std::string(), std::string()));
  EXPECT_TRUE(topic.server().active());

  // The set's last view closes: the program ends the conversation itself.
  view_->parent_frame()->close();
  ASSERT_TRUE(pump([&] { return !client.connected(); }));
  EXPECT_FALSE(topic.server().active());
}

}  // namespace
}  // namespace tebin

#include <QListWidget>
#include <QTreeWidget>

#include "catalog/ui/catalog_bar_dlg.h"
#include "catalog/ui/catalog_tree_bar.h"
#include "catalog/ui/element_select_dlg.h"

namespace tebin {
namespace {

// The catalogs bar, the tree and the element selection choose which
// catalogs the map shows; Strumenti > Cataloghi alone shows and hides them.
class ChosenCatalogsTest : public CatalogAppTest {
 protected:
  // The window rectangle of the Musée Océanographique's icon in the view,
  // and whether that icon has pixels other than the map's.
  QRect IconRect() {
    const uint16_t culture = Catalog("Cultura e tempo libero");
    const CatalogRecord* record = data().catalogs().Record(culture);
    for (uint32_t id = 1; record != nullptr && id <= record->MaxElementId; ++id) {
      const CatalogElement e = Element(culture, id);
      if (e.Name != "Mus\xe9" "e Oc\xe9" "anographique") continue;
      WindowPoint at;
      if (!view_->viewport().GeoToWindow(e.Lon, e.Lat, &at)) return QRect();
      return QRect(at.x - 12, at.y - 16, 25, 32);
    }
    return QRect();
  }
  // Cataloghi > Barra dei cataloghi (Ctrl+B): the catalog chosen, Conferma.
  void ChooseInCatalogsBar(const QString& name) {
    testing::OnNextModal([name](Dialog* d) {
      auto* list = d->ItemAs<QListWidget>(CCatalogBarDlg::kListId);
      const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1);
      found.front()->setSelected(true);
      d->ItemAs<QPushButton>(IDOK)->click();
    });
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogBar));
  }
  int ChangedPixels(const QImage& before, const QImage& after, const QRect& rect) {
    int changed = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      for (int x = rect.left(); x <= rect.right(); ++x) changed += before.pixel(x, y) != after.pixel(x, y);
    return changed;
  }
};

TEST_F(ChosenCatalogsTest, TheCatalogsBarChoosesAndStrumentiCataloghiShowsAndHides) {
  ASSERT_FALSE(data().catalogs_shown());
  const QRect icon = IconRect();
  ASSERT_FALSE(icon.isEmpty());
  ASSERT_TRUE(view_->rect().contains(icon)) << "the museum lies outside the opening view";
  view_->Invalidate();
  QApplication::processEvents();
  const QImage before = view_->CaptureClientBitmap();
  auto tool_check = [this] { return app_->main_window()->QueryCommandState(res::kCmdToolCatalogs).check(); };

  // The bar sets the selection; the layer stays as it was.
  ChooseInCatalogsBar("Cultura e tempo libero");
  QApplication::processEvents();
  ASSERT_EQ(data().element_selection().count(), 1u);
  EXPECT_FALSE(data().catalogs_shown());
  EXPECT_EQ(tool_check(), std::optional<int>(0));
  EXPECT_TRUE(app_->main_window()->QueryCommandState(res::kCmdToolCatalogs).enabled());
  const QImage chosen = view_->CaptureClientBitmap();
  ASSERT_EQ(before.size(), chosen.size());
  EXPECT_EQ(ChangedPixels(before, chosen, icon), 0) << "nothing drawn before Strumenti > Cataloghi";

  // Strumenti > Cataloghi shows the chosen catalogs' icons, and hides them.
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdToolCatalogs));
  QApplication::processEvents();
  EXPECT_TRUE(data().catalogs_shown());
  EXPECT_EQ(tool_check(), std::optional<int>(1));
  const QImage shown = view_->CaptureClientBitmap();
  EXPECT_GT(ChangedPixels(before, shown, icon), 100);
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdToolCatalogs));
  QApplication::processEvents();
  EXPECT_FALSE(data().catalogs_shown());
  EXPECT_EQ(ChangedPixels(before, view_->CaptureClientBitmap(), icon), 0);
}

// "Selezione elementi" and the catalogs tree choose as the bar does: the
// layer keeps the state Strumenti > Cataloghi gave it.
TEST_F(ChosenCatalogsTest, EverySelectionOfCatalogsLeavesTheLayerAsItWas) {
  testing::OnNextModal([](Dialog* d) { d->ItemAs<QPushButton>(IDOK)->click(); });
  // A condition chosen in the dialog: every bank.
  const uint16_t banks = Catalog("Banche");
  Select({ElementCondition{banks, 0, 0, ""}});
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogElementSelection));
  EXPECT_EQ(data().element_selection().count(), 1u);
  EXPECT_FALSE(data().catalogs_shown());

  // Shown by hand, then a catalog ticked in the tree.
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdToolCatalogs));
  ASSERT_TRUE(data().catalogs_shown());
  QApplication::processEvents();
  CCatalogTreeBar* bar = data().catalog_topic().tree_bar();
  ASSERT_NE(bar, nullptr);
  QTreeWidgetItem* root = bar->ItemAs<QTreeWidget>(CCatalogTreeBar::kTreeId)->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  ASSERT_GT(root->childCount(), 2);
  ASSERT_EQ(root->child(0)->checkState(0), Qt::Unchecked);
  root->child(0)->setCheckState(0, Qt::Checked);
  QApplication::processEvents();
  EXPECT_EQ(data().element_selection().count(), 2u);  // with the banks the tree already showed
  EXPECT_TRUE(data().catalogs_shown());

  // Hidden by hand: another tick keeps it hidden.
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdToolCatalogs));
  ASSERT_FALSE(data().catalogs_shown());
  QTreeWidgetItem* other = nullptr;
  for (int i = 0; i < root->childCount() && other == nullptr; ++i)
    if (root->child(i)->checkState(0) == Qt::Unchecked) other = root->child(i);
  ASSERT_NE(other, nullptr);
  other->setCheckState(0, Qt::Checked);
  QApplication::processEvents();
  EXPECT_EQ(data().element_selection().count(), 3u);
  EXPECT_FALSE(data().catalogs_shown());
}

}  // namespace
}  // namespace tebin

#include <QTest>
#include <algorithm>
#include <memory>

#include "catalog/engine/catalog_set.h"
#include "catalog/ui/element_dlg.h"
#include "catalog/ui/element_pages.h"
#include "tebin/res/string_ids.h"
#include "tests/app/status_bar_hooks.h"

namespace tebin {
namespace {

// Moving, deleting or modifying an element repaints its place on the map
// without the overlays; the status bar says "Aspetta" during that repaint
// and what it said before once the repaint is over.
class ElementRepaintStatusTest : public ChosenCatalogsTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ChosenCatalogsTest::SetUp();
    if (HasFatalFailure()) return;
    status_ = std::make_unique<testing::StatusBarHooks>(app_->main_window()->status_bar());
    // The museum's catalog ticked in the catalogs bar (Ctrl+B) and confirmed,
    // then shown by Strumenti > Cataloghi.
    ChooseInCatalogsBar("Cultura e tempo libero");
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdToolCatalogs));
    Settle();
    ASSERT_TRUE(data().catalogs_shown());
  }
  void TearDown() override {
    status_.reset();
    ChosenCatalogsTest::TearDown();
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  // The element tool of `command` (already chosen) used on the element at
  // `at`: deleted (Yes), dragged 40 x 20 pixels away, or renamed "Museo".
  void UseTool(int command, QPoint at) {
    switch (command) {
      case res::kCmdCatalogDeleteElement:
        status_->QueueAnswer(IDYES);  // "Cancellare questo elemento?"
        QTest::mouseClick(view_, Qt::LeftButton, {}, at);
        break;
      case res::kCmdCatalogMoveElement:
        QTest::mousePress(view_, Qt::LeftButton, {}, at);
        QTest::mouseMove(view_, at + QPoint(40, 20));
        QTest::mouseRelease(view_, Qt::LeftButton, {}, at + QPoint(40, 20));
        break;
      default:
        testing::OnNextModal([](Dialog* d) {
          if (auto* dialog = dynamic_cast<CElementDlg*>(d))
            dialog->pages().place().SetItemText(CElementPlacePage::kNameId, "Museo");
          d->ItemAs<QPushButton>(IDOK)->click();  // Conferma
        });
        QTest::mouseClick(view_, Qt::LeftButton, {}, at);
        break;
    }
    Settle();
  }
  QImage Screen() { return view_->BackingImage().convertToFormat(QImage::Format_RGB32); }
  bool WrittenSince(size_t first, const std::string& text) const {
    const auto& texts = status_->status_texts();
    return std::find(texts.begin() + static_cast<std::ptrdiff_t>(first), texts.end(), text) != texts.end();
  }

  std::unique_ptr<testing::StatusBarHooks> status_;
};

TEST_P(ElementRepaintStatusTest, TheStatusBarIsNotLeftWaitingAfterTheElementIsRepainted) {
  const int command = GetParam();
  const QRect icon = IconRect();
  ASSERT_TRUE(view_->rect().contains(icon));
  const QPoint at = icon.center();
  ASSERT_TRUE(app_->main_window()->SendCommand(command));
  Settle();
  const std::string before = status_->shown();
  const std::string wait = LoadResString(res::kStrDrawingWait);
  ASSERT_NE(before, wait);
  const size_t first = status_->status_texts().size();
  UseTool(command, at);
  ASSERT_TRUE(WrittenSince(first, wait)) << "the element's place was repainted";
  EXPECT_EQ(status_->shown(), before);
}

std::string ToolName(const ::testing::TestParamInfo<int>& info) {
  switch (info.param) {
    case res::kCmdCatalogDeleteElement: return "Delete";
    case res::kCmdCatalogMoveElement: return "Move";
    default: return "Modify";
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, ElementRepaintStatusTest,
                         ::testing::Values(res::kCmdCatalogDeleteElement, res::kCmdCatalogMoveElement,
                                           res::kCmdCatalogModifyElement),
                         ToolName);

// The place of an element deleted, moved or renamed shows at once what a
// whole redraw shows: the museum's old name under its icon goes with the
// icon, and the roads and other elements there stay.
using ElementPlaceTest = ElementRepaintStatusTest;

TEST_P(ElementPlaceTest, TheOldPlaceShowsWhatAWholeRedrawShows) {
  const int command = GetParam();
  const QRect icon = IconRect();
  // The catalog's label box (110 x 14) centred under the icon.
  const QRect label(icon.center().x() - 55, icon.bottom() + 1, 111, 14);
  ASSERT_TRUE(view_->rect().contains(icon.united(label)));
  ASSERT_TRUE(app_->main_window()->SendCommand(command));
  Settle();
  const QImage shown = Screen();
  UseTool(command, icon.center());
  const QImage picture = Screen();
  const QImage fresh = view_->CaptureClientBitmap();
  ASSERT_EQ(picture.size(), fresh.size());
  ASSERT_GT(ChangedPixels(shown, fresh, label), 20) << "the museum's name under its icon changed";
  EXPECT_EQ(ChangedPixels(picture, fresh, label), 0) << "the name's place";
  EXPECT_EQ(ChangedPixels(picture, fresh, icon), 0) << "the icon's place";
}

INSTANTIATE_TEST_SUITE_P(Commands, ElementPlaceTest,
                         ::testing::Values(res::kCmdCatalogDeleteElement, res::kCmdCatalogMoveElement,
                                           res::kCmdCatalogModifyElement),
                         ToolName);

}  // namespace
}  // namespace tebin

namespace tebin {
namespace {

// Cataloghi > Leggi elemento on the museum: a description typed in the
// dialog is written at "C&hiudi", under the element's own id, while the
// element itself, its name changed too, is not stored.
TEST_F(ChosenCatalogsTest, ReadingAnElementWritesTheDescriptionTypedButNotTheElement) {
  ChooseInCatalogsBar("Cultura e tempo libero");
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdToolCatalogs));
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const QRect icon = IconRect();
  ASSERT_TRUE(view_->rect().contains(icon));
  const uint16_t culture = Catalog("Cultura e tempo libero");
  uint32_t id = 0;
  CatalogElement before;
  bool viewed = false;
  testing::OnNextModal([&](Dialog* d) {
    auto* dialog = dynamic_cast<CElementDlg*>(d);
    if (dialog != nullptr && dialog->mode == CElementDlg::kView) {
      viewed = true;
      id = dialog->element.Id;
      before = dialog->element;
      dialog->pages().place().SetItemText(CElementPlacePage::kNameId, "Museo");
      dialog->pages().notes().SetItemText(CElementNotesPage::kTextId, "Aperto tutti i giorni");
    }
    d->ItemAs<QPushButton>(IDOK)->click();  // C&hiudi
  });
  // The catalogs bar's choice turned the read tool on.
  ASSERT_EQ(app_->main_window()->QueryCommandState(res::kCmdReadElement).check(), std::optional<int>(1));
  QTest::mouseClick(view_, Qt::LeftButton, {}, icon.center());
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  ASSERT_TRUE(viewed) << "no element read";
  // The element keeps its flag (it is not stored): the file is read as it lies.
  const std::string file = testing::ReadFile(data().folders().catalog + CCatalogSet::DescriptionFileName(culture, id));
  EXPECT_EQ(file.substr(std::min<size_t>(2, file.size())), "Aperto tutti i giorni");
  const CatalogElement after = Element(culture, id);
  EXPECT_EQ(after.Name, before.Name);
  EXPECT_EQ(after.HasDescription, before.HasDescription);
}

}  // namespace
}  // namespace tebin
