// "hyplinks.dat", one line per link of the network, in array order:
//
//   first.network_id,first.longitude,first.latitude,first.node_id,
//   second.network_id,second.longitude,second.latitude,second.node_id CR LF
//
// decimal numbers: network ids u16, coordinates i32, node ids u32. No
// header line. Every value is parsed into its fixed-width type; a value out
// of its range makes the line unusable.
#include "netdb/db/hyperlink_file.h"

#include <charconv>
#include <cstdio>

namespace tebin {

namespace {

void AppendEnd(std::string* out, const HyperLinkEnd& e) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%u,%d,%d,%u", static_cast<unsigned>(e.network_id), e.longitude, e.latitude,
                e.node_id);
  out->append(buf);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

template <typename T>
bool ParseField(std::string_view field, T* value) {
  field = Trim(field);
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  if (field.empty()) return false;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), *value);
  return ec == std::errc() && end == field.data() + field.size();
}

bool ParseLine(std::string_view line, HyperLink* link) {
  std::string_view fields[8];
  size_t n = 0;
  while (n < 8) {
    size_t comma = line.find(',');
    fields[n++] = line.substr(0, comma);
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
    if (n == 8) return false;  // more than eight fields
  }
  if (n != 8) return false;
  HyperLinkEnd* ends[2] = {&link->first, &link->second};
  for (int i = 0; i < 2; ++i) {
    if (!ParseField(fields[4 * i], &ends[i]->network_id) || !ParseField(fields[4 * i + 1], &ends[i]->longitude) ||
        !ParseField(fields[4 * i + 2], &ends[i]->latitude) || !ParseField(fields[4 * i + 3], &ends[i]->node_id)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string EncodeHyperLinks(const std::vector<HyperLink>& links) {
  std::string out;
  for (const HyperLink& link : links) {
    AppendEnd(&out, link.first);
    out.push_back(',');
    AppendEnd(&out, link.second);
    out.append("\r\n");
  }
  return out;
}

void DecodeHyperLinks(std::string_view text, std::vector<HyperLink>* links, size_t* skipped) {
  size_t bad = 0;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (Trim(line).empty()) continue;
    HyperLink link;
    if (ParseLine(line, &link)) {
      links->push_back(link);
    } else {
      ++bad;
    }
  }
  if (skipped) *skipped = bad;
}

}  // namespace tebin
