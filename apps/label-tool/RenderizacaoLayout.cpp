/*
 * Turns a layout and a label request into printer bytes, then cuts these into single labels. The
 * layout's header decides between two paths, field layouts and models, and each sets up its
 * parameters the same way and notes their values before rendering. When the layout's query finds
 * no row and the request allows it, a SELECT of constants is built from that query's columns and
 * the rendering runs once more on it. Failures while rendering end up as messages in the result,
 * and ok is set only at the very end.
 */
#include "RenderizacaoLayout.h"

#include "db/Query.h"
#include "labels/ParametrosEtiqueta.h"
#include "labels/RenderizaLayout.h"

using namespace labels;

namespace {

const QString kBase = QStringLiteral("Data_Base");

// Shared by the rendering and the sample row, so both see the same terminal and the same values
// given by the caller.
void preparaParametros(ParametrosLayout& p, const RenderizacaoLayout::Pedido& pedido) {
    p.setTerminal(pedido.terminal);
    for (auto it = pedido.valores.cbegin(); it != pedido.valores.cend(); ++it)
        p.substitui(it.key(), it.value());
}

// The query is never opened; it only serves to pick the parameter names out of the SQL. Each gives
// a line such as "id_pallet = 1", or a remark when the name is not a known parameter.
QStringList valoresUsados(ParametrosLayout& p, const QString& sql) {
    db::Query q(kBase);
    q.setSql(sql);
    QStringList out;
    for (const QString& nome : q.paramNames()) {
        const auto v = p.parametro(nome);
        out << nome + QStringLiteral(" = ") + (v ? textoValor(v->valor) : QStringLiteral("(não previsto)"));
    }
    return out;
}

// Doubles inner quotes so the text stays one SQL literal: D'Oeste becomes 'D''Oeste'. The copy is
// needed because replace() changes the string in place.
QString literal(const QString& texto) { return QLatin1Char('\'') + QString(texto).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

}  // namespace

// Opens the layout's own query just for its column names and kinds, which are there even when it
// returns no row. A numeric column PESO with the value 12.345 becomes CAST(12.345 AS numeric) AS
// "PESO".
QString RenderizacaoLayout::linhaDeAmostra(const Pedido& pedido, const QString& sql, bool modelo) {
    ParametrosLayout p(pedido.etiqueta, modelo ? TipoLayout::Modelo : TipoLayout::Campos, kBase);
    preparaParametros(p, pedido);
    db::Query q(kBase);
    q.setSql(sql);
    p.vincula(q);
    q.open();
    QStringList colunas;
    for (int c = 0; c < q.fieldCount(); ++c) {
        const db::Field f = q.field(c);
        const QString nome = f.name();
        // A column takes a value from the request only if its name is also a parameter name. The
        // others fall to the defaults in the switch.
        const auto prm = ParametrosLayout::tipoDoParametro(nome) ? p.parametro(nome) : std::nullopt;
        const QVariant v = prm ? prm->valor : QVariant();
        QString valor;
        switch (f.kind()) {
        case db::FieldKind::Number:
            valor = QStringLiteral("CAST(%1 AS numeric)").arg(v.isValid() && !v.isNull() ? QString::number(v.toDouble(), 'g', 15)
                                                                                             : QStringLiteral("1"));
            break;
        case db::FieldKind::Date: {
            // A value that is no valid date gives way to the production date.
            const QDateTime d = v.toDateTime().isValid() ? v.toDateTime() : pedido.etiqueta.dataProducao;
            valor = QStringLiteral("CAST(%1 AS timestamp(0))").arg(literal(d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
            break;
        }
        case db::FieldKind::Text:
            // Without a value the column's own name is used, which shows on the label where that
            // field lands.
            valor = QStringLiteral("CAST(%1 AS varchar)").arg(literal(v.isValid() && !v.isNull() ? textoValor(v) : nome));
            break;
        }
        // The quoted alias keeps the name's exact case, so the layout finds the column as before.
        colunas << valor + QStringLiteral(" AS \"") + QString(nome).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                       QLatin1Char('"');
    }
    return QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(" FROM dual");
}

// Searches an upper-case copy, so ^xa counts too, but cuts from the original; both have the same
// length, so positions agree. In "^xaAB^XZ" the start is 0 and the end mark 5, giving 8 bytes.
// Text between labels and a label without its end mark are left out.
QList<QByteArray> RenderizacaoLayout::cortaEtiquetas(const QByteArray& bytes) {
    QList<QByteArray> out;
    const QByteArray baixo = bytes.toUpper();
    qsizetype de = 0;
    for (;;) {
        const qsizetype ini = baixo.indexOf("^XA", de);
        if (ini < 0)
            break;
        const qsizetype fim = baixo.indexOf("^XZ", ini + 3);
        if (fim < 0)
            break;
        out << bytes.mid(ini, fim + 3 - ini);
        de = fim + 3;
    }
    return out;
}

RenderizacaoLayout::Resultado RenderizacaoLayout::renderiza(const Pedido& pedido) {
    Resultado r;
    const std::optional<CabecalhoLayout> cab = LeCabecalhoLayout(kBase, pedido.idLayout);
    if (!cab) {
        r.mensagens << mensagemLayoutInexistente(textoId(pedido.idLayout));
        return r;
    }
    r.descricao = cab->descricao;
    r.modelo = cab->modelo;
    try {
        if (!cab->modelo) {
            // Only field layouts are stopped for being inactive; a model goes on.
            if (!cab->ativo) {
                r.mensagens << mensagemLayoutInativo(cab->idTexto)
                            << mensagemErroCampos(*cab, QStringLiteral("Operation aborted"));
                return r;
            }
            ParametrosLayout p(pedido.etiqueta, TipoLayout::Campos, kBase);
            preparaParametros(p, pedido);
            // Noted before rendering, so the caller sees the values also when rendering fails.
            r.parametros = valoresUsados(p, cab->sql);
            try {
                // Works on a copy: the data query may be replaced, while cab keeps the layout's
                // own SQL for the sample row.
                CabecalhoLayout usado = *cab;
                if (!pedido.sqlDados.isEmpty())
                    usado.sql = pedido.sqlDados;
                const CamposRenderizados c = RenderizaCampos(kBase, usado, p);
                r.bytes = c.unicode ? bytesDoTexto(c.texto) : bytesDasLinhas(c.linhas);
            } catch (const LayoutSemDados&) {
                // Passed on to the outer handler, which can still try a sample row; the handler
                // below would report a field error and stop.
                throw;
            } catch (const std::exception& e) {
                r.mensagens << mensagemErroCampos(*cab, textoErroLayout(e));
                return r;
            }
        } else {
            ParametrosLayout p(pedido.etiqueta, TipoLayout::Modelo, kBase);
            preparaParametros(p, pedido);
            r.parametros = valoresUsados(p, cab->sql);
            db::Query sql(kBase);
            sql.setSql(cab->sql);
            // The model's SQL is only asked for its parameter names here, and the list made from
            // them does the rendering.
            const TParametrosEtiquetaList lista = p.lista(sql.paramNames());
            r.bytes = bytesDoTexto(TParametrosEtiquetaList::textoDoTrabalho(
                lista.RenderizaModeloZPL(pedido.idLayout, pedido.resolucao, pedido.sqlDados)));
        }
    } catch (const LayoutSemDados& e) {
        // The second condition ends the recursion: the repeated call carries a data query, so a
        // second lack of data goes to semLinha.
        if (pedido.linhaDeAmostra && pedido.sqlDados.isEmpty()) {
            Pedido outro = pedido;
            try {
                outro.sqlDados = linhaDeAmostra(pedido, cab->sql, cab->modelo);
            } catch (const std::exception& erro) {
                // Keeps both reasons, the missing row first and then why no sample could be built.
                r.mensagens << e.message() << textoErroLayout(erro);
                r.semLinha = true;
                return r;
            }
            Resultado amostra = renderiza(outro);
            amostra.deAmostra = true;
            amostra.parametros = r.parametros;
            return amostra;
        }
        r.semLinha = true;
        r.mensagens << e.message();
        return r;
    } catch (const std::exception& e) {
        r.mensagens << textoErroLayout(e);
        return r;
    }
    // Bytes without a complete ^XA to ^XZ pair leave this list empty yet can still end as ok; only
    // blank output is refused.
    r.etiquetas = cortaEtiquetas(r.bytes);
    // A label of blanks would come out of the printer as an empty label.
    if (r.bytes.trimmed().isEmpty()) {
        r.mensagens << QStringLiteral("Etiqueta em branco: o Layout (%1) não gerou nada para a impressora.").arg(cab->idTexto);
        return r;
    }
    r.ok = true;
    return r;
}
