// The town layer of the overlay pass: the areas of the towns crossed by the
// drawn network filled in a colour, and their names written with a font
// chosen by zoom class and population class. The network drawing hands it
// each drawn segment's leg (TownLegSink); the pass then fills the areas,
// draws everything else again over them, and writes the labels, after which
// the collected legs are dropped.
//
// No town style table ships with the program, and nothing turns the layer
// on by default; the document enables it only with a table.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "netdb/db/net_db.h"
#include "view/overlay/network_overlay.h"
#include "view/overlay/overlay_target.h"
#include "tebin/gdi/objects.h"

namespace tebin {

struct TownStyleEntry {
  gdi::LogFont font;  // the label font
  gdi::COLORREF text_color = 0;
  gdi::COLORREF fill_color = 0;
  uint8_t flags = 0;  // tested against the label and area masks
};

struct TownStyleTable {
  std::vector<double> zoom_limits;
  std::vector<double> population_limits;
  // One per (zoom class, population class) at zoom class + population
  // class x zoom class count.
  std::vector<TownStyleEntry> entries;
  uint8_t label_mask = 0;
  uint8_t area_mask = 0;
  // Towns of level 1 are labelled up to this zoom whatever their entry says.
  double level1_zoom_limit = 0.0;

  // The first i with v <= limits[0] (i = 0) or limits[i - 1] <= v <= limits[i];
  // the count when none matches.
  static int ClassOf(double v, const std::vector<double>& limits);
  // The entry of a zoom and a population; null when the classes fall
  // outside the table.
  const TownStyleEntry* EntryFor(double zoom, uint32_t population) const;
};

class TownLayer : public TownLegSink {
 public:
  // Deep enough for any town border; a longer walk is given up.
  static constexpr int kMaxTraceDepth = 4096;

  // Legs of town 0 are ignored.
  void AddTownLeg(int x1, int y1, int x2, int y2, uint32_t segment, uint32_t town) override;
  bool empty() const { return towns_.empty(); }
  size_t town_count() const { return towns_.size(); }

  void DrawAreas(const OverlayTarget& target, CNetDB& net, const TownStyleTable& styles, double zoom);
  // Writes the labels and drops the collected legs.
  void DrawLabels(const OverlayTarget& target, CNetDB& net, const TownStyleTable& styles, double zoom);

  // The name as label lines: split at the first blank after its sixth
  // character when it is longer than six characters.
  static std::vector<std::string> LabelLines(const std::string& name);

 private:
  struct LegEntry {
    int x1, y1, x2, y2;
    uint32_t segment;
  };
  struct Town {
    uint32_t id;
    std::vector<LegEntry> legs;
  };
  class BorderTracer;

  std::vector<Town> towns_;
  std::map<uint32_t, size_t> index_;
};

}  // namespace tebin
