// Writes standard metafiles that the reader in wmf.h plays: the program's
// own pictures made at build time, and the tests' metafiles. Records are
// appended in drawing order; Finish gives the file image.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace tebin {

class MetafileWriter {
 public:
  // A record of 16-bit words (parameters in file order).
  MetafileWriter& Rec(uint16_t function, std::initializer_list<int> words);
  // A record whose parameters are given as bytes (padded to whole words).
  MetafileWriter& Raw(uint16_t function, const std::string& params);

  // Object-creating records; each takes the next free slot of the table.
  MetafileWriter& CreatePen(int style, int width, uint32_t colour);
  MetafileWriter& CreateBrush(int style, uint32_t colour, int hatch = 0);
  // A font `height` logical units high (negative: character height).
  MetafileWriter& CreateFont(int height, int weight, bool italic, const std::string& face);
  MetafileWriter& Select(int index) { return Rec(0x012D, {index}); }
  MetafileWriter& Delete(int index) { return Rec(0x01F0, {index}); }

  MetafileWriter& WindowOrg(int x, int y) { return Rec(0x020B, {y, x}); }
  MetafileWriter& WindowExt(int x, int y) { return Rec(0x020C, {y, x}); }
  MetafileWriter& TextColour(uint32_t colour);
  // 1 transparent, 2 opaque.
  MetafileWriter& BackgroundMode(int mode) { return Rec(0x0102, {mode}); }
  // TA_* flags of the text's reference point.
  MetafileWriter& TextAlign(int align) { return Rec(0x012E, {align}); }

  MetafileWriter& Rectangle(int l, int t, int r, int b) { return Rec(0x041B, {b, r, t, l}); }
  MetafileWriter& Ellipse(int l, int t, int r, int b) { return Rec(0x0418, {b, r, t, l}); }
  MetafileWriter& RoundRect(int l, int t, int r, int b, int w, int h) { return Rec(0x061C, {h, w, b, r, t, l}); }
  // A polygon (0x0324) or polyline (0x0325) record.
  MetafileWriter& Points(uint16_t function, std::initializer_list<std::pair<int, int>> points);
  // cp1252 text at (x, y).
  MetafileWriter& TextOut(int x, int y, const std::string& text);

  // Header (and end record); `placeable` adds the 22-byte placeable header
  // with a frame of `extent` by `extent` units.
  std::string Finish(bool placeable = false, int extent = 800) const;

  int objects_ = 0;

 private:
  std::string records_;
  uint32_t max_record_ = 3;
};

}  // namespace tebin
