#pragma once

#include <QString>

namespace ui {

// Message texts break lines with CR (some with CR LF or LF); a Qt label shows a lone
// CR as a blank, so each of the three becomes one LF.
inline QString quebrasDeLinha(QString texto) {
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return texto;
}

}  // namespace ui
