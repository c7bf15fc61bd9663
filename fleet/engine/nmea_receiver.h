// The GPS receiver, played by NMEA 0183 sentences read from a file or a
// serial device: the four calls the GPS object makes of the receiver
// library, over the fixes of "$..RMC" and "$..GGA" sentences.
//
// A sentence counts only when it is whole: it starts with '$', ends with
// "*hh" (two hexadecimal digits) and hh is the exclusive-or of the bytes
// between '$' and '*'. Anything else is skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fleet/engine/gps_track.h"

namespace tebin {

// What one receiver call hands back (the library's receiver record).
struct GpsReceiverRecord {
  double lat_deg = 0;  // north positive
  double lon_deg = 0;  // east positive
  double alt_m = 0;
  int64_t time = 0;       // seconds since 1970, UTC
  float speed_kmh = 0.0f;
};

// One sentence's contribution to the current fix.
struct NmeaFix {
  bool has_position = false;  // a valid position was read
  bool has_date = false;
  double lat_deg = 0, lon_deg = 0, alt_m = 0;
  int32_t seconds_of_day = 0;
  int64_t date_seconds = 0;  // midnight UTC of the fix's day, since 1970
  float speed_kmh = 0.0f;
};

// True when `line` is a whole sentence with a matching checksum.
bool NmeaChecksumOk(std::string_view line);
// Reads an RMC or GGA sentence into `fix`. False (fix unchanged) for any
// other, damaged or cut sentence, or one that reports no valid position.
bool ParseNmeaSentence(std::string_view line, NmeaFix* fix);

class NmeaReceiver {
 public:
  NmeaReceiver() = default;
  ~NmeaReceiver();
  NmeaReceiver(const NmeaReceiver&) = delete;
  NmeaReceiver& operator=(const NmeaReceiver&) = delete;

  // Opens the file or serial device (non-blocking). False when it cannot be
  // opened.
  bool Open(const std::string& path);
  void Close();
  bool is_open() const { return fd_ >= 0; }

  // "wglGetPosBinData": reads what is available up to the next position
  // sentence; 0 with `rec` filled when one was read, 1 when there is none
  // (yet).
  int GetPosBinData(GpsReceiverRecord* rec);
  // "wgldGetPosDataLLA", "wglGetGMTTime", "wglcsGetVelData".
  static void GetPosDataLLA(const GpsReceiverRecord& rec, double* lat, double* lon, double* alt);
  static int64_t GetGMTTime(const GpsReceiverRecord& rec) { return rec.time; }
  static float GetVelData(const GpsReceiverRecord& rec) { return rec.speed_kmh; }

 private:
  bool NextLine(std::string* line);

  int fd_ = -1;
  std::string pending_;
  NmeaFix fix_;
};

// The position of a receiver record as a track point: degrees times
// 3,600,000 (thousandths of an arc-second), west and south negative.
TrackPoint ReceiverTrackPoint(const GpsReceiverRecord& rec);

}  // namespace tebin
