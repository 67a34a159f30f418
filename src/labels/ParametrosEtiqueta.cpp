/*
 * Supplies layout statements with their parameters and turns template layouts into printer text.
 * ParametrosLayout finds a name in kTabela and takes its value from the label record, or from
 * database lookups made on first need and kept in the object. Its values reach a statement in two
 * ways: vincula binds them to a query directly, while lista collects them for the template path.
 * There RenderizaModeloZPL binds the list to the layout's statement and fills the template once
 * per row, and ImprimirModeloZPL sends the joined result and then records the use. Layout faults
 * and empty results leave as exceptions before anything is sent.
 */
#include "labels/ParametrosEtiqueta.h"

#include "labels/ModeloEtiqueta.h"

#include "db/Services.h"
#include "labels/ImpressoraSaida.h"

#include <QLoggingCategory>

namespace labels {

namespace {

Q_LOGGING_CATEGORY(lcLayout, "kaldo.layout")

using db::ParamType;

// The station's parameters of layout data statements, in their order.
struct Linha {
    const char* nome;
    ParamType tipo;
    bool soModelo;  // bound for template layouts only
};
// A row added here also needs a branch in parametro, or its value stays null. The branches compare
// with these exact spellings, and the order of the rows is the order of the list that lista
// returns.
constexpr Linha kTabela[] = {
    {"ID_LOTE_ENTRADA", ParamType::Real, false},
    {"NUMERO_CAIXA", ParamType::Text, false},
    {"ID_IDIOMA", ParamType::Real, false},
    {"MAQUINA", ParamType::Text, false},
    {"DATA_IMPRESSA", ParamType::DateTime, false},
    {"DATA_PRODUCAO", ParamType::DateTime, false},
    {"DATA", ParamType::DateTime, true},
    {"PESO", ParamType::Real, false},
    {"NUMERO_LOTE", ParamType::Real, false},
    {"DATA_VALIDADE", ParamType::DateTime, false},
    {"QUANTIDADE", ParamType::Real, false},
    {"CODIGO_PRODUTO", ParamType::Text, false},
    {"TARA_CAIXA", ParamType::Real, false},
    {"TARA_EMBALAGEM", ParamType::Real, false},
    {"PESO_BRUTO", ParamType::Real, false},
    {"PESO_LIQUIDO", ParamType::Real, false},
    {"SEQUENCIAL_PRODUTO", ParamType::Real, false},
    {"CODIGO_EMPRESA", ParamType::Real, false},
    {"EMPRESA", ParamType::Real, false},
    {"CLIENTE", ParamType::Real, false},
    {"CODIGO_FABRICA", ParamType::Text, false},
    {"PRODUTO_SIMILAR", ParamType::Text, false},
    {"SEQUENCIAL_PRODUTO_SIMILAR", ParamType::Real, false},
    {"ID_CARCACA_PESAGEM", ParamType::Real, false},
    {"CRACHA", ParamType::Text, false},
    {"DATA_ABATE", ParamType::DateTime, false},
    {"EMPRESA_CONECTADA", ParamType::Real, false},
    {"ID_PALLET", ParamType::Real, false},
    {"ID_GANCHEIRA", ParamType::Real, false},
    {"BANDA", ParamType::Integer, false},
    {"RASTREABILIDADE", ParamType::Text, true},
    {"ID_TABELA_PCP", ParamType::Real, true},
    {"ID_ITEM_TABELA_PCP", ParamType::Real, true},
};

// These overloads turn an absent value into a null QVariant; a zero that is present stays a zero.
QVariant valor(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }
QVariant valor(const QDateTime& v) { return v.isValid() ? QVariant(v) : QVariant(); }
// A date alone becomes midnight of that day, to be held as a date-time like the other dates.
QVariant valor(const std::optional<QDate>& v) { return v && v->isValid() ? QVariant(QDateTime(*v, QTime(0, 0))) : QVariant(); }
// Layout statements come from a database where an empty text is null.
QVariant valor(const QString& v) { return v.isEmpty() ? QVariant() : QVariant(v); }
// A present but empty text is null too, because it passes through the QString overload.
QVariant valor(const std::optional<QString>& v) { return v ? valor(*v) : QVariant(); }

// Blank text counts as empty, but a number 0 does not, since its text is "0".
bool vazio(const QVariant& v) { return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty(); }

const Linha* linhaDe(const QString& nome) {
    for (const Linha& l : kTabela)
        if (nome.compare(QLatin1String(l.nome), Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- helpers

QString textoId(double id) { return db::FormatNumber(id); }

QString textoValor(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return db::FormatNumber(v.toDouble());
    case QMetaType::QDate:
        return db::FormatDate(v.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at midnight is shown as a date alone, so a true midnight cannot be told from
        // a plain date.
        if (dt.time() == QTime(0, 0))
            return db::FormatDate(dt.date());
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default:
        return v.toString();
    }
}

// Reads the values back from the query, so it shows what was really bound; call it after binding.
QString mensagemSemDados(const QString& idLayout, db::Query& q) {
    QString msg = QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (") + idLayout +
                  QStringLiteral(") ! Parametros: ");
    const QStringList nomes = q.paramNames();
    for (const QString& nome : nomes)
        msg += nome + QStringLiteral(" = ") + textoValor(q.paramByName(nome).value()) + QLatin1Char('\r');
    msg += QStringLiteral("Total parametros: ") + QString::number(nomes.size());
    return msg;
}

// ---------------------------------------------------------------- the station's parameters

ParametrosLayout::ParametrosLayout(const TEtiqueta& etiqueta, TipoLayout tipo, QString databaseName)
    : m_e(etiqueta), m_tipo(tipo), m_db(std::move(databaseName)) {}

// The company is worked out once per object and kept even when it is null. A label with a
// production line takes the line's company, one without takes the label's own.
QVariant ParametrosLayout::empresa() {
    if (!m_empresa) {
        QVariant v;
        if (m_e.idLinhaProducao != 0) {
            // The line's company, read once per session and line.
            db::Database& base = db::Database::byName(m_db);
            // Seventeen significant digits tell any two doubles apart, so different lines never
            // share a key.
            const QString chave = QStringLiteral("empresa_linha/%1").arg(m_e.idLinhaProducao, 0, 'g', 17);
            const QVariant lida = base.sessionValue(chave);
            if (lida.isValid()) {
                v = lida.toList().value(0);
            } else {
                v = db::BuscaValor(QStringLiteral("KALDO_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
                                   QStringLiteral("ID_LINHA_PRODUCAO"), m_e.idLinhaProducao, {}, m_db);
                // The value is wrapped in a list so that a line without a company is remembered as
                // well: the list is valid even when the value in it is null, and the lookup is not
                // repeated. It is stored before the fallback below, which belongs to this label
                // alone.
                base.setSessionValue(chave, QVariantList{v});
            }
            // Only field layouts fall back to the label's company; a template layout binds null
            // when the line has none.
            if (vazio(v) && m_tipo == TipoLayout::Campos)
                v = valor(m_e.codigoEmpresa);
        } else {
            v = valor(m_e.codigoEmpresa);
        }
        m_empresa = v;
    }
    return *m_empresa;
}

// Gives the type in the table whatever the layout kind; the switch of DATA_VALIDADE to a date is
// made in parametro.
std::optional<db::ParamType> ParametrosLayout::tipoDoParametro(const QString& nome) {
    if (const Linha* l = linhaDe(nome))
        return l->tipo;
    return std::nullopt;
}

std::optional<TParametrosEtiqueta> ParametrosLayout::parametro(const QString& nome) {
    const Linha* l = linhaDe(nome);
    // No result means that the name does not exist for this kind of layout. A known parameter
    // without a value is returned all the same, with a null value.
    if (!l || (l->soModelo && m_tipo != TipoLayout::Modelo))
        return std::nullopt;
    const TEtiqueta& e = m_e;
    // From here on the table's spelling is used, so the exact comparisons below work however the
    // statement wrote the name.
    const QString n = QLatin1String(l->nome);
    TParametrosEtiqueta p{n, {}, l->tipo};
    if (n == QLatin1String("ID_LOTE_ENTRADA")) p.valor = valor(e.idLoteEntrada);
    else if (n == QLatin1String("NUMERO_CAIXA")) p.valor = valor(e.numeroCaixa);
    else if (n == QLatin1String("ID_IDIOMA")) p.valor = valor(e.idIdioma);
    else if (n == QLatin1String("MAQUINA")) {
        // The station is searched once, in upper case on both sides, and a failed search is kept
        // as null. A name in m_terminal takes the place of this computer's own.
        if (!m_maquina) {
            const QString terminal = m_terminal.isEmpty() ? db::ObtemNomeTerminal() : m_terminal;
            const QVariant id = db::BuscaValor(QStringLiteral("KALDO_PCP.PARAMETRO_BALANCA"), QStringLiteral("ID_PARAMETRO_BALANCA"),
                                               QStringLiteral("upper(ESTACAO)"), terminal.toUpper(), {}, m_db);
            m_maquina = vazio(id) ? QVariant() : QVariant(textoValor(id));
        }
        p.valor = *m_maquina;
    }
    else if (n == QLatin1String("DATA_IMPRESSA")) p.valor = valor(e.dataImpressa);
    else if (n == QLatin1String("DATA_PRODUCAO") || n == QLatin1String("DATA")) p.valor = valor(e.dataProducao);
    else if (n == QLatin1String("PESO") || n == QLatin1String("PESO_LIQUIDO")) p.valor = e.pesoLiquido;
    else if (n == QLatin1String("NUMERO_LOTE")) p.valor = e.numeroLote;
    else if (n == QLatin1String("DATA_VALIDADE")) {
        if (m_tipo == TipoLayout::Campos) {
            // The type changes together with the value: field layouts bind a plain date, template
            // layouts the full date-time.
            p.tipoDados = ParamType::Date;
            p.valor = e.dataValidade.isValid() ? QVariant(e.dataValidade.date()) : QVariant();
        } else {
            p.valor = valor(e.dataValidade);
        }
    }
    else if (n == QLatin1String("QUANTIDADE")) p.valor = double(e.qtdPC);
    else if (n == QLatin1String("CODIGO_PRODUTO")) p.valor = valor(e.codigoProduto);
    else if (n == QLatin1String("TARA_CAIXA")) p.valor = e.taraCaixa;
    else if (n == QLatin1String("TARA_EMBALAGEM")) p.valor = e.taraEmbalagem;
    else if (n == QLatin1String("PESO_BRUTO")) p.valor = e.pesoBruto;
    else if (n == QLatin1String("SEQUENCIAL_PRODUTO")) p.valor = e.sequencialProduto;
    else if (n == QLatin1String("CODIGO_EMPRESA") || n == QLatin1String("EMPRESA")) p.valor = empresa();
    else if (n == QLatin1String("CLIENTE")) p.valor = e.codigoCliente;
    else if (n == QLatin1String("CODIGO_FABRICA")) p.valor = valor(e.codigoFabricaCodBar);
    else if (n == QLatin1String("PRODUTO_SIMILAR")) p.valor = valor(e.codigoProdutoSimilar);
    else if (n == QLatin1String("SEQUENCIAL_PRODUTO_SIMILAR")) p.valor = valor(e.sequencialProdutoSimilar);
    else if (n == QLatin1String("ID_CARCACA_PESAGEM")) p.valor = valor(e.idCarcacaPesagem);
    else if (n == QLatin1String("CRACHA")) p.valor = valor(e.cracha);
    else if (n == QLatin1String("DATA_ABATE")) p.valor = valor(e.dataAbate);
    else if (n == QLatin1String("EMPRESA_CONECTADA")) {
        if (!m_empresaConectada)
            m_empresaConectada = QVariant(double(db::EmpresaAtual()));
        p.valor = *m_empresaConectada;
    }
    else if (n == QLatin1String("ID_PALLET")) p.valor = valor(e.idPallet);
    else if (n == QLatin1String("ID_GANCHEIRA")) p.valor = valor(e.idGancheira);
    else if (n == QLatin1String("BANDA")) p.valor = qint64(e.banda);
    else if (n == QLatin1String("RASTREABILIDADE")) p.valor = valor(e.rastreabilidade);
    else if (n == QLatin1String("ID_TABELA_PCP")) p.valor = valor(e.idTabelaPcp);
    else if (n == QLatin1String("ID_ITEM_TABELA_PCP")) p.valor = valor(e.idItemTabelaPcp);
    // A substitute replaces the value last, so it wins over the label's data, while the type stays
    // as set above. The lookups for the replaced value have run by then.
    if (auto s = m_substitutos.constFind(n); s != m_substitutos.constEnd())
        p.valor = *s;
    return p;
}

void ParametrosLayout::vincula(db::Query& q) {
    for (const QString& nome : q.paramNames()) {
        // A name that parametro does not know is left unbound without an error, unlike in
        // RenderizaModeloZPL, which refuses it.
        if (auto p = parametro(nome))
            q.paramByName(nome).setType(p->tipoDados).setValue(p->valor);
    }
}

TParametrosEtiquetaList ParametrosLayout::lista(const QStringList& nomesNoSql) {
    TParametrosEtiquetaList lista;
    // Walking the table rather than the names gives each parameter once, even if the statement
    // repeats it. Only the names asked for reach parametro, so a statement without MAQUINA or a
    // company parameter costs no lookup for them.
    for (const Linha& l : kTabela) {
        if (!nomesNoSql.contains(QLatin1String(l.nome), Qt::CaseInsensitive))
            continue;
        if (auto p = parametro(QLatin1String(l.nome)))
            lista.Add(std::move(*p));
    }
    return lista;
}

// ---------------------------------------------------------------- template layouts

const TParametrosEtiqueta* TParametrosEtiquetaList::GetParam(const QString& ParamName) const {
    // The pointer returned leads into m_itens, so it holds only while the list is unchanged; it is
    // null for a name not in the list.
    for (const TParametrosEtiqueta& p : m_itens)
        if (p.nome.compare(ParamName, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

QString TParametrosEtiquetaList::resolucaoTerminal() {
    // A station without a row counts as "1", the 203 dpi template. A row replaces this with
    // whatever it holds, and RenderizaModeloZPL refuses anything but "1", "2" or "3".
    QString resolucao = QStringLiteral("1");
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral(" select B.RESOLUCAO_IMPRESSORA_ZEBRA "),
        QStringLiteral("   from kaldo_pcp.parametro_balanca b "),
        QStringLiteral("  where b.codigo_empresa = :codigo_empresa "),
        QStringLiteral("    and b.estacao = :estacao "),
    });
    q.paramByName(QStringLiteral("codigo_empresa")).setAsInteger(db::EmpresaAtual());
    q.paramByName(QStringLiteral("estacao")).setAsString(db::ObtemNomeTerminal());
    q.open();
    if (!q.isEmpty())
        resolucao = q.field(0).asString();
    return resolucao;
}

bool TParametrosEtiquetaList::ImprimirModeloZPL(const QString& porta, double idLayout) const {
    // All labels are rendered before the printer is touched, so an exception here leaves nothing
    // sent and no use recorded.
    const QStringList etiquetas = RenderizaModeloZPL(idLayout, resolucaoTerminal());
    EnviaTextoImpressora(textoDoTrabalho(etiquetas), porta);
    // The use is recorded once per label, not once per job: three rows count as three.
    for (qsizetype i = 0; i < etiquetas.size(); ++i)
        registraUsoLayout(QStringLiteral("Data_Base"), idLayout);
    return true;
}

QString TParametrosEtiquetaList::textoDoTrabalho(const QStringList& etiquetas) {
    return etiquetas.join(QStringLiteral("\r\n"));
}

QStringList TParametrosEtiquetaList::RenderizaModeloZPL(double idLayout, const QString& resolucao,
                                                       const QString& sqlDados) const {
    const QString id = textoId(idLayout);

    db::Query l;
    // A layout whose NOVO_LAYOUT is not 1 is reported as not found, just like a missing id.
    l.setSql(QStringList{
        QStringLiteral("SELECT L.SQL, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, L.LAYOUT_ETIQUETA_600dpi "),
        QStringLiteral("  FROM KALDO_VEN.LAYOUT_EXP L "),
        QStringLiteral(" WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT_EXP "),
        QStringLiteral("   AND L.NOVO_LAYOUT = 1 "),
    });
    l.paramByName(QStringLiteral("ID_LAYOUT_EXP")).setAsFloat(idLayout);
    l.open();
    if (l.isEmpty())
        throw ErroLayout(QStringLiteral("Layout Etiqueta (") + id + QStringLiteral(") não localizado. Por favor verifique."));
    // A statement passed in replaces the stored one, but the layout row must still exist, as the
    // template comes from it.
    const QString sql = sqlDados.isEmpty() ? l.fieldByName(QStringLiteral("SQL")).asString() : sqlDados;
    if (sql.trimmed().isEmpty())
        throw ErroLayout(QStringLiteral("O campo Comando SQL do Layout Etiqueta (") + id +
                         QStringLiteral(") está vazio. Por favor verifique."));

    QString coluna, dpi;
    if (resolucao == QLatin1String("1")) {
        coluna = QStringLiteral("LAYOUT_ETIQUETA");
        dpi = QStringLiteral("203");
    } else if (resolucao == QLatin1String("2")) {
        coluna = QStringLiteral("LAYOUT_ETIQUETA_300dpi");
        dpi = QStringLiteral("300");
    } else if (resolucao == QLatin1String("3")) {
        coluna = QStringLiteral("LAYOUT_ETIQUETA_600dpi");
        dpi = QStringLiteral("600");
    } else {
        // An unknown resolution would otherwise print nothing and pass for a printed label.
        throw ErroLayout(QStringLiteral("Resolução da impressora Zebra (") + resolucao +
                         QStringLiteral(") inválida para o Layout Etiqueta (") + id +
                         QStringLiteral("). Por favor verifique."));
    }
    const QString modelo = l.fieldByName(coluna).asString();
    if (modelo.trimmed().isEmpty())
        throw ErroLayout(QStringLiteral("O campo Código ZPL ") + dpi + QStringLiteral(" dpi do Layout Etiqueta (") + id +
                         QStringLiteral(") está vazio. Por favor verifique."));

    db::Query d;
    d.setSql(sql);
    const QStringList nomes = d.paramNames();
    // All names are checked before any is bound. A name that lista left out, because the table
    // lacks it or keeps it for template layouts, ends up here as an error instead of running as an
    // unbound parameter.
    for (const QString& nome : nomes) {
        if (!GetParam(nome))
            throw ErroLayout(QStringLiteral("Parâmetro (") + nome + QStringLiteral(") informado no SQL do Layout de Etiqueta (") +
                             id + QStringLiteral(") não previsto na Rotina de Impressão"));
    }
    for (const QString& nome : nomes) {
        const TParametrosEtiqueta* p = GetParam(nome);
        db::Param& prm = d.paramByName(nome);
        prm.setType(p->tipoDados).setValue(p->valor);
        try {
            // The result is dropped: the call is made for the exception it throws when the value
            // does not fit its type, so that the message can name the parameter before the
            // statement is opened.
            prm.wireText();
        } catch (const std::exception&) {
            throw ErroLayout(QStringLiteral("Atenção Problemas no parâmetro ") + nome + QStringLiteral(" com valor ") +
                             textoValor(p->valor) + QStringLiteral(" e tipo de dados ") +
                             QString::number(int(p->tipoDados)));
        }
    }

    d.open();
    // A box whose statement finds nothing has no label: the same as for a field layout.
    if (d.isEmpty())
        throw LayoutSemDados(mensagemSemDados(id, d));
    // Every row is rendered before anything is sent: the labels of a box go out as
    // one job, so a printer that refuses one of them has printed none.
    const int colunas = d.fieldCount();
    QStringList etiquetas;
    for (d.first(); !d.eof(); d.next()) {
        QList<ColunaModelo> valores;
        for (int c = 0; c < colunas; ++c) {
            const db::Field f = d.field(c);
            valores.append({f.name(), f.asString()});
        }
        const ModeloPreenchido preenchido = PreencheModelo(modelo, valores, db::HexParaUnicode);
        // One refused row discards the labels already rendered, so a box is never printed in part
        // because of a value.
        if (preenchido.recusa)
            throw ErroLayout(*preenchido.recusa + QStringLiteral(" Layout Etiqueta (") + id + QStringLiteral(")."));
        etiquetas << preenchido.texto;
    }
    // Labels that print nothing are no labels.
    if (textoDoTrabalho(etiquetas).trimmed().isEmpty())
        throw LayoutSemDados(mensagemSemDados(id, d));
    // At least one label holds text here; blank ones among them stay in the list and count as
    // uses.
    return etiquetas;
}

void registraUsoLayout(const QString& databaseName, double idLayout) {
    // ImprimirModeloZPL calls this after the text has gone to the printer, so a failure is logged
    // and not passed on; otherwise a printed label would look like a failed one.
    try {
        db::RegistraUsoLayout(databaseName, idLayout);
    } catch (const std::exception& e) {
        qCWarning(lcLayout, "layout %s: usage date not recorded: %s", qPrintable(textoId(idLayout)), e.what());
    }
}

}  // namespace labels
