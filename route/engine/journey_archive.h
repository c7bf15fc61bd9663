// The journeys archive "path.dat" of a network folder: named, ordered stop
// lists that the user saves and opens again. These are the file operations;
// each flow reads the whole archive, changes the list and writes it back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "route/engine/route_stop.h"

namespace tebin {

class Env;

struct Journey {
  static constexpr size_t kNameField = 32;
  static constexpr size_t kMaxName = 30;

  // The name field as stored: text, a zero byte, then whatever the field
  // held (kept so that a rewrite changes no byte of it).
  std::array<char, kNameField> nameField{};
  std::vector<RouteStop> stops;

  // The text up to the first zero byte, at most 30 characters.
  std::string Name() const;
  // Stores the name cut to 30 characters and zero-fills the field.
  void SetName(std::string_view name);

  friend bool operator==(const Journey&, const Journey&) = default;
};

inline constexpr char kJourneyFile[] = "path.dat";
inline constexpr char kJourneyHeader[] = "Journey Archive V3.04";  // 21 bytes on disk, no terminator

// Results of ReadJourneys, with the message each flow shows (stop icon).
enum JourneyReadResult : int {
  kJourneysRead = 0,
  kJourneysMissing = 4,    // "Non esistono percorsi archiviati!"; saving treats it as empty
  kJourneysReadError = 5,  // cannot be opened or read, damaged or cut short
  kJourneysNoMemory = 8,
  kJourneysOldVersion = 28,  // the header differs
};
// Results of WriteJourneys.
enum JourneyWriteResult : int {
  kJourneysWritten = 0,
  kJourneysWriteError = 1,  // "Errore di scrittura su disco!"; the old archive is untouched
};

// Reads folder/"path.dat" into `journeys` (emptied first; left empty on any
// failure). Counts are checked against the file: a count that the bytes
// left cannot hold is damage (5).
int ReadJourneys(const std::string& folder, std::vector<Journey>* journeys, Env* env = nullptr);
// Replaces folder/"path.dat" atomically with the list; with no journey the
// archive is deleted. On failure the old archive stays as it was.
int WriteJourneys(const std::string& folder, const std::vector<Journey>& journeys, Env* env = nullptr);

// The whole archive as bytes, and its decoder (the same checks as
// ReadJourneys without the file).
std::string EncodeJourneys(const std::vector<Journey>& journeys);
int DecodeJourneys(std::string_view data, std::vector<Journey>* journeys);

// The cp1252 message for a read result (empty for 0), and for a write failure.
std::string JourneyReadMessage(int result);
std::string JourneyWriteMessage();

}  // namespace tebin
