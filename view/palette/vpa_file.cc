#include "view/palette/vpa_file.h"

#include <cctype>
#include <cstdio>

#include "tebin/core/env.h"

namespace tebin {

namespace {

constexpr int kEntries = 256;
constexpr int kPerLine = 8;
constexpr int kLines = kEntries / kPerLine;  // 32
// A written file is under 4 KB; anything far larger is not a palette file.
constexpr int64_t kMaxFileBytes = 64 * 1024;

// Parses "Colors <ws> = <ws> r,g,b. ... r,g,b" into up to eight entries of
// `out`; returns how many were read before the text stopped matching.
class LineParser {
 public:
  explicit LineParser(const std::string& line) : s_(line) {}

  int Parse(PaletteEntry* out) {
    if (s_.compare(0, 6, "Colors") != 0) return 0;
    pos_ = 6;
    SkipSpace();
    if (!Take('=')) return 0;
    SkipSpace();
    int n = 0;
    for (; n < kPerLine; ++n) {
      uint32_t r = 0, g = 0, b = 0;
      if (!Number(&r) || !Take(',') || !Number(&g) || !Take(',') || !Number(&b)) break;
      out[n] = PaletteEntry{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 0};
      if (n + 1 < kPerLine && !Take('.')) {
        ++n;
        break;
      }
    }
    return n;
  }

 private:
  void SkipSpace() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }
  bool Take(char c) {
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // Decimal digits; the value wraps as an unsigned number, only its low
  // 8 bits are kept.
  bool Number(uint32_t* v) {
    const size_t start = pos_;
    uint32_t value = 0;
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
      value = value * 10 + static_cast<uint32_t>(s_[pos_] - '0');
      ++pos_;
    }
    *v = value;
    return pos_ > start;
  }

  const std::string& s_;
  size_t pos_ = 0;
};

}  // namespace

int WritePaletteFile(const Palette& palette, const std::string& path, Env* env) {
  if (!env) env = Env::Default();
  std::string text = "[Palette]\r\n";
  char triple[32];
  for (int line = 0; line < kLines; ++line) {
    text += "Colors = ";
    for (int k = 0; k < kPerLine; ++k) {
      const size_t i = static_cast<size_t>(line * kPerLine + k);
      const PaletteEntry e = i < palette.size() ? palette[i] : PaletteEntry{};
      std::snprintf(triple, sizeof triple, k + 1 < kPerLine ? "%d,%d,%d." : "%d,%d,%d\r\n", e.red, e.green, e.blue);
      text += triple;
    }
  }
  return env->ReplaceFileContents(path, text) ? 1 : 0;
}

int ReadPaletteFile(Palette* palette, const std::string& path, Env* env) {
  if (!env) env = Env::Default();
  const int64_t size = env->FileSize(path);
  if (size < 0 || size > kMaxFileBytes) return 0;
  std::string data;
  if (!env->ReadFileToString(path, &data)) return 0;
  Palette table(kEntries);
  size_t pos = data.find('\n');  // the first line, whatever it holds
  pos = pos == std::string::npos ? data.size() : pos + 1;
  for (int line = 0; line < kLines && pos < data.size(); ++line) {
    size_t end = data.find('\n', pos);
    if (end == std::string::npos) end = data.size();
    std::string text = data.substr(pos, end - pos);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    LineParser(text).Parse(&table[static_cast<size_t>(line * kPerLine)]);
    pos = end + 1;
  }
  *palette = std::move(table);
  return 1;
}

}  // namespace tebin
