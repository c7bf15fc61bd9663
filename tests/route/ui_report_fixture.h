// A route on the shared test network and an owner that names its rows.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/route/engine_route_fixture.h"
#include "route/ui/itinerary_table.h"

namespace tebin::testing {

// Names by segment id; stop texts by ordinal.
class FakeOwner : public ReportOwner {
 public:
  std::map<uint32_t, RowPlaces> places;
  std::map<uint32_t, std::string> cross;
  std::map<uint16_t, StopTexts> stops;

  RowPlaces GetRowPlaces(const RouteStep& row) override {
    auto it = places.find(row.stepSegment);
    return it == places.end() ? RowPlaces{} : it->second;
  }
  std::string GetCrossStreetName(const RouteStep& row) override {
    auto it = cross.find(row.stepTurn);
    return it == cross.end() ? std::string() : it->second;
  }
  bool GetStopTexts(uint16_t ordinal, StopTexts* out) override {
    auto it = stops.find(ordinal);
    if (it == stops.end()) return false;
    *out = it->second;
    return true;
  }
  // The reactions are recorded where a test reads them.
  void ShowRouteLeg(int, uint32_t, uint32_t, const std::string&) override {}
  void ShowStopElement(uint16_t ordinal) override { stop_elements.push_back(ordinal); }
  void ShowRouteStatistics() override {}
  void ToggleSummaryList() override {}
  void SetRouteScrollBar(int, int) override {}
  bool tutorial_mode() const override { return tutorial; }
  void ShowTutorial(int message) override { tutorials.push_back(message); }

  bool tutorial = true;

  std::vector<uint16_t> stop_elements;
  std::vector<int> tutorials;
};

// A route row of `time` seconds and `metres` on `segment`.
inline RouteStep Step(uint32_t time, uint32_t metres, uint32_t segment) {
  RouteStep s;
  s.stepTime = time;
  s.stepLength = metres;
  s.stepSegment = segment;
  return s;
}

inline RowPlaces Street(const std::string& name, const std::string& town = "Torino") {
  RowPlaces p;
  p.street = name;
  p.street_type = 1;
  p.street_type_name = "Via";
  p.town = town;
  p.province = "TO";
  return p;
}

//   A(0,1) --100s-- B(1,1)
//                     | 30 s, 500 m
//                   E(1,0) --100s-- F(2,0)
// Fastest A->F: A B E F in 230 s over 2500 m. Rows (time, metres):
// 0 stop A (0, 0), 1 A (0, 0), 2 B (100, 1000), 3 E (130, 1500),
// 4 F (230, 2500), 5 stop F (230, 2500).
class LadderRoute {
 public:
  explicit LadderRoute(const std::string& root) {
    net = std::make_unique<RouteNet>(root, 11);
    a = net->Node(0, 1);
    b = net->Node(1, 1);
    e = net->Node(1, 0);
    f = net->Node(2, 0);
    ab = net->Segment(a, b, 100);
    RouteNet::Seg seg;
    seg.seconds = 30;
    seg.length = 500;
    be = net->Segment(b, e, seg);
    ef = net->Segment(e, f, 100);
    path = MakePath(*net);
    RouteParams params = PlainParams();
    params.Vehicle = 2;
    result = RoutePointToPoint(*path, {net->NodeStop(a), net->NodeStop(f)}, params);
    if (result == PATH_OK) path->BuildItinerary(&rows, &first_rows);
  }

  std::unique_ptr<RouteNet> net;
  std::unique_ptr<CPath> path;
  int result = -1;
  uint32_t a, b, e, f, ab, be, ef;
  std::vector<RouteStep> rows;
  std::vector<uint32_t> first_rows;
};

}  // namespace tebin::testing
