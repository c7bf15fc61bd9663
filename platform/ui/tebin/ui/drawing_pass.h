// Drawing passes and the work that must wait for their end.
//
// A drawing pass run outside a paint event (a view drawing its picture into
// its backing image) polls Escape, which lets queued work run in its middle.
// A modal box or dialog opened there would run its own loop under the pass,
// and under the poll's input filter, so it would take no key and no click.
// Such work goes through RunAfterDrawing instead.
#pragma once

#include <functional>

class QObject;

namespace tebin {

// One drawing pass, for the length of a scope.
class DrawingPassScope {
 public:
  DrawingPassScope();
  ~DrawingPassScope();
  DrawingPassScope(const DrawingPassScope&) = delete;
  DrawingPassScope& operator=(const DrawingPassScope&) = delete;
};

// True while a Window paints or a drawing pass runs.
bool InsideDrawing();

// Runs `task` from the event loop once no paint and no drawing pass is under
// way (never inside one, however the loop is entered); dropped when
// `context` is destroyed first.
void RunAfterDrawing(QObject* context, std::function<void()> task);

}  // namespace tebin
