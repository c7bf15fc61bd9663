// Annulla at "Salvare le modifiche apportate a ...?" keeps the set exactly as
// it was, whichever way the close was asked for: its windows, its route on
// the map and in the itinerary, every menu command's state, and its file
// (nothing of the closing ran). The main window's close is also the way a
// SIGTERM or the end of the desktop session closes the program.
#include <map>
#include <utility>

#include <QApplication>
#include <QMenu>
#include <QPointer>

#include "app/child_frame.h"
#include "app/doc_data.h"
#include "app/doc_route_topic.h"
#include "app/frame_fleet_topic.h"
#include "app/kestrin_doc.h"
#include "fleet/engine/fleet_link.h"
#include "fleet/engine/fleet_recording.h"
#include "netdb/db/net_db.h"
#include "route/ui/report_frame.h"
#include "tebin/core/ini_file.h"
#include "tebin/res/command_ids.h"
#include "tebin/ui/menus.h"
#include "tests/app/app_fixture.h"
#include "tests/app/segment_edit.h"
#include "tests/app/settle.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

using testing::AppFixture;
using testing::ClickWithTool;
using testing::EditASegment;
using testing::Settle;
using testing::StraightSegmentMiddle;

struct CloseWay {
  const char* name;
  bool two_windows;  // the set has a second window (Finestra > Nuova finestra)
  void (*close)(CMainFrame& frame, CKestrinView* view);
};

const CloseWay kCloseWays[] = {
    {"MapWindowCloseBox", false, [](CMainFrame&, CKestrinView* view) { view->parent_frame()->close(); }},
    {"CartineChiudi", false, [](CMainFrame& frame, CKestrinView*) { frame.SendCommand(ID_FILE_CLOSE); }},
    {"CartineChiudiWithTwoWindows", true,
     [](CMainFrame& frame, CKestrinView*) { frame.SendCommand(ID_FILE_CLOSE); }},
    {"CartineEsci", false, [](CMainFrame& frame, CKestrinView*) { frame.SendCommand(ID_APP_EXIT); }},
    {"MainWindowCloseBox", false, [](CMainFrame& frame, CKestrinView*) { frame.close(); }},
    {"MainWindowCloseBoxWithTwoWindows", true, [](CMainFrame& frame, CKestrinView*) { frame.close(); }},
};

// What a person sees of a set: enough to tell that nothing changed.
struct SetPicture {
  size_t windows = 0;
  bool modified = false;
  bool network_open = false;
  bool route_shown = false;
  size_t stops = 0;
  uint32_t route_length = 0;
  size_t itinerary_rows = 0;
  std::map<int, std::pair<bool, int>> commands;  // id -> enabled, check (-1: none)
  QImage map;
  std::string set_file;
};

class CancelledCloseTest : public AppFixture, public ::testing::WithParamInterface<CloseWay> {
 protected:
  void SetUp() override {
    StartOnSample("monaco", &doc_, &view_);
    ktr_ = doc_->map_set_path();
  }

  CMainFrame& frame() { return *app_->main_window(); }
  CDocData& data() { return doc_->data(); }

  // Rete > Modifica segmento on a segment, Conferma; then a route found
  // between two other places.
  void EditASegmentAndFindARoute() {
    EditASegment(frame(), view_, data(), hooks_);
    ASSERT_TRUE(doc_->modified());
    CNetDB& db = data().network();
    const uint32_t last = db.LastId(kSegmentKind);
    ClickWithTool(frame(), view_, res::kCmdRouteStart, StraightSegmentMiddle(db, last / 4));
    ClickWithTool(frame(), view_, res::kCmdRouteEnd, StraightSegmentMiddle(db, last * 3 / 4));
    ASSERT_TRUE(frame().SendCommand(res::kCmdFindRoute));
    Settle();
    ASSERT_TRUE(data().route()->commands().state().routeText);
  }

  SetPicture Picture() {
    Settle();
    SetPicture p;
    p.windows = doc_->views().size();
    p.modified = doc_->modified();
    p.network_open = doc_->network_open() && data().network_open();
    p.route_shown = data().route()->commands().state().routeText;
    p.stops = data().path().stops().size();
    p.route_length = data().path().routeLength();
    if (CReport* report = data().route()->itinerary_report()) p.itinerary_rows = report->table().rows().size();
    RecordMenu(frame().menu(), &p.commands);
    p.map = view_->CaptureClientBitmap();
    p.set_file = testing::ReadFile(ktr_);
    return p;
  }

  void RecordMenu(Menu* menu, std::map<int, std::pair<bool, int>>* out) {
    ASSERT_NE(menu, nullptr);
    std::vector<QAction*> actions(menu->entries().begin(), menu->entries().end());
    while (!actions.empty()) {
      QAction* a = actions.back();
      actions.pop_back();
      if (QMenu* sub = a->menu()) {
        for (QAction* child : sub->actions()) actions.push_back(child);
        continue;
      }
      const int id = ActionCommandId(a);
      if (id <= 0) continue;
      const CommandUi ui = frame().QueryCommandState(id);
      (*out)[id] = {ui.enabled(), ui.check().value_or(-1)};
    }
  }

  std::string ktr_;
  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
};

TEST_P(CancelledCloseTest, AnnullaLeavesTheSetExactlyAsItWas) {
  EditASegmentAndFindARoute();
  if (GetParam().two_windows) {
    ASSERT_TRUE(frame().SendCommand(ID_WINDOW_NEW));
    Settle();
    ASSERT_EQ(doc_->views().size(), 2u);
    // The first window again, as the one the pictures are taken of.
    dynamic_cast<CChildFrame*>(view_->parent_frame())->ActivateFrame();
  }
  const SetPicture before = Picture();
  ASSERT_TRUE(before.route_shown);
  ASSERT_GT(before.itinerary_rows, 0u);
  ASSERT_TRUE(before.commands.at(res::kCmdNetworkSave).first);

  const size_t boxes = hooks_.boxes().size();
  hooks_.QueueAnswer(IDCANCEL);
  const QPointer<CKestrinView> view = view_;
  GetParam().close(frame(), view_);
  Settle();
  ASSERT_EQ(hooks_.boxes().size(), boxes + 1);
  EXPECT_EQ(hooks_.boxes().back().text, "Salvare le modifiche apportate a monaco.ktr?");
  ASSERT_EQ(app_->doc_templates().front()->documents().size(), 1u);
  ASSERT_TRUE(view) << "the window the close started from is gone";
  const SetPicture after = Picture();
  EXPECT_EQ(after.windows, before.windows);
  EXPECT_TRUE(after.modified);
  EXPECT_TRUE(after.network_open);
  EXPECT_TRUE(after.route_shown);
  EXPECT_EQ(after.stops, before.stops);
  EXPECT_EQ(after.route_length, before.route_length);
  EXPECT_EQ(after.itinerary_rows, before.itinerary_rows);
  for (const auto& [id, state] : before.commands) {
    const auto it = after.commands.find(id);
    ASSERT_NE(it, after.commands.end()) << id;
    EXPECT_EQ(it->second, state) << "command " << id << " (enabled, check)";
  }
  EXPECT_TRUE(after.map == before.map) << "the map, with its route, is drawn as before";
  EXPECT_EQ(after.set_file, before.set_file) << "nothing of the closing was written";
}

// Once the close goes ahead (No: the changes are dropped) the set writes
// what it leaves behind, with one window or two: its window state and the
// route settings of its last view.
TEST_P(CancelledCloseTest, OnceTheCloseGoesAheadTheSetWritesWhatItLeaves) {
  ASSERT_TRUE(frame().SendCommand(res::kCmdTypeCircuit));
  doc_->SetModifiedFlag(true);
  if (GetParam().two_windows) {
    ASSERT_TRUE(frame().SendCommand(ID_WINDOW_NEW));
    Settle();
  }
  WriteProfileString(ktr_, "Records", "StateWindow", "");
  WriteProfileString(ktr_, "DB_SETTINGS", "Flags", "0,0,0");

  hooks_.QueueAnswer(IDNO);
  GetParam().close(frame(), view_);
  Settle();
  ASSERT_FALSE(hooks_.boxes().empty());
  EXPECT_EQ(hooks_.boxes().back().text, "Salvare le modifiche apportate a monaco.ktr?");
  EXPECT_TRUE(app_->doc_templates().front()->documents().empty());
  EXPECT_NE(ReadProfileString(ktr_, "Records", "StateWindow", ""), "");
  EXPECT_EQ(ReadProfileString(ktr_, "DB_SETTINGS", "Flags", ""), "0,0,1") << "the route type, circuit";
}

INSTANTIATE_TEST_SUITE_P(EveryWayOfClosing, CancelledCloseTest, ::testing::ValuesIn(kCloseWays),
                         [](const ::testing::TestParamInfo<CloseWay>& info) { return info.param.name; });

// The program's own work goes on after Annulla too: a fleet recording being
// replayed keeps playing.
// A plain fixture: the application, started by each test on a sample.
class CloseQuestionTest : public AppFixture {};

TEST_F(CloseQuestionTest, AnnullaAtCartineEsciLeavesAReplayPlaying) {
  CKestrinDoc* doc = nullptr;
  CKestrinView* view = nullptr;
  StartOnSample("monaco", &doc, &view);
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameFleetTopic::kFleetCommand));  // Strumenti > Flotta
  FleetLink* fleet = app_->main_window()->fleet().fleet();
  ASSERT_NE(fleet, nullptr);
  // Two positions an hour apart: the replay lasts well beyond the test.
  FleetRecording recording;
  recording.entries = {{0, 1000.0, 26500000, 157500000}, {0, 4600.0, 26510000, 157510000}};
  const std::string path = sets_.path() + "hour.rec";
  ASSERT_TRUE(WriteRecordingFile(path, recording));
  ASSERT_TRUE(fleet->StartPlayback(path));
  ASSERT_TRUE(fleet->replaying());

  doc->SetModifiedFlag(true);
  hooks_.QueueAnswer(IDCANCEL);
  ASSERT_TRUE(app_->main_window()->SendCommand(ID_APP_EXIT));
  Settle();
  ASSERT_EQ(app_->doc_templates().front()->documents().size(), 1u);
  EXPECT_TRUE(fleet->replaying());
  fleet->StopPlayback();
}

// Closing the program while print preview is shown writes nothing of the
// windows into the set or the profile.
TEST_F(CloseQuestionTest, ClosingDuringPrintPreviewWritesNothingOfTheWindows) {
  CKestrinDoc* doc = nullptr;
  CKestrinView* view = nullptr;
  StartOnSample("monaco", &doc, &view);
  const std::string ktr = doc->map_set_path();
  const std::string set_before = testing::ReadFile(ktr);
  const std::string profile_before = ReadProfileString(ApplicationProfilePath(), "Records", "StateWindow", "");
  static_cast<FrameWindow*>(app_->main_window())->OnSetPreviewMode(true);  // as the preview sets it
  EXPECT_TRUE(app_->main_window()->close());
  Settle();
  EXPECT_TRUE(app_->doc_templates().front()->documents().empty());
  EXPECT_EQ(testing::ReadFile(ktr), set_before);
  EXPECT_EQ(ReadProfileString(ApplicationProfilePath(), "Records", "StateWindow", ""), profile_before);
}

// The question speaks the interface's language.
TEST_F(CloseQuestionTest, TheQuestionSpeaksTheInterfacesLanguage) {
  CKestrinDoc* doc = nullptr;
  CKestrinView* view = nullptr;
  StartOnSample("monaco", &doc, &view);
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdEnglish));
  Settle();
  doc->SetModifiedFlag(true);
  hooks_.QueueAnswer(IDCANCEL);
  ASSERT_TRUE(app_->main_window()->SendCommand(ID_FILE_CLOSE));
  Settle();
  ASSERT_FALSE(hooks_.boxes().empty());
  EXPECT_EQ(hooks_.boxes().back().text, "Save changes to monaco.ktr?");
  EXPECT_EQ(app_->doc_templates().front()->documents().size(), 1u);
}

}  // namespace
}  // namespace tebin
