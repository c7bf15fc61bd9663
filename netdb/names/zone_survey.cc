// The zone contents survey: one walk over the subject's elements fills the
// marks of all seven levels; each level's list is then read off its name
// index, so it comes out in name order whatever the walk met first.
#include "netdb/names/zone_survey.h"

#include <memory>
#include <new>

#include "netdb/db/read_check.h"
#include "netdb/enumerate/net_enumerator.h"
#include "netdb/measure/measures.h"
#include "netdb/names/scratch_bits.h"
#include "tebin/core/hooks.h"
#include <cctype>

namespace tebin {
namespace {

bool HasNoCase(const std::vector<std::string>& list, const std::string& text) {
  for (const std::string& s : list) {
    if (s.size() != text.size()) continue;
    bool same = true;
    for (size_t i = 0; i < s.size() && same; ++i) {
      same = std::tolower(static_cast<unsigned char>(s[i])) == std::tolower(static_cast<unsigned char>(text[i]));
    }
    if (same) return true;
  }
  return false;
}

}  // namespace

uint32_t SurveyZone(CNetDB& db, ElementNames* names, uint32_t subject, const NameListScratch& scratch,
                    SurveySelections* selections, ProgressSink& progress, ZoneSurvey* out) {
  *out = ZoneSurvey{};
  const uint32_t type = ZoneRefType(subject);
  const bool valid = type != 0 ? db.IsValidZoneRef(subject) : subject != 0;
  if (!valid) return 0;

  const NetworkReadCheck reads(db);
  std::array<std::unique_ptr<ScratchBits>, 7> bits;
  for (int level = 0; level < 7; ++level) {
    bits[level] = std::make_unique<ScratchBits>(scratch.folder, "fl" + std::to_string(level), scratch.budget,
                                                LevelLastId(db, level));
  }
  // Each stored selection is read once; the walk only tests them.
  struct Stored {
    uint32_t index;
    std::string name;
  };
  std::vector<Stored> stored;
  const uint32_t stored_count = selections ? selections->Count() : 0;
  for (uint32_t s = 0; s < stored_count; ++s) {
    std::string name;
    if (selections->Load(s, &name)) stored.push_back({s, std::move(name)});
  }
  PointAddress filter;
  if (type == 0) {
    filter.street = subject >> 4;
  } else {
    filter.zone = subject;
  }
  CNetEnumerator walk(db, names);
  walk.Start(filter);
  progress.Begin(0, {});
  for (auto [kind, id] = walk.Next(); kind != ENUM_END; std::tie(kind, id) = walk.Next()) {
    ZoneChain chain;
    uint32_t street = 0;
    if (kind == ENUM_SEGMENT) {
      out->total_metres += GetNodeDistance(db, db.segments().GetNode1(id), db.segments().GetNode2(id));
      db.ResolveZones(0, id, 6, &chain);
      street = db.segments().GetStreetId(id);
    } else {
      const ZoneRef up = db.nodes().GetUpZone(id);
      const uint32_t up_type = ZoneRefType(up);
      // A node's own zone starts its chain; type 0 would read as a segment id.
      if (up_type >= ZONE_BOROUGH && up_type <= ZONE_NATION && ZoneRefId(up) != 0) {
        db.ResolveZones(static_cast<int>(up_type), ZoneRefId(up), 6, &chain);
      }
      street = db.nodes().GetStreetId(id);
    }
    if (street != 0) bits[0]->Mark(street);
    if (chain.borough != 0 && bits[1]->Mark(chain.borough)) {
      const std::string zip = db.boroughs().GetZip(chain.borough);
      if (!zip.empty() && !HasNoCase(out->postal_codes, zip)) out->postal_codes.push_back(zip);
    }
    if (chain.town != 0 && bits[2]->Mark(chain.town)) {
      const std::string zip = db.towns().GetZip(chain.town);
      if (!zip.empty() && !HasNoCase(out->postal_codes, zip)) out->postal_codes.push_back(zip);
    }
    bits[3]->Mark(chain.shire);
    bits[4]->Mark(chain.county);
    bits[5]->Mark(chain.state);
    bits[6]->Mark(chain.nation);
    for (const Stored& s : stored) {
      if (HasNoCase(out->selections, s.name)) continue;
      if (selections->Matches(s.index, kind, id)) out->selections.push_back(s.name);
    }
    if (kind == ENUM_SEGMENT) ++out->segments;
    progress.Step(static_cast<int32_t>(out->segments));
  }
  progress.End();

  for (int level = 0; level < 7; ++level) {
    std::vector<uint32_t>& ids = out->contents[level];
    const uint32_t live = LevelLiveCount(db, level);
    try {
      for (uint32_t i = 0; i < live; ++i) {
        const uint32_t id = LevelIndexEntry(db, level, i);
        if (bits[level]->Test(id)) ids.push_back(id);
      }
    } catch (const std::bad_alloc&) {
      // The level keeps what it had; the others still get their lists.
      out->out_of_memory = true;
    }
    if (!bits[level]->ok()) out->out_of_memory = true;
    ids.shrink_to_fit();
  }
  if (reads.failed()) {
    *out = ZoneSurvey{};
    out->read_failed = true;
    out->read_error = reads.failure();
  }
  return out->segments;
}

}  // namespace tebin
