#include "foundation/listwnd/color_controls.h"

#include <algorithm>

#include <QPainter>
#include <QStyledItemDelegate>
#include <qdrawutil.h>

#include <new>

#include "foundation/listwnd/style_dialogs.h"
#include "tebin/gdi/device_context.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/controls.h"
#include "tebin/ui/qt_text.h"

namespace tebin {

namespace {

// The face of a colour button is this much smaller than the button.
constexpr int kButtonInset = 10;
// Width of the sunken client edge of a swatch.
constexpr int kClientEdge = 2;

QColor ToQColor(gdi::COLORREF c) { return QColor(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)); }

class ColorItemDelegate : public QStyledItemDelegate {
 public:
  explicit ColorItemDelegate(CColorListBox* list) : QStyledItemDelegate(list), list_(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    list_->DrawItem(*painter, option.rect, index.isValid() ? index.row() : -1);
  }
  // No width of its own: the list lays each swatch out as wide as it shows
  // (less its vertical bar), so there is nothing to scroll to sideways.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(0, CColorListBox::kItemHeight);
  }

 private:
  CColorListBox* list_;
};

}  // namespace

void RegisterColorControls() {
  RegisterControlClass("colorbutton", [](const ControlTemplate& c, QWidget* parent) -> QWidget* {
    auto* button = new CColorButton(parent);
    button->setText(ToQString(c.text));
    return button;
  });
  RegisterControlClass("colorlist", [](const ControlTemplate&, QWidget* parent) -> QWidget* {
    return new CColorListBox(parent);
  });
}

// ---- CColorButton ----------------------------------------------------------

// A swatch of at least 30 by 12 pixels inside the button's inset.
constexpr QSize kLeastColorButton(30 + kButtonInset, 12 + kButtonInset);

// Measured without the swatch: the swatch follows the button's size, and a
// size hint that followed the swatch would grow the button at every layout.
QSize CColorButton::sizeHint() const {
  const QSize words = fontMetrics().size(Qt::TextShowMnemonic, text());
  return QSize(std::max(words.width() + 16, kLeastColorButton.width() + 10),
               std::max(fontMetrics().height() + 10, kLeastColorButton.height() + 2));
}

QSize CColorButton::minimumSizeHint() const {
  // A swatch has no text to keep whole: only its least size counts.
  return QSize(kLeastColorButton.width(), std::max(kLeastColorButton.height(), QPushButton::minimumSizeHint().height()));
}

CColorButton::CColorButton(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
  QObject::connect(this, &QPushButton::clicked, this, [this] { OnClicked(); });
  RebuildBitmap();
}

CColorButton* CColorButton::Attach(QWidget* button) {
  if (!button || !button->parentWidget()) return nullptr;
  auto* replacement = new CColorButton(button->parentWidget());
  replacement->setGeometry(button->geometry());
  if (auto* push = qobject_cast<QPushButton*>(button)) replacement->setText(push->text());
  SetControlId(replacement, ControlId(button));
  QWidget::setTabOrder(button, replacement);
  replacement->setVisible(!button->isHidden());
  replacement->setEnabled(button->isEnabled());
  SetControlId(button, 0);
  button->hide();
  button->deleteLater();
  replacement->RebuildBitmap();
  return replacement;
}

void CColorButton::SetColor(gdi::COLORREF color) {
  color_ = color;
  RebuildBitmap();
}

void CColorButton::RebuildBitmap() {
  const int w = width() - kButtonInset, h = height() - kButtonInset;
  bitmap_ = gdi::Bitmap::Create(w, h);
  if (bitmap_.IsNull()) {
    setIcon(QIcon());
    return;
  }
  {
    gdi::DeviceContext dc;
    dc.SelectObject(bitmap_);
    dc.SelectObject(gdi::Pen(gdi::PS_SOLID, 1, gdi::RGB(0, 0, 0)));
    dc.SelectObject(gdi::Brush::Solid(color_));
    dc.Rectangle(0, 0, w, h);
    dc.Flush();
  }
  setIcon(QIcon(QPixmap::fromImage(*bitmap_.image())));
  setIconSize(QSize(w, h));
}

void CColorButton::EnsureBitmap() {
  if (bitmap_.width() != width() - kButtonInset || bitmap_.height() != height() - kButtonInset) RebuildBitmap();
}

const gdi::Bitmap& CColorButton::bitmap() {
  EnsureBitmap();
  return bitmap_;
}

void CColorButton::paintEvent(QPaintEvent* event) {
  EnsureBitmap();
  QPushButton::paintEvent(event);
}

void CColorButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  RebuildBitmap();
}

void CColorButton::OnClicked() {
  gdi::COLORREF chosen = color_;
  if (RunColorDialog(chosen, this) != IDOK) return;
  SetColor(chosen);
  if (QWidget* parent = parentWidget()) SendMessage(parent, kColorButtonChanged, 0, 0);
}

// ---- CColorListBox ---------------------------------------------------------

CColorListBox::CColorListBox(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new ColorItemDelegate(this));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  QObject::connect(this, &QListWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
}

QSize CColorListBox::sizeHint() const {
  return QSize(120, 6 * kItemHeight + 2 * frameWidth());
}

QSize CColorListBox::minimumSizeHint() const {
  return QSize(60, 3 * kItemHeight + 2 * frameWidth());
}

bool CColorListBox::AddColor(gdi::COLORREF color) {
  try {
    colors_.push_back(color);
  } catch (const std::bad_alloc&) {
    return false;
  }
  changing_ = true;
  addItem(QStringLiteral("Dummy"));
  changing_ = false;
  return true;
}

void CColorListBox::ResetColors() {
  changing_ = true;
  clear();
  changing_ = false;
  colors_.clear();
}

void CColorListBox::DrawItem(QPainter& painter, const QRect& rect, int index) const {
  if (index < 0 || index >= static_cast<int>(colors_.size()) || index >= count()) return;
  const QRect swatch = rect.adjusted(3, 3, -3, -3);
  if (swatch.width() < 1 || swatch.height() < 1) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(swatch, ToQColor(colors_[static_cast<size_t>(index)]));
  painter.setPen(QPen(Qt::black, 0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(swatch.adjusted(0, 0, -1, -1));
  painter.restore();
}

void CColorListBox::OnSelectionChanged() {
  if (changing_) return;
  const int index = currentRow();
  if (index < 0 || index >= static_cast<int>(colors_.size())) return;
  gdi::COLORREF chosen = colors_[static_cast<size_t>(index)];
  if (RunColorDialog(chosen, this) != IDOK) return;
  colors_[static_cast<size_t>(index)] = chosen;
  viewport()->update();
}

// ---- CFillSwatch -----------------------------------------------------------

CFillSwatch::CFillSwatch() : Window(nullptr) {
  setCursor(Qt::ArrowCursor);
  setFocusPolicy(Qt::TabFocus);
}

bool CFillSwatch::Create(const QRect& rect, QWidget* parent, int id) {
  if (!parent) return false;
  setParent(parent);
  SetControlId(this, id);
  setGeometry(rect);
  show();
  return true;
}

void CFillSwatch::SetFill(const gdi::Brush& brush, const FillStyle& style) {
  brush_ = brush;
  style_ = style;
  update();
}

void CFillSwatch::GetFill(gdi::Brush* brush, FillStyle* style) const {
  if (brush) *brush = brush_;
  if (style) *style = style_;
}

QImage CFillSwatch::Render(const QSize& size) const {
  QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.fill(palette().color(QPalette::Window));
  PaintFill(&image, image.rect(), brush_, style_);
  return image;
}

void CFillSwatch::OnPaint(QPainter& painter, const QRect&) {
  const QRect inner = rect().adjusted(kClientEdge, kClientEdge, -kClientEdge, -kClientEdge);
  if (!inner.isEmpty()) painter.drawImage(inner.topLeft(), Render(inner.size()));
  qDrawShadePanel(&painter, rect(), palette(), true, kClientEdge);
}

void CFillSwatch::OnLButtonDblClk(uint32_t, QPoint) { EditStyle(); }

bool CFillSwatch::EditStyle() {
  CFillStyleDlg dialog(this);
  dialog.style = style_;
  if (dialog.DoModal() != IDOK) return false;
  style_ = dialog.style;
  brush_ = BrushOfFillStyle(style_);
  update();
  return true;
}

}  // namespace tebin
