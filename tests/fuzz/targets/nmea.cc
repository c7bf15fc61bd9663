// NMEA sentences from a GPS receiver, one per line.
#include <string_view>

#include "fleet/engine/nmea_receiver.h"
#include "tests/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = tebin::fuzz::Bytes(data, size);
  tebin::NmeaFix fix;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    tebin::NmeaChecksumOk(line);
    tebin::ParseNmeaSentence(line, &fix);
    if (eol == std::string_view::npos) break;
    text.remove_prefix(eol + 1);
  }
  return 0;
}
