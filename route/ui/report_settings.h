// The [DB_SETTINGS] keys of the itinerary table: column widths, display
// order and font. Values are comma-separated decimal integers; keys absent
// give the defaults, values missing from a short text keep the current ones.
#pragma once

#include <string>

#include "route/report_model/int_list.h"
#include "route/ui/itinerary_table.h"
#include "tebin/gdi/objects.h"

namespace tebin {

class IniFile;

constexpr char kReportFontDataDefault[] = "-16,0,0,0,700,0,0,0,0,3,2,1,18";
constexpr char kReportFontNameDefault[] = "Times New Roman";

// Reads ReportColWidth and ReportColOrder into the table and, when
// ReportFontData and ReportFontName both give text, `font`. An order that
// is not a permutation of 0..28 is refused (the current order stays).
// True when the font was replaced.
bool LoadItinerarySettings(const IniFile& ini, const char* section, ItineraryTable* table, gdi::LogFont* font);
// Writes the four keys; every other byte of the file is kept.
void SaveItinerarySettings(IniFile* ini, const char* section, const ItineraryTable& table, const gdi::LogFont& font);

// Font data text (13 integers) and name into a logical font; false when
// the data holds fewer than 13 values.
bool ParseFontData(const std::string& data, const std::string& name, gdi::LogFont* font);
std::string FormatFontData(const gdi::LogFont& font);

}  // namespace tebin
