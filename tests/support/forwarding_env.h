// The forwarding file system, under the name the tests know it by.
#pragma once

#include "tebin/core/forwarding_env.h"

namespace tebin::testing {

using ForwardingEnv = tebin::ForwardingEnv;

}  // namespace tebin::testing
