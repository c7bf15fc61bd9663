// Frames of the local-socket conversations, as a connection receives them:
// every complete frame taken off the front, until more bytes are needed or
// the stream is damaged.
#include <string>

#include "tebin/ipc/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string buf(reinterpret_cast<const char*>(data), size);
  for (int frames = 0; frames < 10000; ++frames) {
    tebin::ipc::Frame frame;
    const size_t before = buf.size();
    const tebin::ipc::FrameStatus status = tebin::ipc::TakeFrame(&buf, &frame);
    if (status != tebin::ipc::FrameStatus::kFrame) break;
    if (buf.size() >= before) __builtin_trap();  // a frame always consumes bytes
    std::string again;
    tebin::ipc::EncodeFrame(frame, &again);
  }
  return 0;
}
