#include "view/dispatch/pick_radius.h"

#include <algorithm>
#include <cmath>

#include "netdb/db/net_db.h"

namespace tebin {

double PickRadii::LogarithmicRadius(double radius) const {
  if (reference_ <= 0 || zoom_ <= 0) return 0;
  return std::log10(10.0 * zoom_ / reference_) * radius * reference_ * 0.004;
}

double PickRadii::LinearRadius(double radius) const {
  if (scale_class_ == 0) return zoom_ * radius * 20 * 0.0000625;  // z * r / 800
  return zoom_ * radius * 0.0009090909090909091;                  // z * r / 1100
}

double PickRadii::RadiusAtScale(double radius, bool logarithmic) const {
  if (!logarithmic) return LinearRadius(radius);
  return std::max(LogarithmicRadius(radius), LinearRadius(ranges_.pickRadius));
}

uint32_t PickRadii::SearchRadius(double radius, bool logarithmic) const {
  const double ground = RadiusAtScale(radius, logarithmic);
  if (!(ground >= 1)) return 1;  // also NaN
  if (ground >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(ground);
}

ScopedSearchRadius::ScopedSearchRadius(CNetDB* db, const PickRadii& radii, uint32_t radius)
    : db_(db), standing_(radii.StandingSearchRadius()) {
  db_->SetSearchRadius(radius);
}

ScopedSearchRadius::~ScopedSearchRadius() { db_->SetSearchRadius(standing_); }

}  // namespace tebin
