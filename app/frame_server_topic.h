// The conversation server of the program for client programs: the catalog
// and command topics over the local-socket conversations, answered from the
// current map set's route, for as long as the program runs.
#pragma once

#include <memory>
#include <optional>

#include "catalog/server/catalog_server.h"
#include "app/frame_topic.h"

class QTimer;

namespace tebin {

class CDocData;
class ServiceClaim;

class FrameServerTopic final : public FrameTopic, public CatalogServerHost {
 public:
  FrameServerTopic();
  ~FrameServerTopic() override;
  // Registers the service; it ends with the topic (another topic may still
  // keep the frame open when it is asked to close).
  void Bind(CMainFrame* frame) override;

  CatalogServer& server() { return server_; }
  // The document's last view is closing: its conversation ends.
  void EndConversationOf(const CDocData* data);

  // CatalogServerHost
  bool has_document() override;
  std::optional<RouteFigures> RouteValues() override;
  void ConversationStarted() override;

 private:
  CMainFrame* frame_ = nullptr;
  CatalogServer server_{this};
  std::unique_ptr<ServiceClaim> claim_;
  QTimer* pump_ = nullptr;
  // The document the conversation was answered for; compared, never used.
  const CDocData* conversation_document_ = nullptr;
};

}  // namespace tebin
