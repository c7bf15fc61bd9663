/*
 * Routes messages, status text, progress and cancel polling from code without a user interface to
 * whichever UiHooks object is installed. The free functions, BusyScope and the base ProgressSink
 * look up g_hooks at each call, so a swap takes effect at once. Until something is installed, a
 * headless object answers: it prints messages to stderr and picks the reply itself.
 * NoCancelPollScope puts a forwarding layer over the current hooks for its lifetime.
 */
#include "tebin/core/hooks.h"
#include "tebin/core/no_cancel_poll.h"

#include <cstdio>
#include <utility>

#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {

UiHooks g_headless_hooks;
UiHooks* g_hooks = &g_headless_hooks;

class QuietProgress final : public ProgressSink {
 public:
  void Begin(int32_t, const std::string&) override {}
  void Step(int32_t) override {}
  void End() override {}
  bool Cancelled() override { return false; }
};

}  // namespace

// Picks the answer that declines when nobody can be asked: No for a yes/no question, Abort for
// abort/retry/ignore. Only the type bits count, so icon or default-button flags change nothing,
// and types not listed, such as OK/Cancel, give IDCANCEL.
int DefaultAnswer(uint32_t flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;
  }
}

int UiHooks::MessageBox(const std::string& text, const std::string& caption, uint32_t flags) {
  std::fprintf(stderr, "[%s] %s\n", caption.empty() ? "tebin" : caption.c_str(), text.c_str());
  return DefaultAnswer(flags);
}

void UiHooks::SetStatusText(const std::string&) {}
void UiHooks::ShowProgress(int32_t, const std::string&) {}
void UiHooks::StepProgress(int32_t, const std::string&) {}
void UiHooks::HideProgress() {}
void UiHooks::BeginWaitCursor() {}
void UiHooks::EndWaitCursor() {}
bool UiHooks::PollCancel() { return false; }

// Passes each call to the hooks that were current before, except PollCancel. A hook added to
// UiHooks needs an override here too, or the base version would run instead of the installed one.
class NoCancelPollScope::Forward final : public UiHooks {
 public:
  explicit Forward(UiHooks* to) : to_(to) {}
  int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) override {
    return to_->MessageBox(text, caption, flags);
  }
  void MessageBoxThen(const std::string& text, const std::string& caption, uint32_t flags,
                      std::function<void(int)> answered) override {
    to_->MessageBoxThen(text, caption, flags, std::move(answered));
  }
  void SetStatusText(const std::string& text) override { to_->SetStatusText(text); }
  void PostStatusText(const std::string& text) override { to_->PostStatusText(text); }
  std::string StatusText() const override { return to_->StatusText(); }
  void ShowProgress(int32_t range, const std::string& text) override { to_->ShowProgress(range, text); }
  void StepProgress(int32_t position, const std::string& text) override { to_->StepProgress(position, text); }
  void HideProgress() override { to_->HideProgress(); }
  void BeginWaitCursor() override { to_->BeginWaitCursor(); }
  void EndWaitCursor() override { to_->EndWaitCursor(); }
  bool PollCancel() override { return false; }

 private:
  UiHooks* to_;
};

// forward_ is built from previous_, so previous_ has to be declared first in the class: members
// are initialised in declaration order.
NoCancelPollScope::NoCancelPollScope()
    : previous_(&GetUiHooks()), forward_(std::make_unique<Forward>(previous_)) {
  SetUiHooks(forward_.get());
}

// Puts back the hooks seen at construction whatever is installed by now, so scopes must end in
// reverse order of their creation.
NoCancelPollScope::~NoCancelPollScope() { SetUiHooks(previous_); }

UiHooks& GetUiHooks() { return *g_hooks; }

// Null brings the headless hooks back, which keeps g_hooks non-null for GetUiHooks. The object is
// not owned: it must outlive its installation.
UiHooks* SetUiHooks(UiHooks* hooks) {
  UiHooks* previous = g_hooks;
  g_hooks = hooks ? hooks : &g_headless_hooks;
  return previous;
}

int ShowMessageBox(const std::string& text, uint32_t flags, const std::string& caption) {
  return GetUiHooks().MessageBox(text, caption, flags);
}

void ShowMessageBoxThen(const std::string& text, uint32_t flags, std::function<void(int)> answered) {
  GetUiHooks().MessageBoxThen(text, {}, flags, std::move(answered));
}

void SetStatusText(const std::string& text) { GetUiHooks().SetStatusText(text); }
void PostStatusText(const std::string& text) { GetUiHooks().PostStatusText(text); }
void ShowStatusProgress(int32_t range, const std::string& text) { GetUiHooks().ShowProgress(range, text); }
void StepStatusProgress(int32_t position, const std::string& text) { GetUiHooks().StepProgress(position, text); }
void HideStatusProgress() { GetUiHooks().HideProgress(); }

BusyScope::BusyScope(const std::string& text) {
  GetUiHooks().SetStatusText(text);
  GetUiHooks().BeginWaitCursor();
}

// The ready text is looked up only now, from the string table current at this moment; the status
// text shown before the scope is not restored.
BusyScope::~BusyScope() {
  GetUiHooks().EndWaitCursor();
  GetUiHooks().SetStatusText(LoadResString(res::kStrReady));
}

void ProgressSink::Begin(int32_t range, const std::string& text) { ShowStatusProgress(range, text); }
void ProgressSink::Step(int32_t position) { StepStatusProgress(position); }
void ProgressSink::End() { HideStatusProgress(); }
// Inside a NoCancelPollScope this is false, because the forwarding layer answers the poll itself.
bool ProgressSink::Cancelled() { return GetUiHooks().PollCancel(); }

ProgressSink& NullProgress() {
  static QuietProgress quiet;
  return quiet;
}

}  // namespace tebin
