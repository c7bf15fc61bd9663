// Small controls that show and edit colours and fill styles: a button
// showing one colour, a list of colour swatches, and a swatch window that
// shows a fill style and edits it on a double click.
//
// Colours are COLORREF values (red in the low byte). Templates may name the
// first two as "colorbutton" and "colorlist" once RegisterColorControls()
// has run; CColorButton::Attach turns a plain template button into one.
#pragma once

#include <cstdint>
#include <vector>

#include <QListWidget>
#include <QPushButton>

#include "foundation/listwnd/fill_style.h"
#include "tebin/gdi/objects.h"
#include "tebin/ui/dialog.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/window.h"

namespace tebin {

// Registers the template classes "colorbutton" and "colorlist".
void RegisterColorControls();

// A push button whose face is a swatch of its colour: a black-framed
// rectangle 10 pixels narrower and lower than the button. A click runs the
// colour dialog; a confirmed colour is shown and the parent window receives
// kColorButtonChanged (wParam 0, lParam 0).
class CColorButton : public QPushButton {
 public:
  static constexpr uint32_t kColorButtonChanged = WM_USER + 200;

  explicit CColorButton(QWidget* parent = nullptr);
  // Replaces a button made from a template by a colour button with the same
  // parent, place, id and text; the old one is deleted. Null without one.
  static CColorButton* Attach(QWidget* button);

  void SetColor(gdi::COLORREF color);
  gdi::COLORREF color() const { return color_; }
  // The swatch on the button's face (null while the button is too small).
  const gdi::Bitmap& bitmap();

  // Room for a swatch that reads as a colour, however short the text.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void RebuildBitmap();
  // Rebuilds when the size changed while hidden (no resize event yet).
  void EnsureBitmap();
  void OnClicked();

  gdi::COLORREF color_ = gdi::RGB(255, 255, 255);
  gdi::Bitmap bitmap_;
};

// Exchanges `colour` with the colour button `id` of the exchange's dialog:
// shown on load, taken back on save.
inline void ExchangeColour(DataExchange& dx, int id, gdi::COLORREF& colour) {
  dx.Held<CColorButton>(id, colour, &CColorButton::SetColor, &CColorButton::color);
}

// A list of colour swatches, one per item ("Dummy"), 20 pixels high.
// Selecting an item runs the colour dialog on it; a confirmed colour
// replaces it. Owners read colors(); nothing is sent to the parent.
class CColorListBox : public QListWidget {
 public:
  static constexpr int kItemHeight = 20;

  explicit CColorListBox(QWidget* parent = nullptr);

  // False when memory runs out (nothing added).
  bool AddColor(gdi::COLORREF color);
  void ResetColors();
  const std::vector<gdi::COLORREF>& colors() const { return colors_; }

  // Room for several whole swatches.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // Draws item `index` into `rect`: a black-framed swatch 3 pixels inside
  // the rectangle. An index that names no item (-1 when the list is empty
  // and only has the focus) draws nothing.
  void DrawItem(QPainter& painter, const QRect& rect, int index) const;

 private:
  void OnSelectionChanged();

  std::vector<gdi::COLORREF> colors_;
  bool changing_ = false;
};

// A child window showing a fill: its brush painted with the style's
// background colour and mode. A double click edits the style in
// CFillStyleDlg and rebuilds the brush from it.
class CFillSwatch : public Window {
 public:
  CFillSwatch();

  // False without a parent.
  bool Create(const QRect& rect, QWidget* parent, int id);

  void SetFill(const gdi::Brush& brush, const FillStyle& style);
  void GetFill(gdi::Brush* brush, FillStyle* style) const;
  const gdi::Brush& brush() const { return brush_; }
  const FillStyle& fill_style() const { return style_; }

  // What the swatch shows inside its edge, `size` pixels.
  QImage Render(const QSize& size) const;
  // Runs the style dialog (the double click); true when confirmed.
  bool EditStyle();

 protected:
  void OnPaint(QPainter& painter, const QRect& dirty) override;
  void OnLButtonDblClk(uint32_t flags, QPoint point) override;

 private:
  gdi::Brush brush_ = gdi::Brush::Solid(gdi::RGB(0, 0, 0));
  FillStyle style_;
};

}  // namespace tebin
