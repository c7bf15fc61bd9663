// A picked segment read whole: its records, its end nodes, street and zone
// chain, its signs and turn times at both ends and the picked shape point.
// Filled by GetSegmentInfo, read by the view and the segment dialogs, and
// given back to the add and modify operations of the editor.
#pragma once

#include <cstdint>

#include "netdb/db/net_db.h"

namespace tebin {

struct SegmentInfo {
  NodeRecord node1;  // first end node
  NodeRecord node2;  // second end node
  SegmentRecord segment;
  StreetRecord street;
  BoroughRecord borough;
  TownRecord town;
  ShireRecord shire;
  CountyRecord county;
  StateRecord state;
  NationRecord nation;
  uint32_t sign1 = 0;  // sign of the segment's slot at its first end node
  uint32_t sign2 = 0;
  // Turn times from the segment into the other five slots at each end, in
  // the order OrderTurnsAtNode gives (sharpest left first).
  uint8_t times1[5] = {};
  uint8_t times2[5] = {};
  uint32_t picked_point = 0;  // start of the picked leg, 0 for the first leg
  uint32_t whole_segment = 0;
};

// Reads segment `segment` whole. Records whose id is 0 (no street, no zone
// of a level) are left empty: every field 0, the empty rectangle and name.
// 0, DBERR_NOT_OPEN, DBERR_USED_BY_SEGMENT for an invalid id, or
// DBERR_READ (DBERR_NO_MEMORY) when a part could not be read.
int GetSegmentInfo(CNetDB& db, uint32_t segment, SegmentInfo* info);

}  // namespace tebin
