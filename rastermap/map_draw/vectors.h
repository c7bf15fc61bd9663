// CVectors: the renderer of vector map tiles. It turns one piece of a tile
// into a bitmap of the display's depth, coloured through its own 256-colour
// palette (the map set's), with its layer flags and font table. The raster
// map object creates one on the first vector tile it draws (through
// DcMapCanvas) and keeps it; rendering never changes the tile: the pass
// counters of cased lines live in the renderer for one rendering.
//
// The display is true colour, so every fill is a solid colour and the
// per-colour pattern cache of 8-bit displays is never needed.
#pragma once

#include "tebin/gdi/device_context.h"
#include "tebin/gdi/objects.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "map/map_canvas.h"
#include "map/tvc_tile.h"

namespace tebin {

inline constexpr size_t kMaxFonts = 50;

class CVectors final : public TilePieceRenderer {
 public:
  // Reads the face of [Fonts] FontName of the program's profile (default
  // "Arial") into the font table.
  CVectors();
  ~CVectors() override;
  CVectors(const CVectors&) = delete;
  CVectors& operator=(const CVectors&) = delete;

  // Copies up to 256 entries into the renderer's own palette.
  void SetPalette(const Palette& palette) override;
  const Palette& palette() const { return palette_; }

  // A font record: three values kept with it and the LOGFONT. Slot -1
  // appends; a full table (50) ignores the call. The font becomes current.
  void AddFont(const gdi::LogFont& font, int32_t a, int32_t b, int32_t c, int slot);
  void RemoveFont(int slot);  // -1: all
  size_t font_count() const { return fonts_.size(); }

  // Piece `index` of a tile held in memory, or null when it cannot be
  // rendered (damaged piece, index out of range).
  std::unique_ptr<CanvasImage> RenderPiece(const TvcTile& tile, int index) override;
  gdi::Bitmap RenderPieceBitmap(const TvcTile& tile, int index);

 private:
  struct FontRecord {
    int32_t values[3] = {0, 0, 0};
    gdi::LogFont font;
  };

  gdi::Bitmap RenderVectorImage(const TvcImage& image);
  gdi::COLORREF Colour(int index) const;
  void DrawText(gdi::DeviceContext* dc, const TvcText& text);

  Palette palette_;
  std::vector<FontRecord> fonts_;
  int current_font_ = -1;
  std::array<uint8_t, 256> layer_flags_{};
};

// The whole tile of a file as one 24-bit DIB (its pieces put together), with
// the tile's palette; empty when the file is not a vector tile. For the image
// loader's renderer seam.
PackedDib RenderVectorTileFile(const std::string& path, Palette* palette);

}  // namespace tebin
