// Slaughter lots of the box on the demo plant: order 2001 puts the slaughter lot on the
// label, its raw material is the lots of sequences 101 to 104, and its newest box of
// Picanha (1001) came from lots 101 (4 pieces), 102 (3) and 103 (3).
#include "lote_fixture.h"

#include "corrections/TF_ImpressaoEtiquetaQuantidade.h"
#include "labels/ScreenCalls.h"
#include "station/AcessoTela.h"
#include "station/Lamp.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "ui/common/TNumEdit.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

class LoteAbateTest : public LoteFixture {
protected:
    // Rows of the box as "sequence/pieces".
    QStringList linhas() const {
        QStringList out;
        db::Query& q = screen->lotesAbate.linhas();
        if (!q.active() || q.state() != db::Query::EditState::Browse)
            return {QStringLiteral("(editando)")};
        const int atual = q.recNo();
        q.disableControls();
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(QStringLiteral("SEQUENCIA")).asString() + QLatin1Char('/') +
                       q.fieldByName(QStringLiteral("QUANTIDADE_PECA")).asString();
        q.moveTo(atual);
        q.enableControls();
        return out;
    }
    int pecas() const { return screen->AdrockSpinEdit1->value(); }
    // Focus from the product field into the lot number: the group is entered.
    void entraNoGrupo() {
        ativa();
        screen->Edit2->setFocus();
        screen->dbeNumeroLote->setFocus();
        QCoreApplication::processEvents();
    }
    // A key in a field of the screen, which has the keyboard again after any message.
    void tecla(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        ativa();
        QTest::keyClick(w, k, m);
        QCoreApplication::processEvents();
    }
    void semUltimaCaixa() const {
        tdb->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS kaldo_pcp.lea_guardado AS "
                                 "SELECT * FROM kaldo_pcp.lote_entrada_lote_abate;"
                                 "DELETE FROM kaldo_pcp.lote_entrada_lote_abate"));
    }
    void comUltimaCaixa() const {
        tdb->exec(QStringLiteral("INSERT INTO kaldo_pcp.lote_entrada_lote_abate SELECT * FROM kaldo_pcp.lea_guardado;"
                                 "DROP TABLE kaldo_pcp.lea_guardado"));
    }
};

TEST_F(LoteAbateTest, EnteringTheGroupProposesTheLastBoxAndF5Confirms) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    ativa();
    entra(QStringLiteral("1001"));
    ASSERT_FALSE(s->pnlLoteAbate->isHidden());
    EXPECT_FALSE(s->pnlResumoLote->isHidden());
    EXPECT_TRUE(s->AdrockSpinEdit1->isReadOnly());
    // The entry moves into the lot group, which proposes the last box's lots at once.
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("101/4"), QStringLiteral("102/3"), QStringLiteral("103/3")}));
    entraNoGrupo();
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("101/4"), QStringLiteral("102/3"), QStringLiteral("103/3")}));
    EXPECT_EQ(pecas(), 10);
    EXPECT_EQ(s->DBCtrlGrid3->rowCount(), 3);
    s->lotesAbate.linhas().locate(QStringLiteral("SEQUENCIA"), 102.0);
    EXPECT_EQ(s->lotesAbate.linhas().fieldByName(QStringLiteral("ID_LOTE_ABATE")).asInteger(), 2);
    EXPECT_EQ(s->lotesAbate.linhas().fieldByName(QStringLiteral("NUMERO_LOTE")).asInteger(), 240802);
    // No weighing until the lots are confirmed.
    EXPECT_FALSE(s->modo.pesagemAtiva());
    EXPECT_TRUE(s->b_confirmaLote->isEnabled());
    EXPECT_FALSE(s->BitBtn3->isEnabled());

    tecla(s->dbeNumeroLote, Qt::Key_F5);
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("101/4"), QStringLiteral("102/3"), QStringLiteral("103/3"),
                                     QStringLiteral("/")}));
    EXPECT_EQ(pecas(), 10);
    EXPECT_TRUE(s->modo.pesagemAtiva());
    EXPECT_FALSE(s->b_confirmaLote->isEnabled());
    EXPECT_NE(s->focusWidget(), s->dbeNumeroLote);

    // Back into the group: the empty row of the confirmation goes, the lots stay.
    s->dbeNumeroLote->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("101/4"), QStringLiteral("102/3"), QStringLiteral("103/3")}));
    EXPECT_EQ(pecas(), 10);
    EXPECT_TRUE(s->b_confirmaLote->isEnabled());

    // Another order's raw material: the lot the last box had is refused, the rest proposed.
    tdb->exec(QStringLiteral("DELETE FROM kaldo_pcp.ordem_producao_lote WHERE id_ordem_producao_lote = 3"));
    dialogs.accept();
    entraDeNovo(QStringLiteral("1001"));
    entraNoGrupo();
    tdb->exec(QStringLiteral("INSERT INTO kaldo_pcp.ordem_producao_lote VALUES (3, 20011, 3)"));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().texts.contains(QStringLiteral("Lote de Abate 103 não informado na Matéria-Prima da OP!")));
    EXPECT_EQ(s->lotesAbate.linhas().recordCount(), 2);
    EXPECT_EQ(s->lotesAbate.linhas().state(), db::Query::EditState::Insert);
    EXPECT_EQ(s->dbeNumeroLote->text(), QStringLiteral("103"));
    EXPECT_EQ(s->focusWidget(), s->dbeNumeroLote);
    EXPECT_EQ(pecas(), 7);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(LoteAbateTest, RowsAreCheckedAndSumUpToThePieces) {
    semUltimaCaixa();
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    ativa();
    entra(QStringLiteral("1001"));
    entraNoGrupo();
    EXPECT_EQ(linhas(), QStringList());

    // Confirming nothing is refused.
    dialogs.accept();
    tecla(s->dbeNumeroLote, Qt::Key_F5);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("É necessário Informar Lote Abate e a Quantidade de Peças!")));
    EXPECT_TRUE(s->b_confirmaLote->isEnabled());

    // Refused rows: not posted, the cursor where the fault is.
    struct Recusa {
        const char* lote;
        const char* pecas;
        const char* mensagem;
        bool noLote;
    };
    const Recusa recusas[] = {
        {"999", "5", "Lote de Abate 999 não informado na Matéria-Prima da OP!", true},  // not raw material
        {"105", "5", "Lote de Abate 105 não informado na Matéria-Prima da OP!", true},  // another order's lot
        {"101", "-2", "É necessário Informar a Quantidade de Peças!", false},
        {"101", "abc", "É necessário Informar a Quantidade de Peças!", false},
        {"1x1", "3", "Lote de Abate 1x1 não informado na Matéria-Prima da OP!", true},
        {"0", "3", "Lote de Abate 0 não informado na Matéria-Prima da OP!", true},
        {"", "4", "Lote de Abate  não informado na Matéria-Prima da OP!", true},  // pieces of no lot
    };
    for (const auto& r : recusas) {
        dialogs.clear();
        dialogs.accept();
        digita(s->dbeNumeroLote, QString::fromUtf8(r.lote));
        digita(s->dbeQuantidadePecas, QString::fromUtf8(r.pecas));
        EXPECT_FALSE(ui::guarded(s, [&] { s->lotesAbate.linhas().post(); })) << r.lote << "/" << r.pecas;
        ASSERT_EQ(dialogs.count(), 1) << r.lote << "/" << r.pecas;
        EXPECT_TRUE(dialogs.last().texts.contains(QString::fromUtf8(r.mensagem))) << r.lote << "/" << r.pecas;
        EXPECT_EQ(s->lotesAbate.linhas().recordCount(), 0);
        EXPECT_EQ(s->lotesAbate.linhas().state(), db::Query::EditState::Insert);
        EXPECT_EQ(s->dbeNumeroLote->text(), QString::fromUtf8(r.lote));  // nothing typed is lost
        EXPECT_EQ(s->focusWidget(), r.noLote ? s->dbeNumeroLote : s->dbeQuantidadePecas) << r.lote << "/" << r.pecas;
        EXPECT_EQ(pecas(), 0);
        s->lotesAbate.linhas().cancel();
    }

    // A row without pieces is posted unchecked and counts nothing.
    dialogs.clear();
    digita(s->dbeNumeroLote, QStringLiteral("999"));
    digita(s->dbeQuantidadePecas, QStringLiteral("0"));
    ASSERT_TRUE(ui::guarded(s, [&] { s->lotesAbate.linhas().post(); }));
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("999/0")});
    EXPECT_TRUE(s->lotesAbate.linhas().fieldByName(QStringLiteral("ID_LOTE_ABATE")).isNull());
    EXPECT_EQ(pecas(), 0);

    // Down after the last row starts a new one; Enter in the pieces posts it.
    tecla(s->dbeNumeroLote, Qt::Key_Down);
    EXPECT_EQ(s->lotesAbate.linhas().state(), db::Query::EditState::Insert);
    EXPECT_TRUE(s->dbeNumeroLote->text().isEmpty());
    digita(s->dbeNumeroLote, QStringLiteral("101"));
    tecla(s->dbeNumeroLote, Qt::Key_Return);
    EXPECT_EQ(s->focusWidget(), s->dbeQuantidadePecas);
    digita(s->dbeQuantidadePecas, QStringLiteral("10"));
    tecla(s->dbeQuantidadePecas, Qt::Key_Return);
    EXPECT_EQ(s->focusWidget(), s->dbeNumeroLote);
    EXPECT_EQ(s->lotesAbate.linhas().state(), db::Query::EditState::Insert);  // the next row
    s->lotesAbate.linhas().cancel();
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("999/0"), QStringLiteral("101/10")}));
    EXPECT_EQ(pecas(), 10);
    ASSERT_TRUE(s->lotesAbate.linhas().locate(QStringLiteral("SEQUENCIA"), 101.0));
    EXPECT_EQ(s->lotesAbate.linhas().fieldByName(QStringLiteral("ID_LOTE_ABATE")).asInteger(), 1);

    // Editing 10 to 12 gives 12.
    digita(s->dbeQuantidadePecas, QStringLiteral("12"));
    EXPECT_EQ(s->lotesAbate.linhas().state(), db::Query::EditState::Edit);
    tecla(s->dbeQuantidadePecas, Qt::Key_Up);  // posts, then the row above
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("999/0"), QStringLiteral("101/12")}));
    EXPECT_EQ(pecas(), 12);
    EXPECT_EQ(s->lotesAbate.linhas().recNo(), 0);

    // A third row, then the 12 pieces deleted: the rest remains.
    tecla(s->dbeNumeroLote, Qt::Key_Down);
    tecla(s->dbeNumeroLote, Qt::Key_Down);
    digita(s->dbeNumeroLote, QStringLiteral("102"));
    digita(s->dbeQuantidadePecas, QStringLiteral("3"));
    tecla(s->dbeQuantidadePecas, Qt::Key_Up);
    EXPECT_EQ(pecas(), 15);
    EXPECT_EQ(s->lotesAbate.linhas().fieldByName(QStringLiteral("SEQUENCIA")).asString(), QStringLiteral("101"));
    tecla(s->dbeNumeroLote, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("999/0"), QStringLiteral("102/3")}));
    EXPECT_EQ(pecas(), 3);

    // Up and Down with no pieces typed give the new row up.
    tecla(s->dbeNumeroLote, Qt::Key_Down);
    tecla(s->dbeNumeroLote, Qt::Key_Down);
    digita(s->dbeNumeroLote, QStringLiteral("104"));
    tecla(s->dbeNumeroLote, Qt::Key_Up);
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("999/0"), QStringLiteral("102/3")}));

    tecla(s->dbeNumeroLote, Qt::Key_F5);
    EXPECT_EQ(pecas(), 3);
    EXPECT_TRUE(s->modo.pesagemAtiva());
    EXPECT_EQ(dialogs.unexpected(), 0);
    screen.reset();
    comUltimaCaixa();
}

TEST_F(LoteAbateTest, WeighedBoxAfterTheLotsAreConfirmedIsAskedForWithThem) {
    // The operator's keys: product, Tab into the group, lot and pieces, F5; a weight; F5.
    // The empty row the lot confirmation leaves is dropped when the box is confirmed
    // (this once looped for ever).
    semUltimaCaixa();
    QTemporaryDir dir;
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    login->ComboBox1->setEditText(dir.filePath(QStringLiteral("etiquetas.zpl")));
    ativa();
    s->Edit2->setFocus();
    QTest::keyClicks(s->Edit2, QStringLiteral("1441"));
    tecla(s->Edit2, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), s->dbeNumeroLote);
    QTest::keyClicks(s->dbeNumeroLote, QStringLiteral("101"));
    tecla(s->dbeNumeroLote, Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10"));
    tecla(QApplication::focusWidget(), Qt::Key_F5);
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("101/10"), QStringLiteral("/")}));
    ASSERT_TRUE(s->modo.pesagemAtiva());

    s->lblPesoBruto->setText(QStringLiteral("12.345"));
    s->lblPesoLiq->setText(QStringLiteral("11.445"));
    s->BitBtn3->setEnabled(true);
    QSignalSpy pedidos(s, &TF_ImpressaoEtiquetas::etiquetaSolicitada);
    tecla(QApplication::focusWidget(), Qt::Key_F5);
    ASSERT_TRUE(s->v_gera_etiqueta);
    EXPECT_TRUE(s->v_gera_etiqueta->WaitFor(std::chrono::seconds(60)));
    EXPECT_TRUE(s->v_gera_etiqueta->etiquetaImpressa());
    ASSERT_EQ(pedidos.count(), 1);
    EXPECT_EQ(tdb->scalar(QStringLiteral(
                  "SELECT count(DISTINCT le.id_lote_entrada) || ':' || string_agg(la.sequencia || '/' || lea.quantidade_peca, ',') "
                  "FROM kaldo_pcp.lote_entrada le "
                  "JOIN kaldo_pcp.lote_entrada_lote_abate lea ON lea.id_lote_entrada = le.id_lote_entrada "
                  "JOIN kaldo_pec.lote_abate la ON la.id_lote_abate = lea.id_lote_abate "
                  "WHERE le.peso = 11.445")),
              QStringLiteral("1:101/10"));
    // Its label carries that slaughter lot and its slaughter date.
    QFile etiqueta(dir.filePath(QStringLiteral("etiquetas.zpl")));
    ASSERT_TRUE(etiqueta.open(QIODevice::ReadOnly));
    const QByteArray zpl = etiqueta.readAll();
    for (const char* campo : {"^FDLote Abate^FS", "^FD101^FS", "^FDData Abate^FS", "^FD08/03/2024^FS", "^FD11,445 kg^FS"})
        EXPECT_TRUE(zpl.contains(campo)) << campo << "\n" << zpl.toStdString();
    EXPECT_EQ(dialogs.unexpected(), 0);
    screen.reset();
    comUltimaCaixa();
}

// A product of fixed standard weight in order 2001, for an operator who may use standard
// weights: once the box's slaughter lots are confirmed the weight in the field stands
// for a reading, so the box can be confirmed, and with "&Múltiplas Etiquetas" one
// weighing gives the three labels the operator asks for, every box with its lots.
TEST_F(LoteAbateTest, StandardWeightAfterTheLotsIsConfirmedAndMultipliedWithThem) {
    semUltimaCaixa();
    tdb->exec(QStringLiteral("UPDATE kaldo_rh.funcionario SET utiliza_peso_padrao = 1 WHERE upper(username) = 'OPERADOR'"));
    struct Desfaz {
        ~Desfaz() {
            tdb->exec(QStringLiteral("UPDATE kaldo_rh.funcionario SET utiliza_peso_padrao = 0 WHERE upper(username) = 'OPERADOR'"));
        }
    } desfaz;
    QTemporaryDir dir;
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    login->ComboBox1->setEditText(dir.filePath(QStringLiteral("etiquetas.zpl")));
    auto lotesDasCaixas = [&] {
        return tdb->scalar(QStringLiteral(
            "SELECT count(DISTINCT le.id_lote_entrada) || ':' || string_agg(DISTINCT la.sequencia || '/' || lea.quantidade_peca, ',') "
            "FROM kaldo_pcp.lote_entrada le "
            "JOIN kaldo_pcp.lote_entrada_lote_abate lea ON lea.id_lote_entrada = le.id_lote_entrada "
            "JOIN kaldo_pec.lote_abate la ON la.id_lote_abate = lea.id_lote_abate "
            "WHERE le.peso = 9.9 AND le.nome_terminal = '%1'").arg(s->ctx.nomeTerminal));
    };
    ativa();
    s->Edit2->setFocus();
    QTest::keyClicks(s->Edit2, QStringLiteral("1441"));
    tecla(s->Edit2, Qt::Key_Tab);
    ASSERT_TRUE(s->CheckBox5->isChecked());
    ASSERT_EQ(QApplication::focusWidget(), s->dbeNumeroLote);
    QTest::keyClicks(s->dbeNumeroLote, QStringLiteral("101"));
    tecla(s->dbeNumeroLote, Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10"));
    tecla(QApplication::focusWidget(), Qt::Key_F5);
    ASSERT_TRUE(s->modo.pesagemAtiva());
    // The standard weight stands (10.800 gross less the tare of 0.800 and 10 pieces of
    // 0.010): the box can be confirmed at once.
    EXPECT_EQ(s->lblPesoLiq->text(), QStringLiteral("9.900"));
    EXPECT_TRUE(s->BitBtn3->isEnabled());
    EXPECT_TRUE(s->LedConfirma->isOn());


    // "&Múltiplas Etiquetas" ticked, F5: three labels of the one weighing.
    ASSERT_TRUE(s->CheckBox1->isEnabled());
    s->CheckBox1->click();
    ASSERT_TRUE(s->CheckBox1->isChecked());
    bool impressas = false;
    dialogs.run([&](QDialog* d) {
        auto* j = qobject_cast<TF_ImpressaoEtiquetaQuantidade*>(d);
        ASSERT_TRUE(j) << ui::ScriptedDialogs::visibleTexts(d).join(QLatin1Char('|')).toStdString();
        QApplication::setActiveWindow(j);
        j->nedQtdEtq->setFocus();
        j->nedQtdEtq->selectAll();
        QTest::keyClick(j->nedQtdEtq, Qt::Key_Backspace);
        QTest::keyClicks(j->nedQtdEtq, QStringLiteral("3"));
        QTest::keyClick(j->nedQtdEtq, Qt::Key_Return);
        impressas = labels::screencalls::waitUntil(
            [j] {
                auto w = j->trabalho();
                return !w || w->processoTerminado();
            },
            std::chrono::seconds(60));
        EXPECT_EQ(j->BarEtiquetas->currentMessage(), QStringLiteral("Etiquetas Impressas: 3 de 3"));
        j->B_Sair->click();
    });
    tecla(QApplication::focusWidget(), Qt::Key_F5);
    EXPECT_TRUE(impressas);
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(lotesDasCaixas(), QStringLiteral("3:101/10")) << tdb->scalar(QStringLiteral(
        "SELECT string_agg(le.id_lote_entrada || '=' || le.peso || '/' || le.quantidade || '/' || (SELECT count(*) FROM kaldo_pcp.lote_entrada_lote_abate x WHERE x.id_lote_entrada = le.id_lote_entrada), ' ') FROM kaldo_pcp.lote_entrada le WHERE le.nome_terminal = '%1'").arg(s->ctx.nomeTerminal)).toStdString();
    EXPECT_FALSE(s->CheckBox1->isChecked());
    EXPECT_EQ(dialogs.unexpected(), 0);
    screen.reset();
    comUltimaCaixa();
}

TEST_F(LoteAbateTest, PanelFollowsTheOrderAndTheDestination) {
    ui::ScriptedDialogs dialogs;
    // Order 2001 has no sales order (home market: lot on the label); order 2011 sells
    // to the export destination, which does not want it.
    struct Caso {
        int destinoNaLinha;    // line's LOTE_ABATE_ETIQUETA_OP_DESTINO
        int ordem;
        int loteNaEtiqueta;    // order's LOTE_ABATE_ETIQUETA
        bool mostra;
    };
    const Caso casos[] = {
        {1, 2001, 1, true}, {1, 2011, 1, false}, {0, 2011, 1, true}, {0, 2011, 0, false}, {0, 2001, 0, false},
    };
    for (const auto& c : casos) {
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.linha_producao SET lote_abate_etiqueta_op_destino = %1 "
                                 "WHERE id_linha_producao = 1").arg(c.destinoNaLinha));
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET lote_abate_etiqueta = %1 WHERE id_tabela_pcp = %2")
                      .arg(c.loteNaEtiqueta).arg(c.ordem));
        auto* s = abre(1);
        entra(QStringLiteral("1001"));
        if (c.ordem != 2001)
            escolheOrdem(c.ordem);
        const QString caso = QStringLiteral("%1/%2/%3").arg(c.destinoNaLinha).arg(c.ordem).arg(c.loteNaEtiqueta);
        EXPECT_EQ(s->ordemAtual(), c.ordem) << caso.toStdString();
        EXPECT_EQ(!s->pnlLoteAbate->isHidden(), c.mostra) << caso.toStdString();
        EXPECT_EQ(!s->pnlResumoLote->isHidden(), c.mostra) << caso.toStdString();
        // Shown, the lots give the pieces; hidden, the line lets the operator type them.
        EXPECT_EQ(s->AdrockSpinEdit1->isReadOnly(), c.mostra) << caso.toStdString();
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET lote_abate_etiqueta = 1 WHERE id_tabela_pcp = %1")
                      .arg(c.ordem));
    }
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.linha_producao SET lote_abate_etiqueta_op_destino = 1 "
                             "WHERE id_linha_producao = 1"));

    // A sales order without a destination falls back to the home market.
    tdb->exec(QStringLiteral("INSERT INTO kaldo_ven.ordem_venda (id_ordem_venda, codigo_empresa) VALUES (9, 1)"));
    EXPECT_TRUE(station::LotesAbateDaCaixa::LoteAbateNaEtiqueta(9.0));
    EXPECT_TRUE(station::LotesAbateDaCaixa::LoteAbateNaEtiqueta(QVariant()));
    EXPECT_FALSE(station::LotesAbateDaCaixa::LoteAbateNaEtiqueta(1.0));
    EXPECT_TRUE(station::LotesAbateDaCaixa::LoteAbateNaEtiqueta(QStringLiteral("2")));
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(LoteAbateTest, SummaryShowsTheLotsOfTheBoxItsRowPointsAt) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    entra(QStringLiteral("1001"));
    ASSERT_FALSE(s->pnlResumoLote->isHidden());
    db::Query resumo;
    resumo.setSql(QStringLiteral("SELECT id_lote_entrada FROM kaldo_pcp.lote_entrada WHERE id_tabela_pcp = 2001 "
                                 "AND sequencial_produto = 1001 ORDER BY id_lote_entrada DESC"));
    resumo.afterScroll = [s](db::Query& q) { AcessoTela(s).Q_ResumoAfterScroll(q); };
    resumo.open();
    // Newest link first.
    ASSERT_EQ(s->grdResumoLote->rowCount(), 3);
    EXPECT_EQ(s->grdResumoLote->item(0, 0)->text(), QStringLiteral("103"));
    EXPECT_EQ(s->grdResumoLote->item(0, 1)->text(), QStringLiteral("3"));
    EXPECT_EQ(s->grdResumoLote->item(2, 0)->text(), QStringLiteral("101"));
    EXPECT_EQ(s->grdResumoLote->item(2, 1)->text(), QStringLiteral("4"));
    resumo.next();  // an older box without lots
    EXPECT_EQ(s->grdResumoLote->rowCount(), 0);

    // A row being appended by the label request is not thrown away by a scroll.
    resumo.first();
    s->lotesAbate.resumo().append();
    resumo.next();
    EXPECT_EQ(s->lotesAbate.resumo().state(), db::Query::EditState::Insert);
    EXPECT_EQ(s->lotesAbate.resumo().recordCount(), 3);
    EXPECT_EQ(dialogs.count(), 0);
}

}  // namespace
