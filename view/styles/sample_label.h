// Draws a sample (a pen's line, a style cell) into a placeholder label of a
// dialog: a picture of the label's content size, first filled with the
// dialog's background, then drawn through a device context in the label's
// own coordinates, and shown as the label's pixmap.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "tebin/gdi/device_context.h"

namespace tebin {

// Returns the picture shown (null when `placeholder` is not a label).
QImage PaintSampleLabel(QWidget* placeholder, const std::function<void(gdi::DeviceContext&, const gdi::Rect&)>& draw);

}  // namespace tebin
