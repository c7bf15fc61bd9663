// Resource ids by name. Each kind of id (dialog templates, controls,
// commands, strings) has its own header with an X-macro list, so that the
// names are constants for the code and a table for the resource test.
#pragma once

#include <string_view>

namespace tebin::res {

struct IdName {
  std::string_view name;
  int value;
};

}  // namespace tebin::res

#define TEBIN_RES_DEFINE_ID(name, value) inline constexpr int name = value;
#define TEBIN_RES_ID_NAME(name, value) ::tebin::res::IdName{#name, value},
