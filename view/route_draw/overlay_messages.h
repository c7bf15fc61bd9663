// Messages of the overlay layers, kept while a drawing pass runs and shown
// once each after it: a box raised inside painting would stop the pass, and
// one per view or per band would repeat the same news.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tebin {

class OverlayMessages {
 public:
  // Keeps the text unless the same one is already waiting.
  void Note(const std::string& text);
  bool empty() const { return texts_.empty(); }
  const std::vector<std::string>& texts() const { return texts_; }
  // Shows each waiting text once (stop icon) and forgets them.
  void Flush();

 private:
  std::vector<std::string> texts_;
};

}  // namespace tebin
