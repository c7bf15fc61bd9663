// The file codecs of the network folder: db.dat, hyplinks.dat,
// townstre.dat and mega.ndx.
#include <gtest/gtest.h>

#include "netdb/db/db_data.h"
#include "netdb/db/derived_files.h"
#include "netdb/db/hyperlink_file.h"
#include "netdb/db/result_codes.h"
#include "tebin/core/coding.h"

namespace tebin {
namespace {

DBData SampleHeader() {
  DBData h;
  h.MinorVersion = 2;
  h.MajorVersion = 3;
  h.ID = 0x1234;
  h.Nome = "RM";
  h.Commento = "Roma e provincia";
  h.Mese = 4;
  h.Anno = 98;
  h.Scala = 0;
  h.Eseguibile = 9;
  h.X1 = -100;
  h.Y1 = 2000;
  h.X2 = 3000;
  h.Y2 = -400;
  h.Larghezza = 500;
  h.Altezza = 600;
  h.TimeMul = 2;
  for (int k = 0; k < kNetKinds; ++k) {
    h.LastID[k] = 100 + k;
    h.TotDel[k] = k;
  }
  for (int l = 0; l < 14; ++l) h.LevelLastSeg[l] = 1000 * l;
  h.StandardZoneName = "Roma";
  h.StandardZoneType = 2;
  h.Aggiornamento = 3;
  h.Compattato = 1;
  h.TotalLength = 0xCAFEBABE;
  return h;
}

TEST(DBDataCodec, RoundTripsEveryField) {
  DBData h = SampleHeader();
  DBData back;
  ASSERT_EQ(DecodeDBData(EncodeDBData(h), &back), DBERR_OK);
  EXPECT_EQ(back, h);
}

TEST(DBDataCodec, WritesTagsInOrderWithTheirWidths) {
  std::string bytes = EncodeDBData(SampleHeader());
  // minor, major, then tag 0 (u16) with the u16 id.
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 2);
  EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 3);
  EXPECT_EQ(DecodeFixed16(bytes.data() + 2), 0);
  EXPECT_EQ(DecodeFixed16(bytes.data() + 4), 0x1234);
  // tag 1: u16 length 2 and "RM".
  EXPECT_EQ(DecodeFixed16(bytes.data() + 6), 1);
  EXPECT_EQ(DecodeFixed16(bytes.data() + 8), 2);
  EXPECT_EQ(bytes.substr(10, 2), "RM");
  // Sizes: 2 + 40 tags x 2 + values. Texts 2+2, 2+16, 2+4; bytes 3..6 and
  // 36..38: 7; i32 x4 16; u32 x2 8; u16 2; LastID/TotDel 6x4x2 + 4x2x2 = 64;
  // LevelLastSeg 56; tag 39 4.
  EXPECT_EQ(bytes.size(), 2u + 80 + 2 + 4 + 18 + 6 + 7 + 16 + 8 + 2 + 64 + 56 + 4);
}

TEST(DBDataCodec, HandlesOddTagsAndDamage) {
  struct Case {
    const char* name;
    std::string bytes;
    int code;
  };
  std::string tag40_then_scala;
  PutFixed8(&tag40_then_scala, 0);
  PutFixed8(&tag40_then_scala, 3);
  PutFixed16(&tag40_then_scala, 40);
  PutFixed16(&tag40_then_scala, 5);
  PutFixed8(&tag40_then_scala, 2);
  std::string old = EncodeDBData(SampleHeader());
  old[1] = 2;
  std::string cut = EncodeDBData(SampleHeader());
  cut.resize(cut.size() - 2);
  std::string long_text;
  PutFixed8(&long_text, 0);
  PutFixed8(&long_text, 3);
  PutFixed16(&long_text, 1);
  PutFixed16(&long_text, 500);
  long_text += "short";
  const Case cases[] = {
      {"tag 40 carries no value", tag40_then_scala, DBERR_OK},
      {"major version 2", old, DBERR_OLD_VERSION},
      {"value cut short", cut, DBERR_READ},
      {"text longer than the file", long_text, DBERR_READ},
      {"empty file", std::string(), DBERR_READ},
  };
  for (const Case& c : cases) {
    DBData h;
    EXPECT_EQ(DecodeDBData(c.bytes, &h), c.code) << c.name;
  }
  DBData h;
  ASSERT_EQ(DecodeDBData(tag40_then_scala, &h), DBERR_OK);
  EXPECT_EQ(h.Scala, 2);
  EXPECT_EQ(h.MinorVersion, 0);
  EXPECT_TRUE(h.StandardZoneName.empty());
}

TEST(DBDataCodec, GridShapeRefusesZeroSizesAndTooManyCells) {
  DBData h = SampleHeader();
  uint32_t c, r, n;
  ASSERT_TRUE(ComputeGridShape(h, &c, &r, &n));
  EXPECT_EQ(c, 7u);  // ceil(3100 / 500)
  EXPECT_EQ(r, 4u);  // ceil(2400 / 600)
  EXPECT_EQ(n, 28u);
  h.Larghezza = 0;
  EXPECT_FALSE(ComputeGridShape(h, &c, &r, &n));
  h = SampleHeader();
  h.Altezza = 0;
  EXPECT_FALSE(ComputeGridShape(h, &c, &r, &n));
  h = SampleHeader();
  h.Larghezza = h.Altezza = 1;  // 3100 x 2400 cells
  EXPECT_FALSE(ComputeGridShape(h, &c, &r, &n));
  h = SampleHeader();
  h.X2 = h.X1 - 1;
  EXPECT_FALSE(ComputeGridShape(h, &c, &r, &n));
}

TEST(DBDataCodec, HeaderTextListsTheFields) {
  std::string text = DBDataText(SampleHeader());
  EXPECT_EQ(text.rfind("DBData\n\nVersione:  3.2\n", 0), 0u);
  EXPECT_NE(text.find("ID:  4660, Nome:  RM, Commento:  Roma e provincia\n"), std::string::npos);
  EXPECT_NE(text.find("Province - LastID:  106, TotDel:  6\n"), std::string::npos);
  EXPECT_NE(text.find("Zona Standard:  Roma - 2\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 33), "Aggiornamento:  3, Compattato:  1");
}

TEST(HyperLinkFile, ParsesTheDocumentedLine) {
  std::vector<HyperLink> links;
  DecodeHyperLinks("12,100,200,5,13,300,400,9\r\n", &links);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].first, (HyperLinkEnd{12, 100, 200, 5}));
  EXPECT_EQ(links[0].second, (HyperLinkEnd{13, 300, 400, 9}));
}

TEST(HyperLinkFile, WritesCrLfLinesAndReadsThemBack) {
  std::vector<HyperLink> links = {{{1, -5, 6, 4000000000u}, {2, 2147483647, -2147483647 - 1, 0}}};
  std::string text = EncodeHyperLinks(links);
  EXPECT_EQ(text, "1,-5,6,4000000000,2,2147483647,-2147483648,0\r\n");
  std::vector<HyperLink> back;
  DecodeHyperLinks(text, &back);
  EXPECT_EQ(back, links);
}

TEST(HyperLinkFile, SkipsLinesThatDoNotFitTheirTypes) {
  const char* text =
      "70000,1,2,3,4,5,6,7\n"            // network id beyond 16 bits
      "1,2147483648,2,3,4,5,6,7\n"       // longitude beyond 32 bits
      "1,2,3,-1,4,5,6,7\n"               // negative node id
      "1,2,3,4,5,6,7\n"                  // seven numbers
      "1,2,3,4,5,6,7,8,9\n"              // nine numbers
      "1,2,3,x,5,6,7,8\n"                // not a number
      "\n"
      "1, 2 ,3,4,5,6,7,8";               // spaces and no line end: fine
  std::vector<HyperLink> links;
  size_t skipped = 0;
  DecodeHyperLinks(text, &links, &skipped);
  EXPECT_EQ(skipped, 6u);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].second.node_id, 8u);
}

TEST(DerivedFiles, LargeCountsUseTheLongForm) {
  std::vector<MegaEntry> entries(70000, MegaEntry{0xFF000014u, 0xFFFC0001u, 0xFFC00002u});
  std::string bytes = EncodeMegaIndex(entries);
  ASSERT_EQ(bytes.size(), 6u + 70000 * 12);
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xFF);
  EXPECT_EQ(DecodeFixed32(bytes.data() + 2), 70000u);
  // Unused high bits are written as 0.
  EXPECT_EQ(DecodeFixed32(bytes.data() + 6), 0x14u);
  EXPECT_EQ(DecodeFixed32(bytes.data() + 10), 1u);
  EXPECT_EQ(DecodeFixed32(bytes.data() + 14), 2u);
  std::vector<MegaEntry> back;
  ASSERT_TRUE(DecodeMegaIndex(bytes, &back));
  ASSERT_EQ(back.size(), 70000u);
  EXPECT_EQ(back[0], (MegaEntry{0x14, 1, 2}));
}

TEST(DerivedFiles, CountsThatDisagreeWithTheBytesAreRefused) {
  std::string streets = EncodeTownStreets({1, 2, 3});
  std::vector<uint32_t> ids;
  ASSERT_TRUE(DecodeTownStreets(streets, &ids));
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_FALSE(DecodeTownStreets(streets.substr(0, streets.size() - 1), &ids));
  EXPECT_TRUE(ids.empty());
  EXPECT_FALSE(DecodeTownStreets(streets + "x", &ids));
  std::string huge;
  PutFixed16(&huge, 0xFFFF);
  PutFixed32(&huge, 0x40000000);
  std::vector<MegaEntry> mega;
  EXPECT_FALSE(DecodeMegaIndex(huge, &mega));
}

}  // namespace
}  // namespace tebin
