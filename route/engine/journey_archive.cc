// "path.dat", all integers little-endian:
//
//   offset size
//        0   21  "Journey Archive V3.04", no terminator
//       21    4  number of journeys N, signed
//       25       N entries:
//                  32   name field (text, zero byte, rest of the field)
//                  2|6  number of stops S: u16, or 0xFFFF then u32 when S >= 0xFFFF
//                  128 x S  RouteStop records (route_stop.cc)
#include "route/engine/journey_archive.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "tebin/core/archive.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/string_ids_shown.h"

namespace tebin {
namespace {

constexpr size_t kHeaderSize = sizeof(kJourneyHeader) - 1;  // 21
constexpr size_t kMinEntrySize = Journey::kNameField + 2;   // name and a 16-bit count

}  // namespace

std::string Journey::Name() const {
  size_t len = 0;
  while (len < kMaxName && nameField[len] != '\0') ++len;
  return std::string(nameField.data(), len);
}

void Journey::SetName(std::string_view name) {
  nameField.fill('\0');
  std::memcpy(nameField.data(), name.data(), std::min(name.size(), kMaxName));
}

std::string EncodeJourneys(const std::vector<Journey>& journeys) {
  ArchiveWriter out;
  out.WriteBytes(std::string_view(kJourneyHeader, kHeaderSize));
  out.WriteI32(static_cast<int32_t>(journeys.size()));
  std::string bytes = out.Release();
  for (const Journey& j : journeys) {
    bytes.append(j.nameField.data(), j.nameField.size());
    ArchiveWriter count;
    count.WriteCount(static_cast<uint32_t>(j.stops.size()));
    bytes += count.data();
    for (const RouteStop& stop : j.stops) stop.EncodeTo(&bytes);
  }
  return bytes;
}

int DecodeJourneys(std::string_view data, std::vector<Journey>* journeys) {
  journeys->clear();
  if (data.size() < kHeaderSize || data.substr(0, kHeaderSize) != std::string_view(kJourneyHeader, kHeaderSize)) {
    return kJourneysOldVersion;
  }
  ArchiveReader in(data.substr(kHeaderSize));
  int32_t n = 0;
  if (!in.ReadI32(&n) || n < 0 || static_cast<uint64_t>(n) > in.remaining() / kMinEntrySize) {
    return kJourneysReadError;
  }
  try {
    journeys->reserve(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
      Journey j;
      uint32_t stops = 0;
      // The count is checked against the bytes left after the count field
      // itself, so a cut last stop record is refused before it is decoded.
      if (!in.bytes().ReadBytes(j.nameField.size(), j.nameField.data()) || !in.ReadCount(&stops) ||
          stops > in.remaining() / RouteStop::kSize) {
        journeys->clear();
        return kJourneysReadError;
      }
      j.stops.reserve(stops);
      for (uint32_t s = 0; s < stops; ++s) {
        const char* p = in.bytes().position();
        if (!in.bytes().Skip(RouteStop::kSize)) {
          journeys->clear();
          return kJourneysReadError;
        }
        j.stops.push_back(RouteStop::DecodeFrom(p));
      }
      journeys->push_back(std::move(j));
    }
  } catch (const std::bad_alloc&) {
    journeys->clear();
    return kJourneysNoMemory;
  }
  return kJourneysRead;
}

int ReadJourneys(const std::string& folder, std::vector<Journey>* journeys, Env* env) {
  if (!env) env = Env::Default();
  journeys->clear();
  const std::string path = ResolvePath(JoinPath(folder, kJourneyFile), env);
  if (!env->FileExists(path)) return kJourneysMissing;
  std::string data;
  try {
    if (!env->ReadFileToString(path, &data)) return kJourneysReadError;
  } catch (const std::bad_alloc&) {
    return kJourneysNoMemory;
  }
  // A file cut inside its header is damage, not an older version.
  if (data.size() < kHeaderSize && std::string_view(kJourneyHeader, kHeaderSize).substr(0, data.size()) == data) {
    return kJourneysReadError;
  }
  return DecodeJourneys(data, journeys);
}

int WriteJourneys(const std::string& folder, const std::vector<Journey>& journeys, Env* env) {
  if (!env) env = Env::Default();
  const std::string path = ResolvePath(JoinPath(folder, kJourneyFile), env);
  if (journeys.empty()) {
    if (!env->FileExists(path)) return kJourneysWritten;
    return env->RemoveFile(path) ? kJourneysWritten : kJourneysWriteError;
  }
  std::string bytes;
  try {
    bytes = EncodeJourneys(journeys);
  } catch (const std::bad_alloc&) {
    return kJourneysWriteError;
  }
  return env->ReplaceFileContents(path, bytes) ? kJourneysWritten : kJourneysWriteError;
}

std::string JourneyReadMessage(int result) {
  switch (result) {
    case kJourneysRead:
      return {};
    case kJourneysMissing:
      return LoadResString(res::kStrNoJourneys, "Non esistono percorsi archiviati!");
    case kJourneysNoMemory:
      return LoadResString(res::kStrNoMemory, "Memoria insufficiente!");
    case kJourneysOldVersion:
      return LoadResString(res::kStrJourneysOldVersion,
                           "Il file dei percorsi salvati appartiene ad una versione\nprecedente del programma, e non "
                           "\xE8 pi\xF9 compatibile. \nCreare dei percorsi nuovi.");
    default:
      return LoadResString(res::kStrGisReadError, "Errore di lettura su disco!");
  }
}

std::string JourneyWriteMessage() { return "Errore di scrittura su disco!"; }

}  // namespace tebin
