// Seeds of the fleet and catalog fuzz targets, made by those subsystems'
// own writers (the first byte of each seed picks the format, as the
// targets read it). Run by hand:  fuzz_make_other_seeds <tests/fuzz folder>
#include <cstdio>
#include <string>
#include <vector>

#include "catalog/engine/catalog_record.h"
#include "fleet/engine/fleet_file.h"
#include "fleet/engine/fleet_vehicle.h"
#include "fleet/engine/fleet_recording.h"
#include "fleet/engine/gps_track.h"
#include "fleet/engine/position_fix.h"
#include "tebin/core/env.h"

int main(int argc, char** argv) {
  using namespace tebin;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <tests/fuzz folder>\n", argv[0]);
    return 2;
  }
  const std::string root = std::string(argv[1]) + "/corpus/";
  auto put = [&](const std::string& target, const std::string& name, char kind, const std::string& bytes) {
    Env::Default()->CreateDir(root + target);
    Env::Default()->ReplaceFileContents(root + target + "/" + name, std::string(1, kind) + bytes);
  };
  put("fleet_files", "empty_fleet", 0, EncodeFleetFile(FleetTable{}));
  FleetRecording rec;
  rec.fleet_file = "flotta.fle";
  rec.entries.resize(3);
  put("fleet_files", "recording", 1, EncodeRecording(rec));
  PositionFixGrid grid;
  if (grid.Init(0, 0, 1000, 800)) put("fleet_files", "fix_grid", 2, grid.Encode());
  put("fleet_files", "track", 3,
      EncodeTrackFile("Percorso", {{34300000, 169900000, 12.5f, 100}, TrackPoint::Break(), {34300100, 169900100, 0, 160}}));
  std::vector<CatalogRecord> records(2);
  records[0].Id = 1;
  records[1].Id = 2;
  put("catalogs", "two_catalogs", 0, EncodeCatalogFile(0, records));
  put("catalogs", "picture_list", 1, EncodePictureList({"hotel.bmp", "museo.bmp"}));
  return 0;
}
