#include "tools/coord_supplier/supplier_service.h"

#include <cstdio>

namespace tebin {

int SupplierService::VehicleOfItem(const std::string& item) {
  constexpr std::string_view kPrefix = "Element";
  if (item.size() <= kPrefix.size() || item.compare(0, kPrefix.size(), kPrefix) != 0) return -1;
  if (item.size() - kPrefix.size() > 5) return -1;
  int v = 0;
  for (size_t i = kPrefix.size(); i < item.size(); ++i) {
    if (item[i] < '0' || item[i] > '9') return -1;
    v = v * 10 + (item[i] - '0');
  }
  return v <= 32767 ? v : -1;
}

bool SupplierService::AdviseStart(const std::string& topic, const std::string& item, uint32_t) {
  const int v = VehicleOfItem(item);
  if (topic != kTopic || v < 0) return false;
  loops_[CurrentPeer()].insert(v);
  return true;
}

void SupplierService::AdviseStop(const std::string&, const std::string& item) {
  const auto it = loops_.find(CurrentPeer());
  if (it == loops_.end()) return;
  it->second.erase(VehicleOfItem(item));
  if (it->second.empty()) loops_.erase(it);
}

void SupplierService::PeerClosed(uint64_t peer) { loops_.erase(peer); }

std::set<int> SupplierService::advised() const {
  std::set<int> all;
  for (const auto& [peer, vehicles] : loops_) all.insert(vehicles.begin(), vehicles.end());
  return all;
}

TrackPoint SupplierService::PositionAt(int vehicle, int64_t step) const {
  if (track_.empty()) return {};
  const int64_t n = static_cast<int64_t>(track_.size());
  const int64_t at = (step + static_cast<int64_t>(vehicle) * spread_) % n;
  return track_[static_cast<size_t>(at < 0 ? at + n : at)];
}

std::string SupplierService::PositionText(int vehicle, const TrackPoint& p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d=%ld,%ld", vehicle, static_cast<long>(p.lon), static_cast<long>(p.lat));
  return buf;
}

int SupplierService::AdviseStep(ipc::IpcServer* server, int64_t step) const {
  int sent = 0;
  for (int v : advised()) {
    const TrackPoint p = PositionAt(v, step);
    const std::string item = "Element" + std::to_string(v);
    sent += server->Advise(kTopic, item, PositionText(v, p));
  }
  return sent;
}

}  // namespace tebin
