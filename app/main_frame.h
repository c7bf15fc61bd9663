// CMainFrame: the program's MDI main frame. It carries the menus, the one
// tool bar with its five button sets, the status bar with seven panes, the
// cover picture behind the child frames, restores and saves its window and
// language in the application profile and the bar states of each map set.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tebin/ui/frame.h"

class QLabel;
class QTimer;

namespace tebin {

class CFieldGlassDlg;
class CKTRToolBar;
class CKestrinView;
class FrameFleetTopic;
class FrameLateralTopic;
class FrameServerTopic;
class FrameShellTopic;
class FrameTopic;

// The five button sets of the tool bar.
enum ToolbarSet : int { kSetNone = 0, kSetNormal = 1, kSetTourism = 2, kSetNetwork = 3, kSetCatalogs = 4, kSetRoutes = 5 };

struct ToolbarSetInfo {
  int command;
  int button_width, button_height;
  int image_width, image_height;
  int resource;
};
const ToolbarSetInfo& ToolbarSetOf(int set);  // set 1..5

// `window` moved and cut to lie on `screen` (unchanged for an invalid one).
QRect FitOnScreen(const QRect& window, const QRect& screen);
// Left, top, right and bottom read from a stored window line that make a
// rectangle: each within a million pixels of the origin, so sizes taken
// from them cannot overflow (the line is outside input).
bool StoredEdgesUsable(const int32_t edges[4]);

class CMainFrame : public MdiFrame {
 public:
  explicit CMainFrame(QWidget* parent = nullptr);
  ~CMainFrame() override;

  // Restores and saves the bar states kept in a map-set file. `view` is the
  // opening set's own map view, not yet the active one.
  void RestoreMapSetBars(const std::string& map_set_path, CKestrinView* view);
  // False when the set's files could not be written.
  bool SaveMapSetBars(const std::string& map_set_path);
  // A map view became active: show its remembered set.
  void SyncToolbarWithView(int* view_set);
  void ToggleActiveToolbar();
  void RecalcLayoutAndTitle();

  // The lateral bar: hidden when the last map view closes; its itinerary
  // scroll bar keeps its values until the bar exists.
  void HideLateralBar();
  void SetRouteScrollRange(int minimum, int maximum);
  int SetRouteScrollPos(int position);
  // The map-set file whose bar states were restored last.
  const std::string& map_set_file() const { return map_set_file_; }
  // A map view became active (each topic follows it).
  void OnViewActivated(CKestrinView* view);
  // The last child frame went: the set's bars and the field glass go too.
  void OnLastChildFrameClosed();

  void SetRouteFromText(const std::string& text);
  void SetRouteToText(const std::string& text);
  void SetGotoText(const std::string& text);

  int active_set() const { return active_set_; }
  int language() const { return language_; }
  bool status_bar_shown() const { return status_bar_shown_ != 0; }
  CKTRToolBar* toolbar() const { return toolbar_; }
  FrameShellTopic& shell() { return *shell_; }
  FrameLateralTopic& lateral() { return *lateral_; }
  FrameServerTopic& server() { return *server_; }
  FrameFleetTopic& fleet() { return *fleet_; }

  // Runs what the first paint does (tests call it without a screen).
  void RunFirstPaintWork();

 protected:
  bool OnClose() override;
  bool event(QEvent* event) override;
  void OnSetPreviewMode(bool preview) override;

 private:
  // Follows the window's place and size while it is neither maximised nor
  // minimised.
  void KeepNormalRect();
  void CreateCommands();
  void CreateToolbar();
  void SelectSet(int set);
  void NextSet();
  void ToggleStatusBar();
  void SwitchLanguage(int language);
  void OpenDroppedFiles(const QList<QUrl>& urls);

  void ToggleFieldGlass();

  CKTRToolBar* toolbar_ = nullptr;
  std::unique_ptr<CFieldGlassDlg> field_glass_;
  std::unique_ptr<FrameShellTopic> shell_;
  std::unique_ptr<FrameLateralTopic> lateral_;
  std::unique_ptr<FrameServerTopic> server_;
  std::unique_ptr<FrameFleetTopic> fleet_;
  std::vector<FrameTopic*> topics_;
  QTimer* topic_timer_ = nullptr;
  int language_ = 1;
  int preview_on_ = 0;
  std::array<int, 5> set_flags_{};  // network editing, tourism, normal, catalogs, routes
  int active_set_ = -1;
  int italian_ticked_ = 1;
  int english_ticked_ = 0;
  int status_bar_shown_ = 1;
  bool first_paint_done_ = false;
  std::string map_set_file_;
  // The rectangle [Records] StateWindow keeps: the frame's corner and the
  // inside's size of the window at normal size, as it was restored or last
  // moved or sized. Taken back from a maximised window, it would move by
  // the difference of its frames.
  QRect normal_rect_;
};

}  // namespace tebin
