// The hyperlinks of a network: "hyplinks.dat" (see hyperlink_file.cc) and
// the refresh that brings in the links other open networks hold towards
// this one.
#include <new>

#include "netdb/db/hyperlink_file.h"
#include "netdb/db/net_db.h"
#include "netdb/db/net_db_list.h"
#include "tebin/core/env.h"

namespace tebin {

int CNetDB::ReadHyperLinks() {
  hyperlinks_.clear();
  hyperlinks_read_.clear();
  const std::string path = main_ + kHyperLinkFile;
  hyperlinks_file_read_ = FileIdentity::Of(env_, path);
  if (!env_->FileExists(path)) return DBERR_OK;
  std::string text;
  if (!env_->ReadFileToString(path, &text)) return DBERR_READ;
  try {
    DecodeHyperLinks(text, &hyperlinks_);
    hyperlinks_read_ = EncodeHyperLinks(hyperlinks_);
  } catch (const std::bad_alloc&) {
    return DBERR_NO_MEMORY;
  }
  return DBERR_OK;
}

int CNetDB::WriteHyperLinks() {
  return env_->ReplaceFileContents(main_ + kHyperLinkFile, EncodeHyperLinks(hyperlinks_)) ? DBERR_OK : DBERR_WRITE;
}

int CNetDB::AddHyperLink(const HyperLink& link) {
  try {
    if (hyperlinks_.size() == hyperlinks_.capacity()) {
      size_t step = std::min<size_t>(std::max<size_t>(hyperlinks_.size() / 8, 4), 1024);
      hyperlinks_.reserve(hyperlinks_.size() + step);
    }
    hyperlinks_.push_back(link);
  } catch (const std::bad_alloc&) {
    return DBERR_NO_MEMORY;
  }
  return DBERR_OK;
}

void CNetDB::RefreshHyperLinks(CNetDBList& registry) {
  if (!open_) return;
  for (const NetworkEntry& entry : registry.entries()) {
    CNetDB* other = entry.net;
    if (other == nullptr || other == this || !other->is_open()) continue;
    const uint16_t other_id = other->network_id();
    bool has_own = false;
    for (const HyperLink& l : hyperlinks_) {
      if (l.second.network_id == other_id) {
        has_own = true;
        break;
      }
    }
    if (has_own) continue;
    for (HyperLink& l : other->hyperlinks()) {
      if (l.second.network_id != network_id_) continue;
      uint32_t node = 0;
      FindNearestNode(l.second.longitude, l.second.latitude, &node);
      l.second.node_id = node;
      HyperLink mirrored;
      mirrored.first = HyperLinkEnd{network_id_, l.second.longitude, l.second.latitude, node};
      mirrored.second = l.first;
      AddHyperLink(mirrored);
    }
  }
}

}  // namespace tebin
