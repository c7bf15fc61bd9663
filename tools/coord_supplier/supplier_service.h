// The supplier's service: answers conversations on the topic "Posizioni"
// and, once a second (or at the interval given), advises each vehicle whose
// item "Element<i>" has an advise loop its next position on the track, in
// the loop's text format: "<i>=<lon>,<lat>". Vehicle i runs `spread` seconds of track ahead of vehicle i - 1,
// and every vehicle starts again at the beginning after the last point.
// Several programs may follow vehicles at once: each conversation's loops
// are kept apart, so one program's unadvise or end leaves the others' alone.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fleet/engine/gps_track.h"
#include "tebin/ipc/server.h"

namespace tebin {

class SupplierService : public ipc::ServiceHandler {
 public:
  static constexpr const char* kTopic = "Posizioni";

  SupplierService(std::vector<TrackPoint> track, int spread) : track_(std::move(track)), spread_(spread) {}

  // The server whose conversations call this handler: it tells which peer
  // starts or stops a loop. Without one, every loop counts as one peer's.
  void set_server(const ipc::IpcServer* server) { server_ = server; }

  bool AcceptTopic(const std::string& topic) override { return topic == kTopic; }
  bool AdviseStart(const std::string& topic, const std::string& item, uint32_t format) override;
  void AdviseStop(const std::string& topic, const std::string& item) override;
  void PeerClosed(uint64_t peer) override;

  // The vehicle an item names ("Element<i>", i from 0 to 32767), or -1.
  static int VehicleOfItem(const std::string& item);
  // Vehicle `vehicle`'s position at step `step`.
  TrackPoint PositionAt(int vehicle, int64_t step) const;
  // The text the link reads: "<i>=<lon>,<lat>".
  static std::string PositionText(int vehicle, const TrackPoint& p);

  // Advises every advised vehicle its position at `step`; the number of
  // pushes delivered.
  int AdviseStep(ipc::IpcServer* server, int64_t step) const;
  // The vehicles some conversation has a loop on.
  std::set<int> advised() const;

 private:
  uint64_t CurrentPeer() const { return server_ ? server_->current_peer() : 0; }

  std::vector<TrackPoint> track_;
  int spread_;
  const ipc::IpcServer* server_ = nullptr;
  std::map<uint64_t, std::set<int>> loops_;  // by peer
};

}  // namespace tebin
