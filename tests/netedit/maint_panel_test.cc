// The maintenance panel on the sample network.
#include "netedit/ui/maintenance_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <tuple>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

#include <QTabWidget>

#include "netdb/enumerate/mega_code.h"
#include "netdb/naming/element_names.h"
#include "netdb/names/maintenance.h"
#include "netdb/names/maintenance_edits.h"
#include "foundation/ui/small_dialogs.h"
#include "tebin/ui/qt_text.h"
#include "tebin/core/env.h"
#include "netedit/ui/maintenance_operations.h"
#include "tests/support/network/test_network.h"
#include "tests/support/dialog_test.h"
#include "tests/support/next_modal.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/resources.h"
#include "tebin/res/control_ids.h"

namespace tebin {
namespace {

// The panel reaches its document through callbacks. Here they write into plain members, so a test
// reads from counters and lists what an operation asked the rest of the program to do.
class MaintenancePanelTest : public testing::DialogTest {
 public:
  // The frame keeps pointers to db_ and names_, and its callbacks write into this object, so it is
  // taken down while all of these are still alive.
  ~MaintenancePanelTest() override { frame_.reset(); }
  void SetUp() override {
    net_ = testing::BuildSampleNetwork(dir_.path());
    ASSERT_EQ(testing::OpenNetwork(&db_, net_), 0);
    RoadTypeNames types;
    // The index is the road type number: a street whose name starts with "Lungo" is expected to
    // end up with type 27.
    types.full[27] = "Lungo";  // the name normalisation's road type
    names_ = std::make_unique<ElementNames>(db_, types);
    MaintenanceServices services;
    // Entry i starts as 10 + i, so a value shown on the page tells which entry it came from.
    for (int i = 0; i < 9; ++i) doc_values_[static_cast<size_t>(i)] = 10u + static_cast<uint32_t>(i);
    services.get_value = [this](int entry) { return doc_values_[static_cast<size_t>(entry)]; };
    services.set_value = [this](int entry, uint32_t v) { doc_values_[static_cast<size_t>(entry)] = v; };
    services.set_search_radius = [this](uint32_t v) { search_radius_ = v; };
    services.show_circle = [this](int kind, QPoint, int radius) { circles_.push_back({kind, radius}); };
    services.mark_modified = [this] { ++modified_; };
    services.network_changed = [this] { ++network_changes_; };
    services.route_search = [this] { ++route_searches_; };
    // The return value decides whether there is traffic, not the list: a test can leave traffic_
    // filled and still answer "none".
    services.traffic_situations = [this](std::vector<TrafficSituationPlace>* out) {
      *out = traffic_;
      return has_traffic_;
    };
    services.go_to = [this](GeoPoint at) { went_to_.push_back(at); };
    // An empty chosen_folder_ stands for a folder dialog that was cancelled.
    services.choose_folder = [this](std::string* folder) {
      if (chosen_folder_.empty()) return false;
      *folder = chosen_folder_;
      return true;
    };
    services.export_folder = export_dir_.path() + "/";
    // The services are moved into the frame; tests that change one later go through
    // sheet().services().
    frame_ = std::make_unique<CTrapFrame>(&db_, names_.get(), std::move(services));
    frame_->show();
  }
  CTrapDoor& sheet() { return frame_->sheet(); }
  std::string Status() { return sheet().operations().ItemText(res::kCtlMaintenanceOperationsLabel); }
  std::string ExportFile(const std::string& name) { return testing::ReadFile(export_dir_.path() + "/" + name); }
  testing::RecordingHooks& hooks() { return hooks_; }
  // Searches the boxes shown since the test began, not just those of the last operation.
  bool HasBoxWith(const std::string& part) const {
    for (const auto& b : hooks_.boxes())
      if (b.text.find(part) != std::string::npos) return true;
    return false;
  }
  // The list row and the operation constant are the same number. The click returns when the
  // operation has ended, so answers to its questions and dialogs must be queued before this call.
  void RunOperation(int row) {
    CTrapPage1& page = sheet().operations();
    page.ItemAs<QListWidget>(res::kCtlMaintenanceOperationsList)->setCurrentRow(row);
    page.ItemAs<QPushButton>(res::kCtlRun)->click();
  }

  testing::TempDir dir_, export_dir_;
  testing::SampleNetwork net_;
  CNetDB db_;
  std::unique_ptr<ElementNames> names_;
  std::array<uint32_t, 9> doc_values_{};
  uint32_t search_radius_ = 0;
  std::vector<std::pair<int, int>> circles_;
  int modified_ = 0;
  int network_changes_ = 0;
  int route_searches_ = 0;
  std::vector<TrafficSituationPlace> traffic_;
  bool has_traffic_ = false;
  std::vector<GeoPoint> went_to_;
  std::string chosen_folder_;
  uint32_t made_ = 0;  // an element a case made for its operation
  std::unique_ptr<CTrapFrame> frame_;
};

// In the English interface the operations report in English.
TEST_F(MaintenancePanelTest, OperationsReportInTheInterfacesLanguage) {
  // The panel from SetUp was built before the switch, yet its operations report in English: they
  // look up their texts when they run. Captions are set when a panel is built, so a second one is
  // made for them below.
  resources_->SetLanguage(kLanguageEnglish);
  ASSERT_TRUE(resources_->LoadStrings(&strings_));
  RunOperation(kOpLevelCounts);
  EXPECT_NE(Status().find("Level  70: from"), std::string::npos) << Status();
  RunOperation(kOpTotalLength);
  EXPECT_EQ(Status().rfind("Total length: ", 0), 0u) << Status();
  RunOperation(kOpExportText);
  EXPECT_EQ(Status(), "Files written: 6");
  EXPECT_EQ(MaintenanceOperationName(kOpTotalLength), "Total length");

  // A panel made in English shows its pages, lists and buttons in English.
  CTrapFrame english(&db_, names_.get(), MaintenanceServices{});
  english.show();
  QTabWidget* tabs = english.sheet().tab_widget();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->tabText(0), "Operations");
  EXPECT_EQ(tabs->tabText(1), "Values");
  EXPECT_EQ(english.sheet().ItemText(IDCANCEL), "Cancel");
  auto* operations = english.sheet().operations().ItemAs<QListWidget>(res::kCtlMaintenanceOperationsList);
  ASSERT_NE(operations, nullptr);
  EXPECT_EQ(operations->item(0)->text(), "Normalise the street names");
}

// The reports here are in Italian, the language the fixture starts with. The operations follow one
// another on one network, so modified_ counts over the whole test.
TEST_F(MaintenancePanelTest, OperationsRunOnTheNetwork) {
  ASSERT_NE(sheet().indicator(), nullptr);
  EXPECT_EQ(frame_->windowTitle(), "Trap Door");
  ASSERT_EQ(sheet().operations().ItemAs<QListWidget>(res::kCtlMaintenanceOperationsList)->count(), kMaintenanceOperationCount);

  RunOperation(kOpLevelCounts);
  EXPECT_NE(sheet().operations().ItemText(res::kCtlMaintenanceOperationsLabel).find("Livello  70"), std::string::npos);

  RunOperation(kOpTotalLength);
  EXPECT_EQ(sheet().operations().ItemText(res::kCtlMaintenanceOperationsLabel).rfind("Lunghezza totale: ", 0), 0u);

  RunOperation(kOpExportText);
  EXPECT_EQ(sheet().operations().ItemText(res::kCtlMaintenanceOperationsLabel), "File scritti: 6");
  EXPECT_FALSE(testing::ReadFile(export_dir_.path() + "/segments.txt").empty());

  // Has to be set before the operation runs, because the click does not return until the dialog is
  // closed.
  testing::OnNextModal([](Dialog* d) { d->ItemAs<QPushButton>(IDOK)->click(); });  // every level ticked
  RunOperation(kOpRecomputeRects);
  EXPECT_EQ(sheet().operations().ItemText(res::kCtlMaintenanceOperationsLabel), "Rettangoli e centri ricalcolati.");
  // Level counts and text export only read the network, so they add nothing to this count.
  EXPECT_EQ(modified_, 2);  // the total length and the rectangles
}

TEST_F(MaintenancePanelTest, TotalLengthGoesIntoTheSavedHeaderInKilometres) {
  // A wrong total is saved first, so a right one in the file later can only come from the
  // operation and the second save.
  db_.mutable_header().TotalLength = 12345;
  ASSERT_EQ(db_.Save(SAVE_ALL), 0);
  RunOperation(kOpTotalLength);
  const uint64_t metres = TotalSegmentLength(db_, NullProgress());
  // Whole kilometres, with the rest dropped: 15999 metres would give 15.
  EXPECT_EQ(db_.header().TotalLength, metres / 1000);
  EXPECT_NE(db_.ModifiedFlags() & SAVE_HEADER, 0u);
  ASSERT_EQ(db_.Save(SAVE_ALL), 0);
  DBData saved;
  // Read into a separate record, so the check sees the stored header and not the one in memory.
  ASSERT_EQ(db_.ReadHeader({}, &saved), 0);
  EXPECT_EQ(saved.TotalLength, metres / 1000);
}

// An edit travels from the text box to the sliders, the document and the circle on the map; a
// slider move travels back into the text box.
TEST_F(MaintenancePanelTest, ValuesFollowSlidersAndReachTheDocument) {
  ASSERT_TRUE(sheet().SetActivePage(1));
  CTrapPage2& page = sheet().values();
  EXPECT_EQ(page.ItemText(res::kCtlCurrentValueEdit), "10");  // entry 0 from the document

  page.SetItemText(res::kCtlCurrentValueEdit, "123456");  // more than five digits
  // Each slider stands for one decimal digit. 123456 holds 12 ten-thousands, more than the slider
  // can show, so it stops at 9 while the document still gets the full value.
  EXPECT_EQ(page.ItemAs<QSlider>(res::kCtlX10000Slider)->value(), 9);
  EXPECT_EQ(page.ItemAs<QSlider>(res::kCtlX1000Slider)->value(), 3);
  EXPECT_EQ(page.ItemAs<QSlider>(res::kCtlX1Slider)->value(), 6);
  EXPECT_EQ(doc_values_[0], 123456u);
  // Entry 0 also sets the search radius; the check at the end of the test shows that the edits of
  // entries 1 and 6 leave it alone.
  EXPECT_EQ(search_radius_, 123456u);
  ASSERT_FALSE(circles_.empty());
  // The circle is drawn with 100000 although the value is 123456, so the limit applies to the
  // drawing and not to the stored value.
  EXPECT_EQ(circles_.back(), std::make_pair(0, 100000));

  page.SelectEntry(1);
  EXPECT_EQ(page.ItemText(res::kCtlCurrentValueEdit), "11");
  page.ItemAs<QSlider>(res::kCtlX10Slider)->setValue(4);
  // setValue alone sends valueChanged; this call adds the actionTriggered signal that a user's
  // drag sends too. The tens digit of 11 goes from 1 to 4 and the units stay, which gives 41.
  page.ItemAs<QSlider>(res::kCtlX10Slider)->triggerAction(QAbstractSlider::SliderMove);
  EXPECT_EQ(page.ItemText(res::kCtlCurrentValueEdit), "41");
  EXPECT_EQ(doc_values_[1], 41u);
  EXPECT_EQ(circles_.back(), std::make_pair(1, 41));

  page.SelectEntry(6);  // a label colour keeps its low eight bits
  page.SetItemText(res::kCtlCurrentValueEdit, "300");
  // 300 & 0xFF is 44.
  EXPECT_EQ(doc_values_[6], 300u & 0xFF);
  EXPECT_EQ(search_radius_, 123456u);
}

TEST_F(MaintenancePanelTest, DbInfoWritesTheHeaderInMemory) {
  ASSERT_TRUE(sheet().SetActivePage(2));
  CTrapPage3& page = sheet().db_info();
  EXPECT_EQ(page.ItemText(res::kCtlMaintenanceDbInfoNameEdit), db_.header().Nome);
  page.SetItemText(res::kCtlMaintenanceDbInfoNameEdit, "Rete di prova");
  // The box counts from 0 and the header from 1, so index 0 is stored as month 1.
  page.ItemAs<QComboBox>(res::kCtlMonthBox)->setCurrentIndex(0);  // "Gennaio"
  page.ItemAs<QPushButton>(res::kCtlMaintenanceDbInfoEdit)->click();
  EXPECT_EQ(db_.header().Nome, "Rete di prova");
  EXPECT_EQ(db_.header().Mese, 1);
  EXPECT_EQ(modified_, 1);

  // A bad value leaves the header as it was.
  page.SetItemText(res::kCtlScaleEdit, "300");
  page.SetItemText(res::kCtlMaintenanceDbInfoNameEdit, "Altro nome");
  // All or nothing: the new name is valid in itself, but the scale of 300 makes the whole edit
  // fail, with one message and no further change counted.
  page.ItemAs<QPushButton>(res::kCtlMaintenanceDbInfoEdit)->click();
  EXPECT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(db_.header().Nome, "Rete di prova");
  EXPECT_EQ(modified_, 1);
}

// Header values that would give the node grid no cells, or other rows and
// columns than the lists it holds, are refused and nothing is written.
TEST_F(MaintenancePanelTest, DbInfoRefusesHeaderValuesThatBreakTheGrid) {
  ASSERT_TRUE(sheet().SetActivePage(2));
  CTrapPage3& page = sheet().db_info();
  const DBData before = db_.header();
  struct Case {
    const char* what;
    int control;
    std::string value;
  };
  // West is set one past east and south one above north, the smallest steps that turn the
  // rectangle over; the sums are done in 64 bits so that the + 1 cannot overflow. A cell width of
  // 1 is a valid number in itself but gives another count of columns than the open grid has.
  const Case cases[] = {
      {"zero cell width", 3012, "0"},
      {"zero cell height", 3009, "0"},
      {"west past east", 3003, std::to_string(int64_t{before.X2} + 1)},
      {"south above north", 3007, std::to_string(int64_t{before.Y1} + 1)},
      {"other columns", 3012, "1"},
  };
  size_t boxes = 0;
  for (const Case& c : cases) {
    // Loads the header's values again, so each case has its own bad value and none left from the
    // case before.
    page.LoadHeader();
    page.SetItemText(res::kCtlMaintenanceDbInfoNameEdit, "Nome nuovo");
    page.SetItemText(c.control, c.value);
    page.ItemAs<QPushButton>(res::kCtlMaintenanceDbInfoEdit)->click();
    // Exactly one more message per case; the counter moves on with the expectation.
    EXPECT_EQ(hooks_.boxes().size(), ++boxes) << c.what;
    EXPECT_EQ(db_.header().Nome, before.Nome) << c.what;
    EXPECT_EQ(db_.header().Larghezza, before.Larghezza) << c.what;
    EXPECT_EQ(db_.header().X1, before.X1) << c.what;
    EXPECT_EQ(modified_, 0) << c.what;
  }
}

// ---- The sixteen operations ------------------------------------------------------

constexpr int32_t kFarLon = 9 * 3600000;  // east of the sample network, for made elements
// About 45.56 degrees north; with kFarLon it marks a place at 9 degrees east, so the made elements
// touch nothing of the sample network.
constexpr int32_t kFarLat = 45 * 3600000 + 2000000;

// "Corso" (two segments) and "Corso di" of one road type: the merge moves
// the first into the second. made_ is a "Corso" segment.
void MakeStreetsToMerge(MaintenancePanelTest& t) {
  // The two segments have four nodes of their own and share none, so the streets are linked by
  // their names and not by a junction.
  testing::NetworkBuilder b(&t.db_);
  testing::NetworkBuilder::SegmentOptions corso, corso_di;
  corso.street = b.Street("Corso", 0);
  corso_di.street = b.Street("Corso di", 0);
  t.made_ = b.Segment(b.Node(kFarLon, kFarLat), b.Node(kFarLon + 10000, kFarLat), corso);
  b.Segment(b.Node(kFarLon + 20000, kFarLat), b.Node(kFarLon + 30000, kFarLat), corso_di);
}

// On the sample's grid of 6 x 6 cells: one street over 3 x 4 cells, one
// over 3 x 3; the others cover fewer.
void SpreadStreetsOverCells(MaintenancePanelTest& t) {
  const DBData& h = t.db_.header();
  ASSERT_EQ(t.db_.GetCellCount(), 36u);
  // Starts 1000 units inside the first cell, so the corners do not fall on the line between two
  // cells.
  const int32_t west = h.X1 + 1000, north = h.Y1 - 1000;
  auto cells = [&](uint32_t street, int32_t across, int32_t down) {
    // The far corner lies across - 1 cell widths further on: for 3 across it is two widths to the
    // east and so in the third column. Vico Lungo gets 3 * 4 = 12 cells and Via Rovigo 3 * 3 = 9,
    // one case above the limit of 9 and one exactly on it.
    const GeoRect r{west, north, west + (across - 1) * static_cast<int32_t>(h.Larghezza),
                    north - (down - 1) * static_cast<int32_t>(h.Altezza)};
    // The rectangle is set directly, without any segments to match. That is enough here, as the
    // count is taken from the cells it covers.
    t.db_.streets().SetRect(street, r);
    std::vector<uint16_t> covered;
    t.db_.GetCellsInRect(r.west, r.north, r.east, r.south, &covered);
    EXPECT_EQ(covered.size(), static_cast<size_t>(across * down));
  };
  cells(t.net_.streets.vico_lungo, 3, 4);
  cells(t.net_.streets.via_rovigo, 3, 3);
}

// The towns' boroughs: Bergamo's outnumber it, Milano's do not.
void SetBoroughPopulations(MaintenancePanelTest& t) {
  // Bergamo has 120000 people and its one borough gets 200000; Milano has 1300000 and its two get
  // 3000 together.
  for (auto [borough, people] : {std::pair{t.net_.borough_citta_alta, 200000u}, std::pair{t.net_.borough_brera, 1000u},
                                 std::pair{t.net_.borough_citta_studi, 2000u}}) {
    BoroughRecord r;
    ASSERT_EQ(t.db_.GetBorough(borough, &r), 0);
    // The record's own id tells ModifyBorough which borough to change, so it is set explicitly.
    r.id = borough;
    r.population = people;
    ASSERT_EQ(t.db_.ModifyBorough(r), 0);
  }
}

// Returns a value, so it has to use EXPECT: the ASSERT macros return without one and compile only
// in void functions.
uint32_t CorePopulation(MaintenancePanelTest& t, uint32_t town) {
  TownRecord r;
  EXPECT_EQ(t.db_.GetTown(town, &r), 0);
  return r.core_population;
}

// A slot holding 0 is empty; the filled ones need not be counted in order.
int SegmentSlots(CNetDB& db, uint32_t node) {
  int n = 0;
  for (int k = 0; k < kNodeSlots; ++k) n += db.nodes().GetSegment(node, k) != 0;
  return n;
}

// Towns up to id 677 (the fixed-points tool's), without its border points.
void MakeTownsUpTo677(MaintenancePanelTest& t) {
  // Adds towns until the last id is 677, since the tool addresses its towns by fixed ids.
  testing::NetworkBuilder b(&t.db_);
  while (t.db_.LastId(kTownKind) < 677)
    b.Town("Paese " + std::to_string(t.db_.LastId(kTownKind) + 1), t.net_.shire_milano, kFarLon, kFarLat);
}

// The mega index of the sample: the zones a segment reaches, each with its
// segment nearest the zone's place, and the streets of a town with their
// first segment, in the order of their names; written for the next open.
void CheckMegaIndex(MaintenancePanelTest& t) {
  // A copy, because the index is read again from the file at the end and compared with this one.
  const std::vector<MegaEntry> mega = t.db_.mega_index();
  const testing::SampleNetwork& n = t.net_;
  // The kind sits in the low four bits and the id above them: id 3 of kind 5 gives 3 * 16 + 5 =
  // 53. The same town appears under several kinds: 4 for itself, 5 with a borough in the second
  // field, 6 with a street there.
  auto code = [](uint32_t id, uint32_t kind) { return (id << 4) | kind; };
  std::vector<MegaEntry> expected = {
      {code(n.borough_brera, 7), 0, n.segments[3]},
      {code(n.town_milano, 5), n.borough_brera, n.segments[3]},
      {code(n.town_milano, 4), 0, n.segments[4]},
  };
  const uint32_t streets[] = {n.streets.via_roma_5,  n.streets.via_roma_7,         n.streets.via_rovigo,
                              n.streets.viale_monza, n.streets.corso_santagostino, n.streets.piazza_citta,
                              n.streets.vico_lungo,  n.streets.strasse};
  // The i-th street listed is expected with the i-th segment, so the order of the array above
  // matters.
  for (size_t i = 0; i < std::size(streets); ++i) expected.push_back({code(n.town_milano, 6), streets[i], n.segments[i]});
  // The shire, county, state and nation: one entry each, with a segment of theirs.
  const std::pair<uint32_t, uint32_t> upper[] = {{n.shire_milano, 3}, {n.county, 2}, {n.state, 1}, {n.nation, 0}};
  for (const auto& [id, kind] : upper) {
    // Which segment stands for an upper zone is not fixed here. The entry found is checked for a
    // valid segment and then added to the expected list as it is, so the comparison below still
    // catches surplus or double entries.
    const auto it = std::find_if(mega.begin(), mega.end(), [&](const MegaEntry& e) { return e.code == code(id, kind); });
    ASSERT_NE(it, mega.end()) << "kind " << kind;
    EXPECT_EQ(it->second, 0u);
    EXPECT_TRUE(t.db_.IsValidSegmentId(it->segment)) << "kind " << kind;
    expected.push_back(*it);
  }
  auto by_code = [](const MegaEntry& a, const MegaEntry& b) {
    return std::tie(a.code, a.second, a.segment) < std::tie(b.code, b.second, b.segment);
  };
  // Sorted copies are used for comparing the contents, so mega keeps the order in which it was
  // built for the name check further down.
  std::vector<MegaEntry> got = mega;
  std::sort(got.begin(), got.end(), by_code);
  std::sort(expected.begin(), expected.end(), by_code);
  EXPECT_EQ(got, expected);

  // The index itself has to be ordered by name: each key may equal the one before it but not come
  // ahead of it. The keys are built from an entry's code and second field, not from its segment.
  CMegaIndexNamer namer(t.db_);
  auto key = [&namer](const MegaEntry& e) {
    NameKey k;
    namer.GetTexts(&k, e.code, e.second);
    return k;
  };
  for (size_t i = 1; i < mega.size(); ++i)
    EXPECT_LE(CompareNameKeys(key(mega[i - 1]), key(mega[i])), 0) << "entries " << i - 1 << " and " << i;
  // Boroughs Città Studi and Città Alta, towns Sesto, Cinisello and
  // Bergamo, the shire Bergamo: no segment reaches them.
  EXPECT_EQ(t.Status(), "Indice generale: 15 voci, 6 zone senza segmenti");
  t.db_.ReadMegaIndex();
  EXPECT_EQ(t.db_.mega_index(), mega) << "the file holds what was built";
}

// One row per operation: arrange prepares the network or queues answers and may be null, check
// looks at the outcome. Plain function pointers take lambdas without captures, so a value passes
// from one to the other through the fixture, mostly in made_.
struct OperationCase {
  int operation;
  void (*arrange)(MaintenancePanelTest&);
  void (*check)(MaintenancePanelTest&);
  bool reports_failure = false;  // the outcome is a stop message
};

// GoogleTest finds this by its name and argument type and prints the operation number in failures
// instead of the raw bytes of the struct.
void PrintTo(const OperationCase& c, std::ostream* os) { *os << "operation " << c.operation; }

const OperationCase kOperationCases[] = {
    {kOpNormaliseNames,
     [](MaintenancePanelTest& t) {
       // The three word lists are put where the operation looks for them, so that no message about
       // an absent list appears.
       for (const char* list : {"cong.dat", "names.dat", "other.dat"})
         testing::WriteFile(t.export_dir_.path() + "/" + list, "di\ndel\n");
       t.made_ = testing::NetworkBuilder(&t.db_).Street("Lungomare", 0);
     },
     [](MaintenancePanelTest& t) {
       // "Lungomare" starts with the name of road type 27; that part becomes the type and the
       // rest, with a capital letter, the name.
       EXPECT_EQ(t.db_.streets().GetName(t.made_), "Mare");
       EXPECT_EQ(t.db_.streets().GetType(t.made_), 27);
       EXPECT_FALSE(t.HasBoxWith("non trovato"));
       EXPECT_EQ(t.Status().rfind("Strade rinominate: ", 0), 0u) << t.Status();
       EXPECT_GT(t.network_changes_, 0);
     }},
    {kOpPlanarNodes,
     [](MaintenancePanelTest& t) {
       testing::NetworkBuilder b(&t.db_);
       t.made_ = b.Node(kFarLon, kFarLat);
       // Three segments meet at one node, two of level 12 and one of level 3. Afterwards two
       // filled slots are left, so the low one has been taken off the junction.
       testing::NetworkBuilder::SegmentOptions top, low;
       top.level = 12;
       low.level = 3;
       b.Segment(b.Node(kFarLon - 10000, kFarLat), t.made_, top);
       b.Segment(t.made_, b.Node(kFarLon + 10000, kFarLat), top);
       b.Segment(t.made_, b.Node(kFarLon, kFarLat + 10000), low);
     },
     [](MaintenancePanelTest& t) {
       EXPECT_EQ(SegmentSlots(t.db_, t.made_), 2);  // the level-12 road alone
       EXPECT_TRUE(t.HasBoxWith("Eliminati "));
       EXPECT_EQ(t.Status().rfind("Eliminati ", 0), 0u) << t.Status();
     }},
    {kOpMergeStreets, MakeStreetsToMerge,
     [](MaintenancePanelTest& t) {
       // Looked up through the segment: the merge has to redirect the segment to the remaining
       // street, not just remove a street.
       const uint32_t street = t.db_.segments().GetStreetId(t.made_);
       EXPECT_EQ(t.db_.streets().GetName(street), "Corso di");
       EXPECT_NE(t.ExportFile(kStreetMergeLogFile).find("da  Corso,"), std::string::npos);
       EXPECT_EQ(t.Status(), "Strade unite: 1");
     }},
    {kOpWideStreets, SpreadStreetsOverCells,
     [](MaintenancePanelTest& t) { EXPECT_EQ(t.Status(), "Strade estese: 1") << "more than 9 cells, not 9"; }},
    {kOpExportText, nullptr,
     [](MaintenancePanelTest& t) {
       EXPECT_EQ(t.Status(), "File scritti: 6");
       for (const char* file : {"nodes.txt", "segments.txt", "segpoint.txt", "streets.txt", "boroughs.txt", "towns.txt"})
         EXPECT_FALSE(t.ExportFile(file).empty()) << file;
     }},
    {kOpRouteTiming, nullptr,
     [](MaintenancePanelTest& t) {
       EXPECT_EQ(t.route_searches_, 1);
       EXPECT_TRUE(t.HasBoxWith(" millisecondi"));
     }},
    {kOpRecomputeRects,
     [](MaintenancePanelTest&) {
       // The handler runs when the dialog opens, later during the operation. It clears the box for
       // nations alone, so the towns' centres checked below are still recomputed.
       testing::OnNextModal([](Dialog* d) {
         EXPECT_EQ(d->IsButtonChecked(res::kCtlRecomputeCentreTowns), 1);  // all ticked
         d->CheckButton(res::kCtlRecomputeCentreNations, 0);
         d->ItemAs<QPushButton>(IDOK)->click();
       });
     },
     [](MaintenancePanelTest& t) {
       EXPECT_EQ(t.Status(), "Rettangoli e centri ricalcolati.");
       const GeoRect r = t.db_.towns().GetRect(t.net_.town_milano);
       // The centre is the middle of the town's rectangle and not a mean of its segments.
       EXPECT_EQ(t.db_.towns().GetLongitude(t.net_.town_milano),
                 static_cast<int32_t>((static_cast<int64_t>(r.west) + r.east) / 2));
     }},
    {kOpLevelCounts, nullptr,
     [](MaintenancePanelTest& t) { EXPECT_TRUE(t.HasBoxWith("Livello  70: da")); }},
    {kOpDeleteLowLevels,
     [](MaintenancePanelTest& t) {
       // Two steps in this order: the question is answered from the queue, then the input dialog
       // opens and is filled in by the handler.
       t.hooks().QueueAnswer(IDYES);  // "Sei sicuro di voler modificare il database?"
       testing::OnNextModal([](Dialog* d) {
         EXPECT_EQ(d->ItemText(CInputDlg::kPromptId), "Cancellare i segmenti di livello <");
         d->SetItemText(CInputDlg::kValueId, "5");
         d->ItemAs<QPushButton>(IDOK)->click();
       });
     },
     [](MaintenancePanelTest& t) {
       for (uint32_t s = 1; s <= t.db_.LastId(kSegmentKind); ++s) {
         // Deleting leaves gaps in the numbering, so the ids up to the last one have to be tested
         // one by one. The prompt says "below", so segments of level 5 itself stay.
         if (t.db_.IsValidSegmentId(s)) {
           EXPECT_GE(t.db_.segments().GetLevel(s), 5) << s;
         }
       }
       EXPECT_FALSE(t.db_.IsValidSegmentId(t.net_.segments[0]));
       EXPECT_EQ(t.Status().rfind("Segmenti cancellati: ", 0), 0u) << t.Status();
     }},
    {kOpTotalLength, nullptr,
     [](MaintenancePanelTest& t) {
       EXPECT_EQ(t.db_.header().TotalLength, TotalSegmentLength(t.db_, NullProgress()) / 1000);
     }},
    {kOpTownPopulations, SetBoroughPopulations,
     [](MaintenancePanelTest& t) {
       // Boroughs that outnumber their town cannot be subtracted from it, so Bergamo is written to
       // the list with both figures.
       EXPECT_NE(t.ExportFile(kPopulationListFile).find("Comune Bergamo: Popolaz.: 120000, Popolaz. Fraz.: 200000\n"),
                 std::string::npos);
       // The core is what the boroughs leave over: 1300000 - (1000 + 2000) = 1297000.
       EXPECT_EQ(CorePopulation(t, t.net_.town_milano), 1300000u - 3000u);
       EXPECT_EQ(CorePopulation(t, t.net_.town_sesto), 80000u) << "a town without boroughs: all its population";
       EXPECT_EQ(t.Status(), "Citt\xE0 modificate: 3");
     }},
    {kOpTrafficLocations,
     [](MaintenancePanelTest& t) {
       const uint32_t node = t.net_.nodes[2];
       // The place lies exactly on a node, so that node is the nearest one and its id opens the
       // line in the file, followed by the 3 given here.
       t.traffic_ = {{true, t.db_.nodes().GetLongitude(node), t.db_.nodes().GetLatitude(node), 3, "Coda"}};
       t.has_traffic_ = true;
     },
     [](MaintenancePanelTest& t) {
       EXPECT_EQ(t.ExportFile(kTrafficListFile).rfind(std::to_string(t.net_.nodes[2]) + ";3;", 0), 0u);
     }},
    {kOpMegaIndex, nullptr, CheckMegaIndex},
    {kOpBoroughTowns, nullptr,
     [](MaintenancePanelTest& t) {
       // The sample towns have no borders: no borough finds a town.
       EXPECT_NE(t.ExportFile(kBoroughTownsFile).find("Brera,Milano non trovata\n"), std::string::npos)
           << t.ExportFile(kBoroughTownsFile);
       // A borough for which no town is found keeps the one it had.
       EXPECT_EQ(t.db_.boroughs().GetTownId(t.net_.borough_brera), t.net_.town_milano);
     }},
    {kOpGoToSegment,
     [](MaintenancePanelTest& t) {
       testing::OnNextModal([&t](Dialog* d) {
         EXPECT_EQ(d->ItemText(CInputDlg::kPromptId), "Vai al segmento di ID");
         d->SetItemText(CInputDlg::kValueId, std::to_string(t.net_.segments[3]));
         d->ItemAs<QPushButton>(IDOK)->click();
       });
     },
     [](MaintenancePanelTest& t) {
       GeoPoint middle;
       // The expected place is worked out by the same function for the middle of a segment, so
       // this checks that the right segment was chosen and that the view was sent there once.
       ASSERT_TRUE(SegmentMidpoint(t.db_, t.net_.segments[3], &middle));
       ASSERT_EQ(t.went_to_.size(), 1u);
       EXPECT_EQ(t.went_to_[0].lon, middle.lon);
       EXPECT_EQ(t.went_to_[0].lat, middle.lat);
       EXPECT_FALSE(t.frame_->isVisible());  // the tools close
     }},
    {kOpFixedBorderPoints, MakeTownsUpTo677,
     [](MaintenancePanelTest& t) {
       // The towns exist, their border points do not: nothing changes, and it says so.
       EXPECT_TRUE(t.HasBoxWith("Il punto di confine 267913 non esiste: citt\xE0 677 invariata."));
       EXPECT_TRUE(t.HasBoxWith("Il punto di confine 517210 non esiste: citt\xE0 55 invariata."));
       // Point id 0 means that the town has no border, as before the operation.
       EXPECT_EQ(t.db_.towns().GetPointId(677), 0u);
       EXPECT_EQ(t.network_changes_, 0);
     },
     true},
};

// Adds the table row to the panel fixture; each row therefore runs with its own network and panel.
class MaintenanceOperationTest : public MaintenancePanelTest, public ::testing::WithParamInterface<OperationCase> {};

// The shared frame for the table: the operation must have a name and stand in its own list row;
// then come arrange, run and check.
TEST_P(MaintenanceOperationTest, ChangesTheNetworkOrWritesItsFiles) {
  const OperationCase& c = GetParam();
  EXPECT_FALSE(MaintenanceOperationName(c.operation).empty());
  EXPECT_EQ(sheet().operations().ItemAs<QListWidget>(res::kCtlMaintenanceOperationsList)->item(c.operation)->text(),
            ToQString(MaintenanceOperationName(c.operation)));
  if (c.arrange) c.arrange(*this);
  RunOperation(c.operation);
  c.check(*this);
  // Checked for failing operations as well: the wait display has to be closed on those paths too.
  EXPECT_EQ(hooks_.wait_depth(), 0);
  if (c.reports_failure) return;
  // The flags also hold the choice of buttons, so the icon is masked out before it is compared.
  for (const auto& b : hooks_.boxes()) EXPECT_NE(b.flags & MB_ICONMASK, MB_ICONSTOP) << b.text;
}

INSTANTIATE_TEST_SUITE_P(Operations, MaintenanceOperationTest, ::testing::ValuesIn(kOperationCases),
                         [](const ::testing::TestParamInfo<OperationCase>& info) {
                           // Test names must be unique and made of letters, digits or underscores,
                           // so the number is used, and an operation can have one row in the
                           // table.
                           return "Operation" + std::to_string(info.param.operation);
                         });

TEST_F(MaintenancePanelTest, TheOperationsShowTheirProgress) {
  RunOperation(kOpLevelCounts);
  EXPECT_NE(std::find(hooks_.status_texts().begin(), hooks_.status_texts().end(), "Attendere"),
            hooks_.status_texts().end());
  hooks_.QueueAnswer(IDYES);
  testing::OnNextModal([](Dialog* d) {
    d->SetItemText(CInputDlg::kValueId, "3");
    d->ItemAs<QPushButton>(IDOK)->click();
  });
  RunOperation(kOpDeleteLowLevels);
  // Held by reference, so the texts added by the second operation below are seen through it too.
  const auto& passes = hooks_.progress_texts();
  EXPECT_NE(std::find(passes.begin(), passes.end(), "Segmenti analizzati"), passes.end());
  EXPECT_NE(std::find(passes.begin(), passes.end(), "Nodi analizzati"), passes.end());
  testing::OnNextModal([](Dialog* d) { d->ItemAs<QPushButton>(IDOK)->click(); });
  RunOperation(kOpRecomputeRects);
  for (const char* pass : {"Rettangoli", "Confini citt\xE0", "Centri citt\xE0", "Centri nazioni"})
    EXPECT_NE(std::find(passes.begin(), passes.end(), pass), passes.end()) << pass;
}

// Levels run from 0 to 13, so 20 is refused. The refusal leaves the dialog open, and the handler
// has to cancel it for the operation to return.
TEST_F(MaintenancePanelTest, ABadLevelIsRefusedWithItsMessage) {
  const uint32_t segments_before = db_.LastId(kSegmentKind);
  hooks_.QueueAnswer(IDYES);
  testing::OnNextModal([](Dialog* d) {
    d->SetItemText(CInputDlg::kValueId, "20");
    d->ItemAs<QPushButton>(IDOK)->click();  // refused: the dialog stays
    d->ItemAs<QPushButton>(IDCANCEL)->click();
  });
  RunOperation(kOpDeleteLowLevels);
  EXPECT_TRUE(HasBoxWith("compreso tra 0 e 13"));
  for (uint32_t s : net_.segments) EXPECT_TRUE(db_.IsValidSegmentId(s)) << s;
  EXPECT_EQ(db_.LastId(kSegmentKind), segments_before);
  EXPECT_EQ(modified_, 0);

  // "No" to the question asks for nothing more.
  hooks_.QueueAnswer(IDNO);
  // No handler is set this time, as "No" must end the operation before the input dialog opens.
  RunOperation(kOpDeleteLowLevels);
  for (uint32_t s : net_.segments) EXPECT_TRUE(db_.IsValidSegmentId(s)) << s;
}

// One list is there and two are not: one message for each absent list, none for the other, and the
// work goes on. The prefix comes from the road types and not from the lists, so "Lungolago" still
// becomes "Lago".
TEST_F(MaintenancePanelTest, MissingWordListsAreEachNamedAndTheNamesStillNormalised) {
  testing::WriteFile(export_dir_.path() + "/cong.dat", "di\n");
  const uint32_t street = testing::NetworkBuilder(&db_).Street("Lungolago", 0);
  RunOperation(kOpNormaliseNames);
  EXPECT_EQ(BoxesWith("File delle congiunzioni non trovato"), 0);
  EXPECT_EQ(BoxesWith("File dei nomi propri non trovato"), 1);
  EXPECT_EQ(BoxesWith("File degli altri nomi non trovato"), 1);
  EXPECT_EQ(db_.streets().GetName(street), "Lago");
}

// The folder the files go to cannot take them: each operation names the
// file, writes nothing half, and keeps the network as it was.
TEST_F(MaintenancePanelTest, AnUnwritableFolderIsReportedAndTheNetworkKept) {
  // An ordinary file is used as the folder, so creating a file inside it fails even for a user
  // with full rights.
  const std::string not_a_folder = export_dir_.path() + "/file";
  testing::WriteFile(not_a_folder, "x");
  sheet().services().export_folder = not_a_folder + "/";
  MakeStreetsToMerge(*this);
  SetBoroughPopulations(*this);
  // Noted after the arrangements and before the operations, so the checks at the end compare with
  // the prepared state.
  const uint32_t corso = db_.segments().GetStreetId(made_);
  const uint32_t core = CorePopulation(*this, net_.town_milano);
  has_traffic_ = true;
  traffic_ = {{true, db_.nodes().GetLongitude(net_.nodes[1]), db_.nodes().GetLatitude(net_.nodes[1]), 0, "Coda"}};
  struct Case {
    int operation;
    const char* file;
  };
  const Case cases[] = {{kOpMergeStreets, kStreetMergeLogFile},
                        {kOpExportText, "nodes.txt"},
                        {kOpTownPopulations, kPopulationListFile},
                        {kOpTrafficLocations, kTrafficListFile},
                        {kOpBoroughTowns, kBoroughTownsFile}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    const size_t boxes = hooks_.boxes().size();
    RunOperation(c.operation);
    ASSERT_GT(hooks_.boxes().size(), boxes);
    // Index boxes, the count before the run, is the first new message: the error has to come
    // first, whatever else an operation shows after it.
    EXPECT_EQ(hooks_.boxes()[boxes].text, "Errore nella creazione del file " + not_a_folder + "/" + c.file + "!");
    EXPECT_EQ(hooks_.boxes()[boxes].flags & MB_ICONMASK, MB_ICONSTOP);
  }
  // The merge and the population change would alter the network, so their files have to be opened
  // before anything is modified.
  EXPECT_EQ(db_.segments().GetStreetId(made_), corso);
  EXPECT_TRUE(db_.IsValidStreetId(corso));
  EXPECT_EQ(CorePopulation(*this, net_.town_milano), core);
  // Totals over the five operations: none of them may report a change after failing to write.
  EXPECT_EQ(network_changes_, 0);
  EXPECT_EQ(modified_, 0);
}

TEST_F(MaintenancePanelTest, TheChosenFolderTakesTheFiles) {
  testing::TempDir other;
  chosen_folder_ = other.path();
  sheet().operations().ItemAs<QPushButton>(res::kCtlMaintenanceFolder)->click();
  EXPECT_EQ(sheet().services().export_folder, other.path());
  EXPECT_EQ(Status(), "Cartella: " + other.path());
  RunOperation(kOpBoroughTowns);
  EXPECT_FALSE(testing::ReadFile(other.File(kBoroughTownsFile)).empty());
  // The former folder gets no copy of the file.
  EXPECT_TRUE(ExportFile(kBoroughTownsFile).empty());

  // Without a folder the file operations refuse at once.
  sheet().services().export_folder.clear();
  const size_t boxes = hooks_.boxes().size();
  RunOperation(kOpExportText);
  // One message and no more: the folder is checked once before the files, not for each of the six.
  // Its text names the button that sets a folder.
  ASSERT_EQ(hooks_.boxes().size(), boxes + 1);
  EXPECT_NE(hooks_.boxes().back().text.find("Cartella..."), std::string::npos);
}

TEST_F(MaintenancePanelTest, TrafficFarFromEveryNodeWritesNothing) {
  has_traffic_ = true;
  // 90000000 units are 25 degrees, which puts the place at 34 degrees east, far from the nodes of
  // the sample.
  traffic_ = {{true, kFarLon + 90000000, kFarLat, 0, "Lontana"}};
  RunOperation(kOpTrafficLocations);
  EXPECT_EQ(BoxesWith("Ohi Ohi"), 1);
  // Not even an empty file is left, so the nearest node has to be looked for before the file is
  // created.
  EXPECT_FALSE(Env::Default()->FileExists(export_dir_.File(kTrafficListFile)));
  // The list still holds its place; the answer of the callback alone makes this the case without
  // traffic.
  has_traffic_ = false;
  RunOperation(kOpTrafficLocations);
  EXPECT_EQ(BoxesWith("Nessuna situazione di traffico."), 1);
}

// The other half of the check in the table above: there the towns exist and their border points do
// not, here the towns themselves are absent, and each case has its own message.
TEST_F(MaintenancePanelTest, FixedBorderPointsNeedTheirTowns) {
  // Neither town exists in the sample network: nothing changes, and it says so.
  RunOperation(kOpFixedBorderPoints);
  EXPECT_TRUE(HasBoxWith("La citt\xE0 677 non esiste: invariata."));
  EXPECT_TRUE(HasBoxWith("La citt\xE0 55 non esiste: invariata."));
  EXPECT_EQ(network_changes_, 0);
}

// The counterpart of the successful jump, after which the panel closes: with an unknown id it
// stays open and the view is not moved, so the user can try again.
TEST_F(MaintenancePanelTest, AMissingSegmentIsNamedAndThePanelStays) {
  testing::OnNextModal([](Dialog* d) {
    d->SetItemText(CInputDlg::kValueId, "999999");
    d->ItemAs<QPushButton>(IDOK)->click();
  });
  RunOperation(kOpGoToSegment);
  EXPECT_EQ(BoxesWith("Il segmento 999999 non esiste."), 1);
  EXPECT_TRUE(went_to_.empty());
  EXPECT_TRUE(frame_->isVisible());
}

}  // namespace
}  // namespace tebin
