// The GPS windows of a map view: the track player and recorder (modeless),
// the GPS options with their appearance samples, and the star appearance.
#pragma once

#include <QImage>

#include <functional>

#include "fleet/engine/gps_ui.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

class CLineStyleDlg;

// Replay control of the view's loaded track and the recording switch. Play
// and record go through the view (its timer, the file dialog, messages).
class CTrackDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgTrack;
  enum : int {
    kContinue = 1454,
    kPause = 1455,
    kFastForward = 1456,
    kReverse = 1457,
    kFromStart = 1458,  // "&Fine"
    kToEnd = 1459,      // "&Inizio"
    kRecord = 1461,
    kStepBar = 1462,
    kStepText = 1463,
  };
  static constexpr int kMaxStep = 500;

  struct Host {
    std::function<void()> play;
    std::function<void()> toggle_recording;
    std::function<void()> changed;  // repaint the view
    std::function<int64_t()> now;
  };

  CTrackDlg(GpsUi* gps, Host host, QWidget* parent = nullptr);

  int step() const { return step_; }

 protected:
  bool OnInitDialog() override;
  void OnHScroll(int code, int position, QWidget* bar) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void Run(const std::function<void()>& action);
  void SetStep(int step);

  GpsUi* gps_;
  Host host_;
  int step_ = 1;
};

// Star colour and width. Every change goes to the GPS settings at once, so
// a cancelled dialog keeps what was tried.
class CStarStyleDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgStarStyle;
  enum : int {
    kRedBar = 1441,
    kGreenBar = 1442,
    kBlueBar = 1443,
    kWidthBar = 1444,
    kRedText = 1438,
    kGreenText = 1439,
    kBlueText = 1440,
    kWidthText = 1445,
    kSample = 1447,
  };
  static constexpr int kMaxWidth = 15;

  explicit CStarStyleDlg(GpsSettings* settings, QWidget* parent = nullptr);
  ~CStarStyleDlg() override;

  const QImage& sample() const { return sample_; }

 protected:
  bool OnInitDialog() override;
  void OnHScroll(int code, int position, QWidget* bar) override;

 private:
  void DrawSample();

  GpsSettings* settings_;
  QImage sample_;
};

// Save interval, snapping and the appearance of trail, track and star. The
// dialog edits a copy; the caller takes `settings` on OK. A click on a
// sample opens its appearance dialog.
class CGpsOptionsDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgGpsOptions;
  enum : int {
    kSaveInterval = 1431,
    kSnapDistance = 1435,
    kSnap = 1437,
    kTrailSample = 1432,
    kTrackSample = 1433,
    kStarSample = 1434,
  };
  static constexpr int kMaxSaveInterval = 86400;

  // `gps` receives star changes at once, as the star dialog makes them.
  CGpsOptionsDlg(GpsSettings* gps, QWidget* parent = nullptr);
  ~CGpsOptionsDlg() override;

  GpsSettings settings;

  // The sub-dialogs run modally unless a test replaces them.
  void set_run_line(std::function<int(CLineStyleDlg&)> run) { run_line_ = std::move(run); }
  void set_run_star(std::function<int(CStarStyleDlg&)> run) { run_star_ = std::move(run); }
  // Edits the appearance of a sample frame (what a click on it does).
  void EditSample(int frame_id);
  const QImage& SampleOf(int frame_id) const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  void OnLButtonUp(uint32_t flags, QPoint point) override;

 private:
  void DrawSamples();

  GpsSettings* gps_;
  std::function<int(CLineStyleDlg&)> run_line_;
  std::function<int(CStarStyleDlg&)> run_star_;
  QImage trail_sample_, track_sample_, star_sample_;
};

}  // namespace tebin
