// Entries of the combined zone index ("mega.ndx"): a MegaCode (bits 0-3
// the kind, bits 4-23 the element id; 16-bit ids for kinds 0-3), a second
// word (the borough or street id of kinds 5 and 6) and a representative
// segment. MegaEntry itself is in db/derived_files.h.
#pragma once

#include <cstdint>

#include "netdb/db/derived_files.h"
#include "netdb/db/name_index.h"

namespace tebin {

class CNetDB;

using MegaCode = uint32_t;

enum MegaKind : uint32_t {
  MEGA_NATION = 0,
  MEGA_STATE = 1,
  MEGA_COUNTY = 2,
  MEGA_SHIRE = 3,
  MEGA_TOWN = 4,
  MEGA_TOWN_BOROUGH = 5,  // id: the town; second word: the borough
  MEGA_TOWN_STREET = 6,   // id: the town; second word: the street
  MEGA_BOROUGH = 7,
};

constexpr MegaCode MakeMegaCode(uint32_t kind, uint32_t id) { return ((id & 0xFFFFFu) << 4) | (kind & 0xFu); }
constexpr uint32_t MegaKindOf(MegaCode code) { return code & 0xFu; }
constexpr uint32_t MegaIdOf(MegaCode code) {
  return MegaKindOf(code) <= MEGA_SHIRE ? (code >> 4) & 0xFFFFu : (code >> 4) & 0xFFFFFu;
}

// Turns a mega index entry into the texts that name it.
class CMegaIndexNamer {
 public:
  // `db` must outlive the namer.
  explicit CMegaIndexNamer(CNetDB& db) : db_(db) {}
  virtual ~CMegaIndexNamer() = default;

  // name: the element's name; parent: the shire code (towns and their
  // boroughs and streets) or the borough's town; grandparent: the borough
  // or street of kinds 5 and 6. type: the kind. Missing records and kinds
  // 8-15 give empty texts.
  void GetTexts(NameKey* out, MegaCode code, uint32_t second);

 private:
  CNetDB& db_;
};

}  // namespace tebin
