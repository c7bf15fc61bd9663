// Where the map views' tool windows (zoom, position) open when nothing has
// placed them: at their template's point from the top left corner of the
// main window's workspace, along its top edge, clear of the map's centre
// that the go-to commands put the place looked for on.
#pragma once

namespace tebin {

class Dialog;

// Moves a built `dialog` to its template's point, kept on the screen; a
// template without a point leaves it where it is.
void PlaceAtTemplatePoint(Dialog* dialog);

}  // namespace tebin
