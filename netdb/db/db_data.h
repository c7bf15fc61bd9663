// The header of a road network (`DBData`) and its file "db.dat".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tebin {

class Env;

// The ten record kinds, in table order. The number is the table's number:
// it selects its memory budgets, its save flag bit and its header counters.
enum NetKind : int {
  kNodeKind = 0,
  kSegmentKind = 1,
  kSegPointKind = 2,
  kStreetKind = 3,
  kBoroughKind = 4,
  kTownKind = 5,
  kShireKind = 6,
  kCountyKind = 7,
  kStateKind = 8,
  kNationKind = 9,
};
constexpr int kNetKinds = 10;
// Shires, counties, states and nations have 16-bit ids.
constexpr bool IsWordKind(int kind) { return kind >= kShireKind; }
constexpr uint32_t MaxIdOfKind(int kind) { return IsWordKind(kind) ? 0xFFFFu : 0xFFFFFFFFu; }

struct DBData {
  uint8_t MinorVersion = 0;
  uint8_t MajorVersion = 0;
  uint16_t ID = 0;
  std::string Nome;
  std::string Commento;
  uint8_t Mese = 0;
  uint8_t Anno = 0;
  uint8_t Scala = 0;  // 0 urban, 1 extra-urban, 2 international
  uint8_t Eseguibile = 0;
  int32_t X1 = 0;  // west
  int32_t Y1 = 0;  // north
  int32_t X2 = 0;  // east
  int32_t Y2 = 0;  // south
  uint32_t Larghezza = 0;  // grid cell width
  uint32_t Altezza = 0;    // grid cell height
  uint16_t TimeMul = 0;
  // Indexed by NetKind; the four upper zone kinds hold 16-bit values.
  uint32_t LastID[kNetKinds] = {};
  uint32_t TotDel[kNetKinds] = {};
  uint32_t LevelLastSeg[14] = {};
  std::string StandardZoneName;
  uint8_t StandardZoneType = 0;
  uint8_t Aggiornamento = 0;
  uint8_t Compattato = 0;
  uint32_t TotalLength = 0;  // km of road, set by the total-length tool (tag 39)

  friend bool operator==(const DBData&, const DBData&) = default;
};

constexpr uint8_t kMinMajorVersion = 3;

// Encodes the header in the layout of "db.dat" (tags 0 to 39 in order).
std::string EncodeDBData(const DBData& header);
// Decodes "db.dat" bytes. Result 0, DBERR_OLD_VERSION or DBERR_READ (a value
// cut short, a text longer than the file). `*header` is cleared first.
int DecodeDBData(std::string_view bytes, DBData* header);

// File forms: read gives 0, DBERR_NOT_FOUND, DBERR_READ or DBERR_OLD_VERSION;
// write gives 0, DBERR_WRITE or DBERR_FULL_DISK.
int ReadDBDataFile(Env* env, const std::string& path, DBData* header);
int WriteDBDataFile(Env* env, const std::string& path, const DBData& header);

// The header as the trace text shown at open.
std::string DBDataText(const DBData& header);

// The cell columns, rows and count of the node grid of a header, or false
// when the header cannot make a grid (zero cell size, an inverted
// rectangle, or more than 65535 cells).
bool ComputeGridShape(const DBData& header, uint32_t* columns, uint32_t* rows, uint32_t* cells);

}  // namespace tebin
