#include "fleet/engine/nmea_receiver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tebin {

namespace {

constexpr size_t kMaxSentence = 120;  // NMEA allows 82; anything far longer is noise
constexpr double kKnotsToKmh = 1.852;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::vector<std::string_view> Fields(std::string_view body) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i <= body.size(); ++i) {
    if (i == body.size() || body[i] == ',') {
      out.push_back(body.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// A decimal number taking the whole field.
bool Number(std::string_view field, double* out) {
  if (field.empty() || field.size() > 32) return false;
  const std::string text(field);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// "ddmm.mmm" (or "dddmm.mmm") and its hemisphere letter.
bool Angle(std::string_view value, std::string_view hemisphere, char positive, char negative, double limit,
           double* out) {
  double v = 0;
  if (!Number(value, &v) || v < 0 || hemisphere.size() != 1) return false;
  const double degrees = std::floor(v / 100.0);
  const double minutes = v - degrees * 100.0;
  if (minutes >= 60.0) return false;
  double a = degrees + minutes / 60.0;
  if (a > limit) return false;
  if (hemisphere[0] == negative) a = -a;
  else if (hemisphere[0] != positive) return false;
  *out = a;
  return true;
}

// "hhmmss" with optional fraction.
bool TimeOfDay(std::string_view field, int32_t* out) {
  double v = 0;
  // Range first: a field of many digits must never reach the conversion.
  if (field.size() < 6 || !Number(field, &v) || v < 0 || v >= 240000.0) return false;
  const int whole = static_cast<int>(v);
  const int h = whole / 10000, m = whole / 100 % 100, s = whole % 100;
  if (h > 23 || m > 59 || s > 60) return false;
  *out = h * 3600 + m * 60 + s;
  return true;
}

// Days since 1970-01-01 of a civil date.
int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<int64_t>(era) * 146097 + doe - 719468;
}

// "ddmmyy"; two-digit years 80-99 are 1980-1999, the rest 2000-2079.
bool Date(std::string_view field, int64_t* out) {
  if (field.size() != 6) return false;
  for (char c : field)
    if (c < '0' || c > '9') return false;
  const int d = (field[0] - '0') * 10 + (field[1] - '0');
  const int m = (field[2] - '0') * 10 + (field[3] - '0');
  int y = (field[4] - '0') * 10 + (field[5] - '0');
  if (d < 1 || d > 31 || m < 1 || m > 12) return false;
  y += y >= 80 ? 1900 : 2000;
  *out = DaysFromCivil(y, m, d) * 86400;
  return true;
}

}  // namespace

bool NmeaChecksumOk(std::string_view line) {
  if (line.size() < 4 || line.size() > kMaxSentence || line[0] != '$') return false;
  const size_t star = line.rfind('*');
  if (star == std::string_view::npos || star + 3 != line.size()) return false;
  const int hi = HexDigit(line[star + 1]), lo = HexDigit(line[star + 2]);
  if (hi < 0 || lo < 0) return false;
  unsigned sum = 0;
  for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
  return sum == static_cast<unsigned>(hi * 16 + lo);
}

bool ParseNmeaSentence(std::string_view line, NmeaFix* fix) {
  if (!NmeaChecksumOk(line)) return false;
  const std::vector<std::string_view> f = Fields(line.substr(1, line.rfind('*') - 1));
  if (f.empty() || f[0].size() != 5) return false;
  const std::string_view type = f[0].substr(2);
  NmeaFix next = *fix;
  if (type == "RMC") {
    // time, status, lat, N/S, lon, E/W, speed (knots), course, date
    if (f.size() < 10 || f[2] != "A") return false;
    double knots = 0;
    if (!TimeOfDay(f[1], &next.seconds_of_day) || !Angle(f[3], f[4], 'N', 'S', 90, &next.lat_deg) ||
        !Angle(f[5], f[6], 'E', 'W', 180, &next.lon_deg) || !Date(f[9], &next.date_seconds)) {
      return false;
    }
    if (!f[7].empty() && Number(f[7], &knots) && knots >= 0) next.speed_kmh = static_cast<float>(knots * kKnotsToKmh);
    next.has_date = true;
  } else if (type == "GGA") {
    // time, lat, N/S, lon, E/W, quality, satellites, hdop, altitude, M
    if (f.size() < 11 || f[6].empty() || f[6] == "0") return false;
    if (!TimeOfDay(f[1], &next.seconds_of_day) || !Angle(f[2], f[3], 'N', 'S', 90, &next.lat_deg) ||
        !Angle(f[4], f[5], 'E', 'W', 180, &next.lon_deg)) {
      return false;
    }
    double alt = 0;
    if (Number(f[9], &alt)) next.alt_m = alt;
  } else {
    return false;
  }
  next.has_position = true;
  *fix = next;
  return true;
}

NmeaReceiver::~NmeaReceiver() { Close(); }

bool NmeaReceiver::Open(const std::string& path) {
  Close();
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  return fd_ >= 0;
}

void NmeaReceiver::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pending_.clear();
  fix_ = NmeaFix{};
}

bool NmeaReceiver::NextLine(std::string* line) {
  for (;;) {
    const size_t nl = pending_.find('\n');
    if (nl != std::string::npos) {
      *line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      if (!line->empty() && line->back() == '\r') line->pop_back();
      return true;
    }
    // A line that outgrew every sentence is noise: keep only its end.
    if (pending_.size() > kMaxSentence) pending_.erase(0, pending_.size() - kMaxSentence);
    if (fd_ < 0) return false;
    char buf[4096];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
      pending_.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n == 0 && !pending_.empty()) {
      // End of a file: its last line needs no line end.
      *line = std::move(pending_);
      pending_.clear();
      if (!line->empty() && line->back() == '\r') line->pop_back();
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    return false;  // nothing more now (EAGAIN) or ever (end of file)
  }
}

int NmeaReceiver::GetPosBinData(GpsReceiverRecord* rec) {
  std::string line;
  while (NextLine(&line)) {
    if (!ParseNmeaSentence(line, &fix_)) continue;
    rec->lat_deg = fix_.lat_deg;
    rec->lon_deg = fix_.lon_deg;
    rec->alt_m = fix_.alt_m;
    rec->time = fix_.date_seconds + fix_.seconds_of_day;
    rec->speed_kmh = fix_.speed_kmh;
    return 0;
  }
  return 1;
}

void NmeaReceiver::GetPosDataLLA(const GpsReceiverRecord& rec, double* lat, double* lon, double* alt) {
  *lat = rec.lat_deg;
  *lon = rec.lon_deg;
  *alt = rec.alt_m;
}

TrackPoint ReceiverTrackPoint(const GpsReceiverRecord& rec) {
  double lat = 0, lon = 0, alt = 0;
  NmeaReceiver::GetPosDataLLA(rec, &lat, &lon, &alt);
  TrackPoint p;
  p.lon = static_cast<int32_t>(std::lround(lon * 3600000.0));
  p.lat = static_cast<int32_t>(std::lround(lat * 3600000.0));
  p.speed = NmeaReceiver::GetVelData(rec);
  p.time = static_cast<int32_t>(NmeaReceiver::GetGMTTime(rec));
  return p;
}

}  // namespace tebin
