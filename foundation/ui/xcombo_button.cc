#include "foundation/ui/xcombo_button.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <string>

#include "tebin/ui/resources.h"

namespace tebin {
namespace {

constexpr int kButtonWidth = 16;
constexpr int kButtonHeight = 17;

struct ButtonColors {
  QRgb text, shadow, face, light, dark;
};

ButtonColors CurrentButtonColors() {
  const QPalette palette = QApplication::palette();
  return {palette.color(QPalette::ButtonText).rgb(), palette.color(QPalette::Mid).rgb(),
          palette.color(QPalette::Button).rgb(), palette.color(QPalette::Light).rgb(),
          palette.color(QPalette::Shadow).rgb()};
}

// The downward triangle: rows 7, 5, 3 and 1 pixels wide around column 7.
void DrawTriangle(QImage* image, int dx, int dy, QRgb color) {
  for (int row = 0; row < 4; ++row) {
    for (int x = 7 - 3 + row; x <= 7 + 3 - row; ++x) image->setPixel(x + dx, 7 + row + dy, color);
  }
}

void DrawFace(QImage* image, bool sunken, const ButtonColors& c) {
  image->fill(c.face);
  const int r = kButtonWidth - 1, b = kButtonHeight - 1;
  auto hline = [&](int y, int x0, int x1, QRgb color) { for (int x = x0; x <= x1; ++x) image->setPixel(x, y, color); };
  auto vline = [&](int x, int y0, int y1, QRgb color) { for (int y = y0; y <= y1; ++y) image->setPixel(x, y, color); };
  if (sunken) {
    hline(0, 0, r, c.shadow);
    vline(0, 0, b, c.shadow);
    hline(b, 0, r, c.shadow);
    vline(r, 0, b, c.shadow);
    return;
  }
  // Raised: light top-left, dark outer and grey inner bottom-right edges.
  hline(0, 0, r - 1, c.face);
  vline(0, 0, b - 1, c.face);
  hline(1, 1, r - 2, c.light);
  vline(1, 1, b - 2, c.light);
  hline(b, 0, r, c.dark);
  vline(r, 0, b, c.dark);
  hline(b - 1, 1, r - 1, c.shadow);
  vline(r - 1, 1, b - 1, c.shadow);
}

QImage StockBitmap(std::string_view name) {
  const ButtonColors c = CurrentButtonColors();
  QImage image(kButtonWidth, kButtonHeight, QImage::Format_RGB32);
  if (name == kComboButtonUp) {
    DrawFace(&image, false, c);
    DrawTriangle(&image, 0, 0, c.text);
  } else if (name == kComboButtonDown) {
    DrawFace(&image, true, c);
    DrawTriangle(&image, 1, 1, c.text);
  } else if (name == kComboButtonDisabled) {
    DrawFace(&image, false, c);
    DrawTriangle(&image, 1, 1, c.light);
    DrawTriangle(&image, 0, 0, c.shadow);
  } else {
    return {};
  }
  return image;
}

// The 3D colour mapping of button pictures: black, dark grey, light grey and
// white become the button text, shadow, face and highlight colours.
QImage MapButtonColors(QImage image) {
  const ButtonColors c = CurrentButtonColors();
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      switch (line[x] & 0xFFFFFF) {
        case 0x000000: line[x] = c.text; break;
        case 0x808080: line[x] = c.shadow; break;
        case 0xC0C0C0: line[x] = c.face; break;
        case 0xFFFFFF: line[x] = c.light; break;
        default: break;
      }
    }
  }
  return image;
}

}  // namespace

QImage LoadButtonBitmap(std::string_view name) {
  if (name.empty()) return {};
  QImage image = CurrentResources().Bitmap(name);
  if (!image.isNull()) return MapButtonColors(std::move(image));
  return StockBitmap(name);
}

XComboButton::XComboButton(QWidget* parent) : QAbstractButton(parent) {
  // The click hands the focus to the combo box's edit; the button never keeps it.
  setFocusPolicy(Qt::NoFocus);
}

bool XComboButton::LoadBitmaps(std::string_view normal, std::string_view pressed,
                               std::string_view focused, std::string_view disabled) {
  const std::array<std::string_view, 4> names{normal, pressed, focused, disabled};
  bool ok = true;
  for (int i = 0; i < 4; ++i) {
    bitmaps_[i] = LoadButtonBitmap(names[i]);
    if (!names[i].empty() && bitmaps_[i].isNull()) ok = false;
  }
  update();
  return !bitmaps_[kNormal].isNull() && ok;
}

const QImage& XComboButton::CurrentBitmap() const {
  if (isDown() && !bitmaps_[kPressed].isNull()) return bitmaps_[kPressed];
  if (hasFocus() && !bitmaps_[kFocused].isNull()) return bitmaps_[kFocused];
  if (!isEnabled() && !bitmaps_[kDisabled].isNull()) return bitmaps_[kDisabled];
  return bitmaps_[kNormal];
}

void XComboButton::paintEvent(QPaintEvent*) {
  const QImage& picture = CurrentBitmap();
  if (picture.isNull()) return;
  QPainter painter(this);
  painter.drawImage(rect(), picture);
}

}  // namespace tebin
