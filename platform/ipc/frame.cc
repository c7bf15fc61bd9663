/*
 * Turns frames into bytes and back: a 32-bit body length, the fixed fields, then text and payload,
 * each behind its own length. EncodeFrame appends a frame to a buffer, and TakeFrame removes one
 * from the front once it is there in full.
 */
#include "tebin/ipc/frame.h"

#include "tebin/core/coding.h"

namespace tebin::ipc {

namespace {
// Kind, id, format, number and two lengths make 26 bytes: text "abc" without payload gives a body
// of 29, and 33 bytes with the length in front.
constexpr size_t kFixedPart = 1 + 4 + 4 + 8 + 4 + 4;

bool KnownKind(uint8_t k) {
  return (k >= 1 && k <= 8) || k == 20 || k == 21;
}
}  // namespace

bool EncodeFrame(const Frame& f, std::string* dst) {
  const uint64_t body = kFixedPart + uint64_t{f.text.size()} + f.payload.size();
  if (body > kMaxFrameBody) return false;
  PutFixed32(dst, static_cast<uint32_t>(body));
  PutFixed8(dst, static_cast<uint8_t>(f.kind));
  PutFixed32(dst, f.id);
  PutFixed32(dst, f.format);
  PutFixed64(dst, f.number);
  PutFixed32(dst, static_cast<uint32_t>(f.text.size()));
  dst->append(f.text);
  PutFixed32(dst, static_cast<uint32_t>(f.payload.size()));
  dst->append(f.payload);
  return true;
}

FrameStatus TakeFrame(std::string* buf, Frame* out) {
  if (buf->size() < 4) return FrameStatus::kNeedMore;
  const uint32_t len = DecodeFixed32(buf->data());
  // Judged before the body is awaited, so an impossible length fails at once instead of asking for
  // more bytes.
  if (len < kFixedPart || len > kMaxFrameBody) return FrameStatus::kDamaged;
  if (buf->size() - 4 < len) return FrameStatus::kNeedMore;
  ByteReader in(buf->data() + 4, len);
  uint8_t kind = 0;
  uint32_t n = 0;
  Frame f;
  in.ReadU8(&kind);
  in.ReadU32(&f.id);
  in.ReadU32(&f.format);
  in.ReadU64(&f.number);
  if (!in.ReadU32(&n) || n > in.remaining() || !in.ReadBytes(n, &f.text)) return FrameStatus::kDamaged;
  // The payload must end exactly where the body does, while the text above has only to fit.
  if (!in.ReadU32(&n) || n != in.remaining() || !in.ReadBytes(n, &f.payload)) return FrameStatus::kDamaged;
  if (!KnownKind(kind)) return FrameStatus::kDamaged;
  f.kind = static_cast<FrameKind>(kind);
  *out = std::move(f);
  buf->erase(0, size_t{4} + len);
  return FrameStatus::kFrame;
}

}  // namespace tebin::ipc
