/*
 * Shows the data of one picked segment, read-only, in a tool window with six property pages.
 * CShowSegFrame owns the sheet, and the sheet owns the pages and the single SegmentInfo copy that
 * they read through their owner pointer. ShowSegment replaces that copy and then refreshes the
 * pages already built; the others fill themselves when they are first built. The frame is hidden
 * rather than destroyed on closing, and put_away_ separates a viewer hidden along with its owner
 * from one the user closed.
 */
#include "netedit/ui/segment_viewer.h"

#include <algorithm>
#include <cstring>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QVBoxLayout>

#include "netdb/db/net_db.h"
#include "foundation/geo/angle_text.h"
#include "netdb/naming/element_names.h"
#include "netedit/ui/segment_editor_pages.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/qt_text.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {

// The 35 value controls of the time table, row by row.
constexpr int kTimeIds[kTimeRows][kTimeColumns] = {
    {res::kCtlSegmentViewTimesMondayBand1, res::kCtlSegmentViewTimesMondayBand2, res::kCtlSegmentViewTimesMondayBand3,
     res::kCtlSegmentViewTimesMondayBand4, res::kCtlSegmentViewTimesMondayBand5},
    {res::kCtlSegmentViewTimesTuesdayBand1, res::kCtlSegmentViewTimesTuesdayBand2,
     res::kCtlSegmentViewTimesTuesdayBand3, res::kCtlSegmentViewTimesTuesdayBand4,
     res::kCtlSegmentViewTimesTuesdayBand5},
    {res::kCtlSegmentViewTimesWednesdayBand1, res::kCtlSegmentViewTimesWednesdayBand2,
     res::kCtlSegmentViewTimesWednesdayBand3, res::kCtlSegmentViewTimesWednesdayBand4,
     res::kCtlSegmentViewTimesWednesdayBand5},
    {res::kCtlSegmentViewTimesThursdayBand1, res::kCtlSegmentViewTimesThursdayBand2,
     res::kCtlSegmentViewTimesThursdayBand3, res::kCtlSegmentViewTimesThursdayBand4,
     res::kCtlSegmentViewTimesThursdayBand5},
    {res::kCtlSegmentViewTimesFridayBand1, res::kCtlSegmentViewTimesFridayBand2, res::kCtlSegmentViewTimesFridayBand3,
     res::kCtlSegmentViewTimesFridayBand4, res::kCtlSegmentViewTimesFridayBand5},
    {res::kCtlSegmentViewTimesSaturdayBand1, res::kCtlSegmentViewTimesSaturdayBand2,
     res::kCtlSegmentViewTimesSaturdayBand3, res::kCtlSegmentViewTimesSaturdayBand4,
     res::kCtlSegmentViewTimesSaturdayBand5},
    {res::kCtlSegmentViewTimesSundayBand1, res::kCtlSegmentViewTimesSundayBand2, res::kCtlSegmentViewTimesSundayBand3,
     res::kCtlSegmentViewTimesSundayBand4, res::kCtlSegmentViewTimesSundayBand5}};
// In the same day order as the rows of kTimeIds, since the times page uses one row number for
// both.
constexpr int kRowLabelIds[kTimeRows] = {
    res::kCtlSegmentViewTimesMondayLabel, res::kCtlSegmentViewTimesTuesdayLabel,
    res::kCtlSegmentViewTimesWednesdayLabel, res::kCtlSegmentViewTimesThursdayLabel,
    res::kCtlSegmentViewTimesFridayLabel, res::kCtlSegmentViewTimesSaturdayLabel, res::kCtlSegmentViewTimesSundayLabel};
constexpr int kColumnHeadIds[kTimeColumns] = {
    res::kCtlSegmentViewTimesBand1Header, res::kCtlSegmentViewTimesBand2Header, res::kCtlSegmentViewTimesBand3Header,
    res::kCtlSegmentViewTimesBand4Header, res::kCtlSegmentViewTimesBand5Header};

// Text of a value of a fixed list by string id; "" outside the list.
std::string ListText(std::initializer_list<uint32_t> ids, unsigned index) {
  if (index >= ids.size()) return {};
  return LoadResString(*(ids.begin() + index));
}
// The stored number picks the text by position: 1 gives "towards end", and 3, past the end of the
// list, gives an empty text.
std::string WayText(unsigned way) { return ListText({res::kStrBothWays, res::kStrTowardsEnd, res::kStrTowardsStart},
                    way); }
std::string SignText(unsigned sign) { return ListText({res::kStrNone, res::kStrGiveWay, res::kStrStop,
                     res::kStrTrafficLights}, sign); }
std::string ClassText(unsigned c) { return ListText({res::kStrFirstVehicle, res::kStrPublicTransport, res::kStrCarVan,
                      res::kStrLorry}, c); }

}  // namespace

// ---- Pages --------------------------------------------------------------------

bool CShowSegPage::OnInitDialog() {
  PropertyPage::OnInitDialog();
  Refresh();  // a page first shown after a pick fills itself now
  return true;
}

// Read from the sheet at each call, so a page holds no segment data of its own that could go stale
// after a new pick.
const SegmentInfo& CShowSegPage::info() const { return owner_->info; }
CNetDB* CShowSegPage::net() const { return owner_->net(); }
ElementNames* CShowSegPage::names() const { return owner_->names(); }

// Sets all six labels on each call, so no name of the previous pick remains. An id of 0 means no
// zone at that level and gives an empty text, as does a missing name source.
void CShowSegPage::ShowZoneNames(uint32_t borough, uint32_t town, uint16_t shire, uint16_t county, uint16_t state,
                                 uint16_t nation) {
  ElementNames* n = names();
  auto zone = [n](uint32_t id, uint32_t type) {
    return n && id != 0 ? n->GetZoneName(MakeZoneRef(id, type), false) : std::string();
  };
  SetItemText(res::kCtlSegmentViewNamesLocalityLabel, zone(borough, ZONE_BOROUGH));
  SetItemText(res::kCtlSegmentViewNamesTownLabel, zone(town, ZONE_TOWN));
  SetItemText(res::kCtlSegmentViewNamesProvinceLabel, zone(shire, ZONE_SHIRE));
  SetItemText(res::kCtlRegionLabel, zone(county, ZONE_COUNTY));
  SetItemText(res::kCtlStateLabel, zone(state, ZONE_STATE));
  SetItemText(res::kCtlSegmentViewNamesNationLabel, zone(nation, ZONE_NATION));
}

// The zone ids come ready in the SegmentInfo, so this page needs no lookup in the network, unlike
// the nodes page.
void CShowSegPage1::Refresh() {
  const SegmentInfo& s = info();
  SetNumber(res::kCtlSegmentViewNamesSegmentIDLabel, s.segment.id);
  SetItemText(res::kCtlSegmentViewNamesStartLongitudeLabel, FormatCoord(s.node1.longitude));
  SetItemText(res::kCtlSegmentViewNamesStartLatitudeLabel, FormatCoord(s.node1.latitude));
  SetItemText(res::kCtlSegmentViewNamesEndLongitudeLabel, FormatCoord(s.node2.longitude));
  SetItemText(res::kCtlSegmentViewNamesEndLatitudeLabel, FormatCoord(s.node2.latitude));
  SetItemText(res::kCtlSegmentViewNamesStreetLabel, names() && s.street.id != 0 ? names()->GetStreetName(s.street.id,
              true) : std::string());
  ShowZoneNames(s.borough.id, s.town.id, s.shire.id, s.county.id, s.state.id, s.nation.id);
}

// Way, capacity and level are packed together in class_byte and are taken out by the Class
// helpers; the two signs come from the SegmentInfo, not from the segment record.
void CShowSegPage2::Refresh() {
  const SegmentRecord& r = info().segment;
  SetNumber(res::kCtlEvenHouseNumbersLabel, r.even_first);
  SetNumber(res::kCtlSegmentViewDataEvenTo, r.even_last);
  SetNumber(res::kCtlOddHouseNumbersLabel, r.odd_first);
  SetNumber(res::kCtlSegmentViewDataOddTo, r.odd_last);
  SetItemText(res::kCtlDirectionLabel, WayText(ClassWay(r.class_byte)));
  SetItemText(res::kCtlStartSignLabel, SignText(info().sign1));
  SetItemText(res::kCtlSegmentViewDataNameLabel, SignText(info().sign2));
  SetItemText(res::kCtlCapacityLabel, ClassText(ClassCapacity(r.class_byte)));
  SetNumber(res::kCtlLengthMLabel, r.length);
  // The level is stored in steps of ten: 3 shows as 30.
  SetNumber(res::kCtlSegmentViewDataLevelLabel, ClassLevel(r.class_byte) * 10);
  // The byte is read as signed, so 251 shows as -5.
  SetNumber(res::kCtlSlopeLabel, static_cast<int8_t>(r.slope));
  // A zip that fills the whole field has no terminating zero, so the length is bounded by the
  // field's size.
  SetItemText(res::kCtlSegmentViewDataPostcodeLabel, std::string(r.zip, strnlen(r.zip, sizeof(r.zip))));
  SetNumber(res::kCtlPriorityLabel, r.priority);
}

void CShowSegPage3::Refresh() {
  CNetDB* db = net();
  // Without a network the full table is shown, as for scale 0, but with empty column heads.
  const bool urban = !db || db->header().Scala == 0;
  for (int row = 0; row < kTimeRows; ++row) SetItemText(kRowLabelIds[row], TimeRowLabel(urban ? 0 : 1, row));
  for (int c = 0; c < kTimeColumns; ++c) {
    SetItemText(kColumnHeadIds[c], db && (urban || c < 3) ? BandStartText(db->timing().params, c) : "");
  }
  // Networks of a wider scale keep three travel times per segment.
  for (int row = 0; row < kTimeRows; ++row) {
    for (int c = 0; c < kTimeColumns; ++c) {
      SetNumber(kTimeIds[row][c], info().segment.times[row][c]);
      // On a wider network only the first three cells of row 0 stay visible, and the other 32 are
      // hidden. The state is set for each cell on every refresh.
      ShowItem(kTimeIds[row][c], urban || (row == 0 && c < 3));
    }
  }
}

// The first five rows show times1 for the start node and times2 for the end node, index i going to
// row i + 1.
void CShowSegPage4::Refresh() {
  static constexpr int kStart[5] = {
      res::kCtlSegmentViewTurnTimesStartNodeSegment1, res::kCtlSegmentViewTurnTimesStartNodeSegment2,
      res::kCtlSegmentViewTurnTimesStartNodeSegment3, res::kCtlSegmentViewTurnTimesStartNodeSegment4,
      res::kCtlSegment5Label};
  static constexpr int kEnd[5] = {
      res::kCtlSegmentViewTurnTimesEndNodeSegment1, res::kCtlSegmentViewTurnTimesEndNodeSegment2,
      res::kCtlSegmentViewTurnTimesEndNodeSegment3, res::kCtlSegmentViewTurnTimesEndNodeSegment4,
      res::kCtlSegmentViewTurnTimesEndNodeSegment5};
  for (int i = 0; i < 5; ++i) {
    SetNumber(kStart[i], info().times1[i]);
    SetNumber(kEnd[i], info().times2[i]);
  }
  // Rows 6 and 7 have no value behind them and show a constant 0, like the greyed boxes of the
  // editor's page.
  for (int id : {res::kCtlSegmentViewTurnTimesStartNodeSegment6, res::kCtlSegmentViewTurnTimesStartNodeSegment7,
                 res::kCtlSegmentViewTurnTimesEndNodeSegment6, res::kCtlSegmentViewTurnTimesEndNodeSegment7})
    SetNumber(id, 0);
}

void CShowSegPage5::Refresh() {
  const uint8_t flags = info().segment.flags;
  // Pairs the control that shows an option with its bit in the flags byte: control 3040 reads yes
  // exactly when SEGF_TOLL is set.
  const std::pair<int, uint8_t> rows[] = {{3041, SEGF_AUTO_LENGTH}, {3045, SEGF_AUTO_TIMES}, {3039, SEGF_TUNNEL},
                                          {3040, SEGF_TOLL},        {3044, SEGF_BUILDINGS},  {3043, SEGF_MERGEABLE}};
  for (const auto& [id, bit] : rows) SetItemText(id, LoadResString((flags & bit) ? res::kStrYes : res::kStrNo));
}

CShowSegPage6::CShowSegPage6(CShowSegSheet* s) : CShowSegPage(res::kDlgSegmentViewNodes, s) {
  // Both radio buttons just refresh: the page keeps no choice of its own and reads the button
  // state each time.
  BindCommand(res::kCtlStart, [this] { Refresh(); });
  BindCommand(res::kCtlEnd, [this] { Refresh(); });
}

bool CShowSegPage6::OnInitDialog() {
  // Calls PropertyPage directly, as CShowSegPage::OnInitDialog would fill the page before a radio
  // button is checked.
  PropertyPage::OnInitDialog();
  CheckRadioButton(3865, 3866, 3865);
  Refresh();
  return true;
}

void CShowSegPage6::Refresh() {
  // Falls back to the start node unless the end button is checked. A new pick leaves the buttons
  // alone, so the page stays on the chosen end.
  const NodeRecord& node = IsButtonChecked(res::kCtlEnd) == 1 ? info().node2 : info().node1;
  SetNumber(res::kCtlSegmentViewNodesNodeIDLabel, node.id);
  std::string street;
  if (names() && node.street_id != 0) street = names()->GetStreetName(node.street_id, true);
  SetItemText(res::kCtlSegmentViewNodesStreetLabel, street);
  ZoneChain chain;
  if (node.up_zone != 0 && net()) {
    // A node stores one zone reference, with type and id packed in one value. ResolveZones is
    // asked for the chain from that zone up to the nation.
    net()->ResolveZones(static_cast<int>(ZoneRefType(node.up_zone)), ZoneRefId(node.up_zone), ZONE_NATION, &chain);
  }
  ShowZoneNames(chain.borough, chain.town, chain.shire, chain.county, chain.state, chain.nation);
}

// ---- Sheet --------------------------------------------------------------------

CShowSegSheet::CShowSegSheet(CNetDB* net, ElementNames* names, QWidget* parent)
    : PropertySheet(LoadResString(res::kStrSegmentData), parent), net_(net), names_(names) {
  // The pages get this sheet as their owner and read its info only when they refresh. Their order
  // here fixes the meaning of start_page, 0 to 5, and must match the titles below.
  owned_pages_[0] = std::make_unique<CShowSegPage1>(this);
  owned_pages_[1] = std::make_unique<CShowSegPage2>(this);
  owned_pages_[2] = std::make_unique<CShowSegPage3>(this);
  owned_pages_[3] = std::make_unique<CShowSegPage4>(this);
  owned_pages_[4] = std::make_unique<CShowSegPage5>(this);
  owned_pages_[5] = std::make_unique<CShowSegPage6>(this);
  const uint32_t titles[6] = {63374, 63373, 63375, 63376, 63377, 63349};
  for (int i = 0; i < 6; ++i) AddPage(owned_pages_[i].get(), LoadResString(titles[i]));
}

CShowSegSheet::~CShowSegSheet() = default;

bool CShowSegSheet::OnInitDialog() {
  // start_page has to be set before this runs; a number of 6 or more opens the first page.
  SetActivePage(start_page < 6 ? start_page : 0);
  PropertySheet::OnInitDialog();
  // A viewer, not an editor: no closing buttons of its own.
  ShowItem(IDOK, false);
  ShowItem(IDCANCEL, false);
  return true;
}

void CShowSegSheet::RefreshPages() {
  for (auto& page : owned_pages_) {
    // A page not yet built has no controls to fill; its OnInitDialog will read the current info
    // later.
    if (page->built()) page->Refresh();
  }
}

// ---- Frame --------------------------------------------------------------------

CShowSegFrame::CShowSegFrame(CNetDB* net, ElementNames* names, QWidget* parent, uint8_t start_page)
    : QWidget(parent, Qt::Tool), sheet_(std::make_unique<CShowSegSheet>(net, names)) {
  setWindowTitle(ToQString(LoadResString(res::kStrSegmentData)));
  // Set before CreateChild, because the sheet reads it while it initialises.
  sheet_->start_page = start_page;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  sheet_->CreateChild(this);
  layout->addWidget(sheet_.get());
}

CShowSegFrame::~CShowSegFrame() {
  // The sheet is a child window owned here, not by Qt.
  if (sheet_) sheet_->setParent(nullptr);
}

// Takes a copy, so later changes to the caller's segment do not show until the next call. A viewer
// already on screen gets new contents but is not moved.
void CShowSegFrame::ShowSegment(const SegmentInfo& picked) {
  sheet_->info = picked;
  sheet_->RefreshPages();
  // A new pick ends the put-away state: the viewer is on screen from here on, whatever its owner
  // did before.
  put_away_ = false;
  if (!isHidden()) return;
  PlaceFirstTime();
  show();
}

void CShowSegFrame::PlaceFirstTime() {
  // Placed once only, so a viewer the user has moved comes back where it was left.
  if (placed_) return;
  placed_ = true;
  // The size must be settled first, as the position below is computed from width() and height().
  adjustSize();
  // Over the map's top right corner, clear of the owner's menu and tool
  // bars, where it covers least of the map the user clicks on.
  QWidget* owner = parentWidget();
  QRect area = owner != nullptr ? QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size()) : QRect();
  const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  if (area.isEmpty()) area = available;
  // Its frame is not known before it shows: the owner's window frame stands
  // for it, so that the frame too lies on the screen.
  const QWindow* top = owner != nullptr ? owner->window()->windowHandle() : nullptr;
  const QMargins frame = top != nullptr ? top->frameMargins() : QMargins();
  const int outer_width = width() + frame.left() + frame.right();
  // With the owner's right edge at 1279, its top at 100 and an outer width of 416, this gives x =
  // 1279 - 416 - 16 = 847 and y = 132.
  QPoint at(area.right() - outer_width - 16, area.top() + 32);
  // std::clamp needs ordered bounds, so the upper one is raised to the left edge; a viewer wider
  // than the screen then starts there.
  at.setX(std::clamp(at.x(), available.left(), std::max(available.left(), available.right() + 1 - outer_width)));
  at.setY(std::clamp(at.y(), std::max(available.top(), area.top()),
                     std::max(area.top(), available.bottom() + 1 - height() - frame.top() - frame.bottom())));
  // Never over the menus: a viewer taller than the room below is cut to it.
  const int room = available.bottom() + 1 - at.y() - frame.top() - frame.bottom();
  if (height() > room) resize(width(), std::max(room, 200));
  move(at);
}

// Carries segment, position and visibility over from another viewer, which is only read and not
// hidden here.
void CShowSegFrame::TakeOver(const CShowSegFrame& old) {
  sheet_->info = old.sheet_->info;
  sheet_->RefreshPages();
  placed_ = old.placed_;
  put_away_ = old.put_away_;  // a viewer of a set behind comes back with it
  // An old viewer that was never placed has no position worth copying; this one stays unplaced and
  // is positioned by its first ShowSegment.
  if (!placed_) return;
  setGeometry(old.geometry());
  setVisible(old.isVisible());
}

// Hides before it notifies, so the callback already finds the viewer hidden. The callback is
// optional.
void CShowSegFrame::OnClose() {
  Dismiss();
  if (on_close_) on_close_();
}

// Clearing put_away_ keeps SetOwnerActive(true) from bringing a closed viewer back. Called
// directly, this hides without running on_close_.
void CShowSegFrame::Dismiss() {
  put_away_ = false;
  hide();
}

void CShowSegFrame::SetOwnerActive(bool active) {
  if (!active) {
    // The old flag is kept because a second deactivation finds the window already hidden and would
    // otherwise forget to restore it. Visible, then inactive twice, then active ends visible; a
    // viewer the user closed stays hidden.
    put_away_ = put_away_ || isVisible();
    hide();
  } else if (put_away_) {
    put_away_ = false;
    show();
  }
}

void CShowSegFrame::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the widget and its sheet alive, so the next pick can show them again.
  event->ignore();  // closing only hides the viewer
  OnClose();
}

}  // namespace tebin
