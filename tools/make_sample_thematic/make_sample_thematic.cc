// Makes the thematic project of a sample map set from a file of municipal
// boundaries, through the program's own project and polygon code: one
// polygon per municipality with its population, area and density, the
// density shown as progressive colours. The project is saved in the set's
// thematic folder (GIS beside the network folder) and the set's file names
// it, so that the set opens with the project shown. Each name is placed
// (the polygons' text offsets) in the middle of a point inside its own
// polygon at the scale the set opens at: the centre of a polygon's bounding
// box, where names go by default, can lie in a neighbour when the polygon
// has several parts.
//
//   make_sample_thematic <municipalities.csv> <map set .ktr> <project name> <stamp file>
//
// Exits with 1 and a message on stderr on any failure.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "foundation/util/text_utils.h"
#include "rastermap/map/tebin_map.h"
#include "thematic/engine/gis_polygon.h"
#include "thematic/engine/gis_project.h"
#include "thematic/engine/municipalities.h"
#include "thematic/engine/polygon.h"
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

// Whether `p` lies in polygon `index` and in no other polygon's ring (an
// enclave of a neighbour).
bool OnlyInside(CGisProject& project, int index, GeoPoint p) {
  bool own = false;
  for (int j = 0; j < static_cast<int>(project.Polygons.size()); ++j) {
    for (const std::vector<GeoPoint>& ring : SplitRings(project.GetPoints(j))) {
      CPolygon outline;
      outline.SetPoints(ring);
      if (!outline.Contains(p.lon, p.lat)) continue;
      if (j != index) return false;
      own = true;
    }
  }
  return own;
}

// Where a polygon's name goes: the centre of its box when that lies in it
// alone, else a point inside its largest ring.
std::optional<GeoPoint> LabelPoint(CGisProject& project, int index) {
  const GeoPoint centre = project.GetCentre(index);
  if (OnlyInside(project, index, centre)) return centre;
  std::vector<std::vector<GeoPoint>> rings = SplitRings(project.GetPoints(index));
  if (rings.empty()) return std::nullopt;
  const auto largest = std::max_element(rings.begin(), rings.end(), [](const auto& a, const auto& b) {
    return RingAreaKm2(a) < RingAreaKm2(b);
  });
  return PointInsideRing(*largest);
}

// Sets each polygon's text offsets so that its name is centred on its label
// point in a view at `zoom` (window pixels = map pixels x 10000 / zoom).
std::string PlaceLabels(CGisProject& project, const CTebinMap& map, double zoom) {
  for (int i = 0; i < static_cast<int>(project.Polygons.size()); ++i) {
    CGisPolygon& p = project.Polygons[static_cast<size_t>(i)];
    const std::optional<GeoPoint> at = LabelPoint(project, i);
    MapPoint centre, label;
    if (!at || !map.GeoToMapPoint(project.GetCentre(i), &centre) || !map.GeoToMapPoint(*at, &label))
      return p.Name + ": no place for its name";
    const double scale = 10000.0 / zoom;
    const int width = kLabelCharWidth * static_cast<int>(p.Name.size());
    const long dx = std::lround((label.x - centre.x) * scale) - width / 2;
    const long dy = std::lround((label.y - centre.y) * scale) + kLabelHeight / 2;
    p.TextDx = static_cast<int16_t>(std::clamp<long>(dx, -600, 600));
    p.TextDy = static_cast<int16_t>(std::clamp<long>(dy, -600, 600));
  }
  return {};
}

// The zoom the set opens at: its [Records] PreviusZoom ("50.000" is 1:50,000).
double OpeningZoom(const IniFile& ini) {
  std::string text = ini.GetString("Records", "PreviusZoom", "250.000");
  RemoveDots(&text);
  const double zoom = std::strtod(text.c_str(), nullptr);
  return zoom > 0 ? zoom : 250000.0;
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
  // Opened before the map-set file is read: opening writes into it.
  CTebinMap map;
  if (map.OpenProject(map_set) != kMapOk) return Fail(map_set + ": " + map.error_text());
  IniFile ini(map_set);
  if (!ini.Load()) return Fail(map_set + ": cannot read");
  if (const std::string refused = PlaceLabels(project, map, OpeningZoom(ini)); !refused.empty()) return Fail(refused);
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
