/*
 * Turns rows of open queries into plain value objects and derives a lot number and a label tare
 * from stored values. The row readers copy what they need at once, so their results do not depend
 * on the query staying open or on the same row. Yes/no columns count as true only when they hold
 * exactly 1.
 */
#include "station/Valores.h"

#include "labels/NumberText.h"
#include "station/Campos.h"

#include <cmath>

namespace station {

namespace {
// Rounded to three decimals, halves away from zero, on the decimal value (0.5005 is
// 0.501 though its binary value lies just below the half).
double r3(double x) { return labels::arredondaDecimal(x, 3); }

// Null gives an invalid QDate. A date is taken as it is, and other types go through QDateTime,
// which drops the time of day.
QDate comoData(const QVariant& v) {
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return v.toDateTime().date();
}
}  // namespace

ItemOrdem ItemOrdem::daLinha(const db::Query& q) {
    ItemOrdem i;
    // A closed query or one without rows gives an item with its default values, not an error.
    if (!q.active() || q.isEmpty())
        return i;
    i.idTabelaPcp = numero(coluna(q, QStringLiteral("id_tabela_pcp")));
    i.idItemTabelaPcp = numero(coluna(q, QStringLiteral("id_item_tabela_pcp")));
    i.codigoProduto = campoTexto(q, QStringLiteral("codigo_produto"));
    i.descricao = campoTexto(q, QStringLiteral("descricao"));
    i.codigoAlmoxarifado = numero(coluna(q, QStringLiteral("codigo_almoxarifado")));
    i.imprimeEtiquetaPallet = numero(coluna(q, QStringLiteral("imprime_etiqueta_pallet"))) == 1;
    i.idLayoutEtiquetaPallet = numero(coluna(q, QStringLiteral("id_layout_etiqueta_pallet")));
    i.quantidadeProduzidaPallet = numero(coluna(q, QStringLiteral("quantidade_produzida_pallet")));
    i.unidadeProduzidaPallet = campoTexto(q, QStringLiteral("unidade_produzida_pallet"));
    i.palletDistinto = numero(coluna(q, QStringLiteral("pallet_distinto")));
    return i;
}

DetalhesProduto DetalhesProduto::daLinha(const db::Query& q) {
    DetalhesProduto d;
    if (!q.active())
        return d;
    // Unlike ItemOrdem, an open query without rows does not return early; presente is what tells
    // the caller whether a row was there.
    d.presente = !q.isEmpty();
    d.codigoProduto = coluna(q, QStringLiteral("codigo_produto")).toString();
    d.sequencialProduto = numero(coluna(q, QStringLiteral("sequencial_produto")));
    d.idTabelaPcp = opcional(coluna(q, QStringLiteral("ID_TABELA_PCP")));
    d.idItemTabelaPcp = opcional(coluna(q, QStringLiteral("ID_ITEM_TABELA_PCP")));
    d.idOrdemVenda = opcional(coluna(q, QStringLiteral("ID_ORDEM_VENDA")));
    d.sequencialPedido = opcional(coluna(q, QStringLiteral("SEQUENCIAL_PEDIDO")));
    // The conversion to int cuts off decimals: 2.9 becomes 2.
    d.qtdMinimaPecas = int(numero(coluna(q, QStringLiteral("qtd_minima_pecas"))));
    d.qtdMaximaPecas = int(numero(coluna(q, QStringLiteral("qtd_maxima_pecas"))));
    d.tipoUnidadeMedida = coluna(q, QStringLiteral("tipo_unidade_medida")).toString();
    d.diasValidade = numero(coluna(q, QStringLiteral("dias_validade")));
    d.dataValidade = comoData(coluna(q, QStringLiteral("data_validade")));
    d.dataAbate = comoData(coluna(q, QStringLiteral("data_abate")));
    d.diasCongelamento = numero(coluna(q, QStringLiteral("dias_congelamento")));
    d.sexo = coluna(q, QStringLiteral("sexo"));
    d.retornoPorPeca = numero(coluna(q, QStringLiteral("retorno_mp_etiqueta_por_peca"))) == 1;
    d.loteAbateEtiqueta = numero(coluna(q, QStringLiteral("LOTE_ABATE_ETIQUETA"))) == 1;
    d.exigeEtiquetaInterna = numero(coluna(q, QStringLiteral("EXIGE_ETIQUETA_INTERNA"))) == 1;
    return d;
}

// Text that is not a number gives 0, as does an empty one: " 123 " is 123, "12A" is 0. A result of
// 0 therefore does not prove that the text was "0".
double LoteCaixa::numeroLote() const {
    bool ok = false;
    const double n = numero.trimmed().toDouble(&ok);
    return ok ? n : 0;
}

double TaraDaCaixa::taraEtiqueta() const {
    // Each weight is rounded before it is subtracted, and each difference again, so the result
    // follows the three-decimal values. With tara 1.0004 and pesoCarretilha 0.0005 the first step
    // is 1.000 - 0.001 = 0.999, while rounding only the difference 0.9999 would give 1.000.
    return r3(r3(r3(r3(tara) - r3(pesoCarretilha)) - r3(pesoGancheira)) - r3(pesoEmbalagemAgregado)) +
           r3(taraAgregada);
}

}  // namespace station
