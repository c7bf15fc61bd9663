// Icons drawn from SVG text. The picture is drawn at whatever size a button
// asks for, so one file stays sharp at 16, 18 and 24 pixels; a disabled
// button gets the same picture in grey, faded.
//
//   QIcon icon = SvgIcon(svg_bytes);   // null when the text is not SVG
//   button->setIcon(icon);
#pragma once

#include <QByteArray>
#include <QIcon>

namespace tebin {

QIcon SvgIcon(const QByteArray& svg);

}  // namespace tebin
