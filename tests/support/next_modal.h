// Acting on a modal dialog that the code under test opens and runs itself.
#pragma once

#include <functional>
#include <memory>

#include <QApplication>
#include <QTimer>

#include "tebin/ui/dialog.h"

namespace tebin::testing {

// Runs `act` on the next modal dialog once it shows: polled from the event
// loop, as the dialog only exists once the code under test entered DoModal.
inline void OnNextModal(std::function<void(Dialog*)> act) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act = std::move(act), poll] {
    auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      QTimer::singleShot(5, *poll);
      return;
    }
    act(dialog);
    *poll = nullptr;  // breaks the cycle through the captured pointer; runs on a copy
  };
  QTimer::singleShot(0, *poll);
}

}  // namespace tebin::testing
