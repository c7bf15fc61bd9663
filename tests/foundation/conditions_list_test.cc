#include "foundation/conditions/condition_list.h"

#include <gtest/gtest.h>

#include <string>

#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

SegmentCondition Condition(uint8_t attribute, uint8_t comparison, std::string value) {
  SegmentCondition c;
  c.attribute = attribute;
  c.comparison = comparison;
  c.value = std::move(value);
  return c;
}

CSegmentConditionList TwoConditions() {
  CSegmentConditionList list;
  list.SetName("Strade");
  EXPECT_EQ(list.Add(Condition(9, 5, "50")), 0);
  EXPECT_EQ(list.Add(Condition(3, 0, "Torino")), 1);
  return list;
}

// A selection archive held in a temporary file.
class ArchiveFile : public ::testing::Test {
 protected:
  std::unique_ptr<FileHandle> Create() { return Env::Default()->Open(path_, OpenMode::kCreate); }
  std::unique_ptr<FileHandle> OpenForRead() { return Env::Default()->Open(path_, OpenMode::kRead); }

  testing::TempDir dir_;
  std::string path_ = dir_.File("pathfilt.dat");
};

TEST(SegmentCondition, EncodesSixtyThreeBytesWithZerosAfterTheValue) {
  std::string bytes;
  Condition(9, 5, "50").EncodeTo(&bytes);
  ASSERT_EQ(bytes.size(), SegmentCondition::kEncodedSize);
  EXPECT_EQ(bytes, std::string("\x09\x05" "50", 4) + std::string(59, '\0'));

  // Too long a value is cut to 60 bytes; text after an embedded zero is not
  // carried into the record.
  bytes.clear();
  Condition(0, 0, std::string(70, 'x')).EncodeTo(&bytes);
  EXPECT_EQ(bytes.substr(2), std::string(60, 'x') + '\0');
  bytes.clear();
  Condition(0, 0, std::string("ab\0cd", 5)).EncodeTo(&bytes);
  EXPECT_EQ(bytes.substr(2), "ab" + std::string(59, '\0'));
}

TEST(SegmentConditionList, RecordIsNameCountAndConditions) {
  std::string bytes;
  TwoConditions().EncodeTo(&bytes);
  ASSERT_EQ(bytes.size(), 31u + 4 + 126);
  EXPECT_EQ(bytes.substr(0, 35), "Strade" + std::string(25, '\0') + std::string("\x02\x00\x00\x00", 4));
  EXPECT_EQ(bytes.substr(35, 4), std::string("\x09\x05" "50", 4));
  EXPECT_EQ(bytes.substr(98, 8), std::string("\x03\x00" "Torino", 8));

  CSegmentConditionList back;
  ByteReader in(bytes);
  ASSERT_TRUE(back.DecodeFrom(&in));
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_EQ(back.name(), "Strade");
  EXPECT_EQ(back.conditions(), TwoConditions().conditions());
}

TEST(SegmentConditionList, NameKeepsThirtyBytesAndOldNameBytesDoNotLeak) {
  CSegmentConditionList list;
  list.SetName(std::string(40, 'N'));
  EXPECT_EQ(list.name(), std::string(30, 'N'));
  list.SetName("ab");
  std::string bytes;
  list.EncodeTo(&bytes);
  EXPECT_EQ(bytes, "ab" + std::string(29, '\0') + std::string(4, '\0'));
}

TEST_F(ArchiveFile, RecordsWrittenOneAfterAnotherReadBackInOrder) {
  CSegmentConditionList empty;
  empty.SetName("vuota");
  {
    auto file = Create();
    uint64_t position = 0;
    ASSERT_EQ(TwoConditions().Write(file.get(), &position), 1);
    EXPECT_EQ(position, 161u);
    ASSERT_EQ(empty.Write(file.get(), &position), 1);
    EXPECT_EQ(position, 196u);
    ASSERT_TRUE(file->Close());
  }
  auto file = OpenForRead();
  uint64_t position = 0;
  CSegmentConditionList list;
  list.set_stored_selection(4);
  ASSERT_EQ(list.Read(file.get(), &position), 1);
  EXPECT_EQ(position, 161u);
  EXPECT_EQ(list.name(), "Strade");
  EXPECT_EQ(list.conditions(), TwoConditions().conditions());
  EXPECT_EQ(list.stored_selection(), 4);  // not part of the record

  ASSERT_EQ(list.Read(file.get(), &position), 1);
  EXPECT_EQ(list.name(), "vuota");
  EXPECT_EQ(list.count(), 0u);
  EXPECT_EQ(list.Read(file.get(), &position), 0);  // end of the archive
  EXPECT_EQ(position, 196u);
}

// Each damage of a good two-condition record makes Read fail and leaves the
// list and the position as they were.
TEST_F(ArchiveFile, DamagedOrShortRecordsAreRefused) {
  std::string good;
  TwoConditions().EncodeTo(&good);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut in the header", good.substr(0, 20)},
      {"cut in the conditions", good.substr(0, 160)},
      {"count beyond the file", good.substr(0, 31) + std::string("\xFF\xFF\xFF\x7F", 4) + good.substr(35)},
      {"name without terminator", std::string(31, 'n') + good.substr(31)},
      {"value without terminator", good.substr(0, 37) + std::string(61, 'v') + good.substr(98)},
  };
  for (const Case& c : cases) {
    testing::WriteFile(path_, c.bytes);
    auto file = OpenForRead();
    CSegmentConditionList list;
    list.SetName("prima");
    list.Add(Condition(1, 1, "x"));
    uint64_t position = 0;
    EXPECT_EQ(list.Read(file.get(), &position), 0) << c.what;
    EXPECT_EQ(position, 0u) << c.what;
    EXPECT_EQ(list.name(), "prima") << c.what;
    EXPECT_EQ(list.count(), 1u) << c.what;
  }
}

TEST(SegmentConditionList, ClearAndCopyFromCarryNameAndStoredSelection) {
  CSegmentConditionList list = TwoConditions();
  list.set_stored_selection(7);
  CSegmentConditionList other;
  other.SetName("altra");
  other.set_stored_selection(3);
  ASSERT_TRUE(list.CopyFrom(other));
  EXPECT_EQ(list.count(), 0u);
  EXPECT_EQ(list.name(), "altra");
  EXPECT_EQ(list.stored_selection(), 3);

  ASSERT_TRUE(list.CopyFrom(TwoConditions()));
  EXPECT_EQ(list.count(), 2u);
  list.RemoveAt(0);
  EXPECT_EQ(list.at(0).value, "Torino");

  list.Clear();
  EXPECT_EQ(list.count(), 0u);
  EXPECT_EQ(list.name(), "");
  EXPECT_EQ(list.stored_selection(), CSegmentConditionList::kNoStoredSelection);
  EXPECT_EQ(CSegmentConditionList().stored_selection(), 100);
}

TEST(ElementCondition, EncodesSixtySixBytesAndRoundTrips) {
  ElementCondition c;
  c.catalog_id = 0x0102;
  c.attribute = 3;
  c.comparison = 4;
  c.value = "12";
  std::string bytes;
  c.EncodeTo(&bytes);
  ASSERT_EQ(bytes.size(), ElementCondition::kEncodedSize);
  EXPECT_EQ(bytes, std::string("\x02\x01\x03\x04" "12", 6) + std::string(60, '\0'));
  ElementCondition back;
  ByteReader in(bytes);
  ASSERT_TRUE(back.DecodeFrom(&in));
  EXPECT_EQ(back, c);
}

TEST(ElementConditionList, AddRemoveCopyAndSize) {
  CElementConditionList list;
  ElementCondition c;
  c.catalog_id = 5;
  EXPECT_EQ(list.Add(c), 0);
  c.catalog_id = 6;
  EXPECT_EQ(list.Add(c), 1);
  CElementConditionList copy;
  ASSERT_TRUE(copy.CopyFrom(list));
  list.RemoveAt(0);
  EXPECT_EQ(list.count(), 1u);
  EXPECT_EQ(list.at(0).catalog_id, 6);
  EXPECT_EQ(copy.count(), 2u);
  ASSERT_TRUE(copy.SetSize(4));
  EXPECT_EQ(copy.at(3), ElementCondition());
  EXPECT_EQ(copy.at(1).catalog_id, 6);
  copy.Clear();
  EXPECT_EQ(copy.count(), 0u);
}

}  // namespace
}  // namespace tebin
