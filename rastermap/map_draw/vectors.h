// CVectors: the renderer of vector map tiles and vector drawings. It turns
// one piece of a tile into a bitmap of the display's depth, coloured through
// its own 256-colour palette (the map set's), with its layer flags and font
// table. The raster map object creates one on the first vector tile it draws
// (through DcMapCanvas) and keeps it; rendering never changes the tile: the
// pass counters of cased lines live in the renderer for one rendering.
//
// It also holds at most one vector drawing (vector/vec_drawing.h):
// LoadDrawing reads it, with its palette and fonts replacing the renderer's,
// and Draw draws it into a device context through the view state (origin,
// window offset, zoom, rotation), layer group by layer group. Drawing never
// changes the loaded drawing either: which objects a call has drawn, the
// pictures and the sub-drawings' renderers are kept here.
//
// It reads the display's figures when it is made: on a display of 8 bits
// per pixel a fill is a pattern brush of an 8 x 8 bitmap of its palette
// index (made once per index and palette and kept), on any other a solid
// colour; the millimetres per pixel keep drawn bands as wide across as
// along on displays with non-square pixels.
#pragma once

#include "tebin/gdi/device_context.h"
#include "tebin/gdi/objects.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "rastermap/map/map_canvas.h"
#include "rastermap/map/tvc_tile.h"
#include "rastermap/image/picture.h"
#include "rastermap/vector/vec_drawing.h"

namespace tebin {

inline constexpr size_t kMaxFonts = 50;

class CVectors final : public TilePieceRenderer {
 public:
  // Reads the display's figures and, when the family named by [Fonts]
  // FontName of the program's profile (default "Arial") exists, puts it
  // into the font table; otherwise the table stays empty and texts are not
  // drawn.
  CVectors();
  ~CVectors() override;
  CVectors(const CVectors&) = delete;
  CVectors& operator=(const CVectors&) = delete;

  // Copies up to 256 entries into the renderer's own palette and empties
  // the pattern cache.
  void SetPalette(const Palette& palette) override;
  const Palette& palette() const { return palette_; }

  // The display's figures read at construction.
  int bits_per_pixel() const { return bits_per_pixel_; }
  int planes() const { return planes_; }
  int horizontal_resolution() const { return horz_res_; }
  int vertical_resolution() const { return vert_res_; }
  // Rounded to 0.00001.
  double mm_per_pixel_x() const { return mm_per_pixel_x_; }
  double mm_per_pixel_y() const { return mm_per_pixel_y_; }
  // The brush of a palette index: a pattern of the cached 8 x 8 bitmap on
  // an 8-bit display, a solid colour otherwise.
  gdi::Brush FillBrush(int index);
  // Palette indexes with a cached pattern bitmap.
  size_t cached_patterns() const;

  // The tile palette of a file; empty when the file does not open, is no
  // vector tile or has no tile palette. Reads only the header and the
  // palette.
  static Palette ReadTilePalette(const std::string& path);

  // A font record: three values kept with it and the LOGFONT. Slot -1
  // appends; a full table (50) ignores the call. The font becomes current.
  void AddFont(const gdi::LogFont& font, int32_t a, int32_t b, int32_t c, int slot);
  void RemoveFont(int slot);  // -1: all
  size_t font_count() const { return fonts_.size(); }

  // Piece `index` of a tile held in memory, or null when it cannot be
  // rendered (damaged piece, index out of range).
  std::unique_ptr<CanvasImage> RenderPiece(const TvcTile& tile, int index) override;
  gdi::Bitmap RenderPieceBitmap(const TvcTile& tile, int index);

  // ---- Vector drawings ----------------------------------------------------
  // Releases the current drawing, then reads `path` (a Linux path) with its
  // companion settings. 1 when the drawing was read, 0 otherwise (the reason
  // in drawing_error()).
  int LoadDrawing(const std::string& path);
  // Releases the drawing (writing its settings when one was loaded), the
  // picture cache and the sub-drawings.
  void DeleteContents();
  bool drawing_loaded() const { return drawing_.loaded(); }
  const std::string& drawing_error() const { return drawing_.error(); }
  // Header (width and height are the icon size of the fleet link), tables.
  const VecDrawing& drawing() const { return drawing_; }
  const VecTile* LockTile(int t) { return drawing_.LockTile(t); }
  // The companion settings of the loaded drawing.
  const std::string& settings_path() const { return settings_path_; }
  VecSettings& settings() { return settings_; }
  void ReadSettings();
  void WriteSettings();
  // Background colour and whether Draw fills the target with it.
  void SetBackground(gdi::COLORREF colour, bool fill);
  // The drawing's font table into the renderer's (no change for a drawing
  // with a vector font block).
  bool ReadFonts();

  // Draws the drawing into the rectangle whose top-left corner is (x, y); a
  // non-zero x or y becomes the window offset, a zero keeps the previous one.
  void Draw(gdi::DeviceContext* dc, int x, int y, int width, int height);
  // Numbers separated by commas, each group ended by a full stop. False (the
  // groups unchanged) for text that is not such a list.
  bool SetLayerGroups(const std::string& text);
  void SetZoom(double zoom) { zoom_ = zoom; }
  double zoom() const { return zoom_; }
  int pass() const { return pass_; }
  // The view state callers set before drawing.
  double rotation = 0;   // radians
  gdi::Point window_offset;
  gdi::Point view_origin;
  // Polled before each row of tiles; true stops the drawing pass (the view
  // installs the S key; unset, nothing stops it).
  void SetStopPoll(std::function<bool()> poll) { stop_poll_ = std::move(poll); }

 private:
  struct FontRecord {
    int32_t values[3] = {0, 0, 0};
    gdi::LogFont font;
  };

  struct TextRun {
    int x = 0;  // device point of the line's start
    int y = 0;
    double angle = 0;
    const std::string* text = nullptr;
  };
  struct PictureSlot {
    std::string name;
    VectorPicture picture;
  };
  class DrawPass;

  gdi::Bitmap RenderVectorImage(const TvcImage& image);
  gdi::COLORREF Colour(int index) const;
  void DrawText(gdi::DeviceContext* dc, const TvcText& text);
  // Tile and drawing texts: the font entry, style code, height, size factor
  // and colour as tile texts take them; with `stacking` lines after the
  // first start under the previous one.
  void DrawTextRuns(gdi::DeviceContext* dc, size_t font, int16_t style, int16_t height, float size_factor,
                    gdi::COLORREF colour, bool stacking, const std::vector<TextRun>& runs);
  const VectorPicture* Picture(const VecObject& object);
  CVectors* SubDrawing(int entry);

  Palette palette_;
  std::array<PackedDib, 256> patterns_;
  int bits_per_pixel_ = 32, planes_ = 1, horz_res_ = 0, vert_res_ = 0;
  double mm_per_pixel_x_ = 0, mm_per_pixel_y_ = 0;
  std::vector<FontRecord> fonts_;
  int current_font_ = -1;
  std::array<uint8_t, 256> layer_flags_{};

  // The vector drawing and its view state.
  VecDrawing drawing_;
  std::string settings_path_;
  VecSettings settings_;
  gdi::COLORREF background_ = 0;
  bool background_fill_ = false;
  double zoom_ = 1;
  int pass_ = 1;
  std::vector<std::vector<uint8_t>> layer_groups_;
  std::unordered_set<uint64_t> drawn_;  // tile << 32 | offset, this pass
  std::vector<PictureSlot> pictures_;
  std::vector<std::unique_ptr<CVectors>> sub_drawings_;
  int depth_ = 0;  // nesting of sub-drawings
  std::function<bool()> stop_poll_;
};

// Image 0 of a vector tile file as a 24-bit DIB, with the tile's palette
// (else the image's); empty when the file is not a vector tile. The image
// loader's fallback for files whose magic it does not know.
PackedDib RenderVectorTileFile(const std::string& path, Palette* palette);

}  // namespace tebin
