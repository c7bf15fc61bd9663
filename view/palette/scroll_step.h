// The position a scroll bar's code moves to, as the colour dialogs step:
// a line is 1, a page 5, the thumb gives its own position; other codes keep
// the value. The caller holds the result within the bar's range.
#pragma once

#include "tebin/ui/messages.h"

namespace tebin {

inline int ScrollStep(int code, int value, int thumb) {
  switch (code) {
    case SB_LINELEFT: return value - 1;
    case SB_LINERIGHT: return value + 1;
    case SB_PAGELEFT: return value - 5;
    case SB_PAGERIGHT: return value + 5;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return thumb;
    default: return value;
  }
}

}  // namespace tebin
