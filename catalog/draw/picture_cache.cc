#include "catalog/draw/picture_cache.h"

#include <algorithm>
#include <utility>

#include <QImage>
#include <QPainter>
#include <QRect>

#include "rastermap/image_draw/dib_draw.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids_shown.h"

namespace tebin {
namespace {

gdi::Bitmap LoadPictureBitmap(const std::string& path, int width, int height) {
  CDibDraw dib;
  dib.SetRenderSize(width, height);
  Palette palette;
  return dib.LoadImageBitmap(path, &palette, false);
}

// White where the picture is magenta, black elsewhere: ANDed into the
// target it keeps the background only under the transparent pixels.
gdi::Bitmap MagentaMask(const gdi::Bitmap& colour) {
  const QImage& src = *colour.image();
  QImage mask(src.size(), QImage::Format_RGB32);
  const QRgb magenta = qRgb(255, 0, 255);
  for (int y = 0; y < src.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(mask.scanLine(y));
    for (int x = 0; x < src.width(); ++x) out[x] = (in[x] | 0xFF000000u) == magenta ? 0xFFFFFFFFu : 0xFF000000u;
  }
  return gdi::Bitmap::FromImage(mask);
}

}  // namespace

bool DrawBitmapFitted(const gdi::Bitmap& bitmap, gdi::DeviceContext* dc, int x, int y, int width, int height,
                      bool transparent) {
  if (bitmap.IsNull() || dc == nullptr) return false;
  const int bw = bitmap.width();
  const int bh = bitmap.height();
  const double scale = std::min(static_cast<double>(width) / bw, static_cast<double>(height) / bh);
  const int dw = static_cast<int>(bw * scale);
  const int dh = static_cast<int>(bh * scale);
  if (dw <= 0 || dh <= 0) return true;  // a rectangle too small to show any pixel
  const int left = x + (width - dw) / 2;
  const int top = y + (height - dh) / 2;

  gdi::DeviceContext source;
  source.SelectObject(bitmap);
  if (!transparent) {
    dc->StretchBlt(left, top, dw, dh, &source, 0, 0, bw, bh, gdi::SRCCOPY);
    return true;
  }
  // Stretched first, so that the mask is made at the drawn size; without
  // blending, so that magenta stays exactly magenta.
  gdi::Bitmap colour = gdi::Bitmap::Create(dw, dh);
  if (colour.IsNull()) return false;
  gdi::DeviceContext colour_dc;
  colour_dc.SelectObject(colour);
  colour_dc.SetStretchBltMode(gdi::COLORONCOLOR);
  colour_dc.StretchBlt(0, 0, dw, dh, &source, 0, 0, bw, bh, gdi::SRCCOPY);
  colour_dc.Flush();
  gdi::DeviceContext mask_dc;
  mask_dc.SelectObject(MagentaMask(colour));
  dc->BitBlt(left, top, dw, dh, &colour_dc, 0, 0, gdi::SRCINVERT);
  dc->BitBlt(left, top, dw, dh, &mask_dc, 0, 0, gdi::SRCAND);
  dc->BitBlt(left, top, dw, dh, &colour_dc, 0, 0, gdi::SRCINVERT);
  return true;
}

PictureCache::PictureCache(Loader loader) : loader_(loader ? std::move(loader) : Loader(LoadPictureBitmap)) {}

gdi::Bitmap PictureCache::Fetch(const std::string& path, int width, int height) {
  auto hit = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == path; });
  if (hit != entries_.end()) {
    std::rotate(entries_.begin(), hit, hit + 1);
    return entries_.front().bitmap;
  }
  gdi::Bitmap loaded;
  {
    BusyScope busy(LoadResString(res::kStrActivatingPicture, "Attivazione dell'immagine"));
    loaded = loader_(path, width, height);
  }
  if (loaded.IsNull()) return loaded;
  if (entries_.size() == kCapacity) entries_.pop_back();
  entries_.insert(entries_.begin(), Entry{path, loaded});
  return loaded;
}

bool PictureCache::DrawPicture(const std::string& path, gdi::DeviceContext* dc, int x, int y, int width, int height,
                               bool transparent) {
  return DrawBitmapFitted(Fetch(path, width, height), dc, x, y, width, height, transparent);
}

bool DrawCachedPicture(PictureCache* cache, QPainter* painter, const QRect& rect, const std::string& path,
                       bool transparent) {
  if (cache == nullptr) return false;
  if (painter == nullptr || rect.isEmpty()) return cache->Prepare(path, std::max(rect.width(), 1), std::max(rect.height(), 1));
  // Transparent: drawn over magenta, which then becomes see-through, so
  // that both the picture's own magenta and the margins show the painter's
  // background. Opaque: the margins alone stay see-through.
  QImage canvas(rect.size(), transparent ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  canvas.fill(transparent ? QColor(255, 0, 255) : QColor(Qt::transparent));
  bool drawn = false;
  {
    gdi::DeviceContext dc(&canvas);
    drawn = cache->DrawPicture(path, &dc, 0, 0, rect.width(), rect.height(), transparent);
  }
  if (!drawn) return false;
  if (transparent) {
    canvas = canvas.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < canvas.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
      for (int x = 0; x < canvas.width(); ++x)
        if ((line[x] & 0xFFFFFFu) == 0xFF00FFu) line[x] = 0;
    }
  }
  painter->drawImage(rect.topLeft(), canvas);
  return true;
}

}  // namespace tebin
