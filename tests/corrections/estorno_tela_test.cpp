// Reversal from the station screen as the demo supervisor on line 1 (deboning): the
// label window answered by script, the label typed or read on a pseudo-terminal reader,
// the outcome, the last box of the station with its time limit. Clock pinned.
#include "EstornoTelaFixture.h"

namespace {

using estorno_tela::EstornoTelaTest;
using estorno_tela::TF_ImpressaoEtiquetasDetalhe;

// One screen stays open through three reversals in a row, so each later one also proves that the
// one before left the mode and the button usable. The first box is really reversed; the other two
// attempts must end in a message.
TEST_F(EstornoTelaTest, TypedLabelIsReversedAndTheScreenIsBackInProduction) {
    const QString numero = criaCaixa(990000001);
    auto* s = abre();
    ASSERT_TRUE(s->B_Estorno->isEnabled());
    ui::ScriptedDialogs dialogs;
    QString titulo;
    bool emEstorno = false;
    dialogs.accept([&](QDialog* d) {
        titulo = d->windowTitle();
        // Mode and button are sampled inside the callback because the reversal mode exists only
        // while the label window is up. Once B_EstornoClick returns, the screen is already back in
        // production, as the checks further down expect.
        emEstorno = s->modo.estorno() && !s->B_Estorno->isEnabled();
        digita(numero, QStringLiteral("2"))(d);
    });
    dialogs.accept();  // the outcome
    ui::guarded(s, [&] { s->B_EstornoClick(); });
    EXPECT_EQ(titulo, QStringLiteral("Estorno de Etiqueta"));
    EXPECT_TRUE(emEstorno);
    EXPECT_EQ(estorno(numero), QStringLiteral("1|0|2"));
    // Exactly two dialogs are expected, the label window at 0 and the outcome at 1. This is an
    // ASSERT because the next line reads index 1, which does not exist if the command stopped
    // early.
    ASSERT_EQ(dialogs.count(), 2) << mostrados(dialogs);
    EXPECT_TRUE(dialogs.at(1).contains(QStringLiteral("Estorno de Etiqueta realizado com sucesso!")));
    EXPECT_EQ(dialogs.unexpected(), 0);
    // Back in production, the product field locked until the next entry.
    EXPECT_FALSE(s->modo.estorno());
    EXPECT_TRUE(s->modo.producao());
    EXPECT_TRUE(s->B_Estorno->isEnabled());
    EXPECT_FALSE(s->Edit2->isEnabled());
    EXPECT_TRUE(s->BitBtn3->isEnabled()) << "a deboning line keeps its confirmation";

    // The same label again: the record is still there, reversed.
    ui::ScriptedDialogs outra;
    outra.accept(digita(numero, QStringLiteral("2")));
    outra.accept();
    ui::guarded(s, [&] { s->B_EstornoClick(); });
    EXPECT_TRUE(outra.anyContains(QStringLiteral("A Etiqueta ") + numero + QStringLiteral(" já passou pelo Estorno!")))
        << mostrados(outra);
    EXPECT_EQ(estorno(numero), QStringLiteral("1|0|2"));

    // A number that does not exist leaves OK off in the window.
    ui::ScriptedDialogs inexistente;
    // Starts as true so that the EXPECT_FALSE below can only pass if the callback ran and wrote
    // the state of OK into it.
    bool ok = true;
    // The script leaves the window by rejecting it, since OK is off for an unknown number. The
    // accept queued next answers the message about the missing label.
    inexistente.reject([&](QDialog* d) { digita(QStringLiteral("123456789012"), QStringLiteral("2"), &ok)(d); });
    inexistente.accept();
    ui::guarded(s, [&] { s->B_EstornoClick(); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(inexistente.anyContains(QStringLiteral("Número de Etiqueta inexistente ou já expedida!")))
        << mostrados(inexistente);
}

// With the workflow switched on, an accepted window files a request instead of reversing: the box
// keeps its "0|1|-" state and one row appears in solicitacao_estorno_producao. The second half
// repeats the request to prove that a pending one is not duplicated.
TEST_F(EstornoTelaTest, WorkflowOnTellsTheRequestWentForApproval) {
    // Written before abre(), so the setting is already in force whether it is read when the screen
    // opens or when the command runs.
    tdb->exec(QStringLiteral("UPDATE kaldo.config_kaldo SET utiliza_wf_producao = '1'"));
    const QString numero = criaCaixa(990000002);
    auto* s = abre();
    ui::ScriptedDialogs dialogs;
    dialogs.accept(digita(numero, QStringLiteral("3")));
    dialogs.accept();
    ui::guarded(s, [&] { s->B_EstornoClick(); });
    EXPECT_TRUE(dialogs.anyContains(QStringLiteral("Estorno encaminhado para aprovação!")));
    EXPECT_EQ(estorno(numero), QStringLiteral("0|1|-"));
    // The request row is tied to the box by id_lote_entrada, while the test knows the printed
    // number, hence the join to lote_entrada to count the requests of this box alone.
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.solicitacao_estorno_producao s"
                                         " JOIN kaldo_pcp.lote_entrada l USING (id_lote_entrada) WHERE l.numero_caixa = '%1'")
                              .arg(numero)),
              QStringLiteral("1"));

    // Asked again: the station's message, no error, nothing more written.
    ui::ScriptedDialogs segunda;
    segunda.accept(digita(numero, QStringLiteral("3")));
    segunda.accept();
    ui::guarded(s, [&] { s->B_EstornoClick(); });
    EXPECT_TRUE(segunda.anyContains(QStringLiteral("A Etiqueta ") + numero +
                                    QStringLiteral(" já possui uma solicitação de estorno aguardando aprovação!")))
        << mostrados(segunda);
    // Finding the expected message does not exclude an error dialog beside it, so every dialog
    // shown is checked by class name.
    for (int i = 0; i < segunda.count(); ++i)
        EXPECT_NE(segunda.at(i).className, QStringLiteral("TF_Erro")) << mostrados(segunda);
    EXPECT_EQ(segunda.unexpected(), 0);
    // The count must still be 1. A result of 2 would mean that the repeated request was stored as
    // well.
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.solicitacao_estorno_producao s"
                                         " JOIN kaldo_pcp.lote_entrada l USING (id_lote_entrada) WHERE l.numero_caixa = '%1'")
                              .arg(numero)),
              QStringLiteral("1"));
    EXPECT_FALSE(s->modo.estorno());
}

// Both motive refusals happen inside the callback of the label window. The two accepts queued
// after the reject answer the messages raised by SpeedButton2Click, and the window itself is only
// rejected when the callback is over.
TEST_F(EstornoTelaTest, MotiveChecksKeepTheWindowOpen) {
    const QString numero = criaCaixa(990000003);
    auto* s = abre();
    ui::ScriptedDialogs dialogs;
    dialogs.reject([&](QDialog* d) {
        auto* j = qobject_cast<TF_ImpressaoEtiquetasDetalhe*>(d);
        j->AdrockRadioButton2->click();
        j->Edit1->setText(numero);
        // setText does not move the focus, so the exit handler is called by hand. It is this
        // handler that looks up the label, fills lblDetNumeroSerie and switches OK on, as the next
        // two checks show.
        ui::guarded(j, [&] { j->Edit1Exit(); });
        EXPECT_TRUE(j->okHabilitado());
        EXPECT_EQ(j->lblDetNumeroSerie->text(), numero);
        j->SpeedButton2Click();  // no motive
        j->edtMotivoEstorno->setText(QStringLiteral("77"));
        j->SpeedButton2Click();  // unknown motive
        // Still visible after two presses of OK: a refused motive, whether empty or unknown, must
        // return to the window so that the operator can correct it.
        EXPECT_TRUE(j->isVisible());
    });
    dialogs.accept();
    dialogs.accept();
    ui::guarded(s, [&] { s->B_EstornoClick(); });
    // The dialogs are numbered in the order they opened: 0 is the label window, 1 the message
    // about the empty motive, 2 the one about motive 77. A different count would make the indexes
    // below point at the wrong dialog.
    ASSERT_EQ(dialogs.count(), 3) << mostrados(dialogs);
    EXPECT_TRUE(dialogs.at(1).contains(QStringLiteral("É necessário informar o motivo do Estorno!")));
    EXPECT_TRUE(dialogs.at(2).contains(QStringLiteral("O Motivo de Estorno informado(77) não foi encontrado!")));
    EXPECT_EQ(estorno(numero), QStringLiteral("0|1|-"));
    EXPECT_FALSE(s->modo.estorno());
}

TEST_F(EstornoTelaTest, RefusalsBeforeAnythingIsWritten) {
    const QString outraOrigem = criaCaixa(990000004);
    // The order's own origin is cleared and the item's is set to 'M', so the origin has to come
    // from the item. The expected text then sends the box to "Miúdos".
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET origem = NULL WHERE id_tabela_pcp = 2001;"
                             "UPDATE kaldo_pcp.item_tabela_pcp SET origem = 'M' WHERE id_item_tabela_pcp = 200101"));
    auto* s = abre();
    struct Caso {
        QString numero;
        QString texto;
    };
    const Caso casos[] = {
        {outraOrigem, QStringLiteral("A Etiqueta ") + outraOrigem + QStringLiteral(" deverá ser estornada pelo Miúdos!")},
    };
    for (const Caso& c : casos) {
        ui::ScriptedDialogs dialogs;
        // Motive 1 is one that other tests here reverse boxes with, so a refusal in this loop
        // comes from the box and not from the motive.
        dialogs.accept(digita(c.numero, QStringLiteral("1")));
        dialogs.accept();
        ui::guarded(s, [&] { s->B_EstornoClick(); });
        EXPECT_TRUE(dialogs.anyContains(c.texto)) << c.texto.toStdString();
        EXPECT_EQ(estorno(c.numero), QStringLiteral("0|1|-"));
    }
    // The item gets its 'P' back before the blocked box is tried. Otherwise the next box could be
    // refused for its origin and the test would say nothing about the block.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET origem = 'P' WHERE id_item_tabela_pcp = 200101"));

    // Blocked box: the warning and a silent stop, screen back in production.
    const QString bloqueada = criaCaixa(990000005);
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET bloqueado = 1 WHERE id_lote_entrada = 990000005"));
    ui::ScriptedDialogs dialogs;
    dialogs.accept(digita(bloqueada, QStringLiteral("1")));
    dialogs.answer(QMessageBox::Ok);
    ui::guarded(s, [&] { s->B_EstornoClick(); });
    EXPECT_TRUE(dialogs.anyContains(QStringLiteral("A Etiqueda informada [") + bloqueada +
                                    QStringLiteral("] encontra-se BLOQUEADA! Não é possível efetuar o estorno!")));
    EXPECT_EQ(estorno(bloqueada), QStringLiteral("0|1|-"));
    EXPECT_FALSE(s->modo.estorno());
    EXPECT_TRUE(s->B_Estorno->isEnabled());
}

TEST_F(EstornoTelaTest, ClosedPalletAsksFirstAndYesPrintsItsNewLabel) {
    testsupport::VirtualPrinter impressora;
    // The pallet is created with situacao 'C', the finished state that the question mentions, and
    // with item 200102 and product 1002, the same pair given to the two boxes below.
    tdb->exec(QStringLiteral("INSERT INTO kaldo_pcp.pallet (id_pallet, situacao, id_item_tabela_pcp, sequencial_produto, origem,"
                             " tipo, codigo_almoxarifado, data_abertura) VALUES (99001, 'C', 200102, 1002, 'P', 'N', 10, sysdate())"));
    // Two boxes are needed: the first is reversed and the second stays on the pallet, so the count
    // at the end has something left to find.
    const QString a = criaCaixa(990000006, 0, 200102, 1002), b = criaCaixa(990000007, 0, 200102, 1002);
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET id_pallet = 99001 WHERE id_lote_entrada IN (990000006, 990000007)"));
    auto* s = abre(impressora.portName());
    // The product whose item labels pallets, entered as the operator does.
    s->Edit2->setText(QStringLiteral("1002"));
    ASSERT_TRUE(ui::guarded(s, [&] { s->Edit2Exit(); }));
    // A precondition of the whole test: if the selected item did not label pallets, no new pallet
    // label could be expected and the wait for the print job would only time out.
    ASSERT_TRUE(s->ordemSelecionada.item().imprimeEtiquetaPallet);
    // Print workers run apart from the test. They are drained before the job count is taken, so
    // that a label still in progress is not mistaken later for the one the reversal prints.
    labels::waitForAllWorkers();
    const int antes = impressora.jobCount();
    const QString pergunta = QStringLiteral("Atenção! Essa etiqueta pertence ao Pallet 99001 já finalizado, caso confirme a "
                                            "operação uma nova Etiqueta de Pallet será impressa!");

    // Answering No must leave the box as it was. The same box is used again for the Yes answer,
    // which also shows that a declined question does not block a later reversal.
    ui::ScriptedDialogs nao;
    nao.accept(digita(a, QStringLiteral("1")));
    nao.answer(QMessageBox::No);
    ui::guarded(s, [&] { s->B_EstornoClick(); });
    EXPECT_TRUE(nao.anyContains(pergunta)) << mostrados(nao);
    EXPECT_EQ(estorno(a), QStringLiteral("0|1|-"));

    ui::ScriptedDialogs sim;
    sim.accept(digita(a, QStringLiteral("1")));
    sim.answer(QMessageBox::Yes);
    sim.accept();  // the outcome
    ui::guarded(s, [&] { s->B_EstornoClick(); });
    EXPECT_TRUE(sim.anyContains(pergunta));
    EXPECT_EQ(estorno(a), QStringLiteral("1|0|1"));
    // Waiting has two stages: first the workers finish sending, then the printer's job count is
    // polled for at most 10 seconds while events keep running, because the job may be registered a
    // little after it was sent.
    labels::waitForAllWorkers();
    QElapsedTimer t;
    t.start();
    while (impressora.jobCount() < antes + 1 && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A short extra pause before the exact comparison, so that a surplus second label would also
    // be counted. Without it the loop would leave at the first job and miss a duplicate.
    QThread::msleep(300);
    ASSERT_EQ(impressora.jobCount(), antes + 1) << mostrados(sim);
    // Job files carry a sequence number padded to six digits, so with antes = 0 the file opened is
    // job-000001.zpl, and with antes = 3 it is job-000004.zpl.
    QFile job(impressora.folder() + QStringLiteral("/job-%1.zpl").arg(antes + 1, 6, 10, QLatin1Char('0')));
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    const QString zpl = QString::fromUtf8(job.readAll());
    // In ZPL, ^FD starts the data of a field, so this looks for a printed field that begins with
    // "PALLET " and not just for the word anywhere in the job.
    EXPECT_TRUE(zpl.contains(QStringLiteral("^FDPALLET "))) << zpl.toStdString();
    // The pallet now counts the one box left.
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE id_pallet = 99001 AND producao = 1")),
              QStringLiteral("1"));
    Q_UNUSED(b);
}

// Reading modes of the window by FORMA_LEITURA, on a station without a serial reader
// (always typing) and with one on a pseudo-terminal.
TEST_F(EstornoTelaTest, ReadingModesByTheOperatorsSetting) {
    testsupport::Pty leitor;
    // The four flags are reader enabled, reader checked, manual enabled and manual checked. For
    // example, "A" with a serial reader leaves both choices enabled with the reader checked, while
    // "L" without one drops to manual only, exactly like "M".
    const struct {
        const char* forma;
        bool serial;
        bool leitorHabilitado, leitorMarcado, manualHabilitado, manualMarcado;
    } casos[] = {
        {"L", true, true, true, false, false},  {"M", true, false, false, true, true},
        {"A", true, true, true, true, false},   {"L", false, false, false, true, true},
        {"M", false, false, false, true, true}, {"A", false, false, false, true, true},
    };
    for (const auto& c : casos) {
        // The port is passed with its quotes already on, so that the other case can put in a bare
        // NULL. Quotes in the statement itself would store the text 'NULL' as a port name.
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_usuario_estorno SET forma_leitura = '%1' WHERE usuario = 'SUPERVISOR';"
                                 "UPDATE kaldo_pcp.parametro_balanca SET tipo_leitor = '%2', porta_leitor = %3"
                                 " WHERE estacao = 'ESTACAO-SERIAL'")
                      .arg(QLatin1String(c.forma), c.serial ? QStringLiteral("S") : QStringLiteral("U"),
                           c.serial ? QStringLiteral("'%1'").arg(leitor.slavePath()) : QStringLiteral("NULL")));
        auto* s = abre();
        ui::ScriptedDialogs dialogs;
        bool lh = false, lm = false, mh = false, mm = false, configura = false;
        // The callback only copies the states and rejects the window. They are compared
        // afterwards, where a mismatch can be reported with the name of the case.
        dialogs.reject([&](QDialog* d) {
            auto* j = qobject_cast<TF_ImpressaoEtiquetasDetalhe*>(d);
            lh = j->AdrockRadioButton1->isEnabled();
            lm = j->AdrockRadioButton1->isChecked();
            mh = j->AdrockRadioButton2->isEnabled();
            mm = j->AdrockRadioButton2->isChecked();
            // isHidden() reports whether this button itself was hidden, whereas isVisible() would
            // also depend on the parents being shown.
            configura = !j->B_ConfigScanner->isHidden();
        });
        ui::guarded(s, [&] { s->B_EstornoClick(); });
        const std::string nome = std::string(c.forma) + (c.serial ? " serial" : " sem leitor");
        EXPECT_EQ(lh, c.leitorHabilitado) << nome;
        EXPECT_EQ(lm, c.leitorMarcado) << nome;
        EXPECT_EQ(mh, c.manualHabilitado) << nome;
        EXPECT_EQ(mm, c.manualMarcado) << nome;
        // The scanner settings button depends on the station having a serial reader and not on the
        // operator's mode: with "M" and a serial reader it is offered although typing is the only
        // choice.
        EXPECT_EQ(configura, c.serial) << nome;
        // Screen and login are dropped in each round so that the next abre() builds them again
        // after the settings of the next case are written.
        screen.reset();
        login.reset();
    }
}

// The serial reader: a 12-character reading (box number and plant code) fills the
// window; NULs are dropped; a reading of a length without layout does nothing.
TEST_F(EstornoTelaTest, SerialReaderReadingDecodedThroughTheBarcodeLayout) {
    testsupport::Pty leitor;
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_balanca SET tipo_leitor = 'S', porta_leitor = '%1'"
                             " WHERE estacao = 'ESTACAO-SERIAL'")
                  .arg(leitor.slavePath()));
    const QString numero = criaCaixa(990000008);
    auto* s = abre();
    ui::ScriptedDialogs dialogs;
    QString lido, curto;
    bool ok = false;
    dialogs.accept([&](QDialog* d) {
        auto* j = qobject_cast<TF_ImpressaoEtiquetasDetalhe*>(d);
        // Waits by running the event loop, since a reading from the port is delivered through it
        // and a plain sleep would hold it back. After 3 seconds it gives up without failing; the
        // checks after the command then show what did not arrive.
        auto espera = [&](auto pronto) {
            QElapsedTimer t;
            t.start();
            while (!pronto() && t.elapsed() < 3000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        };
        leitor.write(QByteArray("12345\r\n"));
        // The condition is never true, so the full 3 seconds pass. That nothing happens after the
        // five-character reading can only be shown by giving it time to happen.
        espera([] { return false; });
        curto = j->Edit1->text();
        QByteArray leitura = numero.toLatin1();
        // The NUL makes the raw reading 13 bytes long. Only when it is dropped is the length 12
        // again, which selects the layout, so a filled field proves that the cleaning comes before
        // the length is looked at.
        leitura.insert(3, '\0');
        leitor.write(leitura + "\r\n");
        espera([&] { return !j->Edit1->text().isEmpty(); });
        lido = j->Edit1->text();
        ok = j->okHabilitado();
        j->edtMotivoEstorno->setText(QStringLiteral("1"));
        if (ok)
            j->SpeedButton2Click();
    });
    dialogs.accept();
    ui::guarded(s, [&] { s->B_EstornoClick(); });
    EXPECT_TRUE(curto.isEmpty());
    EXPECT_EQ(lido, numero) << mostrados(dialogs);
    EXPECT_TRUE(ok);
    EXPECT_EQ(estorno(numero), QStringLiteral("1|0|1"));
}

// Alt+F11: the station's newest box, within the time limit of the parameters (5 s).
TEST_F(EstornoTelaTest, LastBoxWithinTheTimeLimit) {
    // The cases sit around the limit of 5 seconds, which is inclusive: a box aged 4 or 5 seconds
    // is reversed, one aged 6 is refused.
    const struct {
        int segundos;
        bool estorna;
    } casos[] = {{4, true}, {5, true}, {6, false}};
    qint64 id = 990000100;
    for (const auto& c : casos) {
        // The id is raised before use, so the rounds create boxes 990000101, 990000102 and
        // 990000103. The second argument is the age of the box in seconds.
        const QString numero = criaCaixa(++id, c.segundos);
        auto* s = abre();
        // The last-box command works from the production summary, so the summary of order 2001 is
        // loaded first. The ASSERT below makes sure that it names the box just created and not one
        // left over from elsewhere.
        s->BuscaResumoProducao(db::UsuarioBanco(), 2001);
        ASSERT_EQ(s->producaoTerminal.resumo().fieldByName(QStringLiteral("NUMERO_CAIXA")).asString(), numero);
        ui::ScriptedDialogs dialogs;
        dialogs.answer(QMessageBox::Yes);  // "Deseja estornar a última pesagem?"
        dialogs.answer(QMessageBox::Ok);   // the time-limit warning when it comes
        ASSERT_TRUE(s->b_EstornaUltimaEtiqueta->isEnabled());
        ui::guarded(s, [&] { s->b_EstornaUltimaEtiquetaClick(); });
        // No motive is typed in this command. The 1 at the end of the expected state comes from
        // the production parameters; LastBoxRefusals covers the case where they hold none.
        EXPECT_EQ(estorno(numero), c.estorna ? QStringLiteral("1|0|1") : QStringLiteral("0|1|-")) << c.segundos;
        // The warning and the reversal exclude each other, so one flag decides both: the text must
        // appear exactly when the box is not reversed.
        EXPECT_EQ(dialogs.anyContains(QStringLiteral("A mesma ultrapassou o limite de 5 segundos parametrizados.")),
                  !c.estorna)
            << c.segundos;
        EXPECT_FALSE(s->modo.estorno());
        // Takes the box out of production so that it cannot turn up as the station's last box in a
        // later round or test.
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET producao = 0 WHERE id_lote_entrada = %1").arg(id));
        screen.reset();
        login.reset();
    }
}

TEST_F(EstornoTelaTest, LastBoxRefusals) {
    auto* s = abre();
    // No label of this station for the order.
    s->BuscaResumoProducao(db::UsuarioBanco(), 987654);
    ui::ScriptedDialogs vazio;
    vazio.answer(QMessageBox::Yes);
    vazio.answer(QMessageBox::Ok);
    ui::guarded(s, [&] { s->b_EstornaUltimaEtiquetaClick(); });
    EXPECT_TRUE(vazio.anyContains(QStringLiteral("Não foi encontrada a última etiqueta para esta Estação de Trabalho")));
    EXPECT_FALSE(s->modo.estorno());

    // A box from a pre-label must go through the general reversal.
    const QString numero = criaCaixa(990000200, 1);
    tdb->exec(QStringLiteral("INSERT INTO kaldo_pcp.producao_automatica (id_producao_automatica, id_pre_etiqueta, id_lote_entrada)"
                             " VALUES (990000200, 44, 990000200)"));
    // The summary loaded above was for an order without labels and predates this box, so it has to
    // be loaded again before the command can find it.
    s->BuscaResumoProducao(db::UsuarioBanco(), 2001);
    ui::ScriptedDialogs pre;
    pre.answer(QMessageBox::Yes);
    pre.accept();
    ui::guarded(s, [&] { s->b_EstornaUltimaEtiquetaClick(); });
    EXPECT_TRUE(pre.anyContains(QStringLiteral("Última etiqueta gerada através da Pré-Etiqueta"))) << mostrados(pre);
    EXPECT_EQ(estorno(numero), QStringLiteral("0|1|-"));

    // No motive in the parameters.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametros SET id_motivo_estorno = NULL"));
    screen.reset();
    login.reset();
    s = abre();
    ui::ScriptedDialogs semMotivo;
    semMotivo.answer(QMessageBox::Yes);
    semMotivo.answer(QMessageBox::Ok);
    ui::guarded(s, [&] { s->b_EstornaUltimaEtiquetaClick(); });
    EXPECT_TRUE(semMotivo.anyContains(
        QStringLiteral("ATENÇÃO: É necessário configurar nos parâmetros da produção o motivo do estorno!")));
    // The link to the pre-label is cleared and the box leaves production, so that neither is met
    // by later tests that look for the station's last box.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.producao_automatica SET id_lote_entrada = NULL WHERE id_producao_automatica = 990000200;"
                             "UPDATE kaldo_pcp.lote_entrada SET producao = 0 WHERE id_lote_entrada = 990000200"));
}

}  // namespace

namespace {

// A reading decoded by the 12-character layout: with the company printing its plant
// code the box number is the whole reading; without, its first nine characters.
TEST_F(EstornoTelaTest, BarcodeDecodedWithAndWithoutThePlantCode) {
    const QString numero = criaCaixa(990000300);
    const struct {
        int imprimeEmpresa;
        QString leitura;
        bool encontra;
    } casos[] = {
        {1, numero, true},
        {0, numero, false},  // nine characters name no box
    };
    for (const auto& c : casos) {
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_numero_etiqueta SET imprime_empresa = %1 WHERE codigo_empresa = 1")
                      .arg(c.imprimeEmpresa));
        // The window is built here without the station screen, so the terminal, the calling
        // command and the company are filled in by hand. Company 1 is the one whose
        // imprime_empresa setting is switched above.
        correcoes::ContextoDetalhe contexto;
        contexto.nomeTerminal = QStringLiteral("ESTACAO-SERIAL");
        TF_ImpressaoEtiquetasDetalhe j(contexto);
        j.origemChamada = QStringLiteral("ESTORNO_PRODUCAO");
        j.empresaLinha = 1;
        ui::ScriptedDialogs dialogs;
        // Answers the message of the case where no box is found. The case that finds its box
        // raises no message and leaves this answer unused.
        dialogs.accept();
        // The handler is called directly, without a port, but with the line ending a reader sends.
        // The CR and LF must not count towards the length: 14 characters arrive and the
        // 12-character layout has to be chosen.
        ASSERT_TRUE(ui::guarded(&j, [&] { j.DataPacketLeitorPacket(c.leitura + QStringLiteral("\r\n")); }));
        EXPECT_EQ(j.Edit1->text(), c.encontra ? numero : QString()) << c.imprimeEmpresa;
        EXPECT_EQ(j.okHabilitado(), c.encontra);
        EXPECT_EQ(dialogs.anyContains(QStringLiteral("Número de Etiqueta inexistente !")), !c.encontra);
        // A reading whose length has no layout does nothing at all.
        ui::ScriptedDialogs nada;
        ASSERT_TRUE(ui::guarded(&j, [&] { j.DataPacketLeitorPacket(QStringLiteral("1234567")); }));
        EXPECT_EQ(nada.count(), 0);
    }
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_numero_etiqueta SET imprime_empresa = 1 WHERE codigo_empresa = 1"));
}

// The last box of a closed order: the window's closed-order message, and the box is
// reversed all the same (the window is not shown in this command).
TEST_F(EstornoTelaTest, LastBoxOfAClosedOrderIsStillReversed) {
    // The label window refuses a box of a closed order by leaving OK off, but here the window is
    // not shown and its message does not stop the command. The age of 1 second keeps the time
    // limit out of the way.
    const QString numero = criaCaixa(990000400, 1);
    auto* s = abre();
    s->BuscaResumoProducao(db::UsuarioBanco(), 2001);
    // The order is closed only after the summary is loaded, so the last box is already known when
    // the command runs.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET situacao = 'E' WHERE id_tabela_pcp = 2001"));
    ui::ScriptedDialogs dialogs;
    dialogs.answer(QMessageBox::Yes);
    dialogs.accept();
    ui::guarded(s, [&] { s->b_EstornaUltimaEtiquetaClick(); });
    // The order is reopened right after the command and ahead of the checks, because other tests
    // work on order 2001 too.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET situacao = 'A' WHERE id_tabela_pcp = 2001"));
    EXPECT_TRUE(dialogs.anyContains(QStringLiteral("A Ordem de Produção 2001 já foi encerrada."))) << mostrados(dialogs);
    EXPECT_EQ(estorno(numero), QStringLiteral("1|0|1"));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

// A database failure in the reversal reaches the error dialog, leaves every row as it
// was and the screen back in production.
TEST_F(EstornoTelaTest, FailureReachesTheErrorDialogAndWritesNothing) {
    const QString numero = criaCaixa(990000500);
    // The box is placed on the lowest free shelf position, so that the test can tell whether a
    // failed reversal lets go of it. The trigger raises an error only when a row is about to get
    // estorno = 1; other updates of lote_entrada still go through.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_prateleira SET id_lote_entrada = 990000500 WHERE id_item_prateleira ="
                             " (SELECT min(id_item_prateleira) FROM kaldo_pcp.item_prateleira WHERE id_lote_entrada IS NULL);"
                             "CREATE OR REPLACE FUNCTION public.falha_estorno() RETURNS trigger LANGUAGE plpgsql AS $$"
                             " BEGIN IF NEW.estorno = 1 THEN RAISE EXCEPTION 'falha simulada'; END IF; RETURN NEW; END $$;"
                             "CREATE TRIGGER falha_estorno BEFORE UPDATE ON kaldo_pcp.lote_entrada FOR EACH ROW"
                             " EXECUTE FUNCTION public.falha_estorno();"));
    auto* s = abre();
    ui::ScriptedDialogs dialogs;
    dialogs.accept(digita(numero, QStringLiteral("1")));
    dialogs.accept();
    ui::guarded(s, [&] { s->B_EstornoClick(); });
    // Removed as soon as the command returns, since any later reversal in this table would run
    // into the simulated failure.
    tdb->exec(QStringLiteral("DROP TRIGGER falha_estorno ON kaldo_pcp.lote_entrada"));
    EXPECT_TRUE(dialogs.anyContains(QStringLiteral("falha simulada"))) << mostrados(dialogs);
    EXPECT_FALSE(dialogs.anyContains(QStringLiteral("realizado com sucesso")));
    EXPECT_EQ(estorno(numero), QStringLiteral("0|1|-"));
    // The shelf position must still hold the box. Were it freed although the reversal failed, the
    // box would remain in production with no place on the shelf.
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.item_prateleira WHERE id_lote_entrada = 990000500")),
              QStringLiteral("1"));
    EXPECT_FALSE(s->modo.estorno());
    EXPECT_TRUE(s->B_Estorno->isEnabled());
}

}  // namespace

namespace {

// On an automated line the window reads a pre-label: its box is reversed and the
// pre-label row is freed with the motive as its message; a pre-label without a box
// names its last occurrence and leaves OK off.
TEST_F(EstornoTelaTest, PreLabelOfAnAutomatedLine) {
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.linha_producao SET utiliza_esteira_automatizada = 1 WHERE id_linha_producao = 1"));
    // The guard switches the line back on every way out of the test, including the early return of
    // a failed ASSERT. It has to stay in a named variable, because a temporary would run its
    // action at once.
    auto volta = qScopeGuard([] {
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.linha_producao SET utiliza_esteira_automatizada = 0 WHERE id_linha_producao = 1"));
    });
    const QString numero = criaCaixa(990000600);
    // Two pre-labels are prepared: 7700600 holds the box just created, and 7700601 holds none but
    // carries an error message, which the window should show as its last occurrence.
    tdb->exec(QStringLiteral("INSERT INTO kaldo_pcp.producao_automatica (id_producao_automatica, id_pre_etiqueta, id_lote_entrada)"
                             " VALUES (990000600, 7700600, 990000600), (990000601, 7700601, NULL);"
                             "UPDATE kaldo_pcp.producao_automatica SET mensagem_erro = 'BALANCA SEM PESO'"
                             " WHERE id_producao_automatica = 990000601"));
    auto* s = abre();
    // Builds the script that types a pre-label. The inner lambda copies the two strings, since the
    // temporaries passed in are gone by the time the dialog opens; the flags are pointers and must
    // outlive the command.
    auto lePre = [](const QString& pre, const QString& motivo, bool* painel, bool* ok) {
        return [=](QDialog* d) {
            auto* j = qobject_cast<TF_ImpressaoEtiquetasDetalhe*>(d);
            *painel = !j->pnlPreEtiqueta->isHidden();
            j->AdrockRadioButton2->click();
            j->CheckBox3->click();
            j->Edit4->setText(pre);
            // The pre-label goes into Edit4, yet the lookup is still started through Edit1Exit,
            // which handles this field as well once CheckBox3 is on.
            ui::guarded(j, [&] { j->Edit1Exit(); });
            *ok = j->okHabilitado();
            j->edtMotivoEstorno->setText(motivo);
            if (*ok)
                ui::guarded(j, [&] { j->SpeedButton2Click(); });
        };
    };
    bool painel = false, ok = false;
    ui::ScriptedDialogs semCaixa;
    semCaixa.reject(lePre(QStringLiteral("7700601"), QStringLiteral("3"), &painel, &ok));
    semCaixa.accept();
    ui::guarded(s, [&] { s->B_EstornoClick(); });
    // Besides checking the panel, this proves that the callback ran: ok starts as false, so the
    // next check alone would pass even if the window had never opened.
    EXPECT_TRUE(painel);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(semCaixa.anyContains(QStringLiteral("Última ocorrência: BALANCA SEM PESO"))) << mostrados(semCaixa);

    ui::ScriptedDialogs dialogs;
    dialogs.accept(lePre(QStringLiteral("7700600"), QStringLiteral("3"), &painel, &ok));
    dialogs.accept();
    ui::guarded(s, [&] { s->B_EstornoClick(); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(estorno(numero), QStringLiteral("1|0|3")) << mostrados(dialogs);
    // Message and box link are read as one string, with 'livre' standing for an empty link. Motive
    // 3 must therefore give its description inside the message, followed by "#livre".
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT mensagem_erro || '#' || coalesce(id_lote_entrada::text, 'livre')"
                                         "  FROM kaldo_pcp.producao_automatica WHERE id_producao_automatica = 990000600")),
              QStringLiteral("REGISTRO ESTORNADO - < ETIQUETA DANIFICADA > #livre"));
}

}  // namespace

namespace {

// Refusals of the commands that the window cannot see: no reversal reading set for the
// operator, an inactive layout, a box shipped since it was labelled; and the
// "Produto" reading, which names no box number.
TEST_F(EstornoTelaTest, CommandRefusalsAfterTheWindow) {
    // No FORMA_LEITURA: both commands stop at the permission message.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_usuario_estorno SET forma_leitura = NULL WHERE usuario = 'SUPERVISOR'"));
    auto* s = abre();
    // Round 0 runs the general reversal and round 1 the last-box command. Only the second one puts
    // a question before it reaches the permission check, so it needs one more answer.
    for (int comando = 0; comando < 2; ++comando) {
        ui::ScriptedDialogs dialogs;
        if (comando == 1)
            dialogs.answer(QMessageBox::Yes);  // "Deseja estornar a última pesagem?"
        dialogs.answer(QMessageBox::Ok);
        ui::guarded(s, [&] { comando == 0 ? s->B_EstornoClick() : s->b_EstornaUltimaEtiquetaClick(); });
        EXPECT_TRUE(dialogs.anyContains(QString::fromUtf8(correcoes::kSemPermissaoEstorno))) << comando << mostrados(dialogs);
        // The first text of the dialog is skipped, leaving the button captions, where & marks the
        // shortcut letter.
        if (comando == 1)  // the question answers in the station's language
            EXPECT_EQ(dialogs.at(0).texts.mid(1), (QStringList{QStringLiteral("&Sim"), QStringLiteral("&Não")}))
                << mostrados(dialogs);
        EXPECT_EQ(dialogs.unexpected(), 0) << comando;
        EXPECT_FALSE(s->modo.estorno());
    }
    screen.reset();
    login.reset();
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_usuario_estorno SET forma_leitura = 'A' WHERE usuario = 'SUPERVISOR'"));

    // The layout of the box's item is inactive.
    const QString numero = criaCaixa(990000700);
    // The layout in force is the item's own or, when that is null, the one of the product's
    // material. Looking it up this way makes sure that the layout switched off is the one the
    // reversal will check.
    const QString layout = tdb->scalar(QStringLiteral(
        "SELECT coalesce(i.id_layout_exp, m.id_layout_exp) FROM kaldo_pcp.item_tabela_pcp i"
        "  JOIN kaldo_ven.produto p ON p.sequencial_produto = i.sequencial_produto"
        "  LEFT JOIN kaldo_mat.material m ON m.codigo_material = p.codigo_material WHERE i.id_item_tabela_pcp = 200101"));
    // An empty result would leave the UPDATE below without a value in its condition, so the test
    // stops here instead.
    ASSERT_FALSE(layout.isEmpty());
    tdb->exec(QStringLiteral("UPDATE kaldo_ven.layout_exp SET ativo = 0 WHERE id_layout_exp = %1").arg(layout));
    s = abre();
    {
        ui::ScriptedDialogs dialogs;
        dialogs.accept(digita(numero, QStringLiteral("1")));
        dialogs.answer(QMessageBox::Ok);
        ui::guarded(s, [&] { s->B_EstornoClick(); });
        // The layout is active again before the checks, because the blocks that follow use the
        // same box and must fail for reasons of their own.
        tdb->exec(QStringLiteral("UPDATE kaldo_ven.layout_exp SET ativo = 1 WHERE id_layout_exp = %1").arg(layout));
        EXPECT_TRUE(dialogs.anyContains(QStringLiteral("Layout (") + layout +
                                        QStringLiteral(") encontra-se Inativo! Alterar o layout do Produto Origem para "
                                                       "prosseguir com a cópia! [") +
                                        numero + QStringLiteral("]")))
            << mostrados(dialogs);
        EXPECT_EQ(estorno(numero), QStringLiteral("0|1|-"));
        EXPECT_FALSE(s->modo.estorno());
        EXPECT_TRUE(s->B_Estorno->isEnabled());
    }

    // "Produto": the window shows the product's newest box, but the label field stays
    // empty and the command finds no box of an empty number.
    {
        ui::ScriptedDialogs dialogs;
        bool ok = false;
        QString serie;
        dialogs.accept([&](QDialog* d) {
            auto* j = qobject_cast<TF_ImpressaoEtiquetasDetalhe*>(d);
            j->AdrockRadioButton2->click();
            j->CheckBox2->click();
            j->Edit2->setText(QStringLiteral("1001"));
            ui::guarded(j, [&] { j->btnPesquisaProduto->click(); });
            ok = j->okHabilitado();
            serie = j->lblDetNumeroSerie->text();
            j->edtMotivoEstorno->setText(QStringLiteral("1"));
            if (ok)
                ui::guarded(j, [&] { j->SpeedButton2Click(); });
        });
        dialogs.accept();
        ui::guarded(s, [&] { s->B_EstornoClick(); });
        EXPECT_TRUE(ok);
        EXPECT_EQ(serie, numero);
        EXPECT_TRUE(dialogs.anyContains(QStringLiteral("Número de Etiqueta inexistente! []"))) << mostrados(dialogs);
        EXPECT_EQ(estorno(numero), QStringLiteral("0|1|-"));
        EXPECT_FALSE(s->modo.estorno());
    }

    // The station's last box was shipped: the window cannot show it and the command
    // names it shipped; nothing is reversed.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET expedido = 1 WHERE id_lote_entrada = 990000700"));
    // The shipped box must still come out as the station's last one. Without this precondition the
    // command could stop with "not found" and never reach the refusal for shipped boxes.
    s->BuscaResumoProducao(db::UsuarioBanco(), 2001);
    ASSERT_EQ(s->producaoTerminal.resumo().fieldByName(QStringLiteral("NUMERO_CAIXA")).asString(), numero);
    {
        ui::ScriptedDialogs dialogs;
        dialogs.answer(QMessageBox::Yes);
        dialogs.accept();  // the window's "inexistente ou já expedida"
        dialogs.accept();  // the command's "já foi Expedida!"
        ui::guarded(s, [&] { s->b_EstornaUltimaEtiquetaClick(); });
        EXPECT_TRUE(dialogs.anyContains(QStringLiteral("A Etiqueta ") + numero + QStringLiteral(" já foi Expedida!")))
            << mostrados(dialogs);
        EXPECT_EQ(dialogs.unexpected(), 0) << mostrados(dialogs);
        EXPECT_EQ(estorno(numero), QStringLiteral("0|1|-"));
        EXPECT_FALSE(s->modo.estorno());
    }
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET producao = 0 WHERE id_lote_entrada = 990000700"));
}

}  // namespace

