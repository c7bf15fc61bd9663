// The undo journal of one topology edit. Every change an edit makes to the
// graph goes through it: whole-record writes and deletions of nodes,
// segments and shape points, id hand-out, and grid-cell upkeep. The first
// time a record is touched its before-image is kept; Rollback puts every
// touched record, the id counters, the deletion lists and the grid cells
// of the touched nodes back as they were, so a multi-step edit either
// completes or leaves the network unchanged.
//
//   EditJournal j(db);
//   int rc = SomeSteps(j);          // each step returns a DBERR_* code
//   return j.Finish(rc);            // commit on 0, roll back otherwise
//
// A journal not finished rolls back when destroyed. The network must stay
// open and must not be changed behind the journal's back while it lives.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "netdb/db/net_db.h"

namespace tebin {

class EditJournal {
 public:
  explicit EditJournal(CNetDB& db);
  ~EditJournal();
  EditJournal(const EditJournal&) = delete;
  EditJournal& operator=(const EditJournal&) = delete;

  CNetDB& db() { return db_; }

  // A new id of the kind (nodes never reuse ids); 0 when none is left.
  uint32_t NewId(int kind);

  // Whole-record writes: 0 or DBERR_NO_MEMORY (nothing changed then).
  int WriteNode(const NodeRecord& r);
  int WriteSegment(const SegmentRecord& r);
  int WritePoint(const SegPointRecord& r);
  // Deletions record the id in the kind's deletion list.
  int DeleteNode(uint32_t id);
  int DeleteSegment(uint32_t id);
  int DeletePoint(uint32_t id);

  // Grid upkeep of a node (CNetDB::RefreshNodeCell / RemoveNodeFromCell),
  // remembered so that a rollback restores the node's cell.
  int RefreshNodeCell(uint32_t node, const int32_t* old_lon = nullptr, const int32_t* old_lat = nullptr);
  int RemoveNodeFromCell(uint32_t node);

  // 0: keeps the changes. Otherwise rolls back and returns `rc`.
  int Finish(int rc);
  void Rollback();

  // Test seam: when set, called before every change; returning true makes
  // that change fail as if memory ran out.
  static void SetFaultHook(std::function<bool()> hook);

 private:
  struct Before {
    bool existed = false;
    NodeRecord node;
    SegmentRecord segment;
    SegPointRecord point;
  };
  bool Fault();
  void Remember(int kind, uint32_t id);
  void RememberCell(uint32_t node);

  CNetDB& db_;
  bool done_ = false;
  uint32_t last_id_[kNetKinds];
  uint32_t tot_del_[kNetKinds];
  // Ids taken from a deletion list, in order, each with TotDel right after.
  struct Popped {
    uint32_t id;
    uint32_t tot_del;
  };
  std::vector<Popped> popped_[kNetKinds];
  std::map<uint32_t, Before> before_[3];      // nodes, segments, points
  // Nodes whose grid entry changed: the cell they were in (none when absent)
  // and every cell they were put into since.
  struct CellTrace {
    std::optional<uint16_t> original;
    std::vector<uint16_t> visited;
  };
  std::map<uint32_t, CellTrace> cells_;
};

}  // namespace tebin
