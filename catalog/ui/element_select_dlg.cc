/*
 * Edits the condition list in `conditions`, which the list box mirrors row for row: the row number
 * is the one link between them, so OnAdd and OnDelete must change both together. OnInitDialog
 * fills the combos, lays the name box over the template's value box and lists the conditions
 * already present. A newly chosen attribute runs SetupValueBox, which switches the value box
 * between free text, road types and network names. UpdateButtons follows each change of the list
 * or its selection.
 */
#include "catalog/ui/element_select_dlg.h"

#include <algorithm>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "catalog/ui/catalog_combos.h"
#include "catalog/engine/catalog_set.h"
#include "catalog/engine/element_match.h"
#include "foundation/util/compare_names.h"
#include "netdb/ui/name_search.h"
#include "tebin/core/hooks.h"
#include "tebin/ui/controls.h"
#include "tebin/ui/help.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/dialog_texts.h"

namespace tebin {
namespace {

// The name box kind of an attribute that compares network names, else the
// empty kind: 1 the street names, 4 to 9 localities to nations.
int NameKindOf(uint8_t attribute) {
  if (attribute == kAttrStreetName) return kElementStreets;
  // Relies on the locality-to-nation attributes and the name box kinds running in the same order:
  // the attribute two past kAttrLocality gives kElementBoroughs + 2.
  if (attribute >= kAttrLocality && attribute <= kAttrNation) return kElementBoroughs + (attribute - kAttrLocality);
  return kElementNone;
}

}  // namespace

CElementSelectDlg::CElementSelectDlg(const CCatalogSet* catalogs, QWidget* parent)
    : Dialog(kTemplateId, parent), catalogs_(catalogs) {
  BindCommand(kAddId, [this] { OnAdd(); });
  BindCommand(kDeleteId, [this] { OnDelete(); });
  BindCommand(kCloseId, [this] { EndDialog(kCloseResult); });
  BindNotify(kAttributeListId, CBN_SELCHANGE, [this] { SetupValueBox(); });
  BindNotify(kConditionListId, LBN_SELCHANGE, [this] { UpdateButtons(); });
}

CElementSelectDlg::~CElementSelectDlg() = default;

std::string CElementSelectDlg::CatalogName(uint16_t id) const {
  // A condition whose catalog id has no record is still listed, with an empty catalog name.
  const CatalogRecord* r = catalogs_ != nullptr ? catalogs_->Record(id) : nullptr;
  return r != nullptr ? r->Name : std::string();
}

bool CElementSelectDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (auto* box = ItemAs<QComboBox>(kCatalogListId)) {
    FillCatalogCombo(box, catalogs_);
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
  }
  if (auto* box = ItemAs<QComboBox>(kAttributeListId)) {
    box->clear();
    // The label's index is stored as item data and read back as the attribute code by
    // SetupValueBox and OnAdd, so the labels must stay in the order of the codes.
    for (size_t i = 0; i < kElementAttributeLabels.size(); ++i)
      box->addItem(ToQString(DialogText(kElementAttributeLabels[i])), static_cast<int>(i));
    box->setCurrentIndex(0);
  }
  if (auto* box = ItemAs<QComboBox>(kOperatorListId)) {
    box->clear();
    for (const char* op : kConditionOperatorTexts) box->addItem(ToQString(op));
    box->setCurrentIndex(0);
  }
  // The value box is a name box in the place of the template's combo box,
  // its list reaching lower.
  value_box_ = NameBoxOver<CElementCombo>(this, kValueBoxId, 0, 90);
  value_box_->LimitText(static_cast<int>(ElementCondition::kMaxValueLength));
  // Must follow the making of value_box_, since SetupValueBox returns at once without it.
  SetupValueBox();
  if (auto* list = ItemAs<QListWidget>(kConditionListId)) {
    list->clear();
    for (const ElementCondition& c : conditions.conditions())
      list->addItem(ToQString(ElementConditionText(c, CatalogName(c.catalog_id), DialogText)));
  }
  ShowItem(kCloseId, show_close != 0);
  UpdateButtons();
  return true;
}

// Puts the box back to an empty free-text list first, then adds names where the attribute has
// them. The early return therefore leaves a usable free-text box when there is no name host or no
// attribute chosen.
void CElementSelectDlg::SetupValueBox() {
  auto* attributes = ItemAs<QComboBox>(kAttributeListId);
  if (!value_box_) return;
  CElementCombo& box = *value_box_;
  box.ResetContent(1);
  box.DocData = names_;
  box.Kind = kElementNone;
  box.Sorted = 0;
  box.CompareFunc = [](std::string_view a, std::string_view b) { return CompareNames(a, b); };
  box.SetCount(0);
  if (attributes == nullptr || attributes->currentIndex() < 0 || names_ == nullptr) return;
  const auto attribute = static_cast<uint8_t>(attributes->currentData().toInt());
  if (attribute == kAttrStreetType) {
    box.Kind = kElementTexts;
    NameSearch(names_, {}).FillStreetTypeList(&box);
  } else if (const int kind = NameKindOf(attribute); kind != kElementNone) {
    // Street names without their road type: "Nome Via" compares the name.
    box.Kind = kind;
    box.WithRoadType = 0;
    box.Sorted = 1;
    if (kind == kElementBoroughs) box.CompareFunc = CompareBoroughTexts;
    if (kind == kElementTowns) box.CompareFunc = CompareTownTexts;
    NameComboHost* host = names_;
    // Only the number of names is set here, not their texts. Without a network the count is 0 and
    // the selection below is skipped.
    box.SetCount(host->net() != nullptr ? static_cast<int>(LevelLiveCount(*host->net(), kind)) : 0);
  }
  if (box.GetCount() > 0) box.SetCurSel(0);
}

void CElementSelectDlg::OnAdd() {
  auto* catalogs = ItemAs<QComboBox>(kCatalogListId);
  auto* attributes = ItemAs<QComboBox>(kAttributeListId);
  auto* operators = ItemAs<QComboBox>(kOperatorListId);
  if (catalogs == nullptr || attributes == nullptr || operators == nullptr) return;
  if (catalogs->currentIndex() < 0 || attributes->currentIndex() < 0) return;
  ElementCondition c;
  c.catalog_id = static_cast<uint16_t>(catalogs->currentData().toUInt());
  c.attribute = static_cast<uint8_t>(attributes->currentData().toInt());
  // With no operator chosen the index is -1, which the cast would turn into 255; max makes it 0,
  // the first operator.
  c.comparison = static_cast<uint8_t>(std::max(0, operators->currentIndex()));
  c.value = value_box_ ? value_box_->GetEditText().substr(0, ElementCondition::kMaxValueLength) : std::string();
  // A refused condition returns before a row is added, so rows and conditions stay in step.
  if (conditions.Add(c) < 0) {
    ShowMessageBox("Memoria insufficiente!", MB_OK | MB_ICONSTOP);
    return;
  }
  if (auto* list = ItemAs<QListWidget>(kConditionListId))
    list->addItem(ToQString(ElementConditionText(c, CatalogName(c.catalog_id), DialogText)));
  UpdateButtons();
}

void CElementSelectDlg::OnDelete() {
  auto* list = ItemAs<QListWidget>(kConditionListId);
  if (list == nullptr) return;
  const int row = list->currentRow();
  if (row < 0 || static_cast<size_t>(row) >= conditions.count()) return;
  // takeItem hands the item over to the caller, which must delete it.
  delete list->takeItem(row);
  conditions.RemoveAt(static_cast<size_t>(row));
  // Qt moves the current row to a neighbour after a removal. Clearing it makes the user pick a row
  // again before the next delete.
  list->setCurrentRow(-1);
  UpdateButtons();
}

void CElementSelectDlg::UpdateButtons() {
  auto* list = ItemAs<QListWidget>(kConditionListId);
  // A Qt list can have a current row that is not selected, so both are asked for.
  EnableItem(kDeleteId, list != nullptr && list->currentRow() >= 0 && !list->selectedItems().isEmpty());
  EnableItem(IDOK, conditions.count() > 0);
}

void CElementSelectDlg::OnPaint(QPainter&) { SetHelpContext(708); }

}  // namespace tebin
