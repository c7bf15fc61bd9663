// Names of the element fields, as the export, the import and the server's
// element lines show them. The three lists start alike; each adds its own
// fields after these.
#pragma once

#include <array>
#include <cstddef>

namespace tebin {

inline constexpr std::array<const char*, 26> kElementFieldNames = {
    "Catalogo",
    "Nome",
    "Nome Via",
    "Tipo Via",
    "Numero civico",
    "Tipo area",
    "Nome area",
    "Contatto",
    "CAP",
    "Telefono",
    "FAX",
    "Prezzo",
    "Categoria",
    "Descrizione",
    "Ora prima apertura",
    "Minuto prima apertura",
    "Ora prima chiusura",
    "Minuto prima chiusura",
    "Ora seconda apertura",
    "Minuto seconda apertura",
    "Ora seconda chiusura",
    "Minuto seconda chiusura",
    "Parametro 1",
    "Parametro 2",
    "Parametro 3",
    "Parametro 4",
};

// kElementFieldNames followed by `more`.
template <size_t N>
constexpr std::array<const char*, kElementFieldNames.size() + N> ElementFieldNamesAnd(
    const std::array<const char*, N>& more) {
  std::array<const char*, kElementFieldNames.size() + N> out{};
  size_t n = 0;
  for (const char* name : kElementFieldNames) out[n++] = name;
  for (const char* name : more) out[n++] = name;
  return out;
}

}  // namespace tebin
