// The Monaco sample catalogs made from monaco-pois.csv: every point of
// interest lands in the catalog of its group with its fields, and the
// catalogs read back as the program reads them.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "tests/support/build_paths.h"
#include "tests/catalog/catalog_test_util.h"
#include "catalog/engine/catalog_export.h"
#include "catalog/engine/catalog_set.h"
#include "catalog/engine/element_match.h"
#include "foundation/geo/angle_text.h"
#include "tools/make_sample_catalogs/sample_pois.h"

namespace tebin::testing {
namespace {

// Builds the sample catalogs from the CSV in a temporary folder before each fixture test, opens
// them as a catalog set and compares what the engine finds with what the rows say. The expected
// numbers come from a separate count over the raw lines or from predicates run on the parsed rows.
// The setup must read the rows, build, then open, since each step uses what the one before
// produced. The last two tests need no catalogs and check the row conversion and the CSV splitter
// on literal input.
const std::string kPois = TEBIN_SOURCE_DIR + "/tools/make_sample_catalogs/monaco-pois.csv";

// Categories of the file counted by their first text before the first
// ':' and whole, straight from the lines (no code of the tool).
std::map<std::string, size_t> CategoryCounts() {
  std::ifstream in(kPois, std::ios::binary);
  std::string line;
  std::getline(in, line);  // header
  std::map<std::string, size_t> counts;
  while (std::getline(in, line)) {
    // Without this a blank line would find no comma and be counted under an empty category.
    if (line.empty()) continue;
    // The category is the text between the first two commas: in "7,shop:books,..." a is 1 and b is
    // 12, so 10 characters are taken from position 2. This holds as long as neither of the first
    // two fields contains a quoted comma.
    const size_t a = line.find(',');
    const size_t b = line.find(',', a + 1);
    ++counts[line.substr(a + 1, b - a - 1)];
  }
  return counts;
}

class SampleCatalogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure here ends the setup and GoogleTest then skips the test body, so no test runs
    // on half-built catalogs.
    ASSERT_TRUE(ReadPoiFile(kPois, &rows, &error)) << error;
    ASSERT_TRUE(BuildSampleCatalogs(rows, f.cat, f.dir.path() + "img/", f.dir.path() + "work/", &counts, &error))
        << error;
    set.SetProfilePath(f.profile);
    ASSERT_EQ(set.Open(f.cat, f.tmp, f.bak), kCatalogOk);
  }
  // Uses EXPECT because ASSERT cannot return from a function that yields a value.
  size_t LiveElements(uint16_t id) {
    CCatalogTable* t = nullptr;
    EXPECT_EQ(set.OpenTable(id, &t), kCatalogOk);
    size_t n = 0;
    // Ids start at 1 and MaxElementId is an upper bound, not a count, so each id is asked whether
    // it exists.
    for (uint32_t e = 1; e <= set.Record(id)->MaxElementId; ++e) n += t->Exists(e) != 0;
    return n;
  }

  CatalogFolders f;
  std::vector<PoiRow> rows;
  std::vector<size_t> counts;
  CCatalogSet set;
};

TEST_F(SampleCatalogsTest, EveryCatalogHoldsTheRowsOfItsCategories) {
  const std::map<std::string, size_t> by_category = CategoryCounts();
  size_t file_rows = 0;
  for (const auto& [category, n] : by_category) file_rows += n;
  EXPECT_EQ(rows.size(), file_rows);
  EXPECT_EQ(rows.size(), 178u);

  // Expected per catalog from the file's categories and the group table.
  std::map<std::string, size_t> expected;
  for (const auto& [category, n] : by_category) {
    const int g = PoiGroupOf(category);
    // A negative group index means no catalog takes the category; stopping here keeps the next
    // line from indexing with it.
    ASSERT_GE(g, 0) << category << " belongs to no catalog";
    // Several categories can share one catalog, so their counts add up: the restaurant and bar
    // catalog gets 34 + 13 + 3 = 50.
    expected[PoiGroups()[g].catalog_name] += n;
  }
  EXPECT_EQ(expected["Ristoranti e bar"], 34u + 13u + 3u);
  EXPECT_EQ(expected["Parcheggi"], 33u);
  EXPECT_EQ(expected["Negozi"], 22u);
  for (const PoiGroup& g : PoiGroups()) {
    const uint16_t id = set.FindCatalogByName(g.catalog_name);
    ASSERT_NE(id, 0) << g.catalog_name;
    EXPECT_EQ(LiveElements(id), expected[g.catalog_name]) << g.catalog_name;
    EXPECT_FALSE(set.Record(id)->Box.IsEmpty());
    EXPECT_EQ(set.GetPictureName(set.Record(id)->Icon), g.icon_file);
    EXPECT_TRUE(FileExists(f.dir.path() + "img/" + g.icon_file));
  }
}

TEST_F(SampleCatalogsTest, ElementsKeepTheRowsFields) {
  // Row 3: amenity:bank, BNP-Paribas Monaco La Condamine, Boulevard Albert 1er 5b.
  const uint16_t banks = set.FindCatalogByName("Banche");
  CCatalogTable* t = nullptr;
  ASSERT_EQ(set.OpenTable(banks, &t), kCatalogOk);
  CatalogElement e;
  t->ReadElement(3, &e);
  EXPECT_EQ(e.Name, "BNP-Paribas Monaco La Condamine");
  EXPECT_EQ(e.Lon, 26717358);
  EXPECT_EQ(e.Lat, 157440379);
  EXPECT_EQ(e.Street, "Boulevard Albert 1er");
  // The house number is a plain number, so the letter of "5b" is not kept in it.
  EXPECT_EQ(e.HouseNumber, 5);
  EXPECT_EQ(e.ZoneName, "Monaco");
}

// Conditions of one catalog are joined by AND and compare texts by bytes and
// numbers as numbers: each case must accept exactly the rows of the file
// that its predicate names.
TEST_F(SampleCatalogsTest, ConditionsSelectExactlyTheRowsTheFileSays) {
  struct Case {
    const char* catalog;
    std::vector<ElementCondition> conditions;  // catalog id filled in below
    std::function<bool(const PoiRow&)> wanted;
  };
  // The third value of a condition is the operator; the predicates show 0 as equal, 1 as less, 2
  // as greater, 4 as at most and 5 as at least. A prefix is asked for as a range: names from
  // "Parking" up to but not including "Parkinh" are those that start with "Parking".
  const std::vector<Case> cases = {
      {"Banche",
       {{0, kAttrName, 5, "B"}, {0, kAttrName, 1, "C"}},
       [](const PoiRow& r) { return r.name >= "B" && r.name < "C"; }},
      {"Ristoranti e bar", {{0, kAttrCategory, 0, "2"}}, [](const PoiRow& r) { return r.category == "amenity:cafe"; }},
      {"Ristoranti e bar", {{0, kAttrPhonePrefix, 0, "377"}, {0, kAttrCategory, 0, "3"}},
       [](const PoiRow& r) { return r.phone.rfind("+377", 0) == 0 && r.category == "amenity:bar"; }},
      {"Alberghi", {{0, kAttrLatitude, 2, "157450000"}}, [](const PoiRow& r) { return r.lat > 157450000; }},
      {"Parcheggi",
       {{0, kAttrName, 5, "Parking"}, {0, kAttrName, 1, "Parkinh"}, {0, kAttrLongitude, 4, "26730000"}},
       [](const PoiRow& r) { return r.name.rfind("Parking", 0) == 0 && r.lon <= 26730000; }},
      {"Negozi", {{0, kAttrName, 3, ""}}, [](const PoiRow&) { return true; }},  // an empty value tests nothing
  };
  const ElementMatchContext context{&set, nullptr, nullptr};
  for (const Case& k : cases) {
    const uint16_t id = set.FindCatalogByName(k.catalog);
    CElementConditionList list;
    for (ElementCondition c : k.conditions) {
      // The table above is built before the id is known, so each condition is copied and given the
      // real catalog id.
      c.catalog_id = id;
      list.Add(c);
    }
    size_t expected = 0;
    for (const PoiRow& r : rows)
      if (PoiGroups()[PoiGroupOf(r.category)].catalog_name == std::string(k.catalog) && k.wanted(r)) ++expected;
    CCatalogTable* t = nullptr;
    ASSERT_EQ(set.OpenTable(id, &t), kCatalogOk);
    size_t accepted = 0;
    for (uint32_t e = 1; e <= set.Record(id)->MaxElementId; ++e) {
      CatalogElement element;
      t->ReadElement(e, &element);
      accepted += ElementFieldText(element, id, list, context);
    }
    EXPECT_EQ(accepted, expected) << k.catalog;
    // Guards against a case that passes only because both counts are zero.
    EXPECT_GT(expected, 0u) << k.catalog << ": the case selects nothing";
  }
}

// The hotels exported as "name;longitude;latitude;telephone" read back as
// the file's rows.
TEST_F(SampleCatalogsTest, ExportedHotelsReadBackAsTheFilesRows) {
  const uint16_t hotels = set.FindCatalogByName("Alberghi");
  CElementConditionList list;
  // A condition with an empty value rejects nothing, so this one line selects the whole hotel
  // catalog.
  list.Add(ElementCondition{hotels, 0, 0, ""});
  ExportFormat format;
  format.separator = ';';
  // The codes are written in column order: name, longitude, latitude, telephone. The same step
  // leaves count at 4.
  for (uint8_t code : {1, 27, 28, 9}) format.codes[format.count++] = code;
  const std::string out = f.dir.path() + "alberghi.txt";
  uint32_t exported = 0;
  ASSERT_EQ(ExportCatalogs(set, list, format, out, "", ElementMatchContext{&set, nullptr, nullptr}, &exported),
            kExportOk);
  // A multiset ignores the order of the lines but still notices a row that is missing or written
  // twice.
  std::multiset<std::string> expected;
  for (const PoiRow& r : rows) {
    if (r.category != "tourism:hotel") continue;
    // The telephone goes through ElementOfPoi because the export holds the stored form, without
    // prefix and spaces, not the text of the file.
    expected.insert(r.name + "|" + std::to_string(r.lon) + "|" + std::to_string(r.lat) + "|" +
                    ElementOfPoi(r).Phone);
  }
  EXPECT_EQ(exported, expected.size());
  std::string text;
  ASSERT_TRUE(Env::Default()->ReadFileToString(out, &text));
  std::multiset<std::string> got;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r') << "lines end with CR LF";
    // getline has removed only the LF, so the CR would otherwise stick to the telephone.
    line.pop_back();
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string part; std::getline(fields, part, ';');) f.push_back(part);
    // getline gives no last piece after a closing separator: "A;1;2;" splits into three, so a
    // hotel without telephone needs its empty fourth field added.
    if (line.back() == ';') f.emplace_back();
    ASSERT_EQ(f.size(), 4u) << line;
    got.insert(f[0] + "|" + std::to_string(ParseCoord(f[1])) + "|" + std::to_string(ParseCoord(f[2])) + "|" + f[3]);
  }
  EXPECT_EQ(got, expected);
}

TEST(SamplePois, PhonesAndHoursSplitIntoTheirFields) {
  PoiRow r;
  r.category = "amenity:pharmacy";
  r.name = "Pharmacie";
  r.phone = "+377 93 15 48 52";
  r.opening_hours = "Mo-Fr 08:30-12:30,14:00-19:30; Sa 09:00-12:00";
  r.house_number = "12bis";
  const CatalogElement e = ElementOfPoi(r);
  EXPECT_EQ(e.PhonePrefix, 377);
  EXPECT_EQ(e.Phone, "93154852");
  EXPECT_EQ(e.HouseNumber, 12);
  // Two opening intervals fit, as four hour and minute pairs; the Saturday part after the
  // semicolon does not enter them.
  const std::array<uint8_t, 8> hours{8, 30, 12, 30, 14, 0, 19, 30};
  EXPECT_EQ(e.Hours, hours);
  // The opening text is cut at 50 characters; this one has 45 and is kept whole.
  EXPECT_EQ(e.Param1, r.opening_hours.substr(0, 50));
}

TEST(SamplePois, QuotedFieldsKeepTheirCommas) {
  // A doubled quote inside a quoted field stands for one quote. The five commas after "2" open
  // five more fields, which makes ten, and the CR at the end must not remain in the last one.
  const std::vector<std::string> f = SplitCsvLine("7,shop:books,\"Books, \"\"Maps\"\" & more\",1,2,,,,,\r");
  ASSERT_EQ(f.size(), 10u);
  EXPECT_EQ(f[2], "Books, \"Maps\" & more");
  EXPECT_EQ(f[9], "");
}

}  // namespace
}  // namespace tebin::testing
