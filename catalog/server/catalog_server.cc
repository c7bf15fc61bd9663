#include "catalog/server/catalog_server.h"

#include <strings.h>

#include "tebin/ipc/frame.h"
#include "tebin/ipc/socket_dir.h"

namespace tebin {

namespace {

// Topics compare as atoms do: without case.
bool SameTopic(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

}  // namespace

CatalogServer::CatalogServer(CatalogServerHost* host) : host_(host) {}
CatalogServer::~CatalogServer() { server_.Unregister(); }

int CatalogServer::Pump(int timeout_ms) {
  client_programs_.Reap();
  return server_.Pump(timeout_ms);
}

bool CatalogServer::Register(const std::string& folder) {
  error_.clear();
  folder_ = folder.empty() ? ipc::DefaultSocketFolder(&error_) : folder;
  if (folder_.empty()) return false;
  if (!server_.Register(folder_, kService)) {
    error_ = server_.error();
    return false;
  }
  return true;
}

bool CatalogServer::AcceptTopic(const std::string& topic) {
  if (!host_->has_document()) return false;
  // An empty topic matches any; Catalog is tried first.
  if (topic.empty() || SameTopic(topic, kCatalogTopic)) {
    topic_ = kCatalogTopic;
  } else if (SameTopic(topic, kCommandTopic)) {
    topic_ = kCommandTopic;
  } else {
    return false;  // the conversation in course, if any, stays
  }
  client_ = server_.current_peer();
  host_->ConversationStarted();
  return true;
}

std::optional<std::string> CatalogServer::ItemValue(const std::string& item, const RouteFigures& figures) {
  if (item == "PathLength") return std::to_string(figures.length_m);
  if (item == "PathTime") return std::to_string(figures.time_s);
  if (item == "PathCost") return std::to_string(figures.cost);
  return std::nullopt;
}

std::optional<std::string> CatalogServer::Request(const std::string&, const std::string& item, uint32_t) {
  if (!FromClient()) return std::nullopt;
  const std::optional<RouteFigures> figures = host_->RouteValues();
  if (!figures) return std::nullopt;
  return ItemValue(item, *figures);
}

bool CatalogServer::AdviseStart(const std::string&, const std::string&, uint32_t) { return FromClient(); }

void CatalogServer::PeerClosed(uint64_t peer) {
  if (peer == client_) {
    client_ = 0;
    topic_.clear();
  }
}

bool CatalogServer::SendElementLine(const std::string& element_name, const std::string& line) {
  return active() && server_.PushTo(client_, element_name, ipc::kFormatText, line);
}

bool CatalogServer::Finish() { return active() && server_.PushTo(client_, std::string(), 0, std::string()); }

void CatalogServer::Terminate() {
  if (client_ != 0) server_.ClosePeer(client_);
  client_ = 0;
  topic_.clear();
}

}  // namespace tebin
