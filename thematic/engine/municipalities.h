// Municipal boundaries as a thematic map: a CSV of boundary vertices
// ("municipality,population,area_km2,ring,vertex,lon,lat", a header row,
// coordinates in GeoPoint units) read into user polygons, one per
// municipality with its parts as rings, carrying the population, the area
// the program measures and the population density, shown as progressive
// colours of the density.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "thematic/engine/gis_project.h"

namespace tebin {

struct Municipality {
  std::string name;  // cp1252
  uint32_t population = 0;
  double stated_area_km2 = 0;  // the area the file states
  std::vector<std::vector<GeoPoint>> rings;
};

// Reads the CSV. Rows of one municipality come together, its rings and
// each ring's vertices numbered from 0 in order; every ring has at least
// three vertices. False with the line and the reason on the first bad row.
bool ReadMunicipalities(std::string_view csv, std::vector<Municipality>* out, std::string* error);

// Area of a closed ring on the Earth's sphere (radius 6,371,000 m), km²,
// whatever its winding. NoPoint entries are not expected.
double RingAreaKm2(const std::vector<GeoPoint>& ring);

// Area of polygon `index`: its rings less every ring of another polygon
// lying inside one of them (an enclave of a neighbour is a hole).
double PolygonAreaKm2(CGisProject& project, int index);

// Attributes of the municipality project.
inline constexpr int kMunicipalityPopulation = 1;
inline constexpr int kMunicipalityArea = 2;
inline constexpr int kMunicipalityDensity = 3;
// The density classes: 0 to 600 inhabitants per km² in six steps of 100,
// from yellow to red.
inline constexpr double kDensityStart = 0;
inline constexpr double kDensityEnd = 600;
inline constexpr uint16_t kDensitySteps = 6;

// Replaces the project's content by the municipalities, opens and shows it,
// with the density analysis in use. The project is left modified (unsaved).
void BuildMunicipalityProject(const std::vector<Municipality>& municipalities, CGisProject* project);

}  // namespace tebin
