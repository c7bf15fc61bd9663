// The files of the network timing parameters (db/net_params.h), both in
// the network folder: [NET_PARMS] of "pathparm.dat" and, when that section
// is incomplete, the binary "dataparm.dat". These functions fill and write
// the NetTiming the network object holds (CNetDB::timing()).
#pragma once

#include <cstddef>
#include <string>

#include "netdb/db/net_params.h"
#include "route/engine/settings_warnings.h"

namespace tebin {

class Env;

inline constexpr char kPathParmFile[] = "pathparm.dat";
inline constexpr char kDataParmFile[] = "dataparm.dat";
inline constexpr char kNetParmsSection[] = "NET_PARMS";
inline constexpr size_t kDataParmSize = 357;

// How LoadNetParams ended, for tests and diagnostics; the program itself
// needs no result.
enum class NetParamsSource { kText, kBinary, kUnchanged };

// Reads [NET_PARMS] of folder/"pathparm.dat" into `timing`. Every key must
// have a value; when one lacks it nothing of the text is used and
// "dataparm.dat" is read instead. Values the calculations cannot use fall
// back to the construction values and are listed in `warnings` (may be null).
// The sectors' angle bounds never change. `env` null means Env::Default().
NetParamsSource LoadNetParams(const std::string& folder, NetTiming* timing, SettingsWarnings* warnings,
                              Env* env = nullptr);
// Reads folder/"dataparm.dat" (357 bytes, see net_params.cc). A missing,
// unreadable or short file changes nothing; false then.
bool LoadNetParamsBinary(const std::string& folder, NetTiming* timing, SettingsWarnings* warnings, Env* env = nullptr);
// Writes every [NET_PARMS] key, keeping every other byte of the file.
bool SaveNetParams(const std::string& folder, const NetTiming& timing, Env* env = nullptr);

// Replaces the values the calculations cannot use (band starts out of range
// or out of order, zero or non-finite speeds and multipliers) by the
// construction values; each bad key is noted once under `file`/`section`.
void SanitizeNetParams(NetParams* params, const char* file, const char* section, SettingsWarnings* warnings);

// The path of a file of the network folder, found without regard to case.
std::string NetworkFilePath(const std::string& folder, const char* name, Env* env);

}  // namespace tebin
