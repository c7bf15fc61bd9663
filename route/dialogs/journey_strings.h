// String-table numbers of the route commands' and journeys' texts.
#pragma once

#include <cstdint>

namespace tebin {

enum RouteStringId : uint32_t {
  kIdsNoMemory = 63054,         // "Memoria insufficiente!"
  kIdsNoPathRetry = 63061,      // "Non esiste un percorso valido tra questi punti! ..."
  kIdsDiskWriteError = 63091,   // "Errore di scrittura su disco!"
  kIdsNewRoute = 63261,         // "Nuovo Percorso"
  kIdsModifyRoute = 63262,      // "Modifica Percorso"
  kIdsTooFewStopsLeft = 63348,  // "Non ci sono più punti sufficienti ..."
  kIdsTooFewStops = 64811,      // "Un percorso deve essere costituito almeno da due punti, ..."
  kIdsOpenJourney = 64840,      // "Apri Percorso"
  kIdsDeleteJourney = 64841,    // "Elimina Percorso"
  kIdsSaveJourney = 64842,      // "Salva Percorso"
  kIdsConfirmDelete = 64843,    // "Cancellare questo percorso?"
  kIdsJourneyNameUsed = 64844,  // "Nome già usato con un altro percorso!"
};

}  // namespace tebin
