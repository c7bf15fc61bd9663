// The five segment pages of the segment editor: toponymy, data, travel
// times, turn times and options. Each page works on the editor's working
// copy of one SegmentInfo: Load() fills the controls, Validate() checks
// them and takes their values, Save() writes the values back. A cleared
// enable flag disables its group: the page neither loads nor saves it
// (the times page always loads and saves its table), so its boxes show 0,
// an empty text or no choice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netdb/db/net_params.h"
#include "netdb/spatial/segment_info.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

class CNetDB;
class ElementNames;

// Private messages the pages send to the editor.
inline constexpr int kMsgToponymyChanged = WM_USER + 160;
inline constexpr int kMsgLevelChanged = WM_USER + 161;
inline constexpr int kMsgClassChanged = WM_USER + 162;
inline constexpr int kMsgSignChanged = WM_USER + 163;
inline constexpr int kMsgSlopeChanged = WM_USER + 164;

class CSegmentEditorPage : public Dialog {
 public:
  CSegmentEditorPage(int template_id, SegmentInfo* info) : Dialog(template_id), info_(info) {}

  virtual void Load() = 0;
  virtual bool Validate() { return UpdateData(true); }
  virtual void Save() = 0;
  // The editor that receives the page's notifications.
  void set_notify(MessageTarget* target) { notify_ = target; }

 protected:
  void Notify(int message);
  SegmentInfo* info_;
  MessageTarget* notify_ = nullptr;
  bool loading_ = false;  // no notifications while the page loads itself
};

class CSegmentToponymyPage : public CSegmentEditorPage {
 public:
  CSegmentToponymyPage(SegmentInfo* info, CNetDB* net, ElementNames* names);

  uint8_t street_enabled = 1;
  uint8_t zone_enabled = 1;

  void Load() override;
  void Save() override;
  void RefreshStreets();
  void RefreshZones();
  // Refills the name list for the "Tipo" index (0 none .. 6 nations).
  void FillZoneNames(int type);
  // The "Tipo" index shown, -1 for none.
  int ZoneType() const;

 protected:
  bool OnInitDialog() override;

 private:
  void FillStreets();
  static void SelectId(QWidget* combo, const std::vector<uint32_t>& ids, uint32_t id);
  static int SelectedIndex(QWidget* combo);

  CNetDB* net_;
  ElementNames* names_;
  std::vector<uint32_t> street_ids_;  // item i of the street box (item 0: no street)
  std::vector<uint32_t> zone_ids_;    // item i of the name box
};

class CSegmentFieldsPage : public CSegmentEditorPage {
 public:
  explicit CSegmentFieldsPage(SegmentInfo* info);

  uint8_t civics_enabled = 1, way_enabled = 1, sign1_enabled = 1, sign2_enabled = 1, class_enabled = 1,
          length_enabled = 1, level_enabled = 1, slope_enabled = 1, zip_enabled = 1, priority_enabled = 1;

  void Load() override;
  bool Validate() override;
  void Save() override;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

 private:
  void EnableGroups();
  uint16_t even_first_ = 0, even_last_ = 0, odd_first_ = 0, odd_last_ = 0;
  int way_ = 0, sign1_ = -1, sign2_ = -1, vclass_ = -1, level_ = -1, priority_ = -1;
  uint32_t length_ = 0;
  int32_t slope_ = 0;
  std::string zip_;
};

// The label of row `row` of a travel time table: the day's letter in the
// interface's language on a town network (scale level 0); a wider network
// keeps one row, labelled "1".
std::string TimeRowLabel(int scale_level, int row);

class CSegmentTimesPage : public CSegmentEditorPage {
 public:
  // `bands` gives the column heads: the start of each time band.
  CSegmentTimesPage(SegmentInfo* info, int scale_level, const NetParams& bands);
  static const int kIds[kTimeRows * kTimeColumns];

  uint8_t times_enabled = 1;

  void Load() override;
  void Save() override;
  // Shows a computed table (entries 0-2, or all 35 in urban networks).
  void ShowTimes(const uint32_t (&times)[kTimeRows][kTimeColumns]);

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

 private:
  int scale_level_;
  NetParams bands_;
  uint32_t times_[kTimeRows * kTimeColumns] = {};
};

class CSegmentTurnTimesPage : public CSegmentEditorPage {
 public:
  explicit CSegmentTurnTimesPage(SegmentInfo* info) : CSegmentEditorPage(res::kDlgSegmentEditTurnTimes, info) {}
  static const int kStartIds[5];
  static const int kEndIds[5];
  // Rows 6 and 7 at both ends: greyed, always 0, never stored.
  static const int kUnusedIds[4];

  uint8_t turns_enabled = 1;

  void Load() override;
  void Save() override;
  // Reads the ten boxes (start 1-5, end 1-5); false when one is no 0-255 number.
  bool ReadBoxes(uint8_t (&values)[10]) const;
  void WriteBoxes(const uint8_t (&values)[10]);

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

 private:
  uint8_t values_[10] = {};
};

class CSegmentOptionsPage : public CSegmentEditorPage {
 public:
  explicit CSegmentOptionsPage(SegmentInfo* info);
  static const int kIds[6];
  static const uint8_t kBits[6];

  uint8_t bit_enabled[6] = {1, 1, 1, 1, 1, 1};

  void Load() override;
  bool Validate() override;
  void Save() override;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

 private:
  int checks_[6] = {1, 1, 0, 0, 0, 1};
};

}  // namespace tebin
