#include "tests/support/build_paths.h"
// Every service an owner or host interface gives a window by default is
// either overridden by the document's class that implements it, or kept on
// purpose for a reason written here. A default that the document forgets
// does nothing in the running program while the window's own tests, with
// their fake owners, still pass; this test reads the headers to find them.
#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tebin {
namespace {

struct OwnerInterface {
  const char* header;  // from the source root
  const char* name;
  std::vector<const char*> implementations;  // headers of the document's classes
  std::map<std::string, std::string> kept;   // default service -> why it stays
};

// To add an interface: its header and class, the headers of the classes
// that implement it for the document, and the defaults kept with reasons.
const std::vector<OwnerInterface>& Interfaces() {
  static const std::vector<OwnerInterface> interfaces = {
      {"route/ui/report_owner.h", "ReportOwner", {"app/doc_route_topic.h"}, {}},
      {"route/commands/route_commands.h",
       "RouteCommandHost",
       {"app/doc_route_topic.h"},
       {{"LocalTimeNow", "the clock is the clock; tests replace it to fix the day"},
        {"RunDialog", "DoModal is what the program does; tests replace it to act for the user"}}},
      {"route/dialogs/route_stops_dlg.h",
       "RouteStopServices",
       {"app/doc_route_services.h"},
       {}},
      {"route/dialogs/route_params_dlg.h",
       "RouteParamsServices",
       {"app/doc_route_services.h"},
       {}},
      {"catalog/ui/catalog_ui_host.h", "CatalogUiHost", {"app/doc_catalog_topic.h"}, {}},
      {"catalog/draw/catalog_draw_host.h", "CatalogDrawHost", {"app/doc_catalog_topic.h"}, {}},
  };
  return interfaces;
}

std::string ReadSource(const std::string& path) {
  std::ifstream in(std::string(TEBIN_SOURCE_DIR) + "/" + path);
  EXPECT_TRUE(in.good()) << path;
  std::stringstream text;
  text << in.rdbuf();
  // Comments say nothing about what is declared.
  return std::regex_replace(text.str(), std::regex("//[^\n]*"), "");
}

// The text between the braces of `class name ... { ... };`.
std::string ClassBody(const std::string& source, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(source, m, std::regex("class\\s+" + name + "\\b[^;{]*\\{"))) return {};
  size_t depth = 1;
  const size_t start = static_cast<size_t>(m.position(0) + m.length(0));
  for (size_t i = start; i < source.size(); ++i) {
    if (source[i] == '{') ++depth;
    if (source[i] == '}' && --depth == 0) return source.substr(start, i - start);
  }
  return {};
}

struct Service {
  std::string name;
  bool pure = false;
};

// The virtual members of a class body (the destructor left out).
std::vector<Service> VirtualServices(const std::string& body) {
  std::vector<Service> services;
  for (size_t at = body.find("virtual "); at != std::string::npos; at = body.find("virtual ", at + 1)) {
    int parens = 0;
    size_t end = at;
    while (end < body.size() && !(parens == 0 && (body[end] == ';' || body[end] == '{'))) {
      if (body[end] == '(') ++parens;
      if (body[end] == ')') --parens;
      ++end;
    }
    const std::string declaration = body.substr(at, end - at);
    std::smatch m;
    if (!std::regex_search(declaration, m, std::regex("([~A-Za-z_][A-Za-z_0-9]*)\\s*\\("))) continue;
    if (m[1].str()[0] == '~') continue;
    const bool pure = body[end] == ';' && std::regex_search(declaration, std::regex("\\)[^)]*=\\s*0\\s*$"));
    services.push_back({m[1].str(), pure});
  }
  return services;
}

bool Overrides(const std::string& source, const std::string& service) {
  const std::regex declared("\\b" + service + "\\s*\\([^;{]*\\boverride\\b");
  return std::regex_search(source, declared);
}

TEST(OwnerDefaults, EveryDefaultServiceIsOverriddenByTheDocumentOrKeptForAReason) {
  for (const OwnerInterface& interface : Interfaces()) {
    SCOPED_TRACE(interface.name);
    const std::string body = ClassBody(ReadSource(interface.header), interface.name);
    ASSERT_FALSE(body.empty()) << "no class " << interface.name << " in " << interface.header;
    std::string implementation;
    for (const char* header : interface.implementations) implementation += ReadSource(header);
    const std::vector<Service> services = VirtualServices(body);
    ASSERT_FALSE(services.empty());
    std::vector<std::string> defaults;
    for (const Service& s : services) {
      if (s.pure) continue;
      defaults.push_back(s.name);
      if (interface.kept.count(s.name) != 0) continue;
      EXPECT_TRUE(Overrides(implementation, s.name))
          << s.name << " has a default that the document does not override: make it pure virtual and implement it";
    }
    // A reason for a default that no longer exists would mislead the reader.
    for (const auto& [name, reason] : interface.kept) {
      EXPECT_NE(std::find(defaults.begin(), defaults.end(), name), defaults.end())
          << name << " is kept as a default (" << reason << ") but is no default any more";
    }
  }
}

}  // namespace
}  // namespace tebin
