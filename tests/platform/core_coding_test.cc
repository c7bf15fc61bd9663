#include <gtest/gtest.h>

#include "tebin/core/archive.h"
#include "tebin/core/coding.h"

namespace tebin {
namespace {

TEST(Coding, WritesLittleEndianBytes) {
  std::string s;
  PutFixed16(&s, 0x1234);
  PutFixed32(&s, 0xA1B2C3D4u);
  PutInt32(&s, -2);
  EXPECT_EQ(s, std::string("\x34\x12\xD4\xC3\xB2\xA1\xFE\xFF\xFF\xFF", 10));
}

TEST(Coding, ReaderFailsAtTheEndAndStaysFailed) {
  std::string s;
  PutFixed32(&s, 7);
  PutFixed8(&s, 1);
  ByteReader in(s);
  uint32_t v = 0;
  uint16_t w = 0;
  uint8_t b = 0;
  EXPECT_TRUE(in.ReadU32(&v));
  EXPECT_EQ(v, 7u);
  EXPECT_FALSE(in.ReadU16(&w));
  EXPECT_FALSE(in.ReadU8(&b));  // stays failed although one byte is left
  EXPECT_FALSE(in.ok());
}

TEST(Archive, CountsAndStringsRoundTripAcrossTheirEscapes) {
  ArchiveWriter out;
  out.WriteCount(5);
  out.WriteCount(70000);
  out.WriteString("abc");
  out.WriteString(std::string(300, 'x'));
  EXPECT_EQ(out.data().substr(0, 8), std::string("\x05\x00\xFF\xFF\x70\x11\x01\x00", 8));

  ArchiveReader in(out.data());
  uint32_t a, b;
  std::string s1, s2;
  ASSERT_TRUE(in.ReadCount(&a) && in.ReadCount(&b) && in.ReadString(&s1) && in.ReadString(&s2));
  EXPECT_EQ(a, 5u);
  EXPECT_EQ(b, 70000u);
  EXPECT_EQ(s1, "abc");
  EXPECT_EQ(s2, std::string(300, 'x'));
}

TEST(Archive, DamagedDataFailsCleanly) {
  ArchiveWriter out;
  out.WriteString("hello");
  std::string cut = out.data().substr(0, 4);  // length says 5, 3 bytes follow
  ArchiveReader in(cut);
  std::string s;
  EXPECT_FALSE(in.ReadString(&s));

  ArchiveWriter big;
  big.WriteCount(1000);
  ArchiveReader bounded(big.data());
  uint32_t n;
  EXPECT_FALSE(bounded.ReadCount(&n, 100));
}

}  // namespace
}  // namespace tebin
