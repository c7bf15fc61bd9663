#include "thematic/engine/analysis.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tebin {

std::optional<double> ParseAttributeValue(std::string_view text) {
  std::string s(text);  // strtod needs a terminator
  const char* begin = s.c_str();
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  if (end == begin || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::vector<ColorRef> StepColours(ColorRef first, ColorRef last, int steps) {
  std::vector<ColorRef> out;
  if (steps < 2) return out;
  // A whole increment per step, truncated toward zero; where a component
  // changes by fewer levels than there are steps that increment is 0, and
  // each step is then placed by its own share of the way instead.
  const auto at = [steps](int from, int to, int i) {
    const int whole = (to - from) / (steps - 1);
    return static_cast<uint8_t>(whole != 0 ? from + i * whole : from + (to - from) * i / (steps - 1));
  };
  for (int i = 0; i < steps; ++i) {
    out.push_back(MakeRgb(at(RedOf(first), RedOf(last), i), at(GreenOf(first), GreenOf(last), i),
                          at(BlueOf(first), BlueOf(last), i)));
  }
  return out;
}

int ProgressiveStep(const ProgressiveAnalysis& r, double v) {
  if (r.Steps == 0) return -1;
  const int last = r.Steps - 1;
  if (v < r.StartValue) return 0;
  if (v >= r.EndValue) return last;
  // Here StartValue <= v < EndValue, so the width is positive.
  const double width = (r.EndValue - r.StartValue) / r.Steps;
  const double q = std::trunc((v - r.StartValue) / width);
  if (!(q >= 0)) return 0;
  return q > last ? last : static_cast<int>(q);
}

int32_t DotCount(double value, double per_dot) {
  if (!(per_dot > 0) || !std::isfinite(per_dot) || !std::isfinite(value)) return 0;
  const double n = std::trunc(value / per_dot);
  if (!(n > 0)) return 0;
  return n > kMaxDots ? kMaxDots : static_cast<int32_t>(n);
}

int32_t CircleRadius(double value, double per_pixel) {
  if (!(per_pixel > 0) || !std::isfinite(per_pixel) || !std::isfinite(value)) return 0;
  const double r = std::trunc(value / per_pixel * 0.5);
  if (!(r >= 1)) return 0;
  return r > kMaxCircleRadius ? kMaxCircleRadius : static_cast<int32_t>(r);
}

std::vector<std::string> SplitLabel(std::string_view name) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos <= name.size()) {
    size_t blank = name.find(' ', pos);
    if (blank == std::string_view::npos) blank = name.size();
    if (blank == pos) break;  // an empty word ends the name
    words.emplace_back(name.substr(pos, blank - pos));
    pos = blank + 1;
  }
  std::vector<std::string> lines;
  if (words.empty()) return lines;
  std::string line;
  for (size_t i = 0; i < words.size(); ++i) {
    const bool last = i + 1 == words.size();
    if (line.size() < 5 || (last && words[i].size() <= 3)) {
      if (!line.empty()) line += ' ';
      line += words[i];
    } else {
      lines.push_back(line);
      line = words[i];
    }
  }
  lines.push_back(line);
  return lines;
}

}  // namespace tebin
