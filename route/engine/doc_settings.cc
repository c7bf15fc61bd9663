// Document settings. Map-set file keys, in the order they are read and
// written (conversion; default text):
//
// [GIS]             ArchiveDirectory   text; empty
// [DB_SETTINGS]     ReportWindow       5 x "%d"; "70,100,600,250,0"
//                   ReportOptions      29 x "%d"
//                   (the report windows' own keys)
//                   Flags              "%d,%d,%d"; "0,0,0": tool, multiSelect, route type
//                   GotoDlgCombo       "%lu,%lu,%lu"; "2,0,0": zone type, zone id, street
//                   CatDDEFields1/2    15 / 11 x "%hu"; all 1
// [IMPORT_SETTINGS] PathStart "%hu,%d,%d,%d,%d", PathDelay "%d,%d", PathFileName,
//                   CatStart, CatDelay, CatFileName, CatDefFileName, CatFormat,
//                   CatDefFormat, CatFlags "%d,%d,%d,%d"
// [DB_SETTINGS]     CatBarSize 4 x "%d"; SavePathOrdered "%d"; PathDlgColWidth
//                   6 x "%d"; CatDlgColWidth 3 x "%d"; PathDlgUpZone "%d";
//                   DlgPages 5 x "%d"; Catalogs Memory "%lu,%lu" (read only);
//                   Path Memory "%d,%lu,%lu" (read only)
// pathparm.dat [OTHER]: Ranges "%lu,%lu,%lu" ("20,900,20"), Civic Numbers
//                   "%d,%d,%d" ("7,20,9"), Civic BkColor "%d,%d,%d" ("255,153,0")
#include "route/engine/doc_settings.h"

#include <type_traits>
#include <vector>

#include "route/engine/net_params.h"
#include "route/engine/network_lookup.h"
#include "route/engine/settings_text.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"

namespace tebin {

using settings_text::ListBuilder;
using settings_text::ScanIntegers;

namespace {

constexpr char kGis[] = "GIS";
constexpr char kDb[] = "DB_SETTINGS";
constexpr char kImport[] = "IMPORT_SETTINGS";
constexpr char kOther[] = "OTHER";
constexpr size_t kMaxValueChars = 299;

// Narrows a scanned number to a field the way the conversion stores it.
template <typename T>
T Narrow(int64_t v) {
  // Going through the unsigned type of the same width keeps the low bits, so values out of range
  // wrap instead of being clamped: 300 becomes 44 in a uint8_t, and 4294967295 becomes -1 in an
  // int32_t. T cannot be bool, which make_unsigned does not accept.
  return static_cast<T>(static_cast<std::make_unsigned_t<T>>(v));
}

// Typed reads from one settings file. Fields are overwritten only by what a value really holds, so
// they must carry sensible contents beforehand. It keeps a reference to the file object and the
// bare name pointer, and both must outlive it; warnings may be null.
class Reader {
 public:
  Reader(const IniFile& ini, const char* file, SettingsWarnings* warnings)
      : ini_(ini), file_(file), warnings_(warnings) {}

  std::string Text(const char* section, const char* key, const char* default_text) const {
    return ini_.GetString(section, key, default_text, kMaxValueChars);
  }
  // Scans up to n numbers; fields past what the value holds stay.
  size_t Ints(const char* section, const char* key, const char* default_text, size_t n, int64_t* out) const {
    const std::string v = Text(section, key, default_text);
    // A count of 0 tells the caller that out was not filled.
    return v.empty() ? 0 : ScanIntegers(v, n, out);
  }
  template <typename T, size_t N>
  size_t Array(const char* section, const char* key, const char* default_text, std::array<T, N>* fields) const {
    // Left uninitialised: only the first `got` entries may be read.
    int64_t v[N];
    const size_t got = Ints(section, key, default_text, N, v);
    for (size_t i = 0; i < got; ++i) (*fields)[i] = Narrow<T>(v[i]);
    return got;
  }
  // A text key: an empty value keeps the current text.
  void String(const char* section, const char* key, std::string* field) const {
    // The empty default makes a missing key behave like an empty value.
    std::string v = Text(section, key, "");
    if (!v.empty()) *field = std::move(v);
  }
  void Warn(const char* section, const char* key, const char* detail) const {
    if (warnings_) warnings_->Add(file_, section, key, detail);
  }

 private:
  const IniFile& ini_;
  const char* file_;
  SettingsWarnings* warnings_;
};

void ReadImport(const Reader& r, const char* start_key, const char* delay_key, const char* file_key,
                ImportSettings* s) {
  int64_t v[5];
  const size_t got = r.Ints(kImport, start_key, "0,0,0,0,0", 5, v);
  if (got > 0) s->start = Narrow<uint16_t>(v[0]);
  // The first number is the start, so the rest move down one place: "5,1,2" sets start 5 and the
  // first two bytes to 1 and 2, and leaves the other bytes as they were.
  for (size_t i = 1; i < got; ++i) s->startBytes[i - 1] = Narrow<uint8_t>(v[i]);
  r.Array(kImport, delay_key, "0,0", &s->delay);
  r.String(kImport, file_key, &s->fileName);
}

void ReadPathMemory(const Reader& r, PathMemory* m) {
  int64_t v[3];
  const size_t got = r.Ints(kDb, "Path Memory", kPathMemoryDefault, 3, v);
  // The numbers go into a copy first, so the check below sees the mix of those read and those
  // kept, and *m changes only once the set is usable. The page size is tested for 0 or less before
  // it is cast, as a negative one would turn into a huge unsigned number. The product is taken in
  // 64 bits because four times a large page size can exceed 32. For 20000 elements the budget must
  // be at least 80000.
  PathMemory read = *m;
  if (got > 0) read.elementsPerPage = Narrow<int32_t>(v[0]);
  if (got > 1) read.firstBudget = Narrow<uint32_t>(v[1]);
  if (got > 2) read.memoryBudget = Narrow<uint32_t>(v[2]);
  // The label stores divide the budget by the page size and need one page.
  if (read.elementsPerPage <= 0 ||
      static_cast<uint64_t>(read.memoryBudget) < 4 * static_cast<uint64_t>(read.elementsPerPage)) {
    r.Warn(kDb, "Path Memory", "no element per page or budget below one page");
    // All three are replaced together, even when only one is bad, so that page size and budgets
    // still match each other.
    read = PathMemory{20000, 400000, 1080000};
  }
  *m = read;
}

std::string SingleLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Drops line breaks, tabs and other control characters, which could split a value over several
    // lines of the file. The cast keeps bytes from 0x80 up, which are negative where char is
    // signed.
    if (static_cast<unsigned char>(c) >= 0x20) out.push_back(c);
  }
  return out;
}

// Counterpart of Reader::Array: fields are written in the order in which they are read back.
template <typename T, size_t N>
std::string List(const std::array<T, N>& fields) {
  ListBuilder list;
  for (T v : fields) list.Int(v);
  return list.str();
}

// Must keep the order ReadImport expects: the start first, then its bytes.
std::string ImportStart(const ImportSettings& s) {
  ListBuilder list;
  list.Int(s.start);
  for (uint8_t b : s.startBytes) list.Int(b);
  return list.str();
}

}  // namespace

// Reads a pair of memory budgets and leaves both nonzero, with the first no larger than the
// second. The caller must set both beforehand, because a value holding fewer than two numbers
// leaves the rest untouched.
void ReadTableMemory(const IniFile& map_set, const char* key, const char* default_text, uint32_t* first,
                     uint32_t* second) {
  constexpr uint32_t kFallback = 500000;
  const std::string text = map_set.GetString(kDb, key, default_text, kMaxValueChars);
  if (text.empty()) {
    *first = *second = kFallback;
    return;
  }
  int64_t v[2];
  const size_t got = ScanIntegers(text, 2, v);
  if (got > 0) *first = Narrow<uint32_t>(v[0]);
  if (got > 1) *second = Narrow<uint32_t>(v[1]);
  // Zeros are replaced before the comparison; otherwise a second budget of 0 would pull the first
  // down to 0 as well. "800000,600000" ends as 600000 twice, and "700000,0" as 500000 twice.
  if (*first == 0) *first = kFallback;
  if (*second == 0) *second = kFallback;
  if (*first > *second) *first = *second;
}

// Fills s from the map-set file and then from the parameter file in the network folder. A missing
// key takes its default text, but a number that a value lacks keeps what s held on entry, so s
// must be initialised. With a null network the street and zone ids are not checked; null reports
// skips the report windows' keys.
void LoadDocSettings(const std::string& map_set_path, const std::string& net_folder, DocSettings* s,
                     const NetworkLookup* network, ReportSettingsIo* reports, SettingsWarnings* warnings, Env* env) {
  if (!env) env = Env::Default();
  IniFile ini(map_set_path, env);
  ini.Load();  // unreadable: every default applies
  // Needs a variable of its own, since the Reader keeps only the pointer to its characters.
  const std::string file_name = FileNameOf(map_set_path);
  const Reader map(ini, file_name.c_str(), warnings);

  map.String(kGis, "ArchiveDirectory", &s->archiveDirectory);
  map.Array(kDb, "ReportWindow", "70,100,600,250,0", &s->reportWindow);
  map.Array(kDb, "ReportOptions", "1,1,1,1,1,1,1,1,1,0,0,1,1,1,1,0,0,0,1,1,1,1,0,0,0,0,0,0,0", &s->reportOptions);
  if (reports) reports->LoadReportSettings(ini, kDb);

  {
    int64_t v[3];
    const size_t got = map.Ints(kDb, "Flags", "0,0,0", 3, v);
    if (got > 0) {
      const int32_t tool = Narrow<int32_t>(v[0]);
      // A tool outside the range falls back to 0. Comparing the stored value with the one read
      // then shows whether a warning is due; the route type below works the same way.
      s->toolMode = tool >= 0 && tool < kToolModeCount ? tool : 0;
      if (s->toolMode != tool) map.Warn(kDb, "Flags", "tool outside 0..21");
    }
    if (got > 1) s->multiSelect = Narrow<uint8_t>(v[1]);
    if (got > 2) {
      const int32_t type = Narrow<int32_t>(v[2]);
      s->routeType = type >= 0 && type < kRouteTypeCount ? type : 0;
      if (s->routeType != type) map.Warn(kDb, "Flags", "route type outside 0..4");
    }
  }
  {
    int64_t v[3];
    const size_t got = map.Ints(kDb, "GotoDlgCombo", "2,0,0", 3, v);
    // gotoZone packs the zone type into the low four bits and the zone id above them. Both parts
    // are taken from the current value first, so a short entry replaces only what it names.
    // "2,5,0" gives 5 * 16 + 2 = 82; the mask keeps a large type from spilling into the id.
    uint32_t type = s->gotoZone & 0xFu;
    uint32_t id = s->gotoZone >> 4;
    if (got > 0) type = Narrow<uint32_t>(v[0]) & 0xFu;
    if (got > 1) id = Narrow<uint32_t>(v[1]);
    if (got > 2) s->gotoStreetId = Narrow<uint32_t>(v[2]);
    s->gotoZone = (id << 4) | type;
    if (network && s->gotoStreetId != 0 && !network->IsValidStreetId(s->gotoStreetId)) s->gotoStreetId = 0;
    // 2 is type 2 with id 0, the same as the default text gives.
    if (network && !network->IsValidZoneRef(s->gotoZone)) s->gotoZone = 2;
  }
  map.Array(kDb, "CatDDEFields1", "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1", &s->catDdeFields1);
  map.Array(kDb, "CatDDEFields2", "1,1,1,1,1,1,1,1,1,1,1", &s->catDdeFields2);

  ReadImport(map, "PathStart", "PathDelay", "PathFileName", &s->pathImport);
  ReadImport(map, "CatStart", "CatDelay", "CatFileName", &s->catImport);
  map.String(kImport, "CatDefFileName", &s->catDefFileName);
  map.String(kImport, "CatFormat", &s->catFormat);
  map.String(kImport, "CatDefFormat", &s->catDefFormat);
  map.Array(kImport, "CatFlags", "0,0,0,0", &s->catFlags);

  map.Array(kDb, "CatBarSize", "540,90,748,548", &s->catBarSize);
  {
    // A one-element array lets a single field use the same reader; it starts from the current
    // value, which stays if no number is found.
    std::array<uint8_t, 1> v = {s->savePathOrdered};
    map.Array(kDb, "SavePathOrdered", "0", &v);
    s->savePathOrdered = v[0];
  }
  map.Array(kDb, "PathDlgColWidth", "35,80,80,80,35,80", &s->pathDlgColWidth);
  map.Array(kDb, "CatDlgColWidth", "150,150,100", &s->catDlgColWidth);
  {
    std::array<uint8_t, 1> v = {s->pathDlgUpZone};
    map.Array(kDb, "PathDlgUpZone", "2", &v);
    s->pathDlgUpZone = v[0];
  }
  map.Array(kDb, "DlgPages", "0,0,0,0,0", &s->dlgPages);
  {
    std::array<uint32_t, 2> v = s->catalogsMemory;
    map.Array(kDb, "Catalogs Memory", "50000,50000", &v);
    // Each budget is corrected by itself, unlike Path Memory: "0,70000" becomes 50000 and 70000,
    // with one warning.
    for (size_t i = 0; i < v.size(); ++i) {
      if (v[i] == 0) {
        // A budget of nothing would hold no page of a catalog.
        map.Warn(kDb, "Catalogs Memory", "budget 0");
        v[i] = 50000;
      }
    }
    s->catalogsMemory = v;
  }
  ReadPathMemory(map, &s->pathMemory);

  IniFile other_file(NetworkFilePath(net_folder, kPathParmFile, env), env);
  // The result is not needed: if the file cannot be read, the default texts below apply.
  other_file.Load();
  const Reader other(other_file, kPathParmFile, warnings);
  {
    // The order here must match the one SaveDocSettings writes for the same key; the civic number
    // sizes below follow the same rule.
    std::array<uint32_t, 3> v = {s->pickRadius, s->routePickRadius, s->snapRadius};
    other.Array(kOther, "Ranges", "20,900,20", &v);
    s->pickRadius = v[0];
    s->routePickRadius = v[1];
    s->snapRadius = v[2];
  }
  {
    std::array<uint8_t, 3> v = {s->civicOffset, s->civicHeight, s->civicWidth};
    other.Array(kOther, "Civic Numbers", "7,20,9", &v);
    s->civicOffset = v[0];
    s->civicHeight = v[1];
    s->civicWidth = v[2];
  }
  other.Array(kOther, "Civic BkColor", "255,153,0", &s->civicBkColor);
}

// Writes the two files independently: a failure with the map set does not stop the network's
// parameter file from being written. True means that every file attempted was saved; a map set
// left out by save_map_set counts as no failure. Paths that failed are added to unsaved, if given,
// without clearing it.
bool SaveDocSettings(const std::string& map_set_path, const std::string& net_folder, const DocSettings& s,
                     bool save_map_set, ReportSettingsIo* reports, Env* env, std::vector<std::string>* unsaved) {
  if (!env) env = Env::Default();
  bool ok = true;
  if (save_map_set) {
    IniFile ini(map_set_path, env);
    ok = ini.Load();
    // A file that could not be loaded is not written. Catalogs Memory and Path Memory are not set
    // below.
    if (ok) {
      ini.SetString(kGis, "ArchiveDirectory", SingleLine(s.archiveDirectory));
      ini.SetString(kDb, "ReportWindow", List(s.reportWindow));
      ini.SetString(kDb, "ReportOptions", List(s.reportOptions));
      if (reports) reports->SaveReportSettings(&ini, kDb);
      ini.SetString(kDb, "Flags", ListBuilder().Int(s.toolMode).Int(s.multiSelect).Int(s.routeType).str());
      // Takes gotoZone apart again in the order the loader reads: 82 is written as type 2 and id
      // 5.
      ini.SetString(kDb, "GotoDlgCombo",
                    ListBuilder().Int(s.gotoZone & 0xFu).Int(s.gotoZone >> 4).Int(s.gotoStreetId).str());
      ini.SetString(kDb, "CatDDEFields1", List(s.catDdeFields1));
      ini.SetString(kDb, "CatDDEFields2", List(s.catDdeFields2));
      ini.SetString(kImport, "PathStart", ImportStart(s.pathImport));
      ini.SetString(kImport, "PathDelay", List(s.pathImport.delay));
      ini.SetString(kImport, "PathFileName", SingleLine(s.pathImport.fileName));
      ini.SetString(kImport, "CatStart", ImportStart(s.catImport));
      ini.SetString(kImport, "CatDelay", List(s.catImport.delay));
      ini.SetString(kImport, "CatFileName", SingleLine(s.catImport.fileName));
      ini.SetString(kImport, "CatDefFileName", SingleLine(s.catDefFileName));
      ini.SetString(kImport, "CatFormat", SingleLine(s.catFormat));
      ini.SetString(kImport, "CatDefFormat", SingleLine(s.catDefFormat));
      ini.SetString(kImport, "CatFlags", List(s.catFlags));
      ini.SetString(kDb, "CatBarSize", List(s.catBarSize));
      ini.SetString(kDb, "SavePathOrdered", std::to_string(s.savePathOrdered));
      ini.SetString(kDb, "PathDlgColWidth", List(s.pathDlgColWidth));
      ini.SetString(kDb, "CatDlgColWidth", List(s.catDlgColWidth));
      ini.SetString(kDb, "PathDlgUpZone", std::to_string(s.pathDlgUpZone));
      ini.SetString(kDb, "DlgPages", List(s.dlgPages));
      ok = ini.Save();
    }
    // Reached after a failed load as well as a failed save, so one entry stands for either.
    if (!ok && unsaved) unsaved->push_back(map_set_path);
  }
  const std::string other_path = NetworkFilePath(net_folder, kPathParmFile, env);
  IniFile other(other_path, env);
  // Kept apart from ok so that each path is listed only for its own failure; the two are joined at
  // the return.
  bool other_ok = other.Load();
  if (other_ok) {
    other.SetString(kOther, "Ranges", ListBuilder().Int(s.pickRadius).Int(s.routePickRadius).Int(s.snapRadius).str());
    other.SetString(kOther, "Civic Numbers",
                    ListBuilder().Int(s.civicOffset).Int(s.civicHeight).Int(s.civicWidth).str());
    other.SetString(kOther, "Civic BkColor", List(s.civicBkColor));
    other_ok = other.Save();
  }
  if (!other_ok && unsaved) unsaved->push_back(other_path);
  return ok && other_ok;
}

}  // namespace tebin
