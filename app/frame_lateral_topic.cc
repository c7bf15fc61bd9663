#include "app/frame_lateral_topic.h"

#include <QDockWidget>

#include <iterator>

#include "app/current_objects.h"
#include "app/doc_data.h"
#include "app/doc_route_topic.h"
#include "app/kestrin_doc.h"
#include "app/lateral_bar.h"
#include "app/main_frame.h"
#include "tebin/ui/commands.h"
#include "tebin/ui/document.h"
#include "route/ui/report_frame.h"

namespace tebin {
namespace {

// The open document whose route object is `path`.
CDocData* DocDataOfPath(const CPath* path) {
  Application* app = Application::instance();
  if (!app || !path) return nullptr;
  for (const auto& doc_template : app->doc_templates()) {
    for (const auto& document : doc_template->documents()) {
      auto* doc = dynamic_cast<CKestrinDoc*>(document.get());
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
  static constexpr Move kMoves[] = {{Qt::Key_Up, false},     {Qt::Key_Down, false},    {Qt::Key_PageUp, false},
                                    {Qt::Key_PageDown, false}, {Qt::Key_PageUp, true}, {Qt::Key_PageDown, true},
                                    {Qt::Key_Up, false}};
  if (!data || code < 0 || code >= static_cast<int>(std::size(kMoves))) return;
  if (code == CLateralBar::kThumb && position < 0) return;
  // A driven route shows its itinerary in the driving network's report; the
  // hop bound keeps a chain that loops from hanging the bar.
  for (int hops = 0; hops < 16 && data->path().drivenBy() != nullptr; ++hops) {
    CDocData* driver = DocDataOfPath(data->path().drivenBy());
    if (!driver) break;
    data = driver;
  }
  CReport* report = data->route() ? data->route()->itinerary_report() : nullptr;
  if (!report || !report->filled()) return;
  report->ScrollRows(kMoves[code].key, kMoves[code].jump, code == CLateralBar::kThumb ? position : -1);
}

FrameLateralTopic::FrameLateralTopic() = default;
FrameLateralTopic::~FrameLateralTopic() = default;

void FrameLateralTopic::Bind(CMainFrame* frame) {
  frame_ = frame;
  frame->OnCommand(kCmdLateralBar, [this] { Toggle(); });
  frame->OnUpdateCommand(kCmdLateralBar, [this](CommandUi& ui) { ui.SetCheck(shown()); });
}

bool FrameLateralTopic::shown() const { return bar_ && bar_->created() && bar_->dock() && bar_->dock()->isVisible(); }

void FrameLateralTopic::Toggle() {
  if (!frame_) return;
  if (!bar_) {
    bar_ = std::make_unique<CLateralBar>();
    if (!bar_->Create(frame_)) {
      bar_.reset();
      return;
    }
    bar_->SetItineraryMover([](int code, int position) { ScrollItinerary(GetCurrentDocData(), code, position); });
    return;
  }
  if (QDockWidget* dock = bar_->dock()) dock->setVisible(!dock->isVisible());
}

void FrameLateralTopic::OnLanguageChanged() {
  // The bar is built again from the template of the new language.
  if (!bar_ || !frame_) return;
  const bool was_shown = shown();
  bar_->DestroyBar();
  bar_.reset();
  if (was_shown) Toggle();
}

}  // namespace tebin
