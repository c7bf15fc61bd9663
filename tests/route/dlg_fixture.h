// The route dialog tests use the shared dialog fixture.
#pragma once

#include "tests/support/dialog_test.h"

namespace tebin::testing {

using RouteDialogTest = DialogTest;

}  // namespace tebin::testing
