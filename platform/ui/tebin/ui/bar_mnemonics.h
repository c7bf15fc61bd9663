// The letters a docked bar's controls underline, kept to the bar.
#pragma once

class QWidget;

namespace tebin {

// `bar`, a page of controls docked in a frame, takes its controls' letters
// (Alt and the underlined letter) only while the keyboard focus is inside
// it, before the menu bar's; elsewhere in the frame the menu bar's letters
// win, as they do over a dialog bar whose dialog keys work inside it alone.
void KeepMnemonicsInside(QWidget* bar);

}  // namespace tebin
