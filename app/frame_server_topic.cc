#include "app/frame_server_topic.h"

#include <QTimer>

#include "app/current_objects.h"
#include "app/doc_data.h"
#include "app/doc_route_topic.h"
#include "route/engine/route_step.h"
#include "app/main_frame.h"
#include "app/service_claim.h"
#include "tebin/core/hooks.h"

namespace tebin {

namespace {
// Client messages are answered within this many milliseconds.
constexpr int kPumpMs = 50;
}  // namespace

FrameServerTopic::FrameServerTopic() = default;
FrameServerTopic::~FrameServerTopic() = default;

void FrameServerTopic::Bind(CMainFrame* frame) {
  frame_ = frame;
  // A program that finds the service held by another of its display runs
  // without it until that program is gone.
  claim_ = std::make_unique<ServiceClaim>([this] { return server_.Register(); });
  pump_ = new QTimer(frame);
  QObject::connect(pump_, &QTimer::timeout, frame, [this] {
    if (server_.registered()) server_.Pump(0);
  });
  pump_->start(kPumpMs);
}

bool FrameServerTopic::has_document() {
  UpdateCurrentObjects();
  return GetCurrentDocData() != nullptr;
}

void FrameServerTopic::ConversationStarted() { conversation_document_ = GetCurrentDocData(); }

void FrameServerTopic::EndConversationOf(const CDocData* data) {
  if (server_.active() && conversation_document_ == data) server_.Terminate();
  if (conversation_document_ == data) conversation_document_ = nullptr;
}

std::optional<RouteFigures> FrameServerTopic::RouteValues() {
  UpdateCurrentObjects();
  CDocData* data = GetCurrentDocData();
  if (data == nullptr || !data->HasComputedRoute()) return std::nullopt;
  CPath& path = data->path();
  RouteFigures figures;
  figures.length_m = path.GetRouteLength();
  const uint32_t start = path.ComputeDepartureTime();
  const uint32_t arrival = path.GetArrivalTime();
  figures.time_s = arrival >= start ? arrival - start : 0;
  // Time at the driver's hourly cost plus the distance cost of the last
  // itinerary row, in single precision as the item always gave it.
  std::vector<RouteStep> rows;
  std::vector<uint32_t> first_rows;
  const float distance_cost = path.BuildItinerary(&rows, &first_rows) > 0 ? rows.back().stepCost : 0.0f;
  const float hourly = static_cast<float>(path.CurrentVehicle().DriverCostPerHour);
  figures.cost = static_cast<uint32_t>(static_cast<float>(figures.time_s) * hourly * 0.00027777778f + distance_cost);
  return figures;
}

}  // namespace tebin
