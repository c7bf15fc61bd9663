// String-table numbers of the fleet's file errors and file filters; a list
// of its own beside string_ids.h, read by the same resource test.
#pragma once

#include "tebin/res/id_name.h"

#define TEBIN_STRING_IDS_FLEET(X) \
  X(kStrFleetFileShort, 64920) \
  X(kStrFleetFileCount, 64921) \
  X(kStrFleetFileFewer, 64922) \
  X(kStrFleetFileVehicleCut, 64923) \
  X(kStrCannotReadFile, 64924) \
  X(kStrCannotWriteFile, 64925) \
  X(kStrRecordingShort, 64926) \
  X(kStrRecordingCount, 64927) \
  X(kStrRecordingFewer, 64928) \
  X(kStrRecordingBadTime, 64929) \
  X(kStrRecordingCut, 64930) \
  X(kStrCannotLoadFleet, 64931) \
  X(kStrFleetFilter, 64932) \
  X(kStrRecordingFilter, 64933) \
  X(kStrVehiclePictureFilter, 64934) \
  X(kStrFixFileDamaged, 63957) \
  X(kStrCannotStartProgram, 63958)

namespace tebin::res {

TEBIN_STRING_IDS_FLEET(TEBIN_RES_DEFINE_ID)

inline constexpr IdName kFleetStringIds[] = {TEBIN_STRING_IDS_FLEET(TEBIN_RES_ID_NAME)};

}  // namespace tebin::res
