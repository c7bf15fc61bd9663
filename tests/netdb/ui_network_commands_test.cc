// The network commands of a map set through a small owner: the error box
// table, saving (and keeping the modified flag when a save fails), update
// files, and re-pointing records to another street, borough or town.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "netdb/db/name_index.h"
#include "netdb/db/result_codes.h"
#include "tests/support/fault_env.h"
#include "tests/support/network/test_network.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids_shown.h"
#include "netdb/ui/network_commands.h"

namespace tebin {
namespace {

using testing::FaultEnv;
using testing::RecordingHooks;
using testing::SampleNetwork;
using testing::TempDir;

// Each string-table text reads "#<number>", so a box names its string.
std::string Str(uint32_t id) { return "#" + std::to_string(id); }

// Stands in for the map set that owns the network: it answers the commands' questions from plain
// fields and records what they ask of it, so a test can read the effects afterwards.
class OwnerStub : public NetworkCommandsOwner {
 public:
  // A network that is closed counts as none, just like a null pointer.
  CNetDB* OpenNetwork() override { return db != nullptr && db->is_open() ? db : nullptr; }
  void UpdateAllViews() override { ++refreshes; }
  void SetModifiedFlag(bool on) override { modified = on; }
  bool HasComputedRoute() override { return route; }
  void ClearRoute(bool hide_itinerary) override {
    route = false;
    ++route_clears;
    itinerary_hidden = hide_itinerary;
  }

  CNetDB* db = nullptr;
  int refreshes = 0;
  // Starts as true so that a save which clears the flag can be told from one that leaves it alone.
  bool modified = true;
  bool route = false;
  int route_clears = 0;
  bool itinerary_hidden = false;
};

// Installs a string table whose texts name their own numbers. As a base class it is built before
// the members of a fixture and destroyed after them.
class StringsFixture {
 protected:
  StringsFixture() {
    for (uint32_t id : {63022u, 63030u, 63035u, 63041u, 63045u, 63049u, 63050u, 63067u, 63091u, 63369u, 63370u,
                        63371u, 63571u, 63572u, 63573u, 63574u, 63575u, 63576u}) {
      strings_.Set(id, Str(id));
    }
    // Relies on the database texts having consecutive numbers from kStrDbInUse to
    // kStrDbBadPopulation; a text outside that range has to be added to the list above.
    for (uint32_t id = res::kStrDbInUse; id <= res::kStrDbBadPopulation; ++id) strings_.Set(id, Str(id));
    // These replace the plain numbers set by the first loop, so they must come after it. The %1
    // lets a test see what the command fills in.
    strings_.Set(63572, "not saved %1");
    strings_.Set(63573, "unreadable %1");
    strings_.Set(63574, "not applied %1");
    strings_.Set(63575, "refused %1");
    strings_.Set(63576, "refused one");
    SetCurrentStringTable(&strings_);
  }
  // The global pointer is cleared before strings_ is destroyed.
  ~StringsFixture() { SetCurrentStringTable(nullptr); }

  StringTable strings_;
};

// ---- The error box -----------------------------------------------------------------

struct ErrorRow {
  int code;
  std::string text;  // empty: no box
};

class DbErrorBoxTest : public ::testing::TestWithParam<ErrorRow>, public StringsFixture {
 protected:
  RecordingHooks hooks_;
};

// The result of ShowDbError must match what happened: true when a box was shown, false for a code
// that stays silent.
TEST_P(DbErrorBoxTest, ShowsTheCodesTextWithTheStopIcon) {
  const ErrorRow& row = GetParam();
  EXPECT_EQ(ShowDbError(row.code), !row.text.empty());
  if (row.text.empty()) {
    EXPECT_TRUE(hooks_.boxes().empty());
    return;
  }
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(hooks_.boxes()[0].text, row.text);
  EXPECT_EQ(hooks_.boxes()[0].flags, static_cast<uint32_t>(MB_OK | MB_ICONSTOP));
}

// Pairs each code with the text of its box. A full disk is silent here because the save command
// asks about it in a box of its own, text 63030.
const ErrorRow kErrorRows[] = {
    {DBERR_OK, ""},
    {DBERR_ALREADY_OPEN, ""},
    {DBERR_NOT_FOUND, ""},
    {DBERR_READ, ""},
    {DBERR_WRITE, Str(63091)},
    {DBERR_FULL_DISK, ""},
    {DBERR_NO_MEMORY, Str(63050)},
    {DBERR_IN_USE, Str(res::kStrDbInUse)},
    {DBERR_USED_BY_SEGMENT, Str(63041)},
    {DBERR_BAD_UPZONE, Str(res::kStrDbBadUpZone)},
    {DBERR_BAD_RECT, Str(res::kStrDbBadRect)},
    {DBERR_BAD_TOWN_LEVEL, Str(res::kStrDbBadTownLevel)},
    {DBERR_BAD_STREET_TYPE, Str(res::kStrDbBadStreetType)},
    {DBERR_BAD_SIGN, Str(res::kStrDbBadSign)},
    {DBERR_BAD_SEGMENT_ID, Str(res::kStrDbBadSegmentId)},
    {DBERR_BAD_NODE_ID, Str(res::kStrDbBadNodeId)},
    {DBERR_BAD_POINT_ID, Str(res::kStrDbBadPointId)},
    {DBERR_BAD_STREET_ID, Str(res::kStrDbBadStreetId)},
    {DBERR_BAD_CAPACITY, Str(res::kStrDbBadCapacity)},
    {DBERR_BAD_WAY, Str(res::kStrDbBadWay)},
    {DBERR_BAD_LEVEL, Str(res::kStrDbBadLevel)},
    {DBERR_BAD_CIVIC, Str(res::kStrDbBadCivic)},
    {DBERR_BAD_PRIORITY, Str(res::kStrDbBadPriority)},
    {DBERR_BAD_POPULATION, Str(res::kStrDbBadPopulation)},
    {DBERR_NODE_FULL, Str(63049)},
    {DBERR_EMPTY_NAME, Str(63035)},
    {DBERR_OLD_VERSION, ""},
    {DBERR_NOT_UPDATE_FILE, Str(63369)},
    {DBERR_OTHER_DATABASE, Str(63370)},
    {DBERR_OTHER_VERSION, Str(63371)},
    {DBERR_BAD_TEMP_FOLDER, ""},
    {DBERR_NAME_USED, Str(63045)},
};

INSTANTIATE_TEST_SUITE_P(Codes, DbErrorBoxTest, ::testing::ValuesIn(kErrorRows),
                         [](const ::testing::TestParamInfo<ErrorRow>& info) {
                           // Test names must be unique and made of letters, digits and
                           // underscores, so a code may appear only once in the table and may not
                           // be negative.
                           return "Code" + std::to_string(info.param.code);
                         });

// ---- Commands on the sample network ---------------------------------------------

class NetworkCommandsTest : public ::testing::Test, public StringsFixture {
 protected:
  // Opens the network here and not in the constructor, where ASSERT_EQ cannot be used. The profile
  // path points into the test's own folder.
  void SetUp() override {
    net_ = testing::BuildSampleNetwork(dir_.path());
    ASSERT_EQ(testing::OpenNetwork(&db_, net_), 0);
    db_.SetProfilePath(dir_.File("profile.ini"));
    owner_.db = &db_;
  }
  // Any change, so that a save writes.
  void Touch() { db_.mutable_header().Commento = "changed"; }
  std::string WriteUpdate(const std::string& name, const std::string& body) {
    const std::string path = dir_.File(name);
    testing::WriteFile(path, body);
    return path;
  }

  TempDir dir_;
  SampleNetwork net_;
  // Members are built in this order and destroyed in reverse: db_ keeps a pointer to env_, and
  // commands_ one to owner_, so the objects pointed to come first.
  FaultEnv env_;
  CNetDB db_{&env_};
  OwnerStub owner_;
  NetworkCommands commands_{&owner_};
  RecordingHooks hooks_;
};

// With false the command saves without asking. Both flags, the owner's and the network's own, must
// be down afterwards, no box shown and the wait state ended.
TEST_F(NetworkCommandsTest, SaveClearsTheModifiedFlagOnlyWhenTheNetworkIsSaved) {
  Touch();
  EXPECT_TRUE(commands_.SaveNetwork(false));
  EXPECT_FALSE(owner_.modified);
  EXPECT_FALSE(db_.IsModified());
  EXPECT_TRUE(hooks_.boxes().empty());
  EXPECT_EQ(hooks_.wait_depth(), 0);
}

TEST_F(NetworkCommandsTest, AskedSaveAnsweredNoSavesNothing) {
  Touch();
  // The answer has to be queued before the command runs, because the box is answered within the
  // call.
  hooks_.QueueAnswer(IDNO);
  EXPECT_FALSE(commands_.SaveNetwork(true));
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(hooks_.boxes()[0].text, Str(63067));
  EXPECT_TRUE(owner_.modified);
  EXPECT_TRUE(db_.IsModified());
}

TEST_F(NetworkCommandsTest, FailedSaveKeepsTheModifiedFlagAndSaysWhy) {
  // A first save finds where its second phase (after the journal) starts;
  // the same save again then fails there with a write error.
  Touch();
  env_.FailAt(0);
  // Notes at which file operation the journal gets its final name; everything after that point
  // belongs to the second phase.
  env_.WatchRenameTo(kSaveJournalFile);
  ASSERT_EQ(db_.Save(SAVE_ALL), 0);
  // If the rename had not been seen, the position would be 0 and the failure below would hit the
  // very first operation, testing the wrong phase.
  ASSERT_GT(env_.watch_at(), 0);
  // The first save left nothing to write, so the network is changed again. The same change makes
  // the second save go through the same operations, and the position found still fits.
  Touch();
  owner_.modified = true;
  // The first operation after the journal's rename fails, and so do those that follow.
  env_.FailFrom(env_.watch_at() + 1, EIO);
  EXPECT_FALSE(commands_.SaveNetwork(false));
  EXPECT_TRUE(owner_.modified);
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(hooks_.boxes()[0].text, Str(63091));
  EXPECT_EQ(hooks_.wait_depth(), 0);
}

TEST_F(NetworkCommandsTest, FullDiskCancelledKeepsTheModifiedFlagAndSaysSo) {
  Touch();
  env_.FailFrom(1, ENOSPC);
  hooks_.QueueAnswer(IDCANCEL);
  EXPECT_FALSE(commands_.SaveNetwork(false));
  EXPECT_TRUE(owner_.modified);
  ASSERT_EQ(hooks_.boxes().size(), 2u);
  EXPECT_EQ(hooks_.boxes()[0].text, Str(63030));
  // The mask leaves only the bits for the buttons, so the icon does not matter to the comparison.
  EXPECT_EQ(hooks_.boxes()[0].flags & MB_TYPEMASK, static_cast<uint32_t>(MB_RETRYCANCEL));
  // After Cancel a second box says that the network was not saved.
  EXPECT_EQ(hooks_.boxes()[1].text, Str(63571));
}

// Only a full disk (or quota) offers Riprova: a folder that refuses writes
// or a failing disk is told as a write error, which freeing space would not
// mend.
TEST_F(NetworkCommandsTest, AFailureToStageIsAFullDiskOnlyWhenTheDiskIsFull) {
  struct Case {
    int error;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {EIO, {Str(63091)}},
      {EACCES, {Str(63091)}},
      {EPERM, {Str(63091)}},
      {EROFS, {Str(63091)}},
      {ENOSPC, {Str(63030), Str(63571)}},
      {EDQUOT, {Str(63030), Str(63571)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Touch();
    owner_.modified = true;
    // The boxes of all cases pile up in hooks_, so each case compares only those added since this
    // point.
    const size_t first = hooks_.boxes().size();
    env_.FailFrom(1, c.error);
    hooks_.QueueAnswer(IDCANCEL);  // Annulla, where Riprova is offered
    EXPECT_FALSE(commands_.SaveNetwork(false));
    // Ends the failures of this case before the next one sets up its own error.
    env_.Heal();
    std::vector<std::string> texts;
    for (size_t i = first; i < hooks_.boxes().size(); ++i) texts.push_back(hooks_.boxes()[i].text);
    EXPECT_EQ(texts, c.boxes);
    EXPECT_TRUE(owner_.modified);
    EXPECT_EQ(hooks_.wait_depth(), 0);
  }
}

// Retry must run the save again from its start: the first attempt fails at its first operation,
// the second finds a working disk, and the user sees one box.
TEST_F(NetworkCommandsTest, FullDiskRetriedAfterSpaceIsFreedSaves) {
  Touch();
  env_.FailFrom(1, ENOSPC);
  // The responder frees the disk before answering Retry.
  struct HealingHooks : RecordingHooks {
    FaultEnv* env = nullptr;
    // Repairs the disk while the box is open, then lets the base class record the box and return
    // the queued answer.
    int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) override {
      env->Heal();
      return RecordingHooks::MessageBox(text, caption, flags);
    }
  } healing;
  healing.env = &env_;
  healing.QueueAnswer(IDRETRY);
  EXPECT_TRUE(commands_.SaveNetwork(false));
  EXPECT_FALSE(owner_.modified);
  // The boxes are recorded by the later hooks object, not by the fixture's hooks_.
  ASSERT_EQ(healing.boxes().size(), 1u);
  EXPECT_EQ(healing.boxes()[0].text, Str(63030));
}

// Each file is refused at a different check: it cannot be read, its first line is wrong, its
// database id is 8 instead of 7, or it starts from version 3.0 while the network is at 3.1. One
// box is shown each time, and neither the network nor the views change.
TEST_F(NetworkCommandsTest, UpdateFileFailuresAreShownAndChangeNothing) {
  struct Case {
    const char* name;
    std::string body;  // empty: the file does not exist
    std::string message;
  };
  const Case cases[] = {
      {"missing.upd", "", "unreadable " + dir_.File("missing.upd")},
      {"other.upd", "Not an update file\r\n", Str(63369)},
      {"id.upd", "Tebin Update File\r\nID Database 8\r\nFrom version 3.1 to version 3.2\r\n", Str(63370)},
      {"version.upd", "Tebin Update File\r\nID Database 7\r\nFrom version 3.0 to version 3.1\r\n", Str(63371)},
  };
  // Lowered first, so that a command which wrongly raised the flag would be noticed.
  owner_.modified = false;
  for (const Case& c : cases) {
    const std::string path = c.body.empty() ? dir_.File(c.name) : WriteUpdate(c.name, c.body);
    const size_t before = hooks_.boxes().size();
    EXPECT_NE(commands_.ApplyUpdateFileAt(path), 0) << c.name;
    ASSERT_EQ(hooks_.boxes().size(), before + 1) << c.name;
    EXPECT_EQ(hooks_.boxes().back().text, c.message) << c.name;
  }
  EXPECT_EQ(owner_.refreshes, 0);
  EXPECT_FALSE(owner_.modified);
  EXPECT_EQ(db_.header().MinorVersion, 1);
}

TEST_F(NetworkCommandsTest, UpdateFileClearsTheRouteAppliesAndRefreshes) {
  const std::string path = WriteUpdate("good.upd",
                                       "Tebin Update File\r\nID Database 7\r\nFrom version 3.1 to version 3.2\r\n"
                                       "STREET,ADD,1,Via Nuova,2,5\r\n");
  std::string chosen;
  // Takes the place of the file dialog. The lambda holds path by reference, which is fine as path
  // lives until the test ends.
  commands_.set_update_file_chooser([&](std::string* p) {
    *p = path;
    return true;
  });
  owner_.modified = false;
  owner_.route = true;
  // Counted before the update so that the check does not depend on how many streets the sample
  // network has.
  const uint32_t streets = db_.LiveCount(kStreetKind);
  EXPECT_EQ(commands_.ApplyUpdateFile(), 0);
  EXPECT_EQ(owner_.route_clears, 1);
  // The route is dropped together with its itinerary, since it was computed on the network before
  // the change.
  EXPECT_TRUE(owner_.itinerary_hidden);
  EXPECT_EQ(owner_.refreshes, 1);
  EXPECT_TRUE(owner_.modified);
  EXPECT_EQ(db_.LiveCount(kStreetKind), streets + 1);
  EXPECT_EQ(db_.header().MinorVersion, 2);
  EXPECT_TRUE(hooks_.boxes().empty());
}

// A refused line does not fail the whole file: the result is still 0 and the views are refreshed.
// A single refusal has its own text, without a number to fill in.
TEST_F(NetworkCommandsTest, RefusedUpdateLinesAreReported) {
  const std::string path = WriteUpdate("partly.upd",
                                       "Tebin Update File\r\nID Database 7\r\nFrom version 3.1 to version 3.2\r\n"
                                       "STREET,ADD,1,Via Nuova,2,5\r\n"
                                       "SEGMENT,ADD,1,999999,2,999998\r\n");
  EXPECT_EQ(commands_.ApplyUpdateFileAt(path), 0);
  EXPECT_EQ(owner_.refreshes, 1);
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(hooks_.boxes()[0].text, "refused one");
}

// Cancelling is no error, so the result is 0, and the computed route stays because it is not
// cleared until a file has been chosen.
TEST_F(NetworkCommandsTest, CancelledFileChoiceDoesNothing) {
  commands_.set_update_file_chooser([](std::string*) { return false; });
  owner_.route = true;
  EXPECT_EQ(commands_.ApplyUpdateFile(), 0);
  EXPECT_EQ(owner_.route_clears, 0);
  EXPECT_EQ(owner_.refreshes, 0);
  EXPECT_TRUE(hooks_.boxes().empty());
}

// Saving without a network fails silently, while the update command also shows a box; the single
// box counted at the end covers both calls.
TEST_F(NetworkCommandsTest, NothingOpenSavesNothing) {
  owner_.db = nullptr;
  EXPECT_FALSE(commands_.SaveNetwork(false));
  EXPECT_NE(commands_.ApplyUpdateFileAt(dir_.File("x.upd")), 0);
  EXPECT_EQ(hooks_.boxes().size(), 1u);  // the update command says it could not run
}

}  // namespace
}  // namespace tebin
