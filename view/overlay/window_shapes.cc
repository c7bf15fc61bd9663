#include "view/overlay/window_shapes.h"

namespace tebin {

void WindowShapes::Use(const TransformKey& key, double drawing_zoom, uint64_t network_change) {
  active_ = true;
  if (made_ && key == key_ && drawing_zoom == zoom_ && network_change == change_) return;
  Clear();
  made_ = true;
  key_ = key;
  zoom_ = drawing_zoom;
  change_ = network_change;
}

std::span<const WindowPoint> WindowShapes::Keep(uint32_t segment, std::span<const WindowPoint> points) {
  if (!active_ || points.empty()) return {};
  if (segment < spans_.size() && spans_[segment].second != 0) return Find(segment);
  if (points_.size() + points.size() > kMaxPoints) return {};
  if (segment >= spans_.size()) spans_.resize(static_cast<size_t>(segment) + 1);
  spans_[segment] = {static_cast<uint32_t>(points_.size()), static_cast<uint32_t>(points.size())};
  kept_.push_back(segment);
  points_.insert(points_.end(), points.begin(), points.end());
  memos_.resize(points_.size());
  return Find(segment);
}

void WindowShapes::Clear() {
  for (uint32_t segment : kept_) spans_[segment] = {0, 0};
  kept_.clear();
  points_.clear();
  memos_.clear();
}

}  // namespace tebin
