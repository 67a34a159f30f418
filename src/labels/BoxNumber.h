#pragma once

#include <QString>

namespace labels {

// Writes a whole number with a numeric picture: "0" is a digit shown even as a
// leading zero, "#" a digit shown only when significant, any other character is
// copied. Digits the picture has no room for go in front of its first digit: a box
// number is never cut.
QString formatPicture(qint64 valor, const QString& picture);

// The box number of the sequence value n: n written with the picture `formato`, or
// with `digitosPadrao` zeros when the picture is blank; followed, when
// `imprimeEmpresa`, by the plant code written "000". Throws std::invalid_argument when
// the plant code must be written and is not a whole number.
QString montaNumeroCaixa(qint64 n, const QString& formato, bool imprimeEmpresa, const QString& codigoFabrica,
                         int digitosPadrao);

}  // namespace labels
