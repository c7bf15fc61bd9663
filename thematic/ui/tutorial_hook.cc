#include "thematic/ui/tutorial_hook.h"

#include "tebin/ui/tutorial_hook.h"

namespace tebin {

void SetThematicTutorialHook(std::function<void(int)> hook) {
  if (!hook) {
    SetTutorialHook(nullptr);
    return;
  }
  SetTutorialHook([hook = std::move(hook)](int n, QWidget*) { hook(n); });
}

void ShowThematicTutorialOnce(bool* shown, int n) { ShowTutorialOnce(shown, n); }

}  // namespace tebin
