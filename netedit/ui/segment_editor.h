// "Dati segmento": the modal editor of road segments. It shows its working
// copy of one SegmentInfo on the five segment pages, followed by the seven
// zone record pages (streets to nations) that show the network's names, and
// on confirmation validates every segment page, stores them into the working
// copy and (when a writer is set) writes the segment through the network's
// validated edit operations; a refused write shows its DBERR_* code and
// keeps the dialog open. Cancel changes neither the network nor the
// caller's data. A change a zone record page reports refreshes the street
// or zone names of the toponymy page.
//
// The caller runs FindCommonFields with the picked segments first (one
// segment: every field editable; several: only the direction and the
// vehicle class, each while every segment agrees on it) and
// ApplyToSelection after a confirmed run.
//
// What the dialog needs of the document lies behind SegmentEditorServices.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "netdb/spatial/segment_info.h"
#include "tebin/ui/dialog.h"
#include "netdb/ui/name_combos.h"
#include "netedit/ui/segment_editor_pages.h"

namespace tebin {

class CNetDB;
class CPageTabCtrl;
class CZoneRecordPage;
class ElementNames;

// The document's side of the editor; every member may be left empty.
struct SegmentEditorServices {
  // Rescales the ten turn times (start 1-5, end 1-5) from the previous
  // signs to the new ones; empty keeps them as they are.
  std::function<void(const NodeRecord& start, const NodeRecord& end, int new_start, int new_end, int old_start,
                     int old_end, uint8_t (&times)[10])>
      rescale_turn_times;
  std::function<void()> show_legend;
  // Writes the confirmed working copy; 0 or a DBERR_* code. Empty: the
  // caller writes after the dialog (the modify and add tools).
  std::function<int(const SegmentInfo&)> write;
  bool add_tool = false;  // the add-segment tool: rescale at once from no signs
};

// Writes one edited segment with its signs and turn times (ModifySegment).
int WriteEditedSegment(CNetDB& db, const SegmentInfo& info);

// Results of the dialog.
inline constexpr int kSegmentEditConfirm = 1;
inline constexpr int kSegmentEditConfirmAll = 10;
inline constexpr int kSegmentEditCancel = 2;

class CSegmentDataDlg : public Dialog, private NameComboHost {
 public:
  // `net` and `names` must outlive the dialog; `names` may be null.
  CSegmentDataDlg(CNetDB* net, ElementNames* names, SegmentEditorServices services = {},
                  QWidget* parent = nullptr);
  ~CSegmentDataDlg() override;

  SegmentInfo info;              // the working copy
  uint8_t tab_index = 0;         // tab shown at opening; the tab current at confirmation
  uint8_t show_confirm_all = 1;  // button 3008
  int previous_sign1 = 0, previous_sign2 = 0;

  void FindCommonFields(const std::vector<SegmentInfo>& selection);
  void ApplyToSelection(std::vector<SegmentInfo>& selection) const;

  CSegmentToponymyPage& toponymy() { return toponymy_; }
  CSegmentFieldsPage& fields() { return fields_; }
  CSegmentTimesPage& times() { return times_; }
  CSegmentTurnTimesPage& turn_times() { return turns_; }
  CSegmentOptionsPage& options() { return options_; }
  // The zone record page of a level (0 streets .. 6 nations); null before
  // the dialog is built.
  CZoneRecordPage* zone_page(int level) const;
  CPageTabCtrl* tabs() const;

  // The recomputations the pages' notifications start (public for the tool callers).
  void RecomputeTimes();
  void RescaleTurnTimes();

 protected:
  bool OnInitDialog() override;
  void OnOK() override { Confirm(kSegmentEditConfirm); }
  void OnCancel() override { EndDialog(kSegmentEditCancel); }
  void OnPaint(QPainter& painter) override;

 private:
  void Confirm(int result);
  // A zone record page of `level` reported `code` (0 added, 1 deleted, 2
  // modified, 3 shown).
  void OnZonePageChanged(int level, int code, LPARAM sender);
  // NameComboHost: the zone pages' name boxes.
  CNetDB* net() override { return net_; }
  ElementNames* names() override { return names_; }

  CNetDB* net_;
  ElementNames* names_;
  SegmentEditorServices services_;
  CSegmentToponymyPage toponymy_;
  CSegmentFieldsPage fields_;
  CSegmentTimesPage times_;
  CSegmentTurnTimesPage turns_;
  CSegmentOptionsPage options_;
  std::array<std::unique_ptr<CZoneRecordPage>, 7> zone_pages_;
};

}  // namespace tebin
