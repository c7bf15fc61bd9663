#include "netdb/enumerate/mega_code.h"

#include "netdb/db/net_db.h"

namespace tebin {

void CMegaIndexNamer::GetTexts(NameKey* out, MegaCode code, uint32_t second) {
  *out = NameKey{};
  const uint32_t kind = MegaKindOf(code);
  const uint32_t id = MegaIdOf(code);
  second &= kMegaSecondMask;
  out->type = static_cast<int>(kind);
  auto town_name = [&](uint32_t town) { return db_.IsValidTownId(town) ? db_.towns().GetName(town) : std::string(); };
  auto shire_code = [&](uint32_t town) {
    if (!db_.IsValidTownId(town)) return std::string();
    const uint16_t shire = db_.towns().GetShireId(town);
    return db_.IsValidShireId(shire) ? db_.shires().GetCode(shire) : std::string();
  };
  auto borough_name = [&](uint32_t b) { return db_.IsValidBoroughId(b) ? db_.boroughs().GetName(b) : std::string(); };
  switch (kind) {
    case MEGA_NATION:
      if (db_.IsValidNationId(id)) out->name = db_.nations().GetName(id);
      break;
    case MEGA_STATE:
      if (db_.IsValidStateId(id)) out->name = db_.states().GetName(id);
      break;
    case MEGA_COUNTY:
      if (db_.IsValidCountyId(id)) out->name = db_.counties().GetName(id);
      break;
    case MEGA_SHIRE:
      if (db_.IsValidShireId(id)) out->name = db_.shires().GetName(id);
      break;
    case MEGA_TOWN:
      out->name = town_name(id);
      out->parent = shire_code(id);
      break;
    case MEGA_TOWN_BOROUGH:
      out->name = town_name(id);
      out->parent = shire_code(id);
      out->grandparent = borough_name(second);
      break;
    case MEGA_TOWN_STREET:
      out->name = town_name(id);
      out->parent = shire_code(id);
      if (db_.IsValidStreetId(second)) out->grandparent = db_.streets().GetName(second);
      break;
    case MEGA_BOROUGH:
      out->name = borough_name(id);
      if (db_.IsValidBoroughId(id)) out->parent = town_name(db_.boroughs().GetTownId(id));
      break;
    default:
      break;
  }
}

}  // namespace tebin
