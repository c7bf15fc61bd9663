// Journeys, label sets and the document's settings on a disk that fails
// each operation of their save in turn.
#include <gtest/gtest.h>

#include "route/engine/doc_settings.h"
#include "route/engine/journey_archive.h"
#include "route/engine/label_store.h"
#include "tests/reliability/fault_sweep.h"
#include "tests/support/temp_dir.h"

namespace tebin::testing {
namespace {

std::vector<Journey> Journeys(int count, int stops) {
  std::vector<Journey> out(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    out[static_cast<size_t>(i)].SetName("journey " + std::to_string(i));
    for (int s = 0; s < stops; ++s) {
      RouteStop stop;
      stop.streetId = static_cast<uint32_t>(100 * i + s);
      stop.nodeId = static_cast<uint32_t>(s + 1);
      out[static_cast<size_t>(i)].stops.push_back(stop);
    }
  }
  return out;
}

TEST(RouteSaveFaults, JourneysAreOldOrNew) {
  TempDir dir;
  ExpectNoFaults(SweepFaults({
      .files = {dir.File(kJourneyFile)},
      .write_old = [&] { ASSERT_EQ(WriteJourneys(dir.path(), Journeys(1, 2)), kJourneysWritten); },
      .save = [&](Env* env) { return WriteJourneys(dir.path(), Journeys(3, 4), env) == kJourneysWritten; },
      .reopen =
          [&] {
            std::vector<Journey> j;
            return ReadJourneys(dir.path(), &j) == kJourneysRead;
          },
  }));
}

TEST(RouteSaveFaults, DeletingTheLastJourneyIsAllOrNothing) {
  TempDir dir;
  ExpectNoFaults(SweepFaults({
      .files = {dir.File(kJourneyFile)},
      .write_old = [&] { ASSERT_EQ(WriteJourneys(dir.path(), Journeys(2, 2)), kJourneysWritten); },
      .save = [&](Env* env) { return WriteJourneys(dir.path(), {}, env) == kJourneysWritten; },
  }));
}

// A label set of 4 pages of 16 labels, every page in memory.
bool SaveLabels(Env* env, const std::string& folder, uint32_t seed) {
  CLabelStore store(env);
  store.Configure(folder, "lbl", 16, 0, 4096);
  if (!store.SetSize(64)) return false;
  for (uint32_t i = 0; i < 64; ++i) *store.GetPtrForWrite(i) = seed + i;
  return store.SaveSet("set") == 1;
}

TEST(RouteSaveFaults, LabelSetIsOldOrNew) {
  TempDir dir;
  CLabelStore names;
  names.Configure(dir.path(), "lbl", 16, 0, 4096);
  std::vector<std::string> files = {names.SetIndexFileName("set")};
  for (uint32_t page = 0; page < 4; ++page) files.push_back(names.SetPageFileName("set", page));
  ExpectNoFaults(SweepFaults({
      .files = files,
      .write_old = [&] { ASSERT_TRUE(SaveLabels(nullptr, dir.path(), 1000)); },
      .save = [&](Env* env) { return SaveLabels(env, dir.path(), 5000); },
  }));
}

// A crash part way through a set save (the disk fails for good from one
// operation on): the next load finds the old labels or the new ones, whole.
TEST(RouteSaveFaults, LabelSetCutShortLoadsOldOrNew) {
  TempDir dir;
  FaultEnv counter;
  ASSERT_TRUE(SaveLabels(&counter, dir.path(), 5000));
  for (int n = 1; n <= counter.count(); ++n) {
    ASSERT_TRUE(SaveLabels(nullptr, dir.path(), 1000));
    FaultEnv crash;
    crash.FailFrom(n);
    SaveLabels(&crash, dir.path(), 5000);
    CLabelStore store;
    store.Configure(dir.path(), "lbl", 16, 0, 4096);
    ASSERT_EQ(store.LoadSet("set", 64), 1) << "operation " << n;
    const uint32_t seed = store.GetAt(0) == 1000 ? 1000 : 5000;
    for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(store.GetAt(i), seed + i) << "operation " << n << ", label " << i;
    ASSERT_EQ(store.result(), CLabelStore::kOk);
    // Whatever the crash left behind, a later save of the set succeeds.
    store.Reset();
    ASSERT_TRUE(SaveLabels(nullptr, dir.path(), 1000)) << "operation " << n;
  }
}

TEST(RouteSaveFaults, DocumentSettingsFilesAreEachOldOrNew) {
  TempDir dir;
  const std::string map_set = dir.File("monaco.tbm");
  const std::string pathparm = dir.File("pathparm.dat");
  DocSettings old_settings, new_settings;
  new_settings.toolMode = 2;
  new_settings.routeType = 1;
  new_settings.reportWindow = {10, 20, 300, 200, 1};
  ExpectNoFaults(SweepFaults({
      .files = {map_set, pathparm},
      .write_old =
          [&] {
            WriteFile(map_set, "[Map]\r\nName=Monaco\r\n");
            ASSERT_TRUE(SaveDocSettings(map_set, dir.path(), old_settings, true, nullptr));
          },
      .save = [&](Env* env) { return SaveDocSettings(map_set, dir.path(), new_settings, true, nullptr, env); },
      .files_independent = true,
  }));
}

}  // namespace
}  // namespace tebin::testing
