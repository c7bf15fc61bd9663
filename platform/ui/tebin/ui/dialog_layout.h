// The layout rule of dialog templates that carry no positions: the template
// says what belongs together (its order, groups, rows, grids; see
// tebin/ui/resources.h) and Qt's layouts do the geometry, so a dialog opens
// at its natural size in any font and language.
//
// In a column (the dialog, a group box, a `column`):
//  - a caption label followed by a field (edit, combo, scroll bar, a
//    registered control, a read-out label with its own id) makes a form row;
//    the spin buttons, push buttons and read-out labels right after the
//    field share its line; the captions of one column line up;
//  - a caption before a field that grows downwards (lists, multi-line edits)
//    stands above it, and the field takes the spare height;
//  - a run of check boxes or of radio buttons lies in a row when it is short
//    (three at most, narrow enough), in two columns when long, else in a
//    column;
//  - anything else takes a line of its own.
// In a `row` the controls follow each other left to right; a group with
// columns=N fills a grid N wide in reading order (`skip` leaves a cell).
// The push buttons that end the template form the button row at the bottom
// right.
#pragma once

#include <vector>

#include "tebin/ui/resources.h"

class QWidget;

namespace tebin {

// Lays out `widgets` (one per template control, null for structure words)
// in `parent`, which must have no layout yet.
void ArrangeTemplateControls(const DialogTemplate& tmpl, const std::vector<QWidget*>& widgets, QWidget* parent);

// The natural size of a top-level window, held to the screen it opens on.
QSize FitToScreen(QWidget* window, QSize natural);

// The least width of a top-level window whose title bar shows its caption
// whole: the caption as the window system writes it (with the program's
// name after it) in a bold face, beside the window's icon and buttons.
int CaptionWidth(const QWidget* window);

}  // namespace tebin
