// The front end of a text import: the catalog/element import dialog, the
// single-file import dialog (catalogs or stop lists) and the schedule of an
// automatic import. The import itself is not done here: the dialogs collect
// the files, formats and schedule and show the last import's result file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/engine/catalog_export.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

class CInfoWnd;

// When an automatic import runs; owned by whoever creates the import dialog.
struct ImportSchedule {
  uint16_t year = 0;
  uint8_t month = 0;  // 1..12
  uint8_t start_day = 0;
  uint8_t start_hour = 0;
  uint8_t start_minute = 0;
  uint8_t frequency_days = 0;
  uint8_t frequency_hours = 0;

  bool operator==(const ImportSchedule&) const = default;
};

// Field names the format editor offers, in code order.
extern const std::array<const char*, 32> kElementImportFields;
extern const std::array<const char*, 11> kCatalogImportFields;
extern const std::array<const char*, 9> kStopImportFields;

// "Attivazione automatica": start day, hour and minute, repeat every so many
// days and hours. Each value has a spin bar that steps it within its range.
class CAutoStartDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgAutoStart;
  static constexpr int kFrequencyHoursId = res::kCtlAutoStartHoursEdit;
  static constexpr int kStartHourId = res::kCtlStartHour;
  static constexpr int kStartMinuteId = res::kCtlStartMinute;
  static constexpr int kFrequencyDaysId = res::kCtlFrequencyDays;
  static constexpr int kStartDayId = res::kCtlStartDay;

  explicit CAutoStartDlg(QWidget* parent = nullptr) : Dialog(kTemplateId, parent) {}

  uint8_t frequency_hours = 0;
  uint8_t start_hour = 0;
  uint8_t start_minute = 0;
  uint8_t frequency_days = 0;
  uint8_t start_day = 0;

  // One spin-bar step on the edit box it belongs to (SB_LINEUP adds 1,
  // SB_LINEDOWN takes 1, kept within 0 and the field's maximum).
  void Step(int spin_id, int code);

 protected:
  void DoDataExchange(DataExchange& dx) override;
  void OnPaint(QPainter& painter) override;
  void OnVScroll(int code, int position, QWidget* bar) override;
};

// Runs the schedule dialog on `schedule`; after OK stamps the current year
// and month (local time). True after OK.
bool EditImportSchedule(ImportSchedule* schedule, QWidget* parent);

// Runs the format editor with `names` on `format` (blank separator for an
// empty separator text). True after OK, `format` and `file_name` taken back.
bool EditImportFormat(const std::vector<std::string>& names, ExportFormat* format, std::string* file_name,
                      QWidget* parent);

// Clears the information window, loads `path` into it and shows it.
void ShowImportResult(CInfoWnd* info, const std::string& path);

// "Importa": elements and/or catalogs, each from its own text file and
// with its own field format.
class CCatalogImportDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgCatalogImport;
  static constexpr int kElementsId = res::kCtlElements;
  static constexpr int kElementFileId = res::kCtlCatalogImportFileNameEdit;
  static constexpr int kElementBrowseId = res::kCtlCatalogImportBrowse;
  static constexpr int kElementFormatId = res::kCtlCatalogImportFormatButton;
  static constexpr int kElementResetId = res::kCtlElementReset;
  static constexpr int kCatalogsId = res::kCtlCatalogs;
  static constexpr int kCatalogFileId = res::kCtlCatalogImportFileEdit;
  static constexpr int kCatalogBrowseId = res::kCtlCatalogBrowse;
  static constexpr int kCatalogFormatId = res::kCtlCatalogImportFormat;
  static constexpr int kCatalogResetId = res::kCtlCatalogImportClearFirst;
  static constexpr int kScheduleId = res::kCtlAutoStart;
  static constexpr int kResultId = res::kCtlResult;

  // `net_folder` holds the result file "catalog.out".
  CCatalogImportDlg(ImportSchedule* schedule, CInfoWnd* info, std::string net_folder, QWidget* parent = nullptr);

  int import_elements = 0;
  int import_catalogs = 0;
  int reset_elements = 0;
  int reset_catalogs = 0;
  std::string element_file, catalog_file;
  ExportFormat element_format, catalog_format;
  std::string element_format_file, catalog_format_file;

  void UpdateOkButton();
  void OnElementsTicked();
  void OnCatalogsTicked();
  void OnFormatElements();
  void OnFormatCatalogs();
  void OnSchedule();
  void OnResult();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  void OnPaint(QPainter& painter) override;

 private:
  ImportSchedule* schedule_;
  CInfoWnd* info_;
  std::string net_folder_;
};

// "Importa": one text file of catalogs (kind not 0) or of stop lists (0),
// its format kept in "catfmt.dat" / "pathfmt.dat" of the network folder.
class CTextImportDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgTextImport;
  static constexpr int kFileId = res::kCtlTextImportFileEdit;
  static constexpr int kBrowseId = res::kCtlTextImportBrowse;
  static constexpr int kFormatId = res::kCtlTextImportFormat;
  static constexpr int kScheduleId = res::kCtlAutoStart;
  static constexpr int kResultId = res::kCtlResult;

  CTextImportDlg(int kind, ImportSchedule* schedule, CInfoWnd* info, std::string net_folder,
                 QWidget* parent = nullptr);

  std::string file;
  ExportFormat format;

  std::string FormatFilePath() const;
  std::string ResultFilePath() const;
  void OnFormat();
  // Replaces the format file whole; false (the old file kept) on failure.
  bool WriteFormatFile();
  void OnSchedule();
  void OnResult();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  void OnPaint(QPainter& painter) override;

 private:
  int kind_;
  ImportSchedule* schedule_;
  CInfoWnd* info_;
  std::string net_folder_;
};

}  // namespace tebin
