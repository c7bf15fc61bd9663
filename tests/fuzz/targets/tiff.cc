// TIFF images.
#include "rastermap/image/byte_source.h"
#include "rastermap/image/palette.h"
#include "rastermap/image/tiff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tebin::MemorySource source(data, size);
  tebin::CTiff tiff;
  tebin::Palette palette;
  const tebin::PackedDib dib = tiff.ReadTiffFrom(&source, &palette);
  // A refusal always says why.
  if (dib.empty() && tiff.error_text().empty()) __builtin_trap();
  return 0;
}
