// Standard metafile, little-endian (the layout wmf.h reads):
//
//   placeable header (optional, 22 bytes): key 0x9AC6CDD7, handle 0, frame
//     left top right bottom (4 x 2), units per inch 2, reserved 4, checksum 2
//   header (18 bytes): type 2, header words 2, version 2, size in words 4,
//     objects 2, largest record in words 4, unused 2
//   records: size in words 4 (head included), function 2, parameters
//   end record: size 3, function 0
#include "rastermap/metafile/wmf_writer.h"

#include <algorithm>

#include "tebin/core/coding.h"

namespace tebin {

MetafileWriter& MetafileWriter::Rec(uint16_t function, std::initializer_list<int> words) {
  std::string params;
  for (int w : words) PutFixed16(&params, static_cast<uint16_t>(w));
  return Raw(function, params);
}

MetafileWriter& MetafileWriter::Raw(uint16_t function, const std::string& params) {
  std::string r;
  PutFixed32(&r, static_cast<uint32_t>(3 + (params.size() + 1) / 2));
  PutFixed16(&r, function);
  r += params;
  if (params.size() % 2) r.push_back('\0');
  records_ += r;
  max_record_ = std::max<uint32_t>(max_record_, static_cast<uint32_t>(r.size() / 2));
  return *this;
}

MetafileWriter& MetafileWriter::CreatePen(int style, int width, uint32_t c) {
  ++objects_;
  return Rec(0x02FA, {style, width, 0, static_cast<int>(c & 0xFFFF), static_cast<int>(c >> 16)});
}

MetafileWriter& MetafileWriter::CreateBrush(int style, uint32_t c, int hatch) {
  ++objects_;
  return Rec(0x02FC, {style, static_cast<int>(c & 0xFFFF), static_cast<int>(c >> 16), hatch});
}

MetafileWriter& MetafileWriter::CreateFont(int height, int weight, bool italic, const std::string& face) {
  ++objects_;
  std::string p;
  for (int v : {height, 0, 0, 0, weight}) PutFixed16(&p, static_cast<uint16_t>(v));
  // italic, underline, strike-out, character set (ANSI), precisions, quality,
  // pitch and family (variable pitch, Swiss).
  const char flags[8] = {static_cast<char>(italic ? 1 : 0), 0, 0, 0, 0, 0, 2, 0x22};
  p.append(flags, sizeof flags);
  std::string name = face.substr(0, 31);
  name.resize(32, '\0');
  p += name;
  return Raw(0x02FB, p);
}

MetafileWriter& MetafileWriter::TextColour(uint32_t c) {
  return Rec(0x0209, {static_cast<int>(c & 0xFFFF), static_cast<int>(c >> 16)});
}

MetafileWriter& MetafileWriter::Points(uint16_t function, std::initializer_list<std::pair<int, int>> points) {
  std::string p;
  PutFixed16(&p, static_cast<uint16_t>(points.size()));
  for (auto [x, y] : points) {
    PutFixed16(&p, static_cast<uint16_t>(x));
    PutFixed16(&p, static_cast<uint16_t>(y));
  }
  return Raw(function, p);
}

MetafileWriter& MetafileWriter::TextOut(int x, int y, const std::string& text) {
  std::string p;
  PutFixed16(&p, static_cast<uint16_t>(text.size()));
  p += text;
  if (text.size() % 2) p.push_back('\0');
  PutFixed16(&p, static_cast<uint16_t>(y));
  PutFixed16(&p, static_cast<uint16_t>(x));
  return Raw(0x0521, p);
}

std::string MetafileWriter::Finish(bool placeable, int extent) const {
  std::string body = records_;
  PutFixed32(&body, 3);
  PutFixed16(&body, 0);  // end
  std::string out;
  if (placeable) {
    PutFixed32(&out, 0x9AC6CDD7);
    PutFixed16(&out, 0);
    for (int v : {0, 0, extent, extent}) PutFixed16(&out, static_cast<uint16_t>(v));
    PutFixed16(&out, 1440);
    PutFixed32(&out, 0);
    PutFixed16(&out, 0);  // checksum, not read
  }
  PutFixed16(&out, 1);
  PutFixed16(&out, 9);
  PutFixed16(&out, 0x0300);
  PutFixed32(&out, static_cast<uint32_t>((18 + body.size()) / 2));
  PutFixed16(&out, static_cast<uint16_t>(objects_));
  PutFixed32(&out, max_record_);
  PutFixed16(&out, 0);
  return out + body;
}

}  // namespace tebin
