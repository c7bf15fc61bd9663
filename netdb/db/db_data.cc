// "db.dat": the header of a road network.
//
//   offset 0  u8   minor version
//   offset 1  u8   major version (3 or more)
//   offset 2  items, each a u16 tag number followed by the tag's value:
//
//   tag  field                       value
//   0    ID                          u16
//   1    Nome                        text
//   2    Commento                    text
//   3    Mese                        u8
//   4    Anno                        u8
//   5    Scala                       u8
//   6    Eseguibile                  u8
//   7-10 X1, Y1, X2, Y2              i32 each
//   11   Larghezza                   u32
//   12   Altezza                     u32
//   13   TimeMul                     u16
//   14-19 LastID nodes..towns        u32 each
//   20-23 LastID shires..nations     u16 each
//   24-29 TotDel nodes..towns        u32 each
//   30-33 TotDel shires..nations     u16 each
//   34   LevelLastSeg                56 bytes: 14 x u32
//   35   standard zone name          text
//   36   standard zone type          u8
//   37   Aggiornamento               u8
//   38   Compattato                  u8
//   39   total length, km            u32
//
// A text is a u16 byte count followed by the bytes, no terminator. The
// writer puts out tags 0 to 39 once each in ascending order; the reader
// takes them in any order, and a tag above 39 carries no value.
#include "netdb/db/db_data.h"

#include <cerrno>
#include <cstdio>

#include "netdb/db/result_codes.h"
#include "tebin/core/coding.h"
#include "tebin/core/disk_full_watch.h"
#include "tebin/core/env.h"
#include "foundation/util/text_utils.h"

namespace tebin {

namespace {

constexpr uint16_t kLastTag = 39;

void PutText(std::string* dst, const std::string& text) {
  // Texts longer than a u16 count cannot be stored; cut them.
  size_t n = text.size() > 0xFFFF ? 0xFFFF : text.size();
  PutFixed16(dst, static_cast<uint16_t>(n));
  dst->append(text, 0, n);
}

bool ReadText(ByteReader* in, std::string* text) {
  uint16_t n = 0;
  return in->ReadU16(&n) && in->ReadBytes(n, text);
}

int FileErrorFromErrno() { return IsDiskFullError(errno) ? DBERR_FULL_DISK : DBERR_WRITE; }

}  // namespace

std::string EncodeDBData(const DBData& h) {
  std::string out;
  PutFixed8(&out, h.MinorVersion);
  PutFixed8(&out, h.MajorVersion);
  for (uint16_t tag = 0; tag <= kLastTag; ++tag) {
    PutFixed16(&out, tag);
    switch (tag) {
      case 0: PutFixed16(&out, h.ID); break;
      case 1: PutText(&out, h.Nome); break;
      case 2: PutText(&out, h.Commento); break;
      case 3: PutFixed8(&out, h.Mese); break;
      case 4: PutFixed8(&out, h.Anno); break;
      case 5: PutFixed8(&out, h.Scala); break;
      case 6: PutFixed8(&out, h.Eseguibile); break;
      case 7: PutInt32(&out, h.X1); break;
      case 8: PutInt32(&out, h.Y1); break;
      case 9: PutInt32(&out, h.X2); break;
      case 10: PutInt32(&out, h.Y2); break;
      case 11: PutFixed32(&out, h.Larghezza); break;
      case 12: PutFixed32(&out, h.Altezza); break;
      case 13: PutFixed16(&out, h.TimeMul); break;
      case 34:
        for (uint32_t v : h.LevelLastSeg) PutFixed32(&out, v);
        break;
      case 35: PutText(&out, h.StandardZoneName); break;
      case 36: PutFixed8(&out, h.StandardZoneType); break;
      case 37: PutFixed8(&out, h.Aggiornamento); break;
      case 38: PutFixed8(&out, h.Compattato); break;
      case 39: PutFixed32(&out, h.TotalLength); break;
      default: {
        // 14..33: LastID then TotDel of the ten kinds.
        bool last = tag < 24;
        int kind = last ? tag - 14 : tag - 24;
        uint32_t v = last ? h.LastID[kind] : h.TotDel[kind];
        if (IsWordKind(kind)) {
          PutFixed16(&out, static_cast<uint16_t>(v));
        } else {
          PutFixed32(&out, v);
        }
        break;
      }
    }
  }
  return out;
}

int DecodeDBData(std::string_view bytes, DBData* h) {
  *h = DBData{};
  ByteReader in(bytes);
  if (!in.ReadU8(&h->MinorVersion) || !in.ReadU8(&h->MajorVersion)) return DBERR_READ;
  if (h->MajorVersion < kMinMajorVersion) return DBERR_OLD_VERSION;
  while (in.remaining() > 0) {
    uint16_t tag = 0;
    if (!in.ReadU16(&tag)) return DBERR_READ;
    bool ok = true;
    switch (tag) {
      case 0: ok = in.ReadU16(&h->ID); break;
      case 1: ok = ReadText(&in, &h->Nome); break;
      case 2: ok = ReadText(&in, &h->Commento); break;
      case 3: ok = in.ReadU8(&h->Mese); break;
      case 4: ok = in.ReadU8(&h->Anno); break;
      case 5: ok = in.ReadU8(&h->Scala); break;
      case 6: ok = in.ReadU8(&h->Eseguibile); break;
      case 7: ok = in.ReadI32(&h->X1); break;
      case 8: ok = in.ReadI32(&h->Y1); break;
      case 9: ok = in.ReadI32(&h->X2); break;
      case 10: ok = in.ReadI32(&h->Y2); break;
      case 11: ok = in.ReadU32(&h->Larghezza); break;
      case 12: ok = in.ReadU32(&h->Altezza); break;
      case 13: ok = in.ReadU16(&h->TimeMul); break;
      case 34:
        for (uint32_t& v : h->LevelLastSeg) ok = ok && in.ReadU32(&v);
        break;
      case 35: ok = ReadText(&in, &h->StandardZoneName); break;
      case 36: ok = in.ReadU8(&h->StandardZoneType); break;
      case 37: ok = in.ReadU8(&h->Aggiornamento); break;
      case 38: ok = in.ReadU8(&h->Compattato); break;
      case 39: ok = in.ReadU32(&h->TotalLength); break;
      default:
        if (tag >= 14 && tag <= 33) {
          bool last = tag < 24;
          int kind = last ? tag - 14 : tag - 24;
          uint32_t* v = last ? &h->LastID[kind] : &h->TotDel[kind];
          if (IsWordKind(kind)) {
            uint16_t w = 0;
            ok = in.ReadU16(&w);
            *v = w;
          } else {
            ok = in.ReadU32(v);
          }
        }
        // A tag above 39 carries no value.
        break;
    }
    if (!ok) return DBERR_READ;
  }
  return DBERR_OK;
}

int ReadDBDataFile(Env* env, const std::string& path, DBData* header) {
  if (!env->FileExists(path)) return DBERR_NOT_FOUND;
  std::string bytes;
  if (!env->ReadFileToString(path, &bytes)) return DBERR_READ;
  return DecodeDBData(bytes, header);
}

int WriteDBDataFile(Env* env, const std::string& path, const DBData& header) {
  std::string bytes = EncodeDBData(header);
  // Staged in the temporary folder, private until the rename into the main
  // one gives it the access of the file it replaces.
  errno = 0;
  if (!env->PutWorkFile(path, [&](FileHandle* file) { return file->Append(bytes.data(), bytes.size()) && file->Sync(); }))
    return FileErrorFromErrno();
  return DBERR_OK;
}

std::string DBDataText(const DBData& h) {
  std::string out;
  out += "DBData\n\n";
  out += StringPrintf("Versione:  %d.%d\n", h.MajorVersion, h.MinorVersion);
  out += "ID:  " + std::to_string(h.ID) + ", Nome:  " + h.Nome + ", Commento:  " + h.Commento + "\n";
  out += StringPrintf("Mese:  %d, Anno:  %d\n", h.Mese, h.Anno);
  out += StringPrintf("Scala:  %d, Eseguibile:  %d, TimeMul: %d\n", h.Scala, h.Eseguibile, h.TimeMul);
  out += StringPrintf("X1:  %d, Y1:  %d, X2:  %d, Y2:  %d\n", h.X1, h.Y1, h.X2, h.Y2);
  out += StringPrintf("Larghezza:  %u, Altezza:  %u\n", h.Larghezza, h.Altezza);
  static const char* const kNames[kNetKinds] = {"Nodi",   "Segmenti",     "Puntini", "Strade",
                                                "Localit\xE0", "Citt\xE0", "Province", "Regioni",
                                                "Stati",  "Nazioni"};
  for (int k = 0; k < kNetKinds; ++k) {
    out += StringPrintf("%s - LastID:  %u, TotDel:  %u\n", kNames[k], h.LastID[k], h.TotDel[k]);
  }
  out += "LevelLastSeg:  ";
  for (uint32_t v : h.LevelLastSeg) out += StringPrintf("%u,", v);
  out += "\n";
  out += "Zona Standard:  " + h.StandardZoneName + " - " + std::to_string(h.StandardZoneType) + "\n";
  out += StringPrintf("Aggiornamento:  %d, Compattato:  %d", h.Aggiornamento, h.Compattato);
  return out;
}

bool ComputeGridShape(const DBData& h, uint32_t* columns, uint32_t* rows, uint32_t* cells) {
  *columns = *rows = *cells = 0;
  if (h.Larghezza == 0 || h.Altezza == 0) return false;
  int64_t width = static_cast<int64_t>(h.X2) - h.X1;
  int64_t height = static_cast<int64_t>(h.Y1) - h.Y2;
  if (width < 0 || height < 0) return false;
  uint64_t c = (static_cast<uint64_t>(width) + h.Larghezza - 1) / h.Larghezza;
  uint64_t r = (static_cast<uint64_t>(height) + h.Altezza - 1) / h.Altezza;
  // A degenerate rectangle still has one cell.
  if (c == 0) c = 1;
  if (r == 0) r = 1;
  if (c * r > 0xFFFF) return false;
  *columns = static_cast<uint32_t>(c);
  *rows = static_cast<uint32_t>(r);
  *cells = static_cast<uint32_t>(c * r);
  return true;
}

}  // namespace tebin
