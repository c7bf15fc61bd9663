// Network information and editing on a copy of the Liechtenstein sample, as
// a person reaches it: the zone browsers of Rete > Informazioni with their
// record pages, the segment editor of the modify tool and the route that
// follows it, selections by conditions shown as the zone.
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include <set>
#include <tuple>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "tests/app/app_fixture.h"
#include "app/child_frame.h"
#include "app/doc_data.h"
#include "app/doc_netedit_topic.h"
#include "app/doc_route_topic.h"
#include "app/doc_tool_topic.h"
#include "netdb/edit/edit_journal.h"
#include "netdb/edit/topology.h"
#include "route/engine/path_types.h"
#include "netedit/engine/segment_matching.h"
#include "netedit/engine/selection_archive.h"
#include "foundation/geo/angle_text.h"
#include "app/kestrin_doc.h"
#include "netdb/measure/measures.h"
#include "netdb/names/maintenance.h"
#include "tests/support/temp_dir.h"
#include "netdb/names/name_lists.h"
#include "tests/support/next_modal.h"
#include "tests/app/segment_edit.h"
#include "tebin/core/hooks.h"
#include "view/tools/legend_dlg.h"
#include "view/ui/kestrin_view.h"
#include "netdb/ui/name_combos.h"
#include "netedit/ui/segment_editor.h"
#include "netedit/ui/segment_select_dlg.h"
#include "netedit/ui/segment_viewer.h"
#include "netedit/ui/zone_browser.h"
#include "netedit/ui/zone_pages.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

using testing::OnNextModal;

template <class T>
T* ChildOf(QWidget* parent) {
  for (QObject* o : parent->children())
    if (auto* t = dynamic_cast<T*>(o)) return t;
  return nullptr;
}

// Segment id -> (ZoneRef, class byte) of the SEGMENT lines of the sample's
// update file (the n-th line adds segment n), and borough id -> town id.
struct UpdateFileSegments {
  std::vector<std::pair<ZoneRef, uint8_t>> segments{{0, 0}};
  std::map<uint32_t, uint32_t> borough_town;
};

UpdateFileSegments ReadUpdateFile() {
  UpdateFileSegments out;
  std::ifstream in(TEBIN_SOURCE_DIR + "/samples/liechtenstein/liechtenstein.upd", std::ios::binary);
  std::string line;
  uint32_t borough = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string t; std::getline(ss, t, ',');) f.push_back(t);
    if (f.size() < 2 || f[1] != "ADD") continue;
    if (f[0] == "BOROUGH") {
      ++borough;
      // Fields: 1 name, 2 longitude latitude, 3 town...
      for (size_t i = 2; i + 1 < f.size();) {
        const int field = std::stoi(f[i]);
        if (field == 3) out.borough_town[borough] = static_cast<uint32_t>(std::stoul(f[i + 1]));
        i += field == 2 ? 3 : 2;
      }
    } else if (f[0] == "SEGMENT") {
      ZoneRef zone = 0;
      uint8_t class_byte = 0;
      for (size_t i = 2; i + 1 < f.size();) {
        const int field = std::stoi(f[i]);
        if (field == 4) zone = static_cast<ZoneRef>(std::stoul(f[i + 1]));
        if (field == 8) class_byte = static_cast<uint8_t>(std::stoul(f[i + 1]));
        i += field == 7 ? 4 : 2;  // field 7: three extra-urban times
      }
      out.segments.emplace_back(zone, class_byte);
    }
  }
  return out;
}

class NetEditTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    ktr_ = CopySample("liechtenstein");
    doc_ = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(ktr_));
    ASSERT_NE(doc_, nullptr);
    ASSERT_TRUE(doc_->network_open());
    view_ = dynamic_cast<CKestrinView*>(doc_->views().front());
    ASSERT_NE(view_, nullptr);
    app_->main_window()->resize(1200, 900);
    QApplication::processEvents();
  }

  CDocData& data() { return doc_->data(); }
  CNetDB& db() { return data().network(); }

  // Opens the browser of a command and runs `act` on it and its record
  // page; the act closes the browser.
  void RunBrowser(int command, std::function<void(CZoneBrowserDlg&, CZoneRecordPage&)> act) {
    bool ran = false;
    OnNextModal([&](Dialog* d) {
      auto* browser = dynamic_cast<CZoneBrowserDlg*>(d);
      CZoneRecordPage* page = browser ? ChildOf<CZoneRecordPage>(browser) : nullptr;
      if (browser && page) {
        act(*browser, *page);
        ran = true;
      }
      d->EndDialog(IDOK);
    });
    ASSERT_TRUE(app_->main_window()->SendCommand(command)) << command;
    ASSERT_TRUE(ran) << command;
  }

  // Picks the element `id` of the page's level as the user picks its row.
  void PickElement(CZoneRecordPage& page, uint32_t id) {
    const uint32_t count = LevelLiveCount(db(), page.level());
    for (uint32_t i = 0; i < count; ++i) {
      if (LevelIndexEntry(db(), page.level(), i) != id) continue;
      page.name_box()->SetCurSel(static_cast<int>(i));
      ASSERT_TRUE(page.ShowElement(static_cast<int>(i)));
      return;
    }
    FAIL() << "no element " << id << " at level " << page.level();
  }
  // Chooses the upper zone `id` of `level` in the page's upper box.
  void PickUpper(CZoneRecordPage& page, int level, uint32_t id) {
    const uint32_t count = LevelLiveCount(db(), level);
    for (uint32_t i = 0; i < count; ++i)
      if (LevelIndexEntry(db(), level, i) == id) page.upper_box()->SetCurSel(static_cast<int>(i));
  }

  // Saves the set's network, opens a copy of it as a second network and
  // checks that every name index is complete and in order and that every
  // segment's zone chain resolves up to the nation.
  void ExpectNetworkReopensSound(const char* step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(data().SaveNetwork(false));
    testing::TempDir copy;
    testing::CopyTree(data().folders().network, copy.path() + "net");
    for (const char* sub : {"tmp", "bak"}) QDir().mkpath(QString::fromStdString(copy.path() + sub));
    CNetDB reopened;
    ASSERT_EQ(reopened.Open(copy.path() + "net/", copy.path() + "tmp/", copy.path() + "bak/", data().budget_min(),
                            data().budget_max()),
              0);
    for (int level = 0; level < 7; ++level) {
      const uint32_t count = LevelLiveCount(reopened, level);
      std::set<uint32_t> seen;
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t id = LevelIndexEntry(reopened, level, i);
        EXPECT_TRUE(seen.insert(id).second) << "level " << level << " id " << id << " twice";
        if (level == 0) {
          const StreetKey k = reopened.StreetKeyOf(id);
          if (i > 0) { EXPECT_LE(CompareStreetKeys(reopened.StreetKeyOf(LevelIndexEntry(reopened, 0, i - 1)), k), 0); }
        } else if (level == 1 || level == 2) {
          const NamePair k = level == 1 ? reopened.BoroughKeyOf(id) : reopened.TownKeyOf(id);
          if (i > 0) {
            const uint32_t before = LevelIndexEntry(reopened, level, i - 1);
            EXPECT_LE(CompareNamePairs(level == 1 ? reopened.BoroughKeyOf(before) : reopened.TownKeyOf(before), k), 0)
                << "level " << level << " position " << i;
          }
        }
      }
      EXPECT_EQ(seen.size(), count) << "level " << level;
    }
    const uint32_t last = reopened.LastId(kSegmentKind);
    int unresolved = 0;
    for (uint32_t id = 1; id <= last; ++id) {
      if (!reopened.IsValidSegmentId(id)) continue;
      ZoneChain chain;
      reopened.ResolveZones(0, id, 6, &chain);
      const bool borough_ok = chain.borough == 0 || reopened.IsValidBoroughId(chain.borough);
      if (!borough_ok || !reopened.IsValidTownId(chain.town) || chain.nation == 0) ++unresolved;
    }
    EXPECT_EQ(unresolved, 0);
    reopened.Close();
  }

  // Picks segment `id` of the document with the read-segment tool, as the
  // user clicks it in `view` (zoomed in around it), and returns the viewer
  // of the view's frame.
  CShowSegFrame* ReadSegment(CKestrinDoc* doc, CKestrinView* view, uint32_t id) {
    CNetDB& net = doc->data().network();
    SegmentRecord s;
    NodeRecord n1, n2;
    if (net.GetSegment(id, &s) != 0 || net.GetNode(s.node1, &n1) != 0 || net.GetNode(s.node2, &n2) != 0) return nullptr;
    view->ZoomToArea(GeoPoint{std::min(n1.longitude, n2.longitude) - 3000, std::max(n1.latitude, n2.latitude) + 3000},
                     GeoPoint{std::max(n1.longitude, n2.longitude) + 3000, std::min(n1.latitude, n2.latitude) - 3000});
    QApplication::processEvents();
    // A point of the segment: its first shape point, or the middle of its ends.
    GeoPoint at{(n1.longitude + n2.longitude) / 2, (n1.latitude + n2.latitude) / 2};
    SegPointRecord p;
    if (s.point_id != 0 && net.GetSegPoint(s.point_id, &p) == 0) at = GeoPoint{p.longitude, p.latitude};
    // The command reaches the active window's set.
    if (auto* frame = dynamic_cast<ChildFrame*>(view->parent_frame())) frame->ActivateFrame();
    QApplication::processEvents();
    // Rete > Leggi segmento, unless the tool is on (the command turns it off).
    if (doc->data().tools().tool_mode() != TOOL_READ_SEGMENT &&
        !app_->main_window()->SendCommand(res::kCmdNetworkReadSegment))
      return nullptr;
    WindowPoint w;
    if (!view->viewport().GeoToWindow(at.lon, at.lat, &w)) return nullptr;
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(w.x, w.y));
    QApplication::processEvents();
    return doc->data().netedit_topic().ViewerFor(view);
  }

  // The segments whose zone is `zone`.
  std::vector<uint32_t> SegmentsIn(ZoneRef zone) {
    std::vector<uint32_t> ids;
    for (uint32_t id = 1; id <= db().LastId(kSegmentKind); ++id) {
      SegmentRecord s;
      if (db().IsValidSegmentId(id) && db().GetSegment(id, &s) == 0 && s.up_zone == zone) ids.push_back(id);
    }
    return ids;
  }

  std::string ktr_;
  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
};

// The viewer's time table: the day labels, the band heads and the 35 values
// row by row (the ids of the segment editor's times page).
constexpr int kViewerDayIds[7] = {3010, 3013, 3015, 3016, 3017, 3018, 3019};
constexpr int kViewerBandIds[5] = {3023, 3024, 3026, 3028, 3030};
constexpr int kViewerTimeIds[7][5] = {{3711, 3712, 3713, 3714, 3715}, {3717, 3719, 3721, 3723, 3726},
                                      {3727, 3767, 3768, 3769, 3771}, {3773, 3775, 3777, 3779, 3781},
                                      {3783, 3785, 3787, 3789, 3792}, {3794, 3796, 3797, 3798, 3799},
                                      {3800, 3801, 3802, 3803, 3804}};

constexpr uint32_t kVaduz = 11, kSchaan = 7, kPlanken = 5, kEbenholz = 8, kOberplanken = 4;

TEST_F(NetEditTest, BrowsersAddRenameTransferAndDeleteZones) {
  // A new locality of Vaduz.
  uint32_t added = 0;
  RunBrowser(32877, [&](CZoneBrowserDlg&, CZoneRecordPage& page) {
    page.SetItemText(res::kCtlSegmentViewNamesLocalityLabel, "M\xFChleholz");
    PickUpper(page, 2, kVaduz);
    page.SetItemText(res::kCtlTownRecordLongitudeEdit, FormatCoord(34270000));
    page.SetItemText(res::kCtlLatitudeEdit, FormatCoord(169720000));
    page.SetItemText(res::kCtlPopulatEdit, "0");
    page.SetItemText(res::kCtlMaintenanceDbInfoHeightEdit, "0");
    ASSERT_TRUE(page.Add());
    added = page.ShownId();
  });
  ASSERT_NE(added, 0u);
  EXPECT_TRUE(doc_->modified());
  BoroughRecord b;
  ASSERT_EQ(db().GetBorough(added, &b), 0);
  EXPECT_EQ(b.town_id, kVaduz);
  ExpectNetworkReopensSound("added");

  // Renamed.
  RunBrowser(32877, [&](CZoneBrowserDlg&, CZoneRecordPage& page) {
    PickElement(page, added);
    page.SetItemText(res::kCtlSegmentViewNamesLocalityLabel, "M\xFChleholz S\xFC" "d");
    ASSERT_TRUE(page.Modify());
  });
  ASSERT_EQ(db().GetBorough(added, &b), 0);
  EXPECT_EQ(b.name, "M\xFChleholz S\xFC" "d");
  ExpectNetworkReopensSound("renamed");

  // It takes three segments of Ebenholz; renamed "Ebenholz" in the same
  // town, it hands them over and goes.
  std::vector<uint32_t> moved = SegmentsIn(MakeZoneRef(kEbenholz, ZONE_BOROUGH));
  ASSERT_GE(moved.size(), 3u);
  moved.resize(3);
  for (uint32_t id : moved) {
    SegmentRecord s;
    ASSERT_EQ(db().GetSegment(id, &s), 0);
    s.up_zone = MakeZoneRef(added, ZONE_BOROUGH);
    ASSERT_EQ(ModifySegment(db(), s), 0);
  }
  const size_t ebenholz_before = SegmentsIn(MakeZoneRef(kEbenholz, ZONE_BOROUGH)).size();
  hooks_.QueueAnswer(IDYES);  // transfer the segments?
  hooks_.QueueAnswer(IDYES);  // delete this element?
  RunBrowser(32877, [&](CZoneBrowserDlg&, CZoneRecordPage& page) {
    PickElement(page, added);
    page.SetItemText(res::kCtlSegmentViewNamesLocalityLabel, "Ebenholz");
    EXPECT_TRUE(page.Modify());
    EXPECT_TRUE(page.changed());
  });
  EXPECT_FALSE(db().IsValidBoroughId(added));
  EXPECT_EQ(SegmentsIn(MakeZoneRef(added, ZONE_BOROUGH)).size(), 0u);
  EXPECT_EQ(SegmentsIn(MakeZoneRef(kEbenholz, ZONE_BOROUGH)).size(), ebenholz_before + 3);
  ExpectNetworkReopensSound("transferred to a locality");

  // A town renamed to a town of its province: Planken hands its segments,
  // nodes and its locality to Schaan, then goes.
  const size_t planken = SegmentsIn(MakeZoneRef(kPlanken, ZONE_TOWN)).size();
  const size_t schaan = SegmentsIn(MakeZoneRef(kSchaan, ZONE_TOWN)).size();
  ASSERT_GT(planken, 0u);
  hooks_.QueueAnswer(IDYES);
  hooks_.QueueAnswer(IDYES);
  RunBrowser(32878, [&](CZoneBrowserDlg&, CZoneRecordPage& page) {
    PickElement(page, kPlanken);
    page.SetItemText(res::kCtlSegmentViewNamesTownLabel, "Schaan");
    EXPECT_TRUE(page.Modify());
  });
  EXPECT_FALSE(db().IsValidTownId(kPlanken));
  EXPECT_EQ(SegmentsIn(MakeZoneRef(kSchaan, ZONE_TOWN)).size(), schaan + planken);
  ASSERT_EQ(db().GetBorough(kOberplanken, &b), 0);
  EXPECT_EQ(b.town_id, kSchaan);
  ExpectNetworkReopensSound("transferred to a town");
}

TEST_F(NetEditTest, BrowserRemembersItsTabPerKindAndOpensWithoutStatistics) {
  // The sample's towns come without rectangles, which the statistics walk
  // by; the maintenance operation gives them theirs.
  ASSERT_EQ(RecomputeRectsAndCentres(db(), 0x7F, 0, NullProgress()), 0);
  RunBrowser(32878, [&](CZoneBrowserDlg& browser, CZoneRecordPage& page) {
    EXPECT_EQ(browser.current_tab, 0);
    browser.CheckButton(res::kCtlStatistics, 1);
    PickElement(page, kVaduz);
    browser.SendMessage(WM_USER + 147, 3, reinterpret_cast<LPARAM>(static_cast<ZoneRecordPageLink*>(&page)));
    // Vaduz holds its own segments and those of Ebenholz.
    EXPECT_EQ(browser.stats_page().ItemText(res::kCtlSegments), "673");
    browser.current_tab = 1;
  });
  EXPECT_FALSE(doc_->modified());
  EXPECT_EQ(data().netedit_topic().browser_tab(2), 1);
  EXPECT_EQ(data().netedit_topic().browser_tab(1), 0);
  // Closed ticked, it opens unticked on its remembered tab: a selection
  // computes nothing until the box is ticked again.
  RunBrowser(32878, [&](CZoneBrowserDlg& browser, CZoneRecordPage& page) {
    EXPECT_EQ(browser.current_tab, 1);
    EXPECT_FALSE(browser.statistics_ticked());
    PickElement(page, kVaduz);
    browser.SendMessage(WM_USER + 147, 3, reinterpret_cast<LPARAM>(static_cast<ZoneRecordPageLink*>(&page)));
    EXPECT_EQ(browser.stats_page().ItemText(res::kCtlSegments), "");
  });
}

// A segment of the route between Schaan and Vaduz made one-way against the
// route's direction with the modify tool: the route no longer runs along it
// that way; the segment keeps every other field.
TEST_F(NetEditTest, OneWayMadeWithTheModifyToolTurnsTheRouteAway) {
  const GeoPoint start{34234527, 169799590};
  const GeoPoint end{34281198, 169699872};
  view_->ZoomToArea(GeoPoint{start.lon - 20000, start.lat + 20000}, GeoPoint{end.lon + 20000, end.lat - 20000});
  QApplication::processEvents();
  auto click = [&](int command, GeoPoint at, Qt::KeyboardModifiers keys = {}) {
    ASSERT_TRUE(app_->main_window()->SendCommand(command)) << command;
    WindowPoint p;
    ASSERT_TRUE(view_->viewport().GeoToWindow(at.lon, at.lat, &p));
    QTest::mouseClick(view_, Qt::LeftButton, keys, QPoint(p.x, p.y));
    QApplication::processEvents();
  };
  auto route_uses = [&](uint32_t from, uint32_t to) {
    const std::vector<uint32_t>& nodes = data().path().legNodes(0);
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
      if (KeyNode(nodes[i]) == from && KeyNode(nodes[i + 1]) == to) return true;
    return false;
  };
  click(32792, start);
  click(32793, end);
  ASSERT_GE(data().path().stops().size(), 2u);
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdFindRoute));
  ASSERT_TRUE(data().route()->commands().state().routeText);

  // A straight segment of the route, well inside it.
  const std::vector<uint32_t> nodes = data().path().legNodes(0);
  ASSERT_GT(nodes.size(), 10u);
  uint32_t segment = 0, from = 0, to = 0;
  for (size_t i = nodes.size() / 3; i + 1 < nodes.size() && segment == 0; ++i) {
    const uint32_t a = KeyNode(nodes[i]), b = KeyNode(nodes[i + 1]);
    uint32_t slots[kNodeSlots];
    db().nodes().GetSegments(a, slots);
    for (uint32_t s : slots) {
      SegmentRecord r;
      if (s == 0 || db().GetSegment(s, &r) != 0 || r.point_id != 0 || r.length < 60) continue;
      if ((r.node1 == a && r.node2 == b) || (r.node1 == b && r.node2 == a)) {
        segment = s;
        from = a;
        to = b;
        break;
      }
    }
  }
  ASSERT_NE(segment, 0u);
  ASSERT_TRUE(route_uses(from, to));
  SegmentRecord before;
  ASSERT_EQ(db().GetSegment(segment, &before), 0);
  NodeRecord n1, n2;
  ASSERT_EQ(db().GetNode(before.node1, &n1), 0);
  ASSERT_EQ(db().GetNode(before.node2, &n2), 0);
  // Travel against the route: toward the route's `from` end.
  const int way = before.node1 == from ? WAY_TO_START : WAY_TO_END;

  hooks_.QueueAnswer(IDOK);  // "Modificare questo segmento?"
  bool edited = false;
  OnNextModal([&](Dialog* d) {
    auto* editor = dynamic_cast<CSegmentDataDlg*>(d);
    if (editor != nullptr) {
      EXPECT_EQ(editor->info.segment.id, segment);
      // One segment picked: only its direction and vehicle class may be
      // edited; the disabled boxes show no value of it.
      EXPECT_FALSE(editor->fields().Item(res::kCtlLevelBox)->isEnabled());
      EXPECT_TRUE(editor->fields().Item(res::kCtlBothWays)->isEnabled());
      EXPECT_EQ(editor->fields().ItemAs<QComboBox>(res::kCtlLevelBox)->currentIndex(), -1);
      EXPECT_EQ(editor->fields().ItemText(res::kCtlSegmentEditDataLengthMetresEdit), "0");
      EXPECT_FALSE(editor->toponymy().Item(res::kCtlSegmentEditNamesRoadBox)->isEnabled());
      EXPECT_EQ(editor->toponymy().ItemText(res::kCtlSegmentEditNamesRoadBox), "");
      editor->fields().CheckRadioButton(res::kCtlBothWays, res::kCtlTowardsStart, way == WAY_TO_END ? res::kCtlTowardsEnd : res::kCtlTowardsStart);
      edited = true;
    }
    qobject_cast<QAbstractButton*>(d->Item(IDOK))->click();
  });
  click(32788, GeoPoint{(n1.longitude + n2.longitude) / 2, (n1.latitude + n2.latitude) / 2});
  ASSERT_TRUE(edited);

  SegmentRecord after;
  ASSERT_EQ(db().GetSegment(segment, &after), 0);
  EXPECT_EQ(ClassWay(after.class_byte), way);
  SegmentRecord expected = before;
  expected.class_byte = static_cast<uint8_t>((before.class_byte & ~0x0C) | (way << 2));
  EXPECT_EQ(after, expected);  // times, level and the rest as they were
  EXPECT_TRUE(doc_->modified());

  // The editing tool dropped the route; the same stops again.
  if (!data().route_has_stops()) {
    click(res::kCmdRouteStart, start);
    click(res::kCmdRouteEnd, end);
  }
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdFindRoute));
  ASSERT_TRUE(data().route()->commands().state().routeText);
  EXPECT_FALSE(route_uses(from, to));
}

// The modify tool edits a segment's direction and vehicle class only: the
// upper zone's disabled boxes show no type and no name, and the zone chain's
// names are not shown (they showed the segment's own); every other disabled
// box shows 0, an empty text or no choice, not the segment's value.
// Confirming a class change keeps the upper zone and the other values, and
// the times it recomputes take the segment's own town, level and length.
TEST_F(NetEditTest, TheModifyToolShowsNoSegmentValueInItsDisabledBoxes) {
  SegmentRecord before;
  NodeRecord n1, n2;
  for (uint32_t id = 1; id <= db().LastId(kSegmentKind); ++id) {
    if (db().GetSegment(id, &before) != 0 || before.point_id != 0 || before.length < 60 ||
        ZoneRefType(before.up_zone) != ZONE_TOWN)
      continue;
    if (db().GetNode(before.node1, &n1) == 0 && db().GetNode(before.node2, &n2) == 0) break;
  }
  ASSERT_EQ(ZoneRefType(before.up_zone), ZONE_TOWN);
  const GeoPoint middle{(n1.longitude + n2.longitude) / 2, (n1.latitude + n2.latitude) / 2};
  view_->ZoomToArea(GeoPoint{middle.lon - 3000, middle.lat + 3000}, GeoPoint{middle.lon + 3000, middle.lat - 3000});
  QApplication::processEvents();
  const int vehicle_class = (ClassCapacity(before.class_byte) + 1) % 4;

  hooks_.QueueAnswer(IDOK);  // "Modificare questo segmento?"
  struct Shown {
    bool editor = false;
    int type = 0, name = 0;
    std::string name_text;
    std::vector<bool> chain;
    std::vector<std::string> edits;  // the disabled edit boxes
    std::vector<int> choices;        // the disabled combo boxes
    std::string street;
  } shown;
  OnNextModal([&](Dialog* d) {
    auto* editor = dynamic_cast<CSegmentDataDlg*>(d);
    if (editor != nullptr && editor->info.segment.id == before.id) {
      shown.editor = true;
      CSegmentToponymyPage& page = editor->toponymy();
      shown.type = page.ItemAs<QComboBox>(res::kCtlTypeBox)->currentIndex();
      shown.name = page.ItemAs<QComboBox>(res::kCtlNameBox)->currentIndex();
      shown.name_text = page.ItemText(res::kCtlNameBox);
      for (int id : {res::kCtlSegmentEditNamesLocalityLabel, res::kCtlSegmentEditNamesTownLabel,
                     res::kCtlSegmentEditNamesProvinceLabel, res::kCtlRegionLabel, res::kCtlStateLabel,
                     res::kCtlSegmentEditNamesNationLabel})
        shown.chain.push_back(page.Item(id)->isVisibleTo(&page));
      shown.street = page.ItemText(res::kCtlSegmentEditNamesRoadBox);
      CSegmentFieldsPage& fields = editor->fields();
      for (int id : {res::kCtlSegmentEditDataEvenEdit, res::kCtlSegmentEditDataToEdit, res::kCtlSegmentEditDataOddEdit,
                     res::kCtlSegmentEditDataOddToEdit, res::kCtlSegmentEditDataLengthMetresEdit,
                     res::kCtlSegmentEditDataSlopeEdit, res::kCtlPostcodeEdit})
        shown.edits.push_back(fields.ItemText(id));
      for (int id : CSegmentTurnTimesPage::kStartIds) shown.edits.push_back(editor->turn_times().ItemText(id));
      for (int id : {res::kCtlSegmentEditDataStartSignBox, res::kCtlSegmentEditDataEndSignBox, res::kCtlLevelBox,
                     res::kCtlSegmentEditDataPriorityBox})
        shown.choices.push_back(fields.ItemAs<QComboBox>(id)->currentIndex());
      auto* classes = editor->fields().ItemAs<QComboBox>(res::kCtlSegmentEditDataPassabilityBox);
      classes->setCurrentIndex(vehicle_class);  // as the person picks it
      Q_EMIT classes->activated(vehicle_class);
    }
    qobject_cast<QAbstractButton*>(d->Item(IDOK))->click();
  });
  testing::ClickWithTool(*app_->main_window(), view_, res::kCmdNetworkModifySegment, middle);
  ASSERT_TRUE(shown.editor);
  EXPECT_EQ(shown.type, -1);
  EXPECT_EQ(shown.name, -1);
  EXPECT_EQ(shown.name_text, "");
  EXPECT_EQ(shown.chain, std::vector<bool>(6, false));
  EXPECT_EQ(shown.street, "");
  EXPECT_EQ(shown.edits, (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(shown.choices, std::vector<int>(4, -1));

  SegmentRecord after;
  ASSERT_EQ(db().GetSegment(before.id, &after), 0);
  EXPECT_EQ(ClassCapacity(after.class_byte), vehicle_class);
  EXPECT_EQ(after.up_zone, before.up_zone);
  EXPECT_EQ(after.length, before.length);
  EXPECT_EQ(after.street_id, before.street_id);
  EXPECT_EQ(ClassLevel(after.class_byte), ClassLevel(before.class_byte));
  LegTimes in_town;
  ComputeLegTimes(db(), n1.longitude, n1.latitude, n2.longitude, n2.latitude, ClassLevel(before.class_byte) % 14,
                  &in_town, before.slope, true, before.length);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(after.times[0][c], in_town.cell[0][c]) << c;
}

// Dati segmento > Legenda: the legend belongs to the editor, and the editor
// to the main frame, so that a window manager stacks main frame, editor and
// legend in that order and the editor stays in view while the legend is open.
TEST_F(NetEditTest, TheLegendOpensOverTheSegmentEditor) {
  const DBData& h = data().network().header();
  view_->ZoomToArea(GeoPoint{h.X1, h.Y1}, GeoPoint{h.X2, h.Y2});
  QApplication::processEvents();
  hooks_.QueueAnswer(IDOK);  // "Modificare questo segmento?"
  struct Shown {
    bool legend = false, editor_visible = false;
    QWindow *legend_owner = nullptr, *editor = nullptr, *editor_owner = nullptr;
  } shown;
  OnNextModal([&](Dialog* d) {
    if (dynamic_cast<CSegmentDataDlg*>(d) != nullptr) {
      shown.editor = d->windowHandle();
      shown.editor_owner = d->windowHandle() ? d->windowHandle()->transientParent() : nullptr;
      OnNextModal([&, d](Dialog* legend) {
        shown.legend = dynamic_cast<CLegendDlg*>(legend) != nullptr;
        shown.legend_owner = legend->windowHandle() ? legend->windowHandle()->transientParent() : nullptr;
        shown.editor_visible = d->isVisible();
        legend->EndDialog(IDOK);
      });
      qobject_cast<QAbstractButton*>(d->Item(res::kCtlLegend))->click();
    }
    d->EndDialog(IDCANCEL);
  });
  testing::ClickWithTool(*app_->main_window(), view_, res::kCmdNetworkModifySegment,
                         testing::StraightSegmentMiddle(db(), 1));
  ASSERT_TRUE(shown.legend);
  ASSERT_NE(shown.editor, nullptr);
  EXPECT_EQ(shown.legend_owner, shown.editor) << "the legend is the editor's window";
  EXPECT_EQ(shown.editor_owner, app_->main_window()->windowHandle()) << "the editor is the main frame's window";
  EXPECT_TRUE(shown.editor_visible);
}

// The level chosen in the editor reaches the segment with the travel times
// the network computes for that level.
TEST_F(NetEditTest, LevelChangeWritesTheTimesOfTheNewLevel) {
  const uint32_t segment = 100;
  SegmentInfo info;
  ASSERT_EQ(db().GetSegment(segment, &info.segment), 0);
  ASSERT_EQ(db().GetNode(info.segment.node1, &info.node1), 0);
  ASSERT_EQ(db().GetNode(info.segment.node2, &info.node2), 0);
  const int level = ClassLevel(info.segment.class_byte) == 7 ? 3 : 7;

  SegmentEditorServices services;
  services.write = [this](const SegmentInfo& edited) { return WriteEditedSegment(db(), edited); };
  CSegmentDataDlg dialog(&db(), data().names(), services);
  dialog.info = info;
  ASSERT_TRUE(dialog.Create());
  auto* levels = dialog.fields().ItemAs<QComboBox>(res::kCtlLevelBox);
  ASSERT_NE(levels, nullptr);
  levels->setCurrentIndex(level);
  dialog.RecomputeTimes();  // as the page's notification of a picked level does
  qobject_cast<QAbstractButton*>(dialog.Item(IDOK))->click();
  ASSERT_EQ(dialog.result_code(), kSegmentEditConfirm);

  SegmentRecord after;
  ASSERT_EQ(db().GetSegment(segment, &after), 0);
  EXPECT_EQ(ClassLevel(after.class_byte), level);
  LegTimes times;
  ComputeLegTimes(db(), info.node1.longitude, info.node1.latitude, info.node2.longitude, info.node2.latitude, level,
                  &times, info.segment.slope, ZoneRefType(info.segment.up_zone) == ZONE_TOWN, info.segment.length);
  EXPECT_EQ(after.times[0][0], times.cell[0][0]);
  EXPECT_EQ(after.times[0][2], times.cell[0][2]);
}

// A batch of rewrites that fails part way leaves every record as before.
TEST_F(NetEditTest, FailedMultiSegmentWriteLeavesEveryRecordAsBefore) {
  // Two segments, one of them a leg of a segment with shape points.
  uint32_t whole = 0, shaped = 0;
  for (uint32_t id = 1; id <= db().LastId(kSegmentKind) && (whole == 0 || shaped == 0); ++id) {
    SegmentRecord r;
    if (db().GetSegment(id, &r) != 0) continue;
    if (r.point_id == 0 && whole == 0) whole = id;
    if (r.point_id != 0 && shaped == 0) shaped = id;
  }
  ASSERT_NE(whole, 0u);
  ASSERT_NE(shaped, 0u);
  auto snapshot = [this] {
    std::vector<SegmentRecord> segments;
    std::vector<NodeRecord> nodes;
    for (uint32_t id = 1; id <= db().LastId(kSegmentKind); ++id) {
      SegmentRecord r;
      if (db().GetSegment(id, &r) == 0) segments.push_back(r);
    }
    for (uint32_t id = 1; id <= db().LastId(kNodeKind); ++id) {
      NodeRecord r;
      if (db().GetNode(id, &r) == 0) nodes.push_back(r);
    }
    return std::make_tuple(segments, nodes, db().LastId(kSegmentKind), db().LastId(kNodeKind),
                           db().LastId(kSegPointKind));
  };
  const auto before = snapshot();

  std::vector<SegmentEdit> edits(2);
  ASSERT_EQ(db().GetSegment(whole, &edits[0].record), 0);
  edits[0].record.slope = 9;
  ASSERT_EQ(db().GetSegment(shaped, &edits[1].record), 0);
  edits[1].record.slope = 9;
  edits[1].leg = true;
  edits[1].point = 0;
  for (int fail_at : {2, 5, 12}) {
    int changes = 0;
    EditJournal::SetFaultHook([&] { return ++changes == fail_at; });
    size_t failed = 99;
    EXPECT_NE(ModifySegments(db(), edits, &failed), 0) << fail_at;
    EditJournal::SetFaultHook({});
    EXPECT_LT(failed, edits.size()) << fail_at;
    EXPECT_TRUE(snapshot() == before) << "fault at change " << fail_at;
  }
  // Without a fault the batch goes through.
  EXPECT_EQ(ModifySegments(db(), edits), 0);
  SegmentRecord r;
  ASSERT_EQ(db().GetSegment(whole, &r), 0);
  EXPECT_EQ(r.slope, 9);
}

SegmentCondition Equals(int attribute, std::string value) {
  SegmentCondition condition;
  condition.attribute = static_cast<uint8_t>(attribute);
  condition.comparison = OP_EQUAL;
  condition.value = std::move(value);
  return condition;
}

// Town and level conditions select exactly the segments the update file
// puts in that town (itself or one of its localities) at that level, and
// the zone shown on the map draws them.
TEST_F(NetEditTest, SelectionByTownAndLevelMatchesTheUpdateFile) {
  const UpdateFileSegments file = ReadUpdateFile();
  ASSERT_EQ(file.segments.size(), 5416u);
  auto town_of = [&](ZoneRef zone) -> uint32_t {
    if (ZoneRefType(zone) == ZONE_TOWN) return ZoneRefId(zone);
    if (ZoneRefType(zone) == ZONE_BOROUGH) return file.borough_town.at(ZoneRefId(zone));
    return 0;
  };
  std::map<int, int> levels;
  for (const auto& [zone, class_byte] : file.segments)
    if (town_of(zone) == kVaduz) ++levels[ClassLevel(class_byte)];
  ASSERT_FALSE(levels.empty());
  int level = levels.begin()->first;
  for (const auto& [l, n] : levels)
    if (n > levels[level]) level = l;

  CSegmentConditionList& zone = data().current_zone();
  zone.Clear();
  ASSERT_GE(zone.Add(Equals(SATTR_TOWN, "Vaduz")), 0);
  ASSERT_GE(zone.Add(Equals(SATTR_LEVEL, std::to_string(level))), 0);
  ZoneMatchCache& matches = data().netedit_topic().zone_matches();
  matches.Invalidate();

  int expected = 0, wrong = 0;
  for (uint32_t id = 1; id < file.segments.size(); ++id) {
    const bool in = town_of(file.segments[id].first) == kVaduz && ClassLevel(file.segments[id].second) == level;
    expected += in ? 1 : 0;
    if (matches.SegmentMatches(id) != in) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(expected, levels[level]);

  // Shown as the zone: its segments are drawn in the filter pen.
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdAreaView));  // Zona > Visualizza
  EXPECT_TRUE(data().zone_shown());
  GeoRect area;
  ASSERT_TRUE(matches.MatchingArea(&area));
  view_->ZoomToArea(GeoPoint{area.west, area.north}, GeoPoint{area.east, area.south});
  QApplication::processEvents();
  const QImage shown = view_->CaptureClientBitmap();
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdAreaView));
  EXPECT_FALSE(data().zone_shown());
  QApplication::processEvents();
  const QImage hidden = view_->CaptureClientBitmap();
  EXPECT_NE(shown, hidden);
}

// The read-segment tool fills the segment data viewer of the view's child
// frame and shows it; a tool switch hides it again.
TEST_F(NetEditTest, ReadSegmentToolShowsTheViewerOfTheFrame) {
  CShowSegFrame* viewer = ReadSegment(doc_, view_, 1);
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->sheet().info.segment.id, 1u);

  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdNetworkModifySegment));  // another tool
  EXPECT_FALSE(viewer->isVisible());
  EXPECT_EQ(viewer->sheet().info.segment.id, 1u);  // the copy stays
}

// The segment viewer, made once for its window, speaks the language switched
// to: its title and its pages, with the segment it shows.
TEST_F(NetEditTest, TheSegmentViewerSpeaksTheLanguageSwitchedTo) {
  CShowSegFrame* viewer = ReadSegment(doc_, view_, 1);
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(viewer->isVisible());
  const struct {
    int command;
    const char *title, *id_label;
  } switches[] = {{res::kCmdEnglish, "Segment data", "Segment ID"}, {res::kCmdItalian, "Dati segmento", "ID segmento"}};
  for (const auto& s : switches) {
    ASSERT_TRUE(app_->main_window()->SendCommand(s.command));
    QApplication::processEvents();
    viewer = data().netedit_topic().ViewerFor(view_);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle().toStdString(), s.title);
    EXPECT_TRUE(viewer->isVisible()) << s.title;
    EXPECT_EQ(viewer->sheet().info.segment.id, 1u);
    CShowSegPage* names = viewer->sheet().show_page(0);
    bool labelled = false;
    for (QLabel* label : names->findChildren<QLabel*>()) labelled |= label->text() == QLatin1String(s.id_label);
    EXPECT_TRUE(labelled) << s.id_label;
    EXPECT_EQ(names->ItemText(res::kCtlSegmentViewNamesSegmentIDLabel), "1");
  }
}

// The viewer's travel times stand as a table: each value on the line of its
// day and under the start of its time band, in the interface's language. A
// town network (Monaco) keeps seven days of five bands, a wide-area one
// (Liechtenstein) one row of three.
TEST_F(NetEditTest, ViewerTravelTimesLineUpUnderTheirDayAndBand) {
  struct Case {
    const char* set;
    int rows, columns;
    int language_command;
    const char* title;
    std::vector<std::string> days;
  };
  const Case cases[] = {
      {"monaco", 7, 5, res::kCmdEnglish, "Times (seconds)", {"M", "T", "W", "T", "F", "S", "S"}},
      {"liechtenstein", 1, 3, res::kCmdItalian, "Tempi (secondi)", {"1"}},
  };
  std::map<std::string, CKestrinDoc*> docs{{"liechtenstein", doc_}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.set) + (c.language_command == res::kCmdEnglish ? " English" : " Italian"));
    ASSERT_TRUE(app_->main_window()->SendCommand(c.language_command));
    CKestrinDoc*& doc = docs[c.set];
    if (doc == nullptr) doc = OpenSettled(CopySample(c.set));
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CKestrinView*>(doc->views().front());
    CShowSegFrame* viewer = ReadSegment(doc, view, 1);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->isVisible());
    ASSERT_TRUE(viewer->sheet().SetActivePage(2));  // "Tempi"
    QApplication::processEvents();
    CShowSegPage* page = viewer->sheet().show_page(2);
    auto at = [page](int id) {
      QWidget* w = page->Item(id);
      return w ? QRect(w->mapTo(page, QPoint(0, 0)), w->size()) : QRect();
    };
    auto text = [page](int id) { return page->ItemText(id); };
    EXPECT_EQ(text(res::kCtlSegmentViewTimesTitle), c.title);
    const SegmentRecord& segment = viewer->sheet().info.segment;
    for (int r = 0; r < c.rows; ++r) {
      const QRect day = at(kViewerDayIds[r]);
      EXPECT_EQ(text(kViewerDayIds[r]), c.days[static_cast<size_t>(r)]);
      for (int col = 0; col < c.columns; ++col) {
        SCOPED_TRACE(::testing::Message() << "row " << r << " band " << col);
        const int id = kViewerTimeIds[r][col];
        ASSERT_TRUE(page->Item(id)->isVisible());
        EXPECT_EQ(text(id), std::to_string(segment.times[r][col]));
        const QRect value = at(id), band = at(kViewerBandIds[col]);
        // On its day's line, to the right of it, under its band's head.
        EXPECT_TRUE(value.top() < day.bottom() && day.top() < value.bottom()) << "value " << value.y() << " day " << day.y();
        EXPECT_GT(value.left(), day.right());
        EXPECT_TRUE(value.left() < band.right() && band.left() < value.right()) << "value " << value.x() << " band " << band.x();
        EXPECT_GT(value.top(), band.bottom());
      }
    }
  }
}

// Choosing an area by conditions (the print filter) starts from the zone's
// conditions and leaves the zone as it was.
TEST_F(NetEditTest, AreaByConditionsStartsFromACopyOfTheZone) {
  CSegmentConditionList& zone = data().current_zone();
  zone.Clear();
  const SegmentCondition town = Equals(SATTR_TOWN, "Vaduz");
  ASSERT_GE(zone.Add(town), 0);
  int offered = -1;
  OnNextModal([&](Dialog* d) {
    auto* dialog = dynamic_cast<CSegmentSelectDlg*>(d);
    ASSERT_NE(dialog, nullptr);
    offered = dialog->conditions.count();
    dialog->conditions.Clear();  // the user's change stays in the dialog
    ASSERT_GE(dialog->conditions.Add(town), 0);
    ASSERT_GE(dialog->conditions.Add(town), 0);
    d->EndDialog(IDOK);
  });
  GeoPoint north_west, south_east;
  ASSERT_TRUE(data().netedit_topic().SelectAreaByConditions(&north_west, &south_east));
  EXPECT_EQ(offered, 1);
  EXPECT_EQ(zone.count(), 1);
  GeoRect vaduz;
  data().netedit_topic().zone_matches().Invalidate();
  ASSERT_TRUE(data().netedit_topic().zone_matches().MatchingArea(&vaduz));
  EXPECT_EQ(north_west.lon, vaduz.west);
  EXPECT_EQ(north_west.lat, vaduz.north);
  EXPECT_EQ(south_east.lon, vaduz.east);
  EXPECT_EQ(south_east.lat, vaduz.south);
}

// Rete > Zona > Nuovo: a value typed into the value box and the first
// click on "&Aggiungi" add the condition (the click that closes the box's
// list is not lost).
TEST_F(NetEditTest, FirstAddClickAfterTypingAValueAddsTheCondition) {
  bool added = false;
  OnNextModal([&](Dialog* d) {
    auto* dialog = dynamic_cast<CSegmentSelectDlg*>(d);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->SelectAttribute(SATTR_TOWN));
    CElementCombo* box = dialog->value_box();
    ASSERT_NE(box, nullptr);
    box->edit()->setFocus();
    QTest::keyClicks(box->edit(), "Vad");
    QApplication::processEvents();
    QTest::mouseClick(dialog->Item(res::kCtlSegmentSelectAdd), Qt::LeftButton);
    QApplication::processEvents();
    added = dialog->conditions.count() == 1 && dialog->ItemAs<QListWidget>(res::kCtlConditions)->count() == 1;
    d->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdAreaNew));
  EXPECT_TRUE(added);
}

// A zone opened from the archive, then deleted there, is saved again as a
// new entry rather than lost with a read error.
TEST_F(NetEditTest, ZoneSavedAfterItsStoredEntryWasDeletedIsStoredAgain) {
  CSegmentConditionList& zone = data().current_zone();
  zone.Clear();
  ASSERT_GE(zone.Add(Equals(SATTR_TOWN, "Vaduz")), 0);
  OnNextModal([](Dialog* d) {  // "Crea Selezione"
    d->SetItemText(3809, "Centro");
    qobject_cast<QAbstractButton*>(d->Item(IDOK))->click();
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdAreaSave));
  ASSERT_EQ(zone.stored_selection(), 0);

  OnNextModal([](Dialog* d) {  // "Elimina Selezione": the one entry, then close
    d->ItemAs<QListWidget>(3306)->setCurrentRow(0);
    qobject_cast<QAbstractButton*>(d->Item(IDOK))->click();
    QApplication::processEvents();
    d->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdAreaDelete));
  SelectionArchive archive(data().folders().network);
  ASSERT_EQ(archive.CountSelections(nullptr, nullptr), 0);

  ASSERT_GE(zone.Add(Equals(SATTR_LEVEL, "5")), 0);
  const size_t boxes = hooks_.boxes().size();
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdAreaSave));
  EXPECT_EQ(hooks_.boxes().size(), boxes) << hooks_.boxes().back().text;
  ASSERT_EQ(archive.CountSelections(nullptr, nullptr), 1);
  CSegmentConditionList stored;
  ASSERT_TRUE(archive.LoadSelection(0, &stored));
  EXPECT_EQ(stored.name(), "Centro");
  EXPECT_EQ(stored.count(), 2);
  EXPECT_EQ(zone.stored_selection(), 0);
}

}  // namespace
}  // namespace tebin
