#include "thematic/engine/municipalities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <optional>

#include "thematic/engine/analysis.h"
#include "thematic/engine/cell_import.h"
#include "thematic/engine/polygon.h"

namespace tebin {

namespace {

constexpr double kEarthRadiusKm = 6371.0;

// A cell as a whole number within [low, high].
bool WholeNumber(const CsvCellRange& csv, int32_t row, int32_t column, double low, double high, int64_t* out) {
  CellValue v;
  if (!csv.GetCell(row, column, &v) || v.type != CellValue::kR8) return false;
  if (!(v.real >= low && v.real <= high) || std::trunc(v.real) != v.real) return false;
  *out = static_cast<int64_t>(v.real);
  return true;
}

std::string LineError(int32_t row, const char* reason) {
  return "line " + std::to_string(row) + ": " + reason;
}

double Radians(int32_t units) { return units / static_cast<double>(kGeoUnitsPerDegree) * std::numbers::pi / 180.0; }

}  // namespace

bool ReadMunicipalities(std::string_view text, std::vector<Municipality>* out, std::string* error) {
  CsvCellRange csv;
  if (!csv.Parse(text, error)) return false;
  if (!csv.bad_rows().empty()) {
    *error = "line " + std::to_string(csv.bad_rows().front().line) + ": " + csv.bad_rows().front().reason;
    return false;
  }
  if (csv.GetColumnCount() < 7) {
    *error = "seven columns expected";
    return false;
  }
  std::vector<Municipality> result;
  constexpr double kMaxCoord = std::numeric_limits<int32_t>::max();
  // The smallest value is the ring separator, never a vertex.
  constexpr double kMinCoord = std::numeric_limits<int32_t>::min() + 1.0;
  for (int32_t row = 2; row <= csv.GetRowCount(); ++row) {
    const std::string name = csv.GetCellText(row, 1);
    int64_t population = 0, ring = 0, vertex = 0, lon = 0, lat = 0;
    CellValue area;
    if (name.empty()) {
      *error = LineError(row, "no municipality name");
      return false;
    }
    if (!WholeNumber(csv, row, 2, 0, 4294967295.0, &population) || !csv.GetCell(row, 3, &area) ||
        area.type != CellValue::kR8 || !WholeNumber(csv, row, 4, 0, 1e6, &ring) ||
        !WholeNumber(csv, row, 5, 0, 1e7, &vertex) || !WholeNumber(csv, row, 6, kMinCoord, kMaxCoord, &lon) ||
        !WholeNumber(csv, row, 7, kMinCoord, kMaxCoord, &lat)) {
      *error = LineError(row, "a number is missing or out of range");
      return false;
    }
    if (result.empty() || result.back().name != name) {
      if (ring != 0 || vertex != 0) {
        *error = LineError(row, "a municipality must start with ring 0, vertex 0");
        return false;
      }
      for (const Municipality& m : result) {
        if (m.name == name) {
          *error = LineError(row, "the rows of a municipality must come together");
          return false;
        }
      }
      result.push_back(Municipality{name, static_cast<uint32_t>(population), area.real, {}});
    }
    Municipality& m = result.back();
    if (static_cast<size_t>(ring) == m.rings.size() && vertex == 0) {
      if (!m.rings.empty() && m.rings.back().size() < 3) {
        *error = LineError(row, "a ring needs at least three vertices");
        return false;
      }
      m.rings.emplace_back();
    } else if (static_cast<size_t>(ring) + 1 != m.rings.size() ||
               static_cast<size_t>(vertex) != m.rings.back().size()) {
      *error = LineError(row, "rings and vertices must be numbered in order from 0");
      return false;
    }
    m.rings.back().push_back(GeoPoint{static_cast<int32_t>(lon), static_cast<int32_t>(lat)});
  }
  if (result.empty()) {
    *error = "no municipality";
    return false;
  }
  if (result.back().rings.back().size() < 3) {
    *error = LineError(csv.GetRowCount(), "a ring needs at least three vertices");
    return false;
  }
  *out = std::move(result);
  return true;
}

double RingAreaKm2(const std::vector<GeoPoint>& ring) {
  // The spherical area of a ring whose edges are short: half the sum of
  // (lon2 - lon1) * (sin lat1 + sin lat2), times R².
  double sum = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const GeoPoint& a = ring[i];
    const GeoPoint& b = ring[(i + 1) % ring.size()];
    sum += (Radians(b.lon) - Radians(a.lon)) * (std::sin(Radians(a.lat)) + std::sin(Radians(b.lat)));
  }
  return std::fabs(sum) / 2 * kEarthRadiusKm * kEarthRadiusKm;
}

double PolygonAreaKm2(CGisProject& project, int index) {
  const std::vector<std::vector<GeoPoint>> own = SplitRings(project.GetPoints(index));
  double area = 0;
  std::vector<CPolygon> outlines(own.size());
  std::vector<double> own_areas;
  for (size_t i = 0; i < own.size(); ++i) {
    outlines[i].SetPoints(own[i]);
    own_areas.push_back(RingAreaKm2(own[i]));
    area += own_areas.back();
  }
  for (int j = 0; j < static_cast<int>(project.Polygons.size()); ++j) {
    if (j == index) continue;
    for (const std::vector<GeoPoint>& other : SplitRings(project.GetPoints(j))) {
      const double other_area = RingAreaKm2(other);
      const std::optional<GeoPoint> inner = PointInsideRing(other);
      if (!inner) continue;
      for (size_t i = 0; i < own.size(); ++i) {
        if (other_area < own_areas[i] && outlines[i].Contains(inner->lon, inner->lat)) {
          area -= other_area;
          break;
        }
      }
    }
  }
  return area;
}

void BuildMunicipalityProject(const std::vector<Municipality>& municipalities, CGisProject* project) {
  project->Clear();
  project->AttributeNames = {"Popolazione", "Superficie (km\xB2)", "Densit\xE0 (ab./km\xB2)"};
  for (const Municipality& m : municipalities) {
    std::vector<GeoPoint> outline;
    for (const std::vector<GeoPoint>& ring : m.rings) {
      if (!outline.empty()) outline.push_back(NoPoint);
      outline.insert(outline.end(), ring.begin(), ring.end());
    }
    project->AddPolygon(outline, m.name);
    CGisPolygon& p = project->Polygons.back();
    p.Flags = kPolyFill | kPolyOutline | kPolyName;
    p.LineWidth = 2;
    p.LineColor = MakeRgb(96, 48, 0);
  }
  for (size_t i = 0; i < municipalities.size(); ++i) {
    const double area = PolygonAreaKm2(*project, static_cast<int>(i));
    const double density = area > 0 ? municipalities[i].population / area : 0;
    char area_text[32], density_text[32];
    std::snprintf(area_text, sizeof area_text, "%.3f", area);
    std::snprintf(density_text, sizeof density_text, "%.1f", density);
    project->Polygons[i].Values = {std::to_string(municipalities[i].population), area_text, density_text};
  }
  ProgressiveAnalysis density;
  density.Attribute = kMunicipalityDensity;
  density.StartValue = kDensityStart;
  density.EndValue = kDensityEnd;
  density.Steps = kDensitySteps;
  density.Colors = StepColours(MakeRgb(255, 255, 0), MakeRgb(255, 0, 0), kDensitySteps);
  project->ProgressiveDefaults = density;
  project->ProgressiveLayer = density;
  project->AnalysisKinds = {kProgressiveAnalysis};
  project->UseDefault = 0;
  project->IsOpen = project->IsShown = 1;
  project->IsModified = 1;
}

}  // namespace tebin
