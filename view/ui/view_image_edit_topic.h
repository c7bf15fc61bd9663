// The map view's painting on the map images themselves: a square brush, a
// flood fill and a text tool that change the cached image of the map under
// the mouse and mark that map edited (the save command of the map production
// writes it, or the raster map when it empties its cache), and the choice of
// the text's font (32946).
//
// No menu offers the tools: SetTools switches them on with the brush they
// paint with. Only a cached image at the view's zoom in the raster map's
// bitmap form (FlagBmpHandles 0) can be changed; elsewhere, and outside
// every map, the tools change the window alone and no image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QPoint>
#include <QRect>
#include <QSize>

#include "rastermap/image/palette.h"
#include "rastermap/map/map_types.h"
#include "tebin/gdi/objects.h"
#include "view/ui/view_topic.h"

namespace tebin {

class CTebinMap;

// The brush of the image tools: an 8 x 8 8-bit pattern whose colour table is
// the palette, and the side of the brush's square.
struct ImageBrush {
  Palette palette;
  PackedDib pattern;
  int size = 8;

  // A brush of one palette entry (the index is held within the palette).
  static ImageBrush OfIndex(const Palette& palette, int index, int size);
};

class ViewImageEditTopic final : public ViewTopic {
 public:
  enum : int { kBrushTool = 1, kFillTool = 2, kTextTool = 4 };
  enum : int { kCmdChooseFont = 32946 };

  explicit ViewImageEditTopic(CKestrinView& view);
  ~ViewImageEditTopic() override;

  void BindCommands() override;

  // The tools on (kBrushTool | kFillTool | kTextTool, 0 for none) and the
  // brush of the brush and the fill (neither paints without one).
  void SetTools(int tools, std::optional<ImageBrush> brush);
  int tools() const { return tools_; }
  const ImageBrush* brush() const { return brush_ ? &*brush_ : nullptr; }

  // The view's mouse: a press fills or writes, a move with the left button
  // down paints.
  void OnLButtonDown(QPoint p);
  void OnMouseMove(uint32_t flags, QPoint p);

  // The tools' work at a window point; each returns true when it changed a
  // map image.
  bool PaintBrush(QPoint p);
  bool FloodFill(QPoint p);
  // Runs the text dialog (192) for a click at `p`.
  void RunTextTool(QPoint p);
  // The dialog's callbacks: the text shown on the window at the point, and
  // written into the map images there.
  void PreviewText(int x, int y, const std::string& text);
  bool WriteText(int x, int y, const std::string& text);
  bool text_dialog_open() const { return text_dialog_open_; }

  // The text's font and colour (the font dialog of 32946 changes the font).
  const gdi::LogFont& text_font() const { return font_; }
  void SetTextFont(const gdi::LogFont& font) { font_ = font; }
  gdi::COLORREF text_colour() const { return colour_; }
  void SetTextColour(gdi::COLORREF colour) { colour_ = colour; }
  void ChooseFont();

 private:
  CTebinMap* EditableMap() const;
  gdi::Brush PatternBrush() const;
  MapPoint ToMap(QPoint p) const;
  // Draws `draw(dc, x, y)` into the cached image of `map`, (x, y) being the
  // map point `at` in that image's pixels, and marks the map edited. False
  // when the map has no image to change at the view's zoom.
  template <typename Draw>
  bool DrawIntoImage(CTebinMap* map, uint16_t index, MapPoint at, Draw draw);
  QSize TextSize(const std::string& text) const;

  int tools_ = 0;
  std::optional<ImageBrush> brush_;
  gdi::LogFont font_;
  gdi::COLORREF colour_ = gdi::RGB(0, 255, 255);
  bool text_dialog_open_ = false;
  // The last preview of the text dialog, erased by the next one.
  bool preview_shown_ = false;
  QRect preview_;
  QPoint last_brush_;
};

}  // namespace tebin
