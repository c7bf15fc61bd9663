/*
 * Converts between the program's byte strings and QString: interface texts one cp1252 byte to one
 * UTF-16 unit, paths through Qt's file-name encoding.
 */
#include "tebin/ui/qt_text.h"
#include "tebin/ui/qt_path.h"

#include <QFile>

#include "tebin/core/cp1252.h"

namespace tebin {

QString ToQString(std::string_view cp1252) {
  QString out;
  out.reserve(static_cast<qsizetype>(cp1252.size()));
  // The cast to unsigned char matters where char is signed: 0xE9 must reach the table as 233, not
  // -23.
  for (char c : cp1252) out.append(QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(c)))));
  return out;
}

std::string FromQString(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (QChar c : text) out.push_back(static_cast<char>(UnicodeToCp1252(c.unicode())));
  return out;
}

QString PathToQString(std::string_view path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string PathFromQString(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace tebin
