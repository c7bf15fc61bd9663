// String-table numbers of texts the windows, tools and engines once wrote in
// place in one language: questions, progress and status texts, the readers'
// and converters' messages. A list of its own beside string_ids.h, read by
// the same resource test.
#pragma once

#include "tebin/res/id_name.h"

#define TEBIN_STRING_IDS_SHOWN(X) \
  X(kStrAskSaveImage, 64600) \
  X(kStrNodesRecomputed, 64602) \
  X(kStrRecomputingCentres, 64603) \
  X(kStrNotABitmap, 64605) \
  X(kStrNotAGifImage, 64606) \
  X(kStrNotATiffImage, 64607) \
  X(kStrNotAMetafile, 64608) \
  X(kStrNotAMapTile, 64609) \
  X(kStrNotAVectorTile, 64610) \
  X(kStrNotAnImage, 64611) \
  X(kStrCuttingMap, 64615) \
  X(kStrFilesWritten, 64616) \
  X(kStrOnMap, 64617) \
  X(kStrCuttingMapsStarts, 64618) \
  X(kStrAskCreateFile, 64619) \
  X(kStrBmpFolder, 64620) \
  X(kStrPublicationFolder, 64621) \
  X(kStrTabFolder, 64622) \
  X(kStrTileFolder, 64623) \
  X(kStrClickTheoreticalPoint, 64624) \
  X(kStrClickRealPoint, 64625) \
  X(kStrAreaKeyExpected, 64630) \
  X(kStrAreaMapHeadExpected, 64631) \
  X(kStrAreaMapEntryExpected, 64632) \
  X(kStrAreaTwelveFields, 64633) \
  X(kStrAreaMapNameTooLong, 64634) \
  X(kStrAreaBadNumber, 64635) \
  X(kStrAreaImageSize, 64636) \
  X(kStrAreaScaleZero, 64637) \
  X(kStrAreaMoreMaps, 64638) \
  X(kStrAreaBadProjection, 64639) \
  X(kStrAreaSixProjections, 64640) \
  X(kStrAreaFileUnopened, 64641) \
  X(kStrCatalogsImported, 64645) \
  X(kStrConvertingCatalogs, 64646) \
  X(kStrNoOldCatalogs, 64647) \
  X(kStrOldDefinitionUnopened, 64648) \
  X(kStrOldDefinitionUnread, 64649) \
  X(kStrOldPicturesUnopened, 64650) \
  X(kStrOldPictureUncopied, 64651) \
  X(kStrOldParentMissing, 64652) \
  X(kStrOldCatalogUnopened, 64653) \
  X(kStrOldCatalogUnread, 64654) \
  X(kStrOldTownMissing, 64655) \
  X(kStrNoMemoryForCatalog, 64656) \
  X(kStrNoMemoryForElement, 64657) \
  X(kStrOldDescriptionUnsaved, 64658) \
  X(kStrTooManyFields, 64660) \
  X(kStrAddressNotFoundAsk, 64661) \
  X(kStrNotAStop, 64662) \
  X(kStrAskStartClient, 64663) \
  X(kStrLoadingSelected, 64664) \
  X(kStrElementNotAppended, 64665) \
  X(kStrActivatingPicture, 64666) \
  X(kStrMapUndefined, 64667) \
  X(kStrDbInUse, 64670) \
  X(kStrDbBadUpZone, 64671) \
  X(kStrDbBadRect, 64672) \
  X(kStrDbBadTownLevel, 64673) \
  X(kStrDbBadStreetType, 64674) \
  X(kStrDbBadSign, 64675) \
  X(kStrDbBadSegmentId, 64676) \
  X(kStrDbBadNodeId, 64677) \
  X(kStrDbBadPointId, 64678) \
  X(kStrDbBadStreetId, 64679) \
  X(kStrDbBadCapacity, 64680) \
  X(kStrDbBadWay, 64681) \
  X(kStrDbBadLevel, 64682) \
  X(kStrDbBadCivic, 64683) \
  X(kStrDbBadPriority, 64684) \
  X(kStrDbBadPopulation, 64685) \
  X(kStrSegmentNotChanged, 64690) \
  X(kStrPageFooter, 64691) \
  X(kStrMaxZoomIn, 64692) \
  X(kStrMaxZoomOut, 64693) \
  X(kStrBitmapCreateFailed, 64694) \
  X(kStrPrintPageTitle, 64695) \
  X(kStrPrintScale, 64696) \
  X(kStrCornerNorthWest, 64697) \
  X(kStrCornerNorthEast, 64698) \
  X(kStrCornerSouthWest, 64699) \
  X(kStrCornerSouthEast, 64700) \
  X(kStrNoJourneys, 64702) \
  X(kStrJourneysOldVersion, 64703) \
  X(kStrInvalidSetting, 64704) \
  X(kStrMemorySituation, 64705) \
  X(kStrComputingNodePriorities, 64707) \
  X(kStrIndexingNodes, 64708) \
  X(kStrGeneralIndex, 64709) \
  X(kStrSegmentsExamined, 64710) \
  X(kStrNodesExamined, 64711) \
  X(kStrSetMapCountMissing, 64715) \
  X(kStrAreaNameTooLong, 64716) \
  X(kStrTooManyAreaFiles, 64717) \
  X(kStrTooManyMaps, 64718) \
  X(kStrMapOutOfBounds, 64719) \
  X(kStrTooManyScales, 64720) \
  X(kStrNetworkKept, 64746) \
  X(kStrErrorCode, 64747) \
  X(kStrStreetNotRewritten, 64748) \
  X(kStrStreetsRenamed, 64749) \
  X(kStrPlanarNodesRemoved, 64750) \
  X(kStrStreetsMerged, 64751) \
  X(kStrStillInUse, 64752) \
  X(kStrNoRouteSearch, 64754) \
  X(kStrRectsRecomputed, 64755) \
  X(kStrDeleteBelowLevel, 64756) \
  X(kStrSegmentsDeleted, 64757) \
  X(kStrTotalLength, 64758) \
  X(kStrTownsChanged, 64759) \
  X(kStrNoTrafficSituations, 64760) \
  X(kStrTrafficNotLocated, 64761) \
  X(kStrSituationsWritten, 64762) \
  X(kStrGeneralIndexBuilt, 64763) \
  X(kStrBoroughsExamined, 64764) \
  X(kStrGoToSegmentId, 64765) \
  X(kStrNoSuchSegment, 64766) \
  X(kStrSegmentNumber, 64767) \
  X(kStrTownBorderPoint, 64768) \
  X(kStrNoSuchTown, 64769) \
  X(kStrNoSuchBorderPoint, 64770) \
  X(kStrTownNotRewritten, 64771) \
  X(kStrNoToolFolder, 64772) \
  X(kStrWideStreets, 64773) \
  X(kStrToolFolder, 64774) \
  X(kStrNoNetworkOpen, 64775) \
  X(kStrGridCannotChangeShort, 64776) \
  X(kStrCannotCreateFile, 64780) \
  X(kStrLevelCount, 64781) \
  X(kStrPassRectangles, 64782) \
  X(kStrPassLocalityCentres, 64783) \
  X(kStrPassTownCentres, 64784) \
  X(kStrPassProvinceCentres, 64785) \
  X(kStrPassRegionCentres, 64786) \
  X(kStrPassStateCentres, 64787) \
  X(kStrPassNationCentres, 64788) \
  X(kStrPassTownBorders, 64789) \
  X(kStrMilliseconds, 64790) \
  X(kStrNoConjunctionsFile, 64791) \
  X(kStrNoProperNamesFile, 64792) \
  X(kStrNoOtherNamesFile, 64793) \
  X(kStrReadErrorShort, 64794) \
  X(kStrCellCountDiffers, 64795) \
  X(kStrRecordNameMissing, 64796) \
  X(kStrBadRowLine, 64797) \
  X(kStrNoCells, 64798) \
  X(kStrQuoteNotClosed, 64799)

namespace tebin::res {

TEBIN_STRING_IDS_SHOWN(TEBIN_RES_DEFINE_ID)

inline constexpr IdName kShownStringIds[] = {TEBIN_STRING_IDS_SHOWN(TEBIN_RES_ID_NAME)};

}  // namespace tebin::res
