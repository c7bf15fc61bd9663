// Small drawing helpers shared by the map overlays, reports and printing, on
// the device context of tebin/gdi.
//
//   DrawHaloText(dc, x, y, "Roma");                 // light grey halo, then the text colour
//   DrawDashedPolyline(dc, points, n, 6, 4);         // each leg restarts the pattern
//
// Printing with a device context: PrinterDC draws each page into an image at
// a bounded resolution through a gdi::DeviceContext and hands the page to
// the printer when it ends (QPrinter's PDF output needs no printer).
//
//   auto pdc = CreatePrinterDC(&printer);           // null without a printer
//   pdc->StartDoc();
//   pdc->StartPage();  pdc->dc().TextOut(...);  pdc->EndPage();
//   pdc->EndDoc();
#pragma once

#include <memory>
#include <string_view>

#include <QImage>
#include <QPainter>

#include "tebin/gdi/device_context.h"
#include "tebin/gdi/objects.h"
#include "tebin/ui/printing.h"

class QPrinter;

namespace tebin {

// With a transparent background: the text in light grey (0xC0C0C0) one pixel
// left, right, up and down of (x, y), then in the context's text colour at
// (x, y). The context's colours and background mode are kept.
void DrawHaloText(gdi::DeviceContext& dc, int x, int y, std::string_view cp1252_text);

// Each leg from point k to k + 1 as dashes of `dash` units with `gap` units
// between them, measured along the leg's longer axis; every leg starts a new
// pattern and coordinates are truncated toward zero. A pattern that does not
// advance (dash + gap < 1) draws the legs solid.
void DrawDashedPolyline(gdi::DeviceContext& dc, const gdi::Point* points, int count, int dash, int gap);

// Copies the whole bitmap to (x, y); palettes change nothing on a true-colour
// display. Returns 1 (0 for a null bitmap).
int DrawBitmapWithPalette(gdi::DeviceContext& dc, const gdi::Bitmap& bitmap, const gdi::Palette& palette, int x,
                          int y);
// Nothing to reset on a true-colour display; kept for the callers' order.
inline void ResetSystemPalette(gdi::DeviceContext* dc = nullptr) {}

class PrinterDC {
 public:
  // `printer` must outlive the object. Pages are drawn at the printer's
  // resolution, at most `max_dpi` dots per inch.
  explicit PrinterDC(QPrinter* printer, int max_dpi = 300);
  ~PrinterDC();
  PrinterDC(const PrinterDC&) = delete;
  PrinterDC& operator=(const PrinterDC&) = delete;

  bool StartDoc();
  bool StartPage();
  // The page's drawing context (valid between StartPage and EndPage). Its
  // device caps report the page size and resolution.
  gdi::DeviceContext& dc() { return *dc_; }
  bool EndPage();
  // False when the pages did not reach their printer or file whole (the
  // user was told, as when StartDoc fails).
  bool EndDoc();
  // Stops the job: nothing of it is kept.
  void AbortDoc();

  const gdi::DeviceCaps& caps() const { return caps_; }

 private:
  QPrinter* printer_;
  gdi::DeviceCaps caps_;
  QImage page_;
  std::unique_ptr<gdi::DeviceContext> dc_;
  std::unique_ptr<PrintSession> session_;  // from StartDoc to EndDoc
  int pages_ = 0;
};

// A printer context for `printer`; null when there is none.
std::unique_ptr<PrinterDC> CreatePrinterDC(QPrinter* printer);

}  // namespace tebin
