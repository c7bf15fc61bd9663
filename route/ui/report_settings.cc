#include "route/ui/report_settings.h"

#include "tebin/core/ini_file.h"

namespace tebin {

bool ParseFontData(const std::string& data, const std::string& name, gdi::LogFont* font) {
  int32_t v[13];
  if (ParseIntList(data, v, 13) < 13) return false;
  font->height = v[0];
  font->width = v[1];
  font->escapement = v[2];
  font->orientation = v[3];
  font->weight = v[4];
  font->italic = static_cast<uint8_t>(v[5]);
  font->underline = static_cast<uint8_t>(v[6]);
  font->strike_out = static_cast<uint8_t>(v[7]);
  font->char_set = static_cast<uint8_t>(v[8]);
  font->out_precision = static_cast<uint8_t>(v[9]);
  font->clip_precision = static_cast<uint8_t>(v[10]);
  font->quality = static_cast<uint8_t>(v[11]);
  font->pitch_and_family = static_cast<uint8_t>(v[12]);
  font->face_name = name.substr(0, gdi::LogFont::kFaceNameSize - 1);
  return true;
}

std::string FormatFontData(const gdi::LogFont& f) {
  const int32_t v[13] = {f.height,     f.width,      f.escapement,    f.orientation,    f.weight,
                         f.italic,     f.underline,  f.strike_out,    f.char_set,       f.out_precision,
                         f.clip_precision, f.quality, f.pitch_and_family};
  return FormatIntList(v, 13);
}

bool LoadItinerarySettings(const IniFile& ini, const char* section, ItineraryTable* table, gdi::LogFont* font) {
  std::string defaults;
  for (int c = 0; c < kReportColumnCount; ++c) {
    if (c) defaults += ',';
    defaults += std::to_string(ReportColumnDefault(c).width);
  }
  int32_t widths[kReportColumnCount];
  const int n = ParseIntList(ini.GetString(section, "ReportColWidth", defaults), widths, kReportColumnCount);
  for (int c = 0; c < n; ++c) table->widths()[c] = widths[c] < 0 ? 0 : widths[c];

  int32_t order[kReportColumnCount];
  for (int c = 0; c < kReportColumnCount; ++c) order[c] = c;
  ParseIntList(ini.GetString(section, "ReportColOrder", ""), order, kReportColumnCount);
  // A display order must name every column once, or columns would vanish
  // or repeat.
  if (IsPermutation(order, kReportColumnCount)) {
    for (int c = 0; c < kReportColumnCount; ++c) table->order()[c] = static_cast<uint8_t>(order[c]);
  }

  const std::string data = ini.GetString(section, "ReportFontData", kReportFontDataDefault);
  const std::string name = ini.GetString(section, "ReportFontName", kReportFontNameDefault);
  if (data.empty() || name.empty()) return false;
  gdi::LogFont parsed;
  if (!ParseFontData(data, name, &parsed)) return false;
  *font = parsed;
  return true;
}

void SaveItinerarySettings(IniFile* ini, const char* section, const ItineraryTable& table, const gdi::LogFont& font) {
  ini->SetString(section, "ReportColWidth", FormatIntList(table.widths().data(), kReportColumnCount));
  int32_t order[kReportColumnCount];
  for (int c = 0; c < kReportColumnCount; ++c) order[c] = table.order()[c];
  ini->SetString(section, "ReportColOrder", FormatIntList(order, kReportColumnCount));
  ini->SetString(section, "ReportFontData", FormatFontData(font));
  ini->SetString(section, "ReportFontName", font.face_name);
}

}  // namespace tebin
