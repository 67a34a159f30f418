// Production lot of the box on the demo plant: the automatic lot of the operation and
// of the item, the lot window, the right to change the lot and its supervisor release.
#include "lote_fixture.h"

#include "access/TF_LoginLiberacaoPesagemDesossa.h"
#include "station/AcessoTela.h"
#include "station/TF_ImpressaoEtiquetasAlteraLote.h"
#include "ui/common/QueryTableModel.h"
#include "ui/common/TF_ImpressaoEtiquetasMensagem.h"
#include "ui/common/TF_PesquisaGlobal5.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

class LoteTest : public LoteFixture {
protected:
    // OPERADOR's deboning production lots here are 1 and 31: the demo's traced lot 3,
    // which the operator may also choose, would be one more lot of the operation.
    static void SetUpTestSuite() {
        LoteFixture::SetUpTestSuite();
        tdb->exec(QStringLiteral("DELETE FROM kaldo_pcp.parametro_lote_usuario "
                                 "WHERE id_parametro_lote = 3 AND usuario = 'OPERADOR'"));
    }
    QString painelMensagem() const { return screen->F_ImpressaoEtiquetasMensagem->Panel1->text(); }
    QString linhaMensagem() const { return screen->F_ImpressaoEtiquetasMensagem->Label1->text(); }
    QColor corMensagem() const {
        return screen->F_ImpressaoEtiquetasMensagem->Panel1->palette().color(QPalette::WindowText);
    }
    QString loteDoItem(int item) const {
        return tdb->scalar(QStringLiteral("SELECT id_parametro_lote FROM kaldo_pcp.item_tabela_pcp "
                                          "WHERE id_item_tabela_pcp = %1").arg(item));
    }
    void loteDoItem(int item, int lote) const {
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET id_parametro_lote = %1 "
                                 "WHERE id_item_tabela_pcp = %2").arg(lote).arg(item));
    }
    void direitos(int permite, int solicita) const {
        tdb->exec(QStringLiteral("UPDATE kaldo_rh.funcionario SET permite_alterar_lote_imp_eqta = %1, "
                                 "solicita_senha_altera_lote = %2 WHERE username = 'OPERADOR'").arg(permite).arg(solicita));
    }
    static TF_ImpressaoEtiquetasAlteraLote* janela(QDialog* d) {
        auto* w = qobject_cast<TF_ImpressaoEtiquetasAlteraLote*>(d);
        EXPECT_NE(w, nullptr) << d->metaObject()->className();
        return w;
    }
    bool clicaLote() { return ui::guarded(screen.get(), [this] { screen->B_LoteClick(); }); }
};

TEST_F(LoteTest, AutomaticLotOfTheOperationThenOfTheItem) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    // Production start: the lowest deboning production lot OPERADOR may use.
    EXPECT_EQ(s->loteDaCaixa.consultaBusca().sqlText(), s->loteDaCaixa.sqlBuscaLote);
    EXPECT_EQ(s->Label22->text(), QStringLiteral("1"));
    EXPECT_EQ(s->Label16->text(), QStringLiteral("Lote Produção Desossa"));
    // Shown below the lot number, clear of the product's description.
    QCoreApplication::processEvents();
    EXPECT_TRUE(s->Label16->isVisible());
    EXPECT_FALSE(s->Label16->geometry().intersects(s->Label5->geometry()));
    EXPECT_EQ(s->Label16->parentWidget(), s->Label22->parentWidget());
    EXPECT_EQ(s->loteDaCaixa.lote().idParametroLote, 1);
    EXPECT_EQ(s->loteDaCaixa.lote().operacao, QStringLiteral("PR"));
    EXPECT_FALSE(s->loteDaCaixa.lote().validaPeso);
    EXPECT_EQ(cor(s->Label22), QColor(Qt::blue));
    EXPECT_EQ(cor(s->Label16), QColor(Qt::blue));
    EXPECT_EQ(cor(s->B_Lote), QColor(0x00, 0x00, 0x80));

    // The item names the leftover lot, which checks weight and pieces.
    loteDoItem(200101, 31);
    entra(QStringLiteral("1001"));
    EXPECT_EQ(s->loteDaCaixa.consultaBusca().sqlText(), s->loteDaCaixa.sqlBuscaLoteOP);
    EXPECT_EQ(s->Label22->text(), QStringLiteral("31"));
    EXPECT_EQ(s->Label16->text(), QStringLiteral("Lote Sobra Desossa"));
    EXPECT_EQ(s->loteDaCaixa.lote().idParametroLote, 31);
    EXPECT_EQ(s->loteDaCaixa.lote().validaQtdePeca, 1);
    EXPECT_TRUE(s->loteDaCaixa.lote().validaPeso);
    EXPECT_EQ(s->loteDaCaixa.lote().sobra, 1);
    EXPECT_FALSE(s->ctx.reclassifica);

    // A reclassification lot reclassifies, and only while it is the lot.
    tdb->exec(QStringLiteral("INSERT INTO kaldo_pcp.parametro_lote_usuario VALUES (21, 'OPERADOR')"));
    loteDoItem(200101, 21);
    entraDeNovo(QStringLiteral("1001"));
    EXPECT_EQ(s->Label22->text(), QStringLiteral("21"));
    EXPECT_EQ(s->loteDaCaixa.lote().operacao, QStringLiteral("RC"));
    EXPECT_TRUE(s->ctx.reclassifica);
    loteDoItem(200101, 1);
    entraDeNovo(QStringLiteral("1001"));
    EXPECT_EQ(s->Label22->text(), QStringLiteral("1"));
    EXPECT_FALSE(s->ctx.reclassifica);
    EXPECT_EQ(s->loteDaCaixa.lote().sobra, 0);
    EXPECT_EQ(dialogs.count(), 0);
    tdb->exec(QStringLiteral("DELETE FROM kaldo_pcp.parametro_lote_usuario WHERE id_parametro_lote = 21 "
                             "AND usuario = 'OPERADOR'"));
}

TEST_F(LoteTest, NoLotAndLotWithoutParameterAreTold) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    tdb->exec(QStringLiteral("DELETE FROM kaldo_pcp.parametro_lote_usuario WHERE usuario = 'OPERADOR' "
                             "AND id_parametro_lote IN (1, 31)"));
    dialogs.accept();
    EXPECT_TRUE(ui::guarded(s, [&] { AcessoTela(s).BuscaLote(); }));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(linhaMensagem(), QStringLiteral("Lote não cadastrado nos lotes de produção para este tipo de operação "
                                              "ou usuário sem permissão para o mesmo!"));
    EXPECT_TRUE(s->Label22->text().isEmpty());
    // The item's lot is not permitted either.
    dialogs.accept();
    entra(QStringLiteral("1001"));
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Lote não cadastrado nos lotes de produção")));
    tdb->exec(QStringLiteral("INSERT INTO kaldo_pcp.parametro_lote_usuario VALUES (1, 'OPERADOR'), (31, 'OPERADOR')"));

    // A number that names no lot of the company.
    AcessoTela(s).mostraLote(QStringLiteral("999"));
    dialogs.accept();
    EXPECT_TRUE(ui::guarded(s, [&] { AcessoTela(s).CarregaParametroLote(); }));
    ASSERT_EQ(dialogs.count(), 3);
    EXPECT_EQ(painelMensagem(), QStringLiteral("Lote inválido!"));
    EXPECT_EQ(corMensagem(), QColor(Qt::red));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(LoteTest, LotWindowChangesTheLotOnlyWhenConfirmed) {
    direitos(1, 0);
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    entra(QStringLiteral("1001"));
    ASSERT_EQ(s->Label22->text(), QStringLiteral("1"));

    // Cancelled after a valid number: nothing changes; weighing waits while the window is open.
    bool pesagemNaJanela = true;
    dialogs.run([&](QDialog* d) {
        auto* w = janela(d);
        pesagemNaJanela = s->modo.pesagemAtiva();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Informe o Lote"));
        w->Edit1->setText(QStringLiteral("31"));
        EXPECT_TRUE(w->ValidaLoteInformado());
        EXPECT_EQ(w->Label16->text(), QStringLiteral("Lote Sobra Desossa"));
        w->SpeedButton1->click();
    });
    EXPECT_TRUE(clicaLote());
    EXPECT_FALSE(pesagemNaJanela);
    EXPECT_EQ(s->Label22->text(), QStringLiteral("1"));
    EXPECT_EQ(s->loteDaCaixa.lote().idParametroLote, 1);
    EXPECT_FALSE(s->loteDaCaixa.lote().validaPeso);
    EXPECT_FALSE(s->loteDaCaixa.gerandoCaixaEmLoteEspecificadoPeloUsuario);
    EXPECT_EQ(s->B_Lote->text(), QStringLiteral("<Alt+F9>&Lote"));

    // Numbers that are no lot of this origin and operation keep the window open.
    dialogs.clear();
    QStringList aberta;
    dialogs.run([&](QDialog* d) {
        auto* w = janela(d);
        for (const char* errado : {"11", "abc", "4", ""}) {
            w->Edit1->setText(QString::fromLatin1(errado));
            w->SpeedButton2->click();
            if (w->isVisible())
                aberta << w->Edit1->text();
        }
        w->Edit1->setText(QStringLiteral("31"));
        w->SpeedButton2->click();
    });
    dialogs.accept().accept().accept().accept();
    EXPECT_TRUE(clicaLote());
    EXPECT_EQ(aberta, (QStringList{QStringLiteral("11"), QStringLiteral("abc"), QStringLiteral("4"),
                                   QStringLiteral("0")}));
    ASSERT_EQ(dialogs.count(), 5);
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(dialogs.at(i).contains(QStringLiteral("Lote inválido ou não permitido para o usuário!"))) << i;
    EXPECT_EQ(corMensagem(), QColor(Qt::red));
    // The operator's lot: red captions, and the button offers the way back.
    EXPECT_EQ(s->Label22->text(), QStringLiteral("31"));
    EXPECT_EQ(s->loteDaCaixa.lote().idParametroLote, 31);
    EXPECT_TRUE(s->loteDaCaixa.lote().validaPeso);
    EXPECT_EQ(s->loteDaCaixa.lote().validaQtdePeca, 1);
    EXPECT_TRUE(s->loteDaCaixa.gerandoCaixaEmLoteEspecificadoPeloUsuario);
    EXPECT_EQ(s->B_Lote->text(), QStringLiteral("<Alt+F9>&Voltar Lote"));
    EXPECT_EQ(cor(s->Label22), QColor(Qt::red));
    EXPECT_EQ(cor(s->B_Lote), QColor(Qt::red));
    // The next product keeps it.
    entra(QStringLiteral("1001"));
    EXPECT_EQ(s->Label22->text(), QStringLiteral("31"));
    EXPECT_EQ(loteDoItem(200101), QStringLiteral("1"));

    // Pressing the button again goes back to the automatic lot.
    dialogs.clear();
    EXPECT_TRUE(clicaLote());
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_EQ(s->B_Lote->text(), QStringLiteral("<Alt+F9>&Lote"));
    EXPECT_FALSE(s->loteDaCaixa.gerandoCaixaEmLoteEspecificadoPeloUsuario);
    EXPECT_EQ(s->Label22->text(), QStringLiteral("1"));
    EXPECT_EQ(cor(s->Label22), QColor(Qt::blue));

    // Definitive: the item keeps the lot, the button its caption.
    dialogs.run([&](QDialog* d) {
        auto* w = janela(d);
        w->Edit1->setText(QStringLiteral("31"));
        w->CheckBox1->setChecked(true);
        w->SpeedButton2->click();
    });
    EXPECT_TRUE(clicaLote());
    EXPECT_EQ(loteDoItem(200101), QStringLiteral("31"));
    EXPECT_EQ(s->B_Lote->text(), QStringLiteral("<Alt+F9>&Lote"));
    EXPECT_FALSE(s->loteDaCaixa.gerandoCaixaEmLoteEspecificadoPeloUsuario);
    entra(QStringLiteral("1001"));
    EXPECT_EQ(s->Label22->text(), QStringLiteral("31"));
    EXPECT_EQ(cor(s->Label22), QColor(Qt::blue));
    loteDoItem(200101, 1);

    // Definitive with no order found yet: the lot changes, the item cannot.
    s = abre(1);
    s->ordemSelecionada.fecha();
    dialogs.clear();
    dialogs.run([&](QDialog* d) {
        auto* w = janela(d);
        w->Edit1->setText(QStringLiteral("31"));
        w->CheckBox1->setChecked(true);
        w->SpeedButton2->click();
    });
    dialogs.accept();
    EXPECT_TRUE(clicaLote());
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_EQ(painelMensagem(),
              QStringLiteral("O Lote não pode ser definitivo porque ainda não foi localizada a Ordem de Produção!"));
    EXPECT_EQ(s->Label22->text(), QStringLiteral("31"));
    EXPECT_FALSE(s->loteDaCaixa.gerandoCaixaEmLoteEspecificadoPeloUsuario);
    EXPECT_EQ(loteDoItem(200101), QStringLiteral("1"));
    EXPECT_EQ(dialogs.unexpected(), 0);
    direitos(1, 1);
}

TEST_F(LoteTest, LookupOffersThePermittedLotsOfTheOriginAndOperation) {
    direitos(1, 0);
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    QStringList oferecidos;
    dialogs.run([&](QDialog* d) {
        auto* w = janela(d);
        QTest::keyClick(w->Edit1, Qt::Key_F3);  // the lookup opens over the window
        EXPECT_EQ(w->Edit1->text(), QStringLiteral("31"));
        EXPECT_EQ(w->Label16->text(), QStringLiteral("Lote Sobra Desossa"));
        w->SpeedButton2->click();
    });
    dialogs.run([&](QDialog* d) {
        auto* p = qobject_cast<TF_PesquisaGlobal5*>(d);
        ASSERT_NE(p, nullptr);
        for (int r = 0; r < p->Model->rowCount(); ++r)
            oferecidos << p->Model->value(r, 0).toString();
        // Searching "sobra" in the description finds one lot, taken at once.
        p->Word_Search->setText(QStringLiteral("sobra"));
        p->B_LocalizaClick();
    });
    EXPECT_TRUE(clicaLote());
    oferecidos.sort();
    // Deboning production lots of OPERADOR: not the reprocessing or reclassification ones.
    EXPECT_EQ(oferecidos, (QStringList{QStringLiteral("1"), QStringLiteral("31")}));
    EXPECT_EQ(s->Label22->text(), QStringLiteral("31"));
    EXPECT_EQ(dialogs.unexpected(), 0);
    direitos(1, 1);
}

TEST_F(LoteTest, RightToChangeTheLotAndSupervisorRelease) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    const QString recusa = QStringLiteral("não possui permissão para alterar o lote!");

    // No right: the refusal names the user.
    direitos(0, 0);
    dialogs.accept();
    EXPECT_FALSE(clicaLote());
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(painelMensagem(), QStringLiteral("O usuário \"OPERADOR\" ") + recusa);

    // A user unknown to the staff is stopped without a word.
    tdb->exec(QStringLiteral("UPDATE kaldo_rh.funcionario SET username = 'OPERADOR_FORA' WHERE username = 'OPERADOR'"));
    dialogs.clear();
    EXPECT_FALSE(clicaLote());
    EXPECT_EQ(dialogs.count(), 0);
    tdb->exec(QStringLiteral("UPDATE kaldo_rh.funcionario SET username = 'OPERADOR' WHERE username = 'OPERADOR_FORA'"));

    // OPERADOR must be released. Each case: who proves a password, and what follows.
    direitos(1, 1);
    struct Caso {
        const char* usuario;
        bool senhaCerta;
        bool janelaDoLote;
        const char* recusado;  // user quoted in the refusal
    };
    const Caso casos[] = {
        {"SUPERVISOR", true, true, nullptr},
        {"CONSULTA", true, false, "OPERADOR"},  // proven, but without the right: the operator is refused
        {"SUPERVISOR", false, false, nullptr},  // the release fails: nothing more is said
    };
    for (const auto& c : casos) {
        dialogs.clear();
        dialogs.run([&](QDialog* d) {
            auto* w = qobject_cast<TF_LoginLiberacaoPesagemDesossa*>(d);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Login para Liberação"));
            w->Edit1->setText(QString::fromLatin1(c.usuario));
            w->Edit2->setText(c.senhaCerta ? senha() : QStringLiteral("errada0"));
            w->B_OkClick();
        });
        if (c.janelaDoLote)
            dialogs.run([&](QDialog* d) { janela(d)->SpeedButton1->click(); });
        if (c.recusado)
            dialogs.accept();
        clicaLote();
        EXPECT_EQ(dialogs.pending(), 0) << c.usuario;
        EXPECT_EQ(dialogs.unexpected(), 0) << c.usuario;
        EXPECT_EQ(dialogs.count(), 1 + (c.janelaDoLote ? 1 : 0) + (c.recusado ? 1 : 0)) << c.usuario;
        if (c.recusado) {
            EXPECT_EQ(painelMensagem(),
                      QStringLiteral("O usuário \"") + QString::fromLatin1(c.recusado) + QStringLiteral("\" ") + recusa);
        }
        EXPECT_EQ(s->Label22->text(), QStringLiteral("1")) << c.usuario;
    }
}

}  // namespace
