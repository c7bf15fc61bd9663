#include "netdb/db/read_check.h"

#include "tebin/core/hooks.h"
#include "tebin/core/path_text.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"

namespace tebin {

std::string NetworkReadErrorText(const NetworkFileError& error) {
  std::string text = LoadResString(error.write ? res::kStrWriteError : res::kStrGisReadError);
  if (!error.path.empty()) text += '\n' + PathForText(error.path);
  return text;
}

void ShowNetworkReadError(const NetworkFileError& error) {
  ShowMessageBox(NetworkReadErrorText(error), MB_OK | MB_ICONSTOP);
}

bool TellFailedReads(const NetworkReadCheck& reads) {
  if (!reads.failed()) return false;
  ShowNetworkReadError(reads.failure());
  return true;
}

}  // namespace tebin
