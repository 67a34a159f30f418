/*
 * Turns a stored label layout into the text or bytes for the printer port. LeCabecalhoLayout reads
 * the layout's header; RenderizaCampos then runs the header's data statement, builds a second
 * statement from it and the layout's field rows, and runs that one to get the printed values. The
 * result is either lines, one for each record, or one running text for Unicode layouts, and
 * bytesDasLinhas or bytesDoTexto converts it for the port. The message functions word the errors
 * for the operator.
 */
#include "labels/RenderizaLayout.h"

#include "db/Query.h"
#include "db/Services.h"
#include "labels/ArquivoEtiqueta.h"
#include "labels/ImpressoraSaida.h"
#include "labels/ModeloEtiqueta.h"
#include "labels/MontaCampoLayout.h"

namespace labels {

namespace {

const QString kCR = QStringLiteral("\r");

// Blanks and control characters off both ends of a line and of what marks it.
void apara(QString& s, QVector<bool>& marca) {
    // The same range is cut from the text and from its marks, so entry i of `marca` still
    // describes character i. For two blanks, "AB", a blank and a CR, b stops at 2 and e at 4,
    // leaving "AB". A line of blanks only ends with b equal to e and becomes empty.
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= ' ')
        ++b;
    while (e > b && s.at(e - 1).unicode() <= ' ')
        --e;
    s = s.mid(b, e - b);
    marca = marca.mid(b, e - b);
}

// Columns of one record share their name up to the first "_".
QString registroDaColuna(const QString& nome) {
    const qsizetype i = nome.indexOf(QLatin1Char('_'));
    return i < 0 ? nome : nome.left(i);
}

// One text line a record of every row, in row order. A value of the data statement is
// data on the label: printer commands in it are escaped (or the label refused, with
// ErroLayout), as in templates; deValor says which columns hold such values.
QStringList linhasDosRegistros(db::Query& q, const QVector<bool>& deValor) {
    // The record of each column depends on its name alone, so it is worked out once before the
    // rows are walked.
    const int n = q.fieldCount();
    QStringList registros;
    for (int c = 0; c < n; ++c)
        registros << registroDaColuna(q.field(c).name());
    QString tudo;
    QVector<bool> marcas;
    int linhas = 0;
    // Closes a record: trims it and appends it to `tudo`. The line break goes before every line
    // but the first, with a mark of its own, because `marcas` must keep exactly one entry for each
    // character of `tudo`.
    auto fecha = [&](QString& linha, QVector<bool>& marca) {
        apara(linha, marca);
        if (linhas++ > 0) {
            tudo += QLatin1Char('\n');
            marcas << false;
        }
        tudo += linha;
        marcas += marca;
    };
    for (q.first(); !q.eof(); q.next()) {
        QString pendente;
        QVector<bool> marca;
        // Starting with the first column's record keeps the first column from closing an empty
        // line ahead of it.
        QString anterior = n > 0 ? registros.first() : QString();
        for (int c = 0; c < n; ++c) {
            const QString valor = q.field(c).asString();
            const bool deDados = deValor.value(c, false);
            // Only neighbouring columns are joined. Columns 1_1, 1_2 and 2_1 give two lines a row:
            // the first two values together, then the third.
            if (registros.at(c) != anterior) {
                fecha(pendente, marca);
                pendente = valor;
                marca = QVector<bool>(valor.size(), deDados);
                anterior = registros.at(c);
            } else {
                pendente += valor;
                marca += QVector<bool>(valor.size(), deDados);
            }
        }
        // The last record of a row has no following column to close it.
        fecha(pendente, marca);
    }
    if (linhas == 0)
        return {};
    // Protection runs once over the joined text, after trimming, and the result is cut back into
    // lines at the breaks added above.
    const ModeloPreenchido protegido = ProtegeValores(tudo, marcas);
    if (protegido.recusa)
        throw ErroLayout(*protegido.recusa);
    return protegido.texto.split(QLatin1Char('\n'));
}

// Every value of every row, as it is; "UNICODE" columns decoded from hexadecimal UTF-16LE.
QString textoUnicode(db::Query& q) {
    // Rows and columns run together here without separators or trimming, unlike in
    // linhasDosRegistros.
    QString texto;
    const int n = q.fieldCount();
    for (q.first(); !q.eof(); q.next()) {
        for (int c = 0; c < n; ++c) {
            const db::Field f = q.field(c);
            texto += f.name().contains(QLatin1String("UNICODE")) ? db::HexParaUnicode(f.asString()) : f.asString();
        }
    }
    return texto;
}

CampoLayout campoDe(const db::Query& q) {
    CampoLayout c;
    c.ordemRegistro = q.fieldByName(QStringLiteral("ORDEM_REGISTRO")).asString();
    c.tipo = q.fieldByName(QStringLiteral("TIPO")).asString();
    c.conteudo = q.fieldByName(QStringLiteral("CONTEUDO")).asString();
    c.formato = q.fieldByName(QStringLiteral("FORMATO")).asString();
    c.tamanho = q.fieldByName(QStringLiteral("TAMANHO")).asString();
    const db::Field elimina = q.fieldByName(QStringLiteral("ELIMINA_ESPACO_VAZIO"));
    // The flag counts only when it is exactly 1; null or another number leaves it off.
    c.eliminaEspacoVazio = !elimina.isNull() && elimina.asFloat() == 1;
    const db::Field fixo = q.fieldByName(QStringLiteral("FIXO"));
    c.fixo = !fixo.isNull() && fixo.asFloat() == 1;
    return c;
}

}  // namespace

// Tries the error types that carry their own QString message first; what() of the others is read
// as UTF-8.
QString textoErroLayout(const std::exception& e) {
    if (auto* l = dynamic_cast<const ErroLayout*>(&e))
        return l->message();
    if (auto* d = dynamic_cast<const db::DbError*>(&e))
        return d->message();
    if (auto* i = dynamic_cast<const ImpressoraErro*>(&e))
        return i->message();
    return QString::fromUtf8(e.what());
}

QString mensagemLayoutInexistente(const QString& idTexto) {
    return QStringLiteral("Verifique a existência do Layout Informado(") + idTexto + QStringLiteral(")!");
}

QString mensagemLayoutInativo(const QString& idTexto) {
    return QStringLiteral("O Layout Informado(") + idTexto + QStringLiteral(") encontra-se inativo! Por favor, verifique!");
}

QString mensagemErroCampos(const CabecalhoLayout& cab, const QString& erro) {
    return QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !") + kCR + cab.idLayout +
           QStringLiteral(" - ") + cab.descricao + QStringLiteral("!") + kCR + kCR + erro;
}

std::optional<CabecalhoLayout> LeCabecalhoLayout(const QString& databaseName, double id) {
    db::Query q(databaseName);
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #8214*/ L.ID_LAYOUT_EXP, L.DESCRICAO, L.PREFIXO, L.EXTENSAO, L.TIPO, L.ID_IDIOMA,"),
        QStringLiteral("       L.SQL, L.ATIVO, NVL(L.NOVO_LAYOUT, 0) NOVO_LAYOUT"),
        QStringLiteral("  FROM KALDO_VEN.LAYOUT_EXP L"),
        QStringLiteral(" WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT"),
    });
    q.paramByName(QStringLiteral("ID_LAYOUT")).setAsFloat(id);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    CabecalhoLayout cab;
    cab.id = id;
    cab.idTexto = textoId(id);
    cab.idLayout = q.fieldByName(QStringLiteral("ID_LAYOUT_EXP")).asString();
    cab.descricao = q.fieldByName(QStringLiteral("DESCRICAO")).asString();
    cab.sql = q.fieldByName(QStringLiteral("SQL")).asString();
    const db::Field ativo = q.fieldByName(QStringLiteral("ATIVO"));
    // Null counts as inactive, and any number but 0 as active.
    cab.ativo = !ativo.isNull() && ativo.asFloat() != 0;
    cab.modelo = q.fieldByName(QStringLiteral("NOVO_LAYOUT")).asFloat() == 1;
    return cab;
}

// The parameters are bound twice, since the data statement and the generated one are separate
// queries. `dados` is opened before SqlLayout receives it and stays alive until the end.
CamposRenderizados RenderizaCampos(const QString& base, const CabecalhoLayout& cab, ParametrosLayout& parametros) {
    db::Query dados(base);
    dados.setSql(cab.sql);
    parametros.vincula(dados);
    dados.open();

    db::Query campos(base);
    campos.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #8214*/ r.ordem ORDEM_REGISTRO, l.ID_LAYOUT_EXP_CAMPO, l.ID_LAYOUT_EXP_REGISTRO,"),
        QStringLiteral("       l.ORDEM, l.TIPO, l.FORMATO, l.TAMANHO, l.CONTEUDO, l.NOME, l.ELIMINA_ESPACO_VAZIO, r.FIXO"),
        QStringLiteral("  FROM KALDO_VEN.LAYOUT_EXP_CAMPO l"),
        QStringLiteral("  JOIN KALDO_VEN.LAYOUT_EXP_REGISTRO r ON r.id_layout_exp_registro = l.id_layout_exp_registro"),
        QStringLiteral(" WHERE r.id_layout_exp = :id_layout_exp"),
        QStringLiteral(" ORDER BY r.ordem, l.ordem"),
    });
    campos.paramByName(QStringLiteral("id_layout_exp")).setAsFloat(cab.idLayout.toDouble());
    campos.open();
    // Fields are handed over in record order, then field order; linhasDosRegistros relies on the
    // columns of a record standing side by side.
    SqlLayout gerado(dados);
    for (campos.first(); !campos.eof(); campos.next())
        gerado.MontaCampoLayout(campoDe(campos));

    db::Query etiqueta(base);
    etiqueta.setSql(gerado.texto(cab.sql));
    parametros.vincula(etiqueta);
    etiqueta.open();

    if (etiqueta.isEmpty())
        throw LayoutSemDados(mensagemSemDados(cab.idTexto, etiqueta));
    CamposRenderizados r;
    r.unicode = gerado.unicode();
    if (r.unicode)
        r.texto = textoUnicode(etiqueta);
    else
        r.linhas = linhasDosRegistros(etiqueta, gerado.colunasDeValor());
    // A label with nothing to print is no label: refused like one without data.
    if ((r.unicode ? r.texto : r.linhas.join(QString())).trimmed().isEmpty())
        throw LayoutSemDados(mensagemSemDados(cab.idTexto, etiqueta));
    // Only one of `texto` and `linhas` is filled, and `unicode` tells the caller which.
    return r;
}

QByteArray bytesDasLinhas(const QStringList& linhas) { return dadosArquivoPorta(ArquivoEtiqueta::conteudo(linhas)); }

QByteArray bytesDoTexto(const QString& texto) { return dadosTextoPorta(texto); }

}  // namespace labels
