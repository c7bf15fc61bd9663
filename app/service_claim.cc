#include "app/service_claim.h"

#include <utility>

#include <QTimer>

namespace tebin {

ServiceClaim::ServiceClaim(std::function<bool()> try_register) : try_register_(std::move(try_register)) {
  if (try_register_()) return;
  retry_ = std::make_unique<QTimer>();
  QObject::connect(retry_.get(), &QTimer::timeout, retry_.get(), [this] {
    if (try_register_()) retry_->stop();
  });
  retry_->start(kServiceClaimRetryMs);
}

ServiceClaim::~ServiceClaim() = default;

}  // namespace tebin
