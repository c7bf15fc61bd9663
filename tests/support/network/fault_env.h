// FaultEnv lives in support/fault_env.h (library test_support); include that.
// This name stays only until the last includer changes.
#pragma once

#include "support/fault_env.h"
