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

// A whole number typed into a field; empty text is 0. False for anything else.
inline bool inteiro(const QString& texto, qint64* valor) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        *valor = 0;
        return true;
    }
    bool ok = false;
    *valor = t.toLongLong(&ok);
    if (!ok) {
        // "12.0" as a result set gives numbers back
        const double d = t.toDouble(&ok);
        ok = ok && d == double(qint64(d));
        *valor = qint64(d);
    }
    return ok;
}

// Runs at the end of the scope whatever happened in between.
struct AoFinal {
    std::function<void()> f;
    ~AoFinal() {
        if (f)
            f();
    }
};

}  // namespace station
