#include "thematic/ui/tutorial_hook.h"

#include "tebin/ui/tutorial_hook.h"

namespace tebin {

void SetThematicTutorialHook(std::function<void(int)> hook) { SetTutorialHook(std::move(hook)); }

void ShowThematicTutorialOnce(bool* shown, int n) { ShowTutorialOnce(shown, n); }

}  // namespace tebin
