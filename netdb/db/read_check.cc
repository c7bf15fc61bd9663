#include "netdb/db/read_check.h"

#include "tebin/core/hooks.h"
#include "tebin/core/path_text.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"

namespace tebin {

std::string NetworkReadErrorText(const std::string& file) {
  std::string text = LoadResString(res::kStrGisReadError);
  if (!file.empty()) text += "\n" + PathForText(file);
  return text;
}

void ShowNetworkReadError(const std::string& file) { ShowMessageBox(NetworkReadErrorText(file), MB_OK | MB_ICONSTOP); }

bool TellFailedReads(const NetworkReadCheck& reads) {
  if (!reads.failed()) return false;
  ShowNetworkReadError(reads.file());
  return true;
}

}  // namespace tebin
