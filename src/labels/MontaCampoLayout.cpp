#include "labels/MontaCampoLayout.h"

namespace labels {

namespace {

// Text types of the server (text, varchar, bpchar, char, name, and unknown for
// literals), by libpq oid.
bool colunaTexto(unsigned oid) { return oid == 25 || oid == 1043 || oid == 1042 || oid == 18 || oid == 19 || oid == 705; }

QString literal(const QString& texto) { return QLatin1Char('\'') + QString(texto).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }
QString identificador(const QString& nome) { return QLatin1Char('"') + QString(nome).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

const QString kNls = QStringLiteral("'NLS_NUMERIC_CHARACTERS='',.'''");

}  // namespace

TipoCampo tipoDaColuna(const db::Field& coluna) {
    switch (coluna.kind()) {
    case db::FieldKind::Number:
        return TipoCampo::Numero;
    case db::FieldKind::Date:
        return TipoCampo::Data;
    case db::FieldKind::Text:
        return colunaTexto(coluna.typeOid()) ? TipoCampo::Texto : TipoCampo::Nenhum;
    }
    return TipoCampo::Nenhum;
}

QString expressaoCampo(const CampoLayout& campo, TipoCampo tipo) {
    const QString txt = literal(campo.conteudo);
    const QString col = identificador(campo.conteudo);
    const QString fmt = literal(campo.formato);
    const QString& w = campo.tamanho;
    // Quoted, so that the alias reaches the record grouping and the "UNICODE" test as written.
    QString alias = QStringLiteral("X") + campo.ordemRegistro;
    if (campo.unicode() && tipo != TipoCampo::Constante)
        alias += QStringLiteral("UNICODE");

    QString valor;  // the value before padding or trimming
    switch (tipo) {
    case TipoCampo::Constante: valor = txt; break;
    case TipoCampo::Numero: valor = QStringLiteral("TO_CHAR(%1, %2, %3)").arg(col, fmt, kNls); break;
    case TipoCampo::Data: valor = QStringLiteral("TO_CHAR(%1, %2)").arg(col, fmt); break;
    case TipoCampo::Texto: valor = col; break;
    case TipoCampo::Nenhum: return {};
    }

    QString expr;
    if (campo.eliminaEspacoVazio)
        expr = QStringLiteral("TRIM(%1)").arg(valor);
    else if (!campo.fixo)
        expr = valor;
    else if (tipo == TipoCampo::Numero)
        expr = QStringLiteral("RPAD(TRIM(%1), %2)").arg(valor, w);
    else
        expr = QStringLiteral("RPAD(%1, %2)").arg(valor, w);
    return expr + QStringLiteral(" AS ") + identificador(alias);
}

void SqlLayout::MontaCampoLayout(const CampoLayout& campo) {
    TipoCampo tipo = TipoCampo::Constante;
    if (campo.variavel())
        tipo = tipoDaColuna(m_dados.fieldByName(campo.conteudo));
    if (campo.unicode())
        m_unicode = true;
    const QString expr = expressaoCampo(campo, tipo);
    if (!expr.trimmed().isEmpty()) {
        m_expressoes << expr;
        m_deValor << (tipo != TipoCampo::Constante);
    }
}

QStringList SqlLayout::texto(const QString& sqlDados) const {
    // The data statement becomes a subquery: a closing semicolon would end it early,
    // and a closing line comment would swallow what follows on its line.
    QString dados = sqlDados;
    while (!dados.isEmpty() && (dados.back().isSpace() || dados.back() == QLatin1Char(';')))
        dados.chop(1);
    QStringList linhas;
    if (m_expressoes.isEmpty()) {
        linhas << QStringLiteral("SELECT NULL LINHA FROM (");
    } else {
        linhas << QStringLiteral("SELECT ") + m_expressoes.first();
        for (int i = 1; i < m_expressoes.size(); ++i)
            linhas << QStringLiteral(", ") + m_expressoes.at(i);
        linhas << QStringLiteral("   FROM (");
    }
    linhas << dados.split(QLatin1Char('\n'));
    // PostgreSQL wants a name for a subquery in FROM.
    linhas << QStringLiteral(") DADOS_LAYOUT");
    return linhas;
}

}  // namespace labels
