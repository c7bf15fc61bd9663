// What a person sees wrong in a shown window's layout: a window larger than
// the smallest screen the program supports, controls reaching outside their
// parent or lying over one another, texts cut by their control, controls
// smaller than they need and lists without room for a row.
#pragma once

#include <string>
#include <vector>

#include <QSize>

class QWidget;

namespace tebin {

// The smallest screen a dialog must fit.
inline constexpr QSize kSmallestScreen{1366, 768};

// The faults of `window` and every visible control in it (a control is a
// widget with a control id, or a page), each as one line naming the
// control by id and class.
std::vector<std::string> LayoutFaults(const QWidget* window);

}  // namespace tebin
