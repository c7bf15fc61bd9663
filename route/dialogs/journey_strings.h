// String-table numbers of the route commands' and journeys' texts.
#pragma once

#include <cstdint>

#include "tebin/res/string_ids.h"

namespace tebin {

enum RouteStringId : uint32_t {
  kIdsNoMemory = res::kStrNoMemory,         // "Memoria insufficiente!"
  kIdsNoPathRetry = res::kStrNoPathRetry,      // "Non esiste un percorso valido tra questi punti! ..."
  kIdsDiskWriteError = res::kStrWriteError,   // "Errore di scrittura su disco!"
  kIdsNewRoute = res::kStrNewRoute,         // "Nuovo Percorso"
  kIdsModifyRoute = res::kStrModifyRoute,      // "Modifica Percorso"
  kIdsTooFewStopsLeft = res::kStrTooFewStopsLeft,  // "Non ci sono più punti sufficienti ..."
  kIdsTooFewStops = res::kStrTooFewStops,      // "Un percorso deve essere costituito almeno da due punti, ..."
  kIdsOpenJourney = res::kStrOpenJourney,      // "Apri Percorso"
  kIdsDeleteJourney = res::kStrDeleteJourney,    // "Elimina Percorso"
  kIdsSaveJourney = res::kStrSaveJourney,      // "Salva Percorso"
  kIdsConfirmDelete = res::kStrConfirmDelete,    // "Cancellare questo percorso?"
  kIdsJourneyNameUsed = res::kStrJourneyNameUsed,  // "Nome già usato con un altro percorso!"
};

}  // namespace tebin
