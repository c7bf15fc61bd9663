// What a map view tells the user about map images that a pass drew as
// holes: once per image, after the pass (never while painting). A missing
// image asks where the images are (the missing image dialog); an image that
// is there but cannot be read is named in a message. Every image a pass
// left as a hole is told, one box after another: one met while another's
// box is open waits for it to close.
#pragma once

#include <string>

namespace tebin {

class CKestrinView;
class CTebinMap;
struct MapImageFailure;

class ImageFailureReport {
 public:
  explicit ImageFailureReport(CKestrinView& view) : view_(view) {}
  ~ImageFailureReport();
  ImageFailureReport(const ImageFailureReport&) = delete;
  ImageFailureReport& operator=(const ImageFailureReport&) = delete;

  // The last draw of `map` left its failed_maps() as holes.
  void Note(const CTebinMap& map);

  struct Failure {
    std::string set;
    int map = -1;
    int code = 0;
    std::string text;
  };

 private:
  friend class FailureQueue;
  void Tell(const Failure& failure);
  void AskForFolder(const Failure& failure);

  CKestrinView& view_;
};

}  // namespace tebin
