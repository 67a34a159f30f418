/*
 * Keeps the production lot of the box in m_lote and fills it from four prepared queries. The
 * constructor loads the statements once; later calls close a query, bind its parameters, open it
 * and read the current row. A number normally arrives first, through one of the define methods,
 * and carregaParametro then reads the parameter that belongs to it. permitidoAoUsuario works on
 * the parameter id held in m_lote, so it answers for whatever was set or loaded last.
 */
#include "station/LoteDaCaixa.h"

#include "station/Campos.h"
#include "station/LoteSql.h"

namespace station {

LoteDaCaixa::LoteDaCaixa() {
    Q_ParametroLote.setSql(sql::parametroLote());
    Q_ParametroLote.paramByName(QStringLiteral("codigo_empresa")).setType(db::ParamType::Real);
    Q_ParametroLote.paramByName(QStringLiteral("numero_lote")).setType(db::ParamType::Real);

    // This local query only turns the item's statement into text, so that both texts come from
    // sqlText() and buscaAutomatico can pass either one to setSql.
    db::Query doItem;
    doItem.setSql(sql::buscaLoteOP());
    sqlBuscaLoteOP = doItem.sqlText();
    Q_BuscaLote.setSql(sql::buscaLote());
    sqlBuscaLote = Q_BuscaLote.sqlText();

    Q_Funcionario.setSql(sql::funcionarioLote());
    Q_Funcionario.paramByName(QStringLiteral("username")).setType(db::ParamType::Text);

    Q_ValidaLote.setSql(sql::validaLote());
    Q_ValidaLote.paramByName(QStringLiteral("id_parametro_lote")).setType(db::ParamType::Real);
    Q_ValidaLote.paramByName(QStringLiteral("usuario")).setType(db::ParamType::Text);
}

// Only the operation goes into m_lote. Number and description are handed back in Automatico, and
// the caller must set them if the box is to use them.
LoteDaCaixa::Automatico LoteDaCaixa::buscaAutomatico(const Busca& b) {
    Q_BuscaLote.close();
    Q_BuscaLote.setSql(b.doItem ? sqlBuscaLoteOP : sqlBuscaLote);
    Q_BuscaLote.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(b.codigoEmpresa);
    Q_BuscaLote.paramByName(QStringLiteral("origem")).setAsString(b.origem);
    Q_BuscaLote.paramByName(QStringLiteral("username")).setAsString(b.usuario);
    if (b.doItem) {
        auto item = [this](const QVariant& v, const char* parametro) {
            db::Param& p = Q_BuscaLote.paramByName(QString::fromLatin1(parametro)).setType(db::ParamType::Real);
            // An absent id is bound as null, not 0. In SQL a comparison with null is not true, so
            // the lookup finds no lot.
            if (v.isNull())
                p.clear();
            else
                p.setAsFloat(v.toDouble());
        };
        item(b.idTabelaPcp, "id_tabela_pcp");
        item(b.idItemTabelaPcp, "id_item_tabela_pcp");
    } else {
        Q_BuscaLote.paramByName(QStringLiteral("operacao")).setAsString(b.operacao);
    }
    Q_BuscaLote.open();
    // Runs before the empty check on purpose of order: with no lot found, the operation is
    // replaced by an empty text and does not keep its former value.
    defineOperacao(Q_BuscaLote.isEmpty() ? QString()
                                         : Q_BuscaLote.fieldByName(QStringLiteral("Operação")).asString().toUpper());
    Automatico a;
    if (Q_BuscaLote.isEmpty())
        return a;
    a.achou = true;
    a.numero = Q_BuscaLote.fieldByName(QStringLiteral("Número do Lote")).asString();
    a.descricao = Q_BuscaLote.fieldByName(QStringLiteral("Descrição")).asString();
    return a;
}

LoteDaCaixa::Direitos LoteDaCaixa::direitosDoUsuario(const QString& usuario) {
    Q_Funcionario.close();
    Q_Funcionario.paramByName(QStringLiteral("username")).setAsString(usuario);
    Q_Funcionario.open();
    Direitos d;
    if (Q_Funcionario.isEmpty())
        return d;
    d.encontrado = true;
    // Non-zero grants the right, while the password is asked for only at exactly 1. A user without
    // a row keeps the defaults, all false.
    d.permite = Q_Funcionario.fieldByName(QStringLiteral("PERMITE_ALTERAR_LOTE_IMP_EQTA")).asFloat() != 0;
    d.pedeSenha = Q_Funcionario.fieldByName(QStringLiteral("SOLICITA_SENHA_ALTERA_LOTE")).asFloat() == 1;
    return d;
}

bool LoteDaCaixa::permitidoAoUsuario(const QString& usuario) {
    Q_ValidaLote.close();
    Q_ValidaLote.paramByName(QStringLiteral("id_parametro_lote")).setAsFloat(m_lote.idParametroLote);
    Q_ValidaLote.paramByName(QStringLiteral("usuario")).setAsString(usuario);
    Q_ValidaLote.open();
    return !Q_ValidaLote.isEmpty();
}

// The checks, description and remaining fields still belong to the previous lot until
// carregaParametro reads the new number.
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

// Leaves Q_ParametroLote open on the row found, because both callers read their fields from it
// afterwards.
bool LoteDaCaixa::abre(double codigoEmpresa, double numeroLote) {
    Q_ParametroLote.close();
    Q_ParametroLote.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
    Q_ParametroLote.paramByName(QStringLiteral("numero_lote")).setAsFloat(numeroLote);
    Q_ParametroLote.open();
    return !Q_ParametroLote.isEmpty();
}

LoteDaCaixa::Carga LoteDaCaixa::carregaParametro(double codigoEmpresa) {
    const double lote = m_lote.numeroLote();
    // Lot number 0 counts as no number. On SemNumero and on Invalido m_lote is left untouched, so
    // an earlier parameter id stays in place and the caller has to act on the result.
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

// Only the weight check and the raw-material return are refreshed; parameter id, operation and
// piece check stay as they were. The result refers to m_lote itself, so later define calls show
// through it.
const LoteCaixa& LoteDaCaixa::releParaPedido(double codigoEmpresa) {
    abre(codigoEmpresa, m_lote.numeroLote());
    m_lote.validaPeso = numeroCampo(Q_ParametroLote, QStringLiteral("valida_peso")) == 1;
    m_lote.retornoMateriaPrima = numeroCampo(Q_ParametroLote, QStringLiteral("retorno_materia_prima")) == 1;
    return m_lote;
}

}  // namespace station
