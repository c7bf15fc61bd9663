// "dispparm.dat": 648 bytes, little-endian, no header.
//
//   offset  size  contents
//        0    48  six doubles: zoom column limits 1 to 6
//       48     8  double: nodes threshold
//       56     8  double: arrows threshold
//       64     8  double: signs threshold
//       72   576  16 rows x 6 columns of cells, row 0 first:
//                 u32 colour (0x00BBGGRR), i16 width; 4 + 2 = 6 bytes each,
//                 no padding (cell r, c at 72 + 36 r + 6 c)
//
// The reader decodes what Encode writes.
#include "view/styles/road_style_table.h"

#include <cstdio>

#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"
#include "foundation/util/text_utils.h"

namespace tebin {

namespace {

constexpr uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

// Default pen per row, alike in all six columns.
constexpr RoadStyleCell kDefaultRows[RoadStyleTable::kRows] = {
    {Rgb(0, 0, 255), 1},     {Rgb(190, 190, 0), 1}, {Rgb(0, 0, 255), 1},   {Rgb(0, 0, 255), 2},
    {Rgb(190, 190, 0), 2},   {Rgb(190, 190, 0), 3}, {Rgb(190, 190, 0), 4}, {Rgb(255, 0, 0), 2},
    {Rgb(255, 0, 0), 3},     {Rgb(255, 0, 0), 4},   {Rgb(0, 0, 0), 4},     {Rgb(0, 0, 0), 6},
    {Rgb(0, 0, 0), 4},       {Rgb(0, 0, 0), 6},     {Rgb(0, 200, 0), 5},   {Rgb(0, 200, 0), 5},
};

}  // namespace

RoadStyleTable::RoadStyleTable()
    : limits_{16000, 32000, 128000, 250000, 500000, 1000000}, nodes_(128000), arrows_(128000), signs_(128000) {
  for (int r = 0; r < kRows; ++r) cells_[r].fill(kDefaultRows[r]);
}

int RoadStyleTable::ScaleClass(double zoom) const {
  for (int k = 0; k < kColumns - 1; ++k) {
    if (zoom <= limits_[k]) return k;
  }
  return kColumns - 1;
}

int RoadStyleTable::LevelCut(int scale_class) const {
  for (int a = 12; a >= 1; --a) {
    if (cells_[a - 1][scale_class].width < 0) return a;
  }
  return 0;
}

std::string RoadStyleTable::Encode() const {
  std::string out;
  out.reserve(kFileSize);
  for (double limit : limits_) PutDouble(&out, limit);
  PutDouble(&out, nodes_);
  PutDouble(&out, arrows_);
  PutDouble(&out, signs_);
  for (const auto& row : cells_) {
    for (const RoadStyleCell& c : row) {
      PutFixed32(&out, c.color);
      PutInt16(&out, c.width);
    }
  }
  return out;
}

void RoadStyleTable::Decode(std::string_view bytes) {
  ByteReader in(bytes);
  for (double& limit : limits_) {
    double v;
    if (!in.ReadDouble(&v)) return;
    limit = v;
  }
  for (double* threshold : {&nodes_, &arrows_, &signs_}) {
    double v;
    if (!in.ReadDouble(&v)) return;
    *threshold = v;
  }
  for (auto& row : cells_) {
    for (RoadStyleCell& c : row) {
      if (in.remaining() < kCellSize) return;
      in.ReadU32(&c.color);
      in.ReadI16(&c.width);
    }
  }
}

bool RoadStyleTable::Load(const std::string& folder, Env* env) {
  if (env == nullptr) env = Env::Default();
  std::string bytes;
  if (!env->ReadFileToString(ResolvePath(JoinPath(folder, kFileName), env), &bytes)) return false;
  Decode(bytes);
  return true;
}

bool RoadStyleTable::Save(const std::string& folder, Env* env) const {
  if (env == nullptr) env = Env::Default();
  return env->ReplaceFileContents(ResolvePath(JoinPath(folder, kFileName), env), Encode());
}

const double* RoadStyleTable::zoom_slot(int index) const {
  switch (index) {
    case 0: return &signs_;
    case 1: return &arrows_;
    case 2: return &nodes_;
    default: return &limits_[index - 3];
  }
}

double RoadStyleTable::zoom_value(int index) const { return *zoom_slot(index); }

std::string RoadStyleTable::ZoomText(int index) const {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", zoom_value(index));
  return text;
}

void RoadStyleTable::SetZoomText(int index, std::string_view text) {
  std::string plain(text);
  RemoveDots(&plain);
  double v;
  if (std::sscanf(plain.c_str(), "%lf", &v) == 1) *const_cast<double*>(zoom_slot(index)) = v;
}

}  // namespace tebin
