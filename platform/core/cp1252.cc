/*
 * Converts text between cp1252 and UTF-8, one code point at a time, and compares cp1252 text
 * without regard to case. Bytes 0x80-0x9F go through a table in both directions; the rest of
 * cp1252 equals its code point. Going to cp1252 may lose text: a character it lacks, or a byte
 * that starts no complete UTF-8 sequence, becomes '?'. The case functions work on cp1252 bytes, so
 * UTF-8 has to be converted first.
 */
#include "tebin/core/cp1252.h"

namespace tebin {
namespace {

// 0x80-0x9F, where cp1252 differs from Latin-1.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The lead byte carries the top bits and each further byte six more: 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string* out, char32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

char32_t Cp1252ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
  return byte;
}

unsigned char UnicodeToCp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  // The index in the table gives the byte back: 0x20AC is entry 0, so 0x80. The slots cp1252
  // leaves undefined hold their own value, such as 0x81, so these bytes survive a round trip.
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == cp) return static_cast<unsigned char>(0x80 + i);
  }
  return '?';
}

std::string Cp1252ToUtf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (char c : in) AppendUtf8(&out, Cp1252ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1252(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    const auto b = static_cast<unsigned char>(in[i]);
    int extra;
    char32_t cp;
    if (b < 0x80) {
      extra = 0;
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      cp = b & 0x07;
    } else {
      // A continuation byte with no lead, or a byte from 0xF8 up, cannot start a sequence.
      out.push_back('?');
      ++i;
      continue;
    }
    // The last continuation byte, at i + extra, has to lie inside the input before any of them is
    // read.
    bool valid = i + extra < in.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const auto cb = static_cast<unsigned char>(in[i + k]);
      if ((cb & 0xC0) != 0x80) valid = false;
      else cp = (cp << 6) | (cb & 0x3F);
    }
    if (!valid) {
      out.push_back('?');
      // Only the lead byte is given up, so what follows is decoded afresh: C3 41 yields "?A", not
      // a lone '?'.
      ++i;
      continue;
    }
    out.push_back(static_cast<char>(UnicodeToCp1252(cp)));
    i += extra + 1;
  }
  return out;
}

unsigned char Cp1252ToUpper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  // 0xF7 is the division sign, with no upper case; 0xD7, the multiplication sign, is left out of
  // the lower-casing likewise.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<unsigned char>(c - 16);
  // 0xFF cannot take the usual step of 32, which would land on 0xDF, the sharp s; its capital is
  // at 0x9F.
  if (c == 0xFF) return 0x9F;
  return c;
}

unsigned char Cp1252ToLower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 16);
  if (c == 0x9F) return 0xFF;
  return c;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Folding maps one byte to one byte, so texts of different length can never match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Cp1252ToUpper(static_cast<unsigned char>(a[i])) != Cp1252ToUpper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace tebin
