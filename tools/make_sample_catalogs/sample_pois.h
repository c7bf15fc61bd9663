// The Monaco points of interest of monaco-pois.csv as catalogs of the
// program: one catalog per category group, each element made from one row
// through the program's own catalog set.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/engine/catalog_table.h"

namespace tebin {

// One row of the file: id,category,name,lon,lat,street,housenumber,phone,
// opening_hours,website (texts cp1252 as stored, coordinates in thousandths
// of an arc-second).
struct PoiRow {
  std::string category;
  std::string name;
  int32_t lon = 0;
  int32_t lat = 0;
  std::string street;
  std::string house_number;
  std::string phone;
  std::string opening_hours;
  std::string website;
};

// Reads the file (header row first; fields may be quoted, "" inside quotes
// is one quote). False with `error` set on a missing file or a bad row.
bool ReadPoiFile(const std::string& path, std::vector<PoiRow>* rows, std::string* error);
// One line's fields, quotes resolved.
std::vector<std::string> SplitCsvLine(const std::string& line);

// A catalog of the sample: its name, the icon file made for it, the icon's
// colour and the categories it gathers ("amenity:bank"; a prefix ending in
// ':' takes every category that starts with it).
struct PoiGroup {
  const char* catalog_name;
  const char* icon_file;
  std::array<uint8_t, 3> colour;
  bool labelled;  // names drawn beside the icons (left off where they crowd)
  std::vector<const char*> categories;
};
const std::vector<PoiGroup>& PoiGroups();
// The group of a category, -1 when none gathers it.
int PoiGroupOf(const std::string& category);

// The element of a row: name, position, street and house number, the town
// of Monaco, the telephone split into prefix and number, the opening hours
// as text (parameter 1) and as the first two periods, the web site
// (parameter 2), and the category's place in its group (1-based).
CatalogElement ElementOfPoi(const PoiRow& row);

// Makes the catalogs of `rows` in `catalog_folder` (files of an earlier run
// are replaced) with their icons in `image_folder`; `work_folder` takes the
// temporary and backup folders of the save. `counts` receives the elements
// per catalog in PoiGroups() order. False with `error` set on a failure.
bool BuildSampleCatalogs(const std::vector<PoiRow>& rows, const std::string& catalog_folder,
                         const std::string& image_folder, const std::string& work_folder,
                         std::vector<size_t>* counts, std::string* error);

}  // namespace tebin
