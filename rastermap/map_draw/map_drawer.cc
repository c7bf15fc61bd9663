#include "rastermap/map_draw/map_drawer.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "rastermap/image_draw/dib_draw.h"
#include "rastermap/map_draw/vectors.h"
#include "tebin/gdi/dib.h"
#include "tebin/gdi/pixels.h"

namespace tebin {

size_t GdiCanvasImage::bytes() const { return gdi::BitmapSizeInBytes(bitmap_); }

PackedDib GdiCanvasImage::ToDib(const Palette* palette) const {
  CDibDraw converter;
  return converter.BitmapToDib(bitmap_, palette, nullptr);
}

DcMapCanvas::DcMapCanvas(gdi::DeviceContext* dc) : dc_(dc) {}
DcMapCanvas::~DcMapCanvas() = default;

void DcMapCanvas::Begin() {
  dc_->SetStretchBltMode(gdi::COLORONCOLOR);
  saved_ = dc_->SaveDC();
}

void DcMapCanvas::End() {
  if (saved_ > 0) dc_->RestoreDC(saved_);
  saved_ = 0;
  memory_.SelectObject(gdi::Bitmap());
}

bool DcMapCanvas::IsPrinter() const { return dc_->GetDeviceCaps(gdi::TECHNOLOGY) == gdi::DT_RASPRINTER; }

// The display is true colour: a selected palette changes no pixel of a DIB
// drawn with DIB_RGB_COLORS, so nothing is selected.
void DcMapCanvas::SelectPalette(const Palette&) {}

void DcMapCanvas::FillWhite(const DeviceRect& r) { dc_->PatBlt(r.x, r.y, r.width, r.height, gdi::WHITENESS); }

template <typename Fetch>
bool DcMapCanvas::FastCopy(const ImageRect& src, const DeviceRect& dst, Fetch fetch) {
  if (IsPrinter()) return false;
  const gdi::Point a = dc_->LPtoDP(gdi::Point{dst.x, dst.y});
  const gdi::Point b = dc_->LPtoDP(gdi::Point{dst.x + dst.width, dst.y + dst.height});
  if (b.x < a.x || b.y < a.y) return false;
  gdi::Rect device{a.x, a.y, b.x, b.y};
  if (src.width <= 0 || src.height <= 0) device = gdi::Rect{};  // nothing to copy
  // Source column of every device column, and source row of each device row.
  std::vector<int> cols(static_cast<size_t>(device.Width()));
  for (int i = 0; i < device.Width(); ++i)
    cols[static_cast<size_t>(i)] = src.x + static_cast<int>(static_cast<int64_t>(i) * src.width / device.Width());
  return gdi::WriteTargetSpans(dc_, device, [&](int y, int left, int count, gdi::Pixel32* out) {
    const int sy = src.y + static_cast<int>(static_cast<int64_t>(y - device.top) * src.height / device.Height());
    fetch(sy, cols.data() + (left - device.left), out, count);
  });
}

void DcMapCanvas::DrawDib(const PackedDib& dib, const ImageRect& src, const DeviceRect& dst) {
  DibLayout layout;
  if (!InspectDib(dib, &layout)) return;
  const int height = layout.header.height < 0 ? -layout.header.height : layout.header.height;
  const bool bottom_up = layout.header.height > 0;
  const int bits = layout.header.bit_count;
  const uint8_t* base = dib.data() + layout.bits_offset;
  auto row_of = [&](int sy) { return base + layout.stride * static_cast<size_t>(bottom_up ? height - 1 - sy : sy); };
  if (bits == 8 && layout.header.compression == BI_RGB) {
    gdi::Pixel32 table[256];
    for (uint32_t i = 0; i < 256; ++i) {
      const PaletteEntry e = i < layout.colors ? DibColor(dib, layout, i) : PaletteEntry{};
      table[i] = gdi::MakePixel32(e.red, e.green, e.blue);
    }
    if (FastCopy(src, dst, [&](int sy, const int* cols, gdi::Pixel32* out, int n) {
          const uint8_t* row = row_of(sy);
          for (int i = 0; i < n; ++i) out[i] = table[row[cols[i]]];
        }))
      return;
  } else if (bits == 24 && layout.header.compression == BI_RGB) {
    if (FastCopy(src, dst, [&](int sy, const int* cols, gdi::Pixel32* out, int n) {
          const uint8_t* row = row_of(sy);
          for (int i = 0; i < n; ++i) {
            const uint8_t* p = row + 3 * cols[i];
            out[i] = gdi::MakePixel32(p[2], p[1], p[0]);
          }
        }))
      return;
  }
  // Other depths and targets: the context's own blit. Source rows count
  // from the DIB's bottom row.
  const int ysrc = height - src.y - src.height;
  if (src.width == dst.width && src.height == dst.height && !IsPrinter()) {
    dc_->SetDIBitsToDevice(dst.x, dst.y, dst.width, dst.height, src.x, ysrc, 0, height, dib.data(), dib.size(),
                           gdi::DIB_RGB_COLORS);
  } else {
    dc_->StretchDIBits(dst.x, dst.y, dst.width, dst.height, src.x, ysrc, src.width, src.height, dib.data(),
                       dib.size(), gdi::DIB_RGB_COLORS, gdi::SRCCOPY);
  }
}

void DcMapCanvas::DrawImage(const CanvasImage& image, const ImageRect& src, const DeviceRect& dst) {
  const auto* gdi_image = dynamic_cast<const GdiCanvasImage*>(&image);
  if (!gdi_image || gdi_image->bitmap().IsNull()) return;
  const gdi::Bitmap& pixels = gdi_image->bitmap();
  if (gdi::BitmapRow32(pixels, 0) != nullptr &&
      FastCopy(src, dst, [&](int sy, const int* cols, gdi::Pixel32* out, int n) {
        const gdi::Pixel32* row = gdi::BitmapRow32(pixels, sy);
        if (n > 0 && cols[n - 1] - cols[0] == n - 1) {
          std::memcpy(out, row + cols[0], sizeof(gdi::Pixel32) * static_cast<size_t>(n));
        } else {
          for (int i = 0; i < n; ++i) out[i] = row[cols[i]] | 0xFF000000u;
        }
      }))
    return;
  memory_.SelectObject(gdi_image->bitmap());
  dc_->StretchBlt(dst.x, dst.y, dst.width, dst.height, &memory_, src.x, src.y, src.width, src.height, gdi::SRCCOPY);
}

void DcMapCanvas::ExcludeRect(const DeviceRect& r) { dc_->ExcludeClipRect(r.x, r.y, r.x + r.width, r.y + r.height); }

void DcMapCanvas::FillHole(const DeviceRect& r, ColorRef colour, const PackedDib* pattern) {
  gdi::Brush brush = gdi::Brush::Solid(colour);
  if (pattern) {
    if (auto p = gdi::Brush::DibPattern(pattern->data(), pattern->size())) brush = *p;
  }
  const gdi::Brush old = dc_->SelectObject(brush);
  dc_->PatBlt(r.x, r.y, r.width, r.height, gdi::PATCOPY);
  dc_->SelectObject(old);
}

std::unique_ptr<CanvasImage> DcMapCanvas::MakeDeviceImage(const PackedDib& dib) {
  gdi::Bitmap bitmap = gdi::DibToBitmap(dib.data(), dib.size());
  if (bitmap.IsNull()) return nullptr;
  return std::make_unique<GdiCanvasImage>(std::move(bitmap));
}

std::unique_ptr<TilePieceRenderer> DcMapCanvas::CreateTileRenderer(const Palette& palette) {
  auto vectors = std::make_unique<CVectors>();
  vectors->SetPalette(palette);
  return vectors;
}

namespace {

class LoadedSetDrawing final : public SetDrawing {
 public:
  explicit LoadedSetDrawing(const std::string& path) { vectors_.LoadDrawing(path); }
  CVectors& vectors() { return vectors_; }

 private:
  CVectors vectors_;
};

}  // namespace

namespace {

std::function<bool()>& VectorStopPoll() {
  static std::function<bool()> poll;
  return poll;
}

}  // namespace

void SetVectorStopPoll(std::function<bool()> poll) { VectorStopPoll() = std::move(poll); }

void DrawSetDrawings(CTebinMap* map, gdi::DeviceContext* dc, int dx, int dy, int dw, int dh, double mx, double my,
                     double mw) {
  const std::vector<std::string>& paths = map->vector_drawings();
  if (paths.empty() || dw <= 0 || dh <= 0 || !(mw > 0)) return;
  auto& loaded = map->loaded_drawings();
  // Loaded once per set; a file that does not load stays an empty renderer
  // and draws nothing, without being read again at every pass.
  while (loaded.size() < paths.size()) loaded.push_back(std::make_unique<LoadedSetDrawing>(paths[loaded.size()]));
  dc->SaveDC();
  dc->IntersectClipRect(dx, dy, dx + dw, dy + dh);
  for (auto& drawing : loaded) {
    CVectors& v = static_cast<LoadedSetDrawing&>(*drawing).vectors();
    if (!v.drawing_loaded()) continue;
    v.view_origin = gdi::Point{static_cast<int>(std::lround(mx)), static_cast<int>(std::lround(my))};
    v.window_offset = gdi::Point{dx, dy};
    v.rotation = 0;
    v.SetZoom(dw / mw);
    // Holding S down stops the drawing (the maps under it stay drawn).
    v.SetStopPoll(VectorStopPoll());
    v.Draw(dc, dx, dy, dw, dh);
  }
  dc->RestoreDC(-1);
}

int DrawMap(CTebinMap* map, gdi::DeviceContext* dc, int dx, int dy, int dw, int dh, double mx, double my, double mw,
            double mh, double zoom) {
  int status;
  {
    DcMapCanvas canvas(dc);
    status = map->DrawMap(&canvas, dx, dy, dw, dh, mx, my, mw, mh, zoom);
  }
  if (status == kMapOk) DrawSetDrawings(map, dc, dx, dy, dw, dh, mx, my, mw);
  return status;
}

}  // namespace tebin
