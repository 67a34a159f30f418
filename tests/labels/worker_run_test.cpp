// The label worker's run: how many labels, which box numbers, what the screen sees,
// failed labels, stopping, the print lock's order and second copies.
#include "worker_fixture.h"

#include "labels/PrintLock.h"
#include "labels/ScreenCalls.h"

#include <future>

using namespace labeltest;

namespace {

using Strings = std::vector<QString>;

}  // namespace

using WorkerRun = WorkerTest;

// A request for 0 labels still runs the loop once. The first status text is built from the raw
// request ("1 de 0"), while the gauge and the closing status already use the corrected total of 1.
TEST_F(WorkerRun, ZeroLabelsMakeOneWithItsStatusTextsAndConfirmation) {
    nextBoxNumber(4512);
    TEtiqueta e = boxRequest();
    e.qtdEtiquetas = 0;
    auto w = run(e);

    EXPECT_TRUE(w->processoTerminado());
    // A lock still held after the worker ends would stall the next worker that queues for it.
    EXPECT_FALSE(labels::printLock().held());
    EXPECT_EQ(renderer->printedBoxes(), Strings{QStringLiteral("0000045124567")});
    // The whole list is compared, so an extra, missing or reordered screen step fails the test.
    // The windows are reopened after the closing status and before the confirmation.
    EXPECT_EQ(screen->events(), (Strings{
                                    QStringLiteral("Status|Etiquetas : 1 de 0"),
                                    QStringLiteral("Barra|0/1"),
                                    QStringLiteral("Avanca"),
                                    QStringLiteral("Status|Etiquetas Impressas: 1 de 1"),
                                    QStringLiteral("ReabreRastreabilidade"),
                                    QStringLiteral("ReabreResumo"),
                                    QStringLiteral("ReabreBuscaPallet"),
                                    QStringLiteral("ReabreSaldoProducao"),
                                    QStringLiteral("MostraConfirmacao|0000045124567"),
                                    QStringLiteral("OcultaConfirmacao"),
                                }));
    EXPECT_EQ(pauses, std::vector<int>{800});
    EXPECT_EQ(screen->offThread, 0) << "a screen step ran off the screen thread";
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '0000045124567'")), 1);
}

TEST_F(WorkerRun, BoxNumbersSuppliedDrawnAndExempt) {
    // "ISENTO" in any letter case never draws a number, for any label.
    for (const char* isento : {"ISENTO", "Isento", "isento"}) {
        // SetUp is called by hand because the framework runs it once per test, and each pass needs
        // a renderer with no printed boxes left over from the pass before.
        SetUp();
        // Sequence draws are not undone by a rollback, so comparing the value before and after
        // also catches a number that was drawn and then dropped.
        const QString before = scalar(QStringLiteral("SELECT last_value FROM kaldo_pcp.sq_numero_caixa"));
        TEtiqueta e = boxRequest();
        e.geraLoteEntrada = false;
        e.numeroCaixa = QString::fromUtf8(isento);
        e.qtdEtiquetas = 3;
        run(e);
        EXPECT_EQ(renderer->printedBoxes(), Strings(3, QString::fromUtf8(isento)));
        EXPECT_EQ(scalar(QStringLiteral("SELECT last_value FROM kaldo_pcp.sq_numero_caixa")), before);
    }

    // A supplied number serves the first label; the others draw theirs with the
    // company's picture and the line's plant code.
    SetUp();
    // The number fills the nine leading digits and 4567 closes the box: 700 gives 000000700 +
    // 4567. The supplied number uses up no draw, so labels two and three get 700 and 701.
    nextBoxNumber(700);
    TEtiqueta e = boxRequest();
    e.numeroCaixa = QStringLiteral("999000111");
    e.qtdEtiquetas = 3;
    // The drawn numbers below still end in 4567, as in the tests that leave this field alone, so
    // the value set here does not reach them.
    e.codigoFabricaCodBar = QStringLiteral("1");  // refreshed from the line for drawn numbers
    run(e);
    EXPECT_EQ(renderer->printedBoxes(), (Strings{QStringLiteral("999000111"), QStringLiteral("0000007004567"),
                                                 QStringLiteral("0000007014567")}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada "
                                   " WHERE numero_caixa IN ('999000111', '0000007004567', '0000007014567')")),
              3);
}

// The failed label has already drawn its number when validation refuses it, so 801 is lost and the
// third label gets 802. The gap is expected, and the run goes on after the failure.
TEST_F(WorkerRun, FailedMiddleLabelIsNeitherRecordedNorPrinted) {
    nextBoxNumber(800);
    // The rule runs inside the worker for each label that reaches validation. iteracaoEtiquetas
    // counts from 1, so 2 is the middle label of three.
    validator->rule = [](TGeraEtiquetaTesteira& w) {
        if (w.etiqueta().iteracaoEtiquetas == 2) {
            w.setValidouEtq(false);
            w.MostraMensagem(QStringLiteral("Informe o Produto!"), 35, true);
        }
    };
    TEtiqueta e = boxRequest();
    e.qtdEtiquetas = 3;
    run(e);

    EXPECT_EQ(renderer->printedBoxes(), (Strings{QStringLiteral("0000008004567"), QStringLiteral("0000008024567")}));
    // The underscore in LIKE matches exactly one character, so the pattern covers 800, 801 and 802
    // together. The next check shows that 801 is the one without a row.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE numero_caixa LIKE '00000080_4567'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '0000008014567'")), 0);
    EXPECT_EQ(screen->messages(), Strings{QStringLiteral("35|1|Informe o Produto!")});
    // Every label moves the gauge; only printed ones flash the confirmation.
    EXPECT_EQ(screen->count(QStringLiteral("Avanca")), 3);
    EXPECT_EQ(screen->count(QStringLiteral("MostraConfirmacao")), 2);
}

// Unlike an ordinary request, where a failed label is skipped and the gauge still moves, a raw
// material return stops at the failure: label two does not advance the gauge and label three is
// never started.
TEST_F(WorkerRun, RawMaterialReturnEndsAtItsFirstFailedLabel) {
    nextBoxNumber(900);
    double remainingSeen = 0;
    validator->rule = [&](TGeraEtiquetaTesteira& w) {
        if (w.etiqueta().iteracaoEtiquetas == 2)
            w.setValidouEtq(false);
        // Overwritten at each validation, so the value left is the one seen by the last label
        // validated. It starts at 3, and the first label's completion brings it to 2.
        remainingSeen = w.etiqueta().qtdeEtiquetaRetorno;
    };
    TEtiqueta e = boxRequest();
    e.qtdEtiquetas = 3;
    e.etiquetaRetornoMateriaPrima = true;
    e.qtdeEtiquetaRetorno = 3;
    e.pesoRetornoMateriaPrima = 10;
    e.pesoLiquido = 3.333;
    e.qtdPC = 1;
    run(e);

    EXPECT_EQ(renderer->printedBoxes(), Strings{QStringLiteral("0000009004567")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE numero_caixa LIKE '00000090_4567'")), 1);
    EXPECT_EQ(remainingSeen, 2) << "the second label saw the count after the first";
    EXPECT_EQ(screen->count(QStringLiteral("Avanca")), 1) << "the run ended inside the second label";
}

// A stop request takes effect between labels. It arrives while label two is being validated, yet
// that label is still printed and confirmed; labels three to five are not started, so 1002 and
// later numbers appear on no label.
TEST_F(WorkerRun, TerminateDuringTheSecondOfFiveLabels) {
    nextBoxNumber(1000);
    // The rule has to exist before the worker does, so it reaches the handle through this
    // variable, filled in after creation. Being weak, it does not keep the worker alive, and
    // lock() gives null if there is nothing to stop.
    std::weak_ptr<TGeraEtiquetaTesteira> self;
    validator->rule = [&](TGeraEtiquetaTesteira& w) {
        if (w.etiqueta().iteracaoEtiquetas == 2) {
            // The operator closes the quantity window now: the screen thread asks to stop.
            labels::screencalls::run([&] {
                if (auto handle = self.lock())
                    handle->Terminate();
            });
        }
    };
    TEtiqueta e = boxRequest();
    e.qtdEtiquetas = 5;
    auto w = TGeraEtiquetaTesteira::CriarEtq(e, false, parts());
    // Must come before WaitFor: the stop call reads self on the screen thread, and this thread
    // serves such calls while it waits.
    self = w;
    w->WaitFor();

    EXPECT_TRUE(w->processoTerminado());
    EXPECT_TRUE(w->Terminated());
    EXPECT_EQ(renderer->printedBoxes(), (Strings{QStringLiteral("0000010004567"), QStringLiteral("0000010014567")}));
    EXPECT_EQ(screen->count(QStringLiteral("MostraConfirmacao")), 2) << "the second label completed";
    EXPECT_FALSE(labels::printLock().held());
}

TEST_F(WorkerRun, WorkersPrintInRequestOrderAndSpoolerRequestsRunAlongside) {
    nextBoxNumber(1100);
    // Gate that keeps worker A inside the renderer, and so holding the print lock, until the test
    // has looked at the other two workers.
    std::promise<void> releaseFirst;
    std::shared_future<void> firstMayGo = releaseFirst.get_future().share();
    // Atomic because A's thread sets it while the test thread polls it.
    std::atomic<bool> firstPrinting{false};
    renderer->answer = [&](TGeraEtiquetaTesteira& w, bool) {
        // The box number identifies the worker here; only A-1 stops at the gate, and the others
        // print at once.
        if (w.etiqueta().numeroCaixa == QLatin1String("A-1")) {
            firstPrinting = true;
            firstMayGo.wait();
        }
        return true;
    };
    auto request = [](const char* box, bool spool) {
        TEtiqueta e = boxRequest();
        e.geraLoteEntrada = false;
        e.validaTesteira = false;
        e.numeroCaixa = QString::fromUtf8(box);
        e.usaSpoolImpressora = spool;
        return e;
    };
    auto a = TGeraEtiquetaTesteira::CriarEtq(request("A-1", false), false, parts());
    // B and S are created only once A is known to be printing. Otherwise the test could not tell
    // waiting for the lock from a late start.
    ASSERT_TRUE(labels::screencalls::waitUntil([&] { return firstPrinting.load(); }, std::chrono::seconds(30)));
    auto b = TGeraEtiquetaTesteira::CriarEtq(request("B-2", false), false, parts());
    auto s = TGeraEtiquetaTesteira::CriarEtq(request("S-3", true), false, parts());
    // The spooler request does not wait for the lock that A holds.
    ASSERT_TRUE(s->WaitFor(std::chrono::seconds(30)));
    // S has already finished by now, so B is held back by the lock and not by a slow start. The
    // short timeout is expected to run out.
    EXPECT_FALSE(b->WaitFor(std::chrono::milliseconds(50)));
    // A-1 is listed although A is still blocked, because the fake renderer records a call before
    // it asks for the answer.
    EXPECT_EQ(renderer->printedBoxes(), (Strings{QStringLiteral("A-1"), QStringLiteral("S-3")}));
    releaseFirst.set_value();
    a->WaitFor();
    b->WaitFor();
    EXPECT_EQ(renderer->printedBoxes(), (Strings{QStringLiteral("A-1"), QStringLiteral("S-3"), QStringLiteral("B-2")}));
    EXPECT_FALSE(labels::printLock().held());
}

TEST_F(WorkerRun, ScreenWaitServesAMessageOfAnEarlierWorker) {
    // The first worker shows a message; the station waits for the second one, which
    // waits for the print lock the first holds. The wait must answer the message.
    validator->rule = [](TGeraEtiquetaTesteira& w) {
        // Only the first worker fails and shows a message. It keeps the print lock until the
        // screen thread has answered, which is why a wait that served no screen calls would leave
        // both workers stuck.
        if (w.etiqueta().numeroCaixa == QLatin1String("M-1")) {
            w.setValidouEtq(false);
            w.MostraMensagem(QStringLiteral("Item em Pausa!"), 35, true);
        }
    };
    auto request = [](const char* box) {
        TEtiqueta e = boxRequest();
        e.geraLoteEntrada = false;
        e.numeroCaixa = QString::fromUtf8(box);
        return e;
    };
    auto first = TGeraEtiquetaTesteira::CriarEtq(request("M-1"), false, parts());
    auto second = TGeraEtiquetaTesteira::CriarEtq(request("M-2"), false, parts());
    // The wait is on the second worker only, yet it has to serve a call made by the first. The
    // time limit turns a deadlock into a failed test.
    ASSERT_TRUE(second->WaitFor(std::chrono::seconds(60)));
    EXPECT_TRUE(first->processoTerminado());
    EXPECT_EQ(screen->messages(), Strings{QStringLiteral("35|1|Item em Pausa!")});
    EXPECT_EQ(renderer->printedBoxes(), Strings{QStringLiteral("M-2")});
}

// Both layouts belong to one label, so two renderer calls give a single confirmation.
TEST_F(WorkerRun, SecondaryLayoutOnlyAfterThePrimaryPrinted) {
    TEtiqueta e = boxRequest();
    e.geraLoteEntrada = false;
    e.numeroCaixa = QStringLiteral("L-1");
    e.idLayoutImpressaoSecundaria = 2;
    run(e);
    // Asserted, not just expected, because the next line indexes the second call.
    ASSERT_EQ(renderer->calls().size(), 2u);
    EXPECT_TRUE(renderer->calls()[1].secundario);
    EXPECT_EQ(screen->count(QStringLiteral("MostraConfirmacao")), 1);

    // The primary fails: the secondary is not tried, no confirmation.
    SetUp();
    // Set after SetUp, which puts back the default answer; the third case below relies on that to
    // print again with the same request.
    renderer->answer = [](TGeraEtiquetaTesteira&, bool) { return false; };
    run(e);
    ASSERT_EQ(renderer->calls().size(), 1u);
    EXPECT_FALSE(renderer->calls()[0].secundario);
    EXPECT_EQ(screen->count(QStringLiteral("MostraConfirmacao")), 0);

    // No secondary layout: the primary label alone, still confirmed.
    SetUp();
    e.idLayoutImpressaoSecundaria = 0;
    run(e);
    EXPECT_EQ(screen->count(QStringLiteral("MostraConfirmacao")), 1);

    // A box only recorded, not printed, is confirmed too.
    SetUp();
    nextBoxNumber(1200);
    TEtiqueta r = boxRequest();
    r.imprimeTesteira = false;
    run(r);
    EXPECT_TRUE(renderer->calls().empty());
    EXPECT_EQ(screen->count(QStringLiteral("MostraConfirmacao")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '0000012004567'")), 1);
}

TEST_F(WorkerRun, SecondCopyMarksTheBoxAndTakesTheMarkBackWhenNotPrinted) {
    nextBoxNumber(1300);
    auto box = run(boxRequest());
    const QString numero = QStringLiteral("0000013004567");
    // The row's id links the second copy to the box. The row outlives the later SetUp calls, which
    // clear the renderer's record but not this box.
    const QString id = scalar(QStringLiteral("SELECT id_lote_entrada FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%1'").arg(numero));
    ASSERT_FALSE(id.isEmpty());

    // Built from an empty request and not from boxRequest, so only the fields listed here are set.
    // Each call gives a fresh copy for its own run.
    auto secondCopy = [&] {
        TEtiqueta e;
        e.imprimeTesteira = true;
        e.seta2ViaImpressa = true;
        e.qtdEtiquetas = 1;
        e.numeroCaixa = numero;
        e.idLoteEntrada = id.toDouble();
        e.idMotivoSegundaVia = 3;
        e.nomeTerminal = QStringLiteral("ESTACAO-SERIAL");
        e.idLayoutImpressao = 1;
        return e;
    };
    SetUp();
    run(secondCopy());
    EXPECT_EQ(renderer->printedBoxes(), Strings{numero});
    EXPECT_EQ(scalar(QStringLiteral("SELECT segunda_via FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%1'").arg(numero)),
              QStringLiteral("1"));
    // Reason and station are joined into one text so that a single scalar checks both columns.
    EXPECT_EQ(scalar(QStringLiteral("SELECT id_motivo_segunda_via || ' ' || estacao FROM kaldo_pcp.segunda_via "
                                    " WHERE id_lote_entrada = %1").arg(id)),
              QStringLiteral("3 ESTACAO-SERIAL"));

    SetUp();
    renderer->answer = [](TGeraEtiquetaTesteira&, bool) { return false; };
    run(secondCopy());
    EXPECT_EQ(scalar(QStringLiteral("SELECT segunda_via FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%1'").arg(numero)),
              QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%1'").arg(numero)), 1)
        << "a second copy never deletes the box";
}

// Closing the screen silences it but does not stop the worker: both labels are still recorded and
// printed.
TEST_F(WorkerRun, ScreenClosedDuringTheRunStillRecordsAndPrints) {
    nextBoxNumber(1400);
    validator->rule = [&](TGeraEtiquetaTesteira& w) {
        // The flag is changed on the screen thread, where the screen's other steps run too, so no
        // lock is needed.
        if (w.etiqueta().iteracaoEtiquetas == 1)
            labels::screencalls::run([&] { screen->closed = true; });
    };
    TEtiqueta e = boxRequest();
    e.qtdEtiquetas = 2;
    std::vector<double> internas;  // the screen's list is gone with the screen
    e.Q_EtiquetaInterna = &internas;
    auto w = run(e);
    EXPECT_TRUE(w->processoTerminado());
    EXPECT_EQ(renderer->printedBoxes(), (Strings{QStringLiteral("0000014004567"), QStringLiteral("0000014014567")}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE numero_caixa LIKE '00000140_4567'")), 2);
    // Validation comes after the first status and gauge texts and before the gauge advances, so
    // these two are the last steps seen. Nothing of label two reaches the screen.
    EXPECT_EQ(screen->events(), (Strings{QStringLiteral("Status|Etiquetas : 1 de 2"), QStringLiteral("Barra|0/2")}));
}

TEST_F(WorkerRun, HandleOutlivesTheWorkerAndMissingPartsStartNothing) {
    TEtiqueta e = boxRequest();
    e.geraLoteEntrada = false;
    e.numeroCaixa = QStringLiteral("H-1");
    auto w = run(e);
    // The thread has gone; the handle still answers.
    EXPECT_TRUE(w->processoTerminado());
    // A zero wait cannot give the worker more time, so true means it had already ended.
    EXPECT_TRUE(w->WaitFor(std::chrono::milliseconds(0)));
    EXPECT_EQ(labels::runningWorkers(), 0);

    labels::LabelWorkerParts none = parts();
    none.renderer.reset();
    EXPECT_THROW(TGeraEtiquetaTesteira::CriarEtq(e, false, none), std::invalid_argument);
    // Starts again from full parts, so that the second refusal is due to the validator alone.
    none = parts();
    none.validator.reset();
    EXPECT_THROW(TGeraEtiquetaTesteira::CriarEtq(e, false, none), std::invalid_argument);
    // The parts are checked before the request joins the queue for the print lock. A turn taken by
    // a worker that never starts would block those behind it.
    EXPECT_EQ(labels::printLock().waiting(), 0) << "a refused request took no turn";
}
