// Builds a sample map set ready to open: copies the raster set into an
// output folder (replacing an old copy), creates the empty road network its
// update file applies to in the set's network folder, applies the update
// file with the program's own importer, saves and closes.
//
//   make_sample_set <set folder> <update file> <network.ini> <README head> <output folder>
//                   [Section.Key=Value ...]
//
// The towns get their core population from the population check.
//
// The README head tells what the built set holds: it takes the place of the
// raster set's own opening and file list in the built set's README.md.
//
// network.ini describes the empty network and the keys the built set's
// map-set file gets (netdb/db/network_ini.h); the keys after the output
// folder are more of them that only the build knows, such as the path of
// a program it made.
// Exits with 1 and a message on stderr on any failure.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "netdb/db/net_db.h"
#include "netdb/db/network_ini.h"
#include "netdb/db/network_seed.h"
#include "netdb/db/result_codes.h"
#include "netdb/names/maintenance.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/path_text.h"
#include "tebin/core/paths.h"
#include "netdb/update/update_file.h"

namespace fs = std::filesystem;

namespace tebin {
namespace {

// The map set's network folder when its file names none (`dirOfNet`).
constexpr const char* kNetFolder = "rete/";

class Failure {
 public:
  explicit Failure(std::string what) : what_(std::move(what)) {}
  const std::string& what() const { return what_; }

 private:
  std::string what_;
};

void ReplaceWithCopy(const fs::path& from, const fs::path& to) {
  if (!fs::is_directory(from)) throw Failure(from.string() + ": no such map-set folder");
  std::error_code ec;
  fs::remove_all(to, ec);
  if (ec) throw Failure(to.string() + ": cannot remove an old copy: " + ec.message());
  fs::create_directories(to.parent_path(), ec);
  fs::copy(from, to, fs::copy_options::recursive, ec);
  if (ec) throw Failure("cannot copy " + from.string() + " to " + to.string() + ": " + ec.message());
}

void Check(int rc, const std::string& step) {
  if (rc != DBERR_OK) throw Failure(step + " failed with network result " + std::to_string(rc));
}

// Scratch folders for the network's temporary files, its backups and the
// profile its save writes the date into; removed when done, so the set gets
// nothing but its network and the user's own profile is never touched.
class ScratchFolder {
 public:
  explicit ScratchFolder(fs::path path) : path_(std::move(path)) {
    std::error_code ec;
    fs::remove_all(path_, ec);
    if (!fs::create_directories(path_, ec)) throw Failure(path_.string() + ": cannot create: " + ec.message());
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::string Folder(const char* name) const { return WithTrailingSlash((path_ / name).string()); }
  std::string File(const char* name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

void BuildNetwork(const std::string& set_folder, const std::string& update_file, const NetworkIni& plan,
                  const fs::path& scratch_path) {
  ScratchFolder scratch(scratch_path);
  NetworkFolders folders;
  folders.main = set_folder + kNetFolder;
  folders.temp = scratch.Folder("Temp");
  folders.backup = scratch.Folder("Backup");
  CNetDB db;
  db.SetProfilePath(scratch.File("profile.ini"));
  Check(CreateSeededNetwork(Env::Default(), db, folders, plan.header, DefaultNetworkLayout(plan.header.Scala),
                            plan.zones, plan.zone_code),
        "creating the empty network in " + folders.main);
  UpdateReport report;
  Check(ImportUpdateFile(db, update_file, &report), "applying " + update_file);
  if (report.refused != 0 || report.skipped != 0) {
    db.Close();
    throw Failure(update_file + ": " + std::to_string(report.refused) + " lines refused and " +
                  std::to_string(report.skipped) + " skipped; the network would be incomplete");
  }
  // Update files carry no town's core population (its inhabitants outside
  // its boroughs), which the summaries of what a route reaches count: the
  // population check works it out, as the maker of a network runs it.
  std::string population_report;
  const int towns = CheckTownPopulations(db, &population_report, NullProgress());
  if (towns < 0) {
    db.Close();
    throw Failure("the population check could not write the towns");
  }
  if (!population_report.empty()) {
    std::fprintf(stderr, "make_sample_set: %s: towns with fewer inhabitants than their boroughs:\n%s",
                 update_file.c_str(), population_report.c_str());
  }
  // Update files give towns, boroughs and streets no rectangles; the zone
  // walks (surveys, a zone's streets, house numbers) need them.
  Check(RecomputeRectsAndCentres(db, 0x7F, 0, NullProgress()), "computing the zones' rectangles");
  Check(db.Save(SAVE_ALL), "saving the network");
  const DBData& h = db.header();
  std::printf("%s: %u lines applied; %u towns, %u streets, %u nodes, %u segments\n", update_file.c_str(),
              report.applied, h.LastID[kTownKind], h.LastID[kStreetKind], h.LastID[kNodeKind],
              h.LastID[kSegmentKind]);
  Check(db.Close(), "closing the network");
}

// A key given on the command line, "Section.Key=Value"; the value is the
// system's text (UTF-8) and goes into the map-set file as cp1252.
std::array<std::string, 3> CommandLineKey(const std::string& arg) {
  const size_t eq = arg.find('=');
  const size_t dot = arg.find('.');
  std::string value;
  if (eq == std::string::npos || dot == 0 || dot + 1 >= eq) throw Failure(arg + ": keys read Section.Key=Value");
  if (!PathToCp1252(arg.substr(eq + 1), &value)) throw Failure(arg + ": the value has letters cp1252 lacks");
  return {arg.substr(0, dot), arg.substr(dot + 1, eq - dot - 1), value};
}

// Writes the map-set keys into every ".ktr" file of the built set.
void WriteMapSetKeys(const fs::path& set_folder, const std::vector<std::array<std::string, 3>>& keys) {
  if (keys.empty()) return;
  for (const auto& entry : fs::directory_iterator(set_folder)) {
    if (!entry.is_regular_file() || FileExtension(entry.path().string()) != "ktr") continue;
    IniFile ini(entry.path().string());
    if (!ini.Load()) throw Failure(entry.path().string() + ": cannot read the map-set file");
    for (const auto& [section, key, value] : keys) ini.SetString(section, key, value);
    if (!ini.Save()) throw Failure(entry.path().string() + ": cannot write the map-set file");
  }
}

// The built set's README: `head_file` in place of the copied README's
// opening and "## Files" section, which tell of the raster set alone; its
// sections after those describe the maps, which the build leaves as they are.
void WriteReadme(const fs::path& set_folder, const std::string& head_file) {
  const std::string path = (set_folder / "README.md").string();
  std::string head, raw;
  if (!Env::Default()->ReadFileToString(head_file, &head)) throw Failure(head_file + ": cannot read");
  if (!Env::Default()->ReadFileToString(path, &raw)) throw Failure(path + ": cannot read");
  const size_t files = raw.find("\n## Files\n");
  const size_t kept = files == std::string::npos ? std::string::npos : raw.find("\n## ", files + 1);
  if (kept == std::string::npos) throw Failure(path + ": no section after \"## Files\" to keep");
  if (!head.ends_with("\n\n")) head += head.ends_with('\n') ? "\n" : "\n\n";
  if (!Env::Default()->ReplaceFileContents(path, head + raw.substr(kept + 1)))
    throw Failure(path + ": cannot write");
}

fs::path WithSuffix(const fs::path& path, const char* suffix) {
  fs::path out = path;
  out += suffix;
  return out;
}

int Run(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr,
                 "usage: %s <set folder> <update file> <network.ini> <README head> <output folder> "
                 "[Section.Key=Value ...]\n",
                 argv[0]);
    return 1;
  }
  try {
    const fs::path output = fs::absolute(argv[5]).lexically_normal();
    NetworkIni plan;
    std::string error;
    if (!ReadNetworkIni(argv[3], &plan, &error)) throw Failure(error);
    std::vector<std::array<std::string, 3>> keys = plan.map_set_keys;
    for (int i = 6; i < argc; ++i) keys.push_back(CommandLineKey(argv[i]));
    if (!Env::Default()->FileExists(argv[2])) throw Failure(std::string(argv[2]) + ": no such update file");
    // Built beside the output and moved in place at the end, so a failure
    // leaves the old copy as it was and no half-built set.
    const fs::path staging = WithSuffix(output, ".new");
    ReplaceWithCopy(argv[1], staging);
    try {
      BuildNetwork(WithTrailingSlash(staging.string()), argv[2], plan, WithSuffix(output, ".work"));
      WriteMapSetKeys(staging, keys);
      WriteReadme(staging, argv[4]);
    } catch (...) {
      std::error_code ec;
      fs::remove_all(staging, ec);
      throw;
    }
    fs::remove_all(output);
    fs::rename(staging, output);
  } catch (const Failure& f) {
    std::fprintf(stderr, "make_sample_set: %s\n", f.what().c_str());
    return 1;
  } catch (const fs::filesystem_error& e) {
    std::fprintf(stderr, "make_sample_set: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace tebin

int main(int argc, char** argv) { return tebin::Run(argc, argv); }
