// CZoomDlg: the one zoom tool window shared by every map view. It shows the
// current view's scale, steps it in and out through the map set's scale list
// or by an integer factor, keeps the zoom-area mode ("&Zona") and enforces
// the set's minimum and maximum scale for every zoom that goes through it.
// The object lives for the program; its window (template 105) is created on
// first use. Without a window it works on its own copy of the list.
#pragma once

#include <string>
#include <vector>

#include "tebin/ui/dialog.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

// The zoom state of a view, which the dialog reads and changes.
struct ZoomState {
  double zoom = 250000.0;
  int step = 2;
  std::string step_text = "<>";  // "<>": step through the list, else the factor
};

// What the dialog needs of the view it serves.
class ZoomClient {
 public:
  virtual ~ZoomClient() = default;
  virtual ZoomState& zoom_state() = 0;
  virtual double min_scale() const = 0;
  virtual double max_scale() const = 0;
  virtual std::string map_set_file() const = 0;
  // The dialog changed the zoom by itself (list choice, Enter).
  virtual void OnZoomChosen(bool erase) = 0;
};

class CZoomDlg : public Dialog {
 public:
  static constexpr int kTemplate = res::kDlgZoom;
  CZoomDlg();

  // The view the dialog serves (the current map view), or null.
  void SetClient(ZoomClient* client) { client_ = client; }
  ZoomClient* client() const { return client_; }

  bool Open(QWidget* parent = nullptr);
  // After a language switch: built again from the template of the new
  // language, shown again when it was.
  void Recreate();
  bool shown() const { return shown_; }
  void Show(bool show);
  bool zoom_area_mode() const { return zoom_area_mode_; }
  void SetZoomAreaMode(bool on) { zoom_area_mode_ = on; }

  void FillScaleList();
  void ShowZoom();
  // One step; true when the client's zoom changed.
  bool StepOut();
  bool StepIn();
  double NextFinerZoom();
  void ApplyScale(double zoom);
  // The limit passed (minimum below it, maximum above it), else 0.
  double CheckScaleLimits(double zoom) const;
  void SnapToList();
  void ReadSettings(ZoomClient* client, const std::string& file);
  // False when the file could not be read or written.
  bool WriteSettings(ZoomClient* client, const std::string& file);

  const std::vector<std::string>& scale_list() const { return list_; }
  int list_index() const { return list_index_; }
  bool use_list() const { return use_list_; }
  // The window's place for the view's settings.
  QRect window_rect() const { return rect_; }

  // "1.000.000" -> 1000000 (dots removed); 0 when it does not parse.
  static double ParseScale(const std::string& text);
  // The same, false (and `*zoom` unchanged) when the text holds no number.
  static bool ParseScale(const std::string& text, double* zoom);
  // 1000000 -> "1.000.000".
  static std::string FormatScale(double zoom);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnPaint(QPainter& painter) override;

 private:
  void ParseStepText();
  void SetListIndex(int index);
  // The entry of the list nearest to `zoom`, -1 when none parses.
  int NearestListIndex(double zoom) const;
  void ShowScaleText(double zoom);
  void OnListChosen();
  void OnStepChosen();
  void OnStepFocusLost();
  void RememberRect();

  ZoomClient* client_ = nullptr;
  std::vector<std::string> list_;
  int list_index_ = 0;
  bool use_list_ = true;
  bool zoom_area_mode_ = false;
  bool shown_ = false;
  std::string map_set_file_;
  QRect rect_;
};

}  // namespace tebin
