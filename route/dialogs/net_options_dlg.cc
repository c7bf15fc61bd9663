#include "route/dialogs/net_options_dlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <cstdio>

#include "route/dialogs/speed_edit_ids.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/controls.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/control_ids.h"

namespace tebin {
namespace {

// [sign][direction]: none, give way, stop, traffic light by left, straight, right, back.
constexpr int kTurnIds[kNodeSigns][kTurnSectors] = {
    {res::kCtlNoneEdit, res::kCtlNetOptionsNoneTurnStraight, res::kCtlNetOptionsNoneTurnRight,
     res::kCtlNetOptionsNoneTurnBack},
    {res::kCtlGiveWayEdit, res::kCtlNetOptionsGiveWayTurnStraight, res::kCtlNetOptionsGiveWayTurnRight,
     res::kCtlNetOptionsGiveWayTurnBack},
    {res::kCtlStopEdit, res::kCtlNetOptionsStopTurnStraight, res::kCtlNetOptionsStopTurnRight,
     res::kCtlNetOptionsStopTurnBack},
    {res::kCtlTrafficLightsEdit, res::kCtlNetOptionsTrafficLightTurnStraight, res::kCtlNetOptionsTrafficLightTurnRight,
     res::kCtlNetOptionsTrafficLightTurnBack}};
constexpr int kDirectionHeaders[kTurnSectors] = {res::kCtlTurnTimesPerLabel, res::kCtlNetOptionsTurnStraightHeader,
                                                 res::kCtlNetOptionsTurnRightHeader, res::kCtlNetOptionsTurnBackHeader};
constexpr uint32_t kDirectionTexts[kTurnSectors] = {res::kStrLeft, res::kStrStraight, res::kStrRight, res::kStrBack};
constexpr int kSlopeIds[kSlopeLevels] = {
    res::kCtlNetOptionsSlope1, res::kCtlNetOptionsSlope2, res::kCtlNetOptionsSlope3};
constexpr int kHourIds[kTimeBands] = {
    res::kCtlNetOptionsHourEdit, res::kCtlNetOptionsBand2Hour, res::kCtlNetOptionsBand3Hour,
    res::kCtlNetOptionsBand4Hour, res::kCtlNetOptionsBand5Hour};
constexpr int kMinuteIds[kTimeBands] = {res::kCtlNetOptionsMinuteEdit, res::kCtlNetOptionsBand2Minute,
                                        res::kCtlNetOptionsBand3Minute, res::kCtlNetOptionsBand4Minute,
                                        res::kCtlNetOptionsBand5Minute};
constexpr int kBandHeaders[kTimeBands] = {res::kCtlTimeBandsLabel, res::kCtlNetOptionsBand2Header,
                                          res::kCtlNetOptionsBand3Header, res::kCtlNetOptionsBand4Header,
                                          res::kCtlNetOptionsBand5Header};
constexpr int kBandRowHeaders[kTimeBands] = {res::kCtlNetOptionsBand1RowHeader, res::kCtlNetOptionsBand2RowHeader,
                                             res::kCtlNetOptionsBand3RowHeader, res::kCtlNetOptionsBand4RowHeader,
                                             res::kCtlNetOptionsBand5RowHeader};
constexpr int kDayHeaders[kWeekdays] = {
    res::kCtlCoefficientPerTimeLabel, res::kCtlNetOptionsTuesdayHeader, res::kCtlNetOptionsWednesdayHeader,
    res::kCtlNetOptionsThursdayHeader, res::kCtlNetOptionsFridayHeader, res::kCtlNetOptionsSaturdayHeader,
    res::kCtlNetOptionsSundayHeader};
constexpr uint32_t kDayTexts[kWeekdays] = {
    res::kStrDayMonday, res::kStrDayTuesday, res::kStrDayWednesday, res::kStrDayThursday, res::kStrDayFriday,
    res::kStrDaySaturday, res::kStrDaySunday};
// [weekday][band]
constexpr int kMulIds[kWeekdays][kTimeBands] = {
    {res::kCtlNetOptionsMondayBand1, res::kCtlNetOptionsMondayBand2, res::kCtlNetOptionsMondayBand3,
     res::kCtlNetOptionsMondayBand4, res::kCtlNetOptionsMondayBand5},
    {res::kCtlNetOptionsTuesdayBand1, res::kCtlNetOptionsTuesdayBand2, res::kCtlNetOptionsTuesdayBand3,
     res::kCtlNetOptionsTuesdayBand4, res::kCtlNetOptionsTuesdayBand5},
    {res::kCtlNetOptionsWednesdayBand1, res::kCtlNetOptionsWednesdayBand2, res::kCtlNetOptionsWednesdayBand3,
     res::kCtlNetOptionsWednesdayBand4, res::kCtlNetOptionsWednesdayBand5},
    {res::kCtlNetOptionsThursdayBand1, res::kCtlNetOptionsThursdayBand2, res::kCtlNetOptionsThursdayBand3,
     res::kCtlNetOptionsThursdayBand4, res::kCtlNetOptionsThursdayBand5},
    {res::kCtlNetOptionsFridayBand1, res::kCtlNetOptionsFridayBand2, res::kCtlNetOptionsFridayBand3,
     res::kCtlNetOptionsFridayBand4, res::kCtlNetOptionsFridayBand5},
    {res::kCtlNetOptionsSaturdayBand1, res::kCtlNetOptionsSaturdayBand2, res::kCtlNetOptionsSaturdayBand3,
     res::kCtlNetOptionsSaturdayBand4, res::kCtlNetOptionsSaturdayBand5},
    {res::kCtlNetOptionsSundayBand1, res::kCtlNetOptionsSundayBand2, res::kCtlNetOptionsSundayBand3,
     res::kCtlNetOptionsSundayBand4, res::kCtlNetOptionsSundayBand5}};

std::string BandText(int hour, int minute) {
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", hour, minute);
  return text;
}

}  // namespace

CNetOptionsDlg::CNetOptionsDlg(NetTiming* timing, uint8_t scale_level, QWidget* parent)
    : Dialog(res::kDlgNetOptions, parent), timing_(timing), scale_level_(scale_level) {
  for (int band = 0; band < kTimeBands; ++band) {
    BindNotify(kHourIds[band], EN_CHANGE, [this, band] { RefreshBandHeader(band); });
    BindNotify(kMinuteIds[band], EN_CHANGE, [this, band] { RefreshBandHeader(band); });
  }
  BindCommand(res::kCtlNetOptionsSave, [this] {
    if (!Validate()) return;
    Store();
    if (on_save) on_save();
  });
  BindCommand(res::kCtlRecalculate, [this] {
    if (!Validate()) return;
    Store();
    if (on_recalculate) on_recalculate();
  });
  BindCommand(res::kCtlLegend, [this] {
    if (on_legend) on_legend();
  });
}

bool CNetOptionsDlg::OnInitDialog() {
  const NetParams& p = timing_->params;
  hours_ = p.TimeZoneHour;
  minutes_ = p.TimeZoneMinute;
  for (int level = 0; level < kRoadLevels; ++level) speeds_[level] = p.MidSpeed[level];
  mul_ = p.TimeZoneMul;
  slope_mul_ = p.SlopeMul;
  town_mul_ = p.TownMul;
  for (int sign = 0; sign < kNodeSigns; ++sign) {
    for (int d = 0; d < kTurnSectors; ++d) turn_[sign][d] = timing_->sectors[d].TurnTime[sign];
  }
  Dialog::OnInitDialog();
  const int bands = wide_area() ? 3 : kTimeBands;
  for (int band = 0; band < bands; ++band) RefreshBandHeader(band);
  SetHeaders();
  HideForScaleLevel();
  MakeReadOnly();
  return true;
}

void CNetOptionsDlg::DoDataExchange(DataExchange& dx) {
  for (size_t level = 0; level < kLevelSpeedEditIds.size(); ++level) {
    dx.Int(kLevelSpeedEditIds[level], speeds_[level], 0, 65535);  // stored in 16 bits
  }
  dx.Real(res::kCtlNetOptionsCoefficientPerTownEdit, town_mul_, 0.1, 10);
  for (int sign = 0; sign < kNodeSigns; ++sign) {
    for (int d = 0; d < kTurnSectors; ++d) dx.Int(kTurnIds[sign][d], turn_[sign][d], 1, 255);
  }
  for (int s = 0; s < kSlopeLevels; ++s) dx.Real(kSlopeIds[s], slope_mul_[s], 0.1, 10);
  for (int band = 0; band < kTimeBands; ++band) {
    dx.Int(kHourIds[band], hours_[band], 0, 23);
    dx.Int(kMinuteIds[band], minutes_[band], 0, 59);
  }
  for (int day = 0; day < kWeekdays; ++day) {
    for (int band = 0; band < kTimeBands; ++band) dx.Real(kMulIds[day][band], mul_[day][band], 0.1, 10);
  }
}

void CNetOptionsDlg::RefreshBandHeader(int band) {
  bool ok_hour = false, ok_minute = false;
  const int64_t hour = ItemInt(kHourIds[band], &ok_hour);
  const int64_t minute = ItemInt(kMinuteIds[band], &ok_minute);
  SetItemText(kBandRowHeaders[band], BandText(static_cast<int>(ok_hour ? hour : 0), static_cast<int>(ok_minute ? minute : 0)));
}

void CNetOptionsDlg::SetHeaders() {
  for (int day = 0; day < kWeekdays; ++day) {
    SetItemText(kDayHeaders[day], wide_area() ? (day == 0 ? "1" : "") : LoadResString(kDayTexts[day]));
  }
  for (int d = 0; d < kTurnSectors; ++d) {
    SetItemText(kDirectionHeaders[d], wide_area() ? std::string() : LoadResString(kDirectionTexts[d]));
  }
  for (int band = 0; band < kTimeBands; ++band) {
    SetItemText(kBandHeaders[band], wide_area() && band >= 3 ? std::string() : std::to_string(band + 1));
  }
}

void CNetOptionsDlg::HideForScaleLevel() {
  if (!wide_area()) return;
  for (int band = 3; band < kTimeBands; ++band) {
    ShowItem(kMulIds[0][band], false);
    ShowItem(kHourIds[band], false);
    ShowItem(kMinuteIds[band], false);
    ShowItem(kBandRowHeaders[band], false);
  }
  for (int day = 1; day < kWeekdays; ++day) {
    for (int band = 0; band < kTimeBands; ++band) ShowItem(kMulIds[day][band], false);
  }
  for (int sign = 0; sign < kNodeSigns; ++sign) {
    for (int d = 0; d < kTurnSectors; ++d) {
      if (d != 1) ShowItem(kTurnIds[sign][d], false);
    }
  }
  if (scale_level_ < 2) return;
  // Level 2 keeps only what stands above the separator line: the speeds
  // and the town coefficient.
  bool below = false;
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    const int id = ControlId(child);
    if (id == res::kCtlNetOptionsSeparator) below = true;
    if (below && id != IDCANCEL && id != res::kCtlLegend) child->hide();
  }
}

void CNetOptionsDlg::MakeReadOnly() {
  for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->setReadOnly(true);
  for (int id : {res::kCtlRecalculate, res::kCtlNetOptionsSave, static_cast<int>(IDOK)}) ShowItem(id, false);
  SetItemText(IDCANCEL, LoadResString(res::kStrButtonClose));
  QWidget* close = Item(IDCANCEL);
  QWidget* recalculate = Item(res::kCtlRecalculate);
  if (close != nullptr && recalculate != nullptr) close->setGeometry(recalculate->geometry());
}

bool CNetOptionsDlg::Validate() {
  if (!UpdateData(true)) return false;
  const int bands = wide_area() ? 3 : kTimeBands;
  for (int band = 1; band < bands; ++band) {
    const int previous = hours_[band - 1] * 3600 + minutes_[band - 1] * 60;
    const int start = hours_[band] * 3600 + minutes_[band] * 60;
    if (start <= previous) {
      ShowMessageBox(LoadResString(res::kStrBandsNotIncreasing), MB_OK | MB_ICONHAND);
      return false;
    }
  }
  return true;
}

void CNetOptionsDlg::Store() {
  NetParams& p = timing_->params;
  p.TimeZoneHour = hours_;
  p.TimeZoneMinute = minutes_;
  for (int level = 0; level < kRoadLevels; ++level) p.MidSpeed[level] = static_cast<uint16_t>(speeds_[level]);
  p.TimeZoneMul = mul_;
  p.SlopeMul = slope_mul_;
  p.TownMul = town_mul_;
  for (int sign = 0; sign < kNodeSigns; ++sign) {
    for (int d = 0; d < kTurnSectors; ++d) timing_->sectors[d].TurnTime[sign] = turn_[sign][d];
  }
}

void CNetOptionsDlg::OnOK() {
  if (!Validate()) return;
  Store();
  EndDialog(IDOK);
}

}  // namespace tebin
