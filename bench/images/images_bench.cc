// Decoding a 2000 x 2000 8-bit GIF and a 2000 x 2000 24-bit LZW TIFF with
// our readers and with giflib and libtiff, on the same files: each alone, and
// in turns for the ratios (DecodeToLibrary). The files are
// made at start-up in a temporary folder: the GIF by our writer, the TIFF by
// libtiff.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <tiffio.h>

#include "bench/support/alternating.h"
#include "rastermap/image/dib.h"
#include "rastermap/image/gif.h"
#include "rastermap/image/tiff.h"

namespace {

// A synthetic map picture is built once, saved as a GIF and as two TIFFs with and without a
// predictor, and then decoded repeatedly to compare the project's readers with giflib and libtiff.
// TestFiles makes the files on its first call and hands out the same paths afterwards. The four
// decoders share one signature, path in and success out, so both benchmark functions take them as
// plain function pointers. The picture's side is fixed here for the writers, the libtiff output
// buffer and the pixel count alike.
constexpr int kSide = 2000;

// Something like a scanned map: flat areas, roads, text-like speckle.
uint8_t MapIndex(int x, int y, std::mt19937& rng) {
  // The 10000 keeps the second sum positive: 5 * x - y can fall to -1999, and a negative remainder
  // would pass the test < 2 and paint road everywhere there.
  if ((x + 3 * y) % 97 < 3 || (5 * x - y + 10000) % 151 < 2) return 200;  // roads
  // The generator is drawn from only inside the chosen 40-pixel cells, so the speckle depends on
  // the order in which pixels are visited as well as on the seed.
  if ((x / 40 + y / 40) % 7 == 0 && rng() % 4 == 0) return static_cast<uint8_t>(rng() % 256);
  // Flat areas use indices 16 to 79; at x = 130, y = 100 the sum is 7 + 13 = 20, giving 36.
  return static_cast<uint8_t>(16 + ((x / 120) * 7 + (y / 90) * 13) % 64);
}

struct Files {
  std::string dir;
  std::string gif;
  std::string tiff;
  std::string tiff_pred;
};

// The compression is set before the predictor because libtiff knows that tag only once the LZW
// codec is chosen. The default strip size comes last, as it is worked out from the row size that
// the earlier fields define.
void WriteTiff(const std::string& path, const std::vector<uint8_t>& rgb, int predictor) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) std::abort();
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kSide);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kSide);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tif, TIFFTAG_PREDICTOR, predictor);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  for (int y = 0; y < kSide; ++y) {
    TIFFWriteScanline(tif, const_cast<uint8_t*>(rgb.data()) + size_t{3} * kSide * y, y, 0);
  }
  TIFFClose(tif);
}

const Files& TestFiles() {
  static const Files files = [] {
    Files f;
    char tmpl[] = "/tmp/images_bench.XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    f.dir = tmpl;
    f.gif = f.dir + "/map.gif";
    f.tiff = f.dir + "/map.tif";
    f.tiff_pred = f.dir + "/map_pred.tif";
    std::mt19937 rng(1);
    tebin::BitmapInfoHeader h = tebin::CDib::InitDibHeader(kSide, kSide, 8);
    tebin::DibLayout layout;
    if (!tebin::ComputeDibLayout(h, &layout)) std::abort();
    tebin::PackedDib dib = tebin::AllocateDib(layout);
    // The casts wrap modulo 256, so index 200, the road colour, gets 1400 -> 120, 2600 -> 40 and
    // 55.
    for (uint32_t i = 0; i < 256; ++i) {
      tebin::SetDibColor(&dib, layout, i, static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13),
                         static_cast<uint8_t>(255 - i));
    }
    std::vector<uint8_t> rgb(size_t{3} * kSide * kSide);
    for (int y = 0; y < kSide; ++y) {
      // The bitmap is stored bottom-up: picture row 0 goes to the last stored row, 1999. Rows are
      // a stride apart, while the RGB copy is top-down and unpadded.
      uint8_t* row = dib.data() + layout.bits_offset + size_t(kSide - 1 - y) * layout.stride;
      for (int x = 0; x < kSide; ++x) {
        const uint8_t v = MapIndex(x, y, rng);
        row[x] = v;
        // The colour is looked up from the palette just filled, so the TIFFs hold the same picture
        // as the GIF, expanded to 24 bits.
        const tebin::PaletteEntry c = tebin::DibColor(dib, layout, v);
        uint8_t* px = rgb.data() + (size_t(y) * kSide + x) * 3;
        px[0] = c.red;
        px[1] = c.green;
        px[2] = c.blue;
      }
    }
    tebin::CGif writer;
    if (writer.WriteGif(f.gif, dib) != 1) std::abort();
    // The plain file goes first: with the horizontal predictor libtiff may difference rows in the
    // caller's own buffer, which would spoil a later write from it.
    WriteTiff(f.tiff, rgb, PREDICTOR_NONE);
    WriteTiff(f.tiff_pred, rgb, PREDICTOR_HORIZONTAL);
    std::printf("GIF %ju bytes, TIFF %ju bytes, TIFF with predictor %ju bytes\n",
                static_cast<uintmax_t>(std::filesystem::file_size(f.gif)),
                static_cast<uintmax_t>(std::filesystem::file_size(f.tiff)),
                static_cast<uintmax_t>(std::filesystem::file_size(f.tiff_pred)));
    // The folder's name outlives `files`, whose destructor runs first.
    static const std::string* const dir = new std::string(f.dir);
    // atexit takes a plain function pointer, so the lambda can capture nothing and reaches the
    // folder's name through a static.
    std::atexit([] { std::filesystem::remove_all(*dir); });
    return f;
  }();
  return files;
}

// One decode each, as a reader wanting the pixels would; false on a failure.
bool DecodeGifOurs(const std::string& path) {
  tebin::CGif gif;
  tebin::PackedDib dib = gif.ReadGif(path, nullptr);
  benchmark::DoNotOptimize(dib.data());
  return !dib.empty();
}

bool DecodeGifGiflib(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return false;
  const bool ok = DGifSlurp(gif) == GIF_OK;
  // SavedImages is read only after a successful slurp, which is what fills it.
  if (ok) benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
  DGifCloseFile(gif, &error);
  return ok;
}

bool DecodeTiffOurs(const std::string& path) {
  tebin::CTiff tiff;
  tebin::PackedDib dib = tiff.ReadTiff(path, nullptr);
  benchmark::DoNotOptimize(dib.data());
  return !dib.empty();
}

// Strips decoded into one RGB buffer.
bool DecodeTiffLibtiff(const std::string& path) {
  TIFFSetWarningHandler(nullptr);
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return false;
  // Allocated on every call, so the cost of the output buffer counts in the library's time.
  std::vector<uint8_t> rgb(size_t{3} * kSide * kSide);
  const tstrip_t strips = TIFFNumberOfStrips(tif);
  const tmsize_t strip_size = TIFFStripSize(tif);
  tmsize_t pos = 0;
  bool ok = true;
  for (tstrip_t s = 0; s < strips && ok; ++s) {
    // Strips land one after another in file order. The last may hold fewer rows than the others,
    // so the size asked for is capped at the room left in the buffer.
    const tmsize_t got =
        TIFFReadEncodedStrip(tif, s, rgb.data() + pos, std::min<tmsize_t>(strip_size, rgb.size() - pos));
    // An error returns -1; the loop then ends before the shifted position can be used.
    ok = got >= 0;
    pos += got;
  }
  benchmark::DoNotOptimize(rgb.data());
  TIFFClose(tif);
  return ok;
}

using Decoder = bool (*)(const std::string&);

void BM_Decode(benchmark::State& state, Decoder decode, const std::string* path) {
  for (auto _ : state) {
    if (!decode(*path)) state.SkipWithError("decode failed");
  }
  // Items are pixels, 4,000,000 for each decode, so the reported rate is pixels per second.
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

// The targets' ratios: our reader and the library on the same file in turns,
// in processor time of this thread; ratio = ours / the library's.
void BM_DecodeToLibrary(benchmark::State& state, Decoder ours, Decoder library, const std::string* path) {
  tebin::bench::AlternatingTimer timer;
  bool ok = true;
  for (auto _ : state) {
    // The decoder stands before && so that it still runs after an earlier failure; the other way
    // round, a failed turn would leave later turns timing nothing.
    timer.Ours([&] { ok = ours(*path) && ok; });
    timer.Reference([&] { ok = library(*path) && ok; });
  }
  if (!ok) state.SkipWithError("decode failed");
  timer.Report(state, "ours_ms", "library_ms");
}

const std::string* GifPath() { return &TestFiles().gif; }
const std::string* TiffPath() { return &TestFiles().tiff; }
const std::string* TiffPredPath() { return &TestFiles().tiff_pred; }

}  // namespace

// The path argument is evaluated before the benchmark's body starts, so making the files never
// falls inside a timed loop.
BENCHMARK_CAPTURE(BM_Decode, gif_ours, DecodeGifOurs, GifPath())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, gif_giflib, DecodeGifGiflib, GifPath())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, tiff_lzw_ours, DecodeTiffOurs, TiffPath())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, tiff_lzw_libtiff, DecodeTiffLibtiff, TiffPath())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, tiff_lzw_predictor_ours, DecodeTiffOurs, TiffPredPath())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, tiff_lzw_predictor_libtiff, DecodeTiffLibtiff, TiffPredPath())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeToLibrary, gif, DecodeGifOurs, DecodeGifGiflib, GifPath())
    ->Unit(benchmark::kMillisecond)
    ->Apply(tebin::bench::RatioRepetitions);
BENCHMARK_CAPTURE(BM_DecodeToLibrary, tiff_lzw, DecodeTiffOurs, DecodeTiffLibtiff, TiffPath())
    ->Unit(benchmark::kMillisecond)
    ->Apply(tebin::bench::RatioRepetitions);
BENCHMARK_CAPTURE(BM_DecodeToLibrary, tiff_lzw_predictor, DecodeTiffOurs, DecodeTiffLibtiff, TiffPredPath())
    ->Unit(benchmark::kMillisecond)
    ->Apply(tebin::bench::RatioRepetitions);

BENCHMARK_MAIN();
