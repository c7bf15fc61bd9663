// A map set whose road network has a damaged block file, with the program's
// own boxes and its own event loop: the person is asked about the file once,
// Annulla gives it up (the maps go on drawing and scrolling, the network
// where it can be read), Riprova once the file is back draws it whole, an
// operation that meets the file fails with a read error, and a request to
// stop ends the program while the box is up.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <csignal>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/doc_data.h"
#include "app/doc_route_topic.h"
#include "app/doc_tool_topic.h"
#include "app/kestrin_doc.h"
#include "foundation/ui/xcombo_box.h"
#include "foundation/ui/xcombo_messages.h"
#include "netdb/db/net_db.h"
#include "netdb/spatial/segment_info.h"
#include "netdb/ui/network_commands.h"
#include "netdb/update/update_file.h"
#include "netedit/ui/zone_browser.h"
#include "netedit/ui/zone_pages.h"
#include "route/dialogs/route_stops_dlg.h"
#include "route/engine/path.h"
#include "view/dispatch/route_stop_tools.h"
#include "tebin/core/hooks.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/path_text.h"
#include "tebin/core/string_table.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/string_ids.h"
#include "tebin/ui/qt_hooks.h"
#include "tests/app/app_fixture.h"
#include "tests/support/next_modal.h"
#include "tests/support/temp_dir.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

using testing::AppFixture;

// Runs the event loop as the program's main loop does (a box's loop nests
// inside it) until `done`, for a generous while at most; true when done.
bool RunLoopUntil(const std::function<bool()>& done) {
  if (done()) return true;
  QEventLoop loop;
  QTimer poll, give_up;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  QObject::connect(&give_up, &QTimer::timeout, &loop, &QEventLoop::quit);
  poll.start(5);
  give_up.setSingleShot(true);
  give_up.start(60000);
  loop.exec();
  return done();
}

// Every message box the program shows, as a person meets them: how many
// came, how many stood open at once, their texts. While each box is up the
// map under it is drawn again (as when the window system uncovers it), then
// the box is answered with `answer`, or left open for NoButton.
class MessageBoxWatch : public QObject {
 public:
  MessageBoxWatch() {
    qApp->installEventFilter(this);
    QObject::connect(&poll_, &QTimer::timeout, [this] { Act(); });
    poll_.start(5);
  }
  ~MessageBoxWatch() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject* target, QEvent* e) override {
    auto* box = qobject_cast<QMessageBox*>(target);
    if (box == nullptr || !box->isWindow()) return false;
    if (e->type() == QEvent::Show) {
      texts.push_back(box->text().toStdString());
      deepest = std::max(deepest, ++open);
    } else if (e->type() == QEvent::Hide) {
      --open;
    }
    return false;
  }

  QMessageBox::StandardButton answer = QMessageBox::Cancel;
  std::function<void()> while_up;
  std::vector<std::string> texts;
  int open = 0;
  int deepest = 0;

 private:
  void Act() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || box == handled_.data()) return;
    handled_ = box;
    // Past any likely count the drawing stops, so that a test of a program
    // that opens boxes without end still ends.
    if (while_up && texts.size() < 60) while_up();
    if (answer == QMessageBox::NoButton) return;
    // A box without that button is acknowledged (OK), or a question of
    // another kind agreed to (Si).
    QAbstractButton* b = box->button(answer);
    if (b == nullptr) b = box->button(QMessageBox::Ok);
    if (b == nullptr) b = box->button(QMessageBox::Yes);
    if (b != nullptr) b->click();
  }
  QTimer poll_;
  QPointer<QMessageBox> handled_;
};

class DamagedNetworkTest : public AppFixture {
 protected:
  void SetUp() override {
    StartApp();
    app_->main_window()->resize(1200, 900);
    previous_hooks_ = SetUiHooks(&qt_hooks_);
    watch_.while_up = [this] { DrawAndScroll(); };
  }
  void TearDown() override { SetUiHooks(previous_hooks_); }

  // How a copy is shown once open: centred on its network (every copy at
  // the same place), where its window kept it, or not drawn yet; the first
  // two draw it without letting the event loop run after the open.
  enum class Shown { kCentred, kWhereKept, kNotYet };
  // Opens a fresh copy of Monaco, its network file `file` holding `bytes`
  // unless `file` is empty; the file's whole bytes go to *whole.
  void Open(const std::string& file, const std::string& bytes, std::string* whole = nullptr,
            Shown shown = Shown::kCentred) {
    ASSERT_NO_FATAL_FAILURE(OpenCopy(file, bytes, whole));
    ASSERT_TRUE(doc_->network_open());
    if (shown == Shown::kNotYet) return;
    if (shown == Shown::kCentred) {
      testing::Settle();
      const GeoPoint centre = doc_->data().network_centre();
      view_->ScrollToPoint(centre.lon, centre.lat, -1, -1, true, true);
    }
    DrawAndScroll();
  }
  // The copy opened, with its network or without.
  void OpenCopy(const std::string& file, const std::string& bytes, std::string* whole = nullptr) {
    const std::string folder = sets_.path() + "monaco" + std::to_string(++copies_) + "/";
    testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/monaco", folder);
    const std::string ktr = folder + "monaco.ktr";
    if (!file.empty()) {
      damaged_ = folder + "rete/" + file;
      if (whole != nullptr) *whole = testing::ReadFile(damaged_);
      testing::WriteFile(damaged_, bytes);
    }
    doc_ = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(ktr));
    ASSERT_NE(doc_, nullptr);
    view_ = dynamic_cast<CKestrinView*>(doc_->views().front());
    ASSERT_NE(view_, nullptr);
  }
  void Close() {
    doc_->OnCloseDocument();
    doc_ = nullptr;
    view_ = nullptr;
    testing::Settle();
    watch_.texts.clear();
    watch_.deepest = 0;
  }
  // Scrolls a line each way, drawing the map each time.
  void DrawAndScroll() {
    if (view_ == nullptr) return;
    for (const int part : {SB_LINEDOWN, SB_LINEUP}) {
      view_->SendMessage(WM_HSCROLL, part, 0);
      view_->SendMessage(WM_VSCROLL, part, 0);
      view_->InvalidateMapBitmap();
      view_->repaint();
    }
  }
  QImage Screen() const { return view_->BackingImage().convertToFormat(QImage::Format_RGB32); }
  // The view drawn afresh where it stands, once the drawing has ended.
  QImage Drawn() {
    EXPECT_TRUE(RunLoopUntil([&] { return !view_->paint().painting(); }));
    view_->InvalidateMapBitmap();
    view_->repaint();
    return Screen();
  }
  // A share of the pixels, in thousandths.
  static int DifferingPerMille(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return 1000;
    int64_t n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return static_cast<int>(n * 1000 / (static_cast<int64_t>(a.width()) * a.height()));
  }
  CNetDB& net() { return *doc_->data().net(); }
  // The box an operation shows when a read of the network failed.
  std::string ReadErrorText() const { return LoadResString(res::kStrGisReadError) + "\n" + PathForText(damaged_); }
  // A segment that reads whole, its ends away from segment `other`'s
  // first end (0: any).
  uint32_t ReadableSegment(uint32_t other = 0) {
    NodeRecord far{};
    SegmentRecord other_segment;
    if (other != 0 && net().GetSegment(other, &other_segment) == DBERR_OK) net().GetNode(other_segment.node1, &far);
    for (uint32_t id = net().LastId(kSegmentKind); id >= 1; --id) {
      SegmentRecord segment;
      NodeRecord node;
      if (net().GetSegment(id, &segment) != DBERR_OK || net().GetNode(segment.node1, &node) != DBERR_OK) continue;
      const int64_t apart = std::abs(static_cast<int64_t>(node.longitude) - far.longitude) +
                            std::abs(static_cast<int64_t>(node.latitude) - far.latitude);
      if (other == 0 || apart > 20000) return id;
    }
    return 0;
  }
  // Places a route stop on segment `id` as the route tools do once they
  // found it under the click.
  void PlaceStop(StopKind kind, uint32_t id) {
    SegmentRecord segment;
    ASSERT_EQ(net().GetSegment(id, &segment), DBERR_OK);
    StopSite site;
    site.network = net().network_id();
    site.street = segment.street_id;
    site.segment = id;
    site.zone = segment.up_zone;
    ASSERT_EQ(doc_->data().tools().route_stops().PlaceStop(kind, site).result, StopPlacement::kPlaced);
  }
  // A node with a road that cannot be read.
  uint32_t NodeOfUnreadableRoad() {
    for (uint32_t id = 1; id <= net().LastId(kNodeKind); ++id) {
      NodeRecord node;
      if (net().GetNode(id, &node) != DBERR_OK) continue;
      for (const uint32_t seg : node.segments) {
        SegmentRecord segment;
        if (seg != 0 && net().GetSegment(seg, &segment) == DBERR_READ) return id;
      }
    }
    return 0;
  }
  // Clicks node `id` with the tool of `command`.
  void ClickNodeWithTool(int command, uint32_t id) {
    NodeRecord node;
    ASSERT_EQ(net().GetNode(id, &node), DBERR_OK);
    view_->ScrollToPoint(node.longitude, node.latitude, -1, -1, true, true);
    testing::Settle();
    ASSERT_TRUE(app_->main_window()->SendCommand(command)) << command;
    WindowPoint p;
    ASSERT_TRUE(view_->viewport().GeoToWindow(node.longitude, node.latitude, &p));
    QTest::mouseClick(view_, Qt::LeftButton, {}, QPoint(p.x, p.y));
    testing::Settle();
  }
  bool Answered() const { return !watch_.texts.empty() && watch_.open == 0; }

  QtUiHooks qt_hooks_;
  UiHooks* previous_hooks_ = nullptr;
  MessageBoxWatch watch_;
  std::string damaged_;
  int copies_ = 0;
  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
};

std::string LeadingBytes(const std::string& path, size_t n) { return testing::ReadFile(path).substr(0, n); }

std::string NoiseBytes(size_t n) {
  std::mt19937 random(55);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

struct NetworkDamage {
  const char* file;
  std::string bytes;
  int kind;  // of the records the file holds
};

std::vector<NetworkDamage> NetworkDamages() {
  const std::string sample = std::string(TEBIN_SAMPLE_DIR) + "/monaco/rete/";
  return {
      {"SEG00000.sgm", LeadingBytes(sample + "SEG00000.sgm", 1000), kSegmentKind},
      {"NOD00000.nde", NoiseBytes(4000), kNodeKind},
  };
}

TEST_F(DamagedNetworkTest, ADamagedNetworkFileIsAskedAboutOnceAndAnnullaGivesItUp) {
  ASSERT_NO_FATAL_FAILURE(Open({}, {}));
  const QImage whole = Drawn();
  Close();
  std::vector<NetworkDamage> damages = NetworkDamages();
  // Noise of the file's whole size reads without a read error: the nodes'
  // roads are what shows it.
  damages.push_back({"NOD00000.nde", NoiseBytes(65536), kNodeKind});
  for (const NetworkDamage& d : damages) {
    SCOPED_TRACE(d.file + std::string(" of ") + std::to_string(d.bytes.size()) + " bytes");
    ASSERT_NO_FATAL_FAILURE(Open(d.file, d.bytes));
    ASSERT_TRUE(RunLoopUntil([&] { return Answered(); }));
    // Given up: drawn and scrolled again, nobody asks.
    for (int i = 0; i < 3; ++i) DrawAndScroll();
    const QImage drawn = Drawn();
    testing::Settle();
    EXPECT_EQ(watch_.texts, std::vector<std::string>{"ReadError!\n" + damaged_});
    EXPECT_EQ(watch_.deepest, 1);
    // The maps draw as in the whole set; of the network what can be read.
    EXPECT_TRUE(view_->maps_shown());
    const int differing = DifferingPerMille(drawn, whole);
    EXPECT_GT(differing, 0);
    EXPECT_LT(differing, 100);
    Close();
  }
}

// What cannot be read fails the operation that needs it, with the network's
// read error, rather than passing for an empty record.
TEST_F(DamagedNetworkTest, AnOperationThatMeetsTheDamagedFileFailsWithAReadError) {
  for (const NetworkDamage& d : NetworkDamages()) {
    SCOPED_TRACE(d.file);
    ASSERT_NO_FATAL_FAILURE(Open(d.file, d.bytes));
    ASSERT_TRUE(RunLoopUntil([&] { return Answered(); }));
    // Every record of the file's table, read as a caller reads it.
    auto read = [&](uint32_t id) {
      SegmentRecord segment;
      NodeRecord node;
      return d.kind == kSegmentKind ? net().GetSegment(id, &segment) : net().GetNode(id, &node);
    };
    uint32_t failed = 0, read_whole = 0, first_failed = 0;
    for (uint32_t id = 1; id <= net().LastId(d.kind); ++id) {
      const int rc = read(id);
      if (rc == DBERR_READ && first_failed == 0) first_failed = id;
      failed += rc == DBERR_READ;
      read_whole += rc == DBERR_OK;
    }
    EXPECT_GT(failed, 0u);
    EXPECT_GT(read_whole, 0u);  // those of the table's other files
    if (d.kind == kSegmentKind) {
      SegmentInfo info;
      EXPECT_EQ(GetSegmentInfo(net(), first_failed, &info), DBERR_READ);
    }
    EXPECT_EQ(watch_.texts.size(), 1u);
    Close();
  }
}

// Riprova, with the file whole again by then, draws the network whole
// without the person doing anything more.
TEST_F(DamagedNetworkTest, RiprovaOnceTheFileIsBackDrawsTheNetworkWhole) {
  ASSERT_NO_FATAL_FAILURE(Open({}, {}));
  const QImage healthy = Drawn();
  Close();
  const NetworkDamage d = NetworkDamages()[0];
  std::string whole;
  watch_.answer = QMessageBox::Retry;
  watch_.while_up = [&] { testing::WriteFile(damaged_, whole); };
  ASSERT_NO_FATAL_FAILURE(Open(d.file, d.bytes, &whole));
  ASSERT_TRUE(RunLoopUntil([&] { return Answered(); }));
  ASSERT_TRUE(RunLoopUntil([&] {
    return !view_->paint().painting() &&
           DifferingPerMille(Screen(), healthy) == 0;
  }));
  SegmentRecord segment;
  EXPECT_EQ(net().GetSegment(1, &segment), DBERR_OK);
  EXPECT_EQ(watch_.texts.size(), 1u);
}

// A question asked outside any drawing (by a command that reads the file)
// is on screen while that command waits for it; the map drawn under it
// meanwhile leaves out the network it may not read then, and is drawn with
// all of the network that can be read once the question is answered.
TEST_F(DamagedNetworkTest, TheMapDrawnUnderACommandsQuestionIsDrawnAgainOnceAnswered) {
  const NetworkDamage d = NetworkDamages()[0];
  QImage under;
  watch_.while_up = [&] {
    Drawn();
    testing::Settle();
    under = Screen();
  };
  ASSERT_NO_FATAL_FAILURE(Open(d.file, d.bytes, nullptr, Shown::kNotYet));
  SegmentRecord segment;
  EXPECT_EQ(net().GetSegment(1, &segment), DBERR_READ);
  ASSERT_EQ(watch_.texts.size(), 1u);
  ASSERT_FALSE(under.isNull());
  ASSERT_TRUE(RunLoopUntil([&] { return !view_->paint().painting() && DifferingPerMille(Screen(), under) > 0; }));
  EXPECT_EQ(DifferingPerMille(Screen(), Drawn()), 0);
  EXPECT_EQ(watch_.texts.size(), 1u);
}

// Trova over a network one of whose files cannot be read finds no route
// (a search over the rest would answer as if the missing roads were not
// there) and says why, naming the file.
TEST_F(DamagedNetworkTest, TrovaOverADamagedFileFindsNoRouteAndTellsTheReadError) {
  const NetworkDamage d = NetworkDamages()[0];
  ASSERT_NO_FATAL_FAILURE(Open(d.file, d.bytes));
  ASSERT_TRUE(RunLoopUntil([&] { return Answered(); }));
  const uint32_t start = ReadableSegment();
  const uint32_t end = ReadableSegment(start);
  ASSERT_NE(start, 0u);
  ASSERT_NE(end, 0u);
  ASSERT_NO_FATAL_FAILURE(PlaceStop(StopKind::kStart, start));
  ASSERT_NO_FATAL_FAILURE(PlaceStop(StopKind::kEnd, end));
  CPath& path = doc_->data().path();
  ASSERT_EQ(path.stops().size(), 2u);
  watch_.texts.clear();

  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdFindRoute));  // Percorsi > Trova
  testing::Settle();
  EXPECT_FALSE(path.routeDone());
  EXPECT_FALSE(doc_->data().route()->commands().state().routeText);
  EXPECT_EQ(watch_.texts, std::vector<std::string>{ReadErrorText()});
}

// The reachability summary names the localities reached: with their file
// unreadable, the search's map and summary go, and the read error says why.
TEST_F(DamagedNetworkTest, AReachabilityWhoseSummaryCannotBeReadEndsWithTheReadError) {
  const std::string sample = std::string(TEBIN_SAMPLE_DIR) + "/monaco/rete/";
  ASSERT_NO_FATAL_FAILURE(Open("BRG00000.brg", LeadingBytes(sample + "BRG00000.brg", 1000)));
  testing::Settle();
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdTypeReachability));
  ASSERT_NO_FATAL_FAILURE(PlaceStop(StopKind::kStart, ReadableSegment()));
  watch_.texts.clear();
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdFindRoute));  // Percorsi > Trova
  testing::Settle();
  CPath& path = doc_->data().path();
  EXPECT_FALSE(path.reachDone());
  EXPECT_TRUE(doc_->data().route()->commands().state().reachOutlines[0].empty());
  ASSERT_FALSE(watch_.texts.empty());
  EXPECT_EQ(watch_.texts.back(), ReadErrorText());
  EXPECT_LE(watch_.texts.size(), 2u);  // the question about the file, when it comes first
}

// A file the network's open reads, cut short or overwritten with noise:
// the set opens with its maps and without its network, and one box says
// which file could not be read (not that memory ran out, nor only the
// network's folder).
TEST_F(DamagedNetworkTest, ASetWhoseNetworkFileIsDamagedOpensWithItsMapsAndNamesTheFile) {
  const std::string sample = std::string(TEBIN_SAMPLE_DIR) + "/monaco/rete/";
  std::vector<std::string> files = {"db.dat"};
  for (const char* extension : {"nde", "sgm", "spn", "str", "brg", "twn", "shr", "cty", "sta", "ntn", "bpn"})
    files.push_back(std::string("def.") + extension);
  for (const std::string& file : files) {
    const std::string whole = testing::ReadFile(sample + file);
    // An empty file has nothing to cut; a line of noise stands for it.
    const size_t size = std::max<size_t>(whole.size(), 64);
    const struct {
      const char* name;
      std::string bytes;
    } damages[] = {{"cut", whole.substr(0, whole.size() / 2)}, {"noise", NoiseBytes(size)}};
    for (const auto& damage : damages) {
      if (damage.bytes.empty()) continue;
      SCOPED_TRACE(file + " " + damage.name);
      ASSERT_NO_FATAL_FAILURE(OpenCopy(file, damage.bytes));
      testing::Settle();
      EXPECT_FALSE(doc_->network_open());
      EXPECT_EQ(watch_.texts.size(), 1u);
      const std::string text = watch_.texts.empty() ? std::string() : watch_.texts[0];
      EXPECT_NE(text.find('\n' + PathForText(damaged_)), std::string::npos) << text;
      EXPECT_EQ(text.find(LoadResString(res::kStrNoMemory)), std::string::npos) << text;
      // The maps are there to look at.
      EXPECT_TRUE(view_->maps_shown());
      EXPECT_FALSE(Drawn().isNull());
      Close();
    }
  }
}

// A changed block that cannot be written when the cache makes room (its
// temporary folder cannot take files) is asked about once, naming its
// file, however often the map is drawn and scrolled meanwhile; Annulla
// gives writing it up, the map goes on drawing, and Rete > Salva says the
// network was not saved, the set staying marked as changed.
TEST_F(DamagedNetworkTest, AChangedBlockThatCannotBeWrittenIsAskedAboutOnce) {
  ASSERT_NO_FATAL_FAILURE(OpenCopy({}, {}));
  Close();
  // One slot per cache: every segment block read makes room by writing.
  const std::string folder = sets_.path() + "monaco" + std::to_string(copies_) + "/";
  IniFile ktr(folder + "monaco.ktr");
  ASSERT_TRUE(ktr.Load());
  ktr.SetString("DB_SETTINGS", "SegMemory", "1,1");
  ASSERT_TRUE(ktr.Save());
  doc_ = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(folder + "monaco.ktr"));
  ASSERT_NE(doc_, nullptr);
  ASSERT_TRUE(doc_->network_open());
  view_ = dynamic_cast<CKestrinView*>(doc_->views().front());
  testing::Settle();
  const GeoPoint centre = doc_->data().network_centre();
  view_->ScrollToPoint(centre.lon, centre.lat, -1, -1, true, true);
  DrawAndScroll();
  ASSERT_TRUE(watch_.texts.empty());

  // The temporary folder becomes a file: nothing can be written into it.
  std::filesystem::remove_all(folder + "rete/Temp");
  testing::WriteFile(folder + "rete/Temp", "");
  net().segments().SetU32(1, segment_field::kLength, 4321);
  doc_->SetModifiedFlag(true);
  for (int i = 0; i < 3; ++i) DrawAndScroll();
  Drawn();
  ASSERT_TRUE(RunLoopUntil([&] { return Answered(); }));
  for (int i = 0; i < 3; ++i) DrawAndScroll();
  testing::Settle();
  ASSERT_FALSE(watch_.texts.empty());
  EXPECT_EQ(watch_.texts[0], "WriteError!\n" + PathForText(folder + "rete/Temp/SEG00000.sgm"));
  EXPECT_EQ(watch_.texts.size(), 1u);
  EXPECT_EQ(watch_.deepest, 1);
  // The change is still there to save.
  SegmentRecord segment;
  ASSERT_EQ(net().GetSegment(1, &segment), DBERR_OK);
  EXPECT_EQ(segment.length, 4321u);

  // An operation whose reads find no room ends with the write error that
  // took the room, naming its file.
  watch_.texts.clear();
  testing::OnNextModal([](Dialog* dialog) {
    dialog->ItemAs<QAbstractButton>(res::kCtlNetCheckCheck)->click();
    dialog->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdNetworkCheck));  // Rete > Verifica
  testing::Settle();
  EXPECT_EQ(watch_.texts, std::vector<std::string>{LoadResString(res::kStrWriteError) + "\n" +
                                                   PathForText(folder + "rete/Temp/SEG00000.sgm")});

  watch_.texts.clear();
  watch_.answer = QMessageBox::Cancel;
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdNetworkSave));  // Rete > Salva, then Si
  testing::Settle();
  EXPECT_TRUE(doc_->modified());
  ASSERT_FALSE(watch_.texts.empty());
  EXPECT_EQ(watch_.texts.back(), LoadResString(res::kStrWriteError));
  EXPECT_TRUE(view_->maps_shown());
}

// Rete > Aggiornamento with a file that changes a road of the damaged
// file: the change cannot be made as the file says, and the read error says
// why (the file was told as applied, the line counted as refused).
TEST_F(DamagedNetworkTest, AnUpdateThatMeetsTheDamagedFileEndsWithTheReadError) {
  const NetworkDamage d = NetworkDamages()[0];
  ASSERT_NO_FATAL_FAILURE(Open(d.file, d.bytes));
  ASSERT_TRUE(RunLoopUntil([&] { return Answered(); }));
  uint32_t unreadable = 0;
  for (uint32_t id = 1; id <= net().LastId(kSegmentKind) && unreadable == 0; ++id) {
    SegmentRecord segment;
    if (net().GetSegment(id, &segment) == DBERR_READ) unreadable = id;
  }
  ASSERT_NE(unreadable, 0u);
  const DBData& h = net().header();
  const std::string update = sets_.path() + "change.upd";
  testing::WriteFile(update, std::string(kUpdateFileTitle) + "\r\nID Database " + std::to_string(h.ID) +
                                 "\r\nFrom version " + std::to_string(h.MajorVersion) + "." +
                                 std::to_string(h.MinorVersion) + " to version " + std::to_string(h.MajorVersion) +
                                 "." + std::to_string(h.MinorVersion + 1) + "\r\nSEGMENT,MODIFY,0," +
                                 std::to_string(unreadable) + ",11,5\r\n");
  doc_->data().network_commands().set_update_file_chooser([&](std::string* path) {
    *path = update;
    return true;
  });
  watch_.texts.clear();
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdNetworkUpdate));  // Rete > Aggiornamento
  testing::Settle();
  EXPECT_EQ(watch_.texts, std::vector<std::string>{ReadErrorText()});
}

template <class T>
T* ChildOf(QWidget* parent) {
  for (QObject* o : parent->children())
    if (auto* t = dynamic_cast<T*>(o)) return t;
  return nullptr;
}

// The other operations a person starts from a menu over the same network:
// each ends with the read error, naming the file, in place of its answer
// from the part of the network it could read.
TEST_F(DamagedNetworkTest, MenuOperationsOverADamagedFileEndWithTheReadError) {
  const NetworkDamage d = NetworkDamages()[0];
  // Each runs its command, then acts on the dialog it opens, or clicks the
  // map with its tool over a road of the damaged file.
  const struct {
    const char* name;
    int command;
    std::function<void(Dialog*)> act;
  } operations[] = {
      {"Rete > Leggi segmento", res::kCmdNetworkReadSegment, nullptr},
      {"Percorsi > Punto di partenza", res::kCmdRouteStart, nullptr},
      {"Rete > Verifica", res::kCmdNetworkCheck,
       [](Dialog* dialog) { dialog->ItemAs<QAbstractButton>(res::kCtlNetCheckCheck)->click(); }},
      {"Statistiche of a street in Rete > Informazioni > Strade", res::kCmdInfoStreets,
       [this](Dialog* dialog) {
         auto* browser = dynamic_cast<CZoneBrowserDlg*>(dialog);
         ASSERT_NE(browser, nullptr);
         CZoneRecordPage* page = ChildOf<CZoneRecordPage>(browser);
         ASSERT_NE(page, nullptr);
         browser->CheckButton(res::kCtlStatistics, 1);
         page->name_box()->SetCurSel(0);
         ASSERT_TRUE(page->ShowElement(0));
         browser->SendMessage(WM_USER + 147, 3, reinterpret_cast<LPARAM>(static_cast<ZoneRecordPageLink*>(page)));
         EXPECT_EQ(browser->stats_page().ItemText(res::kCtlSegments), "");
       }},
      {"the zones of a typed street in Percorsi > Nuovo", res::kCmdNewRoute,
       [this](Dialog* dialog) {
         auto* box = dynamic_cast<XComboBox*>(dialog->Item(res::kCtlRouteStopsStreetBox));
         ASSERT_NE(box, nullptr);
         StreetRecord street;
         ASSERT_EQ(net().GetStreet(net().NameIndexEntry(NAME_STREETS, 0), &street), DBERR_OK);
         box->SetEditText(street.name);
         dialog->SendMessage(XCN_DROPDOWN, res::kCtlRouteStopsZoneBox, 0);
       }},
  };
  for (const auto& operation : operations) {
    SCOPED_TRACE(operation.name);
    ASSERT_NO_FATAL_FAILURE(Open(d.file, d.bytes));
    ASSERT_TRUE(RunLoopUntil([&] { return Answered(); }));
    watch_.texts.clear();
    if (operation.act) {
      bool ran = false;
      testing::OnNextModal([&](Dialog* dialog) {
        operation.act(dialog);
        ran = true;
        dialog->EndDialog(IDCANCEL);
      });
      ASSERT_TRUE(app_->main_window()->SendCommand(operation.command));
      EXPECT_TRUE(ran);
    } else {
      const uint32_t node = NodeOfUnreadableRoad();
      ASSERT_NE(node, 0u);
      ASSERT_NO_FATAL_FAILURE(ClickNodeWithTool(operation.command, node));
    }
    testing::Settle();
    EXPECT_EQ(watch_.texts, std::vector<std::string>{ReadErrorText()});
    EXPECT_TRUE(doc_->data().path().stops().empty());
    Close();
  }
}

// SIGTERM while the box is up (and the map under it is drawn again): the
// box goes, and the program closes as by Cartine > Esci.
TEST_F(DamagedNetworkTest, SigtermWhileTheBoxIsUpEndsTheProgram) {
  InstallTerminateHandler(app_->main_window());
  struct DefaultSignals {
    ~DefaultSignals() {
      std::signal(SIGTERM, SIG_DFL);
      std::signal(SIGINT, SIG_DFL);
    }
  } restore;
  watch_.answer = QMessageBox::NoButton;
  watch_.while_up = [this] {
    DrawAndScroll();
    if (watch_.texts.size() == 1) std::raise(SIGTERM);
  };
  const NetworkDamage d = NetworkDamages()[0];
  // No event loop runs before the test's own (the box's would not end).
  ASSERT_NO_FATAL_FAILURE(Open(d.file, d.bytes, nullptr, Shown::kWhereKept));
  EXPECT_TRUE(RunLoopUntil([&] { return !app_->main_window()->isVisible() && watch_.open == 0; }));
  testing::Settle();
  EXPECT_TRUE(app_->main_window()->Children().empty());
  EXPECT_EQ(watch_.texts.size(), 1u);
}

}  // namespace
}  // namespace tebin
