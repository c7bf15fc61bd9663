// The fleet's files: the fleet table (".fle"), recordings (".rec"), the
// position corrections (".fix") and GPS tracks (".trk"). The first byte
// picks the format, so one target covers the four small decoders.
#include <string>
#include <vector>

#include "fleet/engine/fleet_file.h"
#include "fleet/engine/fleet_vehicle.h"
#include "fleet/engine/fleet_recording.h"
#include "fleet/engine/gps_track.h"
#include "fleet/engine/position_fix.h"
#include "tests/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes = tebin::fuzz::Bytes(data + 1, size - 1);
  std::string error;
  switch (data[0] % 4) {
    case 0: {
      tebin::FleetTable table;
      if (tebin::DecodeFleetFile(bytes, &table, &error)) {
        tebin::FleetTable again;
        if (!tebin::DecodeFleetFile(tebin::EncodeFleetFile(table), &again, &error)) __builtin_trap();
      }
      break;
    }
    case 1: {
      tebin::FleetRecording rec;
      if (tebin::DecodeRecording(bytes, &rec, &error)) {
        tebin::FleetRecording again;
        if (!tebin::DecodeRecording(tebin::EncodeRecording(rec), &again, &error)) __builtin_trap();
      }
      break;
    }
    case 2: {
      tebin::PositionFixGrid grid;
      if (grid.Decode(bytes, &error)) {
        tebin::PositionFixGrid again;
        if (!again.Decode(grid.Encode(), &error)) __builtin_trap();
      }
      break;
    }
    default: {
      std::vector<tebin::TrackPoint> points;
      tebin::DecodeTrackFile(bytes, &points, &error);
      break;
    }
  }
  return 0;
}
