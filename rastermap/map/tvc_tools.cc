// Map-maker tools over vector tile files (layout in tvc_tile.cc).
#include "rastermap/image/dib.h"
#include "rastermap/image/gif.h"
#include "rastermap/map/tvc_tile.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"

namespace tebin {

namespace {

constexpr uint64_t kMaxTileFileBytes = uint64_t{64} << 20;

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

bool ReadTile(const std::string& path, TvcTile* tile, std::string* error, Env* env) {
  const int64_t size = env->FileSize(path);
  if (size < 0) return Fail(error, "File non trovato");
  if (static_cast<uint64_t>(size) > kMaxTileFileBytes) return Fail(error, "vector tile too large");
  std::string bytes;
  if (!env->ReadFileToString(path, &bytes)) return Fail(error, "Errore di lettura su disco!");
  return TvcTile::Parse(std::move(bytes), tile, error);
}

}  // namespace

Palette TilePalette(const TvcTile& tile, int image) {
  if (!tile.palette().empty()) return tile.palette();
  if (tile.header().kind != kTvcKindVector) return {};
  TvcImage img;
  if (!tile.DecodeVectorImage(image, &img, nullptr)) return {};
  return img.palette;
}

bool MoveTileLayer16ToLayer0(const std::string& path, std::string* error, Env* env) {
  env = env ? env : Env::Default();
  TvcTile tile;
  if (!ReadTile(path, &tile, error, env)) return false;
  if (tile.header().kind != kTvcKindVector) return Fail(error, "not a tile of vector images");
  std::vector<std::string> images;
  for (int i = 0; i < tile.image_count(); ++i) {
    TvcImage img;
    if (!tile.DecodeVectorImage(i, &img, error)) return false;
    std::string bytes(tile.ImageBytes(i));
    // The records follow the header, the palette and the layer list; walk
    // them in the stored bytes so that records of other kinds stay as they are.
    size_t pos = kTvcImageHeaderSize + 4 * img.palette.size() + 2 * img.layers.size();
    const int16_t records = static_cast<int16_t>(DecodeFixed16(bytes.data() + 8));
    for (int r = 0; r < records && pos + 4 <= bytes.size(); ++r) {
      const uint16_t len = DecodeFixed16(bytes.data() + pos + 2);
      if (len < 4) break;  // DecodeVectorImage refused such a record already
      if (static_cast<uint8_t>(bytes[pos + 1]) == 16) bytes[pos + 1] = 0;
      pos += len;
    }
    images.push_back(std::move(bytes));
  }
  const std::string out = BuildTvcTile(tile.header(), tile.palette(), images);
  if (!env->ReplaceFileContents(path, out)) return Fail(error, "Errore di scrittura su disco!");
  return true;
}

bool ConvertTileImagesToGif(const std::string& path, std::string* error, Env* env) {
  env = env ? env : Env::Default();
  TvcTile tile;
  if (!ReadTile(path, &tile, error, env)) return false;
  const int16_t kind = tile.header().kind;
  if (kind == kTvcKindVector || kind == kTvcKindGif) return true;
  if (kind < 1) return Fail(error, "Problemi con i file");
  std::vector<std::string> gifs;
  for (int i = 0; i < tile.image_count(); ++i) {
    const std::string_view bytes = tile.ImageBytes(i);
    CDib reader;
    Palette pal;
    const PackedDib dib = reader.ReadDibMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &pal);
    std::string gif;
    if (dib.empty() || !CGif::EncodeGif(dib, &gif)) return Fail(error, "Problemi con i file");
    gifs.push_back(std::move(gif));
  }
  TvcHeader h = tile.header();
  h.kind = kTvcKindGif;
  if (!env->ReplaceFileContents(path, BuildTvcTile(h, tile.palette(), gifs)))
    return Fail(error, "Errore di scrittura su disco!");
  return true;
}

}  // namespace tebin
