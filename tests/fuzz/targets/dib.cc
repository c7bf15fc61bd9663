// BM, RM and PM bitmap files, as the bitmap pieces of vector tiles and
// picture files reach the reader.
#include "tests/fuzz/fuzz_scratch.h"
#include "rastermap/image/dib.h"
#include "rastermap/image/palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tebin::CDib dib;
  tebin::Palette palette;
  dib.ReadDibMemory(data, size, &palette);
  // The file path checks the compression of a BM header too.
  const std::string path = tebin::fuzz::Scratch::Get().Put("in.bmp", tebin::fuzz::Bytes(data, size));
  dib.LoadDibFile(path, &palette);
  return 0;
}
