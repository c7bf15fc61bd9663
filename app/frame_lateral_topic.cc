/*
 * Runs the main frame's lateral bar, which shows the map set's scales and scrolls the route's
 * itinerary. Showing, hiding and toggling meet in ShowBar, which makes the bar when first needed.
 * Scroll range and position are remembered here even without a bar, and Create replays them into a
 * new one, also after a language change. In the other direction, the bar's itinerary moves go
 * through ScrollItinerary to the report of the network that drives the route.
 */
#include "app/frame_lateral_topic.h"

#include <QDockWidget>

#include <iterator>

#include "app/current_objects.h"
#include "app/doc_data.h"
#include "app/doc_route_topic.h"
#include "app/frame_shell_topic.h"
#include "app/kestrin_doc.h"
#include "app/lateral_bar.h"
#include "app/lateral_overview.h"
#include "app/main_frame.h"
#include "tebin/ui/commands.h"
#include "tebin/ui/document.h"
#include "route/ui/report_frame.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

// The open document whose route object is `path`.
CDocData* DocDataOfPath(const CPath* path) {
  Application* app = Application::instance();
  if (!app || !path) return nullptr;
  for (const auto& doc_template : app->doc_templates()) {
    for (const auto& document : doc_template->documents()) {
      auto* doc = dynamic_cast<CKestrinDoc*>(document.get());
      // Compares addresses, not contents: the path must be the very object the document owns. Null
      // when no open document owns it.
      if (doc && &doc->data().path() == path) return &doc->data();
    }
  }
  return nullptr;
}

}  // namespace

void ScrollItinerary(CDocData* data, int code, int position) {
  struct Move {
    int key;
    bool jump;
  };
  // Indexed by the bar's move code, so the order is fixed: code 1 is a row down, code 5 is
  // PageDown with the jump flag. Codes outside 0 to 6 are ignored.
  static constexpr Move kMoves[] = {{Qt::Key_Up, false},     {Qt::Key_Down, false},    {Qt::Key_PageUp, false},
                                    {Qt::Key_PageDown, false}, {Qt::Key_PageUp, true}, {Qt::Key_PageDown, true},
                                    {Qt::Key_Up, false}};
  if (!data || code < 0 || code >= static_cast<int>(std::size(kMoves))) return;
  if (code == CLateralBar::kThumb && position < 0) return;
  // A driven route shows its itinerary in the driving network's report; the
  // hop bound keeps a chain that loops from hanging the bar.
  for (int hops = 0; hops < 16 && data->path().drivenBy() != nullptr; ++hops) {
    // If A and B drive each other, sixteen hops end at A again and its report is used. A driver
    // that no open document owns ends the walk at the last network found.
    CDocData* driver = DocDataOfPath(data->path().drivenBy());
    if (!driver) break;
    data = driver;
  }
  CReport* report = data->route() ? data->route()->itinerary_report() : nullptr;
  if (!report || !report->filled()) return;
  // -1 stands for no position. A thumb move with a negative one was turned away above, so the two
  // cannot be confused.
  report->ScrollRows(kMoves[code].key, kMoves[code].jump, code == CLateralBar::kThumb ? position : -1);
}

FrameLateralTopic::FrameLateralTopic() = default;
FrameLateralTopic::~FrameLateralTopic() = default;

void FrameLateralTopic::Bind(CMainFrame* frame) {
  frame_ = frame;
  frame->OnCommand(kCmdLateralBar, [this] { Toggle(); });
  // Offered while the current map view has drawn its set.
  frame->OnUpdateCommand(kCmdLateralBar, [this](CommandUi& ui) {
    // UpdateCurrentObjects brings the current view up to date before it is judged; another kind of
    // view leaves the command disabled.
    auto* view = dynamic_cast<CKestrinView*>(UpdateCurrentObjects());
    ui.Enable(view != nullptr && view->tools_enabled());
    ui.SetCheck(shown_);
  });
}

void FrameLateralTopic::Create() {
  auto bar = std::make_unique<CLateralBar>();
  if (!bar->Create(frame_)) return;
  // Assigned after creation has succeeded, so elsewhere a non-null bar_ means a bar that was
  // really created.
  bar_ = std::move(bar);
  bar_->SetItineraryMover([](int code, int position) { ScrollItinerary(GetCurrentDocData(), code, position); });
  bar_->SetTutorial([this](int hint) {
    if (frame_->shell().tutorial_mode()) frame_->shell().ShowTutorial(hint);
  });
  bar_->SetItemText(CLateralBar::kRouteLabel, LoadResString(res::kStrLateralRoute));
  bar_->SetItemText(CLateralBar::kScaleLabel, LoadResString(res::kStrLateralScale));
  // A new bar has no scales yet, and FillScales skips the set it filled last; forgetting that set
  // makes it read the list again.
  scales_of_.clear();
  FillScales(frame_->map_set_file());
  bar_->SetRouteScrollRange(scroll_minimum_, scroll_maximum_);
  bar_->SetRouteScrollPos(scroll_position_);
  ShowViewOnLateralBar(dynamic_cast<CKestrinView*>(UpdateCurrentObjects()));
}

void FrameLateralTopic::ShowBar(bool show) {
  shown_ = show ? 1 : 0;
  // Hiding never makes a bar, and showing again reuses the hidden one.
  if (shown_ && !bar_) Create();
  if (bar_ && bar_->dock()) bar_->dock()->setVisible(shown_ != 0);
  frame_->RecalcLayoutAndTitle();
}

void FrameLateralTopic::Toggle() {
  if (frame_) ShowBar(!shown_);
}

void FrameLateralTopic::Hide() {
  if (frame_ && shown_) ShowBar(false);
}

void FrameLateralTopic::Show() {
  if (frame_ && !shown_) ShowBar(true);
}

void FrameLateralTopic::ShowNoSet() {
  // Forgotten so that opening the same set again fills the list anew.
  scales_of_.clear();
  SetRouteScrollRange(0, 0);
  SetRouteScrollPos(0);
  if (bar_) bar_->ShowNoSet();
}

void FrameLateralTopic::FillScales(const std::string& map_set_path) {
  // Called at each view activation, so the file is read when the set changes and not each time.
  // Without a bar nothing is marked as filled.
  if (!bar_ || map_set_path.empty() || map_set_path == scales_of_) return;
  scales_of_ = map_set_path;
  IniFile ini(map_set_path);
  ini.Load();
  std::vector<std::string> scales;
  for (int i = 1;; ++i) {
    const std::string value = ini.GetString("SCALES", "scale" + std::to_string(i), "", 100);
    // The first missing number ends the list: scale1, scale2 and scale4 give two scales.
    if (value.empty()) break;
    scales.push_back(value);
  }
  bar_->SetScaleList(scales);
}

void FrameLateralTopic::SetRouteScrollRange(int minimum, int maximum) {
  // Kept even without a bar, for Create to apply later.
  scroll_minimum_ = minimum;
  scroll_maximum_ = maximum;
  if (bar_) bar_->SetRouteScrollRange(minimum, maximum);
}

int FrameLateralTopic::SetRouteScrollPos(int position) {
  scroll_position_ = position;
  // Without a bar the position is still remembered, and the answer is 0.
  return bar_ ? bar_->SetRouteScrollPos(position) : 0;
}

void FrameLateralTopic::OnLanguageChanged() {
  // The bar is built again from the template of the new language.
  if (!bar_ || !frame_) return;
  bar_->DestroyBar();
  bar_.reset();
  Create();
  // Create does not apply the shown state, so a hidden bar would otherwise lose it in the rebuild.
  if (bar_ && bar_->dock()) bar_->dock()->setVisible(shown_ != 0);
  frame_->RecalcLayoutAndTitle();
}

}  // namespace tebin
