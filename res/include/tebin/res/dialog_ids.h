// Dialog templates of res/dialogs, by number.
#pragma once

#include "tebin/res/id_name.h"

#define TEBIN_DIALOG_IDS(X) \
  X(kDlgCutBitmaps, 103) \
  X(kDlgPosition, 104) \
  X(kDlgZoom, 105) \
  X(kDlgPoint, 118) \
  X(kDlgScreenCapture, 126) \
  X(kDlgBusy, 127) \
  X(kDlgPrintParams, 130) \
  X(kDlgAbout, 139) \
  X(kDlgLineStyle, 140) \
  X(kDlgRoadStyle, 141) \
  X(kDlgConfig, 144) \
  X(kDlgPalette, 146) \
  X(kDlgColorEdit, 147) \
  X(kDlgGpsOptions, 162) \
  X(kDlgStarStyle, 164) \
  X(kDlgTutorial, 165) \
  X(kDlgCollaboration, 167) \
  X(kDlgTrack, 168) \
  X(kDlgAuthors, 170) \
  X(kDlgDemoDriver, 179) \
  X(kDlgPen, 188) \
  X(kDlgYesNoAll, 190) \
  X(kDlgColorSubst, 191) \
  X(kDlgMapText, 192) \
  X(kDlgLink, 195) \
  X(kDlgPromotion, 197) \
  X(kDlgPromotionDetails, 198) \
  X(kDlgStartTips, 201) \
  X(kDlgFieldGlass, 204) \
  X(kDlgCompensation, 207) \
  X(kDlgLateralBar, 211) \
  X(kDlgFleetBarTop, 244) \
  X(kDlgFleetBarSide, 245) \
  X(kDlgFleetElement, 257) \
  X(kDlgExportArea, 267) \
  X(kDlgMaintenanceOperations, 2002) \
  X(kDlgMaintenanceValues, 2003) \
  X(kDlgMaintenanceDbInfo, 2005) \
  X(kDlgSegmentViewNames, 2007) \
  X(kDlgSegmentViewData, 2008) \
  X(kDlgSegmentViewTimes, 2009) \
  X(kDlgRouteStops, 2013) \
  X(kDlgJourneyList, 2016) \
  X(kDlgSegmentSelect, 2018) \
  X(kDlgSegmentViewTurnTimes, 2019) \
  X(kDlgCatalogDef, 2020) \
  X(kDlgElementSelect, 2021) \
  X(kDlgTownRecord, 2023) \
  X(kDlgSegmentData, 2026) \
  X(kDlgReportOptions, 2028) \
  X(kDlgSegmentEditTimes, 2029) \
  X(kDlgZoneBrowserLocalities, 2030) \
  X(kDlgZoneBrowserTowns, 2031) \
  X(kDlgZoneBrowserStreets, 2032) \
  X(kDlgCatalogChooser, 2033) \
  X(kDlgGoTo, 2035) \
  X(kDlgAddressChoice, 2037) \
  X(kDlgSegmentEditData, 2038) \
  X(kDlgSegmentEditOptions, 2041) \
  X(kDlgCatalogTreeBar, 2042) \
  X(kDlgSegmentEditNames, 2043) \
  X(kDlgSelectionArchive, 2046) \
  X(kDlgElementPlace, 2047) \
  X(kDlgInput, 2048) \
  X(kDlgElementInfo, 2049) \
  X(kDlgElementIcon, 2050) \
  X(kDlgElementNotes, 2051) \
  X(kDlgElementPicture, 2052) \
  X(kDlgCatalogBrowser, 2054) \
  X(kDlgRouteParams, 2055) \
  X(kDlgRouteDeparture, 2056) \
  X(kDlgRouteCoefficients, 2057) \
  X(kDlgRouteStandard, 2058) \
  X(kDlgRouteSpeedup, 2059) \
  X(kDlgNetworkInfo, 2060) \
  X(kDlgRouteVehicles, 2062) \
  X(kDlgLegend, 2063) \
  X(kDlgTextFormat, 2064) \
  X(kDlgVehicleSpeed, 2066) \
  X(kDlgNetOptions, 2067) \
  X(kDlgRouteStats, 2068) \
  X(kDlgDdeOptions, 2069) \
  X(kDlgCatalogBar, 2070) \
  X(kDlgAutoStart, 2073) \
  X(kDlgZoneList, 2074) \
  X(kDlgZoneStats, 2075) \
  X(kDlgCatalogExport, 2079) \
  X(kDlgTextImport, 2080) \
  X(kDlgCatalogImport, 2082) \
  X(kDlgColumns, 2083) \
  X(kDlgLocalityRecord, 2085) \
  X(kDlgStreetRecord, 2086) \
  X(kDlgProvinceRecord, 2087) \
  X(kDlgRegionRecord, 2088) \
  X(kDlgStateRecord, 2089) \
  X(kDlgNationRecord, 2090) \
  X(kDlgSegmentEditTurnTimes, 2092) \
  X(kDlgElement, 2093) \
  X(kDlgSegmentViewOptions, 2094) \
  X(kDlgZoneBrowserProvinces, 2095) \
  X(kDlgZoneBrowserRegions, 2096) \
  X(kDlgZoneBrowserStates, 2097) \
  X(kDlgZoneBrowserNations, 2098) \
  X(kDlgReachabilityZones, 2099) \
  X(kDlgFillStyle, 2118) \
  X(kDlgNetCheck, 2119) \
  X(kDlgSegmentViewNodes, 2120) \
  X(kDlgTrafficInfo, 2124) \
  X(kDlgTrafficProperties, 2132) \
  X(kDlgTrafficDisplayOptions, 2133) \
  X(kDlgTrafficTimerOptions, 2134) \
  X(kDlgObjectChoice, 2135) \
  X(kDlgPolygonData, 2147) \
  X(kDlgGisAnalysis, 2148) \
  X(kDlgGisOptions, 2155) \
  X(kDlgGisProgressive, 2156) \
  X(kDlgGisDots, 2157) \
  X(kDlgGisCircles, 2158) \
  X(kDlgGisDisplay, 2159) \
  X(kDlgGisAttributes, 2160) \
  X(kDlgGisImport, 2161) \
  X(kDlgGisMisc, 2162) \
  X(kDlgPolygonValues, 2163) \
  X(kDlgPolygonLook, 2164)

namespace tebin::res {

TEBIN_DIALOG_IDS(TEBIN_RES_DEFINE_ID)

inline constexpr IdName kDialogIds[] = {TEBIN_DIALOG_IDS(TEBIN_RES_ID_NAME)};

}  // namespace tebin::res
