// Commands: numbered actions routed along a chain of targets, with update
// handlers that enable, check and rename the menu entries and buttons.
//
// Any object that handles commands derives from CommandTarget and binds its
// handlers by id:
//
//   doc->OnCommand(32824, [this] { ClearRoute(); });
//   doc->OnUpdateCommand(32824, [this](CommandUi& ui) { ui.Enable(network_open_); });
//   frame->OnCommandRange(32911, 32918, [this](int id) { SelectToolbarSet(id); });
//
// A frame routes each command along its chain: the active view, the view's
// document, the child frame, the main frame, then the application
// (FrameWindow::CommandChain). Before a command runs, and before a menu
// opens or on idle for tool bars, the first target in the chain with an
// update handler for the id decides its state; with no update handler the
// command is enabled when some target handles it, and disabled otherwise.
// A disabled command never runs, whichever way it arrives (menu, key,
// button, SendCommand).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tebin {

class CommandUi {
 public:
  explicit CommandUi(int id) : id_(id) {}

  int id() const { return id_; }
  void Enable(bool on = true) { enabled_ = on; }
  // 0 unchecked, 1 checked, 2 indeterminate.
  void SetCheck(int check = 1) { check_ = check; }
  void SetRadio(bool on = true) { check_ = on ? 1 : 0; radio_ = true; }
  void SetText(std::string cp1252) {
    text_ = std::move(cp1252);
    path_.reset();
  }
  // A text that ends in a path ("&1 " and a file): the lead is cp1252, the
  // path is shown as the file system names it, as a title bar shows it.
  void SetPathText(std::string cp1252_lead, std::string path) {
    text_ = std::move(cp1252_lead);
    path_ = std::move(path);
  }

  bool enabled() const { return enabled_; }
  // nullopt when no handler set a check state.
  std::optional<int> check() const { return check_; }
  bool radio() const { return radio_; }
  // The text, or the lead of a text that ends in path().
  const std::optional<std::string>& text() const { return text_; }
  const std::optional<std::string>& path() const { return path_; }

 private:
  int id_;
  bool enabled_ = true;
  std::optional<int> check_;
  bool radio_ = false;
  std::optional<std::string> text_;
  std::optional<std::string> path_;
};

class CommandTarget {
 public:
  virtual ~CommandTarget() = default;

  void OnCommand(int id, std::function<void()> handler);
  void OnCommandRange(int first, int last, std::function<void(int)> handler);
  void OnUpdateCommand(int id, std::function<void(CommandUi&)> handler);
  void OnUpdateCommandRange(int first, int last, std::function<void(CommandUi&)> handler);

  // This target alone: true when it has a handler for `id`.
  bool HasCommand(int id) const;
  bool HasUpdate(int id) const;
  // Runs this target's handler; false when it has none.
  virtual bool ExecuteOwnCommand(int id);
  // Runs this target's update handler; false when it has none.
  virtual bool UpdateOwnCommand(CommandUi& ui);

 private:
  struct Range {
    int first, last;
    std::function<void(int)> handler;
  };
  struct UpdateRange {
    int first, last;
    std::function<void(CommandUi&)> handler;
  };
  std::map<int, std::function<void()>> commands_;
  std::vector<Range> command_ranges_;
  std::map<int, std::function<void(CommandUi&)>> updates_;
  std::vector<UpdateRange> update_ranges_;
};

using CommandChain = std::vector<CommandTarget*>;

// The state of `id` along the chain (null entries are skipped).
CommandUi QueryCommand(const CommandChain& chain, int id);
// Runs `id` on the first target that handles it, unless the chain disables
// it. True when a handler ran.
bool RouteCommand(const CommandChain& chain, int id);

}  // namespace tebin
