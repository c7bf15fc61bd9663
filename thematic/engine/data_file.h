// The thematic data file (.tgd): the magic text and the polygon records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "thematic/engine/gis_polygon.h"

namespace tebin {

inline constexpr char kGisDataMagic[] = "Tebin GIS Data File V1.00";
inline constexpr size_t kGisDataMagicSize = 25;
// Only this much of the magic is compared: the version may differ.
inline constexpr size_t kGisDataMagicCompared = 20;

enum class DataFileStatus { kOk, kNotDataFile, kDamaged };

// The whole file: magic text, polygon count, polygon records.
std::string EncodeDataFile(const std::vector<CGisPolygon>& polygons);
// One polygon record.
void EncodePolygon(const CGisPolygon& polygon, std::string* dst);

// Decodes a whole file. kNotDataFile when the magic text does not match;
// kDamaged (with `error` saying where) when a record is cut short or a count
// or length runs past the end of the data. `polygons` is filled only on kOk.
DataFileStatus DecodeDataFile(std::string_view data, std::vector<CGisPolygon>* polygons,
                              std::string* error);

}  // namespace tebin
