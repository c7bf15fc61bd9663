// The program's conversation server for client programs, service "Tebin":
// topics "Catalog" and "Command", request items "PathLength", "PathTime" and
// "PathCost" answered from the current document's route, and element lines
// pushed to the client when the user sends one.
//
// One conversation at a time: a client whose topic is accepted becomes the
// conversation (replacing an earlier one, which is not told); only its
// requests are answered, and only it receives element lines. Advise loops
// are acknowledged but never fed; executes and pokes are refused.
//
//   CatalogServer server(&host);
//   server.Register(folder);        // then Pump() from the UI thread
//   if (server.active()) server.SendElementLine(name, line);
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tebin/ipc/program.h"
#include "tebin/ipc/server.h"

namespace tebin {

// The figures of a computed route the items give.
struct RouteFigures {
  uint32_t length_m = 0;
  uint32_t time_s = 0;
  uint32_t cost = 0;
};

class CatalogServerHost {
 public:
  virtual ~CatalogServerHost() = default;
  // Whether a map set is current: without one no conversation starts.
  virtual bool has_document() = 0;
  // The current route's figures; nothing when no route is computed.
  virtual std::optional<RouteFigures> RouteValues() = 0;
  // A conversation was answered: it belongs to the current document, whose
  // last view closing ends it.
  virtual void ConversationStarted() = 0;
};

class CatalogServer final : public ipc::ServiceHandler {
 public:
  static constexpr const char* kService = "Tebin";
  static constexpr const char* kCatalogTopic = "Catalog";
  static constexpr const char* kCommandTopic = "Command";

  // `host` must outlive the server.
  explicit CatalogServer(CatalogServerHost* host);
  ~CatalogServer() override;

  // Listens in `folder` (empty: the display's socket folder). False with
  // error() set when the service cannot be registered.
  bool Register(const std::string& folder = {});
  void Unregister() { server_.Unregister(); }
  bool registered() const { return server_.registered(); }
  const std::string& error() const { return error_; }
  const std::string& folder() const { return folder_; }
  // Reads the conversations; a client program started for the server that
  // has ended is reaped here too.
  int Pump(int timeout_ms);
  // The client programs started for this server, reaped by Pump.
  ipc::StartedPrograms& client_programs() { return client_programs_; }

  bool active() const { return client_ != 0; }
  // The topic the conversation was answered on.
  const std::string& topic() const { return topic_; }
  // Pushes an element line to the client, named by the element's name.
  bool SendElementLine(const std::string& element_name, const std::string& line);
  // Tells the client the user has finished: data with no item and no text.
  bool Finish();
  // Ends the conversation from this side (the document's last view closed).
  void Terminate();

  // The answer to an item, or nothing to refuse it.
  static std::optional<std::string> ItemValue(const std::string& item, const RouteFigures& figures);

  // ServiceHandler
  bool AcceptTopic(const std::string& topic) override;
  std::optional<std::string> Request(const std::string& topic, const std::string& item, uint32_t format) override;
  bool AdviseStart(const std::string& topic, const std::string& item, uint32_t format) override;
  void PeerClosed(uint64_t peer) override;

 private:
  bool FromClient() const { return client_ != 0 && server_.current_peer() == client_; }

  CatalogServerHost* host_;
  ipc::IpcServer server_{this};
  uint64_t client_ = 0;
  std::string topic_;
  std::string folder_;
  std::string error_;
  ipc::StartedPrograms client_programs_;
};

}  // namespace tebin
