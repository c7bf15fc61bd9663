// The polygons of a thematic map and the records of its three analyses.
// Plain data: the project (gis_project.h) owns them, the data file
// (data_file.h) stores the polygons, the settings file the analyses.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "foundation/geo/geo_point.h"

namespace tebin {

// A colour as red | green << 8 | blue << 16, the layout the files store.
using ColorRef = uint32_t;
constexpr ColorRef MakeRgb(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) | (static_cast<ColorRef>(b) << 16);
}
constexpr uint8_t RedOf(ColorRef c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GreenOf(ColorRef c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t BlueOf(ColorRef c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

// "No point": marks an unset editing point and separates the rings of an
// outline.
inline constexpr GeoPoint NoPoint{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()};
constexpr bool IsNoPoint(const GeoPoint& p) { return p == NoPoint; }

// Splits an outline into its rings at NoPoint entries (empty rings dropped).
std::vector<std::vector<GeoPoint>> SplitRings(const std::vector<GeoPoint>& outline);

// A point inside `ring`, away from its edges: the middle of the first
// stretch of the ring's middle latitude that lies inside it. (Neighbours
// share border vertices, so a ring's vertices tell nothing of where it
// lies.) Nothing for a ring without inside.
std::optional<GeoPoint> PointInsideRing(const std::vector<GeoPoint>& ring);

// Bits of CGisPolygon::Flags.
enum : uint8_t {
  kPolyFill = 0x01,
  kPolyOutline = 0x02,
  kPolyName = 0x04,
  kPolyCentre = 0x08,
};

enum PolygonKind : uint8_t { kUserPolygon = 0, kTownPolygon = 1 };

// The last place GetPartCentre found and a digest of the outline it found
// it for: finding it takes passes over the outline, and every redraw asks.
// No part of the polygon's value.
class PartCentreMemo {
 public:
  friend bool operator==(const PartCentreMemo&, const PartCentreMemo&) { return true; }

 private:
  friend class CGisPolygon;
  uint64_t digest = 0;
  size_t count = 0;
  GeoPoint centre;
  bool valid = false;
};

class CGisPolygon {
 public:
  CGisPolygon() = default;
  // A town polygon: its outline is the town's border in the network.
  CGisPolygon(uint8_t kind, int32_t town_id, std::string name);
  // A user polygon with its own outline.
  CGisPolygon(std::vector<GeoPoint> points, std::string name);

  const std::string& GetName() const { return Name; }
  void SetName(std::string name) { Name = std::move(name); }
  // Value of attribute i + 1 (i counts from 0); empty when i is out of range.
  std::string GetValue(int i) const;
  // Rectangle of Points (NoPoint separators left out); empty without points.
  GeoRect GetBoundingRect() const;
  // Middle of the bounding rectangle, in 32-bit integer division.
  GeoPoint GetCentre() const;
  // Where the polygon's name and circle go, inside its largest part: for a
  // polygon of one part GetCentre where that lies inside it; else the
  // largest part's centre of mass, or a point inside that part when the
  // centre of mass falls outside it; a point that close to the part's edge
  // gives way to a deeper one. (The middle of all the parts, or of a bent
  // part, can lie in a neighbour.)
  GeoPoint GetPartCentre() const;
  void Offset(int32_t dlon, int32_t dlat);

  friend bool operator==(const CGisPolygon&, const CGisPolygon&) = default;

  std::string Name;
  int32_t TownId = 0;
  std::vector<GeoPoint> Points;
  std::vector<std::string> Values;
  ColorRef BackColor = MakeRgb(255, 255, 255);
  ColorRef LineColor = MakeRgb(0, 0, 0);
  int16_t TextDx = 8;
  int16_t TextDy = -4;
  uint8_t Flags = kPolyFill | kPolyOutline;
  uint8_t Kind = kUserPolygon;
  uint8_t Priority = 0;
  uint8_t LineWidth = 1;

 private:
  GeoPoint FindPartCentre() const;
  mutable PartCentreMemo centre_memo_;
};

enum AnalysisKind : int32_t { kProgressiveAnalysis = 1, kDotsAnalysis = 2, kCirclesAnalysis = 3 };

struct ProgressiveAnalysis {
  uint16_t Attribute = 0;
  double StartValue = 0;
  double EndValue = 0;
  uint16_t Steps = 0;
  std::vector<ColorRef> Colors;
  uint8_t ModifyPoly = 0;

  void Assign(const ProgressiveAnalysis& other) { *this = other; }
  void Clear() { *this = ProgressiveAnalysis{}; }
  bool IsUsed() const { return !Colors.empty(); }
  friend bool operator==(const ProgressiveAnalysis&, const ProgressiveAnalysis&) = default;
};

struct DotsAnalysis {
  uint16_t Attribute = 1;
  double Value = 10;  // what one dot stands for
  int32_t Width = 4;  // dot diameter, pixels
  ColorRef Color = MakeRgb(0, 0, 0);
  friend bool operator==(const DotsAnalysis&, const DotsAnalysis&) = default;
};

struct CirclesAnalysis {
  uint16_t Attribute = 1;
  double Value = 10;  // what one pixel of diameter stands for
  ColorRef Background = MakeRgb(255, 0, 0);
  ColorRef Boundary = MakeRgb(255, 0, 0);
  friend bool operator==(const CirclesAnalysis&, const CirclesAnalysis&) = default;
};

}  // namespace tebin
