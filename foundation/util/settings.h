// One-key reads of INI settings files (map-set files, parameter files, the
// application profile), through platform/core's IniFile.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tebin {

// Longest value ReadIniString returns, as its callers' 300-byte buffers held.
inline constexpr size_t kIniStringMax = 299;

// Reads `key` of `section` of the settings file at `path` into `*out`, or
// `default_value` when the key is missing (a missing or unreadable file reads
// as empty), cut to kIniStringMax characters. True when the text obtained,
// value or default, is not empty.
bool ReadIniString(std::string_view section, std::string_view key, std::string_view default_value,
                   std::string* out, const std::string& path);

// The scale list of a map-set file: the values of keys "scale1", "scale2"...
// of section "SCALES" (at most 99 characters each), up to the first missing
// or empty one. An empty list means the caller keeps what it shows.
std::vector<std::string> ReadScaleList(const std::string& path);

}  // namespace tebin
