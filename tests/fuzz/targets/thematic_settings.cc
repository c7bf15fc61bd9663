// Thematic settings files (".tgp"): the project's display settings and
// analyses, read from section "GIS" of an INI text.
#include <string>

#include "thematic/engine/gis_project.h"
#include "tests/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = tebin::fuzz::Scratch::Get().Put("input.tgp", tebin::fuzz::Bytes(data, size));
  tebin::CGisProject project;
  project.ReadSettings("GIS", path);
  // What was read writes back and reads again without trouble.
  const std::string again = tebin::fuzz::Scratch::Get().folder() + "again.tgp";
  tebin::fuzz::Scratch::Get().Put("again.tgp", "");
  if (!project.WriteSettings("GIS", again)) __builtin_trap();
  tebin::CGisProject reread;
  reread.ReadSettings("GIS", again);
  return 0;
}
