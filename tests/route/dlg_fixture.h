// The route dialog tests use the shared dialog fixture.
#pragma once

#include <string>

#include "route/dialogs/route_params_dlg.h"
#include "tests/support/dialog_test.h"

namespace tebin::testing {

using RouteDialogTest = DialogTest;

// A document stand-in for the route parameters that records the address
// lookups of the start page.
class FakeParamsServices : public RouteParamsServices {
 public:
  int NetScaleLevel() const override { return scale; }
  std::string StreetName(uint32_t id) const override { return id == 7 ? "Via Roma" : ""; }
  std::string ZoneName(uint32_t zone) const override { return zone ? "Milano" : ""; }
  int FindAddress(const std::string& street, const std::string& zone, int level, uint16_t house,
                  DefaultPointSetting* point) override {
    ++lookups;
    last_street = street;
    point->streetId = 9;
    point->zone = (5u << 4) | static_cast<uint32_t>(level);
    return result;
  }
  bool ChooseAddress(DefaultPointSetting*, std::string*) override { return false; }
  NameComboHost* name_host() override { return nullptr; }
  NameListScratch name_scratch() const override { return {}; }
  int scale = 0;
  int result = 1;
  int lookups = 0;
  std::string last_street;
};

}  // namespace tebin::testing
