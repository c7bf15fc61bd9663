// The only place where the program's cp1252 texts meet QString.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tebin {

QString ToQString(std::string_view cp1252);
std::string FromQString(const QString& text);

}  // namespace tebin
