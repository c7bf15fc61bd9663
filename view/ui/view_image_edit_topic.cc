/*
 * Paints with a square brush, a flood fill or text at a window point, twice over: on the window
 * for immediate sight, and in the cached image of the map lying there. Mouse events pass the tool
 * bits and reach one of the tools, which turns the point into a map point, asks the raster map
 * which map holds it and lets a shared helper draw into that map's image and mark it edited. The
 * text tool goes through a modal dialog whose callbacks preview and write. The brush, font and
 * colour kept here serve both drawings.
 */
#include "view/ui/view_image_edit_topic.h"

#include <algorithm>

#include <QFont>

#include "rastermap/image/dib.h"
#include "rastermap/map/tebin_map.h"
#include "rastermap/map_draw/map_drawer.h"
#include "tebin/gdi/device_context.h"
#include "tebin/ui/common_dialogs.h"
#include "view/places/small_dialogs.h"
#include "view/ui/kestrin_view.h"

namespace tebin {

ImageBrush ImageBrush::OfIndex(const Palette& palette, int index, int size) {
  ImageBrush b;
  b.palette = palette;
  // Gives every index the clamp below can yield an entry: 300 becomes 255 and -5 becomes 0, even
  // when the palette passed in is shorter.
  b.palette.resize(256);
  const uint8_t i = static_cast<uint8_t>(std::clamp(index, 0, 255));
  b.pattern = CDib::CreatePatternDib(0, i, &b.palette, 8);
  b.size = std::max(1, size);
  return b;
}

ViewImageEditTopic::ViewImageEditTopic(CKestrinView& view) : ViewTopic(view) {
  // The font record starts empty (the system's default face and size).
  font_.weight = 0;
}

ViewImageEditTopic::~ViewImageEditTopic() = default;

void ViewImageEditTopic::BindCommands() {
  CKestrinView& v = view_;
  v.OnCommand(kCmdChooseFont, [this] { ChooseFont(); });
  v.OnUpdateCommand(kCmdChooseFont,
                    [this, &v](CommandUi& ui) { ui.Enable(v.map_set_open() && (tools_ & kTextTool) != 0); });
}

void ViewImageEditTopic::SetTools(int tools, std::optional<ImageBrush> brush) {
  // Unknown bits are dropped, so 9 is kept as 1, the brush tool alone.
  tools_ = tools & (kBrushTool | kFillTool | kTextTool);
  brush_ = std::move(brush);
}

CTebinMap* ViewImageEditTopic::EditableMap() const { return view_.map_set_open() ? view_.raster_map() : nullptr; }

gdi::Brush ViewImageEditTopic::PatternBrush() const {
  if (!brush_) return gdi::Brush::Null();
  const std::optional<gdi::Brush> b = gdi::Brush::DibPattern(brush_->pattern.data(), brush_->pattern.size());
  return b ? *b : gdi::Brush::Null();
}

MapPoint ViewImageEditTopic::ToMap(QPoint p) const { return view_.viewport().WindowToMap(WindowPoint{p.x(), p.y()}); }

// Returns false with nothing drawn or marked when the point lies in no map, the map has no cached
// image of the bitmap form at this zoom, or its scale is 0.
template <typename Draw>
bool ViewImageEditTopic::DrawIntoImage(CTebinMap* map, uint16_t index, MapPoint at, Draw draw) {
  if (index == kNoMap || index >= map->total_maps()) return false;
  // The image is changed only where it is cached at the view's zoom: one
  // image pixel is then one window pixel.
  auto* image = dynamic_cast<GdiCanvasImage*>(map->CachedBitmapAt(index, view_.zoom()));
  if (!image || image->bitmap().IsNull()) return false;
  const uint32_t scale = map->map_scale(index);
  if (scale == 0) return false;
  const PixelBox& box = map->pixel_box(index);
  // Map units become image pixels through the scale, where 10000 is one to one: 300 units from the
  // left edge at scale 20000 give pixel 150. The product is taken in 64 bits because 300000 *
  // 10000 already exceeds a 32-bit int.
  const int x = static_cast<int>((static_cast<int64_t>(at.x) - box.left) * 10000 / scale);
  const int y = static_cast<int>((static_cast<int64_t>(at.y) - box.top) * 10000 / scale);
  {
    gdi::DeviceContext dc;
    dc.SelectObject(image->bitmap());
    draw(dc, x, y);
    dc.Flush();
  }
  map->MarkImageEdited(index);
  return true;
}

void ViewImageEditTopic::OnLButtonDown(QPoint p) {
  if (!EditableMap()) return;
  // The bits are tested separately, so with both set one press fills first and then opens the text
  // dialog. Text needs no brush.
  if (brush_ && (tools_ & kFillTool)) FloodFill(p);
  if (tools_ & kTextTool) RunTextTool(p);
}

void ViewImageEditTopic::OnMouseMove(uint32_t flags, QPoint p) {
  if ((tools_ & kBrushTool) && (flags & MK_LBUTTON) && brush_ && EditableMap()) PaintBrush(p);
}

bool ViewImageEditTopic::PaintBrush(QPoint p) {
  CTebinMap* map = EditableMap();
  if (!map || !brush_) return false;
  const gdi::Brush brush = PatternBrush();
  const int s = brush_->size;
  // Keeps the side exactly s for odd sizes too: s = 5 at x = 10 spans 8 to 13. The refresh
  // rectangle below uses the same corner and side.
  const auto square = [s](int x, int y) { return gdi::Rect{x - s / 2, y - s / 2, x - s / 2 + s, y - s / 2 + s}; };
  {
    auto dc = view_.BeginWindowDrawing();
    dc->FillRect(square(p.x(), p.y()), brush);
  }
  view_.RefreshScreen(QRect(p.x() - s / 2, p.y() - s / 2, s, s));
  const MapPoint m = ToMap(p);
  const MapLocation loc = map->LocateInMap(m, view_.zoom());
  const bool changed =
      DrawIntoImage(map, loc.map, m, [&](gdi::DeviceContext& dc, int x, int y) { dc.FillRect(square(x, y), brush); });
  view_.InvalidateMapBitmap();
  last_brush_ = p;
  return changed;
}

bool ViewImageEditTopic::FloodFill(QPoint p) {
  CTebinMap* map = EditableMap();
  if (!map || !brush_) return false;
  const gdi::Brush brush = PatternBrush();
  // Runs once on the window and once on the image, each time replacing the colour found at its own
  // starting pixel, so the two filled areas can differ. An invalid pixel ends it with nothing
  // filled.
  const auto fill = [&brush](gdi::DeviceContext& dc, int x, int y) {
    const gdi::COLORREF surface = dc.GetPixel(x, y);
    if (surface == gdi::CLR_INVALID) return;
    dc.SelectObject(brush);
    dc.ExtFloodFill(x, y, surface, gdi::FLOODFILLSURFACE);
  };
  {
    auto dc = view_.BeginWindowDrawing();
    fill(*dc, p.x(), p.y());
  }
  // The extent of a fill isn't known beforehand, so no rectangle is given.
  view_.RefreshScreen();
  const MapPoint m = ToMap(p);
  const MapLocation loc = map->LocateInMap(m, view_.zoom());
  const bool changed = DrawIntoImage(map, loc.map, m, fill);
  view_.InvalidateMapBitmap();
  return changed;
}

QSize ViewImageEditTopic::TextSize(const std::string& text) const {
  gdi::DeviceContext dc;
  dc.SelectObject(gdi::Font(font_));
  const gdi::Size s = dc.GetTextExtent(text);
  return QSize(s.cx, s.cy);
}

void ViewImageEditTopic::RunTextTool(QPoint p) {
  text_dialog_open_ = true;
  preview_shown_ = false;
  CMapTextDlg dialog(
      &view_, p.x(), p.y(), [this](int x, int y, const std::string& text) { PreviewText(x, y, text); },
      [this](int x, int y, const std::string& text) { WriteText(x, y, text); });
  // Blocks until the dialog closes; the preview and write callbacks run inside this call.
  dialog.DoModal();
  text_dialog_open_ = false;
  // The preview goes: what stays is what the images now hold.
  if (preview_shown_) view_.RedrawRect(preview_);
  preview_shown_ = false;
}

void ViewImageEditTopic::PreviewText(int x, int y, const std::string& text) {
  // The old preview must go before the new text is drawn, or redrawing its rectangle could wipe
  // out part of the new one where they overlap.
  if (preview_shown_) view_.RedrawRect(preview_);
  const QSize size = TextSize(text);
  {
    auto dc = view_.BeginWindowDrawing();
    dc->SelectObject(gdi::Font(font_));
    dc->SetTextColor(colour_);
    dc->SetBkMode(gdi::TRANSPARENT);
    dc->TextOut(x, y, text);
  }
  preview_ = QRect(x, y, size.width() + 1, size.height() + 1);
  preview_shown_ = true;
  view_.RefreshScreen(preview_);
}

bool ViewImageEditTopic::WriteText(int x, int y, const std::string& text) {
  CTebinMap* map = EditableMap();
  if (!map || text.empty()) return false;
  const auto write = [this, &text](gdi::DeviceContext& dc, int ix, int iy) {
    dc.SelectObject(gdi::Font(font_));
    dc.SetTextColor(colour_);
    dc.SetBkMode(gdi::TRANSPARENT);
    dc.TextOut(ix, iy, text);
  };
  const MapPoint m = ToMap(QPoint(x, y));
  const MapLocation first = map->LocateInMap(m, view_.zoom());
  bool changed = DrawIntoImage(map, first.map, m, write);
  // A text that runs into the next map is written into that map as well,
  // from the same point.
  const QSize size = TextSize(text);
  const MapLocation far = map->LocateInMap(ToMap(QPoint(x + size.width(), y + size.height())), view_.zoom());
  // The start lies outside this second map, so its pixel offset may be negative: 40 pixels left of
  // the edge gives x = -40, and the text's remainder lands inside. The draw stands left of || so
  // that it runs even when the first map has changed.
  if (far.map != kNoMap && far.map != first.map) changed = DrawIntoImage(map, far.map, m, write) || changed;
  view_.InvalidateMapBitmap();
  return changed;
}

void ViewImageEditTopic::ChooseFont() {
  QFont font = gdi::LogFontToQFont(font_);
  // Leaving the dialog without OK keeps the present font.
  if (RunFontDialog(font, &view_) != IDOK) return;
  font_ = gdi::QFontToLogFont(font);
}

}  // namespace tebin
