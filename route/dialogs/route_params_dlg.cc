#include "route/dialogs/route_params_dlg.h"

#include <cstdio>

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeWidget>

#include "route/dialogs/speed_edit_ids.h"
#include "foundation/listwnd/color_controls.h"
#include "foundation/ui/xcombo_messages.h"
#include "netdb/names/name_lists.h"
#include "netdb/ui/name_combos.h"
#include "netdb/ui/name_search.h"
#include "foundation/listwnd/fill_style.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/help.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/dialog_texts.h"
#include "foundation/ui/shared_controls.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {

// String-table texts of these dialogs.

constexpr uint8_t kLocalityToNation = 0x7E;  // zone levels 1-6

void StopBox(uint32_t id) { ShowMessageBox(LoadResString(id), MB_OK | MB_ICONSTOP); }

// New scroll position for a scroll-bar message, held to 0..100.
int ScrollTarget(int code, int position, int current, int page) {
  int v = current;
  switch (code) {
    case SB_LINELEFT: v -= 1; break;
    case SB_LINERIGHT: v += 1; break;
    case SB_PAGELEFT: v -= page; break;
    case SB_PAGERIGHT: v += page; break;
    case SB_LEFT: v = 0; break;
    case SB_RIGHT: v = 100; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: v = position; break;
    default: break;
  }
  return std::clamp(v, 0, 100);
}

QScrollBar* ScrollBarOf(Dialog* d, int id) { return qobject_cast<QScrollBar*>(d->Item(id)); }

FillStyle FillOfZone(const IsoZone& z) {
  FillStyle f;
  f.brush_style = static_cast<int32_t>(z.BrushStyle);
  f.hatch = z.Hatch;
  f.back_color = z.BackColor;
  f.main_color = z.Color;
  f.transparent = z.Transparent;
  return f;
}

IsoZone ZoneOfFill(const FillStyle& f) {
  IsoZone z;
  z.BrushStyle = static_cast<uint32_t>(f.brush_style);
  z.Hatch = f.hatch;
  z.BackColor = f.back_color;
  z.Color = f.main_color;
  z.Transparent = f.transparent;
  return z;
}

}  // namespace

// ---- departure page ----

CRouteDeparturePage::CRouteDeparturePage(RouteSettings* settings, int* route_type)
    : Dialog(res::kDlgRouteDeparture), settings_(settings), route_type_(route_type) {
  BindCommand(res::kCtlSystemTime, [this] { EnableTimeEdits(); });
  for (size_t i = 0; i < kPresets.size(); ++i) {
    static constexpr int kRadioIds[] = {res::kCtlFastest, res::kCtlShortest, res::kCtlCheapest, res::kCtlNoToll};
    BindCommand(kRadioIds[i], [this, i] {
      for (int n = 0; n < 3; ++n) weights_[static_cast<size_t>(n)] = kPresets[i][static_cast<size_t>(n)];
      ShowWeights();
    });
  }
}

bool CRouteDeparturePage::OnInitDialog() {
  Dialog::OnInitDialog();
  for (int id : {res::kCtlTimeScroll, res::kCtlSpaceScroll, res::kCtlCostScroll})
    if (QScrollBar* bar = ScrollBarOf(this, id)) bar->setRange(0, 100);
  RefillVehicles();
  if (auto* box = ItemAs<QComboBox>(res::kCtlVehicleBox); box && box->count() > 0) box->setCurrentIndex(0);
  ShowItem(res::kCtlReachability, false);
  return true;
}

void CRouteDeparturePage::RefillVehicles() {
  auto* box = ItemAs<QComboBox>(res::kCtlVehicleBox);
  if (!box) return;
  const QString before = box->currentText();
  box->clear();
  for (const Vehicle& v : settings_->vehicles) box->addItem(ToQString(v.Name));
  const int again = before.isEmpty() ? -1 : box->findText(before);
  box->setCurrentIndex(again >= 0 ? again : (box->count() > 0 ? 0 : -1));
}

void CRouteDeparturePage::Load() {
  const RouteParams& p = settings_->params;
  hour_ = p.Hour;
  minute_ = p.Minute;
  day_ = p.Day;
  week_ = p.Week;
  const int count = static_cast<int>(settings_->vehicles.size());
  vehicle_ = p.Vehicle >= 0 && p.Vehicle < count ? p.Vehicle : (count > 0 ? 0 : -1);
  // Reachability has no radio of its own here: it is offered as point to point.
  type_ = *route_type_ >= 0 && *route_type_ <= 3 ? *route_type_ : 0;
  system_time_ = settings_->useSystemTime ? 1 : 0;
  weights_ = {settings_->Alpha, settings_->Beta, settings_->Gamma};
  UpdateData(false);
  ShowWeights();
  EnableTimeEdits();
}

void CRouteDeparturePage::DoDataExchange(DataExchange& dx) {
  dx.Check(res::kCtlSystemTime, system_time_);
  dx.Int(res::kCtlRouteDepartureHourEdit, hour_, 0, 23);
  dx.Int(res::kCtlRouteDepartureMinuteEdit, minute_, 0, 59);
  dx.Index(res::kCtlDayBox, day_);
  dx.Int(res::kCtlWeekEdit, week_, 1, kWeeksPerYear);
  dx.Index(res::kCtlVehicleBox, vehicle_);
  dx.Radio(res::kCtlPointPoint, type_);
}

void CRouteDeparturePage::ShowWeights() {
  static constexpr int kBars[] = {res::kCtlTimeScroll, res::kCtlSpaceScroll, res::kCtlCostScroll};
  static constexpr int kLabels[] = {res::kCtlRouteDepartureTimeValue, res::kCtlRouteDepartureSpaceValue,
                                    res::kCtlRouteDepartureCostValue};
  static constexpr int kRadios[] = {res::kCtlFastest, res::kCtlShortest, res::kCtlCheapest, res::kCtlNoToll};
  for (int n = 0; n < 3; ++n) {
    if (QScrollBar* bar = ScrollBarOf(this, kBars[n])) bar->setValue(weights_[static_cast<size_t>(n)]);
    SetItemInt(kLabels[n], weights_[static_cast<size_t>(n)]);
  }
  // A criterion stays ticked only while the weights equal its preset.
  for (size_t i = 0; i < kPresets.size(); ++i) {
    const bool match = weights_[0] == kPresets[i][0] && weights_[1] == kPresets[i][1] && weights_[2] == kPresets[i][2];
    CheckButton(kRadios[i], match ? 1 : 0);
  }
}

void CRouteDeparturePage::OnHScroll(int code, int position, QWidget* bar) {
  const int id = ControlId(bar);
  const int n = id == res::kCtlTimeScroll ? 0 : id == res::kCtlSpaceScroll ? 1 : id == res::kCtlCostScroll ? 2 : -1;
  if (n < 0) return;
  weights_[static_cast<size_t>(n)] = ScrollTarget(code, position, weights_[static_cast<size_t>(n)], 10);
  ShowWeights();
}

void CRouteDeparturePage::EnableTimeEdits() {
  const bool manual = IsButtonChecked(res::kCtlSystemTime) == 0;
  for (int id :
       {res::kCtlRouteDepartureHourEdit, res::kCtlRouteDepartureMinuteEdit, res::kCtlDayBox, res::kCtlWeekEdit})
    EnableItem(id, manual);
}

bool CRouteDeparturePage::Validate() {
  if (!UpdateData(true)) return false;
  if (weights_[0] == 0 && weights_[1] == 0 && weights_[2] == 0) {
    StopBox(res::kStrWeightNeeded);
    return false;
  }
  return true;
}

void CRouteDeparturePage::Collect() {
  RouteParams& p = settings_->params;
  p.Hour = static_cast<uint8_t>(hour_);
  p.Minute = static_cast<uint8_t>(minute_);
  p.Day = std::clamp(day_, 0, kWeekdays - 1);
  p.Week = static_cast<uint8_t>(week_);
  p.Vehicle = vehicle_ >= 0 ? vehicle_ : 0;
  settings_->useSystemTime = system_time_ ? 1 : 0;
  settings_->Alpha = static_cast<uint8_t>(weights_[0]);
  settings_->Beta = static_cast<uint8_t>(weights_[1]);
  settings_->Gamma = static_cast<uint8_t>(weights_[2]);
  *route_type_ = type_ >= 0 ? type_ : 0;
}

// ---- start page ----

CRouteStartPage::CRouteStartPage(RouteSettings* settings, RouteParamsServices* services)
    : Dialog(res::kDlgRouteStandard), settings_(settings), services_(services) {
  BindNotify(res::kCtlTypeBox, CBN_SELCHANGE, [this] {
    MarkChanged();
    SetupZoneList();
  });
  BindNotify(res::kCtlNumberEdit, EN_CHANGE, [this] { MarkChanged(); });
  OnMessage(XCN_CHANGE, [this](WPARAM, LPARAM) -> LRESULT {
    MarkChanged();
    return 0;
  });
  OnMessage(XCN_DROPDOWN, [this](WPARAM id, LPARAM) -> LRESULT {
    OnListAsked(static_cast<int>(id));
    return 0;
  });
}

CRouteStartPage::~CRouteStartPage() = default;

bool CRouteStartPage::OnInitDialog() {
  Dialog::OnInitDialog();
  NameComboHost* host = services_->name_host();
  search_ = std::make_unique<NameSearch>(host, services_->name_scratch());
  loading_ = true;
  street_box_ = NameBoxOver<CStreetCombo>(this, res::kCtlRouteStandardStreetPlace, res::kCtlRouteStandardStreetBox, 90);
  zone_box_ = NameBoxOver<CElementCombo>(this, res::kCtlRouteStandardNamePlace, res::kCtlNameBox, 90);
  street_box_->DocData = host;
  zone_box_->DocData = host;
  street_box_->LoadItems();
  const DefaultPointSetting& point = settings_->defaultPoint;
  if (auto* tipo = ItemAs<QComboBox>(res::kCtlTypeBox)) {
    // Levels 1 (locality) .. 6 (nation), named as in every zone-level box.
    search_->FillLevelCombo(tipo, kSixZoneLevels);
    const int level = static_cast<int>(point.zone & 0xFu);
    tipo->setCurrentIndex(level >= 1 && level <= tipo->count() ? level - 1 : -1);
  }
  SetupZoneList();
  street_box_->SetEditText(services_->StreetName(point.streetId));
  zone_box_->SetEditText(services_->ZoneName(point.zone));
  house_ = point.houseNumber;
  SetItemInt(res::kCtlNumberEdit, house_);
  loading_ = false;
  address_changed_ = false;
  return true;
}

void CRouteStartPage::SetupZoneList() {
  if (search_) search_->SetupZoneNameList(ItemAs<QComboBox>(res::kCtlTypeBox), zone_box_.get());
}

void CRouteStartPage::OnListAsked(int box_id) {
  if (!search_) return;
  MarkChanged();
  // The lookups write the names they found into the boxes.
  const bool was_loading = loading_;
  loading_ = true;
  auto* tipo = ItemAs<QComboBox>(res::kCtlTypeBox);
  if (box_id == res::kCtlRouteStandardStreetBox)
    search_->OnZoneNameEntered(street_box_.get(), tipo, zone_box_.get(), &typed_);
  else if (box_id == res::kCtlNameBox)
    search_->OnStreetNameEntered(street_box_.get(), tipo, zone_box_.get(), &typed_);
  loading_ = was_loading;
}

void CRouteStartPage::Load() {
  loading_ = true;
  wait_hours_ = settings_->WaitHours;
  wait_minutes_ = settings_->WaitMinutes;
  choices_ = settings_->Choices;
  names_ = settings_->ParamText;
  use_default_ = settings_->UseDefaultPoint ? 1 : 0;
  house_ = settings_->defaultPoint.houseNumber;
  UpdateData(false);
  loading_ = false;
}

void CRouteStartPage::DoDataExchange(DataExchange& dx) {
  dx.Int(res::kCtlNumberEdit, house_);
  dx.Check(res::kCtlRouteStandardUsePointFirst, use_default_);
  // Checked against 16 bits before it is stored in 16 bits.
  dx.Int(res::kCtlNumberAlternativesEdit, choices_, 0, 65535);
  dx.Int(res::kCtlRouteStandardStopTimeHEdit, wait_hours_, 0, 23);
  dx.Int(res::kCtlRouteStandardMEdit, wait_minutes_, 0, 59);
  static constexpr int kNameIds[] = {res::kCtlParameter1Edit, res::kCtlParameter2Edit, res::kCtlParameter3Edit,
                                     res::kCtlParameter4Edit};
  for (size_t n = 0; n < 4; ++n) dx.Text(kNameIds[n], names_[n]);
}

bool CRouteStartPage::Validate() {
  if (!UpdateData(true)) return false;
  if (!address_changed_) return true;
  DefaultPointSetting point = settings_->defaultPoint;
  const int level = ItemAs<QComboBox>(res::kCtlTypeBox) ? ItemAs<QComboBox>(res::kCtlTypeBox)->currentIndex() + 1 : 0;
  const int found = services_->FindAddress(street_box_->GetEditText(), zone_box_->GetEditText(), level, house_, &point);
  switch (found) {
    case -1:
      return false;
    case 0:
      StopBox(res::kStrNoAddress);
      return false;
    case 2:
      if (ShowMessageBox(LoadResString(res::kStrTakeNearest), MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
      break;
    case 3: {
      std::string zone_name;
      if (!services_->ChooseAddress(&point, &zone_name)) return false;
      loading_ = true;
      zone_box_->SetEditText(zone_name);
      loading_ = false;
      break;
    }
    default:
      break;
  }
  point.houseNumber = house_;
  settings_->defaultPoint = point;
  address_changed_ = false;
  return true;
}

void CRouteStartPage::Collect() {
  settings_->WaitHours = wait_hours_;
  settings_->WaitMinutes = wait_minutes_;
  settings_->Choices = static_cast<uint16_t>(choices_);
  settings_->ParamText = names_;
  settings_->UseDefaultPoint = use_default_ ? 1 : 0;
}

// ---- coefficient page ----

const std::array<std::array<int, kTimeBands>, kWeekdays> CRouteCoeffPage::kDailyIds{{
    {res::kCtlLEdit, res::kCtlRouteCoefficientsMondayBand2, res::kCtlRouteCoefficientsMondayBand3,
     res::kCtlRouteCoefficientsMondayBand4, res::kCtlRouteCoefficientsMondayBand5},
    {res::kCtlRouteCoefficientsTuesdayBand1, res::kCtlRouteCoefficientsTuesdayBand2,
     res::kCtlRouteCoefficientsTuesdayBand3, res::kCtlRouteCoefficientsTuesdayBand4,
     res::kCtlRouteCoefficientsTuesdayBand5},
    {res::kCtlRouteCoefficientsWednesdayBand1, res::kCtlRouteCoefficientsWednesdayBand2,
     res::kCtlRouteCoefficientsWednesdayBand3, res::kCtlRouteCoefficientsWednesdayBand4,
     res::kCtlRouteCoefficientsWednesdayBand5},
    {res::kCtlGEdit, res::kCtlRouteCoefficientsThursdayBand2, res::kCtlRouteCoefficientsThursdayBand3,
     res::kCtlRouteCoefficientsThursdayBand4, res::kCtlRouteCoefficientsThursdayBand5},
    {res::kCtlVEdit, res::kCtlRouteCoefficientsFridayBand2, res::kCtlRouteCoefficientsFridayBand3,
     res::kCtlRouteCoefficientsFridayBand4, res::kCtlRouteCoefficientsFridayBand5},
    {res::kCtlSEdit, res::kCtlRouteCoefficientsSaturdayBand2, res::kCtlRouteCoefficientsSaturdayBand3,
     res::kCtlRouteCoefficientsSaturdayBand4, res::kCtlRouteCoefficientsSaturdayBand5},
    {res::kCtlDEdit, res::kCtlRouteCoefficientsSundayBand2, res::kCtlRouteCoefficientsSundayBand3,
     res::kCtlRouteCoefficientsSundayBand4, res::kCtlRouteCoefficientsSundayBand5},
}};
const std::array<int, kTimeBands> CRouteCoeffPage::kAtmosphericIds{
    res::kCtlRouteCoefficientsWeatherBand1, res::kCtlRouteCoefficientsWeatherBand2,
    res::kCtlRouteCoefficientsWeatherBand3, res::kCtlRouteCoefficientsWeatherBand4,
    res::kCtlRouteCoefficientsWeatherBand5};

CRouteCoeffPage::CRouteCoeffPage(RouteSettings* settings, RouteParamsServices* services)
    : Dialog(res::kDlgRouteCoefficients), settings_(settings), services_(services) {
  for (auto& row : daily_) row.fill(1.0f);
  atmospheric_.fill(1.0f);
  weekly_.fill(1.0f);
}

bool CRouteCoeffPage::OnInitDialog() {
  Dialog::OnInitDialog();
  const bool wide = services_->NetScaleLevel() != 0;
  // The weekday letters in the interface's language, as the segment viewer's.
  for (int r = 0; r < kWeekdays; ++r)
    SetItemText(res::kCtlLLabel + r, wide ? (r == 0 ? "1" : "") : LoadResString(res::kStrDayMonday + r));
  for (int b = 0; b < kTimeBands; ++b) {
    const std::string text = !wide || b < 3 ? std::to_string(b + 1) : std::string();
    SetItemText(res::kCtlRouteCoefficientsDailyBand1Label + b, text);
    SetItemText(res::kCtlAtmBandLabel + b, text);
  }
  // A wide-area network uses the first three bands of the first row only.
  for (int r = 0; r < kWeekdays; ++r)
    for (int b = 0; b < kTimeBands; ++b)
      EnableItem(kDailyIds[static_cast<size_t>(r)][static_cast<size_t>(b)], !wide || (r == 0 && b < 3));
  for (int b = 0; b < kTimeBands; ++b) EnableItem(kAtmosphericIds[static_cast<size_t>(b)], !wide || b < 3);
  return true;
}

void CRouteCoeffPage::Load() {
  daily_ = settings_->params.TimeZoneRow;
  atmospheric_ = settings_->params.Atmospheric;
  weekly_ = settings_->params.WeekCoef;
  UpdateData(false);
}

void CRouteCoeffPage::DoDataExchange(DataExchange& dx) {
  for (size_t r = 0; r < kWeekdays; ++r)
    for (size_t b = 0; b < kTimeBands; ++b) dx.Real(kDailyIds[r][b], daily_[r][b], 0.1, 10.0);
  for (size_t b = 0; b < kTimeBands; ++b) dx.Real(kAtmosphericIds[b], atmospheric_[b], 0.1, 10.0);
  for (size_t w = 0; w < kWeeksPerYear; ++w) dx.Real(kFirstWeekId + static_cast<int>(w), weekly_[w], 0.1, 10.0);
}

void CRouteCoeffPage::Collect() {
  settings_->params.TimeZoneRow = daily_;
  settings_->params.Atmospheric = atmospheric_;
  settings_->params.WeekCoef = weekly_;
}

// ---- speed-up page ----

const std::array<int, kDistanceGroups> CRouteSpeedupPage::kEditIds{
    res::kCtlLevel0Edit, res::kCtlLevel1Edit, res::kCtlLevel2Edit, res::kCtlLevel3Edit,
    res::kCtlLevel4Edit, res::kCtlLevel5Edit, res::kCtlLevel6Edit, res::kCtlLevel7Edit,
    res::kCtlLevel8Edit, res::kCtlLevel9Edit, res::kCtlLevel10Edit};

CRouteSpeedupPage::CRouteSpeedupPage(RouteSettings* settings) : Dialog(res::kDlgRouteSpeedup), settings_(settings) {
  BindCommand(res::kCtlFasterAlgorithm, [this] { EnableEdits(); });
}

bool CRouteSpeedupPage::OnInitDialog() { return Dialog::OnInitDialog(); }

void CRouteSpeedupPage::Load() {
  fast_ = settings_->params.FastAlgorithm ? 1 : 0;
  for (size_t i = 0; i < kDistanceGroups; ++i) km_[i] = settings_->params.MaxDistancePerLevel[i] / 1000;
  UpdateData(false);
  EnableEdits();
}

void CRouteSpeedupPage::DoDataExchange(DataExchange& dx) {
  dx.Check(res::kCtlFasterAlgorithm, fast_);
  // Kilometres that fit in 32 bits once turned into metres.
  for (size_t i = 0; i < kDistanceGroups; ++i) dx.Int(kEditIds[i], km_[i], 0, kMaxKm);
}

void CRouteSpeedupPage::EnableEdits() {
  const bool on = IsButtonChecked(res::kCtlFasterAlgorithm) != 0;
  for (int id : kEditIds) EnableItem(id, on);
}

void CRouteSpeedupPage::Collect() {
  settings_->params.FastAlgorithm = fast_ ? 1 : 0;
  for (size_t i = 0; i < kDistanceGroups; ++i) settings_->params.MaxDistancePerLevel[i] = km_[i] * 1000;
}

// ---- reachability-zone page ----

const std::array<int, kReachBands> CIsoZonesPage::kTimeEditIds{
    res::kCtlReachabilityZonesTimeBand1Edit, res::kCtlReachabilityZonesTimeBand2Edit,
    res::kCtlReachabilityZonesTimeBand3Edit, res::kCtlReachabilityZonesTimeBand4Edit,
    res::kCtlReachabilityZonesTimeBand5Edit};
const std::array<int, kReachBands> CIsoZonesPage::kTimeSpinIds{
    res::kCtlReachabilityZonesTimeBand1Spin, res::kCtlReachabilityZonesTimeBand2Spin,
    res::kCtlReachabilityZonesTimeBand3Spin, res::kCtlReachabilityZonesTimeBand4Spin,
    res::kCtlReachabilityZonesTimeBand5Spin};
const std::array<int, kReachBands> CIsoZonesPage::kValueEditIds{
    res::kCtlReachabilityZonesValueBand1Edit, res::kCtlReachabilityZonesValueBand2Edit,
    res::kCtlReachabilityZonesValueBand3Edit, res::kCtlReachabilityZonesValueBand4Edit,
    res::kCtlReachabilityZonesValueBand5Edit};
const std::array<int, kReachBands> CIsoZonesPage::kValueSpinIds{
    res::kCtlReachabilityZonesValueBand1Spin, res::kCtlReachabilityZonesValueBand2Spin,
    res::kCtlReachabilityZonesValueBand3Spin, res::kCtlReachabilityZonesValueBand4Spin,
    res::kCtlReachabilityZonesValueBand5Spin};

namespace {
constexpr std::array<int, kReachBands> kTimeSwatchPlaceholders{
    res::kCtlTimeBandsMinutesPlace, res::kCtlReachabilityZonesTimeBand2Swatch,
    res::kCtlReachabilityZonesTimeBand3Swatch, res::kCtlReachabilityZonesTimeBand4Swatch,
    res::kCtlReachabilityZonesTimeBand5Swatch};
constexpr std::array<int, kReachBands> kValueSwatchPlaceholders{
    res::kCtlReachabilityZonesValueBand1Swatch, res::kCtlReachabilityZonesValueBand2Swatch,
    res::kCtlReachabilityZonesValueBand3Swatch, res::kCtlReachabilityZonesValueBand4Swatch,
    res::kCtlReachabilityZonesValueBand5Swatch};
}  // namespace

CIsoZonesPage::CIsoZonesPage(RouteSettings* settings) : Dialog(res::kDlgReachabilityZones), settings_(settings) {}

bool CIsoZonesPage::OnInitDialog() {
  Dialog::OnInitDialog();
  if (auto* kind = ItemAs<QComboBox>(res::kCtlValueBox)) {
    kind->addItem(ToQString(LoadResString(res::kStrCost)));
    kind->addItem(ToQString(LoadResString(res::kStrPopulation)));
  }
  auto make_swatch = [this](int placeholder_id, int id) {
    const PlaceholderSlot slot = TakePlaceholder(this, placeholder_id, QRect(0, 0, 16, 16));
    auto* swatch = new CFillSwatch();
    swatch->Create(slot.rect, slot.parent, id);
    slot.Put(swatch);
    return swatch;
  };
  for (size_t n = 0; n < kReachBands; ++n) {
    time_swatches_[n] = make_swatch(kTimeSwatchPlaceholders[n], 7000 + static_cast<int>(n));
    value_swatches_[n] = make_swatch(kValueSwatchPlaceholders[n], 7020 + static_cast<int>(n));
  }
  // Each spin step moves its edit's bound by one, never below 0.
  auto wire_spin = [this](int spin_id, int edit_id) {
    auto* spin = dynamic_cast<SpinButton*>(Item(spin_id));
    if (!spin) return;
    spin->SetRange(-1, 1);
    spin->SetPos(0);
    spin->SetOnChange([this, spin, edit_id](int delta) {
      spin->SetPos(0);
      bool ok = false;
      const int64_t v = ItemInt(edit_id, &ok);
      const int64_t next = std::clamp<int64_t>((ok ? v : 0) + delta, 0, UINT32_MAX);
      SetItemInt(edit_id, next);
    });
  };
  for (size_t n = 0; n < kReachBands; ++n) {
    wire_spin(kTimeSpinIds[n], kTimeEditIds[n]);
    wire_spin(kValueSpinIds[n], kValueEditIds[n]);
  }
  if (QScrollBar* bar = ScrollBarOf(this, res::kCtlConcavity0Scroll)) bar->setRange(0, 100);
  return true;
}

void CIsoZonesPage::Load() {
  const RouteSettings& s = *settings_;
  for (size_t n = 0; n < kReachBands; ++n) {
    time_bounds_[n] = s.ZoneLimit[n][0];
    value_bounds_[n] = s.ZoneLimit[n][1];
    const FillStyle time_fill = FillOfZone(s.zones[n][0]);
    const FillStyle value_fill = FillOfZone(s.zones[n][1]);
    if (time_swatches_[n]) time_swatches_[n]->SetFill(BrushOfFillStyle(time_fill), time_fill);
    if (value_swatches_[n]) value_swatches_[n]->SetFill(BrushOfFillStyle(value_fill), value_fill);
  }
  background_ = s.ShowBackground ? 1 : 0;
  outline_ = s.ShowOutline ? 1 : 0;
  network_ = s.ShowNetwork ? 1 : 0;
  concavity_ = std::min<int>(s.OutlinePrecision, 100);
  value_kind_ = s.ValueKind == 1 ? 1 : 0;
  UpdateData(false);
  ShowConcavity();
}

void CIsoZonesPage::DoDataExchange(DataExchange& dx) {
  for (size_t n = 0; n < kReachBands; ++n) {
    dx.Int(kTimeEditIds[n], time_bounds_[n]);
    dx.Int(kValueEditIds[n], value_bounds_[n]);
  }
  dx.Check(res::kCtlShowBackground, background_);
  dx.Check(res::kCtlShowOutline, outline_);
  dx.Check(res::kCtlShowNetwork, network_);
  dx.Index(res::kCtlValueBox, value_kind_);
}

void CIsoZonesPage::ShowConcavity() {
  if (QScrollBar* bar = ScrollBarOf(this, res::kCtlConcavity0Scroll)) bar->setValue(concavity_);
  char number[16];
  std::snprintf(number, sizeof number, " %3d%%", concavity_);
  SetItemText(res::kCtlConcavity0Label, LoadResString(res::kStrConcavity) + number);
}

void CIsoZonesPage::OnHScroll(int code, int position, QWidget* bar) {
  if (ControlId(bar) != res::kCtlConcavity0Scroll) return;
  concavity_ = ScrollTarget(code, position, concavity_, 20);
  ShowConcavity();
}

bool CIsoZonesPage::Validate() {
  if (!UpdateData(true)) return false;
  // Bounds on a page that is not shown could not be mended there: they
  // pass as they came.
  if (isHidden()) return true;
  // Zero bounds are unused bands; the others must not decrease.
  auto increasing = [](const std::array<uint32_t, kReachBands>& bounds) {
    uint32_t last = 0;
    for (uint32_t b : bounds) {
      if (b == 0) continue;
      if (b < last) return false;
      last = b;
    }
    return true;
  };
  if (!increasing(time_bounds_)) {
    StopBox(res::kStrTimeBands);
    return false;
  }
  if (!increasing(value_bounds_)) {
    StopBox(res::kStrValueBands);
    return false;
  }
  return true;
}

void CIsoZonesPage::Collect() {
  RouteSettings& s = *settings_;
  for (size_t n = 0; n < kReachBands; ++n) {
    s.ZoneLimit[n][0] = time_bounds_[n];
    s.ZoneLimit[n][1] = value_bounds_[n];
    if (time_swatches_[n]) s.zones[n][0] = ZoneOfFill(time_swatches_[n]->fill_style());
    if (value_swatches_[n]) s.zones[n][1] = ZoneOfFill(value_swatches_[n]->fill_style());
  }
  s.ShowBackground = background_ ? 1 : 0;
  s.ShowOutline = outline_ ? 1 : 0;
  s.ShowNetwork = network_ ? 1 : 0;
  s.OutlinePrecision = static_cast<uint8_t>(concavity_);
  s.ValueKind = value_kind_ == 1 ? 1 : 0;
}

// ---- speed table ----


CVehicleSpeedDlg::CVehicleSpeedDlg(QWidget* parent) : Dialog(res::kDlgVehicleSpeed, parent) { speeds.fill(70); }

bool CVehicleSpeedDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (top >= 0) move(x(), top);
  return true;
}

void CVehicleSpeedDlg::DoDataExchange(DataExchange& dx) {
  for (size_t i = 0; i < kRoadLevels; ++i) dx.Int(kLevelSpeedEditIds[i], speeds[i]);
}

// ---- vehicles page ----

CVehiclesPage::CVehiclesPage(std::vector<Vehicle>* vehicles) : Dialog(res::kDlgRouteVehicles), vehicles_(vehicles) {
  speeds_.fill(70);
  BindCommand(res::kCtlRouteVehiclesAdd, [this] { Add(); });
  BindCommand(res::kCtlRouteVehiclesModify, [this] { Modify(); });
  BindCommand(res::kCtlRouteVehiclesDelete, [this] { Delete(); });
  BindCommand(res::kCtlRouteVehiclesEdit, [this] { EditSpeeds(); });
  run_speed_dialog = [](CVehicleSpeedDlg& dlg) { return dlg.DoModal() == IDOK; };
}

QTreeWidget* CVehiclesPage::list() const { return ItemAs<QTreeWidget>(res::kCtlRouteVehiclesList); }

bool CVehiclesPage::OnInitDialog() {
  Dialog::OnInitDialog();
  if (QTreeWidget* l = list()) {
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setColumnCount(3);
    // The road kinds are the texts of the speed dialog's columns.
    l->setHeaderLabels({ToQString(LoadResString(res::kStrName)), ToQString(DialogText("Strada normale")),
                        ToQString(DialogText("Strada a pagamento"))});
    for (int c = 0; c < 3; ++c) l->setColumnWidth(c, 110);
    QObject::connect(l, &QTreeWidget::itemSelectionChanged, l, [this] {
      if (selecting_) return;
      const int row = SelectedRow();
      if (row >= 0 && row < static_cast<int>(vehicles_->size())) ShowRecord((*vehicles_)[static_cast<size_t>(row)]);
      UpdateButtons();
    });
  }
  if (auto* box = ItemAs<QComboBox>(res::kCtlClassBox)) {
    static const char* kClasses[] = {"Pedone", "Mezzo pubblico", "Automobile/Furgone", "TIR"};
    for (uint32_t c = 0; c < kVehicleClasses; ++c) {
      std::string text = LoadResString(res::kStrFirstVehicle + c);
      box->addItem(ToQString(text.empty() ? kClasses[c] : text));
    }
    box->setCurrentIndex(0);
  }
  for (size_t i = 0; i < vehicles_->size(); ++i) InsertRow(static_cast<int>(i), (*vehicles_)[i]);
  UpdateButtons();
  ShowLevel7Speed();
  return true;
}

void CVehiclesPage::DoDataExchange(DataExchange& dx) {
  dx.Text(res::kCtlRouteVehiclesNameEdit, name_, 50);
  dx.Index(res::kCtlClassBox, class_);
  dx.Int(res::kCtlOrdinaryRoadEdit, cost_, 1, UINT32_MAX);
  dx.Int(res::kCtlTollEdit, toll_cost_, 1, UINT32_MAX);
  dx.Int(res::kCtlDriverCostEdit, driver_cost_);
  // Checked against their stored widths rather than wrapped into them.
  dx.Int(res::kCtlRangeKmEdit, autonomy_);
  dx.Int(res::kCtlStopTimeHHEdit, stop_hours_);
  dx.Int(res::kCtlRouteVehiclesStopMinutesEdit, stop_minutes_);
}

int CVehiclesPage::SelectedRow() const {
  QTreeWidget* l = list();
  if (!l) return -1;
  const auto items = l->selectedItems();
  return items.size() == 1 ? l->indexOfTopLevelItem(items.front()) : -1;
}

void CVehiclesPage::SelectRow(int row) {
  QTreeWidget* l = list();
  if (!l) return;
  if (row < 0) {
    l->clearSelection();
    return;
  }
  if (QTreeWidgetItem* item = l->topLevelItem(row)) {
    l->setCurrentItem(item);
    item->setSelected(true);
  }
}

void CVehiclesPage::InsertRow(int row, const Vehicle& v) {
  auto* item = new QTreeWidgetItem({ToQString(v.Name), QString::number(v.CostPerKm), QString::number(v.TollCostPerKm)});
  list()->insertTopLevelItem(row, item);
}

void CVehiclesPage::ShowRecord(const Vehicle& v) {
  name_ = v.Name;
  class_ = v.Class < kVehicleClasses ? v.Class : 0;
  cost_ = v.CostPerKm;
  toll_cost_ = v.TollCostPerKm;
  driver_cost_ = v.DriverCostPerHour;
  autonomy_ = v.Autonomy;
  stop_hours_ = v.StopHours;
  stop_minutes_ = v.StopMinutes;
  speeds_ = v.Speed;
  UpdateData(false);
  ShowLevel7Speed();
}

bool CVehiclesPage::MakeRecord(Vehicle* v) {
  if (!UpdateData(true)) return false;
  // The file separates fields with commas: the name is kept without them.
  const std::string name = Vehicle::StorableName(name_);
  if (name.empty()) {
    StopBox(res::kStrNameNeeded);
    return false;
  }
  *v = Vehicle();
  v->Name = name;
  v->Speed = speeds_;
  v->CostPerKm = cost_;
  v->TollCostPerKm = toll_cost_;
  v->DriverCostPerHour = driver_cost_;
  v->Autonomy = autonomy_;
  v->StopHours = stop_hours_;
  v->StopMinutes = stop_minutes_;
  v->Class = static_cast<uint8_t>(class_ >= 0 && class_ < kVehicleClasses ? class_ : 0);
  return true;
}

void CVehiclesPage::Add() {
  Vehicle v;
  if (!MakeRecord(&v)) return;
  const int selected = SelectedRow();
  const int row = selected >= 0 ? selected : static_cast<int>(vehicles_->size());
  vehicles_->insert(vehicles_->begin() + row, v);
  InsertRow(row, v);
  AfterChange();
}

void CVehiclesPage::Modify() {
  const int row = SelectedRow();
  if (row < 0) return;
  Vehicle v;
  if (!MakeRecord(&v)) return;
  selecting_ = true;
  (*vehicles_)[static_cast<size_t>(row)] = v;
  delete list()->takeTopLevelItem(row);
  InsertRow(row, v);
  selecting_ = false;
  AfterChange();
}

void CVehiclesPage::Delete() {
  const int row = SelectedRow();
  if (row < 0) return;
  if (vehicles_->size() <= 1) {
    StopBox(res::kStrVehicleNeeded);
    return;
  }
  selecting_ = true;
  vehicles_->erase(vehicles_->begin() + row);
  delete list()->takeTopLevelItem(row);
  selecting_ = false;
  AfterChange();
}

void CVehiclesPage::AfterChange() {
  selecting_ = true;
  SelectRow(-1);
  selecting_ = false;
  QWidget* focus = focusWidget();
  if (focus && (ControlId(focus) == res::kCtlRouteVehiclesDelete || ControlId(focus) == res::kCtlRouteVehiclesModify))
    FocusItem(res::kCtlRouteVehiclesAdd);
  UpdateButtons();
  if (on_list_changed_) on_list_changed_();
}

void CVehiclesPage::UpdateButtons() {
  const bool selected = SelectedRow() >= 0;
  EnableItem(res::kCtlRouteVehiclesModify, selected);
  EnableItem(res::kCtlRouteVehiclesDelete, selected);
}

void CVehiclesPage::ShowLevel7Speed() { SetItemInt(res::kCtlRouteVehiclesN70Label, speeds_[7]); }

void CVehiclesPage::EditSpeeds() {
  CVehicleSpeedDlg dlg(this);
  dlg.speeds = speeds_;
  if (QWidget* button = Item(res::kCtlRouteVehiclesEdit)) dlg.top = button->mapToGlobal(QPoint(0,
  button->height())).y();
  if (!run_speed_dialog(dlg)) return;
  speeds_ = dlg.speeds;
  ShowLevel7Speed();
}

// ---- the dialog ----

CRouteParamsDlg::CRouteParamsDlg(RouteParamsServices* services, QWidget* parent)
    : Dialog(res::kDlgRouteParams, parent),
      departure_(&settings, &route_type),
      start_(&settings, services),
      coeff_(&settings, services),
      vehicles_(&settings.vehicles),
      speedup_(&settings),
      zones_(&settings) {
  RegisterControlClass("pagetab", [](const ControlTemplate&, QWidget* p) -> QWidget* { return new CPageTabCtrl(p); });
  // The constructor defaults; the opener overwrites them.
  settings.params = RouteParams();
  settings.WaitHours = 0;
  settings.WaitMinutes = 5;
  settings.Choices = 5;
  settings.Alpha = 100;
  settings.Beta = 0;
  settings.Gamma = 0;
  BindCommand(res::kCtlRouteParamsSave, [this] { SaveParams(); });
  vehicles_.SetOnListChanged([this] { departure_.RefillVehicles(); });
}

CRouteParamsDlg::~CRouteParamsDlg() = default;

CPageTabCtrl* CRouteParamsDlg::tabs() const { return dynamic_cast<CPageTabCtrl*>(Item(res::kCtlRouteParamsPage)); }

bool CRouteParamsDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  Dialog* pages[] = {&departure_, &start_, &coeff_, &vehicles_, &speedup_, &zones_};
  for (Dialog* page : pages) page->CreateChild(this);
  zones_.hide();
  if (CPageTabCtrl* tab = tabs()) {
    // The tabs speak the interface's language.
    static constexpr int kCaptions[] = {res::kStrRouteParamsTabDeparture, res::kStrRouteParamsTabStandard,
                                        res::kStrRouteParamsTabCoefficients, res::kStrRouteParamsTabVehicles,
                                        res::kStrRouteParamsTabSpeedup};
    for (int i = 0; i < 5; ++i) tab->AddPage(i, LoadResString(kCaptions[i]), pages[i]);
  }
  departure_.Load();
  start_.Load();
  coeff_.Load();
  speedup_.Load();
  zones_.Load();
  if (CPageTabCtrl* tab = tabs()) {
    tab->CentrePages();
    tab->SetCurPage(current_tab >= 0 && current_tab < 5 ? current_tab : 0);
    tab->ShowCurrentPage();
  }
  return true;
}

bool CRouteParamsDlg::ValidateAndCollect() {
  if (!departure_.Validate() || !start_.Validate() || !coeff_.Validate() || !speedup_.Validate() ||
      !zones_.Validate())
    return false;
  departure_.Collect();
  start_.Collect();
  coeff_.Collect();
  speedup_.Collect();
  zones_.Collect();
  return true;
}

void CRouteParamsDlg::OnOK() {
  if (!ValidateAndCollect()) return;
  if (CPageTabCtrl* tab = tabs()) current_tab = tab->current();
  EndDialog(IDOK);
}

void CRouteParamsDlg::OnPaint(QPainter&) { SetHelpContext(508); }

bool CRouteParamsDlg::SaveParams() {
  if (!ValidateAndCollect()) return false;
  if (!SaveRouteParams(net_folder, settings, env)) {
    // A failed write is reported rather than passed over in silence.
    ShowMessageBox(LoadResString(res::kStrWriteError), MB_OK | MB_ICONSTOP);
    return false;
  }
  return true;
}

}  // namespace tebin
