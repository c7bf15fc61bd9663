#include "thematic/ui/tutorial_hook.h"

namespace tebin {

namespace {
std::function<void(int)>& Hook() {
  static std::function<void(int)> hook;
  return hook;
}
}  // namespace

void SetThematicTutorialHook(std::function<void(int)> hook) { Hook() = std::move(hook); }

void ShowThematicTutorialOnce(bool* shown, int n) {
  if (*shown) return;
  *shown = true;
  if (Hook()) Hook()(n);
}

}  // namespace tebin
