// What a map view tells the user about map images that a pass drew as
// holes: once per image, after the pass (never while painting). A missing
// image asks where the images are (the missing image dialog); an image that
// is there but cannot be read is named in a message.
#pragma once

#include <string>

namespace tebin {

class CKestrinView;
class CTebinMap;

class ImageFailureReport {
 public:
  explicit ImageFailureReport(CKestrinView& view) : view_(view) {}

  // The last draw of `map` left its failed_map() as a hole.
  void Note(const CTebinMap& map);

 private:
  struct Failure {
    std::string set;
    int map = -1;
    int code = 0;
    std::string text;
  };
  void Tell(const Failure& failure);
  void AskForFolder(const Failure& failure);

  CKestrinView& view_;
};

}  // namespace tebin
