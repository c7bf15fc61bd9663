// The catalog export's format file and its exported lines on a disk that
// fails each operation of their write in turn.
#include <gtest/gtest.h>

#include "catalog/engine/catalog_export.h"
#include "catalog/engine/catalog_set.h"
#include "tests/reliability/fault_sweep.h"
#include "tests/support/temp_dir.h"

namespace tebin::testing {
namespace {

ExportFormat Format(char separator, std::initializer_list<uint8_t> codes) {
  ExportFormat f;
  f.separator = separator;
  for (uint8_t c : codes) {
    f.codes[f.count] = c;
    f.numbers[f.count] = static_cast<uint16_t>(f.count + 1);
    ++f.count;
  }
  return f;
}

TEST(CatalogExportSaveFaults, FormatFileIsOldOrNew) {
  TempDir dir;
  const std::string path = dir.File("catexfmt.dat");
  ExpectNoFaults(SweepFaults({
      .files = {path},
      .write_old = [&] { ASSERT_TRUE(SaveExportFormat(nullptr, path, Format(';', {1}))); },
      .save = [&](Env* env) { return SaveExportFormat(env, path, Format('|', {0, 1, 27, 28})); },
      .reopen =
          [&] {
            ExportFormat back;
            return LoadExportFormat(nullptr, path, &back);
          },
  }));
}

TEST(CatalogExportSaveFaults, ExportedLinesAreOldOrNew) {
  TempDir dir;
  const std::string cat = dir.File("cat/"), tmp = dir.File("tmp/"), bak = dir.File("bak/");
  for (const std::string& f : {cat, tmp, bak}) ASSERT_TRUE(Env::Default()->CreateDir(f));
  CCatalogSet set;
  ASSERT_EQ(set.Open(cat, tmp, bak), kCatalogOk);
  CatalogRecord r;
  r.Name = "Bar";
  ASSERT_EQ(set.AddCatalog(&r, ""), kCatalogOk);
  for (const char* name : {"Uno", "Due"}) {
    CatalogElement e;
    e.Name = name;
    ASSERT_EQ(set.AddElement(1, &e), kCatalogOk);
  }
  CElementConditionList conditions;
  conditions.Add(ElementCondition{1, kAttrName, 3, "Tre"});
  ElementMatchContext context;
  context.set = &set;
  const std::string out = dir.File("out.txt");
  ExpectNoFaults(SweepFaults({
      .files = {out},
      .write_old = [&] { WriteFile(out, "old;line\r\n"); },
      .save =
          [&](Env* env) {
            uint32_t exported = 0;
            return ExportCatalogs(set, conditions, Format(';', {0, 1}), out, "/img/", context, &exported, env) ==
                       kExportOk &&
                   exported == 2;
          },
  }));
}

}  // namespace
}  // namespace tebin::testing
