// The road-network commands of a map set and the one message box through
// which every part of the program reports a network result code: saving,
// the integrity check and update files. (Moving what hangs on a street,
// locality or town to another is netdb/edit/zone_transfer.h.) The document
// data object owns one NetworkCommands and forwards to it; what the commands
// need of the document comes through NetworkCommandsOwner.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace tebin {

class CNetDB;

class NetworkCommandsOwner {
 public:
  virtual ~NetworkCommandsOwner() = default;

  // The map set's road network, or nullptr when none is open.
  virtual CNetDB* OpenNetwork() = 0;
  // Asks the map-set document to update all its views (no sender, hint 0).
  virtual void UpdateAllViews() = 0;
  // The document's modified flag.
  virtual void SetModifiedFlag(bool modified) = 0;

  // The route object: whether it holds a computed route, and clearing the
  // route with its itinerary rows, emptying and hiding the itinerary window
  // when `hide_itinerary` (the defaults: no route).
  virtual bool HasComputedRoute() { return false; }
  virtual void ClearRoute(bool hide_itinerary) {}
  // Parent of the modal dialogs.
  virtual QWidget* DialogParent() { return nullptr; }
};

// The message of a network result code: its string-table number, none for
// the codes that show nothing.
struct DbErrorMessage {
  uint32_t string_id = 0;
  bool shown() const { return string_id != 0; }
};
DbErrorMessage DbErrorMessageOf(int code);

// Shows the message of `code` with the stop icon and an OK button; true
// when the code has one (0, and the codes that only report a state, show
// nothing).
bool ShowDbError(int code);

class NetworkCommands {
 public:
  // Picks the update file to apply: true with `*path` set, false when the
  // user cancelled. The default runs the open-file dialog.
  using UpdateFileChooser = std::function<bool(std::string* path)>;

  // `owner` (not owned) must outlive the commands.
  explicit NetworkCommands(NetworkCommandsOwner* owner);

  void set_update_file_chooser(UpdateFileChooser chooser) { choose_update_file_ = std::move(chooser); }

  bool ShowDbError(int code) const { return tebin::ShowDbError(code); }
  void RefreshViews() { owner_->UpdateAllViews(); }

  // Saves the whole network, asking first when `ask`. A full disk is
  // retried on the user's request. True when the network was saved: only
  // then is the document's modified flag cleared. A failure or a cancelled
  // retry shows why and keeps the flag, so the changes are not lost
  // silently on close.
  bool SaveNetwork(bool ask);

  // The integrity check dialog, modal.
  void CheckNetwork();

  // Asks for an update file and applies it (ApplyUpdateFileAt). Returns the
  // import's result, or 0 when the user cancelled.
  int ApplyUpdateFile();
  // Applies the file at `path`: clears a computed route and its itinerary
  // first, then imports the file; every failure shows a message, and the
  // views are refreshed when a route went. On success the views are
  // refreshed and the document marked modified; so they are when a line
  // met a network file that could not be read, which gives DBERR_READ
  // with the read error told.
  int ApplyUpdateFileAt(const std::string& path);

  // The export command of the map view's menu: nothing to export.
  void Export() {}

 private:
  void NetworkChanged();

  NetworkCommandsOwner* owner_;
  UpdateFileChooser choose_update_file_;
};

}  // namespace tebin
