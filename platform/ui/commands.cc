/*
 * Keeps each target's handlers by command id and routes an id along a chain of targets.
 * RouteCommand first has QueryCommand work out the state, then runs the first handler found in
 * chain order. Update handlers only shape that state; they never execute the command.
 */
#include "tebin/ui/commands.h"

namespace tebin {

// Binding an id again replaces its handler, whereas ranges accumulate.
void CommandTarget::OnCommand(int id, std::function<void()> handler) { commands_[id] = std::move(handler); }

void CommandTarget::OnCommandRange(int first, int last, std::function<void(int)> handler) {
  command_ranges_.push_back({first, last, std::move(handler)});
}

void CommandTarget::OnUpdateCommand(int id, std::function<void(CommandUi&)> handler) {
  updates_[id] = std::move(handler);
}

void CommandTarget::OnUpdateCommandRange(int first, int last, std::function<void(CommandUi&)> handler) {
  update_ranges_.push_back({first, last, std::move(handler)});
}

bool CommandTarget::HasCommand(int id) const {
  if (commands_.count(id)) return true;
  for (const auto& r : command_ranges_)
    if (id >= r.first && id <= r.last) return true;
  return false;
}

bool CommandTarget::HasUpdate(int id) const {
  if (updates_.count(id)) return true;
  for (const auto& r : update_ranges_)
    if (id >= r.first && id <= r.last) return true;
  return false;
}

bool CommandTarget::ExecuteOwnCommand(int id) {
  auto it = commands_.find(id);
  if (it != commands_.end()) {
    auto handler = it->second;  // a handler may rebind or destroy its target's table
    handler();
    return true;
  }
  // Ranges include both ends and the earliest added wins: after 10-20 and 15-30, id 17 runs the
  // first.
  for (const auto& r : command_ranges_) {
    if (id >= r.first && id <= r.last) {
      auto handler = r.handler;
      handler(id);
      return true;
    }
  }
  return false;
}

bool CommandTarget::UpdateOwnCommand(CommandUi& ui) {
  auto it = updates_.find(ui.id());
  if (it != updates_.end()) {
    it->second(ui);
    return true;
  }
  for (const auto& r : update_ranges_) {
    if (ui.id() >= r.first && ui.id() <= r.last) {
      r.handler(ui);
      return true;
    }
  }
  return false;
}

CommandUi QueryCommand(const CommandChain& chain, int id) {
  CommandUi ui(id);
  // The first update handler in the chain decides alone, even if a later target holds the command;
  // null targets are skipped.
  for (CommandTarget* t : chain)
    if (t && t->UpdateOwnCommand(ui)) return ui;
  bool handled = false;
  for (CommandTarget* t : chain)
    if (t && t->HasCommand(id)) handled = true;
  ui.Enable(handled);
  return ui;
}

bool RouteCommand(const CommandChain& chain, int id) {
  // Asked afresh on every call, so a disabled command runs no handler.
  if (!QueryCommand(chain, id).enabled()) return false;
  for (CommandTarget* t : chain)
    if (t && t->ExecuteOwnCommand(id)) return true;
  return false;
}

}  // namespace tebin
