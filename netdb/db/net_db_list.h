// The registry of open networks and the pending pair of a hyperlink being
// built between two of them. The application object owns one for the
// program's life; each document registers its network after opening it and
// unregisters it when the network closes.
//
// Entries refer to their objects and own none of them. The document data
// object and the route object are reached through two small interfaces, so
// that the network layer never depends on the layers above it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netdb/tables/records.h"

namespace tebin {

class CNetDB;
class CKestrinDoc;

// What the registry asks of a route object.
class HyperLinkRouteClient {
 public:
  virtual ~HyperLinkRouteClient() = default;
  // Collects the hyperlinks of every registered network again.
  virtual void CollectHyperLinks() = 0;
  // `other` goes away: drop anything that it drives.
  virtual void ReleaseIfDrivenBy(HyperLinkRouteClient* other) = 0;
};

// What the registry asks of a document data object.
class HyperLinkBuilder {
 public:
  virtual ~HyperLinkBuilder() = default;
  // Builds a link from the object's own pending source end and `other_end`,
  // adds it to its network and repaints its views.
  virtual void CompleteHyperlink(const HyperLinkEnd& other_end) = 0;
};

struct NetworkEntry {
  uint16_t slot_id = 0;
  CKestrinDoc* document = nullptr;
  HyperLinkBuilder* data = nullptr;
  CNetDB* net = nullptr;
  HyperLinkRouteClient* path = nullptr;
};

class CNetDBList {
 public:
  CNetDBList() = default;
  CNetDBList(const CNetDBList&) = delete;
  CNetDBList& operator=(const CNetDBList&) = delete;

  // Gives the entry a slot id (the oldest freed one, else count + 1),
  // appends it and refreshes the hyperlinks of every registered network and
  // route object. 1, or 0 when memory runs out (nothing added).
  int Register(NetworkEntry* entry);
  // Removes the entry of the slot id and keeps the id for reuse. 1, or 0
  // when memory runs out (nothing changed). An unknown id changes nothing.
  int Unregister(uint16_t slot_id);

  // The first entry whose network has this network id, or nullptr.
  NetworkEntry* FindByNetworkId(uint16_t network_id);
  NetworkEntry* FindByPath(const HyperLinkRouteClient* path);
  // The first entry whose network's main folder is `folder`, however either
  // path is spelt, or nullptr.
  const NetworkEntry* FindByFolder(const std::string& folder) const;

  // Records a picked end: 1 when it completes the pair (a network other
  // than the first end's), else 0 (it becomes the first end).
  int SetLinkEnd(const HyperLinkEnd& end);
  // Hands the pending pair to the two networks' data objects and clears it.
  // A network no longer registered is passed over.
  void CommitLink();
  // Tells every other route object that `path` goes away.
  void ReleaseOtherPaths(HyperLinkRouteClient* path);

  const std::vector<NetworkEntry>& entries() const { return entries_; }
  const HyperLinkEnd& pending_first() const { return pending_[0]; }
  const HyperLinkEnd& pending_second() const { return pending_[1]; }

 private:
  std::vector<NetworkEntry> entries_;
  std::vector<uint16_t> free_ids_;  // oldest first
  HyperLinkEnd pending_[2];
};

}  // namespace tebin
