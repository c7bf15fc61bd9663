#include "route/ui/summary_lists.h"

#include <cmath>

#include <QLocale>

#include "foundation/listwnd/column_def.h"
#include "foundation/listwnd/xlist_view.h"
#include "route/ui/report_settings.h"
#include "tebin/core/ini_file.h"
#include "tebin/ui/qt_text.h"

namespace tebin {

std::string FormatLocaleCount(uint32_t value) {
  return FitNumberText(FromQString(QLocale().toString(static_cast<qulonglong>(value))));
}

std::string FormatLocaleNumber(double value) {
  if (!std::isfinite(value)) value = 0;
  return FitNumberText(FromQString(QLocale().toString(value, 'f', 2)));
}

const NumberTexts& LocaleNumberTexts() {
  static const NumberTexts texts{FormatLocaleCount, FormatLocaleNumber};
  return texts;
}

void SummaryListBase::LoadSettings(const IniFile& ini, const char* section) {
  CXListView* view = list_view();
  if (!view) return;
  std::vector<ColumnDef> columns = view->columns();
  if (columns.empty()) return;
  std::vector<int> display = view->column_order();
  LoadListColumns(ini, section, prefix_, &columns, &display);
  // The list view applies a layout as a whole (it repairs a bad order).
  IniFile layout;
  layout.SetString("L", "K", FormatColumnLayout(columns, display));
  view->LoadColumnLayout(layout, "L", "K");

  gdi::LogFont font;
  const std::string data = ini.GetString(section, prefix_ + "FontData", "-16,0,0,0,400,0,0,0,0,3,2,1,18");
  const std::string name = ini.GetString(section, prefix_ + "FontName", "Times New Roman");
  if (!data.empty() && !name.empty() && ParseFontData(data, name, &font)) {
    SetListFont(font);
    gdi::LogFont bold = font;
    CreateBoldFont(bold);
    if (list_document()) list_document()->UpdateAllViews(nullptr, kHintListFonts, nullptr);
  }
}

void SummaryListBase::SaveSettings(IniFile* ini, const char* section) const {
  CXListView* view = list_view();
  if (!view) return;
  SaveListColumns(ini, section, prefix_, view->columns(), view->column_order());
  ini->SetString(section, prefix_ + "FontData", FormatFontData(list_font()));
  ini->SetString(section, prefix_ + "FontName", list_font().face_name);
}

}  // namespace tebin
