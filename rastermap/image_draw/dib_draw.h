// CDibDraw: the parts of the image utility that need the drawing layer.
// It is a CDib (same error code and text, same file readers and writers)
// that also turns DIBs into device-dependent bitmaps and back, loads images
// as bitmaps, saves bitmaps, captures the screen and draws transparent
// pictures into a device context.
//
// The display is true colour: a bitmap has 32 bits per pixel. Where a
// palette is given, BitmapToDib makes an 8-bit DIB of the palette's colours
// (each pixel the nearest entry), as a bitmap on a palette display held
// palette indexes; without one it makes a 24-bit DIB.
#pragma once

#include <string>

// The drawing layer's headers come first: one of them names its palette
// class before declaring it, which must not meet tebin::Palette.
#include "tebin/gdi/device_context.h"
#include "tebin/gdi/dib.h"
#include "tebin/gdi/objects.h"

#include "rastermap/image/dib.h"

namespace tebin {

// The screen grab behind CaptureScreenRect. The window layer installs one
// (over QScreen); until then captures fail.
class ScreenGrabber {
 public:
  virtual ~ScreenGrabber() = default;
  // The size of the screen in pixels.
  virtual gdi::Size ScreenSize() = 0;
  // The screen's pixels in `rect`, which lies inside the screen; a null
  // bitmap when they cannot be had.
  virtual gdi::Bitmap Grab(const gdi::Rect& rect) = 0;
};

// Not owned; must remain live while installed. nullptr uninstalls.
void SetScreenGrabber(ScreenGrabber* grabber);
ScreenGrabber* GetScreenGrabber();

// Conversions between the codecs' palettes (plain entry vectors) and the
// drawing layer's palette handles.
gdi::Palette ToGdiPalette(const Palette& palette);
Palette FromGdiPalette(const gdi::Palette& palette);

class CDibDraw : public CDib {
 public:
  CDibDraw() = default;

  // A bitmap of the DIB (-5 when it cannot be made). The palette plays no
  // part on a true-colour display; it is taken for the callers' sake.
  gdi::Bitmap DibToBitmap(const PackedDib& dib, const Palette* palette);
  // A DIB of the bitmap: 8 bits of the palette's colours when `palette` is
  // given, else 24 bits. With no palette given and `palette_out`, a palette
  // of the new colour table (empty for 24 bits). -5 for a null bitmap.
  PackedDib BitmapToDib(const gdi::Bitmap& bitmap, const Palette* palette,
                        Palette* palette_out);

  // CDib::LoadImageFile as a bitmap.
  gdi::Bitmap LoadImageBitmap(const std::string& path, Palette* palette, bool keep_palette);

  // BitmapToDib with the palette, then the DIB written as type 0..3 (BM, RM
  // plain, RM coded, PM) or 4 (GIF; without a palette the bitmap is first
  // reduced to a fixed 256-colour palette). "IMPOSSIBILE CONVERTIRE IL
  // BITMAP" when the bitmap cannot be converted, "IMPOSSIBILE SCRIVERE IL
  // FILE " when the file cannot be written. Result the file header's size
  // field (types 0..3), 1 for a GIF, 0 on failure.
  uint32_t SaveBitmap(const gdi::Bitmap& bitmap, const std::string& path, int type,
                      const Palette* palette);
  // The same at 16 colours (WriteBitmap16); without a palette the standard
  // 16 colours are the targets.
  uint32_t SaveBitmap16(const gdi::Bitmap& bitmap, const std::string& path, int type,
                        const Palette* palette);

  // The screen's content in `rect` clipped to the screen; an empty result
  // gives a null bitmap and "The rectangle is empty".
  gdi::Bitmap CaptureScreenRect(const gdi::Rect& rect);

  // Draws the picture's DIB stretched into (x, y, width, height) from the
  // source rectangle (xsrc, ysrc, wsrc, hsrc) measured from the DIB's top;
  // a 0 x 0 source or destination means the whole DIB. With mask palettes
  // the picture is drawn twice, mask A with AND and mask B with OR, so that
  // the transparent colours leave the destination as it was. False when a
  // stretch fails.
  static bool DrawPicture(gdi::DeviceContext* dc, const CTransparentPicture& picture, int x, int y,
                          int width, int height, int xsrc, int ysrc, int wsrc, int hsrc);
  static bool DrawVectorPicture(gdi::DeviceContext* dc, const VectorPicture& picture, int x, int y,
                                int width, int height, int xsrc, int ysrc, int wsrc, int hsrc);
};

}  // namespace tebin
