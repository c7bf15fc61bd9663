// Shared helpers of the device-context tests: a white canvas and pixel reads.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <string>

#include "tests/support/qt_gui_app.h"
#include "tebin/gdi/device_context.h"

namespace tebin::gdi::testing {

inline QImage WhiteCanvas(int w = 40, int h = 40) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(qRgb(255, 255, 255));
  return image;
}

inline COLORREF Px(const QImage& image, int x, int y) { return FromQRgb(image.pixel(x, y)); }

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// The canvas as rows of characters: '#' for `ink`, '.' for everything else.
inline std::string Ascii(const QImage& image, COLORREF ink, int x0, int y0, int x1, int y1) {
  std::string out;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) out.push_back(Px(image, x, y) == ink ? '#' : '.');
    out.push_back('\n');
  }
  return out;
}

}  // namespace tebin::gdi::testing
