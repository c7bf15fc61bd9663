// Paths are the file system's bytes, not cp1252: a file chosen or typed in a
// dialog, the program's own folder, a path shown in a title.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tebin {

QString PathToQString(std::string_view path);
std::string PathFromQString(const QString& path);

}  // namespace tebin
