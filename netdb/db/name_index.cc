#include "netdb/db/name_index.h"

namespace tebin {

int CompareStreetKeys(const StreetKey& a, const StreetKey& b) {
  int c = CompareNames(a.name, b.name);
  return c != 0 ? c : a.type - b.type;
}

int CompareNamePairs(const NamePair& a, const NamePair& b) {
  int c = CompareNames(a.name, b.name);
  return c != 0 ? c : CompareNames(a.parent, b.parent);
}

int CompareNameKeys(const NameKey& a, const NameKey& b) {
  int c = CompareNames(a.name, b.name);
  if (c != 0) return c;
  if (a.type != kAnyNameKeyType && b.type != kAnyNameKeyType) {
    c = a.type - b.type;
    if (c != 0) return c;
  }
  c = CompareNames(a.parent, b.parent);
  if (c != 0) return c;
  return CompareNames(a.grandparent, b.grandparent);
}

bool IsPrefixMatch(const StreetKey& entry, const StreetKey& searched) {
  return CompareNames(entry.name, searched.name) == 2;
}

bool IsPrefixMatch(const NamePair& entry, const NamePair& searched) {
  int c = CompareNames(entry.name, searched.name);
  if (c == 2) return true;
  return c == 0 && CompareNames(entry.parent, searched.parent) == 2;
}

bool IsPrefixMatch(const std::string& entry, const std::string& searched) {
  return CompareNames(entry, searched) == 2;
}

}  // namespace tebin
