// Frames exchanged on a conversation socket.
//
// Every frame, little-endian:
//   u32 body length (1 .. kMaxFrameBody)
//   body:
//     u8  kind (FrameKind)
//     u32 id        transaction number; a reply carries the request's id
//     u32 format    clipboard-style format number (1 = text)
//     u64 number    copy-data dwData, or a result code in replies
//     u32 n1, n1 bytes   first text (topic, item or command)
//     u32 n2, n2 bytes   payload
// Each inner length is checked against what is left of the body, and the body
// must be used up exactly: anything else is a damaged frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tebin::ipc {

inline constexpr uint32_t kMaxFrameBody = 1u << 20;  // 1 MiB
inline constexpr uint32_t kFormatText = 1;           // zero-terminated text

enum class FrameKind : uint8_t {
  kConnect = 1,    // text: topic
  kRequest = 2,    // text: item
  kPoke = 3,       // text: item, payload: data
  kExecute = 4,    // payload: command
  kAdviseStart = 5,
  kAdviseStop = 6,
  kAdviseData = 7,  // server push; text: item, payload: data
  kCopyData = 8,    // number: dwData, payload: bytes
  kAck = 20,        // reply; payload: data of a request
  kNack = 21,       // reply; refused
};

struct Frame {
  FrameKind kind = FrameKind::kAck;
  uint32_t id = 0;
  uint32_t format = 0;
  uint64_t number = 0;
  std::string text;
  std::string payload;
};

// Appends the whole frame (length prefix included). False when the body would
// exceed kMaxFrameBody; nothing is appended then.
bool EncodeFrame(const Frame& f, std::string* dst);

enum class FrameStatus { kFrame, kNeedMore, kDamaged };

// Takes one frame off the front of `buf` when it is complete. kDamaged for a
// length of 0 or above kMaxFrameBody, an unknown kind or a bad inner length;
// the caller must then close the connection.
FrameStatus TakeFrame(std::string* buf, Frame* out);

}  // namespace tebin::ipc
