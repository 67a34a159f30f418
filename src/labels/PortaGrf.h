#pragma once

#include <QString>

namespace labels {

// The printer port the GRF graphics go to, chosen in the port window and kept in the
// file PORT.INI (a different file from the serial-port settings of the devices). Its
// first line is "[PORTA] " followed by the port name.
//
// The file lives in a folder of the user's own (the configuration folder,
// $XDG_CONFIG_HOME or ~/.config, + "kaldo-station/grf"), made readable by the user
// only and refused when someone else owns it: a port name is also a file path, so a
// file another user could plant would choose where the graphics are written.
class PortaGrf {
public:
    static QString pasta();
    static QString caminho();  // pasta() + "/PORT.INI"

    static bool existe();
    // The port of the file's first line. Raises ImpressoraErro when the file exists
    // but cannot be read.
    static QString le();
    // Replaces the file with the single line "[PORTA] " + porta. Raises ImpressoraErro
    // with the reason when the folder or the file cannot be written.
    static void grava(const QString& porta);

    // The port of a first line: the text from its 8th character on, trimmed.
    static QString portaDaLinha(const QString& linha);
};

}  // namespace labels
