// What the map shows while the fleet is linked. The link has its map view
// keep a copy of the map and draw every repaint from it, the vehicles over
// it; so every change of what the map shows must reach the screen at once,
// as it does unlinked: the screen is what a fresh drawing of the view shows.
#include <signal.h>
#include <sys/stat.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <string>

#include "app/doc_catalog_topic.h"
#include "app/doc_data.h"
#include "app/doc_route_topic.h"
#include "app/frame_fleet_topic.h"
#include "catalog/ui/catalog_bar_dlg.h"
#include "catalog/ui/catalog_tree_bar.h"
#include "fleet/engine/fleet_supplier_link.h"
#include "fleet/engine/gps_track.h"
#include "fleet/ui/fleet_bar.h"
#include "tebin/core/env.h"
#include "tebin/res/command_ids.h"
#include "tests/app/app_fixture.h"
#include "tests/app/fleet_app_helpers.h"
#include "tests/support/next_modal.h"

namespace tebin {
namespace {

// The Stade Louis II, where the supplier's one vehicle stands still: far
// from the catalogs' icons and the route below.
constexpr GeoPoint kStadium{26691874, 157420398};
// Route 1 of the sample's README, the Casino to the Palais Princier, and
// the railway station.
constexpr GeoPoint kCasino{26740311, 157461589};
constexpr GeoPoint kPalace{26716995, 157430903};
constexpr GeoPoint kStation{26709634, 157457420};

class MapCopyTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    // A socket folder of the test's own, so that no other program answers.
    ::chmod(runtime_.path().c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    // A vehicle that stays put: the screen and a fresh drawing then show
    // it at the same place whenever they are taken.
    const std::string track = work_.File("still.trk");
    ASSERT_TRUE(Env::Default()->ReplaceFileContents(
        track, EncodeTrackFile({}, {TrackPoint{kStadium.lon, kStadium.lat, 0.0f, 1000000000}})));
    setenv("TEBIN_SUPPLIER_TRACK", track.c_str(), 1);
    StartOnSample("monaco", &doc_, &view_);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(data().catalogs().opened());

    // Strumenti > Flotta, "Collega", the link dialog confirmed and the
    // supplier started, as the README has a newcomer do it.
    ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kFleetCommand));
    ASSERT_NE(fleet().fleet(), nullptr);
    hooks_.QueueAnswer(IDYES);
    testing::AnswerNextDialogWithOk();
    QTest::mouseClick(fleet().bar()->Item(CFleetBar::kConnect), Qt::LeftButton);
    ASSERT_TRUE(fleet().supplier()->linked());
    ASSERT_TRUE(view_->map_bitmap_enabled());
    ASSERT_TRUE(testing::WaitForFleet(
        [&] { return fleet().fleet()->table().vehicle(0).last == kStadium; }, 30000));
    Settle();
  }
  void TearDown() override {
    if (app_ && fleet().supplier() && fleet().supplier()->started_program().running())
      ::kill(fleet().supplier()->started_program().pid(), SIGTERM);
    unsetenv("TEBIN_SUPPLIER_TRACK");
    unsetenv("XDG_RUNTIME_DIR");
  }

  FrameFleetTopic& fleet() { return app_->main_window()->fleet(); }
  CDocData& data() { return doc_->data(); }
  bool Send(int command) {
    const bool sent = app_->main_window()->SendCommand(command);
    Settle();
    return sent;
  }

  // What the view's screen shows once the event loop has run what the last
  // command left for it, and what a fresh drawing of the view shows.
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  QImage Screen() { return testing::ScreenOf(*view_); }
  QImage Fresh() { return testing::FreshDrawingOf(*view_); }
  static int ChangedPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) changed += a.pixel(x, y) != b.pixel(x, y);
    return changed;
  }

  // Cataloghi > Barra dei cataloghi (Ctrl+B): the catalogs named ticked and
  // Conferma, or, with none named, Chiudi (which hides every catalog).
  void CatalogsBar(std::initializer_list<const char*> names) {
    const bool close = names.size() == 0;
    testing::OnNextModal([names, close](Dialog* d) {
      if (close) {
        d->ItemAs<QPushButton>(CCatalogBarDlg::kCloseId)->click();
        return;
      }
      auto* list = d->ItemAs<QListWidget>(CCatalogBarDlg::kListId);
      list->clearSelection();
      for (const char* name : names) {
        const QList<QListWidgetItem*> found = list->findItems(QString::fromLatin1(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        found.front()->setSelected(true);
      }
      d->ItemAs<QPushButton>(IDOK)->click();
    });
    ASSERT_TRUE(Send(res::kCmdCatalogBar));
  }
  // A catalog of the catalogs tree ticked, as a click on its box does.
  void TickInTree() {
    CCatalogTreeBar* bar = data().catalog_topic().tree_bar();
    ASSERT_NE(bar, nullptr);
    QTreeWidgetItem* root = bar->ItemAs<QTreeWidget>(CCatalogTreeBar::kTreeId)->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    for (int i = 0; i < root->childCount(); ++i) {
      if (root->child(i)->checkState(0) != Qt::Unchecked) continue;
      root->child(i)->setCheckState(0, Qt::Checked);
      Settle();
      return;
    }
    FAIL() << "every catalog of the tree is ticked";
  }
  // A click on the map at `at`, with the tool of `command` chosen first.
  void ClickWithTool(int command, GeoPoint at) {
    ASSERT_TRUE(app_->main_window()->SendCommand(command)) << command;
    Click(at);
  }
  void Click(GeoPoint at) {
    WindowPoint p;
    ASSERT_TRUE(view_->viewport().GeoToWindow(at.lon, at.lat, &p));
    ASSERT_TRUE(view_->rect().contains(p.x, p.y)) << p.x << "," << p.y;
    QTest::mouseClick(view_, Qt::LeftButton, {}, QPoint(p.x, p.y));
    Settle();
  }
  // The link's next repaint of the view, which draws from its copy.
  void NextTick() {
    view_->RefreshWithFleet();
    Settle();
  }

  testing::TempDir runtime_;
  testing::TempDir work_;
  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
};

// Alberghi and Ristoranti e bar ticked in the catalogs bar, then
// Strumenti > Cataloghi: the icons come at once, and go when it is unticked.
TEST_F(MapCopyTest, CatalogsShownAndHiddenReachTheScreenAtOnce) {
  const QImage bare = Screen();
  ASSERT_EQ(bare, Fresh());
  CatalogsBar({"Alberghi", "Ristoranti e bar"});
  ASSERT_FALSE(data().catalogs_shown());
  ASSERT_TRUE(Send(res::kCmdToolCatalogs));  // Strumenti > Cataloghi
  ASSERT_TRUE(data().catalogs_shown());
  const QImage shown = Screen();
  EXPECT_GT(ChangedPixels(bare, shown), 1000) << "no icons on the screen";
  EXPECT_EQ(shown, Fresh());
  ASSERT_TRUE(Send(res::kCmdToolCatalogs));
  ASSERT_FALSE(data().catalogs_shown());
  EXPECT_EQ(ChangedPixels(bare, Screen()), 0) << "the icons stay on the screen";
}

// Every other change of what the map shows, one after another on the
// linked view: after each, and the link's next repaint, the screen is what
// a fresh drawing shows.
TEST_F(MapCopyTest, EveryChangeOfTheMapReachesTheScreenAtOnce) {
  const struct {
    const char* change;
    bool shows;  // false: the map shows the same after it
    std::function<void()> make;
  } changes[] = {
      {"catalogs bar confirmed, the layer off", false, [&] { CatalogsBar({"Alberghi"}); }},
      {"Strumenti > Cataloghi", true, [&] { ASSERT_TRUE(Send(res::kCmdToolCatalogs)); }},
      {"other catalogs chosen in the bar", true, [&] { CatalogsBar({"Ristoranti e bar", "Banche"}); }},
      {"a catalog ticked in the tree", true, [&] { TickInTree(); }},
      {"catalogs bar closed", true, [&] { CatalogsBar({}); }},
      {"Punto di partenza clicked", true, [&] { ClickWithTool(res::kCmdRouteStart, kCasino); }},
      {"Punto di arrivo clicked", true, [&] { ClickWithTool(res::kCmdRouteEnd, kPalace); }},
      {"route found", true,
       [&] {
         ASSERT_TRUE(Send(res::kCmdFindRoute));  // Percorsi > Trova
         ASSERT_TRUE(data().path().routeDone());
       }},
      {"another start clicked, the route dropped", true,
       [&] {
         ClickWithTool(res::kCmdRouteStart, kStation);
         ASSERT_FALSE(data().route()->commands().state().routeText);
       }},
      {"route cleared", true, [&] { ASSERT_TRUE(Send(res::kCmdClearRoute)); }},
      {"a segment read", true, [&] { ClickWithTool(res::kCmdNetworkReadSegment, kCasino); }},
      {"another segment read", true, [&] { Click(kPalace); }},
      {"network hidden", true, [&] { ASSERT_TRUE(Send(res::kCmdViewNetwork)); }},
      {"network shown", true, [&] { ASSERT_TRUE(Send(res::kCmdViewNetwork)); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.change);
    const QImage before = Screen();
    c.make();
    if (HasFatalFailure()) return;
    NextTick();
    const QImage after = Screen();
    EXPECT_EQ(after, Fresh());
    EXPECT_EQ(after != before, c.shows);
  }
}

}  // namespace
}  // namespace tebin
