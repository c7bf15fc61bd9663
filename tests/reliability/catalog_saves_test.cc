// The catalog set (catalogs.dat, element tables, picture list) and element
// descriptions on a disk that fails each operation of their save in turn.
#include <gtest/gtest.h>

#include <algorithm>

#include "catalog/engine/catalog_set.h"
#include "tests/reliability/fault_sweep.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"

namespace tebin::testing {
namespace {

class CatalogSaveFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string* f : {&cat, &tmp, &bak}) Env::Default()->CreateDir(*f);
  }
  // Catalogs c1..c<catalogs>, each with `elements` elements and a described
  // first element, saved through `env`.
  bool Fill(CCatalogSet& set, int catalogs, int elements) {
    if (set.Open(cat, tmp, bak) != kCatalogOk) return false;
    for (int c = 1; c <= catalogs; ++c) {
      uint16_t id = set.FindCatalogByName('c' + std::to_string(c));
      if (id == 0) {
        CatalogRecord r;
        r.Name = 'c' + std::to_string(c);
        if (set.AddCatalog(&r, "") != kCatalogOk) return false;
        id = set.FindCatalogByName(r.Name);
      }
      for (int e = 0; e < elements; ++e) {
        CatalogElement el;
        el.Name = 'e' + std::to_string(e);
        if (set.AddElement(id, &el) != kCatalogOk) return false;
      }
    }
    return set.Save() == kCatalogOk;
  }
  std::vector<std::string> CatalogFiles() {
    std::vector<std::string> names;
    Env::Default()->ListDir(cat, &names);
    std::vector<std::string> files;
    for (const std::string& n : names) files.push_back(cat + n);
    std::sort(files.begin(), files.end());
    return files;
  }
  void Clear() {
    for (const std::string& f : CatalogFiles()) Env::Default()->RemoveFile(f);
  }

  void SweepSet(bool files_independent) {
    auto write_old = [&] {
      Clear();
      CCatalogSet set;
      ASSERT_TRUE(Fill(set, 2, 3));
    };
    auto save = [&](Env* env) {
      CCatalogSet set(env);
      return Fill(set, 3, 4);
    };
    write_old();
    ASSERT_TRUE(save(nullptr));
    ExpectNoFaults(SweepFaults({
        .files = CatalogFiles(),
        .write_old = write_old,
        .save = save,
        .reopen =
            [&] {
              CCatalogSet set;
              return set.Open(cat, tmp, bak) == kCatalogOk;
            },
        .files_independent = files_independent,
    }));
  }

  RecordingHooks hooks;  // the store's Retry/Cancel boxes get Cancel
  TempDir dir;
  std::string cat = dir.File("cat/"), tmp = dir.File("tmp/"), bak = dir.File("bak/");
};

// The set's files are saved one by one, each through a temporary file: after
// a failure each is whole, old or new.
TEST_F(CatalogSaveFaults, EverySetFileIsOldOrNew) { SweepSet(true); }

TEST_F(CatalogSaveFaults, SetIsOldOrNewAsAWhole) { SweepSet(false); }

TEST_F(CatalogSaveFaults, DescriptionIsOldOrNew) {
  {
    CCatalogSet set;
    ASSERT_TRUE(Fill(set, 1, 1));
  }
  auto write_description = [&](Env* env, const std::string& text) {
    CCatalogSet set(env);
    return set.Open(cat, tmp, bak) == kCatalogOk && set.WriteDescription(1, 1, text) == kCatalogOk;
  };
  ASSERT_TRUE(write_description(nullptr, "x"));
  std::vector<std::string> files;
  for (const std::string& f : CatalogFiles()) {
    if (f.ends_with(".des")) files.push_back(f);
  }
  ASSERT_EQ(files.size(), 1u);
  ExpectNoFaults(SweepFaults({
      .files = files,
      .write_old = [&] { ASSERT_TRUE(write_description(nullptr, "old text")); },
      .save = [&](Env* env) { return write_description(env, std::string(3000, 'n')); },
  }));
}

}  // namespace
}  // namespace tebin::testing
