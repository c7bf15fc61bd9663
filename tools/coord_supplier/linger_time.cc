#include "tools/coord_supplier/linger_time.h"

#include <cstdlib>

#include "fleet/engine/fleet_supplier_link.h"

namespace tebin {

namespace {

constexpr long kMostSeconds = 86400;

bool ParseSeconds(const char* text, long* seconds) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 1 || v > kMostSeconds) return false;
  *seconds = v;
  return true;
}

}  // namespace

bool ChooseLingerSeconds(const char* option, const char* variable, long* seconds, std::string* error) {
  const std::string what = " is not a number of seconds from 1 to " + std::to_string(kMostSeconds);
  if (option != nullptr) {
    if (ParseSeconds(option, seconds)) return true;
    *error = std::string("--linger-s ") + option + what;
    return false;
  }
  if (variable != nullptr && *variable != '\0') {
    if (ParseSeconds(variable, seconds)) return true;
    *error = std::string(kSupplierLingerVariable) + "=" + variable + what;
    return false;
  }
  *seconds = 0;
  return true;
}

}  // namespace tebin
