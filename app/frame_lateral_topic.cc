#include "frame_lateral_topic.h"

#include <QDockWidget>

#include "lateral_bar.h"
#include "main_frame.h"
#include "tebin/ui/commands.h"

namespace tebin {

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
    if (!bar_->Create(frame_)) bar_.reset();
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
