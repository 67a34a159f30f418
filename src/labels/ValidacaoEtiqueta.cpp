/*
 * Decides whether the label in progress may be recorded and printed. A run first reads from the
 * database what its rules will need, together with the server time, then applies the rules in a
 * fixed order; a refusal clears the label's valid flag and shows the operator a message, and the
 * rules after it are skipped, except for the balance of a raw-material return. Nothing here sets
 * the flag to true, so it must be true on entry. A lost connection or a failed essential lookup
 * clears the flag too, but leaves as an exception, so that it is not taken for a refusal.
 */
#include "labels/ValidacaoEtiqueta.h"

#include "db/Query.h"
#include "db/Services.h"
#include "labels/NumberText.h"
#include "labels/RastreioOrigem.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "labels/ValidacaoEtiquetaSql.h"

#include <cmath>
#include <memory>
#include <optional>

namespace labels {

namespace {

const QChar CR = QLatin1Char('\r');

QString dia(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// An absent value is sent as a null that still has the type Real. Sending 0 instead would ask for
// a record numbered 0.
void bindReal(db::Query& q, const QString& name, std::optional<double> v) {
    db::Param& p = q.paramByName(name);
    if (v)
        p.setAsFloat(*v);
    else
        p.setType(db::ParamType::Real).clear();
}

// One run of the checks for the label in progress.
class Regras {
public:
    // The up-front read runs in the body because it needs the label and the database name, both
    // set by then. It can throw, in which case no rule runs.
    explicit Regras(ValidationTarget& alvo) : m_alvo(alvo), e(alvo.etiqueta()), m_base(alvo.dataBaseNameThread()) {
        leInicio();
    }

    void executa() {
        // Runs before the others and without looking at the flag. If it refuses, the loops below
        // stop at their first test.
        if (e.validaPcPrdRastreabilidade)
            pecasRastreaveis();
        // Origin "T" skips the whole list of order, product, quantity and weight rules and has
        // just the factory code checked; the date, yield and origin rules further down apply to
        // both kinds.
        const bool tendal = origem() == QLatin1String("T");
        if (tendal) {
            if (valido())
                codigoFabrica();
        } else {
            // The order decides which message the operator sees, as the first refusal ends the
            // list: a label with neither product nor pieces reports the product. A new rule
            // belongs after those whose result it takes for granted.
            for (auto regra : {&Regras::ordemELote, &Regras::produto, &Regras::pecas, &Regras::tara,
                               &Regras::pesoZerado, &Regras::pecasMinimas, &Regras::pecasMaximas,
                               &Regras::situacaoItem, &Regras::quantidadeProgramada, &Regras::idioma,
                               &Regras::faixaPeso}) {
                if (!valido())
                    break;
                (this->*regra)();
            }
        }
        // These apply to every origin. Some of them test the origin themselves, so a rule added
        // here must do the same if it is not meant for "T".
        for (auto regra : {&Regras::dataProducao, &Regras::dataValidade, &Regras::ordemIniciadaRendimento,
                           &Regras::parametroRendimento, &Regras::rastreioOrigem, &Regras::ordemIniciadaRetorno}) {
            if (!valido())
                break;
            (this->*regra)();
        }
        // A return is refused on its balance even after another refusal.
        if (e.etiquetaRetornoMateriaPrima)
            saldoRetorno();
    }

private:
    // What the rules of this label will ask the database, read up front in one
    // statement with the server time every date check compares with. When that
    // statement fails (a right or a column missing), each rule asks again on its own
    // and answers its failure its own way; a lost connection fails the run at once.
    void leInicio() {
        // These three flags choose the parts of the statement, and the same flags guard the
        // binding and the reading below. They must stay in step: a parameter or column that
        // belongs to a part left out would not be there.
        const bool comum = origem() != QLatin1String("T");
        const bool idiomaLido = comum && e.validaIdiomaProduto;
        // The same condition opens dataProducao(), which is the rule that uses this answer.
        const bool diasLido = e.validarDataValidade && e.dataProducao.isValid();
        try {
            db::Query& q = query(sql::leituraInicial(comum, comum, idiomaLido, diasLido));
            if (comum) {
                bindReal(q, QStringLiteral("ID_TABELA_PCP"), e.idTabelaPcp);
                q.paramByName(QStringLiteral("NUMERO_LOTE")).setAsFloat(e.numeroLote);
                bindReal(q, QStringLiteral("ITEM_ID_ITEM"), e.idItemTabelaPcp);
                q.paramByName(QStringLiteral("ITEM_CODIGO_PRODUTO")).setAsString(e.codigoProduto);
            }
            if (idiomaLido) {
                q.paramByName(QStringLiteral("IDIOMA_SEQUENCIAL_PRODUTO")).setAsFloat(e.sequencialProduto);
                bindReal(q, QStringLiteral("IDIOMA_ID_IDIOMA"), e.idIdioma);
            }
            if (diasLido)
                q.paramByName(QStringLiteral("DIAS_CODIGO_PRODUTO")).setAsString(e.codigoProduto);
            q.open();
            // The server's clock, so that workstations with a wrong clock still agree on which
            // dates have passed.
            m_agora = q.fieldByName(QStringLiteral("Data")).asDateTime();
            // Filled as a local and handed to m_lidos at the end. If a column fails halfway,
            // m_lidos stays empty and no rule works with a half-read set.
            Lidos l;
            if (comum) {
                l.temOrdem = q.fieldByName(QStringLiteral("TEM_ORDEM")).asInteger() == 1;
                l.temLote = q.fieldByName(QStringLiteral("TEM_LOTE")).asInteger() == 1;
                // An item that was not found stays "none", which situacaoItem() lets pass; it must
                // not be confused with an item whose status is empty.
                if (q.fieldByName(QStringLiteral("ITEM_ACHADO")).asInteger() == 1)
                    l.situacao = std::make_pair(q.fieldByName(QStringLiteral("ITEM_SITUACAO")).asString(),
                                                q.fieldByName(QStringLiteral("ITEM_PRODUZIDA")).asFloat());
            }
            if (idiomaLido)
                l.idioma = q.fieldByName(QStringLiteral("IDIOMA_ACHADO")).asInteger() == 1 &&
                           !q.fieldByName(QStringLiteral("IDIOMA_DESCRICAO")).asString().isEmpty();
            if (diasLido && q.fieldByName(QStringLiteral("DIAS_ACHADO")).asInteger() == 1)
                l.dias = q.fieldByName(QStringLiteral("DIAS_FUTUROS")).asFloat();
            // These tell "not asked" from "asked and not found". Without them a language that was
            // never read would look like a missing one and refuse the label.
            l.idiomaLido = idiomaLido;
            l.diasLido = diasLido;
            m_lidos = l;
            return;
        } catch (const db::ConnectionLost&) {
            // Caught ahead of DbError, which would also take this exception and send the run on to
            // the separate queries.
            falhaDoBanco();
        } catch (const db::DbError&) {
            // Each rule asks on its own below.
        }
        try {
            // The date rules cannot do without the time, so here any database failure ends the
            // run, not just a lost connection.
            m_agora = db::DataHoraServidor(m_base);
        } catch (const db::DbError&) {
            falhaDoBanco();
        }
    }

    bool valido() const { return m_alvo.validouEtq(); }
    // Trimmed and in upper case, so that " t" and "T" choose the same rules.
    QString origem() const { return e.origemProcessoLinha.trimmed().toUpper(); }

    // The refusal is stored before the message is shown, since the label worker waits there until
    // the operator closes it. `tamanho` is the font size of the message.
    void falha(const QString& texto = {}, int tamanho = 0) {
        m_alvo.setValidouEtq(false);
        if (!texto.isEmpty())
            m_alvo.MostraMensagem(texto, tamanho, true);
    }

    // The database failed under a check: the label is neither refused for it nor
    // recorded; the failure ends the run and reaches the operator as itself.
    [[noreturn]] void falhaDoBanco() {
        m_alvo.setValidouEtq(false);
        // Passes on the exception being handled with its real type. This works only while a catch
        // block is active; called anywhere else, a bare throw ends the program.
        throw;
    }
    // Checks that pass when they cannot ask still stop on a lost connection: the
    // label would be recorded on a new session without them.
    void semConexao(const db::DbError& erro) {
        // Any other database error returns to the catch block that called, which then decides
        // whether to refuse or let the label pass.
        if (dynamic_cast<const db::ConnectionLost*>(&erro))
            falhaDoBanco();
    }

    // Holds one query at a time: the next call destroys the one before it, so a reference from an
    // earlier call must not be used afterwards.
    db::Query& query(const QStringList& linhas) {
        m_q = std::make_unique<db::Query>(m_base);
        m_q->setSql(linhas);
        return *m_q;
    }

    // Remaining traceable pieces of the item against the heads that entered its order.
    void pecasRastreaveis() {
        // No row means nothing is left, so any positive count is then refused. A database failure
        // ends the run instead of being read as zero.
        double restante = 0;
        try {
            db::Query& q = query(sql::pecasRestantes());
            bindReal(q, QStringLiteral("ID_ITEM_TABELA_PCP"), e.idItemTabelaPcp);
            q.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(e.codigoProduto);
            q.open();
            restante = q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("QUANTIDADE_PC_RESTANTE")).asFloat();
        } catch (const db::DbError&) {
            falhaDoBanco();
        }
        auto texto = [&](qint64 informada) {
            return QStringLiteral("Rastreabilidade Ativada para esta OP!") + CR + CR +
                   QStringLiteral("Quantidade de Peças informada (") + QString::number(informada) +
                   QStringLiteral(") ultrapassou a quantidade restante possível(") + shortestNumber(restante) +
                   QStringLiteral(") em Relação a Matéria Prima que Entrou na Produção!");
        };
        // A return is measured by its number of labels first: with 5 pieces left, 6 labels are
        // refused and 5 go on to the test of pieces below. The return statement keeps a second
        // message from following the first.
        if (e.etiquetaRetornoMateriaPrima && restante < e.qtdEtiquetas) {
            falha(texto(e.qtdEtiquetas), 18);
            return;
        }
        if (restante < e.qtdPC)
            falha(texto(e.qtdPC), 18);
    }

    // Called for origin "T" alone; other origins are not stopped by an empty factory code.
    void codigoFabrica() {
        if (e.imprimeCodigoFabricaCodBar && e.codigoFabricaCodBar.isEmpty())
            falha(QStringLiteral("É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! "
                                 "Linha código => ") + shortestNumber(e.idLinhaProducao),
                  20);
    }

    // A lookup the database could not answer is no "not found": the failure itself
    // reaches the operator.
    bool existe(const QString& tabela, const QString& coluna, const QVariant& chave) {
        try {
            // The key's own column is also the value asked for, so a null or empty answer means
            // that the key is not there.
            QVariant v = db::BuscaValor(tabela, coluna, coluna, chave, {}, m_base);
            return !v.isNull() && !v.toString().isEmpty();
        } catch (const db::DbError&) {
            falhaDoBanco();
        }
    }

    // Takes the up-front answers when there are any and looks up both keys otherwise. An absent
    // order number is looked up as null. If order and lot are both missing, only the order is
    // reported.
    void ordemELote() {
        const QVariant ordem = e.idTabelaPcp ? QVariant(*e.idTabelaPcp) : QVariant();
        const bool temOrdem = m_lidos ? m_lidos->temOrdem
                                      : existe(QStringLiteral("KALDO_PCP.TABELA_PCP"), QStringLiteral("ID_TABELA_PCP"), ordem);
        const bool temLote = m_lidos ? m_lidos->temLote
                                     : existe(QStringLiteral("KALDO_PCP.PARAMETRO_LOTE"), QStringLiteral("Numero_Lote"),
                                              QVariant(e.numeroLote));
        if (!temOrdem)
            falha(QStringLiteral("Ordem de Produção não informada!") + CR + QStringLiteral("É necessário Informar!"), 24);
        else if (!temLote)
            falha(QStringLiteral("Informe o Lote!"), 35);
    }

    void produto() {
        // A code made of spaces alone counts as missing.
        if (e.codigoProduto.trimmed().isEmpty())
            falha(QStringLiteral("Informe o Produto!"), 35);
    }

    void pecas() {
        // Depends on no setting of the label, unlike the minimum and maximum below.
        if (e.qtdPC == 0)
            falha(QStringLiteral("Informe a Quantidade de Peças!"), 35);
    }

    void tara() {
        // A tare of 0 passes, for goods weighed without packaging weight.
        if (e.validaTara && e.tara < 0)
            falha(QStringLiteral("Tara inválida, não pode ser negativa!"), 30);
    }

    void pesoZerado() {
        if (e.validaPeso && e.pesoLiquido == 0)
            falha(QStringLiteral("Peso inválido!") + CR + QStringLiteral("Peso 0(zerado)!"), 30);
    }

    void pecasMinimas() {
        // The limit itself is allowed: with a minimum of 10, a box of 10 passes and one of 9 is
        // refused.
        if (e.validaQtdMinima && e.qtdPC < e.qtdPcMinima)
            falha(QStringLiteral("Quantidade inferior à quantidade mínima exigida para cada caixa!") + CR +
                      QStringLiteral("( Mínimo: ") + QString::number(e.qtdPcMinima) + QStringLiteral(" )"),
                  20);
    }

    void pecasMaximas() {
        // Again the limit passes: with a maximum of 12, a box of 12 is accepted and one of 13
        // refused.
        if (e.validaQtdMaxima && e.qtdPC > e.qtdPcMaxima)
            falha(QStringLiteral("Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: ") +
                      QString::number(e.qtdPcMaxima) + QStringLiteral(" )"),
                  20);
    }

    // Refuses a paused ("P") or concluded ("C") item, and one that already has a produced
    // quantity. An item that cannot be found passes. The status is tested first, so a paused item
    // with production is reported as paused.
    void situacaoItem() {
        QString situacao;
        double produzida = 0;
        if (m_lidos) {
            if (!m_lidos->situacao)
                return;
            situacao = m_lidos->situacao->first;
            produzida = m_lidos->situacao->second;
        } else try {
            db::Query& q = query(sql::situacaoItem());
            bindReal(q, QStringLiteral("id_item_tabela_pcp"), e.idItemTabelaPcp);
            q.paramByName(QStringLiteral("codigo_produto")).setAsString(e.codigoProduto);
            q.open();
            if (q.isEmpty())
                return;
            situacao = q.fieldByName(QStringLiteral("situacao")).asString();
            produzida = q.fieldByName(QStringLiteral("quantidade_produzida")).asFloat();
        } catch (const db::DbError& erro) {
            // A lost connection ends the run; other errors refuse the label with the database's
            // own text. This is stricter than the checks that pass when their query fails.
            semConexao(erro);
            falha(erro.message(), 12);
            return;
        }
        if (situacao == QLatin1String("P"))
            falha(QStringLiteral("Item em Pausa!"), 35);
        else if (situacao == QLatin1String("C"))
            falha(QStringLiteral("Item já concluído!"), 35);
        else if (produzida > 0)
            falha(QStringLiteral("Operação não permitida! Já existe lançamento de produção manual para este produto ") +
                      e.codigoProduto + QStringLiteral(" e OP ") + shortestNumber(e.idTabelaPcp.value_or(0)) +
                      QStringLiteral(" !"),
                  18);
    }

    // A raw-material return that would pass the programmed quantity and its tolerance
    // is refused. Whether an ordinary box closes the item is decided where it is
    // recorded, under the item's lock (LimitesCaixa): a box refused by a later check,
    // or undone, closes nothing.
    void quantidadeProgramada() {
        // Both conditions are needed: an ordinary box, or a return on an order that is not
        // generic, leaves without a query.
        if (!e.OrdemProducaoGenerica || !e.etiquetaRetornoMateriaPrima)
            return;
        try {
            db::Query& q = query(sql::quantidadeProgramada());
            bindReal(q, QStringLiteral("id_tabela_pcp"), e.idTabelaPcp);
            q.paramByName(QStringLiteral("codigo_produto")).setAsString(e.codigoProduto);
            bindReal(q, QStringLiteral("id_item_tabela_pcp"), e.idItemTabelaPcp);
            q.open();
            // Only an item in status "A" is measured; a missing item or one in another status
            // passes here.
            if (q.isEmpty() || q.fieldByName(QStringLiteral("situacao")).asString() != QLatin1String("A"))
                return;
            double produzido;
            // Unit "U" is counted in labels, any other unit in weight. With 1000 programmed and
            // 980 already there, a return of 20 gives exactly 1000 and passes, while 25 gives 1005
            // and is refused.
            if (e.unidadeMedidaProduto.trimmed().toUpper() != QLatin1String("U"))
                produzido = q.fieldByName(QStringLiteral("peso")).asFloat() + e.pesoRetornoMateriaPrima;
            else
                produzido = q.fieldByName(QStringLiteral("quantidade")).asFloat() + e.qtdEtiquetas;
            if (q.fieldByName(QStringLiteral("quantidade_produzir")).asFloat() < produzido)
                falha(QStringLiteral("Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!"), 35);
        } catch (const db::DbError& erro) {
            // Any error but a lost connection leaves the label valid.
            semConexao(erro);
        }
    }

    void idioma() {
        if (!e.validaIdiomaProduto)
            return;
        bool achou = false;
        // A found language needs a description that is not empty, whichever path answers. If the
        // database cannot tell, the run ends, because "not registered" would send the operator to
        // mend a record that may be in order.
        if (m_lidos && m_lidos->idiomaLido) {
            achou = m_lidos->idioma;
        } else try {
            db::Query& q = query(sql::descricaoIdioma());
            q.paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setAsFloat(e.sequencialProduto);
            bindReal(q, QStringLiteral("ID_IDIOMA"), e.idIdioma);
            q.open();
            achou = !q.isEmpty() && !q.field(0).asString().isEmpty();
        } catch (const db::DbError&) {
            falhaDoBanco();
        }
        if (!achou)
            falha(QStringLiteral("Idioma não cadastrado para o produto selecionado!"), 20);
    }

    void faixaPeso() {
        // Both ends belong to the range: from 24.5 to 25.5 kg, 25.5 passes and 25.6 is refused.
        // The text shows the limits with three decimals.
        if (e.validaPesoMinimoMaximo && (e.pesoLiquido > e.pesoMaximo || e.pesoLiquido < e.pesoMinimo))
            falha(QStringLiteral("Peso inválido!") + CR + QStringLiteral("Deve estar entre ") +
                      fixedNumber(e.pesoMinimo, 3) + QStringLiteral(" Kg e ") + fixedNumber(e.pesoMaximo, 3) +
                      QStringLiteral(" Kg"),
                  23);
    }

    // The production date may lie at most the materials parameters' future-stock days ahead.
    void dataProducao() {
        if (!e.validarDataValidade || !e.dataProducao.isValid())
            return;
        // Without a materials record there is no limit and the date passes, which is not the same
        // as a record with 0 days, where today is the latest date. A failed query also passes,
        // unless the connection is lost.
        double dias = 0;
        if (m_lidos && m_lidos->diasLido) {
            if (!m_lidos->dias)
                return;
            dias = *m_lidos->dias;
        } else try {
            db::Query& q = query(sql::diasFuturosEstoque());
            q.paramByName(QStringLiteral("codigo_produto")).setAsString(e.codigoProduto);
            q.open();
            if (q.isEmpty())
                return;
            dias = q.fieldByName(QStringLiteral("dias_futuros_estoque")).asFloat();
        } catch (const db::DbError& erro) {
            semConexao(erro);
            return;
        }
        // Whole days count: today + 2.5 days still admits only the day after tomorrow.
        const QDate limite = m_agora.date().addDays(qint64(std::floor(dias)));
        // Both sides are dates without a time, so a production date equal to the limit is accepted
        // whatever its hour.
        const QDate producao = e.dataProducao.date();
        if (limite < producao)
            falha(QStringLiteral("Data de Produção(") + dia(producao) + QStringLiteral(") inválida!!") + CR +
                      QStringLiteral("A maior data possível setada nos parâmetros de Materiais (parâmetro "
                                     "\"Dias Futuro Estoque\") é ") +
                      dia(limite) + QStringLiteral(".") + CR +
                      QStringLiteral("Altere o parâmetro ou modifique a data de produção na Ordem de Produção."),
                  20);
    }

    // Against the server time itself: an expiry of today is past once the day has begun.
    // A label without an expiry date is refused too.
    void dataValidade() {
        // At 08:00 on 10 March by the server, an expiry of 10 March at 00:00 is refused and one of
        // 11 March passes. When there is no date, the parentheses in the message stay empty.
        if (!e.dataValidade.isValid() || e.dataValidade < m_agora)
            falha(QStringLiteral("Data de Validade(") + (e.dataValidade.isValid() ? dia(e.dataValidade.date()) : QString()) +
                      QStringLiteral(") inválida!!"),
                  20);
    }

    // Shared by the yield rule and the return rule. An order that is not found leaves the status
    // empty and is refused like one not started; an error other than a lost connection lets the
    // label pass.
    void ordemIniciada() {
        QString situacao;
        try {
            db::Query& q = query(sql::ordemIniciada());
            bindReal(q, QStringLiteral("id_tabela_pcp"), e.idTabelaPcp);
            q.open();
            if (!q.isEmpty())
                situacao = q.fieldByName(QStringLiteral("situacao")).asString();
        } catch (const db::DbError& erro) {
            semConexao(erro);
            return;
        }
        if (situacao != QLatin1String("Iniciada"))
            falha(QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!"), 25);
    }

    void ordemIniciadaRendimento() {
        // Applies to origin "D" with yield control. If such a label is also a return,
        // ordemIniciadaRetorno() asks again later, provided nothing has refused it by then.
        if (e.utilizaRendimento && origem() == QLatin1String("D"))
            ordemIniciada();
    }

    void parametroRendimento() {
        if (!e.utilizaRendimento || origem() != QLatin1String("D") || e.producao != 1)
            return;
        // Starts as true, and only a query that ran and found no row changes it; one row is
        // enough, whatever it holds.
        bool tem = true;
        try {
            db::Query& q = query(sql::parametroRendimento());
            q.paramByName(QStringLiteral("sequencial_produto")).setAsFloat(e.sequencialProduto);
            q.open();
            tem = !q.isEmpty();
        } catch (const db::DbError& erro) {
            semConexao(erro);
            return;
        }
        if (!tem)
            falha(QStringLiteral("Rendimento ativado!!!") + CR + QStringLiteral("Produto ") + e.codigoProduto.trimmed() +
                      QStringLiteral(" não possui \"parâmetro de rendimento\" cadastrado.") + CR +
                      QStringLiteral("Processo abortado!"),
                  25);
    }

    // Only weights are traced against the receipt: a receipt in another unit never refuses.
    void rastreioOrigem() {
        if (!e.idRastreioOrigem)
            return;
        const TRastreioOrigem r = BuscaRastreioOrigem(*e.idRastreioOrigem);
        // A return is compared by its returned weight, any other box by its net weight. Using up
        // the balance exactly is allowed: with 100 kg left, a box of 100 passes and one of 100.5
        // is refused.
        const bool excede = e.etiquetaRetornoMateriaPrima ? r.saldoProduzir < e.pesoRetornoMateriaPrima
                                                          : e.pesoLiquido > r.saldoProduzir;
        if (excede && r.unidadeMedida.trimmed().toUpper() == QLatin1String("KG"))
            falha(QStringLiteral("Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: ") +
                      fixedNumber(r.pesoRecepcionado, 2) + QStringLiteral(" Kg, Quantidade Produzida ") +
                      fixedNumber(r.pesoProduzido, 2) + QStringLiteral(" Kg. Ordem de Recebimento ") +
                      shortestNumber(r.idOrdemRecebimento) + QStringLiteral(" de ") +
                      (r.dataRecebimento.isValid() ? dia(r.dataRecebimento.date()) : QString()) +
                      QStringLiteral(" ID. Rastreio: ") + shortestNumber(*e.idRastreioOrigem),
                  18);
    }

    void ordemIniciadaRetorno() {
        if (e.etiquetaRetornoMateriaPrima)
            ordemIniciada();
    }

    // Can follow an earlier refusal, so the operator may get a second message for the same label.
    // It is not reached when a database failure has ended the run.
    void saldoRetorno() {
        double saldo = 0;
        try {
            db::Query& q = query(sql::saldoRetorno());
            bindReal(q, QStringLiteral("ID_TABELA_PCP"), e.idTabelaPcp);
            q.paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setAsFloat(e.sequencialProduto);
            q.open();
            if (q.isEmpty())
                return;
            saldo = q.fieldByName(QStringLiteral("SALDO_RETORNO")).asFloat();
        } catch (const db::DbError& erro) {
            semConexao(erro);
            return;
        }
        // With a balance of 12.5 kg and a return of 15, the difference is -2.5: the label is
        // refused and the message asks for the missing 2.5 kg. A return equal to the balance
        // passes.
        if (saldo - e.pesoRetornoMateriaPrima < 0)
            falha(QStringLiteral("Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é "
                                 "necessário que exista ao menos ") +
                      fixedNumber(e.pesoRetornoMateriaPrima - saldo, 3, true) +
                      QStringLiteral("Kg lançados na Entrada da Produção !"),
                  25);
    }

    ValidationTarget& m_alvo;
    // A reference to the target's own label, not a copy, so the rules read the values the run is
    // working with.
    TEtiqueta& e;
    const QString m_base;
    // Set by leInicio() before any rule runs and not read again, so all date rules of one run
    // compare with the same moment.
    QDateTime m_agora;
    // The answers of the up-front read; none when each rule asks on its own.
    struct Lidos {
        bool temOrdem = false;
        bool temLote = false;
        std::optional<std::pair<QString, double>> situacao;  // none: no such item
        bool idiomaLido = false;
        bool idioma = false;
        bool diasLido = false;
        std::optional<double> dias;  // none: no materials parameters
    };
    std::optional<Lidos> m_lidos;
    // Kept as a member so that the reference query() returns outlives that call.
    std::unique_ptr<db::Query> m_q;
};

}  // namespace

// The object lasts for this one call, so answers read for one label are never used for the next.
// Exceptions pass through to the caller; the verdict stays in the target's flag.
void ValidacaoEtiqueta::ValidaEtiqueta(ValidationTarget& alvo) {
    Regras(alvo).executa();
}

void ValidacaoEtiqueta::ValidaEtiqueta(TGeraEtiquetaTesteira& worker) {
    // Lets the rules work on a label worker without knowing its class. It holds no verdict of its
    // own: what the rules set or show goes straight to the worker, which must outlive the adapter.
    class Worker : public ValidationTarget {
    public:
        explicit Worker(TGeraEtiquetaTesteira& w) : m_w(w) {}
        TEtiqueta& etiqueta() override { return m_w.etiqueta(); }
        QString dataBaseNameThread() const override { return m_w.dataBaseNameThread(); }
        bool validouEtq() const override { return m_w.validouEtq(); }
        void setValidouEtq(bool valid) override { m_w.setValidouEtq(valid); }
        void MostraMensagem(const QString& mensagem, int tamanhoFonte, bool disparaSomErro) override {
            m_w.MostraMensagem(mensagem, tamanhoFonte, disparaSomErro);
        }

    private:
        TGeraEtiquetaTesteira& m_w;
    };
    Worker alvo(worker);
    // The adapter is a ValidationTarget, so this picks the overload above and does not call
    // itself.
    ValidaEtiqueta(alvo);
}

}  // namespace labels
