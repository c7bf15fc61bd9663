#include "netedit/ui/zone_browser.h"

#include <algorithm>

#include <QComboBox>
#include <QListWidget>

#include "foundation/ui/shared_controls.h"
#include "netdb/db/read_check.h"
#include "netdb/naming/element_names.h"
#include "netdb/names/name_lists.h"
#include "netdb/ui/name_search.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/help.h"
#include "tebin/ui/qt_text.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {

namespace {

constexpr int kTabCtrl = res::kCtlPageTabs;
constexpr int kTutorialNotStatistics = 17;

const ZoneBrowserKind kKinds[7] = {
    {res::kDlgZoneBrowserStreets, res::kCtlZoneBrowserStreetsLabel, 408},
    {res::kDlgZoneBrowserLocalities, res::kCtlZoneBrowserLocalitiesPlace, 409},
    {res::kDlgZoneBrowserTowns, res::kCtlZoneBrowserTownsTownLabel, 410},
    {res::kDlgZoneBrowserProvinces, res::kCtlZoneBrowserProvincesLabel, 410},
    {res::kDlgZoneBrowserRegions, res::kCtlZoneBrowserRegionsPlace, 410},
    {res::kDlgZoneBrowserStates, res::kCtlZoneBrowserStatesPlace, 410},
    {res::kDlgZoneBrowserNations, res::kCtlZoneBrowserNationsLabel, 410},
};

void FillListWidget(QListWidget* list, const std::vector<std::string>& lines) {
  if (!list) return;
  list->clear();
  for (const std::string& line : lines) list->addItem(ToQString(line));
}

}  // namespace

const ZoneBrowserKind& ZoneBrowserKindOf(int level) { return kKinds[std::clamp(level, 0, 6)]; }

ZoneSurveyFn NetworkZoneSurvey(CNetDB* db, ElementNames* names, NameListScratch scratch,
                               SurveySelections* selections) {
  return [db, names, scratch, selections](uint32_t subject, ZoneSurvey* out) -> uint32_t {
    *out = ZoneSurvey();
    if (!db) return 0;
    return SurveyZone(*db, names, subject, scratch, selections, NullProgress(), out);
  };
}

// ---- element list page ----

bool CZoneListPage::OnInitDialog() {
  Dialog::OnInitDialog();
  BindNotify(res::kCtlTypeBox, CBN_SELCHANGE, [this] { Refresh(); });
  return true;
}

QListWidget* CZoneListPage::list() const { return ItemAs<QListWidget>(res::kCtlNameList); }

void CZoneListPage::FillTypes() {
  QComboBox* types = ItemAs<QComboBox>(res::kCtlTypeBox);
  if (!types) return;
  types->clear();
  types->addItem(ToQString(LoadResString(res::kStrStreets, "Strade")));
  AddLevelNames(types, 0x7E, false);
  types->setCurrentIndex(0);
}

void CZoneListPage::Refresh() {
  QListWidget* box = list();
  QComboBox* types = ItemAs<QComboBox>(res::kCtlTypeBox);
  if (!box || !types) return;
  int t = types->currentIndex();
  box->setUpdatesEnabled(false);
  box->clear();
  if (t >= 0 && t < 7 && names_) {
    for (uint32_t id : ids[static_cast<size_t>(t)]) {
      std::string line = t == 0 ? names_->GetStreetName(id, true)
                                : names_->GetZoneName((id << 4) | static_cast<uint32_t>(t), false);
      // A list widget takes lines while memory lasts; the bound mirrors a
      // list box's limit so that a runaway list stops with the message.
      if (box->count() >= 32767) {
        ShowMessageBox(LoadResString(res::kStrListFullNoMore, "Lista piena: impossibile aggiungere altri elementi."),
                       MB_OK | MB_ICONSTOP);
        break;
      }
      box->addItem(ToQString(line));
    }
  }
  box->setUpdatesEnabled(true);
  SetItemText(res::kCtlTotal, std::to_string(box->count()));
}

// ---- browser ----

CZoneBrowserDlg::CZoneBrowserDlg(int level, ZoneRecordPageLink* page, ElementNames* names, ZoneSurveyFn survey,
                                 QWidget* parent)
    : Dialog(ZoneBrowserKindOf(level).dialog, parent),
      level_(std::clamp(level, 0, 6)),
      page_(page),
      survey_(std::move(survey)),
      list_page_(names) {
  RegisterControlClass("pagetab", [](const ControlTemplate&, QWidget* p) -> QWidget* { return new CPageTabCtrl(p); });
  BindCommand(res::kCtlStatistics, [this] { OnStatisticsClicked(); });
  // The record page's message carries the page's link address; only that
  // of this browser's own page is taken (never dereferenced otherwise).
  OnMessage(WM_USER + 145 + static_cast<uint32_t>(level_), [this](WPARAM code, LPARAM sender) -> LRESULT {
    if (page_ && sender == reinterpret_cast<LPARAM>(page_)) return OnRecordPageNotify(static_cast<int>(code), page_);
    return 1;
  });
}

CZoneBrowserDlg::~CZoneBrowserDlg() {
  if (page_) page_->ReleaseFrom(this);
}

CPageTabCtrl* CZoneBrowserDlg::tabs() const { return dynamic_cast<CPageTabCtrl*>(Item(kTabCtrl)); }

bool CZoneBrowserDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  list_page_.CreateChild(this);
  stats_page_.CreateChild(this);
  list_page_.FillTypes();
  if (CPageTabCtrl* tab = tabs()) {
    tab->AddPage(0, LoadResString(res::kStrStreets, "Strade"), &list_page_);
    tab->AddPage(1, LoadResString(res::kStrZones, "Zone"), &stats_page_);
    tab->SetOnUserChange([this](int index) {
      if (index == 0 || index == 1) current_tab = static_cast<uint8_t>(index);
    });
  }
  if (page_) {
    // The record page takes its placeholder's place in the browser's layout.
    const PlaceholderSlot slot = TakePlaceholder(this, ZoneBrowserKindOf(level_).placeholder, QRect());
    page_->CreateIn(this, slot.rect);
    if (auto* page = dynamic_cast<QWidget*>(page_)) slot.Put(page);
  }
  if (CPageTabCtrl* tab = tabs()) {
    tab->CentrePages();
    tab->SetCurPage(current_tab <= 1 ? current_tab : 0);
    tab->ShowCurrentPage();
  }
  CheckButton(res::kCtlStatistics, 0);
  return true;
}

bool CZoneBrowserDlg::statistics_ticked() const { return IsButtonChecked(res::kCtlStatistics); }

void CZoneBrowserDlg::OnPaint(QPainter&) { SetHelpContext(ZoneBrowserKindOf(level_).help_topic); }

void CZoneBrowserDlg::OnStatisticsClicked() {
  if (!IsButtonChecked(res::kCtlStatistics)) {
    ClearStatistics();
    return;
  }
  if (page_ && page_->HasSelection()) ComputeStatistics(page_->ShownId());
}

int CZoneBrowserDlg::OnRecordPageNotify(int code, const ZoneRecordPageLink* sender) {
  if (!sender || sender != page_) return 1;
  switch (code) {
    case 0:
    case 1:
      ClearStatistics();
      break;
    case 3:
      if (IsButtonChecked(res::kCtlStatistics))
        ComputeStatistics(page_->ShownId());
      else if (show_tutorial)
        show_tutorial(kTutorialNotStatistics);
      break;
    default:
      break;
  }
  return 1;
}

void CZoneBrowserDlg::ClearStatistics() {
  if (QListWidget* box = list_page_.list()) {
    box->setUpdatesEnabled(false);
    box->clear();
    box->setUpdatesEnabled(true);
  }
  stats_page_.SetItemText(res::kCtlSegments, "");
  list_page_.SetItemText(res::kCtlTotal, "");
  stats_page_.SetItemText(res::kCtlMetres, "");
  FillListWidget(stats_page_.ItemAs<QListWidget>(res::kCtlSelections), {});
  FillListWidget(stats_page_.ItemAs<QListWidget>(res::kCtlZoneStatsPostcodeList), {});
}

void CZoneBrowserDlg::ComputeStatistics(uint32_t id) {
  // Ids above 28 bits cannot form a reference; they name no element.
  uint32_t subject = id > (UINT32_MAX >> 4) ? 0 : (id << 4) | static_cast<uint32_t>(level_);
  ZoneSurvey survey;
  uint32_t segments = 0;
  if (survey_ && subject >> 4 != 0) {
    BusyScope busy(LoadResString(res::kStrFillingNameList, "Riempimento della lista dei nomi"));
    segments = survey_(subject, &survey);
    if (survey.read_failed) {
      // No figures rather than those of the part that could be read.
      ShowNetworkReadError(survey.read_error);
      for (auto& ids : list_page_.ids) ids.clear();
      ClearStatistics();
      return;
    }
    if (survey.out_of_memory) ShowMessageBox(LoadResString(res::kStrNoMemory, "Memoria insufficiente!"),
        MB_OK | MB_ICONSTOP);
  }
  for (size_t t = 0; t < 7; ++t) list_page_.ids[t] = std::move(survey.contents[t]);
  FillListWidget(stats_page_.ItemAs<QListWidget>(res::kCtlZoneStatsPostcodeList), survey.postal_codes);
  FillListWidget(stats_page_.ItemAs<QListWidget>(res::kCtlSelections), survey.selections);
  stats_page_.SetItemText(res::kCtlSegments, std::to_string(segments));
  stats_page_.SetItemText(res::kCtlMetres, std::to_string(survey.total_metres));
  list_page_.Refresh();
}

}  // namespace tebin
