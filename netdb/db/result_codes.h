// Result codes of the road-network database. Every operation of CNetDB that
// can fail returns one of these; 0 is success. The error box of the
// document turns them into messages, CNetDB never shows anything itself.
#pragma once

#include <cstdint>

namespace tebin {

enum DbResult : int {
  DBERR_OK = 0,
  DBERR_ALREADY_OPEN = 1,
  DBERR_NOTHING_OPEN = 2,
  DBERR_NOT_OPEN = 3,
  DBERR_NOT_FOUND = 4,
  DBERR_READ = 5,
  DBERR_WRITE = 6,
  DBERR_FULL_DISK = 7,
  DBERR_NO_MEMORY = 8,
  DBERR_IN_USE = 9,
  DBERR_USED_BY_SEGMENT = 10,
  DBERR_BAD_UPZONE = 11,
  DBERR_BAD_RECT = 12,
  DBERR_BAD_TOWN_LEVEL = 13,
  DBERR_BAD_STREET_TYPE = 14,
  DBERR_BAD_SIGN = 15,
  DBERR_BAD_SEGMENT_ID = 16,
  DBERR_BAD_NODE_ID = 17,
  DBERR_BAD_POINT_ID = 18,
  DBERR_BAD_STREET_ID = 19,
  DBERR_BAD_CAPACITY = 20,
  DBERR_BAD_WAY = 21,
  DBERR_BAD_LEVEL = 22,
  DBERR_BAD_CIVIC = 23,
  DBERR_BAD_PRIORITY = 24,
  DBERR_BAD_POPULATION = 25,
  DBERR_NODE_FULL = 26,
  DBERR_EMPTY_NAME = 27,
  DBERR_OLD_VERSION = 28,
  DBERR_NOT_UPDATE_FILE = 29,
  DBERR_OTHER_DATABASE = 30,
  DBERR_OTHER_VERSION = 31,
  // The temporary folder named by the settings is not one the network may
  // empty (no name, the main or backup folder, or a folder holding files of
  // something else). Opening refuses rather than delete foreign files.
  DBERR_BAD_TEMP_FOLDER = 32,
  DBERR_NAME_USED = 34,
  // The network's files on disk are no longer the ones the network read or
  // last saved: another program replaced or changed them.
  DBERR_CHANGED_OUTSIDE = 35,
  // The network's main folder is not there (moved, renamed, its medium
  // taken out): nothing written, and no folder made in its place.
  DBERR_FOLDER_GONE = 36,
  // Told of files changed outside, the person saves over them, but some
  // cannot be written back (written in place, or gone with nothing kept of
  // them): nothing written.
  DBERR_CANNOT_WRITE_OVER = 37,
};

}  // namespace tebin
