#include "foundation/listwnd/style_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QScrollBar>

#include <algorithm>

#include "tebin/ui/dialog_texts.h"
#include "tebin/gdi/device_context.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/qt_text.h"

namespace tebin {

namespace {

// The style list: "Tinta unita", then the six hatches in their order.
struct StyleItem {
  const char* text;  // cp1252
  int hatch;
};
constexpr StyleItem kStyleItems[] = {
    {"Tinta unita", 0},
    {"Linee orizzontali", gdi::HS_HORIZONTAL},
    {"Linee verticali", gdi::HS_VERTICAL},
    {"Linee diagonali verso il basso", gdi::HS_FDIAGONAL},
    {"Linee diagonali verso l'alto", gdi::HS_BDIAGONAL},
    {"Linee incrociate", gdi::HS_CROSS},
    {"Linee incrociate diagonali", gdi::HS_DIAGCROSS},
};

QSize ContentSize(QWidget* w) {
  auto* label = qobject_cast<QLabel*>(w);
  const QSize size = label ? label->contentsRect().size() : (w ? w->size() : QSize());
  return size.expandedTo(QSize(1, 1));
}

QImage FilledImage(const QSize& size, gdi::COLORREF color) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(gdi::ToQRgb(color));
  return image;
}

}  // namespace

void DropDialogFocus(QWidget* dialog) {
  if (QWidget* focus = dialog->focusWidget()) focus->clearFocus();
}

// ---- CFillStyleDlg -----------------------------------------------------------

CFillStyleDlg::CFillStyleDlg(QWidget* parent) : Dialog(kTemplateId, parent) {
  BindCommand(kChangeBack, [this] { ChangeColor(&back_); });
  BindCommand(kChangeMain, [this] { ChangeColor(&main_); });
  BindCommand(kTransparent, [this] { DrawSamples(); });
  BindNotify(kStyleCombo, CBN_SELCHANGE, [this] { DrawSamples(); });
}

CFillStyleDlg::~CFillStyleDlg() { DropDialogFocus(this); }

bool CFillStyleDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (auto* combo = ItemAs<QComboBox>(kStyleCombo)) {
    combo->clear();
    for (const StyleItem& item : kStyleItems) combo->addItem(ToQString(DialogText(item.text)), item.hatch);
    // A hatch outside 0..5 finds no item: nothing is selected, and the
    // style's brush and hatch stay as they are unless the user picks one.
    int selected = 0;
    if (style.brush_style == gdi::BS_HATCHED) {
      selected = -1;
      for (int i = 1; i < combo->count(); ++i)
        if (combo->itemData(i).toInt() == style.hatch) {
          selected = i;
          break;
        }
    }
    combo->setCurrentIndex(selected);
  }
  back_ = style.back_color;
  main_ = style.main_color;
  CheckButton(kTransparent, style.transparent ? 1 : 0);
  DrawSamples();
  return true;
}

void CFillStyleDlg::ChangeColor(gdi::COLORREF* color) {
  gdi::COLORREF chosen = *color;
  if (RunColorDialog(chosen, this) != IDOK) return;
  *color = chosen;
  DrawSamples();
}

QImage CFillStyleDlg::SampleImage(int id) const { return QImage(ContentSize(Item(id)), QImage::Format_RGB32); }

void CFillStyleDlg::Show(int id, const QImage& image) {
  if (auto* label = ItemAs<QLabel>(id)) label->setPixmap(QPixmap::fromImage(image));
}

void CFillStyleDlg::DrawSamples() {
  back_sample_ = FilledImage(ContentSize(Item(kBackSample)), back_);
  main_sample_ = FilledImage(ContentSize(Item(kMainSample)), main_);
  Show(kBackSample, back_sample_);
  Show(kMainSample, main_sample_);

  auto* combo = ItemAs<QComboBox>(kStyleCombo);
  const int index = combo ? combo->currentIndex() : 0;
  FillStyle sample = style;
  sample.back_color = back_;
  sample.main_color = main_;
  sample.transparent = IsButtonChecked(kTransparent) ? 1 : 0;
  if (index == 0) {
    sample.brush_style = gdi::BS_SOLID;
  } else if (index > 0) {
    sample.brush_style = gdi::BS_HATCHED;
    sample.hatch = combo->itemData(index).toInt();
  }
  fill_sample_ = SampleImage(kFillSample);
  fill_sample_.fill(palette().color(QPalette::Window));
  PaintFill(&fill_sample_, fill_sample_.rect(), BrushOfFillStyle(sample), sample);
  Show(kFillSample, fill_sample_);
}

void CFillStyleDlg::OnOK() {
  auto* combo = ItemAs<QComboBox>(kStyleCombo);
  const int index = combo ? combo->currentIndex() : 0;
  if (index == 0) {
    style.brush_style = gdi::BS_SOLID;
    style.hatch = 0;
  } else if (index > 0) {
    style.brush_style = gdi::BS_HATCHED;
    style.hatch = combo->itemData(index).toInt();
  }
  style.main_color = main_;
  style.back_color = back_;
  style.transparent = IsButtonChecked(kTransparent) ? 1 : 0;
  EndDialog(IDOK);
}

// ---- CLineStyleDlg -----------------------------------------------------------

CLineStyleDlg::CLineStyleDlg(QWidget* parent) : Dialog(kTemplateId, parent) {
  BindCommand(kNoColor, [this] {
    color = 0;
    width = -1;
    EndDialog(IDOK);
  });
}

CLineStyleDlg::~CLineStyleDlg() { DropDialogFocus(this); }

bool CLineStyleDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  const struct {
    int id, maximum, value;
  } bars[] = {
      {kRedBar, 255, gdi::GetRValue(color)},
      {kGreenBar, 255, gdi::GetGValue(color)},
      {kBlueBar, 255, gdi::GetBValue(color)},
      {kWidthBar, kMaxWidth, std::clamp(width, 0, kMaxWidth)},
  };
  for (const auto& b : bars) {
    if (auto* bar = ItemAs<QScrollBar>(b.id)) {
      bar->setRange(0, b.maximum);
      // A dragged thumb reports as it moves: the values and the sample follow it.
      bar->setTracking(true);
      bar->setSingleStep(1);
      bar->setPageStep(5);
      bar->setValue(b.value);
      bar->setSliderPosition(b.value);
    }
  }
  sample_ = FilledImage(ContentSize(Item(kSample)), gdi::RGB(255, 255, 255));
  drawn_width_ = -1;
  DrawSample();
  return true;
}

void CLineStyleDlg::OnHScroll(int code, int position, QWidget* widget) {
  auto* bar = qobject_cast<QScrollBar*>(widget);
  if (!bar) return;
  int value = bar->value();
  switch (code) {
    case SB_LINELEFT: value -= 1; break;
    case SB_LINERIGHT: value += 1; break;
    case SB_PAGELEFT: value -= 5; break;
    case SB_PAGERIGHT: value += 5; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: value = position; break;
    default: break;
  }
  value = std::clamp(value, bar->minimum(), bar->maximum());
  bar->setValue(value);
  bar->setSliderPosition(value);
  DrawSample();
}

void CLineStyleDlg::DrawSample() {
  auto position = [this](int id) {
    auto* bar = ItemAs<QScrollBar>(id);
    return bar ? bar->value() : 0;
  };
  const int new_width = position(kWidthBar);
  const int red = position(kRedBar), green = position(kGreenBar), blue = position(kBlueBar);
  if (sample_.isNull()) sample_ = FilledImage(QSize(1, 1), gdi::RGB(255, 255, 255));
  const int w = sample_.width(), h = sample_.height();
  {
    gdi::DeviceContext dc(&sample_);
    // A narrower line would leave the edges of the wider one: paint it over
    // in the sample's background first.
    if (drawn_width_ >= 0 && new_width < drawn_width_) {
      dc.SelectObject(gdi::Pen(gdi::PS_SOLID, drawn_width_, dc.GetPixel(1, 1)));
      dc.MoveTo(w / 4, h / 2);
      dc.LineTo(w * 3 / 4, h / 2);
    }
    dc.SelectObject(gdi::Pen(gdi::PS_SOLID, new_width, gdi::RGB(red, green, blue)));
    dc.MoveTo(w / 4, h / 2);
    dc.LineTo(w * 3 / 4, h / 2);
    dc.Flush();
  }
  drawn_width_ = new_width;
  SetItemInt(kRedText, red);
  SetItemInt(kGreenText, green);
  SetItemInt(kBlueText, blue);
  SetItemInt(kWidthText, new_width);
  if (auto* label = ItemAs<QLabel>(kSample)) label->setPixmap(QPixmap::fromImage(sample_));
}

void CLineStyleDlg::OnOK() {
  auto position = [this](int id) {
    auto* bar = ItemAs<QScrollBar>(id);
    return bar ? bar->value() : 0;
  };
  color = gdi::RGB(static_cast<uint8_t>(position(kRedBar)), static_cast<uint8_t>(position(kGreenBar)),
                   static_cast<uint8_t>(position(kBlueBar)));
  width = position(kWidthBar);
  EndDialog(IDOK);
}

}  // namespace tebin
