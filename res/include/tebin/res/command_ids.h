// Command ids of the menus, tool bars and accelerators of res/; the window
// layer's standard commands (57600 up) among them.
#pragma once

#include "tebin/res/id_name.h"

#define TEBIN_COMMAND_IDS(X) \
  X(kCmdTrace, 32771) \
  X(kCmdPause, 32772) \
  X(kCmdViewCursor, 32773) \
  X(kCmdZoomDialog, 32774) \
  X(kCmdContinue, 32775) \
  X(kCmdPlay, 32776) \
  X(kCmdCatalogEnd, 32777) \
  X(kCmdToolFleet, 32780) \
  X(kCmdHyperLinkView, 32782) \
  X(kCmdHyperLinkAdd, 32783) \
  X(kCmdViewNetwork, 32784) \
  X(kCmdNetworkAddSegment, 32785) \
  X(kCmdNetworkDeleteSegment, 32786) \
  X(kCmdNetworkMoveNode, 32787) \
  X(kCmdNetworkModifySegment, 32788) \
  X(kCmdHyperLinkDelete, 32789) \
  X(kCmdNetworkMultiple, 32790) \
  X(kCmdHyperLinkMove, 32791) \
  X(kCmdRouteStart, 32792) \
  X(kCmdRouteEnd, 32793) \
  X(kCmdRouteVia, 32794) \
  X(kCmdFindRoute, 32795) \
  X(kCmdAnalyse, 32796) \
  X(kCmdRouteParams, 32797) \
  X(kCmdGoto, 32798) \
  X(kCmdNetworkUpdate, 32799) \
  X(kCmdAuthors, 32801) \
  X(kCmdNetworkSave, 32802) \
  X(kCmdDemoProgram, 32803) \
  X(kCmdInfoProvinces, 32804) \
  X(kCmdNewRoute, 32805) \
  X(kCmdOpenJourney, 32806) \
  X(kCmdTypeCircuit, 32807) \
  X(kCmdShowRoute, 32808) \
  X(kCmdTypePointToPoint, 32809) \
  X(kCmdModifyRoute, 32810) \
  X(kCmdLens, 32812) \
  X(kCmdRuler, 32813) \
  X(kCmdTypeOneToMany, 32814) \
  X(kCmdTypeManyToOne, 32815) \
  X(kCmdViewSigns, 32818) \
  X(kCmdCatalogOpen, 32819) \
  X(kCmdCatalogElementSelection, 32820) \
  X(kCmdInfoRegions, 32821) \
  X(kCmdInfoStates, 32822) \
  X(kCmdRedraw, 32823) \
  X(kCmdClearRoute, 32824) \
  X(kCmdInfoNations, 32826) \
  X(kCmdNetOptions, 32827) \
  X(kCmdNetworkRestore, 32828) \
  X(kCmdNetworkRecover, 32829) \
  X(kCmdScaleUp, 32830) \
  X(kCmdScaleDown, 32831) \
  X(kCmdZoomArea, 32833) \
  X(kCmdCatalogConvert, 32834) \
  X(kCmdDeleteJourneys, 32836) \
  X(kCmdNetworkColours, 32849) \
  X(kCmdPreferences, 32853) \
  X(kCmdPaletteDialog, 32859) \
  X(kCmdReceiver, 32860) \
  X(kCmdGpsMonitor, 32861) \
  X(kCmdCatalogAddElement, 32862) \
  X(kCmdCatalogDeleteElement, 32863) \
  X(kCmdCatalogMoveElement, 32864) \
  X(kCmdCatalogModifyElement, 32866) \
  X(kCmdTrail, 32867) \
  X(kCmdShowTrack, 32868) \
  X(kCmdSimulate, 32870) \
  X(kCmdNetworkReadSegment, 32871) \
  X(kCmdInfoStreets, 32876) \
  X(kCmdInfoLocalities, 32877) \
  X(kCmdInfoTowns, 32878) \
  X(kCmdSelection, 32880) \
  X(kCmdNetworkSplitSegment, 32885) \
  X(kCmdDeleteTrack, 32886) \
  X(kCmdCatalogNew, 32887) \
  X(kCmdCatalogModify, 32888) \
  X(kCmdCatalogDelete, 32889) \
  X(kCmdHelpLegend, 32891) \
  X(kCmdGpsOptions, 32897) \
  X(kCmdLoadTrack, 32906) \
  X(kCmdRecorder, 32907) \
  X(kCmdToolbarTourism, 32909) \
  X(kCmdToolbarNormal, 32911) \
  X(kCmdNodeMovingA, 32912) \
  X(kCmdToolbarNetworkEditing, 32913) \
  X(kCmdReadElement, 32915) \
  X(kCmdKeyRouteStart, 32916) \
  X(kCmdKeyRouteEnd, 32917) \
  X(kCmdToolbarCatalogs, 32918) \
  X(kCmdNodeMovingB, 32919) \
  X(kCmdHelpDatabaseInformation, 32921) \
  X(kCmdSlopeMinus6, 32924) \
  X(kCmdSlopeMinus10, 32925) \
  X(kCmdSlopeMinus15, 32926) \
  X(kCmdSlopePlus6, 32927) \
  X(kCmdSlopePlus10, 32928) \
  X(kCmdSlopePlus15, 32929) \
  X(kCmdNetworkJoinNodes, 32930) \
  X(kCmdNextSet, 32932) \
  X(kCmdViewMaps, 32933) \
  X(kCmdNetworkCheck, 32937) \
  X(kCmdNetworkCompact, 32938) \
  X(kCmdRouteImport, 32958) \
  X(kCmdCatalogImport, 32959) \
  X(kCmdItalian, 32973) \
  X(kCmdEnglish, 32974) \
  X(kCmdCatalogServerOptions, 32977) \
  X(kCmdLateralBar, 32978) \
  X(kCmdFastest, 32983) \
  X(kCmdShortest, 32984) \
  X(kCmdCheapest, 32985) \
  X(kCmdNoToll, 32992) \
  X(kCmdCatalogBar, 32993) \
  X(kCmdToolbarRoutes, 32994) \
  X(kCmdFieldGlass, 32995) \
  X(kCmdViewHouseNumbers, 32998) \
  X(kCmdAreaNew, 33000) \
  X(kCmdAreaModify, 33001) \
  X(kCmdAreaDelete, 33002) \
  X(kCmdAreaSave, 33003) \
  X(kCmdAreaOpen, 33004) \
  X(kCmdSaveJourney, 33005) \
  X(kCmdCatalogExport, 33006) \
  X(kCmdCatalogLoadIntoRoute, 33011) \
  X(kCmdCatalogRemoveSelection, 33012) \
  X(kCmdAreaView, 33013) \
  X(kCmdToolCatalogs, 33014) \
  X(kCmdTypeReachability, 33142) \
  X(kCmdMeasurer, 33146) \
  X(kCmdCatalogSave, 33163) \
  X(kCmdGeoView, 33164) \
  X(kCmdGeoOptions, 33165) \
  X(kCmdPromotion, 33166) \
  X(kCmdPolygonAddPolygon, 33167) \
  X(kCmdPolygonSelectPolygon, 33168) \
  X(kCmdTrafficView, 33169) \
  X(kCmdTrafficInformation, 33170) \
  X(kCmdTrafficOptions, 33171) \
  X(kCmdTrafficSelect, 33172) \
  X(kCmdTrafficProperties, 33173) \
  X(kCmdTrafficRelated, 33174) \
  X(kCmdGeoAnalysis, 33178) \
  X(kCmdCatalogBar2, 33179) \
  X(kCmdGeoSave, 33180) \
  X(kCmdGeoImport, 33181) \
  X(kCmdGeoNew, 33183) \
  X(kCmdGeoOpen, 33184) \
  X(kCmdGeoClose, 33185) \
  X(kCmdGeoProgressive, 33186) \
  X(kCmdGeoDots, 33187) \
  X(kCmdGeoCircles, 33188) \
  X(kCmdListColumns, 42000) \
  X(kCmdListFont, 42001) \
  X(kCmdListPrint, 42002) \
  X(kCmdListPrintPreview, 42003) \
  X(kCmdListExport, 42004) \
  X(kCmdListPrintSetup, 42005) \
  X(kCmdItineraryColumns, 42006) \
  X(kCmdItineraryStatistics, 42007) \
  X(kCmdItineraryFont, 42008) \
  X(kCmdItineraryClose, 42009) \
  X(kCmdItineraryPrint, 42010) \
  X(kCmdItineraryPreview, 42011) \
  X(kCmdItineraryExport, 42012) \
  X(kCmdItineraryMeans, 42013) \
  X(kCmdPolygonData, 42014) \
  X(kCmdPolygonDelete, 42015) \
  X(kCmdFileOpen, 57601) \
  X(kCmdFileClose, 57602) \
  X(kCmdFilePrintSetup, 57606) \
  X(kCmdFilePrint, 57607) \
  X(kCmdFilePrintPreview, 57609) \
  X(kCmdFileMruFile1, 57616) \
  X(kCmdFileMruFile2, 57617) \
  X(kCmdFileMruFile3, 57618) \
  X(kCmdFileMruFile4, 57619) \
  X(kCmdWindowNew, 57648) \
  X(kCmdWindowCascade, 57650) \
  X(kCmdWindowTileHorz, 57651) \
  X(kCmdWindowNext, 57680) \
  X(kCmdWindowPrevious, 57681) \
  X(kCmdAppAbout, 57664) \
  X(kCmdAppExit, 57665) \
  X(kCmdHelpFinder, 57667) \
  X(kCmdViewStatusBar, 59393)

// Commands that only the command tables name: a tool-bar button made in
// code, an entry of a pop-up menu built at run time, or a command no menu
// offers (the compensation tool's).
#define TEBIN_CODE_COMMAND_IDS(X) \
  X(kCmdZoneButton, 32811) \
  X(kCmdBeaconRecomputeNodes, 32979) \
  X(kCmdViewOptionButton, 33145) \
  X(kCmdPolygonMultiSelection, 42016)

namespace tebin::res {

TEBIN_COMMAND_IDS(TEBIN_RES_DEFINE_ID)
TEBIN_CODE_COMMAND_IDS(TEBIN_RES_DEFINE_ID)

inline constexpr IdName kCommandIds[] = {TEBIN_COMMAND_IDS(TEBIN_RES_ID_NAME)};
inline constexpr IdName kCodeCommandIds[] = {TEBIN_CODE_COMMAND_IDS(TEBIN_RES_ID_NAME)};

}  // namespace tebin::res
