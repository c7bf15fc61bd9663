// Texts and records a position supplier sends over the local socket: the
// position text "<index>=<lon>,<lat>" and the advise data of each format
// (the first byte picks text or a binary record).
#include <string>

#include "fleet/engine/fleet_supplier_link.h"
#include "tests/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tebin::FleetPositionRecord r;
  const std::string_view text = tebin::fuzz::Bytes(data, size);
  if (tebin::ParsePositionText(text, &r)) {
    tebin::FleetPositionRecord again;
    if (!tebin::ParsePositionText(tebin::FormatPositionText(r), &again) || again.vehicle != r.vehicle ||
        again.lon != r.lon || again.lat != r.lat)
      __builtin_trap();
  }
  if (size >= 1) {
    const uint32_t format = data[0] % 2 == 0 ? tebin::ipc::kFormatText : tebin::ipc::kFormatText + 1;
    tebin::DecodeSupplierData(format, std::string(text.substr(1)));
  }
  return 0;
}
