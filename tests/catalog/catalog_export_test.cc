#include "catalog/engine/catalog_export.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/catalog/catalog_test_util.h"
#include "catalog/engine/catalog_set.h"
#include "foundation/geo/angle_text.h"

namespace tebin::testing {
namespace {

ExportFormat Format(char sep, std::initializer_list<uint8_t> codes) {
  ExportFormat f;
  f.separator = sep;
  for (uint8_t c : codes) {
    f.codes[f.count] = c;
    f.numbers[f.count] = static_cast<uint16_t>(f.count + 1);
    ++f.count;
  }
  return f;
}

TEST(ExportFormatFile, BytesAndValidation) {
  const ExportFormat f = Format(';', {1, 27, 28});
  const std::string b = f.Encode();
  ASSERT_EQ(b.size(), 302u);
  EXPECT_EQ(b.substr(0, 5), ";" + Hex("03 011b1c"));
  EXPECT_EQ(b.substr(5, 97), std::string(97, '\0'));
  EXPECT_EQ(b.substr(102, 6), Hex("0100 0200 0300"));
  EXPECT_EQ(b.substr(108), std::string(194, '\0'));
  ExportFormat back;
  ASSERT_TRUE(back.Decode(b, true));
  EXPECT_EQ(back, f);

  std::string zero_count = b, over = b, bad_code = b;
  zero_count[1] = 0;
  over[1] = 101;
  bad_code[3] = 31;
  EXPECT_FALSE(back.Decode(zero_count, true));
  EXPECT_TRUE(back.Decode(zero_count, false));
  EXPECT_FALSE(back.Decode(over, false));
  EXPECT_FALSE(back.Decode(bad_code, true));
  EXPECT_TRUE(back.Decode(bad_code, false));
  EXPECT_FALSE(back.Decode(b.substr(0, 301), false));

  CatalogFolders d;
  const std::string path = d.dir.File("catexfmt.dat");
  ExportFormat loaded;
  EXPECT_FALSE(LoadExportFormat(nullptr, path, &loaded));
  ASSERT_TRUE(SaveExportFormat(nullptr, path, f));
  EXPECT_EQ(ReadFile(path), b);
  ASSERT_TRUE(LoadExportFormat(nullptr, path, &loaded));
  EXPECT_EQ(loaded, f);
  ASSERT_TRUE(ReadExportFormatFile(nullptr, path, &loaded));
  WriteFile(path, bad_code);
  EXPECT_FALSE(ReadExportFormatFile(nullptr, path, &loaded));
  EXPECT_EQ(loaded, f);  // unchanged
  WriteFile(path, over);
  EXPECT_FALSE(LoadExportFormat(nullptr, path, &loaded));
  EXPECT_EQ(loaded.count, 0);
  EXPECT_EQ(SeparatorFromText(""), ' ');
  EXPECT_EQ(SeparatorFromText(";x"), ';');

  // The editor's Salva naming a FIFO: refused, the FIFO stays.
  const std::string fifo = d.dir.File("formato.dat");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  EXPECT_FALSE(WriteExportFormatFile(nullptr, fifo, f));
  struct stat st {};
  EXPECT_TRUE(::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
}

TEST(ExportLine, FieldTexts) {
  CatalogElement e;
  e.Id = 41;
  e.Name = "Hotel Roma";
  e.Lon = ParseAngle("7.30.00.000");
  e.Lat = ParseAngle("45.04.00.000");
  EXPECT_EQ(ExportElementLine(Format(';', {1, 27, 28}), e, {}), "Hotel Roma;07.30.00.000;45.04.00.000");
  e.Street = "Roma,V.le,x";
  e.Param3 = 2.5;
  e.Price = 4000000000u;
  e.HouseNumber = 65535;
  e.ZoneKind = 2;
  e.Hours = {1, 2, 3, 4, 5, 6, 7, 8};
  e.PhonePrefix = 2;
  e.Category = 200;
  ExportLineData data{"Alberghi", "desc", "/img/a.bmp"};
  EXPECT_EQ(ExportElementLine(Format('|', {0, 2, 3, 4, 5, 11, 12, 13, 24, 25, 26, 29, 30}), e, data),
            "Alberghi|Roma|V.le|65535|2|4000000000|200|desc|2.500000|0.000000|41|/img/a.bmp|2");
  EXPECT_EQ(ExportElementLine(Format(',', {14, 15, 16, 17, 18, 19, 20, 21, 99}), e, data), "1,2,3,4,5,6,7,8,");
  EXPECT_EQ(ExportElementLine(Format(',', {13}), e, {}), "");
}

TEST(ExportCatalogs, WritesSelectedElementsAsCrlfLines) {
  CatalogFolders f;
  CCatalogSet set;
  ASSERT_EQ(set.Open(f.cat, f.tmp, f.bak), kCatalogOk);
  const ExportFormat format = Format(';', {0, 1, 13, 29});
  uint32_t n = 99;
  const std::string out = f.dir.File("out.txt");
  ElementMatchContext ctx;
  ctx.set = &set;
  EXPECT_EQ(ExportCatalogs(set, {}, format, out, "/img/", ctx, &n), kExportNoCatalogs);
  CatalogRecord r;
  r.Name = "Bar";
  ASSERT_EQ(set.AddCatalog(&r, ""), kCatalogOk);
  r.Name = "Caff\xE8";
  r.Parent = 1;
  ASSERT_EQ(set.AddCatalog(&r, ""), kCatalogOk);
  uint32_t icon = 0;
  ASSERT_EQ(set.AddPictureName("cup.bmp", &icon), kCatalogOk);
  auto add = [&](uint16_t cat, const std::string& name) {
    CatalogElement e;
    e.Name = name;
    e.Icon = icon;
    EXPECT_EQ(set.AddElement(cat, &e), kCatalogOk);
    return e.Id;
  };
  add(1, "Uno");
  const uint32_t two = add(2, "Due; due");
  add(2, "Tre");
  ASSERT_EQ(set.WriteDescription(2, two, "riga\r\nnuova"), kCatalogOk);
  CCatalogTable* t = nullptr;
  ASSERT_EQ(set.OpenTable(2, &t), kCatalogOk);
  ASSERT_EQ(t->SetHasDescription(two, 1), 0);

  CElementConditionList list;
  list.Add(ElementCondition{1, kAttrName, 3, "Tre"});
  ASSERT_EQ(ExportCatalogs(set, list, format, out, "/img/", ctx, &n), kExportOk);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(ReadFile(out),
            "Bar;Uno;;/img/cup.bmp\r\n"
            "Caff\xE8;Due; due;riga\r\nnuova;/img/cup.bmp\r\n");

  list.at(0).value = "nothing";
  list.at(0).comparison = 0;
  ASSERT_EQ(ExportCatalogs(set, list, format, out, "/img/", ctx, &n), kExportOk);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(ReadFile(out), "");

  EXPECT_EQ(ExportCatalogs(set, list, format, f.dir.File("no/such/dir/out.txt"), "/img/", ctx, &n),
            kExportWriteError);
  CCatalogSet closed;
  EXPECT_EQ(ExportCatalogs(closed, list, format, out, "/img/", ctx, &n), kExportSetNotOpened);
}

}  // namespace
}  // namespace tebin::testing
