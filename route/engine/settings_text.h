// Number lists of the settings files: comma-separated values read the way a
// scanf template of conversions separated by commas reads them, and written
// the way the matching printf template writes them. Both directions ignore
// the process locale (a comma decimal separator would break every list).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tebin::settings_text {

// Reads up to `max` integers of a "%d,%d,..." list into out[0..]. Each number
// may be preceded by blanks and carries an optional sign; the comma must
// follow the number directly. Returns how many were converted: reading stops
// at the first mismatch, and out[] past that count is left alone. Values out
// of range saturate at the int64 limits; callers narrow them as the
// conversion they stand for would ("%d" to 32 bits, "%hu" to 16 bits...).
size_t ScanIntegers(std::string_view text, size_t max, int64_t* out);
// The same for "%f,%f,..." into floats.
size_t ScanReals(std::string_view text, size_t max, float* out);

inline int32_t AsInt32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
inline uint32_t AsUint32(int64_t v) { return static_cast<uint32_t>(v); }
inline uint16_t AsUint16(int64_t v) { return static_cast<uint16_t>(v); }
inline uint8_t LowByte(int64_t v) { return static_cast<uint8_t>(v); }

// A key with a number in it: NumberedKey("Zone%d", 3) is "Zone3".
std::string NumberedKey(const char* pattern, int n);

// "%2.6f": fixed notation with six decimals.
std::string FormatReal(float value);

// Appends one formatted item and a comma when it is not the first.
class ListBuilder {
 public:
  ListBuilder& Int(int64_t v);
  ListBuilder& Real(float v);
  ListBuilder& Text(std::string_view v);
  const std::string& str() const { return text_; }

 private:
  void Separator() {
    if (!first_) text_.push_back(',');
    first_ = false;
  }
  std::string text_;
  bool first_ = true;
};

}  // namespace tebin::settings_text
