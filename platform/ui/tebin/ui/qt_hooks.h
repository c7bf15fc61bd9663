// The windowed side of the core hooks: message boxes, the status bar, the
// progress control, the wait cursor and Escape polling.
//
// Install one for the program's life with the main frame's status bar
// (a tebin::StatusBar uses its message pane and progress control; any other
// QStatusBar gets a progress bar of its own). A message box asked for while a
// window paints or a drawing pass runs is shown after it and the caller
// gets the cautious answer (MessageBoxThen hands it the real one later).
// PollCancel lets paints run, drops other input but the release of a mouse
// button, notes Escape and holds back button releases, timers, sockets and
// posted messages until it returns.
#pragma once

#include <functional>
#include <memory>

#include "tebin/core/hooks.h"

class QLabel;
class QProgressBar;
class QStatusBar;

namespace tebin {

class QtUiHooks : public UiHooks {
 public:
  // `status_bar` may be null (no status shown); it must outlive the hooks or
  // be reset with SetStatusBar(nullptr) first.
  explicit QtUiHooks(QStatusBar* status_bar = nullptr);
  ~QtUiHooks() override;

  void SetStatusBar(QStatusBar* status_bar);

  int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) override;
  void MessageBoxThen(const std::string& text, const std::string& caption, uint32_t flags,
                      std::function<void(int)> answered) override;
  void SetStatusText(const std::string& text) override;
  void PostStatusText(const std::string& text) override;
  std::string StatusText() const override;
  void ShowProgress(int32_t range, const std::string& text) override;
  void StepProgress(int32_t position, const std::string& text) override;
  void HideProgress() override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  bool PollCancel() override;
  // True while the key `key` (a Qt key code; an upper-case letter is its
  // own code) is held down; lets the window take its input as PollCancel
  // does, keeping an Escape for the next PollCancel.
  bool KeyHeld(int key);

 private:
  class KeyWatch;
  void ShowMessage(const std::string& text);
  // Lets the window take its input (see above); true when Escape came.
  bool Poll();

  QStatusBar* status_bar_ = nullptr;
  QProgressBar* progress_ = nullptr;
  bool polling_ = false;
  bool escape_pending_ = false;
  std::unique_ptr<KeyWatch> keys_;
};

}  // namespace tebin
