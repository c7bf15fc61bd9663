/*
 * Runs five segment pages and seven zone record pages around one working copy, info, which the
 * segment pages reach through a pointer. Opening creates the pages, loads info into their boxes
 * and sets the signs from which later turn times are rescaled. While the dialog is open, messages
 * from the pages recompute travel times, rescale turn times or refresh name lists. Confirming
 * validates the segment pages, saves them into info and may write the segment. FindCommonFields
 * sets the enable flags and has to run before opening; ApplyToSelection follows the same flags
 * afterwards.
 */
#include "netedit/ui/segment_editor.h"

#include <QComboBox>

#include "netdb/db/net_db.h"
#include "netdb/edit/topology.h"
#include "foundation/ui/shared_controls.h"
#include "netdb/measure/measures.h"
#include "netedit/ui/zone_pages.h"
#include "tebin/res/string_ids_shown.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/help.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {

int WriteEditedSegment(CNetDB& db, const SegmentInfo& info) { return ModifySegment(db, info.segment, &info); }

// The segment pages hold the address of info, so a caller can still fill it after construction;
// they read it in Load. With a null net the times page gets scale 0 and the default parameters.
CSegmentDataDlg::CSegmentDataDlg(CNetDB* net, ElementNames* names, SegmentEditorServices services, QWidget* parent)
    : Dialog(res::kDlgSegmentData, parent),
      net_(net),
      names_(names),
      services_(std::move(services)),
      toponymy_(&info, net, names),
      fields_(&info),
      times_(&info, net != nullptr ? net->header().Scala : 0,
             net != nullptr ? net->timing().params : NetParams::Defaults()),
      turns_(&info),
      options_(&info) {
  // Makes the template class "pagetab" create a CPageTabCtrl, the type tabs() casts to. With
  // another widget there, tabs() would return null and OnInitDialog would add no pages.
  RegisterControlClass("pagetab", [](const ControlTemplate&, QWidget* p) -> QWidget* { return new CPageTabCtrl(p); });
  info.segment.class_byte = MakeClassByte(3, WAY_BOTH, 4);
  BindCommand(res::kCtlConfirmAll, [this] { Confirm(kSegmentEditConfirmAll); });
  BindCommand(res::kCtlLegend, [this] {
    if (services_.show_legend) services_.show_legend();
  });
  for (int message : {kMsgToponymyChanged, kMsgLevelChanged, kMsgClassChanged, kMsgSlopeChanged})
    OnMessage(message, [this](WPARAM, LPARAM) {
      RecomputeTimes();
      return 1;
    });
  OnMessage(kMsgSignChanged, [this](WPARAM, LPARAM) {
    RescaleTurnTimes();
    return 1;
  });
  // The level travels in the message number, kRecordPageMessage plus 0 to 6, because the two
  // arguments already carry the code and the sender.
  for (int level = 0; level < 7; ++level)
    OnMessage(static_cast<int>(kRecordPageMessage) + level, [this, level](WPARAM code, LPARAM sender) {
      OnZonePageChanged(level, static_cast<int>(code), sender);
      return 1;
    });
}

CSegmentDataDlg::~CSegmentDataDlg() = default;

CZoneRecordPage* CSegmentDataDlg::zone_page(int level) const {
  return level >= 0 && level < 7 ? zone_pages_[static_cast<size_t>(level)].get() : nullptr;
}

CPageTabCtrl* CSegmentDataDlg::tabs() const { return dynamic_cast<CPageTabCtrl*>(Item(res::kCtlSegmentDataPage1)); }

bool CSegmentDataDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  CSegmentEditorPage* pages[] = {&toponymy_, &fields_, &times_, &turns_, &options_};
  static const uint32_t kTitles[] = {res::kStrToponymy, res::kStrData,    res::kStrTimes,     res::kStrTurnTimes,
                                     res::kStrPageOptions, res::kStrStreets, res::kStrLocalities, res::kStrTowns,
                                     res::kStrProvinces,   res::kStrRegions, res::kStrStates,     res::kStrNations};
  for (CSegmentEditorPage* page : pages) {
    page->CreateChild(this);
    page->set_notify(this);
  }
  // The zone record pages report their changes to this dialog, their parent.
  for (int level = 0; level < 7; ++level) {
    auto page = std::make_unique<CZoneRecordPage>(level, static_cast<NameComboHost*>(this));
    page->CreateChild(this);
    zone_pages_[static_cast<size_t>(level)] = std::move(page);
  }
  CPageTabCtrl* tab = tabs();
  if (tab != nullptr) {
    for (int i = 0; i < 5; ++i) tab->AddPage(i, LoadResString(kTitles[i]), pages[i]);
    for (int level = 0; level < 7; ++level)
      tab->AddPage(5 + level, LoadResString(kTitles[5 + level]), zone_pages_[static_cast<size_t>(level)].get());
  }
  // Load writes into controls, so it has to follow CreateChild. The toponymy page also looks up
  // its street in the list that its own OnInitDialog filled.
  for (CSegmentEditorPage* page : pages) page->Load();
  if (tab != nullptr) {
    tab->CentrePages();
    // There are twelve tabs, 0 to 11; a larger remembered index opens the first one.
    tab->SetCurPage(tab_index < 12 ? tab_index : 0);
    tab->ShowCurrentPage();
  }
  ShowItem(res::kCtlConfirmAll, show_confirm_all != 0);
  // Comes after Load, because RescaleTurnTimes reads the sign and turn time boxes. The add tool
  // starts from signs 0 and 0, so signs already in info count as a change; otherwise the loaded
  // signs are the starting point.
  if (services_.add_tool) {
    previous_sign1 = 0;
    previous_sign2 = 0;
    RescaleTurnTimes();
  } else {
    previous_sign1 = static_cast<int>(info.sign1);
    previous_sign2 = static_cast<int>(info.sign2);
  }
  return true;
}

void CSegmentDataDlg::OnPaint(QPainter&) { SetHelpContext(401); }

void CSegmentDataDlg::OnZonePageChanged(int level, int code, LPARAM sender) {
  CZoneRecordPage* page = zone_page(level);
  // The sender is compared as a ZoneRecordPageLink address, which may differ from the
  // CZoneRecordPage address of the same object; dropping the inner cast could make genuine
  // messages fail the test.
  if (page == nullptr || sender != reinterpret_cast<LPARAM>(static_cast<ZoneRecordPageLink*>(page))) return;
  if (code < 0 || code > 2) return;  // 3: an element was only shown
  // Streets have their own box. Another level matters only while its names are listed; for a type
  // not on show, the list is rebuilt when the user selects that type.
  if (level == 0) {
    toponymy_.RefreshStreets();
  } else if (toponymy_.ZoneType() == level) {
    toponymy_.RefreshZones();
  }
}

void CSegmentDataDlg::Confirm(int result) {
  CSegmentEditorPage* pages[] = {&toponymy_, &fields_, &times_, &turns_, &options_};
  // Every page is validated before the first one is saved, so a refusal on the last page leaves
  // info untouched and the dialog open.
  for (CSegmentEditorPage* page : pages)
    if (!page->Validate()) return;
  // Stored into a copy first: a refused write leaves the working copy as it was.
  SegmentInfo before = info;
  for (CSegmentEditorPage* page : pages) page->Save();
  if (services_.write) {
    const int code = services_.write(info);
    if (code != 0) {
      info = before;
      ShowMessageBox(FormatMessageArgs(LoadResString(res::kStrSegmentNotChanged),
                                       {std::to_string(code)}),
                     MB_OK | MB_ICONSTOP);
      return;
    }
  }
  // max turns a current index of -1 into 0; stored directly in the uint8_t it would become 255.
  if (CPageTabCtrl* tab = tabs()) tab_index = static_cast<uint8_t>(std::max(0, tab->current()));
  EndDialog(result);
}

// Feeds ComputeLegTimes from the boxes as they stand, before anything is saved, and falls back to
// info where a box is disabled or has no selection. The result goes only to the times page's
// boxes; info.segment.times waits for Save.
void CSegmentDataDlg::RecomputeTimes() {
  if (net_ == nullptr) return;
  bool ok = false;
  int64_t slope = fields_.ItemInt(res::kCtlSegmentEditDataSlopeEdit, &ok);
  // The record keeps the slope as a byte, so the cast restores the sign: 251 is read as -5.
  // Half-typed text such as "-", or a value beyond 90 degrees either way, counts as 0.
  if (!fields_.slope_enabled) slope = static_cast<int8_t>(info.segment.slope);
  else if (!ok || slope < -90 || slope > 90) slope = 0;
  // Without a level selected (a disabled box) the working copy's level counts.
  int level = -1;
  if (auto* box = fields_.ItemAs<QComboBox>(res::kCtlLevelBox)) level = box->currentIndex();
  if (level < 0 || level >= kRoadLevels) level = ClassLevel(info.segment.class_byte) % kRoadLevels;
  const int type = toponymy_.ZoneType();
  // The type box's index is the zone type itself. It is -1 while the zone group is disabled, and
  // then the stored zone reference decides.
  const bool in_town = type < 0 ? ZoneRefType(info.segment.up_zone) == ZONE_TOWN : type == static_cast<int>(ZONE_TOWN);
  const uint32_t length = fields_.length_enabled
                              ? GetItemULong(fields_, res::kCtlSegmentEditDataLengthMetresEdit)
                              : info.segment.length;
  LegTimes out;
  ComputeLegTimes(*net_, info.node1.longitude, info.node1.latitude, info.node2.longitude, info.node2.latitude, level,
                  &out, static_cast<uint8_t>(static_cast<int8_t>(slope)), in_town, length);
  times_.ShowTimes(out.cell);
}

// Rescales what the boxes show, user edits included, from the previous pair of signs to the
// selected pair. Changing the start sign from 0 to 2 and then to 1 passes old 0, new 2 and
// afterwards old 2, new 1. A box without a selection counts as sign 0.
void CSegmentDataDlg::RescaleTurnTimes() {
  int new1 = 0, new2 = 0;
  if (auto* box = fields_.ItemAs<QComboBox>(res::kCtlSegmentEditDataStartSignBox)) new1 = std::max(0,
      box->currentIndex());
  if (auto* box = fields_.ItemAs<QComboBox>(res::kCtlSegmentEditDataEndSignBox)) new2 = std::max(0,
      box->currentIndex());
  uint8_t values[10] = {};
  // Boxes that hold no 0-255 number are left for the page's own check.
  if (turns_.ReadBoxes(values) && services_.rescale_turn_times) {
    services_.rescale_turn_times(info.node1, info.node2, new1, new2, previous_sign1, previous_sign2, values);
    turns_.WriteBoxes(values);
  }
  previous_sign1 = new1;
  previous_sign2 = new2;
}

void CSegmentDataDlg::FindCommonFields(const std::vector<SegmentInfo>& selection) {
  // The picked segments are edited only in their direction and vehicle
  // class, each while they all agree on it. The times recomputed on a class
  // change take the working copy's level, zone and length, which the
  // disabled boxes do not show.
  CSegmentToponymyPage& t = toponymy_;
  t.street_enabled = t.zone_enabled = 0;
  CSegmentFieldsPage& f = fields_;
  f.civics_enabled = f.sign1_enabled = f.sign2_enabled = f.length_enabled = f.level_enabled = f.slope_enabled =
      f.zip_enabled = f.priority_enabled = 0;
  f.way_enabled = f.class_enabled = 1;
  times_.times_enabled = 0;
  turns_.turns_enabled = 0;
  for (uint8_t& bit : options_.bit_enabled) bit = 0;
  // Starts at the second segment, so with one segment or none, direction and class stay enabled.
  // The parts are compared separately: 0x43 and 0x47 share class 3 but differ in direction, so
  // only way_enabled drops.
  for (size_t i = 1; i < selection.size(); ++i) {
    const uint8_t first = selection[0].segment.class_byte, other = selection[i].segment.class_byte;
    if (ClassCapacity(first) != ClassCapacity(other)) f.class_enabled = 0;
    if (ClassWay(first) != ClassWay(other)) f.way_enabled = 0;
  }
}

// Copies only the enabled fields, so the selected segments keep their own values in the others.
void CSegmentDataDlg::ApplyToSelection(std::vector<SegmentInfo>& selection) const {
  const SegmentRecord& w = info.segment;
  const CSegmentFieldsPage& f = fields_;
  for (SegmentInfo& s : selection) {
    SegmentRecord& r = s.segment;
    if (toponymy_.street_enabled) r.street_id = w.street_id;
    if (toponymy_.zone_enabled) r.up_zone = w.up_zone;
    if (f.civics_enabled) {
      r.even_first = w.even_first;
      r.even_last = w.even_last;
      r.odd_first = w.odd_first;
      r.odd_last = w.odd_last;
    }
    // Direction, class and level share class_byte, so each is replaced under its own mask. With
    // only the class enabled, 0x57 edited from a working copy of 0x42 becomes 0x56: level 5 and
    // direction 1 stay, class 3 turns into 2.
    if (f.way_enabled) r.class_byte = static_cast<uint8_t>((r.class_byte & ~0x0C) | (w.class_byte & 0x0C));
    if (f.sign1_enabled) s.sign1 = info.sign1;
    if (f.sign2_enabled) s.sign2 = info.sign2;
    if (f.class_enabled) r.class_byte = static_cast<uint8_t>((r.class_byte & ~0x03) | (w.class_byte & 0x03));
    if (f.length_enabled) r.length = w.length;
    if (f.level_enabled) r.class_byte = static_cast<uint8_t>((r.class_byte & 0x0F) | (w.class_byte & 0xF0));
    if (f.slope_enabled) r.slope = w.slope;
    if (f.zip_enabled) std::copy(std::begin(w.zip), std::end(w.zip), std::begin(r.zip));
    if (f.priority_enabled) r.priority = w.priority;
    if (turns_.turns_enabled) {
      std::copy(std::begin(info.times1), std::end(info.times1), std::begin(s.times1));
      std::copy(std::begin(info.times2), std::end(info.times2), std::begin(s.times2));
    }
    for (int i = 0; i < 6; ++i) {
      // Flags are merged bit by bit, so a disabled option keeps each segment's own setting.
      if (!options_.bit_enabled[i]) continue;
      const uint8_t bit = CSegmentOptionsPage::kBits[i];
      r.flags = static_cast<uint8_t>((r.flags & ~bit) | (w.flags & bit));
    }
  }
  // The times page's table (as shown, or as recomputed) is the first segment's.
  if (!selection.empty())
    std::copy(&w.times[0][0], &w.times[0][0] + kTimeRows * kTimeColumns, &selection[0].segment.times[0][0]);
}

}  // namespace tebin
