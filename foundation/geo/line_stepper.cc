#include "foundation/geo/line_stepper.h"

#include <cmath>

#include "foundation/geo/geometry.h"

namespace tebin {
namespace {

// A step whose whole part is 0 would leave the point where it is forever.
bool Advances(double step) { return std::isfinite(step) && std::fabs(step) >= 1.0; }

}  // namespace

void CLineStepper::Start(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double x_step, double y_step) {
  x1_ = x1;
  y1_ = y1;
  x2_ = x2;
  y2_ = y2;
  dx_ = static_cast<int64_t>(x2) - x1;
  dy_ = static_cast<int64_t>(y2) - y1;
  slope_ = dx_ != 0 ? static_cast<double>(dy_) / static_cast<double>(dx_) : 0.0;
  x_step_ = x1 > x2 ? -x_step : x_step;
  y_step_ = y1 > y2 ? -y_step : y_step;
  x_ = x1;
  y_ = y1;
  phase_ = Phase::kAlongX;
}

bool CLineStepper::Next(int32_t* x, int32_t* y) {
  if (phase_ == Phase::kAlongX) {
    if (Advances(x_step_) && std::fabs(x_step_) <= std::fabs(static_cast<double>(x2_ - x_))) {
      x_ += TruncToInt32(x_step_);
      y_ += TruncToInt32(slope_ * x_step_);
      *x = TruncToInt32(static_cast<double>(x_));
      *y = TruncToInt32(static_cast<double>(y_));
      return true;
    }
    phase_ = Phase::kAlongY;
    x_ = x1_;
    y_ = y1_;
  }
  if (phase_ == Phase::kAlongY) {
    if (Advances(y_step_) && std::fabs(y_step_) <= std::fabs(static_cast<double>(y2_ - y_))) {
      y_ += TruncToInt32(y_step_);
      if (slope_ != 0.0) x_ += TruncToInt32(y_step_ / slope_);
      *x = TruncToInt32(static_cast<double>(x_));
      *y = TruncToInt32(static_cast<double>(y_));
      return true;
    }
    phase_ = Phase::kDone;
  }
  return false;
}

}  // namespace tebin
