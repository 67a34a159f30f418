#pragma once

// The production lot of the box: its number and the lot parameter behind it. Whoever
// sets the lot (the automatic lot, the item's own lot, the operator's lot window) sets
// it here; the label request and the weighing checks read it here, never from the
// label that shows it.

#include "db/Query.h"
#include "station/Valores.h"

#include <QVariant>

namespace station {

class LoteDaCaixa {
public:
    LoteDaCaixa();

    const LoteCaixa& lote() const { return m_lote; }

    // The operator chose the lot himself: the automatic lot is not looked up meanwhile.
    bool gerandoCaixaEmLoteEspecificadoPeloUsuario = false;

    // A number shown for the box (automatic lot, item's lot); the parameter stays as
    // it was until carregaParametro reads it.
    void defineNumero(const QString& numero) { m_lote.numero = numero.trimmed(); }
    void defineDescricao(const QString& descricao) { m_lote.descricao = descricao; }
    void limpaNumero() { m_lote.numero.clear(); }
    void defineOperacao(const QString& operacao) { m_lote.operacao = operacao; }
    // The lot the item names in its details.
    void defineDoItem(double idParametroLote, const QString& operacao, const QString& numero);
    // The lot the operator chose in the lot window.
    void defineDaJanela(double idParametroLote, double validaQtdePeca, bool validaPeso, const QString& numero,
                        const QString& descricao);
    void defineValidaQtdePeca(double v) { m_lote.validaQtdePeca = v; }
    void defineParametro(double idParametroLote) { m_lote.idParametroLote = idParametroLote; }
    // The lot a lost session's product entry had, put back as it was.
    void restaura(const LoteCaixa& lote) { m_lote = lote; }

    enum class Carga { SemNumero, Invalido, Carregado };
    // CarregaParametroLote: the lot parameter of the number, of the line's company.
    Carga carregaParametro(double codigoEmpresa);
    // What a label request reads of the lot: the parameter of the number read afresh
    // for its weight check and raw-material return (0 when the number has none).
    const LoteCaixa& releParaPedido(double codigoEmpresa);

    // --- BuscaLote: the automatic lot of the item, else of the station's operation
    struct Busca {
        bool doItem = false;               // the item's statement (sqlBuscaLoteOP)
        double codigoEmpresa = 0;
        QString origem, usuario;
        QString operacao;                  // the operation's statement only
        QVariant idTabelaPcp, idItemTabelaPcp;  // the item's statement only
    };
    struct Automatico {
        bool achou = false;
        QString numero, descricao;
    };
    // The operation of the lot found (upper case) is the lot's from now on.
    Automatico buscaAutomatico(const Busca& b);
    // The statement texts of the two lookups as loaded; BuscaLote switches between them.
    QString sqlBuscaLote, sqlBuscaLoteOP;
    const db::Query& consultaBusca() const { return Q_BuscaLote; }

    // --- the operator's lot
    struct Direitos {
        bool encontrado = false;           // the user has an employee row
        bool permite = false;              // PERMITE_ALTERAR_LOTE_IMP_EQTA
        bool pedeSenha = false;            // SOLICITA_SENHA_ALTERA_LOTE: a supervisor releases it
    };
    Direitos direitosDoUsuario(const QString& usuario);
    // Whether the user may produce under the lot parameter of the box.
    bool permitidoAoUsuario(const QString& usuario);

    // The lot parameter's statement, for tests that look at it.
    const db::Query& consultaParametro() const { return Q_ParametroLote; }

private:
    bool abre(double codigoEmpresa, double numeroLote);
    db::Query Q_ParametroLote;  // lot parameter by number
    db::Query Q_BuscaLote;      // the automatic lot
    db::Query Q_Funcionario;    // the user's right to change the lot
    db::Query Q_ValidaLote;     // the user may produce under a lot
    LoteCaixa m_lote;
};

}  // namespace station
