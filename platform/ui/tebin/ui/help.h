// Context help and screen capture.
//
// Help: the main frame keeps one help context number; dialogs set theirs
// when they paint (SetHelpContext(202)), and F1 (in a frame or a dialog)
// shows that topic. The help stand-in shows res/help/<number>.html in a
// small browser window when the page exists, otherwise it writes a note in
// the status bar. Private help requests of the program call ShowHelpTopic
// with their own number.
//
// Capture: CaptureScreenRect copies a rectangle of the screen (screen
// coordinates); CaptureWindow renders one window (or its client area) even
// when it is covered or off-screen. The screen-capture dialog of the program
// attaches to every window through SetCtrlDoubleClickHook (tebin/ui/window.h).
#pragma once

#include <cstdint>

#include <QImage>
#include <QRect>

class QWidget;

namespace tebin {

void SetHelpContext(uint32_t context);
uint32_t HelpContext();

// True when a help page was shown; false when the note went to the status bar.
bool ShowHelpTopic(uint32_t context);
inline bool ShowContextHelp() { return ShowHelpTopic(HelpContext()); }
// The help stand-in window, or null before the first page.
QWidget* HelpWindow();

// The whole screen (primary screen geometry).
QRect ScreenRect();
QImage CaptureScreenRect(const QRect& screen_rect);
QImage CaptureWindow(QWidget* window);

}  // namespace tebin
