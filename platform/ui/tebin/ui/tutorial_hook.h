// Tutorial hints asked for by the windows of every subsystem. The
// application connects the hook to its tutorial, which checks whether the
// mode is on and the hint not switched off; without a hook nothing shows.
#pragma once

#include <functional>

namespace tebin {

void SetTutorialHook(std::function<void(int hint)> hook);
void ShowTutorialHint(int hint);
// The hint of a window's first paint: shown while `*shown` is false, once.
void ShowTutorialOnce(bool* shown, int hint);

}  // namespace tebin
