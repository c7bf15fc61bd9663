#include "netdb/db/net_db_list.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>

#include "netdb/db/net_db.h"

namespace tebin {

int CNetDBList::Register(NetworkEntry* entry) {
  uint16_t id;
  try {
    entries_.reserve(entries_.size() + 1);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!free_ids_.empty()) {
    id = free_ids_.front();
    free_ids_.erase(free_ids_.begin());
  } else {
    id = static_cast<uint16_t>(entries_.size() + 1);
  }
  entry->slot_id = id;
  entries_.push_back(*entry);
  for (NetworkEntry& e : entries_) {
    if (e.net) e.net->RefreshHyperLinks(*this);
    if (e.path) e.path->CollectHyperLinks();
  }
  return 1;
}

int CNetDBList::Unregister(uint16_t slot_id) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [slot_id](const NetworkEntry& e) { return e.slot_id == slot_id; });
  if (it == entries_.end()) return 1;
  try {
    free_ids_.push_back(slot_id);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  entries_.erase(it);
  return 1;
}

NetworkEntry* CNetDBList::FindByNetworkId(uint16_t network_id) {
  for (NetworkEntry& e : entries_) {
    if (e.net && e.net->network_id() == network_id) return &e;
  }
  return nullptr;
}

NetworkEntry* CNetDBList::FindByPath(const HyperLinkRouteClient* path) {
  for (NetworkEntry& e : entries_) {
    if (e.path == path) return &e;
  }
  return nullptr;
}

const NetworkEntry* CNetDBList::FindByFolder(const std::string& folder) const {
  for (const NetworkEntry& e : entries_) {
    std::error_code ec;
    if (e.net && std::filesystem::equivalent(e.net->main_folder(), folder, ec)) return &e;
  }
  return nullptr;
}

int CNetDBList::SetLinkEnd(const HyperLinkEnd& end) {
  if (pending_[0].network_id != 0 && pending_[0].network_id != end.network_id) {
    pending_[1] = end;
    return 1;
  }
  pending_[0] = end;
  return 0;
}

void CNetDBList::CommitLink() {
  HyperLinkEnd first = pending_[0];
  HyperLinkEnd second = pending_[1];
  pending_[0] = HyperLinkEnd{};
  pending_[1] = HyperLinkEnd{};
  if (NetworkEntry* e = FindByNetworkId(first.network_id); e && e->data) e->data->CompleteHyperlink(second);
  if (NetworkEntry* e = FindByNetworkId(second.network_id); e && e->data) e->data->CompleteHyperlink(first);
}

void CNetDBList::ReleaseOtherPaths(HyperLinkRouteClient* path) {
  for (NetworkEntry& e : entries_) {
    if (e.path && e.path != path) e.path->ReleaseIfDrivenBy(path);
  }
}

}  // namespace tebin
