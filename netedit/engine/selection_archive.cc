// "pathfilt.dat": the stored segment selections. No header; entries follow
// each other to the end of the file, little-endian:
//
//   name        31 bytes  NUL-terminated cp1252, at most 30 characters; the
//                         bytes after the terminator carry no meaning (kept
//                         as found when an entry is rewritten)
//   count        4 bytes  int32, number of conditions (0 and up)
//   conditions  count x 63 bytes, each:
//     attribute  1 byte   SegmentAttribute
//     comparison 1 byte   ConditionOperator
//     value     61 bytes  NUL-terminated cp1252, at most 60 characters
//
// An entry is 35 + 63 x count bytes (31 + 4 header). The fields are written
// one by one by CSegmentConditionList::EncodeTo; this file reads the entries
// back with CSegmentConditionList::DecodeFrom, which checks the count
// against the bytes left before anything is allocated.
#include "netedit/engine/selection_archive.h"

#include <cstring>

#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "tebin/core/paths.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {


void Tell(uint32_t id) { ShowMessageBox(LoadResString(id), MB_OK | MB_ICONHAND); }

}  // namespace

SelectionArchive::SelectionArchive(const std::string& network_folder, Env* env)
    : folder_(WithTrailingSlash(network_folder)), env_(env ? env : Env::Default()) {
  // Data made on Windows may spell the name in another case.
  path_ = ResolvePath(JoinPath(folder_, kFileName), env_);
}

bool SelectionArchive::IsArchiveEmpty() { return env_->FileSize(path_) <= 0; }

bool SelectionArchive::CreateIfMissing(bool show_messages) {
  if (env_->FileExists(path_)) return true;
  if (env_->ReplaceFileContents(path_, std::string())) return true;
  if (show_messages) Tell(res::kStrWriteError);
  return false;
}

SelectionArchive::LoadResult SelectionArchive::Load(std::vector<Entry>* entries) {
  entries->clear();
  if (!env_->FileExists(path_)) return LoadResult::kMissing;
  std::string data;
  if (!env_->ReadFileToString(path_, &data)) return LoadResult::kReadError;
  size_t pos = 0;
  while (pos < data.size()) {
    ByteReader in(data.data() + pos, data.size() - pos);
    CSegmentConditionList entry;
    if (!entry.DecodeFrom(&in) || !in.ok()) return LoadResult::kDamaged;
    const size_t used = (data.size() - pos) - in.remaining();
    entries->push_back(Entry{data.substr(pos, used), entry.name()});
    pos += used;
  }
  return LoadResult::kOk;
}

bool SelectionArchive::Store(const std::vector<Entry>& entries) {
  std::string data;
  for (const Entry& e : entries) data += e.bytes;
  return env_->ReplaceFileContents(path_, data);
}

bool SelectionArchive::ReadNames(std::vector<std::string>* names, bool must_exist, bool show_messages) {
  names->clear();
  std::vector<Entry> entries;
  switch (Load(&entries)) {
    case LoadResult::kOk: break;
    case LoadResult::kMissing:
      if (!must_exist) return true;
      if (show_messages) Tell(res::kStrNoStoredSelectionsExist);
      return false;
    default:
      if (show_messages) Tell(res::kStrGisReadError);
      return false;
  }
  for (const Entry& e : entries) names->push_back(e.name);
  return true;
}

uint8_t SelectionArchive::CountSelections(const std::string* name, bool* found) {
  BusyScope busy(LoadResString(res::kStrWait));
  if (found) *found = false;
  std::vector<Entry> entries;
  Load(&entries);  // a damaged archive counts the entries before the damage
  size_t n = 0;
  for (const Entry& e : entries) {
    if (name && found && e.name == *name) *found = true;
    ++n;
  }
  return static_cast<uint8_t>(n > 255 ? 255 : n);
}

bool SelectionArchive::SaveSelection(CSegmentConditionList* list) {
  std::vector<Entry> entries;
  const LoadResult r = Load(&entries);
  if (r == LoadResult::kReadError || r == LoadResult::kDamaged) {
    Tell(res::kStrGisReadError);  // never append to an archive that cannot be read back
    return false;
  }
  if (entries.size() >= kMaxSelections) {
    Tell(res::kStrNoMoreThan100);
    return false;
  }
  for (const Entry& e : entries) {
    if (e.name == list->name()) {
      Tell(res::kStrNameAlreadyUsedAnother);
      return false;
    }
  }
  SetStatusText(LoadResString(res::kStrStoringSelection));
  Entry added;
  try {
    list->EncodeTo(&added.bytes);
  } catch (const std::bad_alloc&) {
    Tell(res::kStrNoMemory);
    return false;
  }
  added.name = list->name();
  entries.push_back(std::move(added));
  if (!Store(entries)) {
    Tell(res::kStrWriteError);
    return false;
  }
  list->set_stored_selection(static_cast<uint8_t>(entries.size() - 1));
  return true;
}

bool SelectionArchive::ReplaceSelection(CSegmentConditionList* list) {
  BusyScope busy(LoadResString(res::kStrWait));
  std::vector<Entry> entries;
  switch (Load(&entries)) {
    case LoadResult::kOk:
    case LoadResult::kMissing: break;  // a missing archive holds no entry
    default: Tell(res::kStrGisReadError); return false;
  }
  size_t index = list->stored_selection();
  if (index >= entries.size() || entries[index].name != list->name()) {
    index = entries.size();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].name == list->name()) {
        index = i;
        break;
      }
    }
  }
  if (index >= entries.size()) {
    // Its entry was deleted meanwhile: the list is stored anew under its
    // name rather than lost.
    list->set_stored_selection(CSegmentConditionList::kNoStoredSelection);
    return SaveSelection(list);
  }
  // The stored name bytes stay as they are; count and conditions are new.
  std::string bytes = entries[index].bytes.substr(0, CSegmentConditionList::kNameBytes);
  std::string encoded;
  list->EncodeTo(&encoded);
  bytes.append(encoded, CSegmentConditionList::kNameBytes, std::string::npos);
  entries[index].bytes = std::move(bytes);
  if (!Store(entries)) {
    Tell(res::kStrWriteError);
    return false;
  }
  list->set_stored_selection(static_cast<uint8_t>(index));
  return true;
}

bool SelectionArchive::DeleteSelection(uint8_t index) {
  BusyScope busy(LoadResString(res::kStrWait));
  std::vector<Entry> entries;
  switch (Load(&entries)) {
    case LoadResult::kOk: break;
    case LoadResult::kMissing: Tell(res::kStrNoStoredSelectionsExist); return false;
    default: Tell(res::kStrGisReadError); return false;
  }
  if (index >= entries.size()) {
    Tell(res::kStrGisReadError);
    return false;
  }
  entries.erase(entries.begin() + index);
  if (!Store(entries)) {
    Tell(res::kStrWriteError);
    return false;
  }
  return true;
}

bool SelectionArchive::LoadSelection(uint8_t index, CSegmentConditionList* list) {
  BusyScope busy(LoadResString(res::kStrWait));
  std::vector<Entry> entries;
  const LoadResult r = Load(&entries);
  if (r == LoadResult::kMissing) {
    Tell(res::kStrNoStoredSelectionsExist);
    return false;
  }
  // The entries before a damaged one can still be opened.
  if (r == LoadResult::kReadError || index >= entries.size()) {
    Tell(res::kStrGisReadError);
    return false;
  }
  ByteReader in(entries[index].bytes);
  if (!list->DecodeFrom(&in)) {
    Tell(res::kStrNoMemory);
    return false;
  }
  list->set_stored_selection(index);
  return true;
}

}  // namespace tebin
