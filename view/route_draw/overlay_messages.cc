#include "view/route_draw/overlay_messages.h"

#include <algorithm>

#include "tebin/core/hooks.h"

namespace tebin {

void OverlayMessages::Note(const std::string& text) {
  if (std::find(texts_.begin(), texts_.end(), text) == texts_.end()) texts_.push_back(text);
}

void OverlayMessages::Flush() {
  std::vector<std::string> texts;
  texts.swap(texts_);
  for (const std::string& text : texts) ShowMessageBox(text, MB_OK | MB_ICONSTOP);
}

}  // namespace tebin
