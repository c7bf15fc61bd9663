// The journeys commands (Percorsi > Apri, Salva, Elimina): each reads the
// whole archive "path.dat" of the network folder, lets the user choose in
// the journeys list and writes the archive back. Messages go through the
// message-box hook.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "route/engine/route_stop.h"

namespace tebin {

class Dialog;
class Env;

// Runs a modal dialog; empty means DoModal.
using DialogRunner = std::function<int(Dialog&)>;

struct JourneyDraft {
  std::string route_name;
  std::vector<RouteStop> stops;
  uint8_t optimal_sequence = 0;
  // The circuit's computed visiting order (stop indexes by position); empty
  // when the route is no circuit or its order is not computed.
  std::vector<uint16_t> visit_order;
};

// True when a journey was chosen: `draft` then holds its name and stops.
bool OpenJourney(const std::string& folder, JourneyDraft* draft, const DialogRunner& run = {}, Env* env = nullptr);
// Saves the draft's stops under a name the user confirms; the draft's name
// and optimal-sequence flag take the dialog's values. True when written.
bool SaveJourney(const std::string& folder, JourneyDraft* draft, const DialogRunner& run = {}, Env* env = nullptr);
void DeleteJourneys(const std::string& folder, const DialogRunner& run = {}, Env* env = nullptr);

}  // namespace tebin
