#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "route/engine/journey_archive.h"
#include "tests/route/engine_test_env.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/coding.h"

namespace tebin {
namespace {

using testing::CountingEnv;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

RouteStop MakeStop(uint32_t seed) {
  RouteStop s;
  s.networkId = static_cast<uint16_t>(seed);
  s.streetId = 1000 + seed;
  s.houseNumber = 12;
  s.segmentId = 2000 + seed;
  s.nodeId = 0;
  s.zone = (seed << 4) | 2;
  s.departureNode = 30;
  s.arrivalNode = 31;
  s.pointId = 4;
  s.stopHours = 1;
  s.stopMinutes = 45;
  s.SetParamText(0, "Peso 10");
  s.SetParamText(3, "ultimo");
  s.catalogId = 3;
  s.elementId = 0xDEADBEEF;
  return s;
}

std::vector<Journey> TwoJourneys() {
  std::vector<Journey> j(2);
  j[0].SetName("Giro del lunedi");
  j[0].stops = {MakeStop(1), MakeStop(2), MakeStop(3)};
  j[1].SetName("Consegne");
  j[1].stops = {MakeStop(9)};
  return j;
}

TEST(RouteStopTest, EncodesEveryFieldAtItsOffset) {
  std::string bytes;
  MakeStop(7).EncodeTo(&bytes);
  ASSERT_EQ(bytes.size(), 128u);
  EXPECT_EQ(DecodeFixed16(bytes.data() + 0), 7);
  EXPECT_EQ(DecodeFixed32(bytes.data() + 2), 1007u);
  EXPECT_EQ(DecodeFixed16(bytes.data() + 6), 12);
  EXPECT_EQ(DecodeFixed32(bytes.data() + 8), 2007u);
  EXPECT_EQ(DecodeFixed32(bytes.data() + 16), (7u << 4) | 2);
  EXPECT_EQ(DecodeFixed32(bytes.data() + 24), 31u);
  EXPECT_EQ(DecodeFixed32(bytes.data() + 28), 4u);
  EXPECT_EQ(bytes[32], 1);
  EXPECT_EQ(bytes[33], 45);
  EXPECT_EQ(bytes.substr(34, 8), std::string("Peso 10\0", 8));
  EXPECT_EQ(bytes.substr(100, 7), std::string("ultimo\0", 7));
  EXPECT_EQ(DecodeFixed16(bytes.data() + 122), 3);
  EXPECT_EQ(DecodeFixed32(bytes.data() + 124), 0xDEADBEEFu);
}

TEST(RouteStopTest, DecodingKeepsEveryByteIncludingThoseAfterATerminator) {
  std::string bytes(128, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 1);
  bytes[40] = '\0';  // inside param1
  const RouteStop s = RouteStop::DecodeFrom(bytes.data());
  std::string again;
  s.EncodeTo(&again);
  EXPECT_EQ(again, bytes);
  EXPECT_EQ(s.ParamText(0).size(), 6u);
  // A field without terminator gives at most 21 characters.
  bytes[40] = 'x';
  EXPECT_EQ(RouteStop::DecodeFrom(bytes.data()).ParamText(0).size(), 21u);
}

class JourneyArchiveTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.File("path.dat"); }
  int Read(std::vector<Journey>* out) { return ReadJourneys(dir_.path(), out, &env_); }

  TempDir dir_;
  CountingEnv env_;
};

TEST_F(JourneyArchiveTest, WriteThenReadGivesTheSameJourneys) {
  const std::vector<Journey> journeys = TwoJourneys();
  ASSERT_EQ(WriteJourneys(dir_.path(), journeys, &env_), kJourneysWritten);
  const std::string file = ReadFile(Path());
  EXPECT_EQ(file.substr(0, 21), "Journey Archive V3.04");
  EXPECT_EQ(DecodeFixed32(file.data() + 21), 2u);
  EXPECT_EQ(file.size(), 25u + (32 + 2 + 3 * 128) + (32 + 2 + 128));
  std::vector<Journey> back;
  ASSERT_EQ(Read(&back), kJourneysRead);
  EXPECT_EQ(back, journeys);
  EXPECT_EQ(back[0].Name(), "Giro del lunedi");
  // Decoding and encoding again changes no byte.
  EXPECT_EQ(EncodeJourneys(back), file);
}

TEST_F(JourneyArchiveTest, NamesAreBoundedToThirtyCharacters) {
  Journey j;
  j.SetName(std::string(40, 'a'));
  EXPECT_EQ(j.Name(), std::string(30, 'a'));
  EXPECT_EQ(j.nameField[30], '\0');
  // A stored field with no terminator at all still reads as 30 characters.
  j.nameField.fill('b');
  EXPECT_EQ(j.Name(), std::string(30, 'b'));
  ASSERT_EQ(WriteJourneys(dir_.path(), {j}, &env_), kJourneysWritten);
  std::vector<Journey> back;
  ASSERT_EQ(Read(&back), kJourneysRead);
  EXPECT_EQ(back[0].nameField, j.nameField);
}

TEST_F(JourneyArchiveTest, MissingArchiveAndOldVersionAreTheirOwnResults) {
  std::vector<Journey> out;
  EXPECT_EQ(Read(&out), kJourneysMissing);
  EXPECT_EQ(JourneyReadMessage(kJourneysMissing), "Non esistono percorsi archiviati!");
  WriteFile(Path(), "Journey Archive V3.03" + std::string(4, '\0'));
  EXPECT_EQ(Read(&out), kJourneysOldVersion);
  EXPECT_NE(JourneyReadMessage(kJourneysOldVersion).find("non \xE8 pi\xF9 compatibile"), std::string::npos);
}

TEST_F(JourneyArchiveTest, DamagedArchivesAreReadErrorsAndLeaveTheListEmpty) {
  ASSERT_EQ(WriteJourneys(dir_.path(), TwoJourneys(), &env_), kJourneysWritten);
  const std::string good = ReadFile(Path());
  struct Damage {
    const char* name;
    std::string bytes;
  };
  std::string negative = good;
  EncodeFixed32(negative.data() + 21, 0xFFFFFFFFu);
  std::string too_many = good;
  EncodeFixed32(too_many.data() + 21, 1000000);
  std::string stop_count = good;
  EncodeFixed16(stop_count.data() + 25 + 32, 0xFFFF);  // announces a 32-bit count
  EncodeFixed32(stop_count.data() + 25 + 34, 0x7FFFFFFF);
  const Damage cases[] = {
      {"cut inside the header", good.substr(0, 10)},
      {"cut inside the count", good.substr(0, 23)},
      {"cut inside a name", good.substr(0, 40)},
      {"cut inside a stop", good.substr(0, 25 + 34 + 200)},
      {"cut before the last entry", good.substr(0, 25 + 34 + 3 * 128)},
      // The short-count field itself must not count towards the last record.
      {"last stop short by one byte", good.substr(0, good.size() - 1)},
      {"last stop short by two bytes", good.substr(0, good.size() - 2)},
      {"negative count", negative},
      {"count beyond the file", too_many},
      {"stop count beyond the file", stop_count},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.name);
    WriteFile(Path(), d.bytes);
    std::vector<Journey> out = TwoJourneys();
    EXPECT_EQ(Read(&out), kJourneysReadError);
    EXPECT_TRUE(out.empty());
  }
  EXPECT_EQ(JourneyReadMessage(kJourneysReadError), "Errore di lettura su disco!");
}

TEST_F(JourneyArchiveTest, DeletingTheLastJourneyRemovesTheArchive) {
  ASSERT_EQ(WriteJourneys(dir_.path(), TwoJourneys(), &env_), kJourneysWritten);
  ASSERT_EQ(WriteJourneys(dir_.path(), {}, &env_), kJourneysWritten);
  EXPECT_FALSE(env_.FileExists(Path()));
  std::vector<std::string> names;
  ASSERT_TRUE(env_.ListDir(dir_.path(), &names));
  EXPECT_TRUE(names.empty());
}

TEST_F(JourneyArchiveTest, FailedRewriteLeavesTheOldArchive) {
  ASSERT_EQ(WriteJourneys(dir_.path(), TwoJourneys(), &env_), kJourneysWritten);
  const std::string before = ReadFile(Path());
  env_.fail_create = [](const std::string&) { return true; };
  std::vector<Journey> one = TwoJourneys();
  one.pop_back();
  EXPECT_EQ(WriteJourneys(dir_.path(), one, &env_), kJourneysWriteError);
  EXPECT_EQ(ReadFile(Path()), before);
  env_.fail_create = nullptr;
  env_.fail_rename = [](const std::string&) { return true; };
  EXPECT_EQ(WriteJourneys(dir_.path(), one, &env_), kJourneysWriteError);
  EXPECT_EQ(ReadFile(Path()), before);
  std::vector<std::string> names;
  ASSERT_TRUE(env_.ListDir(dir_.path(), &names));
  EXPECT_EQ(names, std::vector<std::string>{"path.dat"});
}

TEST_F(JourneyArchiveTest, LargeStopCountUsesTheLongCountForm) {
  std::vector<Journey> j(1);
  j[0].SetName("lungo");
  j[0].stops.assign(0xFFFF, MakeStop(1));
  const std::string bytes = EncodeJourneys(j);
  EXPECT_EQ(DecodeFixed16(bytes.data() + 25 + 32), 0xFFFF);
  EXPECT_EQ(DecodeFixed32(bytes.data() + 25 + 34), 0xFFFFu);
  std::vector<Journey> back;
  ASSERT_EQ(DecodeJourneys(bytes, &back), kJourneysRead);
  EXPECT_EQ(back[0].stops.size(), 0xFFFFu);
}

}  // namespace
}  // namespace tebin
