// Walks a straight line in fixed steps: first along x from the start point,
// then, again from the start point, along y. Used to place markers along a
// leg at regular distances whichever axis is the longer one.
#pragma once

#include <cstdint>

namespace tebin {

class CLineStepper {
 public:
  CLineStepper() = default;

  // Starts a walk from (x1, y1) towards (x2, y2). The steps are given as
  // magnitudes; each is negated when the line runs towards smaller values.
  // The slope is (y2 - y1) / (x2 - x1), 0 for a vertical line.
  void Start(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double x_step, double y_step);

  // The next point, or false when the walk is over. The start point itself is
  // never yielded. Along x, while |x step| <= |x2 - x| the point moves by the
  // x step truncated and y by trunc(slope * x step); along y, while
  // |y step| <= |y2 - y| the point moves by the y step truncated and x by
  // trunc(y step / slope) when the slope is not 0.
  // A step that truncates to 0 (zero, NaN or under one unit) could never
  // reach the end point: its pass ends at once instead of repeating a point.
  bool Next(int32_t* x, int32_t* y);

 private:
  enum class Phase : uint8_t { kAlongX = 0, kAlongY = 1, kDone = 2 };

  int32_t x1_ = 0, y1_ = 0;
  int32_t x2_ = 0, y2_ = 0;
  int64_t dx_ = 0, dy_ = 0;  // x2 - x1, y2 - y1
  int64_t x_ = 0, y_ = 0;    // current point
  double x_step_ = 0.0, y_step_ = 0.0;
  double slope_ = 0.0;
  Phase phase_ = Phase::kDone;
};

}  // namespace tebin
