#pragma once

#include <QList>
#include <QVector>
#include <QString>

#include <optional>

namespace labels {

// One column of a template's data row: its name as the statement wrote it and its
// value as text.
struct ColunaModelo {
    QString nome;
    QString valor;
};

// A template filled with one data row. `recusa` says why the row cannot be printed
// (a value that would be read as printer commands where it cannot be escaped).
struct ModeloPreenchido {
    QString texto;
    std::optional<QString> recusa;
};

// Fills `<<NAME>>` with the column's value, `<<UNICODE NAME>>` with the value read as
// hexadecimal UTF-16LE text and `<<ZPL NAME>>` with the value sent as printer commands
// on purpose. A variable is found when the template holds it exactly as the column is
// named, and then filled in any case. The template is read once: a value that holds
// another variable's marker stays text.
//
// A value is data: `^` and `~` in it cannot start, end or change a label. Inside a
// field (after its ^FD) they are sent as hexadecimal escapes of the field's ^FH
// indicator; a field without ^FH gets one before its ^FD, with an indicator that no
// other text of the field holds, and only then, so templates whose values hold none
// of those characters print byte for byte as written. A value outside any field (a
// command's parameter) that holds them is refused.
ModeloPreenchido PreencheModelo(const QString& modelo, const QList<ColunaModelo>& colunas,
                                QString (*decodificaUnicode)(const QString&));

// The same protection for a label built otherwise (a field layout's lines): the
// characters marked in `deValor` came from values.
ModeloPreenchido ProtegeValores(const QString& texto, const QVector<bool>& deValor);

// The variables a template marks as printer commands (`<<ZPL NAME>>`), for the
// layout check.
QStringList VariaveisZpl(const QString& modelo);

}  // namespace labels
