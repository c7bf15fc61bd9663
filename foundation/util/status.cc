#include "foundation/util/status.h"

#include <utility>
#include "tebin/res/string_ids.h"

namespace tebin {

BusyCursor::BusyCursor(BusyCursor&& other) noexcept : active_(std::exchange(other.active_, false)) {}

BusyCursor& BusyCursor::operator=(BusyCursor&& other) noexcept {
  if (this != &other) {
    EndBusy(*this);
    active_ = std::exchange(other.active_, false);
  }
  return *this;
}

BusyCursor::~BusyCursor() { EndBusy(*this); }

BusyCursor BeginBusy(const std::string& text) {
  SetStatusText(text);
  GetUiHooks().BeginWaitCursor();
  return BusyCursor(true);
}

void EndBusy(BusyCursor& cursor) {
  if (!cursor.active_) return;
  cursor.active_ = false;
  GetUiHooks().EndWaitCursor();
  SetStatusText(LoadResString(res::kStrReady));
}

}  // namespace tebin
