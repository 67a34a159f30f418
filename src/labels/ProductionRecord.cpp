#include "labels/ProductionRecord.h"

#include "db/Query.h"
#include "db/Services.h"
#include "db/Transaction.h"
#include "labels/BoxNumber.h"
#include "labels/LimitesCaixa.h"

#include <cmath>
#include <stdexcept>

namespace labels {

using db::Param;
using db::Query;

namespace {

void real(Query& q, const QString& name, double v) { q.paramByName(name).setAsFloat(v); }

void real(Query& q, const QString& name, const std::optional<double>& v) {
    Param& p = q.paramByName(name);
    p.setType(db::ParamType::Real);
    if (v)
        p.setAsFloat(*v);
    else
        p.clear();
}

// A real that the row keeps empty when it is 0.
void realOrNull(Query& q, const QString& name, double v) {
    real(q, name, v != 0 ? std::optional<double>(v) : std::nullopt);
}

void text(Query& q, const QString& name, const QString& v) { q.paramByName(name).setAsString(v); }

void text(Query& q, const QString& name, const std::optional<QString>& v) {
    Param& p = q.paramByName(name);
    p.setType(db::ParamType::Text);
    if (v)
        p.setAsString(*v);
    else
        p.clear();
}

void integer(Query& q, const QString& name, qint64 v) { q.paramByName(name).setAsInteger(v); }

void dateTime(Query& q, const QString& name, const QDateTime& v) {
    Param& p = q.paramByName(name);
    p.setType(db::ParamType::DateTime);
    if (v.isValid())
        p.setAsDateTime(v);
    else
        p.clear();
}

void date(Query& q, const QString& name, const std::optional<QDate>& v) {
    Param& p = q.paramByName(name);
    p.setType(db::ParamType::Date);
    if (v && v->isValid())
        p.setAsDate(*v);
    else
        p.clear();
}

// Session value: the record id drawn with the last box number, not yet used.
const char* const kProximoLoteEntrada = "proximo_id_lote_entrada";

}  // namespace

QString textoErro(const std::exception& e) {
    if (auto* d = dynamic_cast<const db::DbError*>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

QString stringPlc(const TEtiqueta& e) {
    const qint64 pecas = std::llround(e.PreEtiquetaQtdePecas);
    const QString gramas = QString::number(e.pesoLiquido * 1000, 'g', 15);
    return e.PreEtiquetasLeitura + QLatin1Char('%') + formatPicture(pecas, QStringLiteral("00")) + QLatin1Char('%') +
           gramas + QLatin1Char('g');
}

QString ProductionRecord::GeraNumeroCaixa(TEtiqueta& e) const {
    // The line's plant code and its company's numbering picture are read once per
    // session and line: the next box of the shift reuses them.
    db::Database& base = db::Database::byName(m_db);
    const QString chave = QStringLiteral("numeracao/%1").arg(e.idLinhaProducao, 0, 'g', 17);
    QVariantList lida = base.sessionValue(chave).toList();
    if (lida.size() != 3) {
        QVariant fabrica;
        try {
            Query q(m_db);
            q.addLine(QStringLiteral("SELECT /*PRG #8214*/ lp.codigo_fabrica "));
            q.addLine(QStringLiteral("  FROM kaldo_pcp.linha_producao lp "));
            q.addLine(QStringLiteral(" WHERE lp.id_linha_producao = :id_linha_producao "));
            real(q, QStringLiteral("id_linha_producao"), e.idLinhaProducao);
            q.open();
            fabrica = q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("codigo_fabrica")).asString();
        } catch (const std::exception&) {
            // The plant code the request came with stays.
        }

        const QVariant empresa =
            db::BuscaValor(QStringLiteral("KALDO_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
                           QStringLiteral("ID_LINHA_PRODUCAO"), e.idLinhaProducao, {}, m_db);
        Query p(m_db);
        p.addLine(QStringLiteral("SELECT /*PRG #8214*/ p.*, e.sif, p.imprime_empresa "));
        p.addLine(QStringLiteral("  FROM kaldo_pcp.parametro_numero_etiqueta p, kaldo_fis.empresa e "));
        p.addLine(QStringLiteral(" WHERE e.codigo_empresa = p.codigo_empresa "));
        p.addLine(QStringLiteral("   AND p.codigo_empresa = :codigo_empresa "));
        real(p, QStringLiteral("codigo_empresa"), empresa.isNull() ? std::nullopt : std::optional<double>(empresa.toDouble()));
        p.open();
        QString formato;
        bool imprimeEmpresa = false;
        if (!p.isEmpty()) {
            formato = p.fieldByName(QStringLiteral("formato_numero_caixa")).asString();
            imprimeEmpresa = !p.fieldByName(QStringLiteral("imprime_empresa")).isNull() &&
                             p.fieldByName(QStringLiteral("imprime_empresa")).asFloat() == 1;
        }
        lida = QVariantList{fabrica, formato, imprimeEmpresa};
        // A plant code that could not be read is tried again on the next box.
        if (!fabrica.isNull())
            base.setSessionValue(chave, lida);
    }
    if (!lida[0].isNull())
        e.codigoFabricaCodBar = lida[0].toString();
    // The box's number and the id of its record in one statement; the id waits in the
    // session for the record (a box that is not recorded leaves a gap, as any nextval).
    double n = 0;
    try {
        Query s(m_db);
        s.addLine(QStringLiteral("SELECT /*PRG #8214*/ nextval('kaldo_pcp.sq_numero_caixa') numero, "));
        s.addLine(QStringLiteral("       nextval('kaldo_pcp.sq_lote_entrada') id_lote_entrada FROM dual "));
        s.open();
        n = s.fieldByName(QStringLiteral("numero")).asFloat();
        base.setSessionValue(QString::fromLatin1(kProximoLoteEntrada), s.fieldByName(QStringLiteral("id_lote_entrada")).asFloat());
    } catch (const db::ConnectionLost&) {
        throw;
    } catch (const std::exception&) {
        n = db::ProximoValorSequencia(QStringLiteral("KALDO_PCP.SQ_NUMERO_CAIXA"), m_db);
    }
    return montaNumeroCaixa(qint64(n), lida[1].toString(), lida[2].toBool(), e.codigoFabricaCodBar, 8);
}

ProductionRecord::Gravacao ProductionRecord::GravaLoteEntrada(TEtiqueta& e,
                                                              const std::optional<std::vector<double>>& internas,
                                                              Gravacao* aoConfirmar) const {
    return GravaLoteEntrada(e, internas, aoConfirmar, Seguimento{});
}

ProductionRecord::Gravacao ProductionRecord::GravaLoteEntrada(TEtiqueta& e,
                                                              const std::optional<std::vector<double>>& internas,
                                                              Gravacao* aoConfirmar,
                                                              const Seguimento& seguimento) const {
    db::Database& base = db::Database::byName(m_db);
    const QVariant reservado = base.takeSessionValue(QString::fromLatin1(kProximoLoteEntrada));
    if (reservado.isValid()) {
        e.idLoteEntradaGerado = reservado.toDouble();
    } else {
        e.idLoteEntradaGerado = db::ProximoValorSequencia(QStringLiteral("kaldo_pcp.sq_lote_entrada"), m_db);
    }
    Gravacao gravacao;

    Query q(m_db);
    q.addLine(QStringLiteral(" INSERT INTO /*PRG #8214*/ kaldo_pcp.lote_entrada "));
    q.addLine(QStringLiteral("  ( id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, "));
    q.addLine(QStringLiteral("    tipo_movimento, especie_movimento, id_parametro_lote, data_validade, quantidade, "));
    q.addLine(QStringLiteral("    tipo_embalagem, tara_total, reimpressao, producao, reprocessamento, "));
    q.addLine(QStringLiteral("    tara_embalagem, tara_caixa, id_tabela_pcp, id_idioma, id_item_tabela_pcp, "));
    q.addLine(QStringLiteral("    data_impressa, data_abate, id_lote_anterior, data_congelamento, sexo, "));
    q.addLine(QStringLiteral("    codigo_sif, id_local_producao, id_linha_producao, id_ordem_venda, sequencial_pedido, "));
    q.addLine(QStringLiteral("    id_pallet, nome_terminal, peso_padrao_real, ID_PROCESSO, AGRUPARPROCESSO, "));
    q.addLine(QStringLiteral("    UTILIZA_PROCESSO_PRODUCAO, QTDE_VARA, ID_RECIPIENTE_INDUSTRIAL, TARA_TOTAL_VARA, "));
    q.addLine(QStringLiteral("    PESO_RECIPIENTE, ID_RECEPCAO_ORIGEM, ID_RASTREIO_ORIGEM ) "));
    q.addLine(QStringLiteral(" VALUES "));
    q.addLine(QStringLiteral("  ( :id_lote_entrada, :numero_caixa, trunc(:data_producao), :sequencial_produto, :peso, "));
    q.addLine(QStringLiteral("    :tipo_movimento, :especie_movimento, :id_parametro_lote, trunc(:data_validade), :quantidade, "));
    q.addLine(QStringLiteral("    :tipo_embalagem, :tara_total, :reimpressao, :producao, :reprocessamento, "));
    q.addLine(QStringLiteral("    :tara_embalagem, :tara_caixa, :id_tabela_pcp, :id_idioma, :id_item_tabela_pcp, "));
    q.addLine(QStringLiteral("    trunc(:data_impressa), :data_abate, :id_lote_anterior, :data_congelamento, :sexo, "));
    q.addLine(QStringLiteral("    :codigo_sif, :id_local_producao, :id_linha_producao, :id_ordem_venda, :sequencial_pedido, "));
    q.addLine(QStringLiteral("    :id_pallet, :nome_terminal, :peso_padrao_real, :ID_PROCESSO, :AGRUPARPROCESSO, "));
    q.addLine(QStringLiteral("    :UTILIZA_PROCESSO_PRODUCAO, :QTDE_VARA, :ID_RECIPIENTE_INDUSTRIAL, :TARA_TOTAL_VARA, "));
    q.addLine(QStringLiteral("    :PESO_RECIPIENTE, :ID_RECEPCAO_ORIGEM, :ID_RASTREIO_ORIGEM ) "));
    real(q, QStringLiteral("id_lote_entrada"), e.idLoteEntradaGerado);
    text(q, QStringLiteral("numero_caixa"), e.numeroCaixa);
    dateTime(q, QStringLiteral("data_producao"), e.dataProducao);
    real(q, QStringLiteral("sequencial_produto"), e.sequencialProduto);
    real(q, QStringLiteral("peso"), e.pesoLiquido);
    real(q, QStringLiteral("tipo_movimento"), e.tipoMovimento);
    text(q, QStringLiteral("especie_movimento"), e.especieMovimento);
    real(q, QStringLiteral("id_parametro_lote"), e.idParametroLote);
    dateTime(q, QStringLiteral("data_validade"), e.dataValidade);
    integer(q, QStringLiteral("quantidade"), e.qtdPC);
    real(q, QStringLiteral("tipo_embalagem"), e.tipoEmbalagem.value_or(0));
    real(q, QStringLiteral("tara_total"), e.tara);
    integer(q, QStringLiteral("reimpressao"), e.reimpressao);
    integer(q, QStringLiteral("producao"), e.producao);
    integer(q, QStringLiteral("reprocessamento"), e.reprocessamento);
    real(q, QStringLiteral("tara_embalagem"), e.taraEmbalagem);
    real(q, QStringLiteral("tara_caixa"), e.taraCaixa);
    real(q, QStringLiteral("id_tabela_pcp"), e.idTabelaPcp);
    real(q, QStringLiteral("id_idioma"), e.idIdioma);
    real(q, QStringLiteral("id_item_tabela_pcp"), e.idItemTabelaPcp);
    dateTime(q, QStringLiteral("data_impressa"), e.dataImpressa);
    date(q, QStringLiteral("data_abate"), e.dataAbate);
    real(q, QStringLiteral("id_lote_anterior"), e.idLoteAnteriorRep);
    date(q, QStringLiteral("data_congelamento"), e.dataCongelamento);
    text(q, QStringLiteral("sexo"), e.sexo);
    text(q, QStringLiteral("codigo_sif"), e.codigoSif);
    real(q, QStringLiteral("id_local_producao"),
         e.idLocalProducao ? std::optional<double>(*e.idLocalProducao) : std::nullopt);
    real(q, QStringLiteral("id_linha_producao"), e.idLinhaProducao);
    real(q, QStringLiteral("id_ordem_venda"), e.idOrdemVenda);
    real(q, QStringLiteral("sequencial_pedido"), e.sequencialPedido);
    text(q, QStringLiteral("nome_terminal"), e.nomeTerminal);
    realOrNull(q, QStringLiteral("peso_padrao_real"), e.pesoPadraoReal);
    realOrNull(q, QStringLiteral("ID_PROCESSO"), e.idProcesso);
    text(q, QStringLiteral("AGRUPARPROCESSO"), e.agruparProcesso);
    integer(q, QStringLiteral("UTILIZA_PROCESSO_PRODUCAO"), e.utilizaProcessoProducao ? 1 : 0);
    real(q, QStringLiteral("QTDE_VARA"), e.qtdeVara);
    realOrNull(q, QStringLiteral("ID_RECIPIENTE_INDUSTRIAL"), e.idRecipienteIndustrial);
    real(q, QStringLiteral("TARA_TOTAL_VARA"), e.taraTotalVara);
    real(q, QStringLiteral("PESO_RECIPIENTE"), e.pesoRecipiente);
    realOrNull(q, QStringLiteral("ID_RECEPCAO_ORIGEM"), e.idRecepcaoOrigem.value_or(0));
    realOrNull(q, QStringLiteral("ID_RASTREIO_ORIGEM"), e.idRastreioOrigem.value_or(0));

    db::Transaction t(q.database());
    // The item first, then the pallet: every recording takes the locks in this order.
    const LimitesCaixa limites(m_db);
    const bool verificaItem = e.validaTesteira && e.OrdemProducaoGenerica && e.idItemTabelaPcp;
    const bool fechaItem = verificaItem && limites.ItemNoRegistro(e);
    if (e.idPallet)
        gravacao.mudouPallet = limites.PalletNoRegistro(e);
    real(q, QStringLiteral("id_pallet"), e.idPallet);
    q.execSql();
    if (fechaItem) {
        limites.FechaItem(e);
        gravacao.fechouItem = true;
    }

    // Internal labels read into the box belong to it from now on.
    if (internas) {
        for (double id : *internas) {
            Query u(m_db);
            u.addLine(QStringLiteral(" UPDATE /*PRG #8214*/ KALDO_PCP.ETIQUETA_INTERNA "));
            u.addLine(QStringLiteral("    SET ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA "));
            u.addLine(QStringLiteral("  WHERE ID_ETIQUETA_INTERNA = :ID_ETIQUETA_INTERNA "));
            real(u, QStringLiteral("ID_LOTE_ENTRADA"), e.idLoteEntradaGerado);
            real(u, QStringLiteral("ID_ETIQUETA_INTERNA"), id);
            u.execSql();
        }
    }

    if (e.geraProducaoAutomatica) {
        Query s(m_db);
        s.addLine(QStringLiteral(" select /*PRG #8214*/ nextval('kaldo_pcp.sq_producao_automatica') id_producao_automatica from dual"));
        s.open();
        const double id = s.fieldByName(QStringLiteral("id_producao_automatica")).asFloat();
        Query a(m_db);
        a.addLine(QStringLiteral(" INSERT INTO /*PRG #8214*/ KALDO_PCP.PRODUCAO_AUTOMATICA "));
        a.addLine(QStringLiteral("  ( id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada, "));
        a.addLine(QStringLiteral("    data_producao, data_criacao, usuario_criacao, string_plc, mensagem_erro, "));
        a.addLine(QStringLiteral("    id_tabela_pcp, origem_automatica ) "));
        a.addLine(QStringLiteral(" VALUES "));
        a.addLine(QStringLiteral("  ( :id_producao_automatica, :id_linha_producao, :id_pre_etiqueta, :id_lote_entrada, "));
        a.addLine(QStringLiteral("    :data_producao, sysdate(), user, :string_plc, :mensagem_erro, "));
        a.addLine(QStringLiteral("    :id_tabela_pcp, 0 ) "));
        real(a, QStringLiteral("id_producao_automatica"), id);
        real(a, QStringLiteral("id_linha_producao"), e.idLinhaProducao);
        real(a, QStringLiteral("id_pre_etiqueta"), e.PreEtiquetaID);
        real(a, QStringLiteral("id_lote_entrada"), e.idLoteEntradaGerado);
        Param& dp = a.paramByName(QStringLiteral("data_producao"));
        dp.setType(db::ParamType::Date);
        if (e.dataProducao.isValid())
            dp.setAsDate(e.dataProducao.date());
        else
            dp.clear();
        text(a, QStringLiteral("string_plc"), stringPlc(e));
        text(a, QStringLiteral("mensagem_erro"), QStringLiteral("Gerado Lote Entrada (Saída de Produção)"));
        real(a, QStringLiteral("id_tabela_pcp"), e.idTabelaPcp);
        a.execSql();
    }
    // The box's links and its shelf position ride on the same commit; a step that
    // fails takes the whole box back with it (the transaction ends unkept).
    auto etapa = [](FalhaSeguimento::Etapa qual, const auto& passo) {
        try {
            passo();
        } catch (const std::exception& erro) {
            throw FalhaSeguimento(qual, textoErro(erro));
        }
    };
    if (seguimento.lotesAbate && e.listaLoteAbate)
        etapa(FalhaSeguimento::Etapa::LotesAbate, [&] { GravaLotesAbate(e); });
    if (seguimento.prateleira)
        etapa(FalhaSeguimento::Etapa::Prateleira, [&] { ReservaPrateleira(e); });
    if (aoConfirmar)
        *aoConfirmar = gravacao;
    t.commit();
    return gravacao;
}

void ProductionRecord::GravaLotesAbate(TEtiqueta& e) const {
    // Every recorded box of the request came from these lots: the boxes of a
    // multiple-label run are the one weighing's, so each keeps its traceability (a list
    // taken by the first box alone would leave the others without their lots).
    const std::vector<TLoteAbate> lotes = e.listaLoteAbate ? *e.listaLoteAbate : std::vector<TLoteAbate>();
    if (lotes.empty())
        return;

    // One statement for the whole list: a lot already linked to the box gains the
    // pieces, a new one gets its row; a lot named twice counts once with both.
    auto lista = [&](auto campo) {
        QStringList out;
        for (const TLoteAbate& lote : lotes) {
            const std::optional<double> v = campo(lote);
            out << (v ? QString::number(*v, 'g', 17) : QString());
        }
        return out.join(QLatin1Char(','));
    };
    Query i(m_db);
    i.addLine(QStringLiteral(" INSERT INTO /*PRG #8214*/ KALDO_PCP.LOTE_ENTRADA_LOTE_ABATE AS t "));
    i.addLine(QStringLiteral("  ( QUANTIDADE_PECA, ID_LOTE_ENTRADA_LOTE_ABATE, ID_LOTE_ENTRADA, ID_LOTE_ABATE ) "));
    i.addLine(QStringLiteral(" SELECT sum(x.pecas), nextval('kaldo_pcp.sq_lote_entrada_lote_abate'), :ID_LOTE_ENTRADA, x.lote "));
    i.addLine(QStringLiteral("   FROM unnest(CAST(string_to_array(:LOTES, ',', '') AS numeric[]), "));
    i.addLine(QStringLiteral("               CAST(string_to_array(:PECAS, ',', '') AS numeric[])) WITH ORDINALITY AS x(lote, pecas, n) "));
    i.addLine(QStringLiteral("  GROUP BY x.lote, CASE WHEN x.lote IS NULL THEN x.n END "));
    i.addLine(QStringLiteral("  ORDER BY min(x.n) "));
    i.addLine(QStringLiteral(" ON CONFLICT (ID_LOTE_ENTRADA, ID_LOTE_ABATE) DO UPDATE "));
    i.addLine(QStringLiteral("    SET QUANTIDADE_PECA = t.QUANTIDADE_PECA + excluded.QUANTIDADE_PECA "));
    real(i, QStringLiteral("ID_LOTE_ENTRADA"), e.idLoteEntradaGerado);
    text(i, QStringLiteral("LOTES"), lista([](const TLoteAbate& l) { return l.idLoteAbate; }));
    text(i, QStringLiteral("PECAS"), lista([](const TLoteAbate& l) { return l.quantidadePeca; }));
    i.execSql();
}

namespace {

// The free position the next box goes to, taken for the box in the same statement.
// The rule: while no shelf number has its last position taken, the free position
// right after the highest one taken (1 when none is), first by aisle, shelf number
// and position; once one has, the lowest free position of every shelf number, the
// first of them by aisle and shelf number. Each shelf is read through the indexes of
// its free and taken positions, so the cost does not grow with the boxes stored.
// escolhida is the position chosen (null: none free), reservada the one this box
// got (null: another station took it first).
const char* const kReserva[] = {
    "WITH /*PRG #8214*/ estantes AS ( ",
    "  SELECT p.id_prateleira, p.numero_prateleira, p.corredor ",
    "    FROM kaldo_pcp.prateleira p ",
    "   WHERE ( ( :tipo_prateleira = 'P' AND p.sequencial_produto = :sequencial_produto ) ",
    "        OR ( :tipo_prateleira = 'A' AND p.sequencial_produto IS NULL ) ) ), ",
    "ultimas AS ( ",
    "  SELECT DISTINCT ON (e.numero_prateleira) u.id_lote_entrada ",
    "    FROM estantes e ",
    "   CROSS JOIN LATERAL ( SELECT ip.id_item_prateleira, ip.id_lote_entrada ",
    "                          FROM kaldo_pcp.item_prateleira ip ",
    "                         WHERE ip.id_prateleira = e.id_prateleira ",
    "                         ORDER BY ip.id_item_prateleira DESC LIMIT 1 ) u ",
    "   ORDER BY e.numero_prateleira, u.id_item_prateleira DESC ), ",
    "seguinte AS ( ",
    "  SELECT nvl(max(t.ordem), 0) + 1 ordem ",
    "    FROM estantes e ",
    "   CROSS JOIN LATERAL ( SELECT ip.ordem FROM kaldo_pcp.item_prateleira ip ",
    "                         WHERE ip.id_prateleira = e.id_prateleira AND ip.id_lote_entrada IS NOT NULL ",
    "                         ORDER BY ip.ordem DESC LIMIT 1 ) t ), ",
    "escolha AS ( ",
    "  SELECT CASE WHEN EXISTS ( SELECT 1 FROM ultimas WHERE id_lote_entrada IS NOT NULL ) ",
    "    THEN ( SELECT livre.id_item_prateleira FROM ( ",
    "             SELECT DISTINCT ON (e.numero_prateleira) l.id_item_prateleira, e.corredor, e.numero_prateleira ",
    "               FROM estantes e ",
    "              CROSS JOIN LATERAL ( SELECT ip.id_item_prateleira, ip.ordem FROM kaldo_pcp.item_prateleira ip ",
    "                                    WHERE ip.id_prateleira = e.id_prateleira AND ip.id_lote_entrada IS NULL ",
    "                                    ORDER BY ip.ordem, ip.id_item_prateleira LIMIT 1 ) l ",
    "              ORDER BY e.numero_prateleira, l.ordem, l.id_item_prateleira ) livre ",
    "            ORDER BY livre.corredor, livre.numero_prateleira LIMIT 1 ) ",
    "    ELSE ( SELECT ip.id_item_prateleira ",
    "             FROM estantes e ",
    "             JOIN kaldo_pcp.item_prateleira ip ON ip.id_prateleira = e.id_prateleira ",
    "            WHERE ip.id_lote_entrada IS NULL AND ip.ordem = ( SELECT ordem FROM seguinte ) ",
    "            ORDER BY e.corredor, e.numero_prateleira, ip.id_item_prateleira LIMIT 1 ) ",
    "    END id_item_prateleira ), ",
    "reserva AS ( ",
    "  UPDATE kaldo_pcp.item_prateleira ",
    "     SET id_lote_entrada = :id_lote_entrada ",
    "   WHERE id_item_prateleira = ( SELECT id_item_prateleira FROM escolha ) ",
    "     AND id_lote_entrada IS NULL ",
    "  RETURNING id_item_prateleira ) ",
    "SELECT ( SELECT id_item_prateleira FROM escolha ) escolhida, ",
    "       ( SELECT id_item_prateleira FROM reserva ) reservada ",
};

}  // namespace

std::optional<double> ProductionRecord::ReservaPrateleira(const TEtiqueta& e) const {
    if (e.tipoPrateleira != QLatin1String("P") && e.tipoPrateleira != QLatin1String("A"))
        return std::nullopt;

    // Each round is one statement (it chooses and takes the position at once): no
    // transaction of its own. The box just recorded is known by its id; a box of an
    // earlier request by its number.
    double idLoteEntrada = 0;
    if (e.idLoteEntradaGerado) {
        idLoteEntrada = *e.idLoteEntradaGerado;
    } else {
        Query box(m_db);
        box.addLine(QStringLiteral("SELECT /*PRG #8214*/ l.id_lote_entrada "));
        box.addLine(QStringLiteral("  FROM kaldo_pcp.lote_entrada l "));
        box.addLine(QStringLiteral(" WHERE l.numero_caixa = :numero_caixa "));
        text(box, QStringLiteral("numero_caixa"), e.numeroCaixa);
        box.open();
        if (box.isEmpty())
            return std::nullopt;
        idLoteEntrada = box.fieldByName(QStringLiteral("id_lote_entrada")).asFloat();
    }

    Query q(m_db);
    for (const char* line : kReserva)
        q.addLine(QString::fromLatin1(line));
    text(q, QStringLiteral("tipo_prateleira"), e.tipoPrateleira);
    real(q, QStringLiteral("sequencial_produto"), e.sequencialProduto);
    real(q, QStringLiteral("id_lote_entrada"), idLoteEntrada);
    // A round that loses its position to another station (which waited for us or we
    // for it) sees one more position taken, so the rounds end; the bound only guards
    // against a runaway.
    for (int round = 0; round < 1000; ++round) {
        q.open();
        if (q.fieldByName(QStringLiteral("escolhida")).isNull())
            break;
        if (!q.fieldByName(QStringLiteral("reservada")).isNull())
            return q.fieldByName(QStringLiteral("reservada")).asFloat();
    }
    return std::nullopt;
}

QString textoLimiteSegundaVia(const QString& numeroCaixa, double limite) {
    return QStringLiteral("A quantidade permitida de 2° Via para etiqueta \"") + numeroCaixa +
           QStringLiteral("\" foi atingida. Limite: ") + QString::number(limite);
}

bool ProductionRecord::MarcaSegundaVia(const TEtiqueta& e) const {
    db::Transaction t(db::Database::byName(m_db));
    std::optional<double> idLoteEntrada = e.idLoteEntrada;
    if (e.limiteSegundaVia) {
        // The station counted the copies before asking; another station may have
        // copied the box since. The row lock makes the count and the mark one step.
        Query caixa(m_db);
        caixa.addLine(QStringLiteral("SELECT /*PRG #8214*/ l.id_lote_entrada, nvl(l.segunda_via, 0) segunda_via "));
        caixa.addLine(QStringLiteral("  FROM kaldo_pcp.lote_entrada l "));
        caixa.addLine(QStringLiteral(" WHERE l.numero_caixa = :numero_caixa "));
        caixa.addLine(QStringLiteral("   FOR UPDATE "));
        text(caixa, QStringLiteral("numero_caixa"), e.numeroCaixa);
        caixa.open();
        const double segundaVia = caixa.isEmpty() ? 0 : caixa.fieldByName(QStringLiteral("segunda_via")).asFloat();
        if (!idLoteEntrada && !caixa.isEmpty())
            idLoteEntrada = caixa.fieldByName(QStringLiteral("id_lote_entrada")).asFloat();
        Query n(m_db);
        n.addLine(QStringLiteral(" select /*PRG #8214*/ count(id_lote_entrada) qtd_segunda_via"));
        n.addLine(QStringLiteral("   from kaldo_pcp.segunda_via "));
        n.addLine(QStringLiteral("  WHERE id_lote_entrada =  :id_lote_entrada"));
        real(n, QStringLiteral("id_lote_entrada"), idLoteEntrada);
        n.open();
        const double copias = n.isEmpty() ? 0 : n.fieldByName(QStringLiteral("qtd_segunda_via")).asFloat();
        // A box whose last copy did not print (segunda_via back to 0) gets it even so.
        if (*e.limiteSegundaVia <= copias && segundaVia != 0) {
            t.rollback();
            return false;
        }
    }
    Query u(m_db);
    u.addLine(QStringLiteral(" update /*PRG #8214*/ kaldo_pcp.lote_entrada "));
    u.addLine(QStringLiteral("    set segunda_via = 1 "));
    u.addLine(QStringLiteral("  where numero_caixa = :numero_caixa "));
    text(u, QStringLiteral("numero_caixa"), e.numeroCaixa);
    u.execSql();
    Query i(m_db);
    i.addLine(QStringLiteral(" INSERT INTO /*PRG #8214*/ KALDO_PCP.SEGUNDA_VIA "));
    i.addLine(QStringLiteral("  ( ID_LOTE_ENTRADA, ID_MOTIVO_SEGUNDA_VIA, ESTACAO ) "));
    i.addLine(QStringLiteral(" VALUES "));
    i.addLine(QStringLiteral("  ( :ID_LOTE_ENTRADA, :ID_MOTIVO_SEGUNDA_VIA, :ESTACAO ) "));
    real(i, QStringLiteral("ID_LOTE_ENTRADA"), idLoteEntrada);
    real(i, QStringLiteral("ID_MOTIVO_SEGUNDA_VIA"), e.idMotivoSegundaVia);
    text(i, QStringLiteral("ESTACAO"), e.nomeTerminal);
    i.execSql();
    t.commit();
    return true;
}

void ProductionRecord::DesmarcaSegundaVia(const TEtiqueta& e) const {
    Query u(m_db);
    u.addLine(QStringLiteral(" update /*PRG #8214*/ kaldo_pcp.lote_entrada "));
    u.addLine(QStringLiteral("    set segunda_via = 0 "));
    u.addLine(QStringLiteral("  where numero_caixa = :numero_caixa "));
    text(u, QStringLiteral("numero_caixa"), e.numeroCaixa);
    u.execSql();
}

bool ProductionRecord::motivoRegistrado(const TEtiqueta& e) const {
    Query q(m_db);
    q.addLine(QStringLiteral("SELECT /*PRG #8214*/ count(1) n FROM kaldo_pcp.lote_entrada_nao_impressa "));
    if (e.idLoteEntradaGerado) {
        q.addLine(QStringLiteral(" WHERE id_lote_entrada = :id_lote_entrada "));
        real(q, QStringLiteral("id_lote_entrada"), e.idLoteEntradaGerado);
    } else {
        q.addLine(QStringLiteral(" WHERE id_lote_entrada IS NULL AND numero_caixa = :numero_caixa "));
        text(q, QStringLiteral("numero_caixa"), e.numeroCaixa);
    }
    q.open();
    return q.fieldByName(QStringLiteral("n")).asInteger() > 0;
}

void ProductionRecord::DesfazGeracao(const TEtiqueta& e, const QString& motivo,
                                     const std::optional<Gravacao>& gravacao) const {
    if (!e.atualizaPrateleira && !e.geraLoteEntrada)
        return;
    db::Transaction t(db::Database::byName(m_db));
    if (e.atualizaPrateleira) {
        Query u(m_db);
        u.addLine(QStringLiteral(" UPDATE /*PRG #8214*/ kaldo_pcp.item_prateleira "));
        u.addLine(QStringLiteral("    SET id_lote_entrada = null "));
        u.addLine(QStringLiteral("  WHERE id_lote_entrada = :id_lote_entrada "));
        real(u, QStringLiteral("id_lote_entrada"), e.idLoteEntradaGerado);
        u.execSql();
    }
    if (e.geraLoteEntrada) {
        // The package variables hold only inside this transaction: after the commit,
        // or after an error, they are back to 0 for every later statement.
        Query v(m_db);
        v.addLine(QStringLiteral("SELECT /*PRG #8214*/ set_config('pkg_lote_entrada.v_cancelando_impressao', '1', true), "));
        v.addLine(QStringLiteral("       set_config('pkg_lote_entrada.v_motivo_nao_impressao', :motivo, true) "));
        text(v, QStringLiteral("motivo"), motivo);
        v.open();
        Query d(m_db);
        d.addLine(QStringLiteral(" DELETE /*PRG #8214*/ FROM kaldo_pcp.lote_entrada "));
        d.addLine(QStringLiteral("  WHERE id_lote_entrada = :id_lote_entrada "));
        real(d, QStringLiteral("id_lote_entrada"), e.idLoteEntradaGerado);
        d.execSql();
        if (d.rowsAffected() == 0 && !motivoRegistrado(e)) {
            // Nothing was recorded (its transaction rolled back): the motive still
            // leaves its row. A box an earlier undo already took out (a retry after
            // a lost session) has its row: the undo is done.
            Query n(m_db);
            n.addLine(QStringLiteral("SELECT /*PRG #8214*/ pkg_lote_entrada.registra_nao_impressa( "));
            n.addLine(QStringLiteral("       :id_lote_entrada, :numero_caixa, :motivo, :nome_terminal) "));
            real(n, QStringLiteral("id_lote_entrada"), e.idLoteEntradaGerado);
            text(n, QStringLiteral("numero_caixa"), e.numeroCaixa);
            text(n, QStringLiteral("motivo"), motivo);
            text(n, QStringLiteral("nome_terminal"), e.nomeTerminal);
            n.open();
        }
        Query z(m_db);
        z.addLine(QStringLiteral("SELECT /*PRG #8214*/ set_config('pkg_lote_entrada.v_cancelando_impressao', '0', true) "));
        z.open();
        // A box taken back closes nothing and leaves no pallet short. Only a box whose
        // row went here had its changes kept: one never recorded changed nothing, one
        // an earlier undo took out was reopened by it.
        if (gravacao && d.rowsAffected() > 0) {
            const LimitesCaixa limites(m_db);
            if (gravacao->fechouItem)
                limites.ReabreItem(e);
            limites.ReabrePalletIncompleto(e);
        }
    }
    t.commit();
}

}  // namespace labels
