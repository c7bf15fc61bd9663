// Makes the thematic project of a sample map set from a file of municipal
// boundaries, through the program's own project and polygon code: one
// polygon per municipality with its population, area and density, the
// density shown as progressive colours. The project is saved in the set's
// thematic folder (GIS beside the network folder) and the set's file names
// it, so that the set opens with the project shown. Each name is centred on
// its polygon's centre (the polygons' text offsets, in window pixels), which
// for a municipality of several parts lies in its largest part.
//
//   make_sample_thematic <municipalities.csv> <map set .ktr> <project name> <stamp file>
//
// Exits with 1 and a message on stderr on any failure.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "thematic/engine/gis_project.h"
#include "thematic/engine/municipalities.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"

namespace tebin {
namespace {

int Fail(const std::string& what) {
  std::fprintf(stderr, "make_sample_thematic: %s\n", what.c_str());
  return 1;
}

// The size the program's labels take, in window pixels: the default font's
// height of "A" and a width per character that no letter of the names
// exceeds on average.
constexpr int kLabelHeight = 16;
constexpr int kLabelCharWidth = 8;

// Sets each polygon's text offsets, which are window pixels, so that its
// name is centred on the polygon's centre at every scale. A displacement in
// map units baked in here would hold at one zoom only.
void CentreLabels(CGisProject& project) {
  for (CGisPolygon& p : project.Polygons) {
    const int width = kLabelCharWidth * static_cast<int>(p.Name.size());
    p.TextDx = static_cast<int16_t>(std::clamp(-width / 2, -600, 600));
    p.TextDy = static_cast<int16_t>(kLabelHeight / 2);
  }
}

int Run(const std::string& csv_path, const std::string& map_set, const std::string& name, const std::string& stamp) {
  Env* env = Env::Default();
  std::string csv;
  if (!env->ReadFileToString(csv_path, &csv)) return Fail(csv_path + ": cannot read");
  std::vector<Municipality> municipalities;
  std::string error;
  if (!ReadMunicipalities(csv, &municipalities, &error)) return Fail(csv_path + ": " + error);

  // The thematic folder of an opened set: "GIS" beside its network folder,
  // which the sample sets keep inside the set's own folder.
  const std::string folder = JoinPath(FolderOf(map_set), "GIS/");
  if (!env->CreateDir(folder)) return Fail(folder + ": cannot create");
  CGisProject project;
  BuildMunicipalityProject(municipalities, &project);
  IniFile ini(map_set);
  if (!ini.Load()) return Fail(map_set + ": cannot read");
  CentreLabels(project);
  const std::string relative = "GIS/" + name + ".tgd";
  if (project.Save(folder + name + ".tgd") != kGisOk) return Fail(folder + name + ".tgd: cannot write");

  ini.SetString("GIS", kGisProjectFileKey, relative);
  if (!ini.Save()) return Fail(map_set + ": cannot write");

  for (size_t i = 0; i < project.Polygons.size(); ++i) {
    const CGisPolygon& p = project.Polygons[i];
    std::printf("%-14s %8s inhabitants %8s km2 %7s per km2\n", p.Name.c_str(), p.GetValue(0).c_str(),
                p.GetValue(1).c_str(), p.GetValue(2).c_str());
  }
  if (!env->ReplaceFileContents(stamp, relative + "\n")) return Fail(stamp + ": cannot write");
  return 0;
}

}  // namespace
}  // namespace tebin

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <municipalities.csv> <map set .ktr> <project name> <stamp file>\n", argv[0]);
    return 1;
  }
  return tebin::Run(argv[1], argv[2], argv[3], argv[4]);
}
