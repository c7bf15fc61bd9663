// A whole vector drawing file, every tile locked once. External tile-group
// files are missing here, so their tiles come out empty at their places.
#include "tests/fuzz/fuzz_scratch.h"
#include "rastermap/vector/vec_drawing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = tebin::fuzz::Scratch::Get().Put("in.vec", tebin::fuzz::Bytes(data, size));
  tebin::VecDrawing drawing;
  if (!drawing.Load(path)) return 0;
  const int tiles = drawing.tile_count() < 4096 ? drawing.tile_count() : 4096;
  for (int t = 0; t < tiles; ++t) drawing.LockTile(t);
  return 0;
}
