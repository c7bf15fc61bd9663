#include "view/ui/view_paint_topic.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <QPainter>
#include <QTimer>

#include "rastermap/image_draw/dib_draw.h"
#include "rastermap/map/tebin_map.h"
#include "rastermap/map_draw/map_drawer.h"
#include "tebin/res/string_ids_shown.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/gdi/device_context.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/string_ids.h"
#include "tebin/ui/drawing_pass.h"
#include "tebin/ui/messages.h"
#include "view/production/map_production.h"
#include "rastermap/map/map_texts.h"
#include "view/ui/kestrin_view.h"

namespace tebin {

namespace {


// Moves the pixels of `image` by (dx, dy) in place; what the move uncovers
// keeps its old pixels (the caller redraws it). No copy of the image is made.
void ShiftPixels(QImage* image, int dx, int dy) {
  const int w = image->width(), h = image->height();
  if (std::abs(dx) >= w || std::abs(dy) >= h) return;
  const int bpp = image->depth() / 8;
  const qsizetype stride = image->bytesPerLine();
  uchar* bits = image->bits();
  const size_t row_bytes = static_cast<size_t>(w - std::abs(dx)) * bpp;
  auto move_row = [&](int to, int from) {
    uchar* dst = bits + to * stride + std::max(dx, 0) * bpp;
    const uchar* src = bits + from * stride + std::max(-dx, 0) * bpp;
    std::memmove(dst, src, row_bytes);
  };
  // Rows are taken in the order that reads each source before it is overwritten.
  if (dy > 0) {
    for (int y = h - 1; y >= dy; --y) move_row(y, y - dy);
  } else {
    for (int y = 0; y < h + dy; ++y) move_row(y, y - dy);
  }
}

// "Aspetta" in the status bar for the length of a pass. The overlays' own
// status ends it when they are drawn; a pass without them (a copy of the
// kept picture, a repaint that leaves the overlays out, no network, a map
// that could not be drawn) gives back what the bar said before, so the wait
// text never outlives the drawing.
class WaitText {
 public:
  explicit WaitText(bool on) : on_(on) {
    if (!on_) return;
    wait_ = LoadResString(res::kStrDrawingWait);
    before_ = GetUiHooks().StatusText();
    PostStatusText(wait_);
  }
  ~WaitText() {
    if (!on_ || GetUiHooks().StatusText() != wait_) return;
    PostStatusText(before_.empty() || before_ == wait_ ? LoadResString(res::kStrReady) : before_);
  }
  WaitText(const WaitText&) = delete;
  WaitText& operator=(const WaitText&) = delete;

 private:
  bool on_;
  std::string wait_;
  std::string before_;
};

}  // namespace

ViewPaintTopic::ViewPaintTopic(CKestrinView& view) : ViewTopic(view), stale_(view.ClientRect()), failures_(view) {}

void ViewPaintTopic::ToggleAndRedraw(bool* flag) {
  *flag = !*flag;
  InvalidateMapBitmap();
  Invalidate();
  UpdateWindow();
}

void ViewPaintTopic::BindCommands() {
  CKestrinView& v = view_;
  auto network_open = [&v] { return v.host() && v.host()->IsNetworkOpen(); };
  v.OnCommand(res::kCmdViewNetwork, [this] { ToggleAndRedraw(&network_shown_); });
  v.OnUpdateCommand(res::kCmdViewNetwork, [this, network_open](CommandUi& ui) {
    ui.Enable(network_open());
    ui.SetCheck(network_shown_);
  });
  v.OnCommand(res::kCmdViewSigns, [this] { ToggleAndRedraw(&signs_shown_); });
  v.OnUpdateCommand(res::kCmdViewSigns, [this, network_open](CommandUi& ui) {
    ui.Enable(network_open());
    ui.SetCheck(signs_shown_);
  });
  v.OnCommand(res::kCmdViewHouseNumbers, [this, &v] {
    if (!v.host()) return;
    v.host()->SetHouseNumbersShown(!v.host()->house_numbers_shown());
    InvalidateMapBitmap();
    Invalidate();
    UpdateWindow();
  });
  v.OnUpdateCommand(res::kCmdViewHouseNumbers, [&v, network_open](CommandUi& ui) {
    ui.Enable(network_open());
    ui.SetCheck(v.host() && v.host()->house_numbers_shown());
  });
  v.OnCommand(res::kCmdRedraw, [this] { Invalidate(); });
  v.OnUpdateCommand(res::kCmdRedraw, [this](CommandUi& ui) { ui.Enable(tools_enabled_); });
  v.OnCommand(res::kCmdViewMaps, [this] { SetMapsShown(!maps_shown_); });
  v.OnUpdateCommand(res::kCmdViewMaps, [this, &v](CommandUi& ui) {
    ui.Enable(v.map_set_open());
    ui.SetCheck(maps_shown_);
  });
}

void ViewPaintTopic::SetMapsShown(bool on) {
  maps_shown_ = on;
  if (view_.host()) view_.host()->SetDrawMaps(on);
  if (CTebinMap* map = view_.raster_map()) map->SetMapsShown(on);
  Invalidate();
  InvalidateMapBitmap();
}

void ViewPaintTopic::ExtendDrawnArea(WindowPoint a, WindowPoint b) {
  const QRect r = QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x), std::max(a.y, b.y)));
  drawn_area_ = drawn_area_.isNull() ? r : drawn_area_.united(r);
}

// ---- Stale picture ----

void ViewPaintTopic::Invalidate() {
  stale_ = QRegion(view_.ClientRect());
  ScheduleStaleDrawing();
  view_.RefreshScreen();
}

void ViewPaintTopic::InvalidateRect(const QRect& rect) {
  stale_ += rect & view_.ClientRect();
  ScheduleStaleDrawing();
  view_.RefreshScreen(rect);
}

void ViewPaintTopic::MarkStale(const QRect& rect) { stale_ += rect & view_.ClientRect(); }
void ViewPaintTopic::MarkAllStale() { stale_ = QRegion(view_.ClientRect()); }

void ViewPaintTopic::ScheduleStaleDrawing() {
  if (stale_drawing_posted_) return;
  stale_drawing_posted_ = true;
  QTimer::singleShot(0, &view_, [this] {
    stale_drawing_posted_ = false;
    if (!stale_.isEmpty()) DrawStale();
  });
}

void ViewPaintTopic::UpdateWindow() {
  if (!stale_.isEmpty() && !painting_) DrawStale();
  view_.Window::UpdateWindow();
}

void ViewPaintTopic::RefreshWithFleet() {
  Invalidate();
  quiet_next_pass_ = true;
  UpdateWindow();
}

void ViewPaintTopic::RedrawRect(const QRect& rect) {
  MarkStale(rect);
  UpdateWindow();
}

void ViewPaintTopic::RedrawRectWithoutOverlays(const QRect& rect) {
  // Tied to this repaint: the flag is set and cleared around it, so no other
  // repaint can use it up.
  MarkStale(rect);
  suppress_overlays_ = true;
  DrawStale();
  suppress_overlays_ = false;
  view_.RefreshScreen(rect);
  view_.Window::UpdateWindow();
}

void ViewPaintTopic::ScrollPicture(int dx, int dy) {
  // The circle keeps its window place: off before the pixels move.
  view_.preview_circle().Erase();
  QImage& image = view_.BackingImage();
  // Not under a pass that polls Escape: its painter owns the pixels.
  if (!image.paintingActive()) ShiftPixels(&image, dx, dy);
  const QRect client = view_.ClientRect();
  const int w = client.width(), h = client.height();
  QRect strip;
  if (dx < 0) strip = QRect(w + dx - 1, 0, -dx + 1, h);
  else if (dx > 0) strip = QRect(0, 0, dx + 1, h);
  else if (dy < 0) strip = QRect(0, h + dy - 1, w, -dy + 1);
  else if (dy > 0) strip = QRect(0, 0, w, dy + 1);
  stale_ = stale_.translated(dx, dy);
  stale_ += strip;
  for (ViewTopic* topic : view_.topics())
    if (topic->StaysInPlace()) stale_ += client;
  view_.RefreshScreen();
  UpdateWindow();
}

void ViewPaintTopic::EnableMapBitmap(bool on) {
  copy_enabled_ = on;
  copy_valid_ = false;
  if (!on) copy_ = QImage();
}

void ViewPaintTopic::Paint(QPainter& painter, const QRect& dirty) {
  if (!stale_.isEmpty()) DrawStale();
  painter.drawImage(dirty, view_.BackingImage(), dirty);
}

void ViewPaintTopic::DrawOverPicture(gdi::DeviceContext* dc) {
  MapViewHost* h = view_.host();
  if (h && view_.map_set_open()) h->DrawVehicles(ViewTarget{dc, &view_, &view_.viewport()});
}

void ViewPaintTopic::DrawLayers(gdi::DeviceContext* dc) {
  for (ViewTopic* topic : view_.topics()) topic->DrawOverPicture(dc);
}

void ViewPaintTopic::DrawStale() {
  QImage& image = view_.BackingImage();
  // Someone draws into the image now (a pass polling Escape let this run):
  // the stale part waits for the next turn of the event loop.
  if (painting_ || image.paintingActive()) {
    ScheduleStaleDrawing();
    return;
  }
  const QRect clip = stale_.boundingRect() & view_.ClientRect();
  stale_ = QRegion();
  show_wait_text_ = !std::exchange(quiet_next_pass_, false);
  if (clip.isEmpty()) return;
  painting_ = true;
  // Off the whole picture first: the pass below redraws only the clip.
  view_.measure().EraseRubberLine();
  view_.preview_circle().Erase();
  {
    DrawingPassScope pass;
    gdi::DeviceContext dc(&image);
    dc.IntersectClipRect(clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1);
    if (!view_.map_set_open()) {
      tools_enabled_ = false;
      if (MapViewHost* h = view_.host()) h->DrawCoverPicture(&dc, 0, 0, view_.width(), view_.height());
      else dc.FillRect(gdi::Rect{0, 0, view_.width(), view_.height()}, gdi::Brush::Solid(gdi::RGB(255, 255, 255)));
    } else {
      DrawPass(&dc, kDrawMaps | kDrawOverlays);
      DrawLayers(&dc);
    }
    dc.Flush();
  }
  painting_ = false;
  show_wait_text_ = true;
  // A paint that came while the picture was busy (the pass lets events
  // through while it polls Escape) showed the old picture: show the new one.
  view_.RefreshScreen(clip);
  view_.measure().RepeatEdgeMove();
}

void ViewPaintTopic::DrawPass(gdi::DeviceContext* dc, int parts) {
  MapViewHost* h = view_.host();
  CTebinMap* map = view_.raster_map();
  Viewport& viewport = view_.viewport();
  const QRect client = view_.ClientRect();
  tools_enabled_ = true;
  viewport.SetMap(map);
  viewport.SetClientSize(client.width(), client.height());
  const WaitText wait(show_wait_text_);

  const bool moved = viewport.position(Axis::kX) != last_pos_[0] || viewport.position(Axis::kY) != last_pos_[1] ||
                     client.size() != last_client_;
  const bool zoom_changed = viewport.zoom() != last_zoom_;
  // Fast path: the off-screen copy of the maps and overlays still holds.
  if (!moved && !zoom_changed && copy_enabled_ && copy_valid_ && !copy_.isNull()) {
    if (last_area_.drawn_width < client.width() || last_area_.drawn_height < client.height())
      h->DrawCoverPicture(dc, 0, 0, client.width(), client.height());
    gdi::DeviceContext source(&copy_);
    dc->BitBlt(0, 0, last_area_.drawn_width, last_area_.drawn_height, &source, 0, 0, gdi::SRCCOPY);
    return;
  }
  // Draw into the copy only when nothing moved since the last pass.
  gdi::DeviceContext* target = dc;
  std::unique_ptr<gdi::DeviceContext> copy_dc;
  if (copy_enabled_ && !moved && !zoom_changed && !copy_valid_) {
    copy_ = QImage(client.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    copy_.fill(Qt::white);
    copy_dc = std::make_unique<gdi::DeviceContext>(&copy_);
    target = copy_dc.get();
    copy_valid_ = true;
  } else {
    copy_valid_ = false;
  }
  if (zoom_changed) {
    last_zoom_ = viewport.zoom();
    view_.selection().ForgetPrevious();
    view_.RecalcScrollRanges(false);
  }
  const DrawArea area = viewport.ComputeDrawArea();
  last_area_ = area;
  bool ok = true;
  if (parts & kDrawMaps) {
    if (area.drawn_width < client.width() || area.drawn_height < client.height()) {
      dc->SaveDC();
      dc->ExcludeClipRect(0, 0, area.drawn_width, area.drawn_height);
      h->DrawCoverPicture(dc, 0, 0, client.width(), client.height());
      dc->RestoreDC(-1);
    }
    if (area.drawn_width > 0 && area.drawn_height > 0) {
      const int status = DrawMap(map, target, 0, 0, area.drawn_width, area.drawn_height, area.map_left, area.map_top,
                                 area.map_width, area.map_height, viewport.zoom());
      if (status != kMapOk) {
        copy_valid_ = false;
        // Images that failed are holes and the pass goes on over the rest;
        // the user hears of them after it.
        if (map->failed_map() >= 0) failures_.Note(*map);
        else ok = false;
      }
    }
  }
  if (ok && (parts & kDrawMaps)) view_.production().compensation().DrawPoints(target, viewport);
  if (ok && (parts & kDrawOverlays) && !suppress_overlays_ && h->IsNetworkOpen()) {
    const double pad = Viewport::RoundCoord(viewport.zoom() * 40 * kViewUnit);
    GeoPoint nw, se;
    map->MapToGeo(static_cast<int32_t>(area.map_left - pad), static_cast<int32_t>(area.map_top - pad), &nw);
    map->MapToGeo(static_cast<int32_t>(area.map_left + area.map_width + pad),
                  static_cast<int32_t>(area.map_top + area.map_height + pad), &se);
    h->DrawOverlays(ViewTarget{target, &view_, &viewport}, nw, se, overlay_flags());
  }
  if (ok && target != dc) {
    dc->BitBlt(0, 0, area.drawn_width, area.drawn_height, target, 0, 0, gdi::SRCCOPY);
  }
  last_pos_[0] = viewport.position(Axis::kX);
  last_pos_[1] = viewport.position(Axis::kY);
  last_client_ = client.size();
}

// ---- Capture ----

QImage ViewPaintTopic::CaptureClientBitmap() {
  QImage image(view_.ClientRect().size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.fill(Qt::white);
  if (!view_.map_set_open()) return image;
  const bool was_valid = copy_valid_;
  copy_valid_ = false;
  // The measurer's drawing takes its rubber line off the screen first.
  if (view_.measure().EraseRubberLine()) view_.RefreshScreen();
  {
    DrawingPassScope pass;
    gdi::DeviceContext dc(&image);
    DrawPass(&dc, kDrawMaps | kDrawOverlays);
    DrawLayers(&dc);
    dc.Flush();
  }
  copy_valid_ = was_valid && copy_enabled_;
  return image;
}

bool ViewPaintTopic::SaveClientCapture(const std::string& path, bool sixteen_colours) {
  const QImage image = CaptureClientBitmap();
  const gdi::Bitmap bitmap = gdi::Bitmap::FromImage(image);
  if (bitmap.IsNull()) {
    ShowMessageBox(LoadResString(res::kStrBitmapCreateFailed));
    return false;
  }
  const Palette* palette = nullptr;
  if (CTebinMap* map = view_.raster_map(); map && !map->areas().empty() && !map->areas().front().palette.empty())
    palette = &map->areas().front().palette;
  CDibDraw writer;
  const uint32_t written = sixteen_colours ? writer.SaveBitmap16(bitmap, path, 0, palette)
                                           : writer.SaveBitmap(bitmap, path, 0, palette);
  if (written == 0) {
    ShowMessageBox(CannotWriteImageText(path));
  }
  return written != 0;
}

}  // namespace tebin
