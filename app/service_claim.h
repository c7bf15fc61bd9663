// Holds one of the program's services on this display: registered at once
// when it is free, else taken over once the program holding it is gone, so
// that the program left on a display serves it whatever order programs
// start and end in.
//
//   claim_ = std::make_unique<ServiceClaim>([this] { return server_.Register(folder, name); });
#pragma once

#include <functional>
#include <memory>

class QTimer;

namespace tebin {

// How often a program without a service looks whether its holder is gone.
inline constexpr int kServiceClaimRetryMs = 2000;

class ServiceClaim {
 public:
  // `try_register` registers the service and says whether it is held; it is
  // called now and then every kServiceClaimRetryMs, from the event loop,
  // until it succeeds.
  explicit ServiceClaim(std::function<bool()> try_register);
  ~ServiceClaim();
  ServiceClaim(const ServiceClaim&) = delete;
  ServiceClaim& operator=(const ServiceClaim&) = delete;

 private:
  std::function<bool()> try_register_;
  std::unique_ptr<QTimer> retry_;
};

}  // namespace tebin
