// "hyplinks.dat": the hyperlinks of a network, one text line per link.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "netdb/tables/records.h"

namespace tebin {

// One line per link, "%hu,%ld,%ld,%lu,%hu,%ld,%ld,%lu" with CRLF.
std::string EncodeHyperLinks(const std::vector<HyperLink>& links);
// Parses the lines into `links` (appending). A line that does not hold
// eight numbers each inside its 32- or 16-bit type is skipped and counted
// in `*skipped` when given. Accepts CRLF or LF line ends.
void DecodeHyperLinks(std::string_view text, std::vector<HyperLink>* links, size_t* skipped = nullptr);

}  // namespace tebin
