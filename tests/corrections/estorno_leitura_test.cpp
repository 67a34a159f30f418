// Reversal from the station screen, the keyboard and reader side: F11 from the product
// field, and an operator who may only read, with and without a serial reader.
#include "EstornoTelaFixture.h"

namespace {

using estorno_tela::EstornoTelaTest;
using estorno_tela::TF_ImpressaoEtiquetasDetalhe;

}  // namespace

namespace {

// F11 pressed in the product field: the label window is the first window, no check of
// the field the reversal locks comes before it; after it, no field's check follows.
TEST_F(EstornoTelaTest, F11FromTheProductFieldOpensTheLabelWindowFirst) {
    auto* s = abre();
    s->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(s));
    ASSERT_TRUE(s->Edit2->isEnabled());
    s->Edit2->setFocus();
    ASSERT_TRUE(s->Edit2->hasFocus());
    ui::ScriptedDialogs dialogs;
    dialogs.reject();
    QTest::keyClick(s, Qt::Key_F11);
    ASSERT_GE(dialogs.count(), 1);
    EXPECT_EQ(dialogs.at(0).className, QStringLiteral("correcoes::TF_ImpressaoEtiquetasDetalhe")) << mostrados(dialogs);
    EXPECT_EQ(dialogs.count(), 1) << mostrados(dialogs);
    EXPECT_FALSE(s->modo.estorno());
}

}  // namespace

namespace {

// An operator who may only read ("L"): with a serial reader the box is read and
// reversed; a box of a closed order read by the reader is refused like a typed one.
// Without a serial reader the window falls back to typing and the box is typed.
TEST_F(EstornoTelaTest, ReaderOnlyOperatorWithAndWithoutASerialReader) {
    testsupport::Pty leitor;
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_usuario_estorno SET forma_leitura = 'L' WHERE usuario = 'SUPERVISOR';"
                             "UPDATE kaldo_pcp.parametro_balanca SET tipo_leitor = 'S', porta_leitor = '%1'"
                             " WHERE estacao = 'ESTACAO-SERIAL'")
                  .arg(leitor.slavePath()));
    const QString lida = criaCaixa(990000800), encerrada = criaCaixa(990000801), digitada = criaCaixa(990000802);
    auto* s = abre();
    auto le = [&](const QString& numero, bool* ok) {
        return [&, numero, ok](QDialog* d) {
            auto* j = qobject_cast<TF_ImpressaoEtiquetasDetalhe*>(d);
            EXPECT_TRUE(j->AdrockRadioButton1->isChecked());
            EXPECT_FALSE(j->AdrockRadioButton2->isEnabled());
            leitor.write(numero.toLatin1() + "\r\n");
            QElapsedTimer t;
            t.start();
            while (j->lblDetNumeroSerie->text().isEmpty() && t.elapsed() < 3000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            *ok = j->okHabilitado();
            j->edtMotivoEstorno->setText(QStringLiteral("2"));
            if (*ok)
                ui::guarded(j, [&] { j->SpeedButton2Click(); });
        };
    };
    bool ok = false;
    {
        ui::ScriptedDialogs dialogs;
        dialogs.accept(le(lida, &ok));
        dialogs.accept();
        ui::guarded(s, [&] { s->B_EstornoClick(); });
        EXPECT_TRUE(ok);
        EXPECT_EQ(estorno(lida), QStringLiteral("1|0|2")) << mostrados(dialogs);
    }
    {
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET situacao = 'E' WHERE id_tabela_pcp = 2001"));
        ui::ScriptedDialogs dialogs;
        dialogs.reject(le(encerrada, &ok));
        dialogs.accept();  // the closed order, over the window
        ui::guarded(s, [&] { s->B_EstornoClick(); });
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET situacao = 'A' WHERE id_tabela_pcp = 2001"));
        EXPECT_FALSE(ok);
        EXPECT_TRUE(dialogs.anyContains(QStringLiteral("A Ordem de Produção 2001 já foi encerrada."))) << mostrados(dialogs);
        EXPECT_EQ(estorno(encerrada), QStringLiteral("0|1|-"));
    }
    screen.reset();
    login.reset();

    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_balanca SET tipo_leitor = 'U', porta_leitor = NULL"
                             " WHERE estacao = 'ESTACAO-SERIAL'"));
    s = abre();
    ui::ScriptedDialogs dialogs;
    bool manual = false;
    dialogs.accept([&](QDialog* d) {
        auto* j = qobject_cast<TF_ImpressaoEtiquetasDetalhe*>(d);
        manual = j->AdrockRadioButton2->isChecked() && !j->AdrockRadioButton1->isEnabled();
        digita(digitada, QStringLiteral("2"))(d);
    });
    dialogs.accept();
    ui::guarded(s, [&] { s->B_EstornoClick(); });
    EXPECT_TRUE(manual);
    EXPECT_EQ(estorno(digitada), QStringLiteral("1|0|2")) << mostrados(dialogs);
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET producao = 0 WHERE id_lote_entrada = 990000801"));
}

}  // namespace

namespace {

// Alt+F11 over the time limit: the warning belongs to the station screen (the label
// window is never shown in this command), so it opens over the screen, not in a corner.
TEST_F(EstornoTelaTest, LastBoxTimeLimitWarningOpensOverTheScreen) {
    const QString numero = criaCaixa(990000900, 60);
    auto* s = abre();
    s->BuscaResumoProducao(db::UsuarioBanco(), 2001);
    ui::ScriptedDialogs dialogs;
    QWidget* dono = nullptr;
    dialogs.answer(QMessageBox::Yes);
    dialogs.answer(QMessageBox::Ok, [&](QDialog* d) { dono = d->parentWidget(); });
    ui::guarded(s, [&] { s->b_EstornaUltimaEtiquetaClick(); });
    EXPECT_TRUE(dialogs.anyContains(QStringLiteral("A mesma ultrapassou o limite de 5 segundos parametrizados.")))
        << mostrados(dialogs);
    EXPECT_EQ(dono, static_cast<QWidget*>(s));
    EXPECT_EQ(estorno(numero), QStringLiteral("0|1|-"));
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET producao = 0 WHERE id_lote_entrada = 990000900"));
}

}  // namespace
