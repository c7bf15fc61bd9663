#include "tebin/ui/tutorial_hook.h"

namespace tebin {
namespace {

std::function<void(int)>& Hook() {
  static std::function<void(int)> hook;
  return hook;
}

}  // namespace

void SetTutorialHook(std::function<void(int)> hook) { Hook() = std::move(hook); }

void ShowTutorialHint(int hint) {
  if (Hook()) Hook()(hint);
}

void ShowTutorialOnce(bool* shown, int hint) {
  if (*shown) return;
  *shown = true;
  ShowTutorialHint(hint);
}

}  // namespace tebin
