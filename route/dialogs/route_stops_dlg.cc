/*
 * Edits the list of stops of a route: an address is typed or taken from a catalog element,
 * resolved through RouteStopServices, and stored as a RouteStop. The vector `stops` holds the data
 * and the tree widget mirrors it row by row, so each change is made to both at the same index.
 * Choosing a network reloads the name boxes and catalogs through ApplyNetwork, and selecting a row
 * writes that stop back into the controls. The flag selecting_ is raised while code changes the
 * controls, so that the handlers do not take this for user input. Confirm checks the list and puts
 * the fixed start in front before the dialog closes.
 */
#include "route/dialogs/route_stops_dlg.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <QComboBox>
#include <QHeaderView>
#include <QTreeWidget>

#include "foundation/ui/xcombo_messages.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/help.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/dialog_texts.h"
#include "tebin/ui/qt_text.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {

constexpr uint32_t kHelpTopic = 500;
// Entry n here, in kParamLabelIds and in texts_ refers to the same stop parameter.
constexpr int kParamEditIds[] = {
    res::kCtlRouteStopsParam1Edit, res::kCtlRouteStopsParam2Edit, res::kCtlRouteStopsParam3Edit,
    res::kCtlRouteStopsParam4Edit};
constexpr int kParamLabelIds[] = {
    res::kCtlRouteStopsParam1Label, res::kCtlRouteStopsParam2Label, res::kCtlRouteStopsParam3Label,
    res::kCtlRouteStopsParam4Label};

// Compares the place alone: stop times, parameter texts and the catalog element do not count.
// OnInitDialog uses it to recognise the fixed start at the head of the list.
bool SameAddress(const RouteStop& a, const RouteStop& b) {
  return a.streetId == b.streetId && a.houseNumber == b.houseNumber && a.segmentId == b.segmentId &&
         a.nodeId == b.nodeId && a.zone == b.zone;
}

}  // namespace

CRouteStopsDlg::CRouteStopsDlg(RouteStopServices* services, QWidget* parent)
    : Dialog(res::kDlgRouteStops, parent), services_(services) {
  SetTutorialHints({18});
  BindNotify(res::kCtlMapBox, CBN_SELCHANGE, [this] { ApplyNetwork(); });
  BindNotify(res::kCtlTypeBox, CBN_SELCHANGE, [this] { SetupZoneList(); });
  // Each name box lists what the other one names: the streets of the typed
  // zone, the zones the typed street crosses.
  OnMessage(XCN_DROPDOWN, [this](WPARAM id, LPARAM) -> LRESULT {
    // search_ is created by ApplyNetwork, so a request that comes before the first network is set
    // up is ignored.
    if (!search_) return 0;
    if (static_cast<int>(id) == res::kCtlRouteStopsStreetBox)
      search_->OnZoneNameEntered(street_box_.get(), Box(res::kCtlTypeBox), zone_box_.get(), &typed_);
    else if (static_cast<int>(id) == res::kCtlRouteStopsZoneBox)
      search_->OnStreetNameEntered(street_box_.get(), Box(res::kCtlTypeBox), zone_box_.get(), &typed_);
    return 0;
  });
  // Typing a name drops the element choice.
  OnMessage(XCN_CHANGE, [this](WPARAM, LPARAM) -> LRESULT {
    // ShowAddress fills the name boxes with selecting_ raised, so showing the address of a chosen
    // element does not drop that very element.
    if (!selecting_) Box(res::kCtlRouteStopsElementBox)->setCurrentIndex(-1);
    return 0;
  });
  BindNotify(res::kCtlCatalogBox, CBN_SELCHANGE, [this] {
    // The flag must fall with the list, or FillElements would take the old catalog's elements for
    // the new one's and return early.
    if (elements_filled_) {
      Box(res::kCtlRouteStopsElementBox)->clear();
      elements_filled_ = false;
    }
    // The element list of the new catalog is ready before it is opened.
    if (IsButtonChecked(res::kCtlCatalogElement) != 0) FillElements();
  });
  BindNotify(res::kCtlRouteStopsElementBox, CBN_SELCHANGE, [this] { OnElementChosen(); });
  BindCommand(res::kCtlAddress, [this] { EnableCatalogBoxes(); });
  BindCommand(res::kCtlCatalogElement, [this] { EnableCatalogBoxes(); });
  BindCommand(res::kCtlRouteStopsAdd, [this] { Add(); });
  BindCommand(res::kCtlRouteStopsEdit, [this] { Modify(); });
  BindCommand(res::kCtlRouteStopsDelete, [this] { Delete(); });
  BindCommand(res::kCtlRouteStopsSelect, [this] { Select(); });
  BindCommand(res::kCtlClearSel, [this] { Unselect(); });
  BindCommand(res::kCtlRouteStopsHelp, [] { ShowHelpTopic(kHelpTopic); });
  // Closes with IDOK as OnOK does, but leaves compute at 1 instead of 0.
  BindCommand(res::kCtlCalculate, [this] {
    if (Confirm()) {
      compute = 1;
      EndDialog(IDOK);
    }
  });
}

QTreeWidget* CRouteStopsDlg::list() const { return ItemAs<QTreeWidget>(res::kCtlRouteStopsList); }
QComboBox* CRouteStopsDlg::Box(int id) const { return ItemAs<QComboBox>(id); }

// The item data of the network box carries the id; 0 stands for no network chosen.
uint16_t CRouteStopsDlg::NetworkId() const {
  QComboBox* box = Box(res::kCtlMapBox);
  return box && box->currentIndex() >= 0 ? static_cast<uint16_t>(box->currentData().toUInt()) : 0;
}

bool CRouteStopsDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // Both name boxes must exist before ApplyNetwork runs below, as it uses them without a check.
  street_box_ = NameBoxOver<CStreetCombo>(this, res::kCtlRouteStopsStreetPlace, res::kCtlRouteStopsStreetBox, 90);
  zone_box_ = NameBoxOver<CElementCombo>(this, res::kCtlRouteStopsNamePlace, res::kCtlRouteStopsZoneBox, 90);

  if (QTreeWidget* l = list()) {
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setColumnCount(6);
    QStringList headers;
    for (const char* italian : {"N\xB0", "Cartina", "Via", "Luogo", "Sosta", "Catalogo"})
      headers << ToQString(DialogText(italian));
    l->setHeaderLabels(headers);
    for (int c = 0; c < 6; ++c) l->setColumnWidth(c, column_widths[static_cast<size_t>(c)]);
    // Rows inserted, removed or cleared by code also change the selection; selecting_ keeps those
    // changes from overwriting the controls. When no row is selected the controls keep their
    // contents and just the buttons are updated.
    QObject::connect(l, &QTreeWidget::itemSelectionChanged, l, [this] {
      if (selecting_) return;
      const int row = SelectedRow();
      if (row >= 0) ShowStop(stops[static_cast<size_t>(row)]);
      UpdateButtons();
    });
  }
  if (QComboBox* tipo = Box(res::kCtlTypeBox)) {
    NameSearch(nullptr, {}).FillLevelCombo(tipo, kSixZoneLevels);
    // Level n stands at index n - 1: a zone_level of 3 selects index 2. A value outside the list
    // falls back to index 1, which is level 2.
    tipo->setCurrentIndex(zone_level >= 1 && zone_level <= tipo->count() ? zone_level - 1 : 1);
  }
  if (QComboBox* nets = Box(res::kCtlMapBox)) {
    for (const auto& net : services_->Networks()) nets->addItem(ToQString(net.text), net.data);
    nets->setCurrentIndex(nets->count() > 0 ? 0 : -1);
  }
  // The first network is applied by hand, after the network and level boxes are filled, because
  // the zone list and the catalogs depend on both choices.
  ApplyNetwork();

  // The fixed start is put back on Conferma; it is not edited as a stop.
  if (fixed_start && !stops.empty()) {
    // Counterpart of the insertion in Confirm: without it, reopening the dialog would show the
    // start as a stop and Confirm would insert it a second time. If the start cannot be resolved
    // or its address differs, the first stop stays in the list.
    RouteStop start;
    if (services_->FixedStart(&start) && SameAddress(start, stops.front())) stops.erase(stops.begin());
  }
  hours_ = default_hours;
  minutes_ = default_minutes;
  kind_ = 0;
  UpdateData(false);
  FillList();
  if (QTreeWidget* l = list()) {
    // Room for eight stops before the list scrolls: the laid-out template
    // gave it a few rows only.
    constexpr int kShownRows = 8;
    // For an empty list sizeHintForRow returns -1, and the font height plus 2 is used instead.
    const int row = std::max(l->fontMetrics().height() + 2, l->sizeHintForRow(0));
    l->setMinimumHeight(l->header()->sizeHint().height() + kShownRows * row + 2 * l->frameWidth());
  }
  setWindowTitle(ToQString(title + " - " + (route_name.empty() ? LoadResString(res::kStrUntitled) : route_name)));
  // A parameter nobody named is labelled as the itinerary's column is
  // ("Parametro 1"): an empty name left its edit without a label.
  for (size_t n = 0; n < 4; ++n)
    SetItemText(kParamLabelIds[n],
                param_names[n].empty() ? DialogText("Parametro " + std::to_string(n + 1)) : param_names[n]);
  EnableCatalogBoxes();
  UpdateButtons();
  return true;
}

// Runs in both directions: UpdateData(true) reads the controls into the members and
// UpdateData(false) writes them out. Methods that use house_, hours_, minutes_, texts_ or kind_ as
// typed need the first call before them.
void CRouteStopsDlg::DoDataExchange(DataExchange& dx) {
  dx.Int(res::kCtlRouteStopsMEdit, minutes_, 0, 59);
  dx.Int(res::kCtlStopTimeHEdit, hours_, 0, 23);
  dx.Int(res::kCtlRouteStopsNumberEdit, house_);
  for (size_t n = 0; n < 4; ++n) dx.Text(kParamEditIds[n], texts_[n], static_cast<int>(RouteStop::kParamSize - 1));
  // kind_ is 0 for the address button and 1 for the catalog element button; Add and MakeStop test
  // for 1.
  dx.Radio(res::kCtlAddress, kind_);
}

// Returns -1 when nothing is selected. Rows and `stops` share their indexes, so the result can
// index the vector directly.
int CRouteStopsDlg::SelectedRow() const {
  QTreeWidget* l = list();
  if (!l) return -1;
  const auto items = l->selectedItems();
  return items.size() == 1 ? l->indexOfTopLevelItem(items.front()) : -1;
}

// The raised flag also skips the button update in the selection handler, so the caller has to call
// UpdateButtons itself, as AfterChange does.
void CRouteStopsDlg::ClearSelection() {
  selecting_ = true;
  if (QTreeWidget* l = list()) l->clearSelection();
  selecting_ = false;
}

// Builds the six texts in the order of the list headers; `index` must be valid in `stops`. A
// column stays empty where the stop has no street, zone or catalog, or where its network is not in
// the box.
std::vector<std::string> CRouteStopsDlg::RowTexts(size_t index) const {
  const RouteStop& s = stops[index];
  std::vector<std::string> texts(6);
  texts[0] = std::to_string(index + 1);
  if (QComboBox* nets = Box(res::kCtlMapBox)) {
    const int i = nets->findData(static_cast<uint32_t>(s.networkId));
    if (i >= 0) texts[1] = FromQString(nets->itemText(i));
  }
  if (s.streetId != 0) texts[2] = services_->StreetName(s.networkId, s.streetId) + "  " + std::to_string(s.houseNumber);
  // The low four bits of a zone hold its level, and level 0 means there is no zone to name.
  if ((s.zone & 0xFu) != 0) texts[3] = services_->ZoneName(s.networkId, s.zone);
  texts[4] = std::to_string(s.stopHours) + " : " + std::to_string(s.stopMinutes);
  if (s.catalogId != 0) texts[5] = services_->ElementText(s.networkId, s.catalogId, s.elementId);
  return texts;
}

void CRouteStopsDlg::FillList() {
  QTreeWidget* l = list();
  if (!l) return;
  selecting_ = true;
  l->clear();
  for (size_t i = 0; i < stops.size(); ++i) {
    QStringList row;
    for (const std::string& t : RowTexts(i)) row << ToQString(t);
    l->addTopLevelItem(new QTreeWidgetItem(row));
  }
  selecting_ = false;
}

// An insertion or removal at `row` shifts the rows from there on. After row 2 is deleted, the
// former row 3 stands at index 2 and its number changes from 4 to 3.
void CRouteStopsDlg::RenumberFrom(int row) {
  QTreeWidget* l = list();
  for (int i = std::max(row, 0); i < l->topLevelItemCount(); ++i) l->topLevelItem(i)->setText(0, QString::number(i + 1));
}

// Rebuilds what depends on the chosen network. The new search_ and the DocData of both boxes come
// first, because the zone and street lists are loaded right after them. What was looked up in the
// previous network is dropped: typed_, the element list and the remembered element place, which
// Add could otherwise store under the wrong network.
void CRouteStopsDlg::ApplyNetwork() {
  RouteStopServices::NameSource names = services_->Names(NetworkId());
  search_ = std::make_unique<NameSearch>(names.host, names.scratch);
  street_box_->ResetContent(1);
  street_box_->DocData = names.host;
  zone_box_->DocData = names.host;
  typed_ = PointAddress{};
  SetupZoneList();
  street_box_->LoadItems();
  QComboBox* catalogs = Box(res::kCtlCatalogBox);
  catalogs->clear();
  for (const auto& c : services_->Catalogs(NetworkId())) catalogs->addItem(ToQString(c.text), c.data);
  catalogs->setCurrentIndex(catalogs->count() > 0 ? 0 : -1);
  Box(res::kCtlRouteStopsElementBox)->clear();
  elements_filled_ = false;
  element_placed_ = false;
}

void CRouteStopsDlg::SetupZoneList() {
  if (search_) search_->SetupZoneNameList(Box(res::kCtlTypeBox), zone_box_.get());
}

// Loads the elements of the chosen catalog once; elements_filled_ makes repeated calls cheap until
// the catalog or the network changes. If the service fails, the flag stays false and the next call
// tries again.
void CRouteStopsDlg::FillElements() {
  QComboBox* catalogs = Box(res::kCtlCatalogBox);
  QComboBox* elements = Box(res::kCtlRouteStopsElementBox);
  if (catalogs->currentIndex() < 0) {
    elements->clear();
    elements_filled_ = false;
    return;
  }
  const auto catalog = static_cast<uint16_t>(catalogs->currentData().toUInt());
  if (elements_filled_ || catalog == 0) return;
  std::vector<RouteStopServices::Item> items;
  if (!services_->Elements(NetworkId(), catalog, &items)) return;
  // Filling the box moves its current index, and OnElementChosen must not look up an address for
  // that.
  selecting_ = true;
  elements->clear();
  for (const auto& e : items) elements->addItem(ToQString(e.text), e.data);
  elements->setCurrentIndex(-1);
  selecting_ = false;
  elements_filled_ = true;
}

// Looks up the place of the chosen element and shows it in the address boxes. If there is none,
// element_placed_ turns false and Add resolves the typed address instead.
void CRouteStopsDlg::OnElementChosen() {
  if (selecting_) return;
  QComboBox* elements = Box(res::kCtlRouteStopsElementBox);
  QComboBox* catalogs = Box(res::kCtlCatalogBox);
  if (elements->currentIndex() < 0 || catalogs->currentIndex() < 0) return;
  BusyScope busy("");
  RouteStop address;
  element_placed_ = services_->ElementAddress(NetworkId(), static_cast<uint16_t>(catalogs->currentData().toUInt()),
                                              elements->currentData().toUInt(), &address);
  if (!element_placed_) return;
  // Kept whole, since the boxes show just street, number and zone while the segment and node are
  // needed again in Add.
  element_place_ = address;
  ShowAddress(address);
}

void CRouteStopsDlg::ShowAddress(const RouteStop& a) {
  selecting_ = true;
  street_box_->SetEditText(services_->StreetName(a.networkId ? a.networkId : NetworkId(), a.streetId));
  const int level = static_cast<int>(a.zone & 0xFu);
  QComboBox* tipo = Box(res::kCtlTypeBox);
  // The level is switched before the zone name is written, so the zone box already lists zones of
  // the right level. For level 3 the box goes to index 2; level 0 leaves it as it is.
  if (level >= 1 && level <= tipo->count() && tipo->currentIndex() != level - 1) {
    tipo->setCurrentIndex(level - 1);
    SetupZoneList();
  }
  zone_box_->SetEditText(services_->ZoneName(a.networkId ? a.networkId : NetworkId(), a.zone));
  SetItemInt(res::kCtlRouteStopsNumberEdit, a.houseNumber);
  // Set along with the edit, so ShowsAddressOf compares with the number now shown.
  house_ = a.houseNumber;
  selecting_ = false;
}

// Writes a stop into the controls, the reverse of MakeStop. The network goes first, because
// ApplyNetwork reloads the lists and would otherwise undo the catalog choice made further down.
void CRouteStopsDlg::ShowStop(const RouteStop& s) {
  QComboBox* nets = Box(res::kCtlMapBox);
  const int net = nets->findData(static_cast<uint32_t>(s.networkId));
  if (net >= 0 && net != nets->currentIndex()) {
    nets->setCurrentIndex(net);
    ApplyNetwork();
  }
  ShowAddress(s);
  SetItemInt(res::kCtlStopTimeHEdit, s.stopHours);
  SetItemInt(res::kCtlRouteStopsMEdit, s.stopMinutes);
  for (int n = 0; n < 4; ++n) SetItemText(kParamEditIds[n], s.ParamText(n));
  if (s.catalogId != 0) {
    QComboBox* catalogs = Box(res::kCtlCatalogBox);
    const int c = catalogs->findData(static_cast<uint32_t>(s.catalogId));
    // A catalog that is not in the box gives -1, and FillElements then empties the element list.
    if (c != catalogs->currentIndex()) {
      catalogs->setCurrentIndex(c);
      elements_filled_ = false;
    }
    FillElements();
    // The element is selected under the flag, so OnElementChosen does not replace the stop's own
    // address with that of the element.
    selecting_ = true;
    Box(res::kCtlRouteStopsElementBox)->setCurrentIndex(Box(res::kCtlRouteStopsElementBox)->findData(s.elementId));
    selecting_ = false;
    CheckRadioButton(res::kCtlAddress, res::kCtlCatalogElement, res::kCtlCatalogElement);
  } else {
    CheckRadioButton(res::kCtlAddress, res::kCtlCatalogElement, res::kCtlAddress);
  }
  // Comes after the radio buttons are set, because it reads them to decide whether the catalog
  // boxes are enabled.
  EnableCatalogBoxes();
}

void CRouteStopsDlg::EnableCatalogBoxes() {
  const bool on = IsButtonChecked(res::kCtlCatalogElement) != 0;
  for (int id : {res::kCtlCatalogBox, res::kCtlRouteStopsElementBox, res::kCtlCatalogLabel, res::kCtlElementLabel})
    EnableItem(id, on);
  if (on) FillElements();
}

void CRouteStopsDlg::UpdateButtons() {
  const bool selected = SelectedRow() >= 0;
  EnableItem(res::kCtlRouteStopsDelete, selected);
  EnableItem(res::kCtlRouteStopsEdit, selected);
  EnableItem(res::kCtlRouteStopsSelect, !stops.empty());
  EnableItem(res::kCtlClearSel, filter_active());
}

// Reads the controls and resolves the typed names into `address`. On false the caller must give up
// its change: the input was rejected, nothing was found, or the user declined the nearest point or
// the choice of candidates.
bool CRouteStopsDlg::ValidateAddress(RouteStop* address) {
  if (!UpdateData(true)) return false;
  const int level = Box(res::kCtlTypeBox)->currentIndex() + 1;
  const int found = services_->FindAddress(NetworkId(), street_box_->GetEditText(), zone_box_->GetEditText(), level,
                                           house_, address);
  switch (found) {
    case -1:
      return false;
    case 0:
      ShowMessageBox(LoadResString(res::kStrNoAddress), MB_OK | MB_ICONSTOP);
      return false;
    case 2:
      return ShowMessageBox(LoadResString(res::kStrTakeNearest), MB_YESNO | MB_ICONQUESTION) == IDYES;
    case 3: {
      std::string zone_name;
      if (!services_->ChooseAddress(NetworkId(), address, &zone_name)) return false;
      selecting_ = true;
      // The box takes the name of the chosen candidate, so it shows the zone that is stored.
      zone_box_->SetEditText(zone_name);
      selecting_ = false;
      return true;
    }
    default:
      return true;
  }
}

// Tells whether the boxes still show the address of `s`, by comparing names, number, level and
// network. It reads house_, so UpdateData(true) has to come first, as in Add and Modify. A stop
// without a zone level skips the level check.
bool CRouteStopsDlg::ShowsAddressOf(const RouteStop& s) const {
  const uint16_t net = s.networkId ? s.networkId : NetworkId();
  const int level = static_cast<int>(s.zone & 0xFu);
  if (net != NetworkId() || house_ != s.houseNumber) return false;
  if (level >= 1 && Box(res::kCtlTypeBox)->currentIndex() != level - 1) return false;
  return street_box_->GetEditText() == services_->StreetName(net, s.streetId) &&
         zone_box_->GetEditText() == services_->ZoneName(net, s.zone);
}

// Joins the resolved place with what the dialog holds: street, segment, node, point and zone come
// from `address`, while network, house number, stop time and texts come from the controls. It
// reads the exchanged members, so UpdateData(true) must have succeeded before.
RouteStop CRouteStopsDlg::MakeStop(const RouteStop& address) const {
  RouteStop s;  // every other byte zero
  s.networkId = NetworkId();
  s.streetId = address.streetId;
  s.houseNumber = house_;
  s.segmentId = address.segmentId;
  s.nodeId = address.nodeId;
  s.pointId = address.pointId;
  s.zone = address.zone;
  s.stopHours = hours_;
  s.stopMinutes = minutes_;
  for (int n = 0; n < 4; ++n) s.SetParamText(n, texts_[static_cast<size_t>(n)]);
  QComboBox* catalogs = Box(res::kCtlCatalogBox);
  QComboBox* elements = Box(res::kCtlRouteStopsElementBox);
  // The catalog ids are stored only with the element button on and both boxes chosen; otherwise
  // they stay 0, which RowTexts and ShowStop take as no catalog.
  if (kind_ == 1 && catalogs->currentIndex() >= 0 && elements->currentIndex() >= 0) {
    s.catalogId = static_cast<uint16_t>(catalogs->currentData().toUInt());
    s.elementId = elements->currentData().toUInt();
  }
  return s;
}

void CRouteStopsDlg::Add() {
  if (!UpdateData(true)) return;  // the radio choice and the number as shown
  RouteStop address;
  // A catalog element whose address the boxes still show stands at its own
  // place; a changed address is looked up as typed.
  const bool element = kind_ == 1 && element_placed_ && Box(res::kCtlRouteStopsElementBox)->currentIndex() >= 0 &&
                       ShowsAddressOf(element_place_);
  if (element) {
    address = element_place_;
  } else if (!ValidateAddress(&address)) {
    return;
  }
  const RouteStop stop = MakeStop(address);
  const int selected = SelectedRow();
  // The new stop goes in front of the selected one, or at the end without a selection. With three
  // stops and row 1 selected it gets index 1 and the old row 1 moves to 2; with none selected it
  // gets index 3.
  const int row = selected >= 0 ? selected : static_cast<int>(stops.size());
  stops.insert(stops.begin() + row, stop);
  QStringList texts;
  for (const std::string& t : RowTexts(static_cast<size_t>(row))) texts << ToQString(t);
  selecting_ = true;
  list()->insertTopLevelItem(row, new QTreeWidgetItem(texts));
  selecting_ = false;
  RenumberFrom(row);
  AfterChange();
}

void CRouteStopsDlg::Modify() {
  const int row = SelectedRow();
  if (row < 0) return;
  if (!UpdateData(true)) return;
  // An address left as the stop showed it keeps the stop's own place: a stop
  // clicked on the map keeps its segment and its point on it, also where the
  // text (a way without a name shows its locality alone) would resolve
  // elsewhere.
  const RouteStop& shown = stops[static_cast<size_t>(row)];
  RouteStop address;
  if (ShowsAddressOf(shown)) {
    address = shown;
  } else if (!ValidateAddress(&address)) {
    return;
  }
  stops[static_cast<size_t>(row)] = MakeStop(address);
  QStringList texts;
  for (const std::string& t : RowTexts(static_cast<size_t>(row))) texts << ToQString(t);
  selecting_ = true;
  // takeTopLevelItem hands ownership of the item to the caller, so it has to be deleted here. The
  // replacement goes in at the same index, and no other row needs a new number.
  delete list()->takeTopLevelItem(row);
  list()->insertTopLevelItem(row, new QTreeWidgetItem(texts));
  selecting_ = false;
  AfterChange();
}

void CRouteStopsDlg::Delete() {
  const int row = SelectedRow();
  if (row < 0) return;
  // Vector and list lose the same index, which keeps them parallel; RenumberFrom then closes the
  // gap in the numbers.
  stops.erase(stops.begin() + row);
  selecting_ = true;
  delete list()->takeTopLevelItem(row);
  selecting_ = false;
  RenumberFrom(row);
  AfterChange();
}

// Keeps only the stops that match the chosen segment conditions. The user edits a copy, so
// cancelling leaves the conditions as they were.
void CRouteStopsDlg::Select() {
  CSegmentConditionList edited = conditions;
  if (!services_->SelectSegments(&edited)) return;
  conditions = std::move(edited);
  // While a filter is active the saved list is left alone: a second Select narrows the stops
  // already shown, and Unselect still goes back to the list saved earlier.
  if (!filter_active()) saved_stops = stops;
  std::vector<RouteStop> kept;
  for (const RouteStop& s : stops)
    if (services_->StopMatches(conditions, s)) kept.push_back(s);
  stops = std::move(kept);
  FillList();
  if (stops.empty()) FocusItem(res::kCtlRouteStopsAdd);
  UpdateButtons();
}

void CRouteStopsDlg::Unselect() {
  if (!filter_active()) return;
  stops = std::move(saved_stops);
  // A moved-from vector has unspecified contents, so it is emptied explicitly.
  saved_stops.clear();
  FillList();
  FocusItem(res::kCtlRouteStopsAdd);
  UpdateButtons();
}

// Last step of Add, Modify and Delete. The focus leaves the Edit and Delete buttons before
// UpdateButtons disables them for want of a selection.
void CRouteStopsDlg::AfterChange() {
  ClearSelection();
  QWidget* focus = focusWidget();
  if (focus && (ControlId(focus) == res::kCtlRouteStopsDelete || ControlId(focus) == res::kCtlRouteStopsEdit))
    FocusItem(res::kCtlRouteStopsAdd);
  UpdateButtons();
}

// Requires two points in all: two stops, or one stop plus the fixed start. The start is inserted
// only after the checks have passed, so a refusal leaves `stops` untouched. After true the caller
// must close the dialog, because another call would insert the start again.
bool CRouteStopsDlg::Confirm() {
  if (stops.empty() || (stops.size() == 1 && !fixed_start)) {
    ShowMessageBox(LoadResString(res::kStrTooFewStops), MB_OK | MB_ICONSTOP);
    return false;
  }
  if (fixed_start) {
    RouteStop start;
    if (!services_->FixedStart(&start)) {
      ShowMessageBox(LoadResString(res::kStrBadFixedStart), MB_OK | MB_ICONSTOP);
      return false;
    }
    RouteStop first;  // only the network and the address: no stop time, no texts
    first.networkId = start.networkId;
    first.streetId = start.streetId;
    first.houseNumber = start.houseNumber;
    first.segmentId = start.segmentId;
    first.nodeId = start.nodeId;
    first.zone = start.zone;
    stops.insert(stops.begin(), first);
  }
  if (QTreeWidget* l = list())
    for (int c = 0; c < 6; ++c) column_widths[static_cast<size_t>(c)] = l->columnWidth(c);
  // Stored as a level for the next opening. Without a choice the index is -1, which gives 0 and is
  // raised to 1.
  zone_level = static_cast<uint8_t>(std::clamp(Box(res::kCtlTypeBox)->currentIndex() + 1, 1, 6));
  return true;
}

void CRouteStopsDlg::OnPaint(QPainter&) {
  SetHelpContext(kHelpTopic);
}

void CRouteStopsDlg::OnOK() {
  if (!Confirm()) return;
  compute = 0;
  EndDialog(IDOK);
}

}  // namespace tebin
