#include "station/LoteDaCaixa.h"

#include "station/Campos.h"
#include "station/LoteSql.h"

namespace station {

LoteDaCaixa::LoteDaCaixa() {
    Q_ParametroLote.setSql(sql::parametroLote());
    Q_ParametroLote.paramByName(QStringLiteral("codigo_empresa")).setType(db::ParamType::Real);
    Q_ParametroLote.paramByName(QStringLiteral("numero_lote")).setType(db::ParamType::Real);
}

void LoteDaCaixa::defineDoItem(double idParametroLote, const QString& operacao, const QString& numero) {
    m_lote.idParametroLote = idParametroLote;
    m_lote.operacao = operacao;
    defineNumero(numero);
}

void LoteDaCaixa::defineDaJanela(double idParametroLote, double validaQtdePeca, bool validaPeso,
                                 const QString& numero, const QString& descricao) {
    m_lote.idParametroLote = idParametroLote;
    m_lote.validaQtdePeca = validaQtdePeca;
    m_lote.validaPeso = validaPeso;
    m_lote.descricao = descricao;
    defineNumero(numero);
}

bool LoteDaCaixa::abre(double codigoEmpresa, double numeroLote) {
    Q_ParametroLote.close();
    Q_ParametroLote.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
    Q_ParametroLote.paramByName(QStringLiteral("numero_lote")).setAsFloat(numeroLote);
    Q_ParametroLote.open();
    return !Q_ParametroLote.isEmpty();
}

LoteDaCaixa::Carga LoteDaCaixa::carregaParametro(double codigoEmpresa) {
    const double lote = m_lote.numeroLote();
    if (lote == 0)
        return Carga::SemNumero;
    if (!abre(codigoEmpresa, lote))
        return Carga::Invalido;
    m_lote.idParametroLote = numeroCampo(Q_ParametroLote, QStringLiteral("id_parametro_lote"));
    m_lote.validaQtdePeca = numeroCampo(Q_ParametroLote, QStringLiteral("valida_qtde_peca"));
    m_lote.validaPeso = numeroCampo(Q_ParametroLote, QStringLiteral("valida_peso")) == 1;
    m_lote.operacao = Q_ParametroLote.fieldByName(QStringLiteral("operacao_lote")).asString();
    m_lote.descricao = Q_ParametroLote.fieldByName(QStringLiteral("descricao")).asString();
    m_lote.sobra = numeroCampo(Q_ParametroLote, QStringLiteral("sobra_producao"));
    m_lote.retornoMateriaPrima = numeroCampo(Q_ParametroLote, QStringLiteral("retorno_materia_prima")) == 1;
    return Carga::Carregado;
}

const LoteCaixa& LoteDaCaixa::releParaPedido(double codigoEmpresa) {
    abre(codigoEmpresa, m_lote.numeroLote());
    m_lote.validaPeso = numeroCampo(Q_ParametroLote, QStringLiteral("valida_peso")) == 1;
    m_lote.retornoMateriaPrima = numeroCampo(Q_ParametroLote, QStringLiteral("retorno_materia_prima")) == 1;
    return m_lote;
}

}  // namespace station
