// CFieldGlassDlg: the field glass, a resizable tool window that shows a
// magnified piece of the map around the mouse position of a map view, at a
// scale of its own chosen in its scale box (template 204 "Binocolo"). The
// main frame owns the one object for its whole life:
//
//   command 32995 (Ctrl+L)          glass.Toggle(active_view);
//   map set's window states read    glass.ReadSettings(view, ktr_path);
//   main frame closing              glass.SaveClosingState(active_view_ktr_path);
//
// The map views find it through CFieldGlassDlg::instance(): while it is
// shown they feed it their mouse moves (Follow) and write its settings with
// their own (WriteSettings).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QRect>

#include "tebin/ui/dialog.h"
#include "view/viewport/map_transform.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/control_ids.h"

namespace tebin {

class CKestrinView;

// A window rectangle as the settings keep it: right and bottom exclusive.
struct WindowRectState {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const WindowRectState&, const WindowRectState&) = default;
};

class CFieldGlassDlg : public Dialog {
 public:
  static constexpr int kTemplate = res::kDlgFieldGlass;
  static constexpr int kScaleCombo = res::kCtlScaleCombo;
  static constexpr int kPictureLine = res::kCtlPictureLine;
  static constexpr double kDefaultScale = 200000.0;

  CFieldGlassDlg();
  ~CFieldGlassDlg() override;

  // The field glass of the program, or null before the main frame made it.
  static CFieldGlassDlg* instance();

  // The main frame's command: opens the window on first use, then shows or
  // hides it.
  void Toggle(CKestrinView* view);
  // Remembers the view and creates the window; false when it cannot be.
  bool Open(CKestrinView* view);
  // The view under the mouse: takes its scale list and field glass zoom.
  void SetView(CKestrinView* view);
  // Paints the view's map around one of its window points ((-100, -100):
  // the last one).
  void Follow(CKestrinView* view, WindowPoint point);
  // A view made the active one: while the window is shown it paints that
  // view's map around the view's last point.
  void ShowActiveView(CKestrinView* view);
  // A view going away: the field glass stops showing it.
  void ForgetView(CKestrinView* view);
  // After a switch of the interface's language: the window is built again
  // from the template in that language, where it was and as it was.
  void Recreate();

  CKestrinView* view() const { return view_; }
  bool shown() const { return shown_; }
  bool created() const { return created_; }
  double scale() const { return scale_; }
  int picture_top() const { return picture_top_; }
  WindowRectState state_rect() const { return state_rect_; }
  const std::vector<std::string>& scale_list() const { return list_; }
  const QImage& picture() const { return picture_; }

  // [FieldGlass] State and Scale of a map-set file; the scale also becomes
  // the view's field glass zoom.
  void ReadSettings(CKestrinView* view, const std::string& file);
  // False when the file could not be read or written.
  bool WriteSettings(CKestrinView* view, const std::string& file);
  // [Records] StateLensDlg of the active view's map-set file, when the main
  // frame lets go of the field glass.
  void SaveClosingState(const std::string& file);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnPaint(QPainter& painter) override;
  bool event(QEvent* event) override;

 private:
  void ReadState(const std::string& file);
  // Where a stored state puts the window: wholly on the screen it stands
  // on; nothing when it stands on none or leaves no room to use the glass.
  std::optional<QRect> PlaceOnScreen(const WindowRectState& state) const;
  void FillScaleList(const std::string& file);
  void ShowScale();
  void ApplyScaleText(const std::string& text, CKestrinView* target);
  void RepaintPicture(WindowPoint point);
  void RememberRect();

  CKestrinView* view_ = nullptr;
  double scale_ = kDefaultScale;
  int picture_top_ = 5;
  bool shown_ = false;
  bool created_ = false;
  WindowRectState state_rect_;  // screen
  std::vector<std::string> list_;
  QImage picture_;
};

}  // namespace tebin
