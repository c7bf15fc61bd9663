// Where the map views' tool windows (zoom, position) open when nothing has
// placed them: at their template's point from the top left corner of the
// main window's workspace, along its top edge, clear of the map's centre
// that the go-to commands put the place looked for on.
#pragma once

#include <QRect>

class QWidget;

namespace tebin {

class Dialog;

// Moves a built `dialog` to its template's point, kept on the screen; a
// template without a point leaves it where it is.
void PlaceAtTemplatePoint(Dialog* dialog);

// Puts a tool window back at a stored inside rectangle (the zoom and
// position windows keep theirs). A place wholly on a screen, with the frame
// the window has, is kept exactly; one reaching off every screen (another
// monitor, a hand-edited set) is moved at its size onto the nearest screen.
void PutBackOnScreen(QWidget* window, const QRect& stored);

}  // namespace tebin
