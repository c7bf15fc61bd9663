/*
 * Keeps one tutorial callback for the whole process and forwards hint requests to it;
 * ShowTutorialOnce marks its flag even when no callback is set.
 */
#include "tebin/ui/tutorial_hook.h"

namespace tebin {
namespace {

std::function<void(int, QWidget*)>& Hook() {
  static std::function<void(int, QWidget*)> hook;
  return hook;
}

}  // namespace

void SetTutorialHook(std::function<void(int, QWidget*)> hook) { Hook() = std::move(hook); }

void ShowTutorialHint(int hint, QWidget* asker) {
  if (Hook()) Hook()(hint, asker);
}

void ShowTutorialOnce(bool* shown, int hint) {
  if (*shown) return;
  *shown = true;
  ShowTutorialHint(hint);
}

}  // namespace tebin
