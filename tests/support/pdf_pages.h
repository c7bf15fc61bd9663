// The pages of a PDF file a test printed: its page objects.
#pragma once

#include <string>

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include "tests/support/temp_dir.h"

namespace tebin::testing {

inline int PdfPageCount(const std::string& path) {
  const QString text = QString::fromLatin1(QByteArray::fromStdString(ReadFile(path)));
  return static_cast<int>(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

}  // namespace tebin::testing
