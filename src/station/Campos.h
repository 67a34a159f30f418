#pragma once

// Reading the current row of a query as values. Shared by the screen's workflow files
// and its collaborators; no widgets here.

#include "db/Query.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace station {

// A column of the current row; null when the query is closed, empty or lacks it.
inline QVariant coluna(const db::Query& q, const QString& nome) {
    if (!q.active() || q.isEmpty() || q.fieldIndex(nome) < 0)
        return {};
    return q.fieldByName(nome).value();
}

inline double numero(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

inline std::optional<double> opcional(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

// A column of the current row as a number; 0 when closed, empty, missing or null.
inline double numeroCampo(const db::Query& q, const QString& nome) {
    if (!q.active() || q.isEmpty() || q.fieldIndex(nome) < 0)
        return 0;
    const db::Field f = q.fieldByName(nome);
    return f.isNull() ? 0 : f.asFloat();
}

// A column of the current row as trimmed text; empty when closed, empty or missing.
inline QString campoTexto(const db::Query& q, const QString& nome) {
    if (!q.active() || q.isEmpty() || q.fieldIndex(nome) < 0)
        return {};
    return q.fieldByName(nome).asString().trimmed();
}
inline QString textoCampo(const db::Query& q, const QString& nome) { return campoTexto(q, nome); }

// Runs at the end of the scope whatever happened in between.
struct AoFinal {
    std::function<void()> f;
    ~AoFinal() {
        if (f)
            f();
    }
};

}  // namespace station
