// The map view's settings in the map-set file: the zoom and its step (the
// zoom dialog's), the centre, the overlay and lens switches ("viewFlags"),
// the zoom and position dialogs' states.
#pragma once

#include <string>

#include "view/ui/view_topic.h"

namespace tebin {

class ViewSettingsTopic final : public ViewTopic {
 public:
  explicit ViewSettingsTopic(CKestrinView& view) : ViewTopic(view) {}

  void Read();
  // False when the set's file could not be written (nothing to write is
  // no failure).
  bool Write();
  // Scrolls to the stored centre, or to the set's centre without one.
  void RestoreCentre();
  // The position window's state ("StateCursorDialog": shown, left, top,
  // width, height), as read or as the window last stood.
  const int* cursor_dialog_state() const { return cursor_dialog_state_; }

 private:
  void ReadDialogStates(const std::string& file);

  int kept_flags_[2] = {1, 1};
  int cursor_dialog_state_[5] = {0, 0, 0, 0, 0};
};

}  // namespace tebin
