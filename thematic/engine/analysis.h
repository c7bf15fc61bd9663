// The computations of the three analyses, apart from any drawing: the class
// (step) of a value, the number of dots, the circle radius, the generator
// that places dots, and the splitting of names into label lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "thematic/engine/gis_polygon.h"

namespace tebin {

// An attribute text as a number: the leading decimal floating-point number
// after optional blanks. Nothing for an empty text, a text that does not
// start with a number, or a value that is not finite.
std::optional<double> ParseAttributeValue(std::string_view text);

// The step (0 .. Steps - 1) of value `v` in the progressive analysis `r`;
// -1 when the analysis has no steps. Values below StartValue are step 0,
// values at or above EndValue the last step, others are spread evenly.
// Bounds that are equal or reversed put every value below StartValue in
// step 0 and every other value in the last step.
int ProgressiveStep(const ProgressiveAnalysis& r, double v);

// Number of dots for `value` when each dot stands for `per_dot`; 0 when
// per_dot is not a positive finite number. Capped at kMaxDots.
inline constexpr int32_t kMaxDots = 100000;
int32_t DotCount(double value, double per_dot);

// Radius in pixels of the circle for `value`, each pixel of diameter
// standing for `per_pixel`: at most kMaxCircleRadius, 0 when nothing is
// drawn (radius below 1, or per_pixel not a positive finite number).
inline constexpr int32_t kMaxCircleRadius = 125;
int32_t CircleRadius(double value, double per_pixel);

// The C library's generator: state * 214013 + 2531011, result bits 16-30.
class DotRandom {
 public:
  explicit DotRandom(uint32_t seed) : state_(seed) {}
  int32_t Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int32_t>((state_ >> 16) & 32767u);
  }

 private:
  uint32_t state_;
};

// Step colours from `first` to `last` in `steps` steps (at least 2): step i
// of each component is first + (last - first) * i / (steps - 1), truncated
// toward zero, so the last step is `last` whatever the count.
std::vector<ColorRef> StepColours(ColorRef first, ColorRef last, int steps);

// Lines of a name label: words cut at blanks up to the first empty word,
// joined while the line is shorter than 5 characters, or when the last word
// has at most 3 characters.
std::vector<std::string> SplitLabel(std::string_view name);

}  // namespace tebin
