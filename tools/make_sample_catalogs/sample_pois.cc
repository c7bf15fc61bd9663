#include "tools/make_sample_catalogs/sample_pois.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "catalog/engine/catalog_record.h"
#include "catalog/engine/catalog_set.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"

namespace fs = std::filesystem;

namespace tebin {
namespace {

constexpr size_t kPoiFields = 10;
constexpr int kIconSize = 20;

bool ParseInt32(const std::string& text, int32_t* out) {
  if (text.empty()) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    v = v * 10 + (text[i] - '0');
    if (v > INT32_MAX) return false;
  }
  *out = static_cast<int32_t>(text[0] == '-' ? -v : v);
  return true;
}

std::string Cut(const std::string& text, size_t limit) { return text.substr(0, std::min(text.size(), limit)); }

// "+377 93 15 48 52" -> prefix 377, number "93154852".
void SplitPhone(const std::string& phone, uint16_t* prefix, std::string* number) {
  std::string digits;
  for (char c : phone)
    if (std::isdigit(static_cast<unsigned char>(c))) digits.push_back(c);
  if (!phone.empty() && phone[0] == '+' && digits.rfind("377", 0) == 0) {
    *prefix = 377;
    digits.erase(0, 3);
  }
  *number = Cut(digits, 11);
}

// The first two "HH:MM-HH:MM" periods of an opening-hours text.
void ParseHours(const std::string& text, std::array<uint8_t, 8>* hours) {
  size_t period = 0;
  for (size_t i = 0; i + 11 <= text.size() && period < 2; ++i) {
    const char* p = text.data() + i;
    auto two = [](const char* q) { return std::isdigit(static_cast<unsigned char>(q[0])) &&
                                          std::isdigit(static_cast<unsigned char>(q[1])); };
    if (!(two(p) && p[2] == ':' && two(p + 3) && p[5] == '-' && two(p + 6) && p[8] == ':' && two(p + 9))) continue;
    const int v[4] = {(p[0] - '0') * 10 + p[1] - '0', (p[3] - '0') * 10 + p[4] - '0',
                      (p[6] - '0') * 10 + p[7] - '0', (p[9] - '0') * 10 + p[10] - '0'};
    if (v[0] > 23 || v[2] > 24 || v[1] > 59 || v[3] > 59) continue;
    for (int k = 0; k < 4; ++k) (*hours)[period * 4 + k] = static_cast<uint8_t>(k == 2 && v[k] == 24 ? 0 : v[k]);
    ++period;
    i += 10;
  }
}

// A 20 x 20 24-bit bottom-up BMP: a disc of `colour` with a dark rim on
// magenta, the colour the map leaves transparent.
std::string IconBitmap(const std::array<uint8_t, 3>& colour) {
  const uint32_t row = kIconSize * 3;  // 60, a multiple of 4
  const uint32_t pixels = row * kIconSize;
  std::string out = "BM";
  PutFixed32(&out, 14 + 40 + pixels);
  PutFixed32(&out, 0);
  PutFixed32(&out, 14 + 40);
  PutFixed32(&out, 40);
  PutFixed32(&out, kIconSize);
  PutFixed32(&out, kIconSize);
  PutFixed16(&out, 1);
  PutFixed16(&out, 24);
  for (int i = 0; i < 6; ++i) PutFixed32(&out, 0);
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      const double dx = x - 9.5, dy = y - 9.5;
      const double d = dx * dx + dy * dy;
      std::array<uint8_t, 3> rgb = {255, 0, 255};
      if (d <= 7.5 * 7.5) rgb = colour;
      else if (d <= 9.5 * 9.5) rgb = {40, 40, 40};
      out.push_back(static_cast<char>(rgb[2]));
      out.push_back(static_cast<char>(rgb[1]));
      out.push_back(static_cast<char>(rgb[0]));
    }
  }
  return out;
}

bool Matches(const char* category_or_prefix, const std::string& category) {
  const std::string c = category_or_prefix;
  if (!c.empty() && c.back() == ':') return category.rfind(c, 0) == 0;
  return category == c;
}

// Files of an earlier run: the catalog file, the picture list, the tables
// and the descriptions.
void RemoveOldCatalogFiles(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".dat" || ext == ".cat" || ext == ".cai" || ext == ".des") fs::remove(entry.path(), ec);
  }
}

}  // namespace

std::vector<std::string> SplitCsvLine(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back().push_back('"');
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back().push_back(c);
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back().push_back(c);
    }
  }
  return fields;
}

bool ReadPoiFile(const std::string& path, std::vector<PoiRow>* rows, std::string* error) {
  std::string bytes;
  if (!Env::Default()->ReadFileToString(path, &bytes)) {
    *error = path + ": cannot be read";
    return false;
  }
  rows->clear();
  size_t start = 0, line_no = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    start = end + 1;
    if (line_no++ == 0 || line.empty() || line == "\r") continue;  // the header row
    const std::vector<std::string> f = SplitCsvLine(line);
    PoiRow r;
    if (f.size() != kPoiFields || !ParseInt32(f[3], &r.lon) || !ParseInt32(f[4], &r.lat)) {
      *error = path + ": line " + std::to_string(line_no) + " is not a point of interest";
      return false;
    }
    r.category = f[1];
    r.name = f[2];
    r.street = f[5];
    r.house_number = f[6];
    r.phone = f[7];
    r.opening_hours = f[8];
    r.website = f[9];
    rows->push_back(std::move(r));
  }
  return true;
}

const std::vector<PoiGroup>& PoiGroups() {
  static const std::vector<PoiGroup> groups = {
      {"Ristoranti e bar", "poi_ristoranti.bmp", {220, 60, 40}, false, {"amenity:restaurant", "amenity:cafe", "amenity:bar"}},
      {"Alberghi", "poi_alberghi.bmp", {40, 90, 200}, true, {"tourism:hotel"}},
      {"Parcheggi", "poi_parcheggi.bmp", {30, 110, 230}, false, {"amenity:parking"}},
      {"Banche", "poi_banche.bmp", {30, 140, 60}, false, {"amenity:bank"}},
      {"Farmacie", "poi_farmacie.bmp", {0, 170, 80}, true, {"amenity:pharmacy"}},
      {"Negozi", "poi_negozi.bmp", {230, 150, 0}, false, {"shop:"}},
      {"Cultura e tempo libero", "poi_cultura.bmp", {150, 50, 170}, true,
       {"tourism:museum", "tourism:attraction", "amenity:theatre", "amenity:cinema"}},
      {"Luoghi di culto", "poi_culto.bmp", {120, 80, 40}, false, {"amenity:place_of_worship"}},
      {"Servizi pubblici", "poi_servizi.bmp", {90, 90, 90}, false,
       {"amenity:post_office", "amenity:police", "amenity:school", "amenity:hospital"}},
  };
  return groups;
}

int PoiGroupOf(const std::string& category) {
  const std::vector<PoiGroup>& groups = PoiGroups();
  for (size_t g = 0; g < groups.size(); ++g)
    for (const char* c : groups[g].categories)
      if (Matches(c, category)) return static_cast<int>(g);
  return -1;
}

CatalogElement ElementOfPoi(const PoiRow& row) {
  CatalogElement e;
  e.Name = Cut(row.name, 80);
  e.Lon = row.lon;
  e.Lat = row.lat;
  e.Street = Cut(row.street, 60);
  int32_t number = 0;
  size_t digits = 0;
  while (digits < row.house_number.size() && std::isdigit(static_cast<unsigned char>(row.house_number[digits])))
    ++digits;
  if (digits > 0 && digits <= 5 && ParseInt32(row.house_number.substr(0, digits), &number) && number <= 0xFFFF)
    e.HouseNumber = static_cast<uint16_t>(number);
  e.ZoneName = "Monaco";
  e.ZoneKind = 2;  // the town
  SplitPhone(row.phone, &e.PhonePrefix, &e.Phone);
  e.Param1 = Cut(row.opening_hours, 50);
  e.Param2 = Cut(row.website, 50);
  ParseHours(row.opening_hours, &e.Hours);
  const int g = PoiGroupOf(row.category);
  if (g >= 0) {
    const auto& cats = PoiGroups()[g].categories;
    for (size_t i = 0; i < cats.size(); ++i)
      if (Matches(cats[i], row.category)) e.Category = static_cast<uint8_t>(i + 1);
  }
  return e;
}

bool BuildSampleCatalogs(const std::vector<PoiRow>& rows, const std::string& catalog_folder,
                         const std::string& image_folder, const std::string& work_folder,
                         std::vector<size_t>* counts, std::string* error) {
  Env* env = Env::Default();
  const std::string temp = work_folder + "tmp/", backup = work_folder + "bak/";
  if (!env->CreateDir(catalog_folder) || !env->CreateDir(image_folder) || !env->CreateDir(work_folder) ||
      !env->CreateDir(temp) || !env->CreateDir(backup)) {
    *error = "cannot make the folders under " + catalog_folder;
    return false;
  }
  RemoveOldCatalogFiles(catalog_folder);
  CCatalogSet set;
  set.SetProfilePath(work_folder + "profile.ini");  // never the user's profile
  auto fail = [&](const std::string& what, int code) {
    *error = what + " (catalog result " + std::to_string(code) + ")";
    return false;
  };
  int rc = set.Open(catalog_folder, temp, backup);
  if (rc != kCatalogOk) return fail("cannot open the catalog folder", rc);
  const std::vector<PoiGroup>& groups = PoiGroups();
  std::vector<uint16_t> ids;
  for (const PoiGroup& g : groups) {
    if (!env->ReplaceFileContents(image_folder + g.icon_file, IconBitmap(g.colour))) {
      *error = "cannot write " + image_folder + g.icon_file;
      return false;
    }
    CatalogRecord r;
    r.Name = g.catalog_name;
    r.ParamName = {"Orari", "Sito web", "", ""};
    r.LabelField = g.labelled ? kLabelName : kLabelNone;
    r.LabelWidth = 110;
    r.LabelHeight = 14;
    r.Flags = CatalogRecord::kDrawIconFlag;
    rc = set.AddCatalog(&r, g.icon_file);
    if (rc != kCatalogOk) return fail(std::string("cannot add the catalog ") + g.catalog_name, rc);
    ids.push_back(r.Id);
  }
  counts->assign(groups.size(), 0);
  for (const PoiRow& row : rows) {
    const int g = PoiGroupOf(row.category);
    if (g < 0) continue;
    CatalogElement e = ElementOfPoi(row);
    rc = set.AddElement(ids[g], &e);
    if (rc != kCatalogOk) return fail("cannot add " + row.name, rc);
    ++(*counts)[g];
  }
  rc = set.Save();
  set.CloseTables();
  if (rc != kCatalogOk) return fail("cannot save the catalogs", rc);
  return true;
}

}  // namespace tebin
