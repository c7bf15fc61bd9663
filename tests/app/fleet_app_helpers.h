// Helpers of the fleet's window tests: waiting on the event loop for what
// the fleet link does, and picking a vehicle in the fleet bar as a user does.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

#include "fleet/ui/fleet_bar.h"
#include "tebin/ui/dialog.h"
#include "tests/app/settle.h"

namespace tebin::testing {

// Runs the event loop until `done`, or false after `limit_ms`.
inline bool WaitForFleet(const std::function<bool()>& done, int limit_ms = 30000) { return WaitFor(done, limit_ms); }

// A click on vehicle `row` of the bar's list.
inline void ClickVehicleRow(CFleetBar& bar, int row) {
  auto* list = bar.ItemAs<QListWidget>(CFleetBar::kList);
  ASSERT_NE(list->item(row), nullptr);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  QApplication::processEvents();
}

// The next modal dialog (the link dialog) answers OK as soon as it is up.
inline void AnswerNextDialogWithOk() {
  QTimer::singleShot(0, [] {
    if (auto* dlg = dynamic_cast<Dialog*>(QApplication::activeModalWidget())) {
      if (auto* ok = dlg->Item(1)) QMetaObject::invokeMethod(ok, "click");
    }
  });
}

}  // namespace tebin::testing
