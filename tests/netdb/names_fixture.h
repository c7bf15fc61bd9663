// The sample network opened with a namer and zone rectangles that bound the
// zone walks, for the name list, survey and check tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "netdb/db/net_db.h"
#include "netdb/naming/element_names.h"
#include "netdb/names/name_lists.h"
#include "tests/support/network/test_network.h"
#include "tests/support/temp_dir.h"

namespace tebin::names_test {

// Constructing a SampleNet builds the sample network in a temporary folder, opens it and attaches
// a namer, so a test class that inherits from it starts with an open database. The rectangles of
// Milano and Brera are written after the opening, through the database itself. The accessors
// return references into the object, valid only while it lives.
constexpr int32_t kLon0 = 33020000;
constexpr int32_t kLat0 = 163650000;

inline RoadTypeNames TestRoadTypes() {
  RoadTypeNames t;
  for (int i = 0; i < kRoadTypeCount; ++i) {
    t.full[i] = "Tipo" + std::to_string(i);
    t.abbreviation[i] = 'T' + std::to_string(i) + ".";
  }
  t.full[0] = "Via";
  t.abbreviation[0] = "";
  t.full[5] = "Piazza";
  t.abbreviation[5] = "P.za";
  return t;
}

class SampleNet {
 public:
  SampleNet() {
    net_ = testing::BuildSampleNetwork(dir_.path(), 7, 0);
    // EXPECT, because a constructor cannot hold gtest's ASSERT macros.
    EXPECT_EQ(testing::OpenNetwork(&db_, net_), 0);
    names_ = std::make_unique<ElementNames>(db_, TestRoadTypes(), SearchRadii{500, 30000});
    const DBData& h = db_.header();
    db_.towns().SetRect(net_.town_milano, GeoRect{h.X1, h.Y1, h.X2, h.Y2});
    // Corners run west, north, east, south.
    db_.boroughs().SetRect(net_.borough_brera, GeoRect{kLon0 - 1000, kLat0 + 10000, kLon0 + 91000, kLat0 - 1000});
    scratch_.folder = net_.temp;
  }
  CNetDB& db() { return db_; }
  ElementNames& names() { return *names_; }
  const testing::SampleNetwork& ids() const { return net_; }
  const NameListScratch& scratch() const { return scratch_; }

 private:
  // Declared first, so destroyed last, after the database.
  testing::TempDir dir_;
  testing::SampleNetwork net_;
  CNetDB db_;
  std::unique_ptr<ElementNames> names_;
  NameListScratch scratch_;
};

}  // namespace tebin::names_test
