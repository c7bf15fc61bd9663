#include "app/lateral_bar.h"

#include <QComboBox>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdio>

#include "app/current_objects.h"
#include "app/lateral_overview.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/qt_text.h"
#include "view/ui/kestrin_view.h"
#include "view/ui/zoom_dialog.h"

namespace tebin {
namespace {

constexpr int kPadStepMs = 60;

// "1234567" -> "1.234.567".
std::string WithThousandsDots(long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), 1, '.');
  return value < 0 ? "-" + digits : digits;
}

}  // namespace

CLateralBar::CLateralBar() : DialogBar(kTemplate) {
  SetGlobalObject(kSlotLateralBar, this);
  pad_timer_.setInterval(kPadStepMs);
  QObject::connect(&pad_timer_, &QTimer::timeout, this, [this] {
    if (QWidget* pad = Item(kPad)) PadStep(pad->mapFromGlobal(QCursor::pos()));
  });
}

CLateralBar::~CLateralBar() {
  if (GetGlobalObject(kSlotLateralBar) == this) SetGlobalObject(kSlotLateralBar, nullptr);
}

bool CLateralBar::Create(FrameWindow* frame) {
  created_ = CreateBar(frame, Qt::LeftDockWidgetArea, kTemplate) ? 1 : 0;
  return created_ != 0;
}

bool CLateralBar::OnInitDialog() {
  DialogBar::OnInitDialog();
  for (int id : {kOverview, kPad}) {
    if (QWidget* control = Item(id)) {
      control->installEventFilter(this);
      control->setMouseTracking(true);
    }
  }
  // Moves over the bar between its pictures end a run of moves over one.
  setMouseTracking(true);
  installEventFilter(this);
  BindCommand(kPrevious, [this] {
    if (mover_ && CurrentView()) mover_(kFirstLine, 0);
  });
  BindCommand(kNext, [this] {
    if (mover_ && CurrentView()) mover_(kLastLine, 0);
  });
  OnMessage(WM_HSCROLL, [this](WPARAM wparam, LPARAM lparam) -> LRESULT {
    RouteScrolled(LoWord(wparam), HiWord(wparam), reinterpret_cast<QWidget*>(lparam));
    return 0;
  });
  if (auto* box = ItemAs<QComboBox>(kScaleBox)) {
    for (int i = 0; i < box->count(); ++i) template_scales_.push_back(FromQString(box->itemText(i)));
    QObject::connect(box, &QComboBox::activated, this, [this] { ScaleChosen(); });
  }
  return true;
}

CKestrinView* CLateralBar::CurrentView() const {
  if (GetCurrentDocData() == nullptr) return nullptr;
  return dynamic_cast<CKestrinView*>(UpdateCurrentObjects());
}

void CLateralBar::SetOverview(bool valid, int width, int height, const QImage* picture, double scale,
                              int32_t origin_x, int32_t origin_y) {
  if (width != -1) {
    overview_width_ = width;
    overview_height_ = height;
  }
  overview_ = picture ? *picture : QImage();
  if (scale > 0) overview_scale_ = scale;
  origin_x_ = origin_x;
  origin_y_ = origin_y;
  if (created_) {
    if (QWidget* control = Item(kOverview)) {
      control->setGeometry((this->width() - (overview_width_ + 2)) / 2, control->y(), overview_width_ + 2,
                           overview_height_ + 2);
    }
  }
  overview_valid_ = valid;
  Repaint();
}

void CLateralBar::SetViewMark(int32_t x, int32_t y) {
  if (x == mark_x_ && y == mark_y_) return;
  mark_x_ = x;
  mark_y_ = y;
  if (overview_valid_) Repaint();
}

void CLateralBar::ShowScale() {
  if (!created_) return;
  const CKestrinView* view = CurrentView();
  if (view == nullptr) return;
  if (auto* box = ItemAs<QComboBox>(kScaleBox)) {
    const QSignalBlocker quiet(box);
    box->setEditText(ToQString(WithThousandsDots(static_cast<long>(view->zoom()))));
  }
}

void CLateralBar::ShowNoSet() {
  mark_x_ = 0;
  mark_y_ = 0;
  SetOverview(false, kOverviewWidth, kOverviewHeight, nullptr, 10000, 0, 0);
  SetScaleList({});
  if (auto* box = ItemAs<QComboBox>(kScaleBox)) {
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(0);
  }
}

void CLateralBar::Repaint() {
  if (!created_) return;
  ++repaints_;
  if (QWidget* control = Item(kOverview)) control->update();
}

void CLateralBar::OverviewToMap(int px, int py, int32_t* x, int32_t* y) const {
  *x = origin_x_ + static_cast<int32_t>((px - 1) * overview_scale_ / 10000);
  *y = origin_y_ + static_cast<int32_t>((py - 1) * overview_scale_ / 10000);
}

bool CLateralBar::eventFilter(QObject* watched, QEvent* event) {
  auto* control = qobject_cast<QWidget*>(watched);
  const bool overview = control && control == Item(kOverview);
  const bool pad = control && control == Item(kPad);
  if (event->type() == QEvent::MouseMove) {
    if (overview || pad) {
      CountMove(overview, pad);
      return true;  // not passed on to the bar, where it would end the run
    }
    if (watched == this) CountMove(false, false);
  }
  if (!overview && !pad) return DialogBar::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Paint:
      DialogBar::eventFilter(watched, event);
      if (overview) PaintOverview(control);
      if (pad) PaintPad(control);
      return true;
    case QEvent::MouseButtonRelease: {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      if (overview) OverviewClicked(at);
      if (pad) PadClicked(at);
      return true;
    }
    case QEvent::Leave:
      if (pad) {
        pad_scrolling_ = false;
        pad_timer_.stop();
      }
      return false;
    default: return DialogBar::eventFilter(watched, event);
  }
}

void CLateralBar::PaintOverview(QWidget* control) {
  if (overview_.isNull() || !overview_valid_) return;
  QPainter p(control);
  p.drawImage(QPoint(1, 1), overview_, QRect(0, 0, overview_width_, overview_height_));
  p.setPen(QPen(Qt::black, 1, Qt::DashLine));
  const int x = static_cast<int>((mark_x_ - origin_x_) * 10000.0 / overview_scale_) + 1;
  const int y = static_cast<int>((mark_y_ - origin_y_) * 10000.0 / overview_scale_) + 1;
  p.drawLine(x, 0, x, control->height() - 2);
  p.drawLine(0, y, control->width() - 2, y);
}

void CLateralBar::PaintPad(QWidget* control) {
  // Three columns and rows: arrows in the outer cells, the middle still.
  QPainter p(control);
  const QRect r = control->rect().adjusted(1, 1, -1, -1);
  p.fillRect(r, QColor(212, 208, 200));
  p.setPen(QColor(128, 128, 128));
  for (int i = 1; i < 3; ++i) {
    p.drawLine(r.left() + r.width() * i / 3, r.top(), r.left() + r.width() * i / 3, r.bottom());
    p.drawLine(r.left(), r.top() + r.height() * i / 3, r.right(), r.top() + r.height() * i / 3);
  }
  p.setPen(pad_scrolling_ ? Qt::darkBlue : Qt::black);
  const char* arrows[3][3] = {{"\u2196", "\u2191", "\u2197"}, {"\u2190", "", "\u2192"}, {"\u2199", "\u2193", "\u2198"}};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const QRect cell(r.left() + r.width() * column / 3, r.top() + r.height() * row / 3, r.width() / 3, r.height() / 3);
      p.drawText(cell, Qt::AlignCenter, QString::fromUtf8(arrows[row][column]));
    }
  }
}

void CLateralBar::OverviewClicked(QPoint at) {
  CKestrinView* view = CurrentView();
  if (!view) return;
  int32_t x = 0, y = 0;
  OverviewToMap(at.x(), at.y(), &x, &y);
  view->ScrollToPoint(x, y, -2, -2, false, false);
  view->Invalidate();
}

void CLateralBar::PadClicked(QPoint at) {
  if (CurrentView() == nullptr) return;
  pad_scrolling_ = !pad_scrolling_;
  if (pad_scrolling_) {
    pad_timer_.start();
    PadStep(at);
  } else {
    pad_timer_.stop();
  }
  if (QWidget* pad = Item(kPad)) pad->update();
}

void CLateralBar::PadStep(QPoint at) {
  QWidget* pad = Item(kPad);
  CKestrinView* view = CurrentView();
  if (!pad || !view || !pad_scrolling_) {
    pad_scrolling_ = false;
    pad_timer_.stop();
    return;
  }
  if (!pad->rect().contains(at)) {
    pad_scrolling_ = false;
    pad_timer_.stop();
    pad->update();
    return;
  }
  const int column = at.x() * 3 / std::max(1, pad->width());
  const int row = at.y() * 3 / std::max(1, pad->height());
  if (column == 0) ::tebin::SendMessage(view, WM_HSCROLL, SB_LINELEFT, 0);
  if (column == 2) ::tebin::SendMessage(view, WM_HSCROLL, SB_LINERIGHT, 0);
  if (row == 0) ::tebin::SendMessage(view, WM_VSCROLL, SB_LINEUP, 0);
  if (row == 2) ::tebin::SendMessage(view, WM_VSCROLL, SB_LINEDOWN, 0);
}

void CLateralBar::ScaleChosen() {
  CKestrinView* view = CurrentView();
  auto* box = ItemAs<QComboBox>(kScaleBox);
  if (!view || !box || !view->map_set_open()) return;
  std::string text = FromQString(box->currentText());
  std::erase(text, '.');
  double zoom = 0;
  if (std::sscanf(text.c_str(), "%lf", &zoom) != 1 || !(zoom > 0)) {
    ShowScale();  // not a scale: the box shows the one in force
    return;
  }
  // The zoom dialog's rules (its step list, the set's limits) when it is
  // built; else the set's limits alone. Then the view zooms at its centre.
  view->SyncZoomState();
  if (CZoomDlg* dialog = CKestrinView::zoom_dialog()) {
    dialog->SetClient(view);
    dialog->ApplyScale(zoom);
  } else {
    view->zoom_state().zoom = std::clamp(zoom, view->min_scale(), std::max(view->min_scale(), view->max_scale()));
  }
  view->OnZoomChosen(false);
  ShowScale();
}

void CLateralBar::SetRouteScrollRange(int minimum, int maximum) {
  auto* bar = qobject_cast<QScrollBar*>(Item(kRouteScroll));
  if (!bar) return;
  const QSignalBlocker quiet(bar);
  bar->setRange(minimum, std::max(minimum, maximum));
}

int CLateralBar::SetRouteScrollPos(int position) {
  auto* bar = qobject_cast<QScrollBar*>(Item(kRouteScroll));
  if (!bar) return 0;
  const QSignalBlocker quiet(bar);
  const int previous = bar->value();
  bar->setValue(position);
  return previous;
}

void CLateralBar::SetScaleList(const std::vector<std::string>& scales) {
  auto* box = ItemAs<QComboBox>(kScaleBox);
  if (!box) return;
  const QSignalBlocker quiet(box);
  const QString text = box->currentText();
  box->clear();
  for (const std::string& scale : scales.empty() ? template_scales_ : scales) box->addItem(ToQString(scale));
  box->setEditText(text);
}

void CLateralBar::CountMove(bool overview, bool pad) {
  overview_moves_ = overview ? overview_moves_ + 1 : 0;
  pad_moves_ = pad ? pad_moves_ + 1 : 0;
  if (!tutorial_) return;
  if (overview_moves_ == kHintMoves) tutorial_(kOverviewHint);
  if (pad_moves_ == kHintMoves) tutorial_(kPadHint);
}

void CLateralBar::RouteScrolled(int code, int position, QWidget* bar) {
  if (bar != Item(kRouteScroll) || !mover_ || CurrentView() == nullptr) return;
  switch (code) {
    case SB_LINELEFT: mover_(kLineLeft, 0); break;
    case SB_LINERIGHT: mover_(kLineRight, 0); break;
    case SB_PAGELEFT: mover_(kPageLeft, 0); break;
    case SB_PAGERIGHT: mover_(kPageRight, 0); break;
    case SB_THUMBPOSITION: mover_(kThumb, position); break;
    default: break;
  }
}

}  // namespace tebin
