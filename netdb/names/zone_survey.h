// What lies inside a zone or along a street: the streets and zones of
// every level that its elements belong to (in name order), the postal
// codes of its boroughs and towns, the stored segment selections its
// elements satisfy, its segment count and their total length.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "netdb/db/net_db.h"
#include "netdb/db/read_check.h"
#include "netdb/names/name_lists.h"

namespace tebin {

class ElementNames;
class ProgressSink;

// The stored segment selections, read in archive order. The survey reads
// each once (Load) and then tests every element against the ones it read.
class SurveySelections {
 public:
  virtual ~SurveySelections() = default;
  virtual uint32_t Count() = 0;
  // Reads selection i and keeps it; false when it cannot be read (it is
  // then left out of the survey).
  virtual bool Load(uint32_t i, std::string* name) = 0;
  // Whether the element (ENUM_NODE or ENUM_SEGMENT) satisfies selection i,
  // which Load read before.
  virtual bool Matches(uint32_t i, int kind, uint32_t id) = 0;
};

struct ZoneSurvey {
  // Levels 0 streets .. 6 nations; ids in name-index order.
  std::array<std::vector<uint32_t>, 7> contents;
  uint32_t total_metres = 0;
  uint32_t segments = 0;
  std::vector<std::string> postal_codes;  // no two equal without regard to case
  std::vector<std::string> selections;    // the same
  bool out_of_memory = false;
  // A file of the network could not be read: nothing above is filled, as
  // the figures would count only what could be read.
  bool read_failed = false;
  NetworkFileError read_error;
};

// Surveys `subject`: (id << 4) | type, type 1-6 a zone, type 0 the street
// `subject >> 4`. An invalid subject leaves `out` empty. Returns the number
// of segments found. `selections` may be null.
uint32_t SurveyZone(CNetDB& db, ElementNames* names, uint32_t subject, const NameListScratch& scratch,
                    SurveySelections* selections, ProgressSink& progress, ZoneSurvey* out);

}  // namespace tebin
