// A framed label that shows a picture the dialog draws: the frame lies
// around the picture, never over its edge cells.
#pragma once

#include <QLabel>
#include <QPoint>
#include <QSize>

namespace tebin {

// Sizes `label` for a picture of `content` pixels inside its frame.
inline void FitPicture(QLabel* label, QSize content) {
  const int frame = 2 * label->frameWidth();
  label->setFixedSize(content + QSize(frame, frame));
}

// A point of the label (a mouse position) in the picture's pixels.
inline QPoint PicturePoint(const QLabel* label, QPoint p) { return p - label->contentsRect().topLeft(); }

}  // namespace tebin
