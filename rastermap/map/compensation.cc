// Compensation: control pairs that move geographic positions by the offset
// of their nearest pair before the forward conversion and back after the
// inverse one. Files beside the map-set file, named after it: ".cmp" holds
// the current pairs, ".cm1" the previous ones.
//
//   0  u32 pair count
//   4  u32 capacity
//   8  count x 32-byte pairs:
//        0 i32 theoretical lon   4 i32 theoretical lat
//        8 i32 real lon         12 i32 real lat
//       16 16 reserved bytes (zeros when written, ignored when read)
#include <cmath>

#include "rastermap/map/tebin_map.h"
#include "rastermap/map/map_texts.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"

namespace tebin {

namespace {

constexpr size_t kPairSize = 32;  // 4 x 4 + 16
constexpr size_t kNewCapacity = 500;
constexpr size_t kGrowBy = 100;

}  // namespace

std::string CTebinMap::CompensationPath(bool previous) const {
  return ReplaceExtension(header_.path, previous ? "cm1" : "cmp");
}

void CTebinMap::StartCompensation() {
  pairs_.clear();
  pairs_capacity_ = kNewCapacity;
  const GeoPoint nw{header_.nw_lon, header_.nw_lat};
  const GeoPoint se{header_.se_lon, header_.se_lat};
  pairs_.push_back({nw, nw});
  pairs_.push_back({se, se});
}

int CTebinMap::ReadCompensationFile(const std::string& path, std::vector<CompensationPair>* pairs,
                                    size_t* capacity) {
  std::string data;
  if (!env_->FileExists(path) || !env_->ReadFileToString(path, &data)) {
    SetError(kMapFileNotFound, "File non trovato");
    return kMapFileNotFound;
  }
  ByteReader in(data);
  uint32_t count = 0, cap = 0;
  in.ReadU32(&count);
  in.ReadU32(&cap);
  if (!in.ok() || count > in.remaining() / kPairSize) {
    SetError(kMapBadData, "Il file dei punti di compensazione \"" + path + "\" e' danneggiato");
    return kMapBadData;
  }
  std::vector<CompensationPair> out(count);
  for (CompensationPair& p : out) {
    in.ReadI32(&p.theoretical.lon);
    in.ReadI32(&p.theoretical.lat);
    in.ReadI32(&p.real.lon);
    in.ReadI32(&p.real.lat);
    in.Skip(16);
  }
  *pairs = std::move(out);
  *capacity = std::max<size_t>(cap, count);
  return kMapOk;
}

int CTebinMap::ReadCompensation() { return ReadCompensationFile(CompensationPath(false), &pairs_, &pairs_capacity_); }

int CTebinMap::ReadOldCompensation() {
  return ReadCompensationFile(CompensationPath(true), &old_pairs_, &old_capacity_);
}

int CTebinMap::WriteCompensation(bool previous) {
  std::string out;
  PutFixed32(&out, static_cast<uint32_t>(pairs_.size()));
  PutFixed32(&out, static_cast<uint32_t>(std::max(pairs_capacity_, pairs_.size())));
  for (const CompensationPair& p : pairs_) {
    PutInt32(&out, p.theoretical.lon);
    PutInt32(&out, p.theoretical.lat);
    PutInt32(&out, p.real.lon);
    PutInt32(&out, p.real.lat);
    out.append(16, '\0');
  }
  if (!env_->ReplaceFileContents(CompensationPath(previous), out)) {
    SetError(kMapFileNotFound, CannotWriteFileText(CompensationPath(previous)));
    return kMapFileNotFound;
  }
  // Without the flag the next open ignores the pairs just written.
  if (!WriteFlag("FLAGS", "Compensation", "1")) {
    SetError(kMapFileNotFound, DiskProblemText());
    return kMapFileNotFound;
  }
  return kMapOk;
}

void CTebinMap::AddCompensationPair(GeoPoint theoretical, GeoPoint real) {
  if (!compensation_) StartCompensation();
  if (pairs_.size() >= pairs_capacity_) pairs_capacity_ += kGrowBy;
  pairs_.push_back({theoretical, real});
  compensation_ = true;
  compensation_changed_ = true;
}

void CTebinMap::DeleteCompensationPair(size_t i) {
  if (i < pairs_.size()) pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(i));
}

void CTebinMap::ClearCompensationPairs() {
  if (pairs_.size() > 2) pairs_.resize(2);
}

// The pair nearest to the point (by its real or theoretical position) within
// the set's width moves it by that pair's offset; the first of equals wins.
void CTebinMap::NearestPairMove(const std::vector<CompensationPair>& pairs, bool from_real, GeoPoint* p) const {
  double best = static_cast<double>(header_.east) - header_.west;
  int64_t dx = 0, dy = 0;
  for (const CompensationPair& pair : pairs) {
    const GeoPoint& at = from_real ? pair.real : pair.theoretical;
    const double d = std::hypot(static_cast<double>(p->lon) - at.lon, static_cast<double>(p->lat) - at.lat);
    if (d < best) {
      best = d;
      const GeoPoint& to = from_real ? pair.theoretical : pair.real;
      dx = static_cast<int64_t>(to.lon) - at.lon;
      dy = static_cast<int64_t>(to.lat) - at.lat;
    }
  }
  p->lon = static_cast<int32_t>(p->lon + dx);
  p->lat = static_cast<int32_t>(p->lat + dy);
}

void CTebinMap::CompensatePoint(GeoPoint* p) const { NearestPairMove(pairs_, true, p); }
void CTebinMap::UncompensatePoint(GeoPoint* p) const { NearestPairMove(pairs_, false, p); }
void CTebinMap::CompensateWithOld(GeoPoint* p) const {
  if (!old_pairs_.empty()) NearestPairMove(old_pairs_, true, p);
}

GeoPoint CTebinMap::RecompensatedPosition(GeoPoint p) const {
  CompensateWithOld(&p);
  MapPoint m;
  GeoPoint back;
  if (GeoToMapPoint(p, &m) && MapToGeoPoint(m, &back)) return back;
  return p;
}

}  // namespace tebin
