#include "fleet/ui/gps_dialogs.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollBar>

#include <algorithm>
#include <ctime>

#include "fleet/draw/fleet_draw.h"
#include "foundation/listwnd/style_dialogs.h"
#include "view/palette/scroll_step.h"
#include "tebin/gdi/device_context.h"

namespace tebin {

namespace {

// The new position of a scroll bar after a scroll message, within its range.
int ScrolledValue(const QScrollBar* bar, int code, int position) {
  return std::clamp(ScrollStep(code, bar->value(), position), bar->minimum(), bar->maximum());
}

QImage WhiteImage(QWidget* w) {
  auto* label = qobject_cast<QLabel*>(w);
  const QSize size = (label ? label->contentsRect().size() : (w ? w->size() : QSize())).expandedTo(QSize(1, 1));
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

void ShowImage(QWidget* w, const QImage& image) {
  if (auto* label = qobject_cast<QLabel*>(w)) label->setPixmap(QPixmap::fromImage(image));
}

// A solid line from a quarter to three quarters of the width, at half height.
QImage LineSample(QWidget* frame, uint32_t colour, int width) {
  QImage image = WhiteImage(frame);
  if (width > 0) {
    gdi::DeviceContext dc(&image);
    gdi::Pen old = dc.SelectObject(gdi::Pen(gdi::PS_SOLID, width, colour));
    dc.MoveTo(image.width() / 4, image.height() / 2);
    dc.LineTo(image.width() * 3 / 4, image.height() / 2);
    dc.SelectObject(old);
  }
  return image;
}

// The star at half the width and a quarter of the height, pointing up.
QImage StarSample(QWidget* frame, uint32_t colour, int width) {
  QImage image = WhiteImage(frame);
  gdi::DeviceContext dc(&image);
  DrawGpsStar(&dc, IntPoint{image.width() / 2, image.height() / 4}, 0.0, colour, width);
  return image;
}

}  // namespace

// ---- CTrackDlg ---------------------------------------------------------------

CTrackDlg::CTrackDlg(GpsUi* gps, Host host, QWidget* parent) : Dialog(kTemplateId, parent), gps_(gps), host_(std::move(host)) {
  if (!host_.now) host_.now = [] { return static_cast<int64_t>(std::time(nullptr)); };
  BindCommand(kContinue, [this] { Run(host_.play); });
  BindCommand(kPause, [this] { Run([this] { gps_->Pause(host_.now()); }); });
  BindCommand(kFastForward, [this] {
    Run([this] {
      gps_->player().set_step(step_);
      if (!gps_->player().fast_forward()) gps_->ClearRing();
      gps_->player().ToggleFastForward();
    });
  });
  BindCommand(kReverse, [this] {
    Run([this] {
      gps_->player().set_step(step_);
      if (!gps_->player().reverse()) gps_->ClearRing();
      gps_->player().ToggleReverse();
    });
  });
  BindCommand(kFromStart, [this] { Run([this] { gps_->PlayFromStart(host_.now()); }); });
  BindCommand(kToEnd, [this] { Run([this] { gps_->JumpToEnd(); }); });
  BindCommand(kRecord, [this] { Run(host_.toggle_recording); });
}

bool CTrackDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (auto* bar = ItemAs<QScrollBar>(kStepBar)) {
    bar->setRange(1, kMaxStep);
    bar->setPageStep(5);
  }
  SetStep(step_);
  return true;
}

void CTrackDlg::Run(const std::function<void()>& action) {
  if (action) action();
  if (host_.changed) host_.changed();
}

void CTrackDlg::SetStep(int step) {
  step_ = std::clamp(step, 1, kMaxStep);
  if (auto* bar = ItemAs<QScrollBar>(kStepBar)) bar->setValue(step_);
  SetItemInt(kStepText, step_);
  // The running fast forward or reverse takes the new step and stays on.
  if (gps_->player().fast_forward() || gps_->player().reverse()) gps_->player().set_step(step_);
}

void CTrackDlg::OnHScroll(int code, int position, QWidget* widget) {
  if (auto* bar = qobject_cast<QScrollBar*>(widget)) SetStep(ScrolledValue(bar, code, position));
}

// Modeless: closing hides the dialog, which the view shows again later.
void CTrackDlg::OnOK() { hide(); }
void CTrackDlg::OnCancel() { hide(); }

// ---- CStarStyleDlg -----------------------------------------------------------

CStarStyleDlg::CStarStyleDlg(GpsSettings* settings, QWidget* parent) : Dialog(kTemplateId, parent), settings_(settings) {}

CStarStyleDlg::~CStarStyleDlg() { DropDialogFocus(this); }

bool CStarStyleDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  const uint32_t c = settings_->colour_star;
  const struct {
    int bar, text, maximum, value;
  } bars[] = {
      {kRedBar, kRedText, 255, static_cast<int>(gdi::GetRValue(c))},
      {kGreenBar, kGreenText, 255, static_cast<int>(gdi::GetGValue(c))},
      {kBlueBar, kBlueText, 255, static_cast<int>(gdi::GetBValue(c))},
      {kWidthBar, kWidthText, kMaxWidth, std::clamp(settings_->width_star, 0, kMaxWidth)},
  };
  for (const auto& b : bars) {
    if (auto* bar = ItemAs<QScrollBar>(b.bar)) {
      bar->setRange(0, b.maximum);
      bar->setPageStep(5);
      bar->setValue(b.value);
    }
    SetItemInt(b.text, b.value);
  }
  DrawSample();
  return true;
}

void CStarStyleDlg::OnHScroll(int code, int position, QWidget* widget) {
  auto* bar = qobject_cast<QScrollBar*>(widget);
  if (!bar) return;
  bar->setValue(ScrolledValue(bar, code, position));
  auto value = [this](int id) {
    auto* b = ItemAs<QScrollBar>(id);
    return b ? b->value() : 0;
  };
  SetItemInt(kRedText, value(kRedBar));
  SetItemInt(kGreenText, value(kGreenBar));
  SetItemInt(kBlueText, value(kBlueBar));
  SetItemInt(kWidthText, value(kWidthBar));
  settings_->colour_star = gdi::RGB(value(kRedBar), value(kGreenBar), value(kBlueBar));
  settings_->width_star = value(kWidthBar);
  DrawSample();
}

void CStarStyleDlg::DrawSample() {
  sample_ = StarSample(Item(kSample), settings_->colour_star, settings_->width_star);
  ShowImage(Item(kSample), sample_);
}

// ---- CGpsOptionsDlg ----------------------------------------------------------

CGpsOptionsDlg::CGpsOptionsDlg(GpsSettings* gps, QWidget* parent)
    : Dialog(kTemplateId, parent), settings(*gps), gps_(gps) {
  run_line_ = [](CLineStyleDlg& dlg) { return dlg.DoModal(); };
  run_star_ = [](CStarStyleDlg& dlg) { return dlg.DoModal(); };
}

CGpsOptionsDlg::~CGpsOptionsDlg() { DropDialogFocus(this); }

bool CGpsOptionsDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // Positions snap to the nearest segment whatever its distance.
  EnableItem(kSnapDistance, false);
  DrawSamples();
  return true;
}

void CGpsOptionsDlg::DoDataExchange(DataExchange& dx) {
  // 0 saves at every new point.
  dx.Int(kSaveInterval, settings.save_interval, 0, kMaxSaveInterval);
  int snap = settings.snap ? 1 : 0;
  dx.Check(kSnap, snap);
  if (dx.saving()) settings.snap = snap;
}

void CGpsOptionsDlg::OnLButtonUp(uint32_t, QPoint point) {
  for (int id : {kTrailSample, kTrackSample, kStarSample}) {
    QWidget* frame = Item(id);
    if (frame && frame->geometry().contains(point)) {
      EditSample(id);
      return;
    }
  }
}

void CGpsOptionsDlg::EditSample(int frame_id) {
  if (frame_id == kStarSample) {
    CStarStyleDlg dlg(gps_, this);
    if (run_star_(dlg) == IDOK) {
      settings.colour_star = gps_->colour_star;
      settings.width_star = gps_->width_star;
    }
  } else if (frame_id == kTrailSample || frame_id == kTrackSample) {
    uint32_t& colour = frame_id == kTrailSample ? settings.colour_trail : settings.colour_track;
    int32_t& width = frame_id == kTrailSample ? settings.width_trail : settings.width_track;
    CLineStyleDlg dlg(this);
    dlg.color = colour;
    dlg.width = width;
    if (run_line_(dlg) != IDOK) return;
    colour = dlg.color;
    // "No colour" leaves no line: width 0 draws nothing.
    width = std::max(dlg.width, 0);
  }
  DrawSamples();
}

const QImage& CGpsOptionsDlg::SampleOf(int frame_id) const {
  if (frame_id == kTrailSample) return trail_sample_;
  if (frame_id == kTrackSample) return track_sample_;
  return star_sample_;
}

void CGpsOptionsDlg::DrawSamples() {
  trail_sample_ = LineSample(Item(kTrailSample), settings.colour_trail, settings.width_trail);
  track_sample_ = LineSample(Item(kTrackSample), settings.colour_track, settings.width_track);
  star_sample_ = StarSample(Item(kStarSample), settings.colour_star, settings.width_star);
  ShowImage(Item(kTrailSample), trail_sample_);
  ShowImage(Item(kTrackSample), track_sample_);
  ShowImage(Item(kStarSample), star_sample_);
}

}  // namespace tebin
