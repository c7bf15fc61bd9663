// The tutorial hint of a thematic dialog, shown on the dialog's first paint.
// The application connects the hook to its tutorial (which checks whether
// the mode is on and the hint not switched off); without it nothing shows.
#pragma once

#include <functional>

namespace tebin {

void SetThematicTutorialHook(std::function<void(int)> hook);
// Runs the hook for hint `n` the first time `*shown` is false.
void ShowThematicTutorialOnce(bool* shown, int n);

}  // namespace tebin
