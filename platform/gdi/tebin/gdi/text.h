// cp1252 <-> QString for the text calls of the device context (platform/ui
// has its own pair; this layer does not depend on it).
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tebin::gdi {

QString Cp1252ToQString(std::string_view cp1252);
std::string QStringToCp1252(const QString& text);

}  // namespace tebin::gdi
