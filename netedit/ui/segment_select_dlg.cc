/*
 * Lets the user combine an attribute, an operator and a value into conditions and keeps them in
 * the public member conditions, which the list box mirrors row by row. Choosing an attribute
 * refills the value box through FillValueBox with network names, host texts, fixed texts or
 * nothing. OnAdd turns the three boxes into a condition, and GetConditionText turns a condition
 * back into text. The go and close buttons change their role with zone_mode, so that flag and the
 * conditions must be set before OnInitDialog runs.
 */
#include "netedit/ui/segment_select_dlg.h"

#include <algorithm>

#include <QComboBox>
#include <QListWidget>

#include "netdb/db/net_db.h"
#include "netedit/engine/segment_matching.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/controls.h"
#include "tebin/ui/qt_text.h"
#include "netdb/ui/name_combos.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {

constexpr int kValueBox = 3204;

// String ids of the attribute texts, by attribute code.
constexpr uint32_t kAttributeTexts[kSegmentAttributeCount] = {
    63111, 63110, 63112, 63113, 63358, 63359, 63361, 63360, 63406, 63407, 63408,
    63409, 63410, 63413, 63414, 63415, 63416, 63411, 63189, 63412, 63347, 63417,
    63418, 63423, 63424, 63421, 63425, 63426, 63422, 63419, 63126, 63127, 63420};

// The position is the comparison code a condition stores, so "<>" is 3. OnAdd stores the row of
// the operator box and GetConditionText reads this table with it, so both must keep one order.
constexpr const char* kOperatorTexts[kConditionOperatorCount] = {"=", "<", ">", "<>", "<=", ">="};

std::vector<std::string> Strings(std::initializer_list<uint32_t> ids) {
  std::vector<std::string> out;
  for (uint32_t id : ids) out.push_back(LoadResString(id));
  return out;
}

// Live count of the zone level (0 streets .. 6 nations) of the network.
int LevelCount(CNetDB* net, int level) {
  if (!net || !net->is_open()) return 0;
  // Indexed by level without a range check: the caller must pass 0 to 6.
  static constexpr int kKinds[] = {kStreetKind, kBoroughKind, kTownKind, kShireKind,
                                   kCountyKind, kStateKind,   kNationKind};
  return static_cast<int>(net->LiveCount(kKinds[level]));
}

}  // namespace

CSegmentSelectDlg::CSegmentSelectDlg(SegmentSelectHost* host, SelectionStore* store, QWidget* parent)
    : Dialog(res::kDlgSegmentSelect, parent), host_(host), store_(store) {
  // A position in these lists is the number a condition stores, so reordering one would change the
  // meaning of stored conditions.
  classes_ = Strings({res::kStrFirstVehicle, res::kStrPublicTransport, res::kStrCarVan, res::kStrLorry});
  ways_ = Strings({res::kStrBothWays, res::kStrTowardsEnd, res::kStrTowardsStart});
  // Levels are shown in tens: index 3 reads "30".
  for (int i = 0; i < kRoadLevels; ++i) levels_.push_back(std::to_string(i * 10));
  signs_ = Strings({res::kStrNone, res::kStrGiveWay, res::kStrStop, res::kStrTrafficLights});
  BindCommand(res::kCtlSegmentSelectAdd, [this] { OnAdd(); });
  BindCommand(res::kCtlSegmentSelectDelete, [this] { OnDelete(); });
  BindCommand(res::kCtlGo, [this] { OnGoOrOpen(); });
  BindCommand(res::kCtlSegmentSelectClose, [this] { OnCloseOrSave(); });
  BindNotify(res::kCtlConditions, LBN_SELCHANGE, [this] { UpdateButtons(); });
}

// Defined here because the header only declares CElementCombo, and unique_ptr needs the full type
// to delete it.
CSegmentSelectDlg::~CSegmentSelectDlg() = default;

QComboBox* CSegmentSelectDlg::attributes() const { return ItemAs<QComboBox>(res::kCtlAttribute); }
QComboBox* CSegmentSelectDlg::operators() const { return ItemAs<QComboBox>(res::kCtlOperator); }
QListWidget* CSegmentSelectDlg::list() const { return ItemAs<QListWidget>(res::kCtlConditions); }

// A non-null result also means that the condition's value is an index into the list and not the
// text itself; OnAdd and GetConditionText both rely on this.
const std::vector<std::string>* CSegmentSelectDlg::FixedList(int code) const {
  switch (code) {
    case SATTR_CAPACITY: return &classes_;
    case SATTR_WAY: return &ways_;
    case SATTR_LEVEL: return &levels_;
    case SATTR_START_SIGN:
    case SATTR_END_SIGN: return &signs_;
    default: return nullptr;
  }
}

bool CSegmentSelectDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // The value box takes the placeholder's place, its list reaching 90 pixels lower.
  const PlaceholderSlot slot = TakePlaceholder(this, res::kCtlPlaceholder, QRect(0, 0, 200, 24));
  QRect rect = slot.rect;
  // A slot lower than 20 pixels counts as 24, so a height of 14 ends as 24 + 90 = 114.
  if (rect.height() < 20) rect.setHeight(24);
  rect.setBottom(rect.bottom() + 90);
  value_box_ = std::make_unique<CElementCombo>();
  value_box_->Create(rect, slot.parent, kValueBox);
  slot.Put(value_box_.get());
  value_box_->LimitText(static_cast<int>(SegmentCondition::kMaxValueLength));

  if (QComboBox* a = attributes()) {
    a->clear();
    for (int code = 0; code < kSegmentAttributeCount; ++code) a->addItem(ToQString(LoadResString(kAttributeTexts[code])), code);
    a->model()->sort(0);  // the list is sorted by text; each item keeps its code
    a->setCurrentIndex(0);
    // Connected only after the box is filled and sorted, so those steps do not refill the value
    // box; the first fill is the direct call below.
    QObject::connect(a, &QComboBox::currentIndexChanged, a, [this] { FillValueBox(); });
  }
  if (QComboBox* o = operators()) {
    if (o->count() == 0) {
      for (const char* text : kOperatorTexts) o->addItem(QString::fromLatin1(text));
    }
    o->setCurrentIndex(0);
  }
  if (QListWidget* l = list()) {
    QObject::connect(l, &QListWidget::itemSelectionChanged, l, [this] { UpdateButtons(); });
  }
  FillValueBox();
  ListConditions();
  // Cleared at each start, so a dialog shown again does not report an earlier press of the go
  // button.
  go = 0;
  UpdateButtons();
  ShowItem(res::kCtlGo, show_go != 0);
  ShowItem(res::kCtlSegmentSelectClose, show_close != 0);
  if (!zone_mode) {
    SetItemText(res::kCtlGo, LoadResString(res::kStrButtonOpen));
    SetItemText(res::kCtlSegmentSelectClose, LoadResString(res::kStrButtonSave));
  }
  SetTitle();
  return true;
}

// The code comes from the item's data, because after sorting the row says nothing about the
// attribute.
int CSegmentSelectDlg::SelectedAttribute() const {
  QComboBox* a = attributes();
  if (!a || a->currentIndex() < 0) return -1;
  // An item stays current while another text is typed over it: then the
  // typed text, not that item, says which attribute is meant.
  if (a->isEditable() && a->currentText() != a->itemText(a->currentIndex())) return -1;
  return a->currentData().toInt();
}

bool CSegmentSelectDlg::SelectTypedAttribute() {
  if (SelectedAttribute() >= 0) return true;
  QComboBox* a = attributes();
  // MatchFixedString ignores case but wants the whole text, so the first letters of an attribute
  // are not enough.
  const int index = a ? a->findText(a->currentText(), Qt::MatchFixedString) : -1;
  if (index < 0) return false;
  a->setCurrentIndex(index);
  // SelectedAttribute compares with case, so the box must hold the item's own spelling.
  a->setEditText(a->itemText(index));
  return true;
}

bool CSegmentSelectDlg::SelectAttribute(int code) {
  QComboBox* a = attributes();
  if (!a) return false;
  const int index = a->findData(code);
  if (index < 0) return false;
  a->setCurrentIndex(index);  // refills the value box through the change signal
  a->setEditText(a->itemText(index));
  // An item that was already current sends no change signal, and the value box may still belong to
  // another attribute.
  if (value_attribute_ != code) FillValueBox();
  return true;
}

// Works from the attribute box alone and drops the value shown before. With no attribute, or one
// without a list, the box stays empty with kind kElementNone.
void CSegmentSelectDlg::FillValueBox() {
  SelectTypedAttribute();
  if (!value_box_) return;
  CElementCombo& box = *value_box_;
  box.ResetContent(1);
  box.Kind = kElementNone;
  box.Sorted = 0;
  box.SetCount(0);
  // Cleared after the box has been reset, as the box's items point into these strings.
  filled_texts_.clear();
  const int code = SelectedAttribute();
  value_attribute_ = code;
  if (code >= SATTR_STREET && code <= SATTR_NATION && code != SATTR_STREET_TYPE) {
    // Name boxes: the network's names of the level, in name order.
    static constexpr int kKindOf[] = {kElementStreets, 0, kElementBoroughs, kElementTowns, kElementShires,
                                      kElementCounties, kElementStates, kElementNations};
    // The table is indexed by attribute code; its slot 1 belongs to the street type, which the
    // condition above keeps out.
    box.Kind = kKindOf[code];
    box.Sorted = 1;
    // LevelCount has no level for the street type, so later codes move down by one: boroughs, slot
    // 2 above, are level 1. Without an open network the count is 0.
    box.SetCount(LevelCount(host_ ? host_->net() : nullptr, code == SATTR_STREET ? 0 : code - 1));
  } else {
    std::vector<std::string> texts;
    if (code == SATTR_STREET_TYPE && host_) texts = host_->StreetTypeNames();
    if (code == SATTR_CATALOG && host_) texts = host_->CatalogNames();
    if (const std::vector<std::string>* fixed = FixedList(code)) texts = *fixed;
    if (!texts.empty()) {
      // The texts move into the member before AddItem takes their pointers, since the local vector
      // ends with this block.
      filled_texts_ = std::move(texts);
      box.Kind = kElementTexts;
      for (const std::string& t : filled_texts_) box.AddItem(t.c_str());
      box.SetCount(static_cast<int>(filled_texts_.size()));
    }
  }
  if (box.GetCount() > 0) box.SetCurSel(0);
}

// Codes outside the tables show as "?" instead of reading past their end. For a level condition
// with comparison 1 and value "3", the text ends in "< 30".
std::string CSegmentSelectDlg::GetConditionText(const SegmentCondition& c) {
  std::string text = c.attribute < kSegmentAttributeCount ? LoadResString(kAttributeTexts[c.attribute]) : "?";
  text += ' ';
  text += c.comparison < kConditionOperatorCount ? kOperatorTexts[c.comparison] : "?";
  text += ' ';
  if (const std::vector<std::string>* fixed = FixedList(c.attribute)) {
    // A list attribute stores its item's index; a damaged index shows as stored.
    int64_t index = -1;
    if (ParseInt64(c.value, &index) && index >= 0 && index < static_cast<int64_t>(fixed->size())) {
      text += (*fixed)[static_cast<size_t>(index)];
    } else {
      text += c.value;
    }
  } else {
    text += c.value;
  }
  return text;
}

// Row i must stay condition i, because OnDelete uses one row number for both.
void CSegmentSelectDlg::ListConditions() {
  QListWidget* l = list();
  if (!l) return;
  l->clear();
  for (const SegmentCondition& c : conditions.conditions()) l->addItem(ToQString(GetConditionText(c)));
}

void CSegmentSelectDlg::SetTitle() {
  std::string title = LoadResString(res::kStrZone) + " - ";
  title += conditions.name().empty() ? LoadResString(res::kStrUntitledSelection) : conditions.name();
  SetWindowText(this, title);
}

// Has to run after every change to the conditions or to the selected row, as nothing else sets the
// enabled state of these buttons.
void CSegmentSelectDlg::UpdateButtons() {
  QListWidget* l = list();
  const bool selected = l && !l->selectedItems().isEmpty();
  const bool any = conditions.count() > 0;
  EnableItem(res::kCtlSegmentSelectDelete, selected);
  EnableItem(IDOK, any);
  // "&Vai" and "&Salva" need a condition; "C&hiudi" and "A&pri" are always there.
  EnableItem(res::kCtlGo, zone_mode ? any : true);
  EnableItem(res::kCtlSegmentSelectClose, zone_mode ? true : any);
}

void CSegmentSelectDlg::OnAdd() {
  // The value is read first: choosing the typed attribute refills the box.
  std::string value = value_box_ ? value_box_->GetEditText() : std::string();
  if (!SelectTypedAttribute()) return;
  const int code = SelectedAttribute();
  // Typing the current item's name in another case changes no index and sends no signal, so a
  // stale value box is refilled here.
  if (value_attribute_ != code) FillValueBox();
  if (value.size() > SegmentCondition::kMaxValueLength) value.resize(SegmentCondition::kMaxValueLength);
  if (const std::vector<std::string>* fixed = FixedList(code)) {
    // The text must match an entry exactly. For a level, "30" is stored as "3", while "35" brings
    // the message and adds nothing.
    const auto it = std::find(fixed->begin(), fixed->end(), value);
    if (it == fixed->end()) {
      ShowMessageBox(LoadResString(res::kStrValueFieldMustHold), MB_OK | MB_ICONHAND);
      return;
    }
    value = std::to_string(it - fixed->begin());
  }
  SegmentCondition c;
  c.attribute = static_cast<uint8_t>(code);
  const int op = operators() ? operators()->currentIndex() : 0;
  // Without an operator box or a chosen row the comparison falls back to 0, "=".
  c.comparison = static_cast<uint8_t>(op >= 0 && op < kConditionOperatorCount ? op : 0);
  c.value = value;
  if (conditions.Add(c) < 0) {
    ShowMessageBox(LoadResString(res::kStrNoMemory), MB_OK | MB_ICONHAND);
    return;
  }
  // The row is added only once the condition is in the list, which keeps the two in step.
  if (QListWidget* l = list()) l->addItem(ToQString(GetConditionText(c)));
  UpdateButtons();
}

void CSegmentSelectDlg::OnDelete() {
  QListWidget* l = list();
  if (!l || l->selectedItems().isEmpty()) return;
  const int row = l->currentRow();
  if (row < 0 || static_cast<size_t>(row) >= conditions.count()) return;
  // takeItem hands the item over to the caller, so it is deleted here.
  delete l->takeItem(row);
  conditions.RemoveAt(static_cast<size_t>(row));
  l->clearSelection();
  // With the selection cleared, UpdateButtons disables the delete button next, so the focus moves
  // on first.
  focusNextChild();
  UpdateButtons();
}

void CSegmentSelectDlg::OnGoOrOpen() {
  if (zone_mode) {
    go = 1;
    EndDialog(IDOK);
    return;
  }
  if (!store_) return;
  // The store works on a copy: a cancelled or failed opening leaves the current conditions, title
  // and rows as they were.
  CSegmentConditionList loaded;
  if (!loaded.CopyFrom(conditions)) return;
  if (store_->RunOpen(&loaded)) {
    conditions.CopyFrom(loaded);
    SetTitle();
    ListConditions();
    UpdateButtons();
  }
}

void CSegmentSelectDlg::OnCloseOrSave() {
  if (zone_mode) {
    EndDialog(kResultClose);
    return;
  }
  if (!store_ || conditions.count() == 0) return;
  std::string name = conditions.name();
  if (!store_->RunSaveAs(&name)) return;
  // Only a list tied to a stored entry and saved under its unchanged name replaces that entry.
  // Opened as "A" and saved as "B", it takes the other branch.
  if (conditions.stored_selection() < CSegmentConditionList::kNoStoredSelection && name == conditions.name()) {
    store_->ReplaceSelection(&conditions);
  } else {
    // Stored as a new entry under the typed name; the list keeps its old
    // name when the archive refuses it.
    CSegmentConditionList renamed;
    renamed.CopyFrom(conditions);
    renamed.SetName(name);
    // The copy drops its tie to the old entry before it is saved, so it goes to the store as a
    // list without one.
    renamed.set_stored_selection(CSegmentConditionList::kNoStoredSelection);
    if (store_->SaveSelection(&renamed)) conditions.CopyFrom(renamed);
  }
  SetTitle();
}

}  // namespace tebin
