// Drawing a 1600 x 1200 view of a map set of 256 x 256 tiles (8-bit BMP,
// 12 x 10 tiles at scale 10000), at the tiles' own scale and at twice it,
// with the image cache emptied before each draw (cold) or kept (warm), for
// both cache forms (packed DIBs and device bitmaps).
//
//   build/rastermap-rel/bench/rastermap/rastermap_bench
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tebin/gdi/device_context.h"

#include "rastermap/image/dib.h"
#include "rastermap/map/area_file.h"
#include "rastermap/map/tebin_map.h"
#include "rastermap/map_draw/map_drawer.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"

namespace tebin {
namespace {

constexpr int kTile = 256;
constexpr int kCols = 12;
constexpr int kRows = 10;

// Writes the set once per process into a temporary folder.
std::string MakeSet(bool dib_cache) {
  char tmpl[] = "/tmp/rastermap_bench_XXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (!dir) std::abort();
  const std::string folder = std::string(dir) + "/";
  Env* env = Env::Default();
  env->CreateDir(folder + "cartine");
  Palette pal(256);
  for (int i = 0; i < 256; ++i) pal[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7), 0};
  AreaFileContent area;
  area.palette = pal;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      BitmapInfoHeader h = CDib::InitDibHeader(kTile, kTile, 8);
      h.clr_used = 256;
      DibLayout layout;
      ComputeDibLayout(h, &layout);
      PackedDib dib = AllocateDib(layout);
      for (uint32_t i = 0; i < 256; ++i) SetDibColor(&dib, layout, i, pal[i].red, pal[i].green, pal[i].blue);
      for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x)
          dib[layout.bits_offset + layout.stride * static_cast<size_t>(y) + static_cast<size_t>(x)] =
              static_cast<uint8_t>((x / 16 + y / 16 + r * kCols + c) & 0xFF);
      const std::string name = std::to_string(c) + "_" + std::to_string(r) + ".bmp";
      CDib writer;
      writer.WriteDibFile(folder + "cartine/" + name, dib, CDib::kBm);
      AreaFileEntry e;
      e.number = r * kCols + c + 1;
      e.name = name;
      e.box = {c * kTile, r * kTile, c * kTile + kTile - 1, r * kTile + kTile - 1};
      e.geo = {36000000 + e.box.left * 100, 162000000 - e.box.top * 80, 36000000 + (e.box.right + 1) * 100 - 1,
               162000000 - (e.box.bottom + 1) * 80 + 1};
      e.scale = 10000;
      e.width = e.height = kTile;
      if (e.number == 1) {
        e.has_projection = true;
        e.projection.type = kProjLinear;
      }
      area.entries.push_back(e);
    }
  }
  env->ReplaceFileContents(folder + "b.are", FormatAreaFile(area));
  IniFile ini(folder + "b.ktr");
  ini.SetString("AREAS", "Area1", "b.are");
  ini.SetString("FLAGS", "Bitmaps", "1");
  ini.SetString("FLAGS", "FlagBmpHandles", dib_cache ? "1" : "0");
  ini.SetString("MEMORY", "SpaceForBitmaps", "262144");  // 256 MB: the whole set fits
  ini.Save();
  return folder + "b.ktr";
}

CTebinMap* OpenSet(bool dib_cache) {
  static CTebinMap* maps[2] = {nullptr, nullptr};
  CTebinMap*& m = maps[dib_cache ? 1 : 0];
  if (!m) {
    m = new CTebinMap();
    if (m->OpenProject(MakeSet(dib_cache)) != kMapOk) {
      std::fprintf(stderr, "open failed: %s\n", m->error_text().c_str());
      std::abort();
    }
  }
  return m;
}

// args: dib cache (1) or device bitmaps (0); zoom; warm (1) or cold (0).
void BM_DrawView(benchmark::State& state) {
  const bool dib_cache = state.range(0) != 0;
  const double zoom = static_cast<double>(state.range(1));
  const bool warm = state.range(2) != 0;
  CTebinMap* map = OpenSet(dib_cache);
  QImage image(1600, 1200, QImage::Format_RGB32);
  gdi::DeviceContext dc(&image);
  const double mw = 1600 * zoom / 10000, mh = 1200 * zoom / 10000;
  // Off the tile grid, so that every edge cuts a tile.
  const double mx = 100.5, my = 70.5;
  map->FreeBitmapCache(-1, -1);
  if (warm) DrawMap(map, &dc, 0, 0, 1600, 1200, mx, my, mw, mh, zoom);
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      map->FreeBitmapCache(-1, -1);
      state.ResumeTiming();
    }
    const int r = DrawMap(map, &dc, 0, 0, 1600, 1200, mx, my, mw, mh, zoom);
    if (r != kMapOk) state.SkipWithError("draw failed");
    dc.Flush();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["cache_MB"] = static_cast<double>(map->cache_bytes()) / (1 << 20);
}

BENCHMARK(BM_DrawView)
    ->ArgNames({"dib", "zoom", "warm"})
    ->Args({1, 10000, 0})
    ->Args({1, 10000, 1})
    ->Args({1, 20000, 1})
    ->Args({0, 10000, 0})
    ->Args({0, 10000, 1})
    ->Args({0, 20000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tebin

BENCHMARK_MAIN();
