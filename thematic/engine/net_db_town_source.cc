#include "netdb/db/net_db.h"
#include "thematic/engine/town_source.h"

namespace tebin {

uint32_t NetDbTownSource::LastTownId() {
  uint32_t n = 0;
  if (net_ == nullptr || net_->GetLastTownId(&n) != 0) return 0;
  return n;
}

bool NetDbTownSource::GetTown(uint32_t id, TownInfo* info) {
  if (net_ == nullptr || !net_->IsValidTownId(id)) return false;
  TownRecord r;
  if (net_->GetTown(id, &r) != 0) return false;
  info->name = r.name;
  info->population = r.population;
  info->height = static_cast<int16_t>(r.height);
  info->level = r.level;
  info->rect = r.rect;
  info->position = GeoPoint{r.longitude, r.latitude};
  info->first_boundary = r.point_id;
  return true;
}

bool NetDbTownSource::GetBoundaryPoint(uint32_t id, GeoPoint* point, uint32_t* next) {
  if (net_ == nullptr || id == 0) return false;
  CBoundaryPointTable& t = net_->boundary_points();
  *point = GeoPoint{t.GetLongitude(id), t.GetLatitude(id)};
  *next = t.GetNext(id);
  return true;
}

}  // namespace tebin
