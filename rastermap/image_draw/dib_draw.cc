#include "rastermap/image_draw/dib_draw.h"

#include <algorithm>
#include <unordered_map>

#include "tebin/gdi/pixels.h"

namespace tebin {

namespace {

constexpr char kTextCannotConvert[] = "IMPOSSIBILE CONVERTIRE IL BITMAP";
constexpr char kTextCannotWrite[] = "IMPOSSIBILE SCRIVERE IL FILE ";
constexpr char kTextEmptyRect[] = "The rectangle is empty";
constexpr char kTextNoScreen[] = "The screen cannot be captured";

ScreenGrabber* g_grabber = nullptr;

// The palette GIFs of bitmaps are reduced to when the caller gives none: a
// 6 x 6 x 6 colour cube and 40 greys between its steps.
Palette FixedPalette256() {
  Palette palette;
  palette.reserve(256);
  for (int r = 0; r < 6; ++r) {
    for (int g = 0; g < 6; ++g) {
      for (int b = 0; b < 6; ++b) {
        palette.push_back({static_cast<uint8_t>(51 * r), static_cast<uint8_t>(51 * g),
                           static_cast<uint8_t>(51 * b), 0});
      }
    }
  }
  for (int i = 0; i < 40; ++i) {
    const auto v = static_cast<uint8_t>(6 + 6 * i + i / 8);
    palette.push_back({v, v, v, 0});
  }
  return palette;
}

// Nearest palette entry by the sum of squared differences, the first of
// equals winning; remembered per colour since pictures repeat colours.
class NearestIndex {
 public:
  explicit NearestIndex(const Palette& palette) : palette_(palette) {}
  uint8_t operator()(gdi::Pixel32 pixel) {
    const uint32_t key = pixel & 0xFFFFFF;
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    const int r = gdi::Pixel32Red(pixel), g = gdi::Pixel32Green(pixel), b = gdi::Pixel32Blue(pixel);
    int best = 0;
    int best_distance = INT32_MAX;
    const int n = std::min<int>(static_cast<int>(palette_.size()), 256);
    for (int i = 0; i < n; ++i) {
      const int dr = r - palette_[i].red, dg = g - palette_[i].green, db = b - palette_[i].blue;
      const int d = dr * dr + dg * dg + db * db;
      if (d < best_distance) {
        best = i;
        best_distance = d;
      }
    }
    cache_.emplace(key, static_cast<uint8_t>(best));
    return static_cast<uint8_t>(best);
  }

 private:
  const Palette& palette_;
  std::unordered_map<uint32_t, uint8_t> cache_;
};

}  // namespace

void SetScreenGrabber(ScreenGrabber* grabber) { g_grabber = grabber; }
ScreenGrabber* GetScreenGrabber() { return g_grabber; }

gdi::Palette ToGdiPalette(const Palette& palette) {
  if (palette.empty()) return gdi::Palette();
  std::vector<PaletteEntry> entries;
  entries.reserve(palette.size());
  for (const PaletteEntry& e : palette) entries.push_back({e.red, e.green, e.blue, e.flags});
  return gdi::Palette::Create(std::move(entries));
}

Palette FromGdiPalette(const gdi::Palette& palette) {
  Palette out;
  if (palette.IsNull()) return out;
  for (const PaletteEntry& e : palette.entries()) out.push_back({e.red, e.green, e.blue, e.flags});
  return out;
}

gdi::Bitmap CDibDraw::DibToBitmap(const PackedDib& dib, const Palette* palette) {
  gdi::Bitmap bitmap = gdi::DibToBitmap(dib);
  if (bitmap.IsNull()) SetError(kConvertError, kTextCannotConvert);
  return bitmap;
}

PackedDib CDibDraw::BitmapToDib(const gdi::Bitmap& bitmap, const Palette* palette,
                                Palette* palette_out) {
  if (bitmap.IsNull()) {
    SetError(kConvertError, kTextCannotConvert);
    return {};
  }
  PackedDib dib;
  if (palette && !palette->empty()) {
    DibLayout layout;
    if (!ComputeDibLayout(InitDibHeader(bitmap.width(), bitmap.height(), 8), &layout)) {
      SetError(kNoMemory, "FREE MEMORY NOT SUFFICIENT");
      return {};
    }
    dib = AllocateDib(layout);
    if (dib.empty()) {
      SetError(kNoMemory, "FREE MEMORY NOT SUFFICIENT");
      return {};
    }
    const uint32_t entries = std::min<uint32_t>(static_cast<uint32_t>(palette->size()), 256);
    for (uint32_t i = 0; i < entries; ++i) {
      SetDibColor(&dib, layout, i, (*palette)[i].red, (*palette)[i].green, (*palette)[i].blue);
    }
    NearestIndex nearest(*palette);
    const int height = bitmap.height();
    gdi::ForEachBitmapRow32(bitmap, [&](int y, const gdi::Pixel32* src, int width) {
      uint8_t* dst = dib.data() + layout.bits_offset + static_cast<size_t>(height - 1 - y) * layout.stride;
      for (int x = 0; x < width; ++x) dst[x] = nearest(src[x]);
    });
    return dib;
  }
  dib = gdi::BitmapToDib(bitmap, 24);
  if (dib.empty()) {
    SetError(kConvertError, kTextCannotConvert);
    return {};
  }
  // A true-colour DIB has no colour table to make a palette of.
  if (palette_out) palette_out->clear();
  return dib;
}

gdi::Bitmap CDibDraw::LoadImageBitmap(const std::string& path, Palette* palette,
                                      bool keep_palette) {
  const PackedDib dib = LoadImageFile(path, palette, keep_palette);
  if (dib.empty()) return gdi::Bitmap();
  return DibToBitmap(dib, palette);
}

uint32_t CDibDraw::SaveBitmap(const gdi::Bitmap& bitmap, const std::string& path, int type,
                              const Palette* palette) {
  ClearError();
  Palette fixed;
  const Palette* use = palette && !palette->empty() ? palette : nullptr;
  if (!use && type == kGif) {
    fixed = FixedPalette256();
    use = &fixed;
  }
  const PackedDib dib = BitmapToDib(bitmap, use, nullptr);
  if (dib.empty()) {
    SetError(kConvertError, kTextCannotConvert);
    return 0;
  }
  return SaveDib(dib, path, type);
}

uint32_t CDibDraw::SaveBitmap16(const gdi::Bitmap& bitmap, const std::string& path, int type,
                                const Palette* palette) {
  ClearError();
  const Palette standard = StandardColors16();
  const Palette* use = palette && !palette->empty() ? palette : &standard;
  const PackedDib dib = BitmapToDib(bitmap, use, nullptr);
  if (dib.empty()) {
    SetError(kConvertError, kTextCannotConvert);
    return 0;
  }
  const uint32_t result = WriteBitmap16(path, dib, type, use);
  if (result == 0) SetError(kReadWriteError, kTextCannotWrite);
  return result;
}

gdi::Bitmap CDibDraw::CaptureScreenRect(const gdi::Rect& rect) {
  ClearError();
  ScreenGrabber* grabber = GetScreenGrabber();
  if (!grabber) {
    SetError(kConvertError, kTextNoScreen);
    return gdi::Bitmap();
  }
  const gdi::Size screen = grabber->ScreenSize();
  const gdi::Rect clipped{std::max(rect.left, 0), std::max(rect.top, 0),
                          std::min(rect.right, screen.cx), std::min(rect.bottom, screen.cy)};
  if (clipped.IsEmpty()) {
    SetError(kConvertError, kTextEmptyRect);
    return gdi::Bitmap();
  }
  gdi::Bitmap bitmap = grabber->Grab(clipped);
  if (bitmap.IsNull()) SetError(kConvertError, kTextNoScreen);
  return bitmap;
}

bool CDibDraw::DrawVectorPicture(gdi::DeviceContext* dc, const VectorPicture& picture, int x,
                                 int y, int width, int height, int xsrc, int ysrc, int wsrc,
                                 int hsrc) {
  DibLayout layout;
  if (!InspectDib(picture.dib, &layout)) return false;
  const int dib_width = layout.header.width;
  const int dib_height = layout.header.height;
  if (wsrc == 0 && hsrc == 0) {
    xsrc = 0;
    ysrc = 0;
    wsrc = dib_width;
    hsrc = dib_height;
  }
  if (width == 0 && height == 0) {
    width = dib_width;
    height = dib_height;
  }
  // The device counts source rows from the DIB's bottom.
  const int ybottom = dib_height - (ysrc + hsrc);
  bool ok;
  gdi::Palette previous;
  if (picture.mask_a.empty()) {
    if (!picture.palette.empty()) {
      previous = dc->SelectPalette(ToGdiPalette(picture.palette), true);
      dc->RealizePalette();
    }
    ok = dc->StretchDIBits(x, y, width, height, xsrc, ybottom, wsrc, hsrc, picture.dib,
                           gdi::DIB_RGB_COLORS, gdi::SRCCOPY) != 0;
  } else {
    // The masks go into a copy of the DIB, so the picture keeps its colours.
    PackedDib masked = picture.dib;
    SetDibColors(&masked, picture.mask_a);
    previous = dc->SelectPalette(ToGdiPalette(picture.mask_a), true);
    dc->RealizePalette();
    ok = dc->StretchDIBits(x, y, width, height, xsrc, ybottom, wsrc, hsrc, masked,
                           gdi::DIB_RGB_COLORS, gdi::SRCAND) != 0;
    if (ok) {
      SetDibColors(&masked, picture.mask_b);
      dc->SelectPalette(ToGdiPalette(picture.mask_b), true);
      dc->RealizePalette();
      ok = dc->StretchDIBits(x, y, width, height, xsrc, ybottom, wsrc, hsrc, masked,
                             gdi::DIB_RGB_COLORS, gdi::SRCPAINT) != 0;
    }
  }
  if (!picture.palette.empty() || !picture.mask_a.empty()) dc->SelectPalette(previous, true);
  return ok;
}

bool CDibDraw::DrawPicture(gdi::DeviceContext* dc, const CTransparentPicture& picture, int x,
                           int y, int width, int height, int xsrc, int ysrc, int wsrc, int hsrc) {
  return DrawVectorPicture(dc, picture, x, y, width, height, xsrc, ysrc, wsrc, hsrc);
}

}  // namespace tebin
