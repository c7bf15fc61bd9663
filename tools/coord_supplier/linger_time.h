// How long the coordinate supplier serves on while nobody links to it.
#pragma once

#include <string>

namespace tebin {

// The linger time in seconds: the --linger-s option's text where it was
// given (`option` not null), else the linger variable's value where it is
// set and not empty, else 0: a supplier a person started serves until it
// is ended. A text that is not a whole number from 1 to 86400 is refused:
// false, and `error` names the text and what it must be.
bool ChooseLingerSeconds(const char* option, const char* variable, long* seconds, std::string* error);

}  // namespace tebin
