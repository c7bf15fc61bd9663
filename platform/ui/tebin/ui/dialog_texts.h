// Texts a window shows beside its template's, in the interface's language.
#pragma once

#include <string>
#include <string_view>

namespace tebin {

// A text as the Italian templates write it (cp1252), in the language of the
// resources in force: in English the text the English module's table of
// dialog texts gives it, when it has one; otherwise as given.
std::string DialogText(std::string_view italian);

}  // namespace tebin
