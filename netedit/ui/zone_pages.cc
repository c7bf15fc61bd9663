/*
 * Builds the child page for one level and fills its fields from the network. The constructor
 * registers the handlers, CreateIn makes the window, and OnInitDialog replaces the template's
 * placeholders with the name and upper-zone boxes. A pick in the name box leads to ShowElement,
 * which reads the record, fills the fields, saves in the kept_ members values the page has no
 * field for and notifies the parent. Box rows and positions in a level's name index are used as
 * the same number throughout, so a box must list its level in index order.
 */
#include "netedit/ui/zone_pages.h"

#include <algorithm>
#include <cstring>

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include "foundation/geo/angle_text.h"
#include "netdb/naming/element_names.h"
#include "netdb/names/name_lists.h"
#include "tebin/ui/qt_text.h"
#include "netdb/ui/name_combos.h"
#include "netdb/ui/name_search.h"
#include "tebin/res/control_ids.h"
#include "foundation/ui/xcombo_messages.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

namespace {

constexpr int kNameBox = 3306;
constexpr int kButtons[] = {3308, 3310, 3141};  // add, modify, delete

// This table and the next are indexed by level, 0 streets to 6 nations, and must keep that order.
const int kTemplates[7] = {res::kDlgStreetRecord,   res::kDlgLocalityRecord, res::kDlgTownRecord,
                           res::kDlgProvinceRecord, res::kDlgRegionRecord,   res::kDlgStateRecord,
                           res::kDlgNationRecord};
const int kNameEdits[7] = {res::kCtlStreetRecordNameEdit,   res::kCtlLocalityRecordNameEdit,
                           res::kCtlTownRecordNameEdit,     res::kCtlProvinceRecordNameEdit,
                           res::kCtlRegionRecordNameEdit,   res::kCtlStateRecordNameEdit,
                           res::kCtlNationRecordNameEdit};

// Frame of the upper-zone box and its control id, per level (0: none).
struct UpperBox {
  int frame, id;
};
// Streets and nations have no upper zone, and a zero frame makes OnInitDialog leave upper_box_
// null for them.
const UpperBox kUpper[7] = {{0, 0}, {3737, 3475}, {3049, 3467}, {3047, 3203}, {3047, 3203}, {3048, 3036}, {0, 0}};

// Reads at most 7 characters, so a field without a terminator is not read past its end.
std::string Zip(const char (&zip)[8]) { return std::string(zip, strnlen(zip, sizeof zip - 1)); }
std::string Code(const char (&code)[4]) { return std::string(code, strnlen(code, sizeof code - 1)); }

}  // namespace

int ZoneRecordPageTemplate(int level) { return kTemplates[std::clamp(level, 0, 6)]; }
int ZoneRecordNameEdit(int level) { return kNameEdits[std::clamp(level, 0, 6)]; }

// The level is clamped here as well as in the template lookup, so a level of 9 gives a nation page
// that also behaves as one.
CZoneRecordPage::CZoneRecordPage(int level, NameComboHost* host)
    : Dialog(ZoneRecordPageTemplate(level)), level_(std::clamp(level, 0, 6)), host_(host) {
  OnMessage(kNameBoxPicked, [this](WPARAM id, LPARAM) -> LRESULT {
    if (static_cast<int>(id) == kNameBox && name_box_ && name_box_->GetCurSel() >= 0) ShowElement(name_box_->GetCurSel());
    return 1;
  });
  // A name reached with the keyboard (typed, then Return) is shown as a
  // clicked one. The box matches the typed text only after telling of its
  // close-up, so the page looks once that is done.
  for (uint32_t code : {static_cast<uint32_t>(XCN_CLOSEUP), static_cast<uint32_t>(XCN_RETURN)})
    OnMessage(code, [this](WPARAM id, LPARAM) -> LRESULT {
      // The page is the timer's context object, so a page deleted before the event loop runs again
      // drops the call.
      if (static_cast<int>(id) == kNameBox) QTimer::singleShot(0, this, [this] { ShowHighlighted(); });
      return 0;
    });
  BindNotify(res::kCtlTypeBox, CBN_SELCHANGE, [this] { FillUpperArea(); });
  BindCommand(kButtons[0], [this] { Add(); });
  BindCommand(kButtons[1], [this] { Modify(); });
  BindCommand(kButtons[2], [this] { Delete(); });
}

CZoneRecordPage::~CZoneRecordPage() = default;

CNetDB* CZoneRecordPage::net() const { return host_ ? host_->net() : nullptr; }
ElementNames* CZoneRecordPage::names() const { return host_ ? host_->names() : nullptr; }

bool CZoneRecordPage::CreateIn(QWidget* browser, const QRect& rect) {
  if (!CreateChild(browser)) return false;
  if (!rect.isEmpty()) setGeometry(rect);
  show();
  return true;
}

void CZoneRecordPage::ReleaseFrom(QWidget* browser) {
  // A page already under another parent is left alone. Once the parent is cleared, the destructor
  // of `browser` no longer deletes the page as one of its children.
  if (browser && parentWidget() == browser) {
    hide();
    setParent(nullptr);
  }
}

bool CZoneRecordPage::HasSelection() const { return name_box_ && name_box_->GetCurSel() >= 0; }

// The ID field itself is the page's only store of the shown id, so code that changes the shown
// element must update the label too.
uint32_t CZoneRecordPage::ShownId() const {
  uint32_t id = 0;
  return ParseInteger(ItemText(res::kCtlIDLabel), &id) ? id : 0;
}

bool CZoneRecordPage::OnInitDialog() {
  Dialog::OnInitDialog();
  PlaceholderSlot name_slot = TakePlaceholder(this, res::kCtlNameFrame, QRect(0, 0, 200, 100));
  // The box with its dropped list spans the page's top 60 units; a
  // placeholder that a layout sized is only an edit line high.
  name_slot.rect.setHeight(
      std::max(name_slot.rect.height(), DialogUnitsToPixels(QRect(0, 0, 180, 60), font()).height()));
  if (level_ == 0) {
    auto box = std::make_unique<CStreetCombo>();
    box->DocData = host_;
    if (box->Create(name_slot.rect, this, kNameBox)) box->LoadItems();
    name_box_ = std::move(box);
  } else {
    auto box = std::make_unique<ZoneLevelCombo>(level_);
    box->DocData = host_;
    box->Create(name_slot.rect, this, kNameBox);
    name_box_ = std::move(box);
  }
  name_slot.Put(name_box_.get());

  if (level_ == 0) {
    if (QComboBox* types = ItemAs<QComboBox>(res::kCtlStreetRecordTypeBox)) {
      types->clear();
      if (ElementNames* n = names()) {
        // The type code goes in as item data because a sorted row need not equal it; ReadFields
        // and ShowElement both work with the data.
        for (int t : SortedRoadTypes(n->road_types()))
          types->addItem(ToQString(n->road_types().full[static_cast<size_t>(t)]), t);
      }
      types->setCurrentIndex(types->count() > 0 ? 0 : -1);
    }
  }
  const UpperBox& up = kUpper[level_];
  if (up.frame != 0) {
    const PlaceholderSlot upper_slot = TakePlaceholder(this, up.frame, QRect(0, 0, 150, 20));
    QRect r = upper_slot.rect;
    r.setHeight(r.height() + 90);
    // A province or region can belong to more than one level, so a type box chooses the level and
    // CElementCombo is refilled to match. Localities, towns and states have one fixed upper level:
    // 2, 3 and 6.
    if (level_ == 3 || level_ == 4) {
      auto box = std::make_unique<CElementCombo>();
      box->DocData = host_;
      box->Create(r, this, up.id);
      upper_box_ = std::move(box);
      upper_slot.Put(upper_box_.get());
      if (QComboBox* types = ItemAs<QComboBox>(res::kCtlTypeBox)) {
        types->clear();
        // The mask has one bit per level: 0x70 sets bits 4, 5 and 6, 0x60 bits 5 and 6. Row 0 must
        // be the lowest level offered, since FillUpperArea and ReadUpperZone add the row to 4 or
        // 5.
        AddLevelNames(types, level_ == 3 ? 0x70 : 0x60, false);
        types->setCurrentIndex(0);
      }
      FillUpperArea();
    } else {
      auto box = std::make_unique<ZoneLevelCombo>(level_ == 1 ? 2 : level_ == 2 ? 3 : 6);
      box->DocData = host_;
      box->Create(r, this, up.id);
      if (box->GetCount() > 0) box->SetCurSel(0);
      upper_box_ = std::move(box);
      upper_slot.Put(upper_box_.get());
    }
  }
  if (level_ == 2) {
    if (QComboBox* levels = ItemAs<QComboBox>(res::kCtlLevelBox)) levels->setCurrentIndex(0);
  }
  if (level_ >= 3) {
    if (QLineEdit* code = ItemAs<QLineEdit>(res::kCtlCodeEdit)) {
      // Three characters and the terminator fill the record's four-character code field.
      code->setMaxLength(3);
      // textEdited fires for typing but not for setText, so the handler does not call itself.
      // setText moves the cursor to the end, hence the restored position when typing in the middle
      // of a code.
      QObject::connect(code, &QLineEdit::textEdited, code, [code](const QString& text) {
        const int cursor = code->cursorPosition();
        code->setText(text.toUpper());
        code->setCursorPosition(cursor);
      });
    }
  }
  changed_ = 0;
  for (int id : kButtons) EnableItem(id, false);
  return true;
}

void CZoneRecordPage::FillUpperArea() {
  auto* box = dynamic_cast<CElementCombo*>(upper_box_.get());
  QComboBox* types = ItemAs<QComboBox>(res::kCtlTypeBox);
  if (!box || !types) return;
  int index = std::max(types->currentIndex(), 0);
  // Kind is set before LoadItems so the box loads the chosen level. On a province page row 1 gives
  // 1 + 4 = 5, states.
  box->Kind = index + (level_ == 3 ? 4 : 5);
  box->LoadItems();
  box->SetCurSel(box->GetCount() > 0 ? 0 : -1);
}

// Searches the index of `level`, which is the upper zone's level and not the page's. An id that is
// absent clears the selection, so the previous record's zone does not stay selected.
void CZoneRecordPage::SelectInBox(NameComboBase* box, int level, uint32_t id) {
  CNetDB* db = net();
  if (!box || !db) return;
  const uint32_t count = LevelLiveCount(*db, level);
  for (uint32_t i = 0; i < count; ++i) {
    if (LevelIndexEntry(*db, level, i) == id) {
      box->SetCurSel(static_cast<int>(i));
      return;
    }
  }
  box->SetCurSel(-1);
}

void CZoneRecordPage::ShowHighlighted() {
  CNetDB* db = net();
  const int index = name_box_ ? name_box_->GetCurSel() : -1;
  if (db == nullptr || index < 0) return;
  // A row the mouse picked is on show already.
  if (LevelIndexEntry(*db, level_, static_cast<uint32_t>(index)) != ShownId()) ShowElement(index);
}

// Each case reads its record before touching a field; that order is what keeps a failed read from
// leaving half of another element on the page.
bool CZoneRecordPage::ShowElement(int index) {
  CNetDB* db = net();
  if (!db || index < 0 || static_cast<uint32_t>(index) >= LevelLiveCount(*db, level_)) return false;
  const uint32_t id = LevelIndexEntry(*db, level_, static_cast<uint32_t>(index));
  if (id == 0) return false;
  const int name_edit = kNameEdits[level_];
  switch (level_) {
    case 0: {
      StreetRecord r;
      if (db->GetStreet(id, &r) != 0) return false;
      SetItemText(name_edit, r.name);
      if (QComboBox* types = ItemAs<QComboBox>(res::kCtlStreetRecordTypeBox))
        types->setCurrentIndex(types->findData(static_cast<int>(r.type)));
      break;
    }
    case 1: {
      BoroughRecord r;
      if (db->GetBorough(id, &r) != 0) return false;
      SetItemText(name_edit, r.name);
      SelectInBox(upper_box_.get(), 2, r.town_id);
      SetItemText(res::kCtlPopulatEdit, std::to_string(r.population));
      SetItemText(res::kCtlPostcodeEdit, Zip(r.zip));
      // The cast restores the sign: a stored 65533 is shown as -3.
      SetItemText(res::kCtlLocalityRecordHeightEdit, std::to_string(static_cast<int16_t>(r.height)));
      SetItemText(res::kCtlTownRecordLongitudeEdit, FormatCoord(r.longitude));
      SetItemText(res::kCtlLatitudeEdit, FormatCoord(r.latitude));
      kept_rect = r.rect;
      break;
    }
    case 2: {
      TownRecord r;
      if (db->GetTown(id, &r) != 0) return false;
      // The name edit of the town page is 3475; its province box is 3467.
      SetItemText(name_edit, r.name);
      SelectInBox(upper_box_.get(), 3, r.shire_id);
      if (QComboBox* levels = ItemAs<QComboBox>(res::kCtlLevelBox))
        levels->setCurrentIndex(r.level < levels->count() ? r.level : -1);
      SetItemText(res::kCtlPopulatEdit, std::to_string(r.population));
      SetItemText(res::kCtlPostcodeEdit, Zip(r.zip));
      SetItemText(res::kCtlAreaCodeEdit, std::to_string(r.area_code));
      SetItemText(res::kCtlLocalityRecordHeightEdit, std::to_string(static_cast<int16_t>(r.height)));
      SetItemText(res::kCtlTownRecordLongitudeEdit, FormatCoord(r.longitude));
      SetItemText(res::kCtlLatitudeEdit, FormatCoord(r.latitude));
      kept_rect = r.rect;
      kept_core_population = r.core_population;
      kept_point_id = r.point_id;
      break;
    }
    case 3:
    case 4: {
      ShireRecord r;
      if ((level_ == 3 ? db->GetShire(id, &r) : db->GetCounty(id, &r)) != 0) return false;
      SetItemText(name_edit, r.name);
      SetItemText(res::kCtlCodeEdit, Code(r.code));
      // The low four bits hold the level and the rest the id: 197 is 12 * 16 + 5, state 12. On a
      // province page that selects row 5 - 4 = 1.
      const int up_type = static_cast<int>(r.up_zone & 0xF);
      const int first = level_ == 3 ? 4 : 5;
      if (QComboBox* types = ItemAs<QComboBox>(res::kCtlTypeBox)) {
        if (up_type >= first && up_type <= 6) {
          types->setCurrentIndex(up_type - first);
          // The upper box must be refilled for the type before the id is looked up; FillUpperArea
          // also selects the first row, so SelectInBox has to come last.
          FillUpperArea();
          SelectInBox(upper_box_.get(), up_type, r.up_zone >> 4);
        }
      }
      kept_rect = r.rect;
      kept_longitude = r.longitude;
      kept_latitude = r.latitude;
      break;
    }
    case 5: {
      StateRecord r;
      if (db->GetState(id, &r) != 0) return false;
      SetItemText(name_edit, r.name);
      SetItemText(res::kCtlCodeEdit, Code(r.code));
      SelectInBox(upper_box_.get(), 6, r.nation_id);
      kept_rect = r.rect;
      kept_longitude = r.longitude;
      kept_latitude = r.latitude;
      break;
    }
    default: {
      NationRecord r;
      if (db->GetNation(id, &r) != 0) return false;
      SetItemText(name_edit, r.name);
      SetItemText(res::kCtlCodeEdit, Code(r.code));
      kept_rect = r.rect;
      kept_longitude = r.longitude;
      kept_latitude = r.latitude;
      kept_level = r.level;
      break;
    }
  }
  // Set before Notify, so a parent that asks ShownId() while handling code 3 gets this element.
  SetItemText(res::kCtlIDLabel, std::to_string(id));
  Notify(3);
  return true;
}

}  // namespace tebin
