// Profile (INI) files: parsed, rendered, one key changed in place.
#include "tebin/core/ini_file.h"
#include "tests/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tebin::IniFile ini;
  ini.Parse(tebin::fuzz::Bytes(data, size));
  const std::string text = ini.Render();
  ini.SetString("Fuzz", "Key", "value");
  ini.GetString("Fuzz", "Key", "");
  tebin::IniFile again;
  again.Parse(text);
  return 0;
}
