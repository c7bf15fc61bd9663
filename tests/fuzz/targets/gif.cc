// GIF images.
#include "tests/fuzz/fuzz_scratch.h"
#include "rastermap/image/gif.h"
#include "rastermap/image/palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tebin::CGif gif;
  tebin::Palette palette;
  gif.ReadGifMemory(data, size, &palette);
  const std::string path = tebin::fuzz::Scratch::Get().Put("in.gif", tebin::fuzz::Bytes(data, size));
  tebin::GifInfo info;
  gif.ReadGifInfo(path, &info);
  return 0;
}
