#pragma once

#include "db/Query.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace labels {

// One field of a field layout, with what its record says about it.
struct CampoLayout {
    QString ordemRegistro;  // the record's ORDEM as written: the number in the column alias
    QString tipo;           // "V" a column, "U" a column of hexadecimal UTF-16LE text, else a constant
    QString conteudo;       // the constant, or the column's name
    QString formato;        // to_char model of number and date columns
    QString tamanho;        // width in a fixed record, as written
    bool eliminaEspacoVazio = false;  // trim the value instead of padding it
    bool fixo = false;                // the record pads or cuts every field to its width

    bool variavel() const { return tipo == QLatin1String("V") || tipo == QLatin1String("U"); }
    bool unicode() const { return tipo == QLatin1String("U"); }
};

// What a field prints: a constant, or a column of the data statement of one of the
// kinds the database formats. Columns of any other type print nothing.
enum class TipoCampo { Constante, Numero, Data, Texto, Nenhum };

// The field's column expression for the generated statement, with its alias; empty
// for TipoCampo::Nenhum.
QString expressaoCampo(const CampoLayout& campo, TipoCampo tipo);

// The kind of a data statement column for layout fields.
TipoCampo tipoDaColuna(const db::Field& coluna);

// The generated statement of a field layout: one column expression a field over the
// layout's data statement, so the database formats every field.
class SqlLayout {
public:
    // dados: the layout's data statement, opened (its column types decide).
    explicit SqlLayout(const db::Query& dados) : m_dados(dados) {}

    // Builds the field's expression and appends it. Throws db::DbError when a
    // variable field names no column of the data statement.
    void MontaCampoLayout(const CampoLayout& campo);
    // A field of hexadecimal UTF-16LE text ("U") has been seen.
    bool unicode() const { return m_unicode; }
    // Which columns of the generated statement, in order, print a value of the data
    // statement (the others print a constant of the layout).
    const QVector<bool>& colunasDeValor() const { return m_deValor; }
    // The statement over sqlDados, the data statement's text.
    QStringList texto(const QString& sqlDados) const;

private:
    const db::Query& m_dados;
    QStringList m_expressoes;
    QVector<bool> m_deValor;
    bool m_unicode = false;
};

}  // namespace labels
