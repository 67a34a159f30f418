#pragma once

#include <QByteArray>
#include <QString>

namespace labels {

// The 8-bit code page of label files and byte-oriented printer ports. The five bytes
// the code page leaves undefined map to the control characters of the same number,
// so any file passes through decoding and encoding unchanged.
QString fromWindows1252(const QByteArray& bytes);
// Characters the code page lacks become "?" (one per character, also outside the BMP).
QByteArray toWindows1252(const QString& text);

}  // namespace labels
