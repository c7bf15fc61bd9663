// Thematic data file (.tgd). All integers little-endian.
//
//   offset  size   field
//   0       25     "Tebin GIS Data File V1.00" (no terminator)
//   25      2|6    polygon count N (archive count: u16, or FF FF + u32)
//   27|31   ...    N polygon records
//
// Polygon record (order differs from the fields in memory):
//   Name       1|3|7 + L  archive text: u8 L; or FF + u16 L; or FF FF FF + u32 L
//   TownId     4   int32 (0 for user polygons)
//   BackColor  4   red, green, blue, 0
//   LineColor  4   red, green, blue, 0
//   Kind       1   0 user, 1 town
//   TextDx     2   int16 pixels
//   TextDy     2   int16 pixels
//   Priority   1   uint8
//   LineWidth  1   uint8 pixels
//   Flags      1   bit 0 fill, 1 outline, 2 name, 3 centre mark
//   P          2|6 archive count of points
//   Points     8*P lon int32, lat int32; (INT32_MIN, INT32_MIN) separates rings
//   V          2|6 archive count of values
//   Values     V archive texts, attribute 1 first
//
// Town polygons are written with P = 0: their outline comes from the network.
// The reader also accepts the class library's 16-bit-character text form
// (FF, FE FF, then a length as above counting characters, 2 bytes each),
// converted to cp1252; the writer never produces it.
#include "thematic/engine/data_file.h"

#include <cstring>

#include "tebin/core/archive.h"
#include "tebin/core/coding.h"
#include "tebin/core/cp1252.h"

namespace tebin {

namespace {

// Smallest record: empty name 1, 4 + 4 + 4 + 1 + 2 + 2 + 1 + 1 + 1, two counts 2 + 2.
constexpr size_t kMinPolygonRecord = 1 + 20 + 2 + 2;

void PutColor(ArchiveWriter* w, ColorRef c) {
  w->WriteU8(RedOf(c));
  w->WriteU8(GreenOf(c));
  w->WriteU8(BlueOf(c));
  w->WriteU8(0);
}

bool GetColor(ByteReader* in, ColorRef* c) {
  uint8_t r, g, b, zero;
  if (!in->ReadU8(&r) || !in->ReadU8(&g) || !in->ReadU8(&b) || !in->ReadU8(&zero)) return false;
  *c = MakeRgb(r, g, b);
  return true;
}

// An archive text, either form; false when it runs past the data.
bool ReadText(ByteReader* in, std::string* text) {
  uint8_t b;
  if (!in->ReadU8(&b)) return false;
  if (b != 0xFF) return in->ReadBytes(b, text);
  uint16_t w;
  if (!in->ReadU16(&w)) return false;
  if (w == 0xFFFE) {
    // 16-bit characters: the length follows in the same scheme.
    uint32_t n;
    uint8_t b2;
    if (!in->ReadU8(&b2)) return false;
    n = b2;
    if (b2 == 0xFF) {
      uint16_t w2;
      if (!in->ReadU16(&w2)) return false;
      n = w2;
      if (w2 == 0xFFFF && !in->ReadU32(&n)) return false;
      if (w2 == 0xFFFE) {
        in->Fail();
        return false;
      }
    }
    if (n > in->remaining() / 2) {
      in->Fail();
      return false;
    }
    text->clear();
    text->reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
      uint16_t ch;
      if (!in->ReadU16(&ch)) return false;
      text->push_back(static_cast<char>(UnicodeToCp1252(ch)));
    }
    return true;
  }
  uint32_t n = w;
  if (w == 0xFFFF && !in->ReadU32(&n)) return false;
  return in->ReadBytes(n, text);  // refuses a length past the end
}

bool ReadPolygon(ArchiveReader* ar, CGisPolygon* p, std::string* error) {
  ByteReader& in = ar->bytes();
  if (!ReadText(&in, &p->Name)) {
    *error = "name";
    return false;
  }
  if (!in.ReadI32(&p->TownId) || !GetColor(&in, &p->BackColor) || !GetColor(&in, &p->LineColor) ||
      !in.ReadU8(&p->Kind) || !in.ReadI16(&p->TextDx) || !in.ReadI16(&p->TextDy) || !in.ReadU8(&p->Priority) ||
      !in.ReadU8(&p->LineWidth) || !in.ReadU8(&p->Flags)) {
    *error = "fields";
    return false;
  }
  uint32_t count;
  if (!ar->ReadCount(&count, static_cast<uint32_t>(std::min<size_t>(in.remaining() / 8, 0xFFFFFFFFu)))) {
    *error = "point count";
    return false;
  }
  p->Points.resize(count);
  for (GeoPoint& g : p->Points) {
    if (!in.ReadI32(&g.lon) || !in.ReadI32(&g.lat)) {
      *error = "points";
      return false;
    }
  }
  // Each value takes at least its one length byte.
  if (!ar->ReadCount(&count, static_cast<uint32_t>(std::min<size_t>(in.remaining(), 0xFFFFFFFFu)))) {
    *error = "value count";
    return false;
  }
  p->Values.resize(count);
  for (std::string& v : p->Values) {
    if (!ReadText(&in, &v)) {
      *error = "values";
      return false;
    }
  }
  return true;
}

}  // namespace

void EncodePolygon(const CGisPolygon& p, std::string* dst) {
  ArchiveWriter w;
  w.WriteString(p.Name);
  w.WriteI32(p.TownId);
  PutColor(&w, p.BackColor);
  PutColor(&w, p.LineColor);
  w.WriteU8(p.Kind);
  w.WriteI16(p.TextDx);
  w.WriteI16(p.TextDy);
  w.WriteU8(p.Priority);
  w.WriteU8(p.LineWidth);
  w.WriteU8(p.Flags);
  w.WriteCount(static_cast<uint32_t>(p.Points.size()));
  for (const GeoPoint& g : p.Points) {
    w.WriteI32(g.lon);
    w.WriteI32(g.lat);
  }
  w.WriteCount(static_cast<uint32_t>(p.Values.size()));
  for (const std::string& v : p.Values) w.WriteString(v);
  dst->append(w.data());
}

std::string EncodeDataFile(const std::vector<CGisPolygon>& polygons) {
  std::string out(kGisDataMagic, kGisDataMagicSize);
  ArchiveWriter w;
  w.WriteCount(static_cast<uint32_t>(polygons.size()));
  out.append(w.data());
  for (const CGisPolygon& p : polygons) EncodePolygon(p, &out);
  return out;
}

DataFileStatus DecodeDataFile(std::string_view data, std::vector<CGisPolygon>* polygons, std::string* error) {
  // The magic, compared on its first 20 bytes; a zero byte among them, or a
  // file shorter than that, is no data file.
  if (data.size() < kGisDataMagicCompared ||
      std::memcmp(data.data(), kGisDataMagic, kGisDataMagicCompared) != 0) {
    *error = "not a data file";
    return DataFileStatus::kNotDataFile;
  }
  if (data.size() < kGisDataMagicSize) {
    *error = "file ends inside the header";
    return DataFileStatus::kDamaged;
  }
  ArchiveReader ar(data.substr(kGisDataMagicSize));
  uint32_t count;
  if (!ar.ReadCount(&count, static_cast<uint32_t>(std::min<size_t>(ar.remaining() / kMinPolygonRecord,
                                                                   0xFFFFFFFFu)))) {
    *error = "bad polygon count";
    return DataFileStatus::kDamaged;
  }
  std::vector<CGisPolygon> out(count);
  for (uint32_t i = 0; i < count; ++i) {
    std::string where;
    if (!ReadPolygon(&ar, &out[i], &where)) {
      *error = "polygon " + std::to_string(i + 1) + ": damaged " + where;
      return DataFileStatus::kDamaged;
    }
  }
  *polygons = std::move(out);
  return DataFileStatus::kOk;
}

}  // namespace tebin
