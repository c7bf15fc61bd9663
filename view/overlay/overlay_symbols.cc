#include "view/overlay/overlay_symbols.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tebin {

namespace {

constexpr double kArrowSpread = 0.4363323129985824;    // 25 degrees
constexpr double kChevronSpread = 0.6283185307179586;  // 36 degrees
constexpr double kSignBeside = 0.4487989505128276;     // a two-way road's sign stands off its axis
constexpr double kTenthsOfDegree = 572.9577951308232;  // radians to LOGFONT escapement

int Trunc(double v) { return TruncToInt32(v); }

// Font sizes and offsets are bytes in the settings; strong zooms would carry
// them past 255, where a byte would wrap to a tiny font: clamp instead.
int ByteSize(double v) { return std::clamp(Trunc(v), 0, 255); }

}  // namespace

std::string HouseRangeText(uint16_t first, uint16_t last) {
  if (first == 0) return {};
  char text[32];
  if (first == last) {
    std::snprintf(text, sizeof text, "%hu", first);
  } else {
    std::snprintf(text, sizeof text, "%hu \xF7 %hu", first, last);
  }
  return text;
}

void OverlaySymbols::Line(int x1, int y1, int x2, int y2) {
  dc_->MoveTo(x1, y1);
  dc_->LineTo(x2, y2);
}

void OverlaySymbols::DrawNodeMarker(int x, int y, const gdi::Pen& pen, bool filled, bool large,
                                    gdi::DeviceContext::StampMemo* memo) {
  const int h = scale_.Size(large ? 6 : 3);
  const gdi::Pen old_pen = dc_->SelectObject(pen);
  if (filled) {
    const gdi::Brush old_brush = dc_->SelectObject(gdi::Brush::Solid(pen.color()));
    dc_->Rectangle(x - h, y - h, x + h, y + h, memo);
    dc_->SelectObject(old_brush);
  } else {
    dc_->Rectangle(x - h, y - h, x + h, y + h, memo);
  }
  dc_->SelectObject(old_pen);
}

void OverlaySymbols::DrawArrowHead(int x1, int y1, int x2, int y2, const gdi::Pen& pen) {
  const double a = ScreenVectorAngle(x1, y1, x2, y2);
  const int m = scale_.Size(-15);
  const int mx = (x1 + x2) / 2;
  const int my = (y1 + y2) / 2;
  const int tip_x = mx - Trunc((m / 2) * std::cos(a));
  const int tip_y = my + Trunc((m / 2) * std::sin(a));
  const int b1x = tip_x + Trunc(m * std::cos(a + kArrowSpread));
  const int b1y = tip_y - Trunc(m * std::sin(a + kArrowSpread));
  const int b2x = tip_x + Trunc(m * std::cos(a - kArrowSpread));
  const int b2y = tip_y - Trunc(m * std::sin(a - kArrowSpread));
  const gdi::Pen old_pen = dc_->SelectObject(pen);
  Line(b1x, b1y, tip_x, tip_y);
  Line(b2x, b2y, tip_x, tip_y);
  Line(b2x, b2y, b1x, b1y);
  dc_->SelectObject(old_pen);
}

void OverlaySymbols::DrawSlopeMarks(int x1, int y1, int x2, int y2, int8_t slope, const gdi::Pen& pen) {
  int grade = slope;
  if (grade < 0) {
    grade = -grade;
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int count = grade <= 7 ? 1 : grade <= 12 ? 2 : 3;
  const double outer = scale_.Real(-15);
  const double inner = scale_.Real(-7);
  const double spacing = scale_.Real(5);
  double length = Trunc(std::hypot(x2 - x1, y2 - y1));
  if (length == 0) length = 0.000001;
  const double a = ScreenVectorAngle(x1, y1, x2, y2);
  const gdi::Pen old_pen = dc_->SelectObject(pen);
  for (int k = 2 - count; k <= 1; ++k) {
    const double along = k * spacing + length / 2;
    const double px = x1 + along * std::cos(a);
    const double py = y1 - along * std::sin(a);
    auto end = [&](double d, double angle) {
      return gdi::Point{Trunc(px + Trunc(d * std::cos(angle))), Trunc(py - Trunc(d * std::sin(angle)))};
    };
    const gdi::Point outer_left = end(outer, a + kChevronSpread);
    const gdi::Point inner_left = end(inner, a + kChevronSpread);
    const gdi::Point inner_right = end(inner, a - kChevronSpread);
    const gdi::Point outer_right = end(outer, a - kChevronSpread);
    Line(inner_left.x, inner_left.y, outer_left.x, outer_left.y);
    Line(inner_left.x, inner_left.y, inner_right.x, inner_right.y);
    dc_->LineTo(outer_right.x, outer_right.y);
  }
  dc_->SelectObject(old_pen);
}

void OverlaySymbols::DrawSign(int sign, int nx, int ny, int ox, int oy, double bearing, bool two_way,
                              const SignPictures& pictures) {
  if (sign < 1 || sign > 3) return;
  const gdi::Bitmap& picture = pictures[sign - 1];
  if (picture.IsNull()) return;
  int cx = nx;
  int cy = ny;
  if (sign != 3) {
    const double quarter = Trunc(std::hypot(ox - nx, oy - ny)) / 4.0;
    const double d = std::min(scale_.Real(25), quarter);
    const double angle = bearing + (two_way ? kSignBeside : 0.0);
    cx = nx + Trunc(d * std::cos(angle));
    cy = ny - Trunc(d * std::sin(angle));
  }
  const int w = Trunc(picture.width() * scale_.ratio());
  const int h = Trunc(picture.height() * scale_.ratio());
  if (w <= 0 || h <= 0) return;
  gdi::DeviceContext source;
  source.SelectObject(picture);
  dc_->StretchBlt(cx - w / 2, cy - h / 2, w, h, &source, 0, 0, picture.width(), picture.height(), gdi::SRCCOPY);
}

void OverlaySymbols::RotatedText(int x, int y, double angle, const std::string& text, int height, int width) {
  gdi::LogFont log;
  log.height = height;
  log.width = width;
  log.escapement = Trunc(angle * kTenthsOfDegree);
  log.orientation = log.escapement;
  log.weight = gdi::FW_NORMAL;
  log.char_set = gdi::ANSI_CHARSET;
  log.out_precision = gdi::OUT_TT_PRECIS;
  log.quality = gdi::PROOF_QUALITY;
  log.face_name = "Arial";
  const gdi::Font old_font = dc_->SelectObject(gdi::Font(log));
  dc_->TextOut(x, y, text);
  dc_->SelectObject(old_font);
}

void OverlaySymbols::DrawHouseNumbers(int x1, int y1, int x2, int y2, uint16_t odd_first, uint16_t odd_last,
                                      uint16_t even_first, uint16_t even_last, int way,
                                      const HouseNumberStyle& style) {
  const std::string odd = HouseRangeText(odd_first, odd_last);
  const std::string even = HouseRangeText(even_first, even_last);
  if (odd.empty() && even.empty()) return;
  const double z = scale_.drawing_zoom;
  const double text_ratio = z == 0.0 ? 1.0 : std::fabs((z + scale_.reference_zoom) / (2 * z));
  const int offset = ByteSize(style.offset * scale_.symbol_factor * scale_.ratio());
  const int height = ByteSize(style.height * scale_.symbol_factor * text_ratio);
  const int width = ByteSize(style.width * scale_.symbol_factor * text_ratio);

  double a = ScreenVectorAngle(x1, y1, x2, y2);
  const bool turned = a > kPi / 2 && a < 3 * kPi / 2;
  if (turned) {
    a -= kPi;
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // Which side each text takes: odd above, even below, unless a one-way
  // segment has only one range, which then goes to the side of its way.
  bool odd_above = true;
  bool even_above = false;
  if (way != 0 && (odd.empty() || even.empty())) {
    const bool below = (way == 1 && !turned) || (way == 2 && turned);
    odd_above = even_above = !below;
  }
  const double dx = std::cos(a);   // along the leg, window axes
  const double dy = -std::sin(a);
  const double ux = -std::sin(a);  // the text's up direction
  const double uy = -std::cos(a);
  const double mx = (x1 + x2) / 2.0;
  const double my = (y1 + y2) / 2.0;

  const gdi::COLORREF old_bk = dc_->SetBkColor(style.background);
  const int old_mode = dc_->SetBkMode(gdi::OPAQUE);
  const unsigned old_align = dc_->SetTextAlign(gdi::TA_TOP | gdi::TA_LEFT);
  auto place = [&](const std::string& text, bool above) {
    if (text.empty()) return;
    gdi::LogFont probe;
    probe.height = height;
    probe.width = width;
    probe.face_name = "Arial";
    const gdi::Font old_font = dc_->SelectObject(gdi::Font(probe));
    const int text_width = dc_->GetTextExtent(text).cx;
    dc_->SelectObject(old_font);
    // The text's top-left corner: half its width back along the leg, and
    // offset + height above the line or offset below it.
    const double lift = above ? offset + height : -offset;
    const double x = mx - dx * text_width / 2.0 + ux * lift;
    const double y = my - dy * text_width / 2.0 + uy * lift;
    RotatedText(Trunc(x), Trunc(y), a, text, height, width);
  };
  place(odd, odd_above);
  place(even, even_above);
  dc_->SetTextAlign(old_align);
  dc_->SetBkMode(old_mode);
  dc_->SetBkColor(old_bk);
}

}  // namespace tebin
