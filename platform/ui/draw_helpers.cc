/*
 * Drawing helpers for haloed text, dashed lines and palette bitmaps, plus a device context that
 * prints through an image. For printing, StartDoc opens a session, StartPage gives a white page
 * image to draw on, EndPage stretches it onto the printer's page, and EndDoc closes the session.
 */
#include "tebin/ui/draw_helpers.h"

#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tebin {

void DrawHaloText(gdi::DeviceContext& dc, int x, int y, std::string_view text) {
  const int old_mode = dc.SetBkMode(gdi::TRANSPARENT);
  // SetTextColor hands back the colour it replaces. The text is drawn in that colour last, over
  // four grey copies shifted by one unit.
  const gdi::COLORREF ink = dc.SetTextColor(gdi::RGB(0xC0, 0xC0, 0xC0));
  dc.TextOut(x - 1, y, text);
  dc.TextOut(x + 1, y, text);
  dc.TextOut(x, y - 1, text);
  dc.TextOut(x, y + 1, text);
  dc.SetTextColor(ink);
  dc.TextOut(x, y, text);
  dc.SetBkMode(old_mode);
}

void DrawDashedPolyline(gdi::DeviceContext& dc, const gdi::Point* points, int count, int dash, int gap) {
  if (!points || count < 2) return;
  // A step below 1 would keep the loop below from advancing, so such patterns are drawn as a solid
  // line.
  const bool solid = dash + gap < 1 || dash < 1;
  for (int k = 0; k + 1 < count; ++k) {
    const int x0 = points[k].x, y0 = points[k].y;
    const int dx = points[k + 1].x - x0, dy = points[k + 1].y - y0;
    const int m = std::max(std::abs(dx), std::abs(dy));
    // Repeated points have no direction, and the slope below would divide by zero.
    if (m == 0) continue;
    if (solid) {
      dc.MoveTo(x0, y0);
      dc.LineTo(points[k + 1].x, points[k + 1].y);
      continue;
    }
    // Step per unit along the longer axis.
    double sx, sy;
    if (std::abs(dy) >= std::abs(dx)) {
      sx = static_cast<double>(dx) / std::abs(dy);
      sy = dy > 0 ? 1.0 : -1.0;
    } else {
      sx = dx > 0 ? 1.0 : -1.0;
      sy = static_cast<double>(dy) / std::abs(dx);
    }
    // The pattern restarts at each vertex and the last dash is cut at the end point. From 0,0 to
    // 10,5 with dash 4 and gap 2, the dashes run 0,0 to 4,2 and 6,3 to 10,5.
    for (int t = 0; t < m; t += dash + gap) {
      const int e = std::min(t + dash, m);
      dc.MoveTo(x0 + static_cast<int>(std::trunc(sx * t)), y0 + static_cast<int>(std::trunc(sy * t)));
      dc.LineTo(x0 + static_cast<int>(std::trunc(sx * e)), y0 + static_cast<int>(std::trunc(sy * e)));
    }
  }
}

int DrawBitmapWithPalette(gdi::DeviceContext& dc, const gdi::Bitmap& bitmap, const gdi::Palette& palette, int x,
                          int y) {
  if (bitmap.IsNull()) return 0;
  gdi::DeviceContext memory;
  memory.SelectObject(bitmap);
  dc.SelectPalette(palette, true);
  dc.BitBlt(x, y, bitmap.width(), bitmap.height(), &memory, 0, 0, gdi::SRCCOPY);
  return 1;
}

PrinterDC::PrinterDC(QPrinter* printer, int max_dpi) : printer_(printer) {
  // The cap limits the size of the page image. At 1200 dpi capped to 300, a printable area of 8 by
  // 11 inches gives 2400 by 3300 pixels.
  const int dpi = std::max(1, std::min(printer->resolution(), max_dpi));
  const QRectF inches = printer->pageLayout().paintRect(QPageLayout::Inch);
  caps_.technology = gdi::DT_RASPRINTER;
  caps_.logpixels_x = caps_.logpixels_y = dpi;
  caps_.horz_res = std::max(1, static_cast<int>(inches.width() * dpi));
  caps_.vert_res = std::max(1, static_cast<int>(inches.height() * dpi));
  caps_.horz_size_mm = static_cast<int>(inches.width() * 25.4);
  caps_.vert_size_mm = static_cast<int>(inches.height() * 25.4);
}

PrinterDC::~PrinterDC() { AbortDoc(); }

bool PrinterDC::StartDoc() {
  session_ = std::make_unique<PrintSession>(*printer_);
  if (!session_->Begin()) {
    session_.reset();
    return false;
  }
  pages_ = 0;
  return true;
}

bool PrinterDC::StartPage() {
  if (!session_) return false;
  page_ = QImage(caps_.horz_res, caps_.vert_res, QImage::Format_RGB32);
  if (page_.isNull()) return false;
  page_.fill(Qt::white);
  dc_ = std::make_unique<gdi::DeviceContext>(&page_, caps_);
  return true;
}

bool PrinterDC::EndPage() {
  if (!session_ || !dc_) return false;
  // Pending drawing has to reach page_ before it is copied, and the context must go before the
  // image it draws on is replaced.
  dc_->Flush();
  dc_.reset();
  // The session starts on an open page, so only the second and later pages ask for a new one.
  if (pages_ > 0 && !printer_->newPage()) return false;
  const QRect target = printer_->pageLayout().paintRectPixels(printer_->resolution());
  session_->painter().drawImage(QRect(0, 0, target.width(), target.height()), page_);
  page_ = QImage();
  ++pages_;
  return true;
}

bool PrinterDC::EndDoc() {
  if (!session_) return false;
  // A page still open is finished first, so its drawing is not lost.
  if (dc_) EndPage();
  const bool ok = session_->End();
  session_.reset();
  return ok;
}

void PrinterDC::AbortDoc() {
  dc_.reset();
  session_.reset();
}

std::unique_ptr<PrinterDC> CreatePrinterDC(QPrinter* printer) {
  return printer ? std::make_unique<PrinterDC>(printer) : nullptr;
}

}  // namespace tebin
