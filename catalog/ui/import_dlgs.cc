/*
 * Gathers the files, field formats and schedule for a text import through dialogs that share a few
 * helpers. EditImportSchedule and EditImportFormat each run a sub-dialog on copies and write back
 * after OK, so a cancel changes nothing. CCatalogImportDlg leaves its formats in public members
 * for its owner, while CTextImportDlg writes its format to disk as soon as the format editor is
 * confirmed. A confirmed schedule goes straight through the caller's pointer, and stays changed
 * even if the import dialog is then cancelled.
 */
#include "catalog/ui/import_dlgs.h"

#include <QWidget>

#include <algorithm>
#include <ctime>

#include "catalog/engine/element_field_names.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/controls.h"
#include "tebin/ui/help.h"
#include "catalog/ui/catalog_export_dlg.h"
#include "catalog/ui/info_wnd.h"

namespace tebin {

// Six names given here join the shared element field names to make 32. A name's place is its code,
// so inserting one shifts the codes of those after it.
const std::array<const char*, 32> kElementImportFields = ElementFieldNamesAnd<6>(
    {"ID Via", "ID Area", "Longitudine", "Latitudine", "Icona", "Prefisso"});

const std::array<const char*, 11> kCatalogImportFields{
    "Padre",           "Nome",  "Icona",           "Nome Parametro 1", "Nome Parametro 2", "Nome Parametro 3",
    "Nome Parametro 4", "Campo", "Ampiezza testo", "Altezza testo",    "Visualizza icona",
};

const std::array<const char*, 9> kStopImportFields{
    "Nome Via", "Tipo Via", "Numero civico", "Tipo area", "Nome area", "Ore di sosta", "Minuti di sosta",
    "ID Via",   "ID Area",
};

namespace {

// Label and pattern are separated by a bar, and a double bar ends the filter.
constexpr char kTextFilter[] = "File ASCII (*.txt)|*.txt||";

// Ties a spin bar to its edit box and to the highest value that stepping may reach; the lowest is
// 0 for all of them.
struct SpinField {
  int spin_id;
  int edit_id;
  int maximum;
};
// Each spin bar and the edit box it steps, in the template's order.
constexpr std::array<SpinField, 5> kSpins{{
    {3753, CAutoStartDlg::kFrequencyHoursId, 23},
    {3734, CAutoStartDlg::kStartHourId, 23},
    {3739, CAutoStartDlg::kStartMinuteId, 59},
    {3746, CAutoStartDlg::kFrequencyDaysId, 31},
    {3761, CAutoStartDlg::kStartDayId, 31},
}};

// A text file chosen into the edit box `edit_id`.
void BrowseTextFile(Dialog* dlg, int edit_id) {
  FileDialogRequest request;
  request.default_ext = "txt";
  request.filter = kTextFilter;
  // The file must exist, because it is to be read by an import.
  request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  request.path = dlg->ItemPath(edit_id);
  request.parent = dlg;
  // A cancelled dialog or an empty path leaves the edit box as it was.
  if (RunFileDialog(request) == IDOK && !request.path.empty()) dlg->SetItemPath(edit_id, request.path);
}

// Takes a pair of pointers so that the tables of 32, 11 and 9 names can share one helper.
std::vector<std::string> NamesOf(const char* const* first, const char* const* last) {
  return std::vector<std::string>(first, last);
}

}  // namespace

// ---- schedule ------------------------------------------------------------------

void CAutoStartDlg::DoDataExchange(DataExchange& dx) {
  // These upper limits repeat the maximums in kSpins. Change both together, or typing and stepping
  // would accept different ranges.
  dx.Int(kFrequencyHoursId, frequency_hours, 0, 23);
  dx.Int(kStartHourId, start_hour, 0, 23);
  dx.Int(kStartMinuteId, start_minute, 0, 59);
  dx.Int(kFrequencyDaysId, frequency_days, 0, 31);
  dx.Int(kStartDayId, start_day, 0, 31);
}

void CAutoStartDlg::Step(int spin_id, int code) {
  const auto spin = std::find_if(kSpins.begin(), kSpins.end(), [&](const SpinField& s) { return s.spin_id == spin_id; });
  // A scroll bar that is not in kSpins is ignored.
  if (spin == kSpins.end()) return;
  int delta = 0;
  if (code == SB_LINEUP) delta = 1;
  if (code == SB_LINEDOWN) delta = -1;
  // Scroll codes other than one line up or down, such as the end of scrolling, change nothing.
  if (delta == 0) return;
  bool ok = false;
  const int64_t value = ItemInt(spin->edit_id, &ok);
  // A box without a readable number counts as 0: a step up gives 1, a step down gives -1, which is
  // clamped to 0. An hour of 23 stepped up stays 23. The signed 64-bit sum can go below 0 before
  // the clamp.
  SetItemInt(spin->edit_id, std::clamp<int64_t>((ok ? value : 0) + delta, 0, spin->maximum));
}

void CAutoStartDlg::OnVScroll(int code, int, QWidget* bar) { Step(ControlId(bar), code); }

void CAutoStartDlg::OnPaint(QPainter&) { SetHelpContext(3); }

bool EditImportSchedule(ImportSchedule* schedule, QWidget* parent) {
  CAutoStartDlg dlg(parent);
  dlg.start_day = schedule->start_day;
  dlg.start_hour = schedule->start_hour;
  dlg.start_minute = schedule->start_minute;
  dlg.frequency_days = schedule->frequency_days;
  dlg.frequency_hours = schedule->frequency_hours;
  // The schedule is first written after this point, so a cancel leaves all its fields alone, year
  // and month included.
  if (dlg.DoModal() != IDOK) return false;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The dialog does not ask for year and month, so they come from the clock. tm_year counts from
  // 1900 and tm_mon from 0: 124 and 0 become 2024 and 1.
  schedule->year = static_cast<uint16_t>(local.tm_year + 1900);
  schedule->month = static_cast<uint8_t>(local.tm_mon + 1);
  schedule->start_day = dlg.start_day;
  schedule->start_hour = dlg.start_hour;
  schedule->start_minute = dlg.start_minute;
  schedule->frequency_days = dlg.frequency_days;
  schedule->frequency_hours = dlg.frequency_hours;
  return true;
}

// ---- shared steps ----------------------------------------------------------------

bool EditImportFormat(const std::vector<std::string>& names, ExportFormat* format, std::string* file_name,
                      QWidget* parent) {
  CTextFormatDlg dlg(parent);
  dlg.names = names;
  dlg.max_fields = ExportFormat::kMaxFields;
  // A format without fields counts as not yet set, so the dialog keeps its own starting format and
  // separator text.
  if (format->count > 0) {
    dlg.format = *format;
    dlg.separator_text = std::string(1, format->separator);
  }
  if (file_name != nullptr) dlg.file_name = *file_name;
  if (dlg.DoModal() != IDOK) return false;
  *format = dlg.format;
  // Must follow the assignment of the whole format, which would otherwise overwrite the separator
  // taken from the text.
  format->separator = SeparatorFromText(dlg.separator_text);
  // A null file_name means the caller keeps no format name; the name typed in the dialog is then
  // dropped.
  if (file_name != nullptr) *file_name = dlg.file_name;
  return true;
}

void ShowImportResult(CInfoWnd* info, const std::string& path) {
  if (info == nullptr) return;
  info->Clear();
  info->LoadFile(path);
  // A window already on screen just needs repainting with the new text; a hidden one is shown and
  // brought to the front.
  if (info->isVisible()) {
    info->Invalidate();
  } else {
    info->show();
    info->raise();
  }
}

// ---- elements and catalogs -------------------------------------------------------

CCatalogImportDlg::CCatalogImportDlg(ImportSchedule* schedule, CInfoWnd* info, std::string net_folder, QWidget* parent)
    : Dialog(kTemplateId, parent), schedule_(schedule), info_(info), net_folder_(std::move(net_folder)) {
  BindCommand(kElementsId, [this] { OnElementsTicked(); });
  BindCommand(kCatalogsId, [this] { OnCatalogsTicked(); });
  BindNotify(kElementFileId, EN_CHANGE, [this] { UpdateOkButton(); });
  BindNotify(kCatalogFileId, EN_CHANGE, [this] { UpdateOkButton(); });
  BindCommand(kElementBrowseId, [this] { BrowseTextFile(this, kElementFileId); });
  BindCommand(kCatalogBrowseId, [this] { BrowseTextFile(this, kCatalogFileId); });
  BindCommand(kElementFormatId, [this] { OnFormatElements(); });
  BindCommand(kCatalogFormatId, [this] { OnFormatCatalogs(); });
  BindCommand(kScheduleId, [this] { OnSchedule(); });
  BindCommand(kResultId, [this] { OnResult(); });
}

// The two formats are missing here because the format editor writes them directly into the
// members.
void CCatalogImportDlg::DoDataExchange(DataExchange& dx) {
  dx.Check(kElementsId, import_elements);
  dx.Path(kElementFileId, element_file);
  dx.Check(kElementResetId, reset_elements);
  dx.Check(kCatalogsId, import_catalogs);
  dx.Path(kCatalogFileId, catalog_file);
  dx.Check(kCatalogResetId, reset_catalogs);
}

bool CCatalogImportDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // Both handlers read the check boxes, so they run after the base class has set up the dialog.
  // They bring the dependent controls and OK into line with the starting ticks.
  OnElementsTicked();
  OnCatalogsTicked();
  return true;
}

void CCatalogImportDlg::UpdateOkButton() {
  const bool elements = IsButtonChecked(kElementsId) != 0;
  const bool catalogs = IsButtonChecked(kCatalogsId) != 0;
  // At least one kind must be ticked and each ticked kind needs a file. With both ticked and just
  // the element file named, OK is off; unticking catalogs turns it on.
  const bool ok = (elements || catalogs) && (!elements || !ItemText(kElementFileId).empty()) &&
                  (!catalogs || !ItemText(kCatalogFileId).empty());
  EnableItem(IDOK, ok);
}

void CCatalogImportDlg::OnElementsTicked() {
  const bool on = IsButtonChecked(kElementsId) != 0;
  for (int id : {kElementFileId, kElementBrowseId, kElementFormatId, kElementResetId}) EnableItem(id, on);
  // A tick changes which file is required, so OK is tested again even though no text changed.
  UpdateOkButton();
}

void CCatalogImportDlg::OnCatalogsTicked() {
  const bool on = IsButtonChecked(kCatalogsId) != 0;
  // The schedule and result buttons are left out, as they belong to neither half of the dialog.
  for (int id : {kCatalogFileId, kCatalogBrowseId, kCatalogFormatId, kCatalogResetId}) EnableItem(id, on);
  UpdateOkButton();
}

void CCatalogImportDlg::OnFormatElements() {
  // The result can be ignored: after a cancel the format and its file name are unchanged.
  EditImportFormat(NamesOf(kElementImportFields.begin(), kElementImportFields.end()), &element_format,
                   &element_format_file, this);
}

void CCatalogImportDlg::OnFormatCatalogs() {
  EditImportFormat(NamesOf(kCatalogImportFields.begin(), kCatalogImportFields.end()), &catalog_format,
                   &catalog_format_file, this);
}

void CCatalogImportDlg::OnSchedule() {
  // Without a schedule the button does nothing.
  if (schedule_ != nullptr) EditImportSchedule(schedule_, this);
}

// Folder and file name are joined as they are, so net_folder_ must end with a path separator.
void CCatalogImportDlg::OnResult() { ShowImportResult(info_, net_folder_ + "catalog.out"); }

void CCatalogImportDlg::OnPaint(QPainter&) { SetHelpContext(3); }

// ---- one text file ------------------------------------------------------------------

CTextImportDlg::CTextImportDlg(int kind, ImportSchedule* schedule, CInfoWnd* info, std::string net_folder,
                               QWidget* parent)
    : Dialog(kTemplateId, parent), kind_(kind), schedule_(schedule), info_(info), net_folder_(std::move(net_folder)) {
  BindNotify(kFileId, EN_CHANGE, [this] { EnableItem(IDOK, !ItemText(kFileId).empty()); });
  BindCommand(kBrowseId, [this] { BrowseTextFile(this, kFileId); });
  BindCommand(kFormatId, [this] { OnFormat(); });
  BindCommand(kScheduleId, [this] { OnSchedule(); });
  BindCommand(kResultId, [this] { OnResult(); });
}

// The kind picks the file name here, in ResultFilePath and the field names in OnFormat; the three
// tests must agree. The folder needs its trailing separator here too.
std::string CTextImportDlg::FormatFilePath() const { return net_folder_ + (kind_ != 0 ? "catfmt.dat" : "pathfmt.dat"); }

std::string CTextImportDlg::ResultFilePath() const { return net_folder_ + (kind_ != 0 ? "catalog.out" : "path.out"); }

void CTextImportDlg::DoDataExchange(DataExchange& dx) { dx.Path(kFileId, file); }

bool CTextImportDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // The starting state comes from the `file` member; later changes reach OK through the EN_CHANGE
  // handler.
  EnableItem(IDOK, !file.empty());
  return true;
}

void CTextImportDlg::OnFormat() {
  // A catalog import offers the catalog fields (the stop-list kind its own).
  const std::vector<std::string> names = kind_ != 0 ? NamesOf(kCatalogImportFields.begin(), kCatalogImportFields.end())
                                                    : NamesOf(kStopImportFields.begin(), kStopImportFields.end());
  // No format name is passed, since the format's place on disk is fixed by FormatFilePath. A
  // cancel returns before anything is written.
  if (!EditImportFormat(names, &format, nullptr, this)) return;
  // If writing fails, the user is told and `format` still holds the newly confirmed settings, so
  // memory and disk then differ.
  if (!WriteFormatFile()) ShowMessageBox("Errore di scrittura su disco!", MB_OK | MB_ICONSTOP);
}

bool CTextImportDlg::WriteFormatFile() { return WriteExportFormatFile(Env::Default(), FormatFilePath(), format); }

void CTextImportDlg::OnSchedule() {
  if (schedule_ != nullptr) EditImportSchedule(schedule_, this);
}

void CTextImportDlg::OnResult() { ShowImportResult(info_, ResultFilePath()); }

void CTextImportDlg::OnPaint(QPainter&) { SetHelpContext(3); }

}  // namespace tebin
