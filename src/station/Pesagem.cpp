/*
 * Works out the tare of a box and decides whether a weighing is accepted. Atualiza_Tara binds
 * product, item and pieces to Q_Tara, opens it and fills m_tara from the row; the query then stays
 * open because figuras() reads its packaging columns. The container weight arrives through
 * defineRecipiente and counts from the next Atualiza_Tara. brutoPesoPadrao relies on the packaging
 * figures that call left in the object, while confere and PesoPadraoProduto are static and use
 * none of this state.
 */
#include "station/Pesagem.h"

#include "station/Campos.h"
#include "station/PesagemSql.h"

#include <QLocale>

namespace station {

namespace {
// English grouping with three decimals: 1234.5 becomes "1,234.500".
QString milhar(double v) { return QLocale(QLocale::English).toString(v, 'f', 3); }
}  // namespace

Pesagem::Pesagem() {
    Q_Tara.setSql(sql::tara());
    Q_Tara.paramByName(QStringLiteral("p_qtd_pc")).setType(db::ParamType::Real);
    Q_Tara.paramByName(QStringLiteral("id_item_tabela_pcp")).setType(db::ParamType::Real);
    Q_Tara.paramByName(QStringLiteral("codigo_produto")).setType(db::ParamType::Text);
}

// The rod tare survives the reset because it comes from defineRecipiente and not from the query,
// so reopening the query could not restore it.
void Pesagem::zeraTara() {
    const double vara = m_tara.taraTotalVara;
    m_tara = TaraDaCaixa{};
    m_tara.taraTotalVara = vara;
}

void Pesagem::defineRecipiente(double taraTotalRecipiente, double taraTotalVara) {
    m_taraTotalRecipiente = taraTotalRecipiente;
    m_tara.taraTotalVara = taraTotalVara;
}

bool Pesagem::Atualiza_Tara(const EntradaTara& e, QString* recusa) {
    // nothing of the previous box
    zeraTara();
    // Closed even when there is no product, so figuras() cannot report the packaging of the
    // previous one.
    Q_Tara.close();
    if (!e.comProduto)
        return true;

    // The pieces are bound while the field is usable; until it first was, its value
    // stands in, so the statement never runs with the pieces unbound.
    if (e.pecas) {
        Q_Tara.paramByName(QStringLiteral("p_qtd_pc")).setAsFloat(*e.pecas);
        m_pecasLigadas = true;
    }
    Q_Tara.paramByName(QStringLiteral("codigo_produto")).setAsString(e.codigoProduto);
    db::Param& pItem = Q_Tara.paramByName(QStringLiteral("id_item_tabela_pcp"));
    // A null item joins no order row, which leaves the packaging and tare of the product itself.
    if (e.idItemTabelaPcp)
        pItem.setAsFloat(*e.idItemTabelaPcp);
    else
        pItem.clear();
    Q_Tara.open();

    m_utilizaEmbalagemPlastica = int(numeroCampo(Q_Tara, QStringLiteral("utiliza_embalagem_plastica")));
    m_tara.pesoEmbalagemExterna = numeroCampo(Q_Tara, QStringLiteral("PESO_EMBALAGEM"));
    m_tara.taraEmbalagem = numeroCampo(Q_Tara, QStringLiteral("tara_embalagem"));

    // A plastic crate is weighed with the box but only its film stays in the tare.
    double deducao = 0;
    if (m_utilizaEmbalagemPlastica == 1) {
        m_tara.pesoEmbalagemAgregado = numeroCampo(Q_Tara, QStringLiteral("peso_embalagem_plastica"));
        m_tara.taraAgregada = m_tara.pesoEmbalagemExterna;
        // With a crate of 2.000 and a film of 0.050 the deduction is 1.950, so a total tare of
        // 2.300 ends as 0.350.
        deducao = m_tara.pesoEmbalagemExterna - m_tara.pesoEmbalagemAgregado;
    }
    const double taraOrdem = numeroCampo(Q_Tara, QStringLiteral("tara_embalagem_prg"));
    // The tare set on the order item wins when positive; otherwise the product's computed total is
    // used. The crate deduction applies to both.
    m_tara.tara = (taraOrdem > 0 ? taraOrdem : numeroCampo(Q_Tara, QStringLiteral("TARA_TOTAL"))) - deducao;

    // Bone-in meat hangs on a trolley, and on a hanger when the product uses one.
    if (e.carcaca) {
        m_tara.pesoCarretilha = e.carretilhaProduto > 0 ? e.carretilhaProduto : e.carretilhaParametros;
        if (e.usaGancheira)
            m_tara.pesoGancheira = e.gancheiraProduto > 0 ? e.gancheiraProduto : e.gancheiraParametros;
    }
    m_tara.tara = m_tara.tara + m_tara.pesoCarretilha + m_tara.pesoGancheira + m_taraTotalRecipiente;

    // Zero is a valid tare. On refusal m_tara keeps the negative figure, so callers must heed the
    // result.
    if (m_tara.tara < 0) {
        if (recusa)
            *recusa = QStringLiteral("O valor da tara não pode ser menor que zero! Verifique no cadastro do produto "
                                     "os pesos das embalagens e taras cadastradas!");
        return false;
    }
    return true;
}

Pesagem::Figuras Pesagem::figuras() const {
    Figuras f;
    f.presente = Q_Tara.active() && !Q_Tara.isEmpty();
    if (!f.presente)
        return f;
    f.pesoEmbalagem = numeroCampo(Q_Tara, QStringLiteral("PESO_EMBALAGEM"));
    f.pesoEmbalagemPlastica = numeroCampo(Q_Tara, QStringLiteral("PESO_EMBALAGEM_PLASTICA"));
    f.embalagemIndividual = numeroCampo(Q_Tara, QStringLiteral("EMBALAGEM_INDIVIDUAL"));
    f.embalagemColetiva = numeroCampo(Q_Tara, QStringLiteral("EMBALAGEM_COLETIVA"));
    return f;
}

// Using the same crate, a standard weight of 10.000 shows 10.000 - 0.050 + 2.000 = 11.950.
double Pesagem::brutoPesoPadrao(double v) const {
    return m_utilizaEmbalagemPlastica == 1 ? v - m_tara.pesoEmbalagemAgregado + m_tara.taraAgregada : v;
}

Pesagem::Resultado Pesagem::confere(const Leitura& l) {
    Resultado r;
    r.pesagem.pesoLiquido = l.liquido;
    r.pesagem.quantidade = l.pecas;
    r.pesagem.pesoMinimo = l.pesoMinimo;
    r.pesagem.pesoMaximo = l.pesoMaximo;
    // Only a negative net weight is refused here; zero goes on. The minimum and maximum are handed
    // on without being checked.
    if (l.liquido < 0) {
        r.recusa = QStringLiteral("Peso Líquido inválido!\nVerifique o peso para não ser negativo");
        return r;
    }
    if (l.pesoPadraoVariavel) {
        const double minimo = l.padrao - l.variacaoMinima;
        const double maximo = l.padrao + l.variacaoMaxima;
        // Compared at the grams shown, so a weight exactly at a limit is inside.
        const auto gramas = [](double v) { return qRound64(v * 1000); };
        // For a standard of 10.000 with 0.200 allowed below, 9.7996 rounds to 9800 grams and
        // passes, while 9.7994 rounds to 9799 and is refused.
        if (gramas(l.liquido) < gramas(minimo) || gramas(l.liquido) > gramas(maximo)) {
            r.foraDaFaixa = true;
            r.fonte = 20;
            r.recusa = QStringLiteral("Peso Líquido Inválido\nDeve estar entre ") + milhar(minimo) +
                       QStringLiteral(" Kg e ") + milhar(maximo) + QStringLiteral(" Kg !");
            return r;
        }
        // The scale weight is kept apart before the recorded net weight is replaced by the
        // product's standard.
        r.pesagem.pesoPadraoReal = l.liquido;
        r.pesagem.pesoLiquido = l.pesoPadraoProduto;
    }
    r.aceita = true;
    return r;
}

double Pesagem::PesoPadraoProduto(const QString& codigoProduto) {
    try {
        db::Query q;
        q.setSql(sql::pesoPadrao());
        q.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(codigoProduto);
        q.open();
        return numeroCampo(q, QStringLiteral("PESO_LIQUIDO"));
    } catch (const std::exception&) {
        return 0;  // no standard weight rather than no weighing
    }
}

}  // namespace station
