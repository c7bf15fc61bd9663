// The selection archive: pinned bytes of an entry, round trips, the limits
// on names and count, replacing and deleting in place, and damaged files.
#include "netedit/engine/selection_archive.h"

#include <gtest/gtest.h>

#include "tests/support/fault_env.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/string_table.h"

namespace tebin {
namespace {

using testing::ReadFile;
using testing::RecordingHooks;
using testing::TempDir;
using testing::WriteFile;

// The fixture puts these texts into the string table and the tests expect them back, so both sides
// share one constant.
constexpr const char* kReadError = "Errore di lettura su disco!";
constexpr const char* kNoSelections = "Non esistono selezioni gi\xE0 archiviate!";

// Attributes and comparisons are given as plain numbers in this file, since they are stored as
// single bytes: Cond(10, 5, "5") becomes 0A 05 and the character 5.
SegmentCondition Cond(uint8_t attribute, uint8_t comparison, std::string value) {
  SegmentCondition c;
  c.attribute = attribute;
  c.comparison = comparison;
  c.value = std::move(value);
  return c;
}

// The new list has no stored index, so saving it adds an entry. A test that replaces an entry must
// keep the list that was saved.
CSegmentConditionList List(const std::string& name, std::vector<SegmentCondition> conditions) {
  CSegmentConditionList list;
  list.SetName(name);
  for (const auto& c : conditions) list.Add(c);
  return list;
}

class SelectionArchiveTest : public ::testing::Test {
 protected:
  // The messages are looked up by number in the current string table, so it has to be filled and
  // set before a test makes the archive report something.
  SelectionArchiveTest() {
    strings_.Set(63053, kNoSelections);
    strings_.Set(63058, "Nome gi\xE0 usato con un'altra selezione!");
    strings_.Set(63063, kReadError);
    strings_.Set(63080, "Non possono essere salvate pi\xF9 di 100 selezioni!");
    strings_.Set(63091, "Errore di scrittura su disco!");
    SetCurrentStringTable(&strings_);
  }
  // The table is a member and is about to be destroyed, so the global pointer to it is cleared
  // first.
  ~SelectionArchiveTest() override { SetCurrentStringTable(nullptr); }

  std::string path() const { return dir_.File("pathfilt.dat"); }
  std::string Bytes() const { return ReadFile(path()); }
  // Works on a copy, so the index that saving gives the list is lost. Tests that need it call
  // SaveSelection() on their own list.
  bool Save(CSegmentConditionList list) { return archive_.SaveSelection(&list); }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    EXPECT_TRUE(archive_.ReadNames(&names, false, true));
    return names;
  }
  std::string LastBox() const { return hooks_.boxes().empty() ? "" : hooks_.boxes().back().text; }

  TempDir dir_;
  RecordingHooks hooks_;
  StringTable strings_;
  // Built from dir_.path(), so it must stay declared after dir_.
  SelectionArchive archive_{dir_.path()};
};

TEST_F(SelectionArchiveTest, EntryBytesArePinned) {
  ASSERT_TRUE(Save(List("Zona A", {Cond(10, 5, "5")})));
  std::string expected("Zona A", 6);
  // An entry is a 31-byte name filled up with zeros, a 4-byte count with the low byte first, and
  // 63 bytes for each condition: attribute, comparison and a 61-byte value. One condition gives 35
  // + 63 = 98 bytes.
  expected.append(31 - 6, '\0');
  // The length is given because the text contains zero bytes, at which append() would otherwise
  // stop. The break before "5" in the next literal keeps that digit out of the escape.
  expected.append("\x01\x00\x00\x00", 4);     // one condition
  expected.append("\x0A\x05" "5", 3);          // level >= "5"
  expected.append(61 - 1, '\0');
  ASSERT_EQ(expected.size(), 35u + 63u);
  EXPECT_EQ(Bytes(), expected);
}

TEST_F(SelectionArchiveTest, SavedSelectionsLoadBackInFileOrder) {
  CSegmentConditionList a = List("Alfa", {Cond(3, 0, "Milano"), Cond(3, 0, "Roma"), Cond(10, 2, "2")});
  CSegmentConditionList b = List("Beta", {});
  ASSERT_TRUE(archive_.SaveSelection(&a));
  ASSERT_TRUE(archive_.SaveSelection(&b));
  // Saving writes the entry's index into the list, counted from 0 in file order.
  EXPECT_EQ(a.stored_selection(), 0);
  EXPECT_EQ(b.stored_selection(), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alfa", "Beta"}));

  CSegmentConditionList loaded;
  ASSERT_TRUE(archive_.LoadSelection(0, &loaded));
  EXPECT_EQ(loaded.name(), "Alfa");
  EXPECT_EQ(loaded.conditions(), a.conditions());
  EXPECT_EQ(loaded.stored_selection(), 0);
  // The same list is loaded into again. It held three conditions, so a count of 0 afterwards shows
  // that loading replaces the contents.
  ASSERT_TRUE(archive_.LoadSelection(1, &loaded));
  EXPECT_EQ(loaded.name(), "Beta");
  EXPECT_EQ(loaded.count(), 0u);

  bool found = false;
  // Without a name it just counts. With one it also tells through found whether the name is in
  // use, and "beta" does not count as "Beta".
  EXPECT_EQ(archive_.CountSelections(nullptr, &found), 2);
  std::string beta = "Beta", lower = "beta";
  archive_.CountSelections(&beta, &found);
  EXPECT_TRUE(found);
  archive_.CountSelections(&lower, &found);
  EXPECT_FALSE(found);
}

TEST_F(SelectionArchiveTest, NameInUseIsRefusedAlsoWithOtherConditionsButCaseCounts) {
  ASSERT_TRUE(Save(List("Zona", {Cond(0, 0, "Via Roma")})));
  const std::string before = Bytes();
  // The name alone decides: other conditions do not make it a different selection. The refused
  // save must leave the file byte for byte as it was.
  EXPECT_FALSE(Save(List("Zona", {Cond(10, 0, "3")})));
  EXPECT_EQ(LastBox(), "Nome gi\xE0 usato con un'altra selezione!");
  EXPECT_EQ(Bytes(), before);
  EXPECT_TRUE(Save(List("ZONA", {})));
}

TEST_F(SelectionArchiveTest, HundredthSelectionIsTheLast) {
  // The names S0 to S99 are all different, so none is refused as in use and the limit of 100 is
  // what stops the next one.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(Save(List('S' + std::to_string(i), {}))) << i;
  const std::string before = Bytes();
  EXPECT_FALSE(Save(List("Extra", {})));
  EXPECT_EQ(LastBox(), "Non possono essere salvate pi\xF9 di 100 selezioni!");
  EXPECT_EQ(Bytes(), before);
}

TEST_F(SelectionArchiveTest, ReplaceResizesItsEntryAndKeepsTheOthers) {
  ASSERT_TRUE(Save(List("A", {Cond(1, 0, "x")})));
  CSegmentConditionList b = List("B", {Cond(2, 0, "a"), Cond(2, 0, "b")});
  ASSERT_TRUE(archive_.SaveSelection(&b));
  ASSERT_TRUE(Save(List("C", {Cond(4, 3, "z")})));
  const size_t size = Bytes().size();

  b.Add(Cond(9, 0, "1"));
  ASSERT_TRUE(archive_.ReplaceSelection(&b));
  // B goes from two conditions to three, which adds one block of 63 bytes in the middle of the
  // file and pushes C back.
  EXPECT_EQ(Bytes().size(), size + 63);
  b.RemoveAt(0);
  b.RemoveAt(0);
  b.RemoveAt(0);
  ASSERT_TRUE(archive_.ReplaceSelection(&b));
  // Now B has none left. The size is measured from the first state with two conditions, hence two
  // blocks fewer and not three.
  EXPECT_EQ(Bytes().size(), size - 2 * 63);

  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
  CSegmentConditionList c;
  // C lies behind the entry that grew and shrank, so its contents show that the bytes after B were
  // moved correctly.
  ASSERT_TRUE(archive_.LoadSelection(2, &c));
  EXPECT_EQ(c.conditions(), (std::vector<SegmentCondition>{Cond(4, 3, "z")}));
  ASSERT_TRUE(archive_.LoadSelection(1, &c));
  EXPECT_EQ(c.count(), 0u);
}

TEST_F(SelectionArchiveTest, ReplaceFindsItsEntryAfterAnEarlierDeletion) {
  ASSERT_TRUE(Save(List("A", {})));
  CSegmentConditionList b = List("B", {});
  ASSERT_TRUE(archive_.SaveSelection(&b));
  // Deleting A moves B from index 1 to 0, while the list b still holds 1. Replacing must find the
  // entry all the same and correct the index.
  ASSERT_TRUE(archive_.DeleteSelection(0));
  b.Add(Cond(10, 0, "4"));
  ASSERT_TRUE(archive_.ReplaceSelection(&b));
  EXPECT_EQ(b.stored_selection(), 0);
  CSegmentConditionList loaded;
  ASSERT_TRUE(archive_.LoadSelection(0, &loaded));
  EXPECT_EQ(loaded.name(), "B");
  EXPECT_EQ(loaded.count(), 1u);

  // Its entry gone altogether: the list is stored again as a new entry,
  // behind the entries there are now.
  ASSERT_TRUE(Save(List("C", {})));
  // The file held B and C; removing B moves C to index 0, the very index that b still holds.
  // Replacing must not overwrite C, so b is added behind it at index 1.
  ASSERT_TRUE(archive_.DeleteSelection(0));
  ASSERT_TRUE(archive_.ReplaceSelection(&b));
  EXPECT_EQ(b.stored_selection(), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"C", "B"}));
  ASSERT_TRUE(archive_.LoadSelection(1, &loaded));
  EXPECT_EQ(loaded.count(), 1u);
}

TEST_F(SelectionArchiveTest, DeletingMovesLaterEntriesDownAndTheOnlyOneLeavesAnEmptyFile) {
  ASSERT_TRUE(Save(List("A", {Cond(1, 0, "a")})));
  ASSERT_TRUE(Save(List("B", {})));
  ASSERT_TRUE(Save(List("C", {Cond(1, 0, "c")})));
  ASSERT_TRUE(archive_.DeleteSelection(1));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
  // C was at index 2 and has moved to 1 after B was deleted, so index 1 now removes C.
  ASSERT_TRUE(archive_.DeleteSelection(1));
  ASSERT_TRUE(archive_.DeleteSelection(0));
  // With the last entry gone the file stays, with no bytes in it, and counts as an empty archive.
  EXPECT_EQ(Bytes(), "");
  EXPECT_TRUE(archive_.IsArchiveEmpty());
}

TEST_F(SelectionArchiveTest, MissingArchiveIsEmptyAndCannotBeOpened) {
  EXPECT_TRUE(archive_.IsArchiveEmpty());
  std::vector<std::string> names;
  EXPECT_FALSE(archive_.ReadNames(&names, true, true));
  EXPECT_EQ(LastBox(), kNoSelections);
  CSegmentConditionList list;
  EXPECT_FALSE(archive_.LoadSelection(0, &list));
  EXPECT_FALSE(archive_.DeleteSelection(0));
  // Both pointers may be null when just the number is wanted; a missing file counts as 0.
  EXPECT_EQ(archive_.CountSelections(nullptr, nullptr), 0);
  EXPECT_TRUE(archive_.CreateIfMissing(true));
  EXPECT_TRUE(archive_.IsArchiveEmpty());
  EXPECT_EQ(Bytes(), "");
}

// Damaged files: each is reported, nothing reads past the bytes, and no
// change is written over them.
TEST_F(SelectionArchiveTest, DamagedArchivesAreReportedAndNeverWritten) {
  ASSERT_TRUE(Save(List("A", {Cond(1, 0, "a")})));
  const std::string good = Bytes();
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string huge_count = good;
  // The count lies in bytes 31 to 34, low byte first. These two changes make it 7F0000FF, over two
  // thousand million: still positive, but far beyond what the file can hold.
  huge_count[31] = '\xFF';
  huge_count[34] = '\x7F';
  std::string negative_count = good;
  // Sets the top bit of the highest count byte, which makes the signed 32-bit number negative.
  negative_count[34] = '\x80';
  std::string no_name_end = good;
  for (int i = 0; i < 31; ++i) no_name_end[i] = 'x';
  std::string no_value_end = good;
  // The value begins after the 35-byte header and the two bytes for attribute and comparison.
  // Filling all 61 bytes leaves no zero to end the text.
  for (int i = 0; i < 61; ++i) no_value_end[35 + 2 + i] = 'v';
  const Case cases[] = {
      {"cut in the header", good.substr(0, 20)},
      {"cut in a condition", good.substr(0, good.size() - 1)},
      {"count beyond the file", huge_count},
      {"negative count", negative_count},
      {"name without terminator", no_name_end},
      {"value without terminator", no_value_end},
      {"trailing bytes", good + std::string(5, '\0')},
  };
  for (const Case& c : cases) {
    // Adds the case's name to each failure inside the loop, which the plain checks below would not
    // show.
    SCOPED_TRACE(c.what);
    WriteFile(path(), c.bytes);
    std::vector<std::string> names;
    EXPECT_FALSE(archive_.ReadNames(&names, true, true));
    EXPECT_EQ(LastBox(), kReadError);
    EXPECT_FALSE(Save(List("New", {})));
    EXPECT_FALSE(archive_.DeleteSelection(0));
    CSegmentConditionList a = List("A", {});
    // Marks the list as stored at index 0, so that ReplaceSelection() has an entry to look for
    // rather than a new list to add.
    a.set_stored_selection(0);
    EXPECT_FALSE(archive_.ReplaceSelection(&a));
    // Checked after all three refused changes, so a write by any of them would show.
    EXPECT_EQ(Bytes(), c.bytes);
  }
  // The sound entries before the damage still count and open.
  WriteFile(path(), good + good.substr(0, 40));
  EXPECT_EQ(archive_.CountSelections(nullptr, nullptr), 1);
  CSegmentConditionList loaded;
  EXPECT_TRUE(archive_.LoadSelection(0, &loaded));
  EXPECT_EQ(loaded.name(), "A");
  EXPECT_FALSE(archive_.LoadSelection(1, &loaded));
}

TEST_F(SelectionArchiveTest, FailedWriteLeavesTheArchiveAsItWas) {
  ASSERT_TRUE(Save(List("A", {Cond(1, 0, "a")})));
  const std::string before = Bytes();
  testing::FaultEnv env;
  env.FailFrom(1);
  // Works on the same directory as archive_, but its file operations go through env, which is set
  // to fail.
  SelectionArchive broken(dir_.path(), &env);
  CSegmentConditionList b = List("B", {});
  EXPECT_FALSE(broken.SaveSelection(&b));
  // The list must not claim an entry that was never written; a later replace would rely on that
  // index.
  EXPECT_EQ(b.stored_selection(), CSegmentConditionList::kNoStoredSelection);
  EXPECT_FALSE(broken.DeleteSelection(0));
  env.Heal();
  EXPECT_EQ(Bytes(), before);
}

}  // namespace
}  // namespace tebin
