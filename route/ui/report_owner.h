// What the itinerary windows ask of the document that owns them: the names
// of a row's street and zones (through the row's own network), the stop a
// row stands for, and the map-side reactions to the user's choices. The
// document data object implements it; tests give a table of names.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "route/engine/route_step.h"

namespace tebin {

// Names of a row's places, all cp1252; empty when nothing was found.
struct RowPlaces {
  std::string street;       // the row's street, or its segment's when 0
  int street_type = 0;      // road type code of that street
  std::string street_type_name;
  std::string borough;      // the segment's borough, else a locality zone
  std::string town;
  std::string province;
  std::string region;
  std::string state;
  std::string nation;
};

// Texts of the stop a row stands for.
struct StopTexts {
  uint32_t house_number = 0;
  std::string catalog;  // empty when the stop is no catalog element
  std::string element;
  std::array<std::string, 4> params;
};

class ReportOwner {
 public:
  virtual ~ReportOwner() = default;

  // ---- names -------------------------------------------------------------
  virtual RowPlaces GetRowPlaces(const RouteStep& row) = 0;
  // Street name of the row's cross segment (stepTurn, never 0 here).
  virtual std::string GetCrossStreetName(const RouteStep& row) = 0;
  // The stop of ordinal `ordinal` (see ItineraryTable::StopOfRow); false
  // when the route has no such stop.
  virtual bool GetStopTexts(uint16_t ordinal, StopTexts* out) = 0;

  // ---- reactions to the user's choices --------------------------------------
  // Shows route leg `leg` (0-based) from `first_segment` to `last_segment`
  // on the map with `caption` in the status area: the views scroll to the
  // stretch and mark it.
  virtual void ShowRouteLeg(int leg, uint32_t first_segment, uint32_t last_segment, const std::string& caption) = 0;
  // The catalog element of stop `ordinal` in its element dialog; nothing
  // for an address stop.
  virtual void ShowStopElement(uint16_t ordinal) = 0;
  virtual void ShowRouteStatistics() = 0;
  virtual void ToggleSummaryList() = 0;
  // The lateral bar's route scroll bar: range 0 .. range_max, position.
  virtual void SetRouteScrollBar(int range_max, int position) = 0;
  // Whether the tutorial mode is on: the view keeps its hint until it is.
  virtual bool tutorial_mode() const = 0;
  // Tutorial message `message` when the tutorial mode is on.
  virtual void ShowTutorial(int message) = 0;
};

}  // namespace tebin
