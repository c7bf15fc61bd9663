/*
 * Turns the block transfer calls into requests for Impl::DoBlit, which maps the destination,
 * fetches the brush pattern if the operation needs one, and writes the pixels. Image transfers
 * funnel through StretchBlt and DIB transfers through StretchDIBits; each wraps its pixels in a
 * source object that lives only for the call. Source rectangles are passed on normalised, so
 * mirroring travels separately as two flip flags. Failure is reported as false or as 0 rows.
 */
#include "tebin/gdi/device_context.h"

#include "platform/gdi/device_context_impl.h"
#include "tebin/gdi/dib.h"

namespace tebin::gdi {

// ---- Block transfers ---------------------------------------------------------------------------------

bool DeviceContext::BitBlt(int x, int y, int width, int height, DeviceContext* src, int xsrc, int ysrc, DWORD rop) {
  // The same logical extent on both sides; differing mappings stretch.
  return StretchBlt(x, y, width, height, src, xsrc, ysrc, width, height, rop);
}

bool DeviceContext::StretchBlt(int x, int y, int width, int height, DeviceContext* src, int xsrc, int ysrc, int wsrc,
                               int hsrc, DWORD rop) {
  const uint8_t code = static_cast<uint8_t>((rop >> 16) & 0xFF);
  // An operation that ignores the source is a pattern fill even when a source is given; one that
  // needs a source fails without it.
  if (!internal::RopUsesSource(code) || src == nullptr) {
    if (internal::RopUsesSource(code)) return false;
    return PatBlt(x, y, width, height, rop);
  }
  if (src->target_ == nullptr || src->target_->isNull()) return false;
  Point a = src->LPtoDP(Point{xsrc, ysrc}), b = src->LPtoDP(Point{xsrc + wsrc, ysrc + hsrc});
  QRect srect = internal::NormRect(a.x, a.y, b.x, b.y);
  src->Flush();
  // A source that is also the destination is read from a copy.
  QImage copy;
  const QImage* image = src->target_;
  // Comparing the pixel pointers as well catches two QImage objects that share one buffer.
  if (src->target_ == target_ || (src->target_->constBits() == target_->constBits())) {
    copy = target_->copy(srect);
    image = &copy;
    // The copy holds only the source area, so its origin is now (0, 0).
    srect.moveTo(0, 0);
  }
  QImage converted;
  if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32 &&
      image->format() != QImage::Format_ARGB32_Premultiplied) {
    converted = image->convertToFormat(QImage::Format_RGB32);
    image = &converted;
  }
  internal::ImageSource source(image);
  // With xsrc 10 and wsrc -4 under MM_TEXT, a.x is 10 and b.x is 6, so flip_x is true. DoBlit
  // compares it with the destination's own direction, so two mirrorings cancel out.
  return Impl::DoBlit(*this, x, y, width, height, &source, srect, b.x < a.x, b.y < a.y, rop);
}

bool DeviceContext::PatBlt(int x, int y, int width, int height, DWORD rop) {
  const uint8_t code = static_cast<uint8_t>((rop >> 16) & 0xFF);
  if (internal::RopUsesSource(code)) return false;
  return Impl::DoBlit(*this, x, y, width, height, nullptr, QRect(), false, false, rop);
}

int DeviceContext::StretchDIBits(int x, int y, int width, int height, int xsrc, int ysrc, int wsrc, int hsrc,
                                 const uint8_t* dib, size_t size, int usage, DWORD rop) {
  DibView view;
  if (!DibView::Parse(dib, size, &view, nullptr, usage, &state_.palette)) return 0;
  // ysrc counts from the bottom row of a bottom-up DIB.
  int top = view.top_down() ? ysrc : view.height() - ysrc - hsrc;
  // For a bottom-up DIB of height 100, ysrc 10 and hsrc 20 give top 70.
  QRect srect = internal::NormRect(xsrc, top, xsrc + wsrc, top + hsrc);
  const bool flip_x = wsrc < 0;
  const bool flip_y = hsrc < 0;
  // Negative extents run back from the start point: ysrc 30 with hsrc -20 becomes sy 10 and sh 20,
  // the same rows as above but flipped.
  if (wsrc < 0 || hsrc < 0) {
    int sx = wsrc < 0 ? xsrc + wsrc : xsrc;
    int sy = hsrc < 0 ? ysrc + hsrc : ysrc;
    int sw = std::abs(wsrc), sh = std::abs(hsrc);
    int t = view.top_down() ? sy : view.height() - sy - sh;
    srect = QRect(sx, t, sw, sh);
  }
  internal::DibSource source(&view);
  if (!Impl::DoBlit(*this, x, y, width, height, &source, srect, flip_x, flip_y, rop)) return 0;
  // The result is the DIB's full height, however few rows were asked for.
  return view.height();
}

int DeviceContext::SetDIBitsToDevice(int x, int y, int width, int height, int xsrc, int ysrc, int start_scan,
                                     int num_scans, const uint8_t* dib, size_t size, int usage) {
  BitmapInfoHeader header;
  // INT32_MIN is refused because std::abs cannot represent its magnitude.
  if (!DecodeInfoHeader(dib, size, &header) || header.height == 0 ||
      header.height == INT32_MIN || start_scan < 0 || num_scans <= 0) {
    return 0;
  }
  const int full = std::abs(header.height);
  if (start_scan == 0 && num_scans >= full) {
    return StretchDIBits(x, y, width, height, xsrc, ysrc, width, height, dib, size, usage, SRCCOPY) != 0 ? full : 0;
  }
  // A band of rows: a DIB of just those rows, with the source moved into it.
  if (header.size != kInfoHeaderSize || header.height < 0) return 0;
  DibView probe;
  BitmapInfoHeader band_header = header;
  // The last band may be short: with 100 rows, start_scan 80 and num_scans 30 leave 20. A start at
  // or past the end leaves nothing and returns 0.
  band_header.height = std::min(num_scans, full - start_scan);
  if (band_header.height <= 0) return 0;
  // The header is rewritten in a copy, as the caller's bytes are const.
  std::vector<uint8_t> band(dib, dib + size);
  EncodeInfoHeader(band_header, band.data());
  if (!DibView::Parse(band.data(), band.size(), &probe, nullptr, usage, &state_.palette)) return 0;
  // The first stored row counts as scan start_scan, so ysrc is shifted to be relative to the band.
  if (StretchDIBits(x, y, width, height, xsrc, ysrc - start_scan, width, height, band.data(), band.size(), usage,
                    SRCCOPY) == 0) {
    return 0;
  }
  return band_header.height;
}

}  // namespace tebin::gdi
