// Tutorial hints asked for by the windows of every subsystem. The
// application connects the hook to its tutorial, which checks whether the
// mode is on and the hint not switched off; without a hook nothing shows.
#pragma once

#include <functional>

class QWidget;

namespace tebin {

// `asker` is the window the hint explains (null: the main window's work);
// the hint window opens beside it.
void SetTutorialHook(std::function<void(int hint, QWidget* asker)> hook);
void ShowTutorialHint(int hint, QWidget* asker = nullptr);
// The hint of a window's first paint: shown while `*shown` is false, once.
void ShowTutorialOnce(bool* shown, int hint);

}  // namespace tebin
