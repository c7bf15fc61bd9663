// The traffic layer's options sheet: what is written beside each message's
// icon, and where and how often the event files are read.
#pragma once

#include <functional>
#include <string>

#include "fleet/engine/traffic.h"
#include "tebin/ui/property_sheet.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {

class CITOptDisplay : public PropertyPage {
 public:
  static constexpr int kTemplateId = res::kDlgTrafficDisplayOptions;
  enum : int { kShowField = 3927, kField = 3928, kWidth = 3929, kHeight = 3930, kX = 3931, kY = 3932 };
  // The combo box's fields, by index.
  static constexpr const char* kFieldNames[] = {"Ref",        "Data Object", "Phrase",    "Description", "Input Time",
                                                "Start Time", "Stop Time",   "Road Code", "Is Diversion"};

  CITOptDisplay() : PropertyPage(kTemplateId) {}

  int show_field = 0;
  int field = 0;
  int32_t field_width = 80, field_height = 20, field_x = -40, field_y = 20;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

 private:
  void EnableFieldControls();
};

class CITOptTimer : public PropertyPage {
 public:
  static constexpr int kTemplateId = res::kDlgTrafficTimerOptions;
  enum : int {
    kRefreshOn = 3918,
    kFolder = 3764,
    kBrowse = 3478,
    kExtension = 3925,
    kMinutes = 3755,
    kSeconds = 3924,
    kMinutesSpin = 3922,
    kSecondsSpin = 3923,
  };
  static constexpr int kRefreshPeriodMessage = res::kStrRefreshPeriodMustLeast;

  CITOptTimer();

  int refresh_on = 0;
  std::string event_folder;
  std::string event_extension;
  int refresh_minutes = 0, refresh_seconds = 10;

  // The browse step's file dialog (replaced by tests): a chosen file's path.
  void set_choose_file(std::function<bool(std::string*)> choose) { choose_file_ = std::move(choose); }
  void Browse();

  // The folder must be an existing directory; with refresh on, the period
  // must be at least a second.
  bool OnKillActive() override;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

 private:
  std::function<bool(std::string*)> choose_file_;
};

// The sheet's pages, a base of the sheet so that they outlive it.
struct CITOptionPages {
  CITOptDisplay display;
  CITOptTimer timer;
};

// "Opzioni": the display page first, the timer page second.
class CITOptions : private CITOptionPages, public PropertySheet {
 public:
  explicit CITOptions(const TrafficOptions& options, QWidget* parent = nullptr);

  using CITOptionPages::display;
  using CITOptionPages::timer;

  // The pages' values (after OK).
  TrafficOptions Result() const;
};

}  // namespace tebin
