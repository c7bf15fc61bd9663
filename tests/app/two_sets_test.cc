// Two sets open side by side: the window that becomes active brings back its
// set's route text and itinerary position, its segment window and the ticks
// of the shared menus and bars, and a hyperlink drawn from one set to the
// other is stored by both networks.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/doc_netedit_topic.h"
#include "app/doc_tool_topic.h"
#include "app/frame_lateral_topic.h"
#include "app/ktr_bars.h"
#include "app/lateral_bar.h"
#include "app/main_frame.h"
#include "netdb/ui/name_combos.h"
#include "netedit/ui/segment_viewer.h"
#include "tebin/core/ini_file.h"
#include "tebin/ui/menus.h"
#include "tests/app/route_app_fixture.h"

namespace tebin {
namespace {

using testing::kRuggellNode;
using testing::kVaduzNode;

class TwoSetsTest : public testing::RouteAppFixture {
 protected:
  CMainFrame& frame() { return *app_->main_window(); }
  bool StatusTextSince(size_t first, const std::string& text) const {
    const auto& texts = hooks_.status_texts();
    return std::find(texts.begin() + static_cast<std::ptrdiff_t>(first), texts.end(), text) != texts.end();
  }
  // A click of the active tool at a node of the document's network.
  void ClickAtNode(CKestrinDoc* doc, uint32_t node) {
    CKestrinView* view = ViewOf(doc);
    const GeoPoint at = doc->data().network().nodes().GetPosition(node);
    view->ZoomToArea({at.lon - 20000, at.lat + 20000}, {at.lon + 20000, at.lat - 20000});
    QApplication::processEvents();
    WindowPoint p;
    ASSERT_TRUE(view->viewport().GeoToWindow(at.lon, at.lat, &p));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(p.x, p.y));
    QApplication::processEvents();
  }
};

TEST_F(TwoSetsTest, TheActivatedWindowBringsBackItsRouteTextAndItineraryPosition) {
  CKestrinDoc* vaduz = Open("liechtenstein");
  ASSERT_NE(vaduz, nullptr);
  SetRoute(vaduz, ROUTE_POINT_TO_POINT, {NodeStop(vaduz, kVaduzNode), NodeStop(vaduz, kRuggellNode)});
  Find(vaduz);
  ShowItinerary(vaduz);
  const std::string route_text = vaduz->data().route()->commands().state().chronometer;
  ASSERT_FALSE(route_text.empty());
  frame().lateral().Show();
  auto* scroll = qobject_cast<QScrollBar*>(frame().lateral().bar()->Item(CLateralBar::kRouteScroll));
  ASSERT_NE(scroll, nullptr);
  const int lines = scroll->maximum();
  ASSERT_GT(lines, 0);

  CKestrinDoc* monaco = Open("monaco");
  ASSERT_NE(monaco, nullptr);
  frame().SetRouteScrollRange(0, 0);  // as another set's itinerary leaves it
  size_t shown = hooks_.status_texts().size();
  Activate(vaduz);
  EXPECT_EQ(scroll->maximum(), lines);
  EXPECT_TRUE(StatusTextSince(shown, route_text));

  // The set without a route does not show the other's.
  shown = hooks_.status_texts().size();
  Activate(monaco);
  EXPECT_FALSE(StatusTextSince(shown, route_text));
}

// A set's "Dati segmento" window shows over its own set only: another set
// opened or activated puts it away, its own set activated again brings it
// back, and it goes when its set is closed.
TEST_F(TwoSetsTest, EachSegmentWindowShowsOverItsOwnSetAndGoesWithIt) {
  auto read_segment = [&](CKestrinDoc* doc, uint32_t node) -> QPointer<CShowSegFrame> {
    Command(doc, res::kCmdNetworkReadSegment);
    ClickAtNode(doc, node);
    return doc->data().netedit_topic().ViewerFor(ViewOf(doc));
  };
  CKestrinDoc* vaduz = Open("liechtenstein");
  ASSERT_NE(vaduz, nullptr);
  const QPointer<CShowSegFrame> vaduz_data = read_segment(vaduz, kVaduzNode);
  ASSERT_TRUE(vaduz_data && vaduz_data->isVisible());

  CKestrinDoc* monaco = Open("monaco");
  ASSERT_NE(monaco, nullptr);
  EXPECT_FALSE(vaduz_data->isVisible()) << "over the set opened after it";
  const QPointer<CShowSegFrame> monaco_data = read_segment(monaco, 493);
  ASSERT_TRUE(monaco_data && monaco_data->isVisible());

  Activate(vaduz);
  EXPECT_TRUE(vaduz_data->isVisible());
  EXPECT_FALSE(monaco_data->isVisible());

  FrameOf(vaduz)->close();
  testing::Settle();
  EXPECT_TRUE(vaduz_data.isNull()) << "the window of a closed set";
  ASSERT_FALSE(monaco_data.isNull());
  EXPECT_TRUE(monaco_data->isVisible()) << "over its set, active again";
}

TEST_F(TwoSetsTest, WithBothSetsOnTheRoutesBarItsBoxesSearchTheActiveSet) {
  const std::string lie = CopySample("liechtenstein"), mon = CopySample("monaco");
  for (const std::string& ktr : {lie, mon}) ASSERT_TRUE(WriteProfileString(ktr, "Records", "PreviusToolbar", "5"));
  CKestrinDoc* vaduz = OpenCopy(lie);
  CKestrinDoc* monaco = OpenCopy(mon);
  ASSERT_NE(vaduz, nullptr);
  ASSERT_NE(monaco, nullptr);
  ASSERT_EQ(frame().active_set(), kSetRoutes);
  for (CKestrinDoc* doc : {vaduz, monaco, vaduz}) {
    Activate(doc);
    EXPECT_EQ(frame().active_set(), kSetRoutes);
    for (int id : {kBoxFrom, kBoxTo, kBoxGoto}) {
      CElementCombo* box = frame().toolbar()->box(id);
      ASSERT_NE(box, nullptr) << id;
      EXPECT_EQ(box->DocData, &doc->data()) << id << " of " << doc->map_set_path();
    }
  }
}

TEST_F(TwoSetsTest, AHyperlinkBetweenTwoOpenSetsIsStoredByBothNetworks) {
  CKestrinDoc* vaduz = Open("liechtenstein");
  CKestrinDoc* monaco = Open("monaco");
  ASSERT_NE(vaduz, nullptr);
  ASSERT_NE(monaco, nullptr);
  CNetDB& lie = vaduz->data().network();
  CNetDB& mon = monaco->data().network();
  const size_t lie_links = lie.hyperlinks().size();
  const size_t mon_links = mon.hyperlinks().size();
  uint32_t monaco_node = 0;
  const GeoPoint centre = mon.nodes().GetPosition(1);
  ASSERT_EQ(mon.FindNearestNode(centre.lon, centre.lat, &monaco_node), 0);

  Command(vaduz, res::kCmdHyperLinkAdd);
  ClickAtNode(vaduz, kVaduzNode);
  EXPECT_EQ(lie.hyperlinks().size(), lie_links);  // one end waits for the other
  Command(monaco, res::kCmdHyperLinkAdd);
  ClickAtNode(monaco, monaco_node);

  ASSERT_EQ(lie.hyperlinks().size(), lie_links + 1);
  ASSERT_EQ(mon.hyperlinks().size(), mon_links + 1);
  // Each network holds the link with its own end first.
  const HyperLink& in_lie = lie.hyperlinks().back();
  const HyperLink& in_mon = mon.hyperlinks().back();
  EXPECT_EQ(in_lie.first.network_id, lie.network_id());
  EXPECT_EQ(in_lie.first.node_id, kVaduzNode);
  EXPECT_EQ(in_lie.second.network_id, mon.network_id());
  EXPECT_EQ(in_lie.second.node_id, monaco_node);
  EXPECT_EQ(in_mon.first.node_id, monaco_node);
  EXPECT_EQ(in_mon.second.node_id, kVaduzNode);
  // Neither keeps a pending end for the next link.
  EXPECT_EQ(vaduz->data().tools().dispatcher().pending_link_end().network_id, 0u);
  EXPECT_EQ(monaco->data().tools().dispatcher().pending_link_end().network_id, 0u);
}

// The menus, the tool bar and the lateral bar are shared by every open set:
// each checked entry shows the state of the set in front, whichever set ticked
// it before, a set without its network included.
TEST_F(TwoSetsTest, EachCheckedEntryShowsTheStateOfTheSetInFront) {
  const std::string lie = CopySample("liechtenstein"), mon = CopySample("monaco");
  // The Liechtenstein sample again, without its network.
  const std::string bare_folder = sets_.path() + "senza_rete";
  testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/liechtenstein", bare_folder);
  std::filesystem::remove_all(bare_folder + "/rete");
  const std::string bare_ktr = bare_folder + "/liechtenstein.ktr";
  // The routes' tool-bar set, which holds the route types and criteria.
  for (const std::string& ktr : {lie, mon, bare_ktr})
    ASSERT_TRUE(WriteProfileString(ktr, "Records", "PreviusToolbar", "5"));
  CKestrinDoc* vaduz = OpenCopy(lie);
  CKestrinDoc* monaco = OpenCopy(mon);
  ASSERT_NE(vaduz, nullptr);
  ASSERT_NE(monaco, nullptr);
  auto* bare = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(bare_ktr));
  ASSERT_NE(bare, nullptr);
  ASSERT_FALSE(bare->network_open());
  testing::Settle();
  frame().lateral().Show();

  // Every entry the person sees for `id`, as it shows: the menu entry as its
  // menu opens, the buttons of the tool bar and the lateral bar after the
  // idle update.
  auto ticks = [&](int id) {
    std::vector<std::pair<std::string, bool>> shown;
    if (QAction* entry = frame().menu()->FindCommand(id)) {
      for (QObject* holder : entry->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(holder)) Q_EMIT menu->aboutToShow();
      shown.emplace_back("menu", entry->isChecked());
    }
    frame().IdleUpdate();
    if (const int index = frame().toolbar()->CommandToIndex(id); index >= 0)
      shown.emplace_back("tool bar", frame().toolbar()->ButtonAction(index)->isChecked());
    if (auto* button = frame().lateral().bar()->ItemAs<QAbstractButton>(id))
      shown.emplace_back("lateral bar", button->isChecked());
    return shown;
  };
  const auto send = [this](int id) { return [this, id](CKestrinDoc* doc) { Command(doc, id); }; };
  const auto nothing = [](CKestrinDoc*) {};
  struct Case {
    const char* name;
    std::vector<int> ids;
    std::function<void(CKestrinDoc*)> tick, untick;
  };
  const Case cases[] = {
      {"Piu' veloce", {res::kCmdFastest}, send(res::kCmdFastest), send(res::kCmdShortest)},
      {"Piu' corto", {res::kCmdShortest}, send(res::kCmdShortest), send(res::kCmdFastest)},
      {"Piu' economico", {res::kCmdCheapest}, send(res::kCmdCheapest), send(res::kCmdFastest)},
      {"Senza pedaggio", {res::kCmdNoToll}, send(res::kCmdNoToll), send(res::kCmdFastest)},
      {"Circuito", {res::kCmdTypeCircuit}, send(res::kCmdTypeCircuit), send(res::kCmdTypePointToPoint)},
      {"Punto-Molti", {res::kCmdTypeOneToMany}, send(res::kCmdTypeOneToMany), send(res::kCmdTypePointToPoint)},
      {"Molti-Punto", {res::kCmdTypeManyToOne}, send(res::kCmdTypeManyToOne), send(res::kCmdTypePointToPoint)},
      {"Raggiungibilita'", {res::kCmdTypeReachability}, send(res::kCmdTypeReachability),
       send(res::kCmdTypePointToPoint)},
      {"Selezione elementi and Barra dei cataloghi", {res::kCmdCatalogElementSelection, res::kCmdCatalogBar},
       [](CKestrinDoc* doc) { ASSERT_GE(doc->data().element_selection().Add(ElementCondition{1, 0, 0, ""}), 0); },
       [](CKestrinDoc* doc) { doc->data().element_selection().Clear(); }},
      {"Opzione di visualizzazione", {res::kCmdViewOptionButton}, send(res::kCmdViewOptionButton), nothing},
      {"Geo > Visualizza: the Liechtenstein sample shows its thematic map", {res::kCmdGeoView}, nothing, nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.tick(vaduz);
    c.untick(monaco);
    // Ticked in one set only, each set shown in turn and shown again.
    for (CKestrinDoc* doc : {vaduz, monaco, bare, vaduz, bare, monaco, vaduz}) {
      Activate(doc);
      const char* set = doc == vaduz ? "Vaduz" : doc == monaco ? "Monaco" : "the set without its network";
      for (const int id : c.ids) {
        const auto shown = ticks(id);
        ASSERT_FALSE(shown.empty()) << id << " is nowhere to be seen";
        for (const auto& [where, ticked] : shown)
          EXPECT_EQ(ticked, doc == vaduz) << id << " on the " << where << " in " << set;
      }
    }
  }
}

// The routes tool bar's "Da", "A" and "Vai a" boxes cannot look a name up
// on a set without its network: they stand disabled there, as the commands
// they serve do ("Percorsi > Nuovo..." and "Vai al Punto"), and a click and
// typing leave nothing in them; a set with its network in front takes names
// again.
TEST_F(TwoSetsTest, TheRouteBoxesTakeNamesOnlyWhereTheSetInFrontHasItsNetwork) {
  const std::string lie = CopySample("liechtenstein");
  const std::string bare_folder = sets_.path() + "senza_rete";
  testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/liechtenstein", bare_folder);
  std::filesystem::remove_all(bare_folder + "/rete");
  const std::string bare_ktr = bare_folder + "/liechtenstein.ktr";
  for (const std::string& ktr : {lie, bare_ktr})
    ASSERT_TRUE(WriteProfileString(ktr, "Records", "PreviusToolbar", "5"));  // the routes set
  CKestrinDoc* vaduz = OpenCopy(lie);
  ASSERT_NE(vaduz, nullptr);
  auto* bare = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(bare_ktr));
  ASSERT_NE(bare, nullptr);
  ASSERT_FALSE(bare->network_open());
  frame().resize(1200, 900);
  testing::Settle();
  QWindow* window = frame().windowHandle();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

  for (CKestrinDoc* doc : {bare, vaduz, bare}) {
    Activate(doc);
    frame().IdleUpdate();
    const bool network = doc == vaduz;
    SCOPED_TRACE(network ? "the set with its network" : "the set without its network");
    for (const int id : {kBoxFrom, kBoxTo, kBoxGoto}) {
      CElementCombo* box = frame().toolbar()->box(id);
      ASSERT_TRUE(box != nullptr && box->isVisible()) << id;
      // Nothing typed on the set before stays in the boxes of one without its network.
      if (!network) { EXPECT_EQ(box->edit()->text().toStdString(), "") << id; }
      if (!network) { EXPECT_EQ(box->GetCount(), 0) << id; }
      box->SetEditText("");
      QLineEdit* edit = box->edit();
      QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(edit->mapToGlobal(edit->rect().center())));
      for (const char key : {'V', 'a'}) QTest::keyClick(window, key);
      QApplication::processEvents();
      EXPECT_EQ(edit->isEnabled(), network) << id;
      EXPECT_EQ(edit->text().toStdString(), network ? "Va" : "") << id;
      QTest::keyClick(window, Qt::Key_Escape);  // closes the list the typing opened
      QApplication::processEvents();
    }
  }
}

// Two sets on one network would each save their own view of its tables over
// the other's: the second set opens without it, as a network already open
// is refused.
TEST_F(TwoSetsTest, ASecondSetOnTheNetworkOfAnOpenOneOpensWithoutIt) {
  const std::string ktr = CopySample("monaco");
  const std::string other = sets_.path() + "monaco/altra.ktr";
  std::filesystem::copy_file(ktr, other);
  ASSERT_NE(OpenCopy(ktr), nullptr);
  const size_t first_box = hooks_.boxes().size();
  CKestrinDoc* second = OpenSettled(other);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->network_open());
  ASSERT_EQ(hooks_.boxes().size(), first_box + 1);
  EXPECT_EQ(hooks_.boxes()[first_box].text, "Cartina o rete stradale gi\xe0 aperta!\n" + sets_.path() + "monaco/rete");
}

}  // namespace
}  // namespace tebin
