/*
 * Implements a floating panel of three pages that share one CTrapDoor, which holds the network,
 * the namer and the service callbacks. The first page passes the selected row to
 * RunMaintenanceOperation and shows the text it returns. The second keeps an edit field and five
 * digit sliders in step and sends each new value to the services at once. The third copies the
 * network header into its fields and writes them back only after the checks pass. CTrapFrame wraps
 * the sheet in a tool window that hides instead of closing.
 */
#include "netedit/ui/maintenance_panel.h"

#include <algorithm>

#include <QCloseEvent>
#include <QListWidget>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include "netdb/db/net_db.h"
#include "foundation/ui/small_dialogs.h"
#include "netdb/names/maintenance.h"
#include "netdb/naming/element_names.h"
#include "netedit/ui/maintenance_operations.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/qt_text.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/string_ids_shown.h"
#include "tebin/ui/dialog_texts.h"
#include "foundation/util/text_utils.h"

namespace tebin {
namespace {

// The position of a name is the entry number passed to get_value and set_value, so the order
// cannot change on its own. Entries from 3 on are the label values that ApplyValue cuts to a byte.
const char* const kEntryNames[CTrapPage2::kEntries] = {
    "Ricerca nodo",           "Ricerca segmento",           "Spezza segmento",
    "Margine numero civico",  "Altezza numero civico",      "Larghezza numero civico",
    "Rosso sfondo numero civico", "Verde sfondo numero civico", "Blu sfondo numero civico"};
// Lowest digit first; both conversions between sliders and number rely on this order.
const int kSliderIds[5] = {res::kCtlX1Slider, res::kCtlX10Slider, res::kCtlX100Slider, res::kCtlX1000Slider,
                           res::kCtlX10000Slider};  // x1 .. x10000

}  // namespace

// ---- Operazioni ---------------------------------------------------------------

CTrapPage1::CTrapPage1(CTrapDoor* sheet) : PropertyPage(res::kDlgMaintenanceOperations), owner_(sheet) {
  BindCommand(res::kCtlRun, [this] {
    // With no row selected, currentRow is -1, which Run rejects.
    if (auto* list = ItemAs<QListWidget>(res::kCtlMaintenanceOperationsList)) Run(list->currentRow());
  });
  BindCommand(res::kCtlMaintenanceFolder, [this] { ChooseFolder(); });
}

bool CTrapPage1::OnInitDialog() {
  PropertyPage::OnInitDialog();
  // Rows are added in operation order, so the row number is the operation number that Run expects.
  if (auto* list = ItemAs<QListWidget>(res::kCtlMaintenanceOperationsList))
    for (int op = 0; op < kMaintenanceOperationCount; ++op) list->addItem(ToQString(MaintenanceOperationName(op)));
  return true;
}

void CTrapPage1::ChooseFolder() {
  MaintenanceServices& services = owner_->services();
  std::string folder = services.export_folder;
  // Without a choose_folder service the built-in browser runs on the spot. Either way the choice
  // goes into a local copy, so cancelling leaves the stored folder alone.
  const bool chosen = services.choose_folder ? services.choose_folder(&folder) : [&folder, this] {
    CFolderBrowser browser(folder);
    if (browser.Browse(this) != CFolderBrowser::kChosen) return false;
    folder = browser.path;
    return true;
  }();
  if (!chosen || folder.empty()) return;
  // File names are appended to the folder, so "/maps" is stored as "/maps/".
  if (folder.back() != '/') folder += '/';
  services.export_folder = folder;
  SetItemText(res::kCtlMaintenanceOperationsLabel, FillPlaceholders(LoadResString(res::kStrToolFolder), {folder}));
}

void CTrapPage1::Run(int operation) {
  if (operation < 0 || operation >= kMaintenanceOperationCount) return;
  if (owner_->net() == nullptr || owner_->names() == nullptr) {
    SetItemText(res::kCtlMaintenanceOperationsLabel, LoadResString(res::kStrNoNetworkOpen));
    return;
  }
  MaintenanceContext context;
  context.db = owner_->net();
  context.names = owner_->names();
  context.services = &owner_->services();
  context.folder = owner_->services().export_folder;
  // Repeated here because the folder may have been set by whoever filled the services, without
  // passing through ChooseFolder.
  if (!context.folder.empty() && context.folder.back() != '/') context.folder += '/';
  context.parent = this;
  // Hides the top-level window without destroying it, so this page is still alive when the outcome
  // is written after the operation returns.
  context.close_panel = [this] { owner_->window()->hide(); };
  const std::string text = RunMaintenanceOperation(context, operation);
  // An empty outcome, such as a cancelled question, leaves the previous text in place.
  if (!text.empty()) SetItemText(res::kCtlMaintenanceOperationsLabel, text);
}

// ---- Valori -------------------------------------------------------------------

CTrapPage2::CTrapPage2(CTrapDoor* sheet) : PropertyPage(res::kDlgMaintenanceValues), owner_(sheet) {
  BindNotify(res::kCtlSearchTypeList, LBN_SELCHANGE, [this] {
    if (auto* list = ItemAs<QListWidget>(res::kCtlSearchTypeList)) SelectEntry(list->currentRow());
  });
  BindNotify(res::kCtlCurrentValueEdit, EN_CHANGE, [this] { OnValueChanged(); });
  // A new test point shows the current value again.
  auto moved = [this] {
    bool okx = false, oky = false;
    const int64_t x = ItemInt(res::kCtlXEdit, &okx), y = ItemInt(res::kCtlYEdit, &oky);
    // Both fields must hold numbers that fit an int before the point moves, so a half-typed
    // coordinate such as a lone minus sign keeps the old point.
    if (okx && oky && x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX) {
      test_point = QPoint(static_cast<int>(x), static_cast<int>(y));
      OnValueChanged();
    }
  };
  BindNotify(res::kCtlXEdit, EN_CHANGE, moved);
  BindNotify(res::kCtlYEdit, EN_CHANGE, moved);
}

bool CTrapPage2::OnInitDialog() {
  PropertyPage::OnInitDialog();
  if (auto* list = ItemAs<QListWidget>(res::kCtlSearchTypeList))
    for (const char* name : kEntryNames) list->addItem(ToQString(DialogText(name)));
  // Each slider stands for one decimal digit, hence 0 to 9.
  for (int id : kSliderIds)
    if (auto* slider = ItemAs<QSlider>(id)) slider->setRange(0, 9);
  MaintenanceServices& services = owner_->services();
  // Must be filled before SelectEntry(0) below: writing the edit field triggers its change
  // handler, which would otherwise send a 0 to the services as the value of the first entry.
  for (int i = 0; i < kEntries; ++i) values[static_cast<size_t>(i)] = services.get_value ? services.get_value(i) : 0;
  SetItemInt(res::kCtlXEdit, test_point.x());
  SetItemInt(res::kCtlYEdit, test_point.y());
  SelectEntry(0);
  return true;
}

void CTrapPage2::SelectEntry(int entry) {
  if (entry < 0 || entry >= kEntries) return;
  // Set before the edit field is written, since the resulting change is applied to whichever entry
  // is selected then; in the other order the new entry's value would overwrite the old entry.
  selected_ = entry;
  if (auto* list = ItemAs<QListWidget>(res::kCtlSearchTypeList)) {
    // Signals are held back so that setting the row does not call this method again through the
    // list's selection handler.
    const bool was = list->blockSignals(true);
    list->setCurrentRow(entry);
    list->blockSignals(was);
  }
  SetItemInt(res::kCtlCurrentValueEdit, values[static_cast<size_t>(entry)]);
}

// Adds the digits up from the lowest: sliders at 5, 2, 1, 0 and 0 give 5 + 20 + 100 = 125. The
// largest result is 99999, and a missing slider counts as 0.
void CTrapPage2::OnSliderMoved() {
  uint32_t value = 0, scale = 1;
  for (int id : kSliderIds) {
    auto* slider = ItemAs<QSlider>(id);
    value += scale * static_cast<uint32_t>(slider ? std::clamp(slider->value(), 0, 9) : 0);
    scale *= 10;
  }
  SetItemInt(res::kCtlCurrentValueEdit, value);  // the edit's change applies it
}

void CTrapPage2::OnHScroll(int, int, QWidget* bar) {
  // Vertical sliders arrive here too, through OnVScroll. Other scroll bars are ignored.
  if (bar != nullptr && std::find(std::begin(kSliderIds), std::end(kSliderIds), ControlId(bar)) != std::end(kSliderIds))
    OnSliderMoved();
}

void CTrapPage2::OnValueChanged() {
  uint32_t value = 0;
  if (!ParseInteger(ItemText(res::kCtlCurrentValueEdit), &value)) return;  // not a number yet: nothing applied
  // For 123456 the loop sets 6, 5, 4 and 3, which leaves 12, and the last slider is capped at 9.
  // The sliders then read 93456, but the full 123456 is still what gets applied.
  uint32_t rest = value;
  for (int i = 0; i < 5; ++i) {
    // The highest slider takes whatever lies above the four lower digits, at most 9.
    const uint32_t digit = i < 4 ? rest % 10 : std::min<uint32_t>(rest, 9);
    rest /= 10;
    if (auto* slider = ItemAs<QSlider>(kSliderIds[i])) {
      // Without this, moving a slider from code could be taken for a user's move and put the
      // capped digits back into the edit field.
      const bool was = slider->blockSignals(true);
      slider->setValue(static_cast<int>(digit));
      slider->blockSignals(was);
    }
  }
  ApplyValue(value);
}

void CTrapPage2::ApplyValue(uint32_t value) {
  // Only the low eight bits survive, so 300 is stored and passed on as 44.
  if (selected_ >= 3) value &= 0xFF;  // the label values are bytes
  values[static_cast<size_t>(selected_)] = value;
  MaintenanceServices& services = owner_->services();
  if (services.set_value) services.set_value(selected_, value);
  if (selected_ == 0 && services.set_search_radius) services.set_search_radius(value);
  // Only the first three entries are distances that a circle can show. The visibility test keeps
  // the preview off the map while the page is still being set up or is hidden.
  if (selected_ <= 2 && isVisible()) DrawPreview(value);
}

void CTrapPage2::DrawPreview(uint32_t radius) {
  MaintenanceServices& services = owner_->services();
  if (!services.show_circle) return;
  // Entry 1 draws the segment kind, while entries 0 and 2 draw the node kind. The cap at 100000 is
  // applied before the cast, because a large unsigned value would not fit an int.
  services.show_circle(selected_ == 1 ? 1 : 0, test_point, static_cast<int>(std::min<uint32_t>(radius, 100000)));
}

// ---- DB Info ------------------------------------------------------------------

namespace {
}  // namespace

CTrapPage3::CTrapPage3(CTrapDoor* sheet) : PropertyPage(res::kDlgMaintenanceDbInfo), owner_(sheet) {
  BindCommand(res::kCtlMaintenanceDbInfoEdit, [this] { Apply(); });
}

// Reads the header afresh whenever the page comes to the front, so edits that were not applied are
// dropped on a page switch.
bool CTrapPage3::OnSetActive() {
  LoadHeader();
  return true;
}

void CTrapPage3::LoadHeader() {
  CNetDB* db = owner_->net();
  // The controls must exist before UpdateData can fill them. With no network open the fields keep
  // their earlier contents.
  if (db == nullptr || !built()) return;
  const DBData& h = db->header();
  number_ = h.ID;
  version_ = h.MajorVersion;
  comment_ = h.Commento;
  zone_name_ = h.StandardZoneName;
  name_ = h.Nome;
  // The month list counts from 0, so March, stored as 3, becomes 2. A stored month outside 1 to 12
  // becomes -1, no choice, and Apply then leaves it alone.
  month_index_ = h.Mese >= 1 && h.Mese <= 12 ? h.Mese - 1 : -1;
  year_ = h.Anno;
  scale_ = h.Scala;
  x1_ = h.X1;
  y1_ = h.Y1;
  x2_ = h.X2;
  y2_ = h.Y2;
  width_ = h.Larghezza;
  height_ = h.Altezza;
  // False copies the fields into the controls; Apply passes true for the other direction.
  UpdateData(false);
}

// One list serves both directions, so a field added to the page needs a line here as well as in
// LoadHeader and Apply. The scale accepts 0 to 2.
void CTrapPage3::DoDataExchange(DataExchange& dx) {
  dx.Int(res::kCtlNumberEdit, number_);
  dx.Int(res::kCtlVersionEdit, version_);
  dx.Text(res::kCtlCommentEdit, comment_);
  dx.Text(res::kCtlStdNameEdit, zone_name_);
  dx.Text(res::kCtlMaintenanceDbInfoNameEdit, name_);
  dx.Index(3822, month_index_);
  dx.Int(res::kCtlYear19Edit, year_);
  dx.Int(res::kCtlScaleEdit, scale_, 0, 2);
  dx.Int(res::kCtlX1Edit, x1_);
  dx.Int(res::kCtlMaintenanceDbInfoY1Edit, y1_);
  dx.Int(res::kCtlMaintenanceDbInfoX2Edit, x2_);
  dx.Int(res::kCtlMaintenanceDbInfoY2Edit, y2_);
  dx.Int(res::kCtlMaintenanceDbInfoWidthEdit, width_);
  dx.Int(res::kCtlMaintenanceDbInfoHeightEdit, height_);
}

bool CTrapPage3::Apply() {
  CNetDB* db = owner_->net();
  // A control whose text fails its check stops here, before the header is touched.
  if (db == nullptr || !UpdateData(true)) return false;
  // The node grid's cell lists follow the rectangle and the cell size:
  // values that give no grid (a zero cell, an inverted rectangle) or
  // another one would leave the nodes in the wrong lists.
  DBData proposed = db->header();
  proposed.X1 = x1_;
  proposed.Y1 = y1_;
  proposed.X2 = x2_;
  proposed.Y2 = y2_;
  proposed.Larghezza = width_;
  proposed.Altezza = height_;
  uint32_t columns = 0, rows = 0, cells = 0, old_columns = 0, old_rows = 0, old_cells = 0;
  if (!ComputeGridShape(proposed, &columns, &rows, &cells) ||
      !ComputeGridShape(db->header(), &old_columns, &old_rows, &old_cells) || columns != old_columns ||
      rows != old_rows) {
    // If the string table has no long message, the short one is used.
    std::string text = LoadResString(res::kStrGridCannotChange);
    ShowMessageBox(text.empty() ? LoadResString(res::kStrGridCannotChangeShort) : text, MB_OK | MB_ICONSTOP);
    return false;
  }
  DBData& h = db->mutable_header();
  h.ID = number_;
  h.MajorVersion = version_;
  h.Commento = comment_;
  h.StandardZoneName = zone_name_;
  h.Nome = name_;
  // With no month chosen the stored month stays, while the other fields of the page are still
  // written.
  if (month_index_ >= 0 && month_index_ < 12) h.Mese = static_cast<uint8_t>(month_index_ + 1);
  h.Anno = year_;
  h.Scala = scale_;
  h.X1 = x1_;
  h.Y1 = y1_;
  h.X2 = x2_;
  h.Y2 = y2_;
  h.Larghezza = width_;
  h.Altezza = height_;
  if (owner_->services().mark_modified) owner_->services().mark_modified();
  return true;
}

// ---- Indicator, sheet, frame ----------------------------------------------------

CTrapIndicator::CTrapIndicator(QWidget* parent) : QWidget(parent) { SetControlId(this, 4096); }

void CTrapIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The background is painted first, so the corners around the disc take the window's colour.
  painter.fillRect(rect(), palette().window());
  painter.setBrush(QColor(0, 0, 255));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(rect());
}

// The pages live in TrapPagesHolder, a base listed before PropertySheet, so they are destroyed
// only after the sheet's own destructor has run. Their constructors merely store the pointer to
// this sheet and do not call back into it while it is being built.
CTrapDoor::CTrapDoor(CNetDB* net, ElementNames* names, MaintenanceServices services, QWidget* parent)
    : PropertySheet(LoadResString(res::kStrTrapDoor), parent),
      net_(net),
      names_(names),
      services_(std::move(services)) {
  page1_ = std::make_unique<CTrapPage1>(this);
  page2_ = std::make_unique<CTrapPage2>(this);
  page3_ = std::make_unique<CTrapPage3>(this);
  AddPage(page1_.get(), "Operazioni");
  AddPage(page2_.get(), "Valori");
  AddPage(page3_.get(), "DB Info");
}

CTrapDoor::~CTrapDoor() = default;

bool CTrapDoor::OnInitDialog() {
  PropertySheet::OnInitDialog();
  ShowItem(IDOK, false);
  ShowItem(IDCANCEL, false);
  // The old width is kept so that the disc lands in the added strip: of the 100 new pixels, 25 are
  // left free on each side of the 50-pixel disc.
  const int w = width();
  setMinimumWidth(w + 100);
  resize(w + 100, height());
  indicator_ = new CTrapIndicator(this);
  indicator_->setGeometry(w + 25, 25, 50, 50);
  indicator_->show();
  return true;
}

// The sheet starts without a parent and becomes a child in CreateChild, which runs before the
// layout takes it. The window is shown without taking the focus from the map.
CTrapFrame::CTrapFrame(CNetDB* net, ElementNames* names, MaintenanceServices services, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      sheet_(std::make_unique<CTrapDoor>(net, names, std::move(services))) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowTitle(ToQString(LoadResString(res::kStrTrapDoor)));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  sheet_->CreateChild(this);
  layout->addWidget(sheet_.get());
}

CTrapFrame::~CTrapFrame() {
  // The sheet is a child window owned here, not by Qt.
  if (sheet_) sheet_->setParent(nullptr);
}

// The sheet survives a close, so the tuned values and the chosen folder are still there when the
// panel is shown again.
void CTrapFrame::closeEvent(QCloseEvent* event) {
  event->ignore();  // closing only hides the panel
  hide();
}

}  // namespace tebin
