// Menus, tool-bar sets and accelerator tables of res/, by number.
#pragma once

#include "tebin/res/id_name.h"

#define TEBIN_MENU_IDS(X) \
  X(kMenuNoMapSet, 128) \
  X(kMenuMapSet, 129) \
  X(kMenuGps, 140) \
  X(kMenuItinerary, 2024) \
  X(kMenuPolygon, 2123) \
  X(kMenuTraffic, 199)

#define TEBIN_TOOLBAR_IDS(X) \
  X(kToolbarNormal, 124) \
  X(kToolbarTourism, 175) \
  X(kToolbarCatalogs, 862) \
  X(kToolbarRoutes, 863) \
  X(kToolbarNetworkEditing, 865)

#define TEBIN_ACCELERATOR_IDS(X) \
  X(kAccelMainFrame, 128)

namespace tebin::res {

TEBIN_MENU_IDS(TEBIN_RES_DEFINE_ID)
TEBIN_ACCELERATOR_IDS(TEBIN_RES_DEFINE_ID)
TEBIN_TOOLBAR_IDS(TEBIN_RES_DEFINE_ID)

inline constexpr IdName kMenuIds[] = {TEBIN_MENU_IDS(TEBIN_RES_ID_NAME)};
inline constexpr IdName kToolbarIds[] = {TEBIN_TOOLBAR_IDS(TEBIN_RES_ID_NAME)};
inline constexpr IdName kAcceleratorIds[] = {TEBIN_ACCELERATOR_IDS(TEBIN_RES_ID_NAME)};

}  // namespace tebin::res
