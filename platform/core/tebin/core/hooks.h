// What the data and engine code may ask of the user without knowing Qt:
// message boxes, status text, progress, the wait cursor and the Escape key.
// platform/ui installs the windowed implementation; the default is headless
// (messages go to stderr and get the cautious answer), and tests install a
// responder that answers and records each box.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include "tebin/res/string_ids.h"

namespace tebin {

// Message box buttons, icons and answers, with the values the stored
// settings and the program's own code use.
enum : uint32_t {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_TYPEMASK = 0xF,
  MB_ICONHAND = 0x10,
  MB_ICONSTOP = MB_ICONHAND,
  MB_ICONERROR = MB_ICONHAND,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONWARNING = MB_ICONEXCLAMATION,
  MB_ICONASTERISK = 0x40,
  MB_ICONINFORMATION = MB_ICONASTERISK,
  MB_ICONMASK = 0xF0,
  MB_DEFBUTTON1 = 0x000,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
};
enum : int {
  IDOK = 1,
  IDCANCEL = 2,
  IDABORT = 3,
  IDRETRY = 4,
  IDIGNORE = 5,
  IDYES = 6,
  IDNO = 7,
};

class UiHooks {
 public:
  virtual ~UiHooks() = default;
  // Shows a message box and returns the button pressed (IDOK...).
  virtual int MessageBox(const std::string& text, const std::string& caption, uint32_t flags);
  // Shows a message box as soon as one may open and hands the button
  // pressed to `answered`: before returning, or, while a window paints or a
  // drawing pass runs (no box opens inside one), after it, the caller
  // having gone on without the answer.
  virtual void MessageBoxThen(const std::string& text, const std::string& caption, uint32_t flags,
                              std::function<void(int)> answered) {
    answered(MessageBox(text, caption, flags));
  }
  virtual void SetStatusText(const std::string& text);
  // The text of a short task that lets the window paint while it runs (a
  // drawing pass, which polls for Escape): shown at the window's next paint
  // rather than by painting the window now, which costs a whole frame.
  virtual void PostStatusText(const std::string& text) { SetStatusText(text); }
  // What the status bar's message pane shows now; empty when unknown.
  virtual std::string StatusText() const { return {}; }
  virtual void ShowProgress(int32_t range, const std::string& text);
  virtual void StepProgress(int32_t position, const std::string& text);
  virtual void HideProgress();
  virtual void BeginWaitCursor();
  virtual void EndWaitCursor();
  // True when the user asked to stop the current long operation (Escape).
  virtual bool PollCancel();
};

// The hooks in force. Never null: the headless default when none is set.
UiHooks& GetUiHooks();
// Installs `hooks` (nullptr restores the default); returns the previous ones.
// The caller keeps ownership and must restore before destroying them.
UiHooks* SetUiHooks(UiHooks* hooks);

// The cautious answer to a box of the given type: OK, Cancel, No or Abort.
int DefaultAnswer(uint32_t flags);

// The single message-box function of the program.
int ShowMessageBox(const std::string& text, uint32_t flags = MB_OK | MB_ICONEXCLAMATION,
                   const std::string& caption = {});
// The same box for a caller that may go on before it is answered
// (UiHooks::MessageBoxThen).
void ShowMessageBoxThen(const std::string& text, uint32_t flags, std::function<void(int)> answered);

void SetStatusText(const std::string& text);
void PostStatusText(const std::string& text);
void ShowStatusProgress(int32_t range, const std::string& text);
void StepStatusProgress(int32_t position, const std::string& text = {});
void HideStatusProgress();

// Status text with the wait cursor, for the length of a scope. On every path
// out it restores the cursor and shows "Pronto" (string 63064).
class BusyScope {
 public:
  explicit BusyScope(const std::string& text);
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

// The wait cursor alone, for the length of a scope.
class WaitCursor {
 public:
  WaitCursor() { GetUiHooks().BeginWaitCursor(); }
  ~WaitCursor() { GetUiHooks().EndWaitCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// The progress and cancel interface the engines take. The default forwards
// to the hooks and polls Escape every `poll_every` steps.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void Begin(int32_t range, const std::string& text);
  virtual void Step(int32_t position);
  virtual void End();
  virtual bool Cancelled();
};

// A sink that reports nothing and never cancels, for callers without a user.
ProgressSink& NullProgress();


}  // namespace tebin
