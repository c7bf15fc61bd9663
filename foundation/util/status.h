// Texts by number and the status-bar helpers long operations use. The status
// text and progress functions themselves (SetStatusText, ShowStatusProgress,
// StepStatusProgress, HideStatusProgress, BusyScope) live in
// tebin/core/hooks.h and LoadResString in tebin/core/string_table.h; both are
// included here so that callers need one header.
#pragma once

#include <cstdint>
#include <string>

#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"

namespace tebin {

// A second entry point to the string table, for callers written against it.
inline std::string LoadResText(uint32_t id) { return LoadResString(id); }

// The wait cursor set by BeginBusy, to be handed back to EndBusy. Move-only:
// exactly one owner ends it. One still active when destroyed ends itself, so
// an early return cannot leave the wait cursor up.
class BusyCursor {
 public:
  BusyCursor() = default;
  BusyCursor(BusyCursor&& other) noexcept;
  BusyCursor& operator=(BusyCursor&& other) noexcept;
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
  ~BusyCursor();

  bool active() const { return active_; }

 private:
  friend BusyCursor BeginBusy(const std::string& text);
  friend void EndBusy(BusyCursor& cursor);
  explicit BusyCursor(bool active) : active_(active) {}

  bool active_ = false;
};

// Shows `text` in the status bar and sets the wait cursor.
[[nodiscard]] BusyCursor BeginBusy(const std::string& text);
// Restores the cursor and shows "Pronto" (string 63064). Ending a cursor a
// second time does nothing.
void EndBusy(BusyCursor& cursor);

}  // namespace tebin
