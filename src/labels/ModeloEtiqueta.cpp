/*
 * Fills a label template with one row's values and keeps those values from being read as printer
 * commands. The text is built beside a vector holding one origin per character, and the two must
 * stay the same length, since the later decisions are taken by position. PreencheModelo derives
 * the origins while it replaces markers, ProtegeValores from flags given by its caller, and both
 * hand the pair to escapa. That step first finds the fields, then either refuses the label or
 * rewrites the fields that need escapes. VariaveisZpl only lists names and takes no part in
 * filling.
 */
#include "labels/ModeloEtiqueta.h"

#include <QHash>
#include <QVector>

namespace labels {

namespace {

enum class Origem : char { Modelo, Valor, Zpl };

struct Variavel {
    QString valor;
    Origem origem;
};

// Two upper-case hexadecimal digits of the low byte: '^' gives 5E and '~' gives 7E.
QString hex2(QChar c) { return QString::number(c.unicode() & 0xFF, 16).rightJustified(2, QLatin1Char('0')).toUpper(); }

bool comando(QChar c) { return c == QLatin1Char('^') || c == QLatin1Char('~'); }

struct Campo {
    qsizetype inicio = 0;  // its ^FD
    qsizetype fim = 0;     // its ^FS, or the end of the text
    std::optional<QChar> indicador;  // of its ^FH
};

// Escapes, field by field, the command characters that came from values (see
// PreencheModelo); a value that cannot be escaped refuses the label.
ModeloPreenchido escapa(QString texto, const QVector<Origem>& origem) {
    // The fields of the label, read from the template's own commands (and those of
    // values sent as commands on purpose).
    QVector<Campo> campos;
    // The indicator of a ^FH waits here until the next ^FD or ^FV takes it.
    std::optional<QChar> indicadorPendente;
    bool aberto = false;
    bool foraDeCampo = false;    // a value's command character outside any field
    bool nomeDeComando = false;  // a value where a command's name goes
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        // Skipping value characters keeps them from opening or closing a field; text of a <<ZPL
        // ...>> marker goes on and is parsed like the template's own.
        if (origem.at(i) == Origem::Valor) {
            if (!aberto && comando(c))
                foraDeCampo = true;
            continue;
        }
        if (!comando(c))
            continue;
        // A value right after a command character would complete the command's name.
        if ((i + 1 < n && origem.at(i + 1) == Origem::Valor) || (i + 2 < n && origem.at(i + 2) == Origem::Valor)) {
            nomeDeComando = true;
            continue;
        }
        if (i + 2 >= n)
            continue;
        const QString nome = texto.mid(i + 1, 2).toUpper();
        if (nome == QLatin1String("FH")) {
            QChar ind = QLatin1Char('_');
            // The character after ^FH is its indicator unless it starts another command or came
            // from a value: "^FH\^FD" gives '\', "^FH^FD" keeps '_'.
            if (i + 3 < n && origem.at(i + 3) != Origem::Valor && !comando(texto.at(i + 3)))
                ind = texto.at(i + 3);
            indicadorPendente = ind;
        } else if (nome == QLatin1String("FD") || nome == QLatin1String("FV")) {
            // A second ^FD without a ^FS closes the field before it here, so fields never overlap
            // and can be replaced one by one.
            if (aberto)
                campos.last().fim = i;
            campos.append({i, n, indicadorPendente});
            indicadorPendente.reset();
            aberto = true;
        } else if (aberto) {
            // Any other command ends the field's data (normally its ^FS).
            campos.last().fim = i;
            aberto = false;
            if (nome == QLatin1String("FS"))
                indicadorPendente.reset();
        }
    }
    if (nomeDeComando)
        return {texto, QStringLiteral("Um valor do layout está no lugar do nome de um comando da impressora; marque a variável como <<ZPL ...>>.")};
    if (foraDeCampo)
        return {texto, QStringLiteral("Um valor do layout contém caracteres de comando da impressora (^ ou ~) fora de um campo ^FD.")};

    // Escapes, field by field, from the last so earlier positions stay valid.
    for (qsizetype k = campos.size() - 1; k >= 0; --k) {
        const Campo& campo = campos.at(k);
        // In a field with an indicator, a value's own indicator character needs an escape too, or
        // the printer would read it and what follows as hexadecimal.
        auto precisa = [&](QChar c, const std::optional<QChar>& ind) { return comando(c) || (ind && c == *ind); };
        bool algum = false;
        for (qsizetype i = campo.inicio; i < campo.fim && !algum; ++i)
            algum = origem.at(i) == Origem::Valor && precisa(texto.at(i), campo.indicador);
        if (!algum)
            continue;
        std::optional<QChar> ind = campo.indicador;
        QString prefixo;
        if (!ind) {
            // The new indicator must be absent from the whole field, as ^FH also applies to the
            // template's text there. For "^FDa_b^c" with a value a_b^c, '_' is taken, '#' is
            // chosen and the field becomes "^FH#^FDa_b#5Ec".
            const QString trecho = texto.mid(campo.inicio, campo.fim - campo.inicio);
            for (QChar c : QStringLiteral("_#|!@%&*\\"))
                if (!trecho.contains(c)) {
                    ind = c;
                    break;
                }
            if (!ind)
                return {texto, QStringLiteral("Um valor do layout contém caracteres de comando da impressora (^ ou ~) que não podem ser escapados.")};
            prefixo = QStringLiteral("^FH") + *ind;
        }
        QString dados;
        for (qsizetype i = campo.inicio; i < campo.fim; ++i) {
            const QChar c = texto.at(i);
            if (origem.at(i) == Origem::Valor && precisa(c, ind))
                dados += *ind + hex2(c);
            else
                dados += c;
        }
        texto.replace(campo.inicio, campo.fim - campo.inicio, prefixo + dados);
    }
    return {texto, std::nullopt};
}


}  // namespace

ModeloPreenchido PreencheModelo(const QString& modelo, const QList<ColunaModelo>& colunas,
                                QString (*decodificaUnicode)(const QString&)) {
    // The variables the template holds exactly as their column is named.
    QHash<QString, Variavel> variaveis;
    for (const ColunaModelo& c : colunas) {
        const struct {
            QString marca;
            Origem origem;
        } formas[] = {{QStringLiteral("<<") + c.nome + QStringLiteral(">>"), Origem::Valor},
                      {QStringLiteral("<<UNICODE ") + c.nome + QStringLiteral(">>"), Origem::Valor},
                      {QStringLiteral("<<ZPL ") + c.nome + QStringLiteral(">>"), Origem::Zpl}};
        for (const auto& f : formas) {
            const QString chave = f.marca.toUpper();
            // Keys are upper case, so of columns whose names differ only in case the first one
            // found in the template wins.
            if (variaveis.contains(chave) || !modelo.contains(f.marca, Qt::CaseSensitive))
                continue;
            const bool unicode = &f == &formas[1];
            variaveis.insert(chave, {unicode && decodificaUnicode ? decodificaUnicode(c.valor) : c.valor, f.origem});
        }
    }

    // One pass over the template; each character remembers where it came from.
    QString texto;
    QVector<Origem> origem;
    texto.reserve(modelo.size() + 64);
    for (qsizetype i = 0; i < modelo.size();) {
        if (modelo.at(i) == QLatin1Char('<') && i + 1 < modelo.size() && modelo.at(i + 1) == QLatin1Char('<')) {
            const qsizetype fecha = modelo.indexOf(QLatin1String(">>"), i + 2);
            if (fecha > 0) {
                const auto v = variaveis.constFind(modelo.mid(i, fecha + 2 - i).toUpper());
                // An unknown marker is copied one character at a time, so "<<<PESO>>" yields a '<'
                // and then finds <<PESO>>.
                if (v != variaveis.constEnd()) {
                    texto += v->valor;
                    // One origin per character of the value keeps both lengths equal; an empty
                    // value adds none.
                    origem.insert(origem.size(), v->valor.size(), v->origem);
                    i = fecha + 2;
                    continue;
                }
            }
        }
        texto += modelo.at(i);
        origem.append(Origem::Modelo);
        ++i;
    }

    return escapa(std::move(texto), origem);
}

ModeloPreenchido ProtegeValores(const QString& texto, const QVector<bool>& deValor) {
    QVector<Origem> origem(texto.size(), Origem::Modelo);
    // Characters beyond the end of deValor count as the layout's own, and surplus flags are
    // ignored.
    for (qsizetype i = 0; i < texto.size() && i < deValor.size(); ++i)
        if (deValor.at(i))
            origem[i] = Origem::Valor;
    return escapa(texto, origem);
}

QStringList VariaveisZpl(const QString& modelo) {
    QStringList nomes;
    for (qsizetype i = modelo.indexOf(QLatin1String("<<ZPL ")); i >= 0; i = modelo.indexOf(QLatin1String("<<ZPL "), i + 1)) {
        const qsizetype fecha = modelo.indexOf(QLatin1String(">>"), i);
        if (fecha < 0)
            break;
        // 6 is the length of "<<ZPL ": in "<<ZPL LOGO>>" fecha is 10, so 4 characters from
        // position 6 give LOGO.
        const QString nome = modelo.mid(i + 6, fecha - i - 6);
        if (!nomes.contains(nome))
            nomes << nome;
    }
    return nomes;
}

}  // namespace labels
