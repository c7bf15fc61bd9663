// The real Monaco road network, built once per test program by importing
// the shared update file into an empty network, and a plain linear window
// transform for drawing it without a map set.
#pragma once

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/net_db.h"
#include "db/network_create.h"
#include "support/network/test_network.h"
#include "support/temp_dir.h"
#include "tebin/core/env.h"
#include "update/update_file.h"
#include "viewport/map_transform.h"

namespace tebin::testing {

// Window = (lon - west, north - lat) / units per pixel; zoom as given.
class LinearTransform : public MapTransform {
 public:
  LinearTransform(int32_t west, int32_t north, double units_per_pixel, int width, int height, double zoom)
      : west_(west), north_(north), upp_(units_per_pixel), width_(width), height_(height), zoom_(zoom) {}

  double zoom() const override { return zoom_; }
  int target_width() const override { return width_; }
  int target_height() const override { return height_; }
  bool GeoToWindow(int32_t lon, int32_t lat, WindowPoint* out) const override {
    out->x = static_cast<int32_t>(std::lround((lon - west_) / upp_));
    out->y = static_cast<int32_t>(std::lround((north_ - lat) / upp_));
    return true;
  }
  bool WindowToGeo(int32_t x, int32_t y, GeoPoint* out) const override {
    out->lon = static_cast<int32_t>(std::lround(west_ + x * upp_));
    out->lat = static_cast<int32_t>(std::lround(north_ - y * upp_));
    return true;
  }
  GeoRect VisibleArea() const override {
    GeoPoint br;
    WindowToGeo(width_, height_, &br);
    return GeoRect{west_, north_, br.lon, br.lat};
  }

 private:
  int32_t west_, north_;
  double upp_;
  int width_, height_;
  double zoom_;
};

inline std::vector<std::vector<std::string>> ReadCsvRows(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, ',')) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

inline std::string MonacoDataFolder() { return std::string(TEBIN_SHARED_DATA_DIR) + "/monaco/"; }

// Monaco's extent with a margin, in GeoPoint units.
inline constexpr GeoRect kMonacoRect{26662000, 157517000, 26793000, 157399000};

class MonacoNetwork {
 public:
  MonacoNetwork() {
    DBData h = TestHeader(1, 3, 0, 0);
    h.X1 = kMonacoRect.west;
    h.Y1 = kMonacoRect.north;
    h.X2 = kMonacoRect.east;
    h.Y2 = kMonacoRect.south;
    h.Larghezza = 10000;
    h.Altezza = 10000;
    h.StandardZoneName = "Monaco";
    main_ = dir_.path() + "net/";
    Env::Default()->CreateDir(dir_.path() + "bak/");
    EXPECT_EQ(CreateNetworkFolder(Env::Default(), main_, h, DefaultNetworkLayout(0)), 0);
    db_ = std::make_unique<CNetDB>();
    EXPECT_EQ(db_->Open(main_, dir_.path() + "tmp/", dir_.path() + "bak/", DefaultStartBudgets(), DefaultMaxBudgets()),
              0);
    NetworkBuilder b(db_.get());
    const uint16_t nation = b.Nation("Monaco");
    const uint16_t state = b.State("Monaco", nation);
    const uint16_t county = b.County("Monaco", MakeZoneRef(state, ZONE_STATE));
    b.Shire("Monaco", MakeZoneRef(county, ZONE_COUNTY));
    const std::string copy = dir_.File("monaco.upd");
    WriteFile(copy, ReadFile(MonacoDataFolder() + "monaco.upd"));
    UpdateReport report;
    EXPECT_EQ(ImportUpdateFile(*db_, copy, &report), 0);
    EXPECT_EQ(report.refused, 0u);
  }

  CNetDB& db() { return *db_; }

 private:
  TempDir dir_;
  std::string main_;
  std::unique_ptr<CNetDB> db_;
};

}  // namespace tebin::testing
