// One subsystem's part of the main frame: commands that live while the
// program runs whether or not a map set is open, its bars and windows, and
// the main frame's one-second timer.
#pragma once

namespace tebin {

class CKestrinView;
class CMainFrame;

class FrameTopic {
 public:
  virtual ~FrameTopic() = default;
  // Binds the topic's commands and creates its bars on the frame.
  virtual void Bind(CMainFrame* frame) = 0;
  // The string table was reloaded in another language.
  virtual void OnLanguageChanged() {}
  // The frame is closing; false keeps it open.
  virtual bool OnFrameClosing() { return true; }
  // The main frame's timer (every second while the program runs).
  virtual void OnTimer() {}
  // A map view became active; topics that follow no view ignore it.
  virtual void OnViewActivated(CKestrinView* view) {}
};

}  // namespace tebin
