// Start-up and LibExit: what exists when, and that nothing comes back after LibExit.
#include "HostFixture.h"

#include "core/Prompt.h"
#include "db/DataModule.h"
#include "host/Entries.h"
#include "host/Lifecycle.h"
#include "labels/PrintLock.h"
#include "labels/ScreenSteps.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "ui/common/Dialogs.h"
#include "ui/common/TF_Erro.h"
#include "ui/common/TF_PesquisaGlobal.h"
#include "ui/common/TF_PesquisaGlobal2.h"
#include "ui/common/TF_PesquisaGlobal5.h"
#include "ui/common/TF_PesquisaGlobal5Report.h"

#include <libpq-fe.h>

#include <atomic>

using LifecycleTest = HostFixture;

// Checks the globals before and after LibExit, then calls the entry points again: each must return
// without a dialog and without building anything anew.
TEST_F(LifecycleTest, LibExitFreesEverythingKeepsTheHostConnectionAndNeverRebuilds) {
    EXPECT_NE(F_PesquisaGlobal, nullptr);
    EXPECT_NE(F_PesquisaGlobal2, nullptr);
    EXPECT_NE(F_PesquisaGlobal5, nullptr);
    EXPECT_NE(F_PesquisaGlobal5Report, nullptr);
    EXPECT_NE(F_Erro, nullptr);
    ASSERT_NE(db::DataModule_Library, nullptr);
    // Kept to compare addresses later: the lock must be the same object after LibExit, not a new
    // one made on demand.
    labels::PrintLock* lock = &labels::printLock();

    host::callDBSync(conn);
    ASSERT_EQ(db::DataModule_Library->Database1.handle(), conn);

    host::callLibExit();
    EXPECT_EQ(F_PesquisaGlobal, nullptr);
    EXPECT_EQ(F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5Report, nullptr);
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_EQ(db::DataModule_Library, nullptr);
    EXPECT_EQ(PQstatus(conn), CONNECTION_OK) << "LibExit closed the host's connection";
    EXPECT_EQ(&labels::printLock(), lock) << "the print lock lives until the process ends";

    // Calls after LibExit do nothing at all.
    ui::ScriptedDialogs dialogs;
    host::callDBSync(conn);
    host::callLogin(true);
    host::callLogin(false);
    host::callLibExit();
    EXPECT_EQ(dialogs.count(), 0);
    // Starting is refused for good once the library has finished; the next test can only start it
    // because SetUp rearms it first.
    EXPECT_FALSE(host::startUp());
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_EQ(db::DataModule_Library, nullptr);
    EXPECT_TRUE(host::isFinished());
}

namespace {

// Screen steps that only count how many reached the screen thread.
class CountingScreen : public labels::ScreenSteps {
public:
    // Atomic, so the count holds whichever thread a step runs on.
    std::atomic<int> calls{0};
    void MostraTotalEtiquetas(const labels::TEtiqueta&) override { ++calls; }
    void IniciaBarraProgresso(const labels::TEtiqueta&) override { ++calls; }
    void AvancaBarraProgresso(const labels::TEtiqueta&) override { ++calls; }
    void MostraContagem(const labels::TEtiqueta&) override { ++calls; }
    void MostraMensagem(const QString&, int, bool) override { ++calls; }
    void ReabreRastreabilidade(const labels::TEtiqueta&) override { ++calls; }
    void ReabreResumo(const labels::TEtiqueta&) override { ++calls; }
    void ReabreBuscaPallet(const labels::TEtiqueta&) override { ++calls; }
    void ReabreSaldoProducao(const labels::TEtiqueta&) override { ++calls; }
    void MostraConfirmacao(const labels::TEtiqueta&) override { ++calls; }
    void OcultaConfirmacao(const labels::TEtiqueta&) override { ++calls; }
    // This step and the next are not counted, so they play no part in the total checked below. The
    // empty optional means that no inner labels were read.
    std::optional<std::vector<double>> LeEtiquetasInternas(const labels::TEtiqueta&) override { return {}; }
    void ReabreEtiquetasInternas(const labels::TEtiqueta&) override {}
};

}  // namespace

TEST_F(LifecycleTest, LibExitLetsARunningLabelWorkerFinishFirst) {
    host::callDBSync(conn);
    auto screen = std::make_shared<CountingScreen>();
    labels::TEtiqueta e;
    e.geraLoteEntrada = true;
    e.qtdEtiquetas = 1;
    e.idLinhaProducao = 1;
    e.nomeTerminal = QStringLiteral("LIBEXIT");
    labels::LabelWorkerParts parts;
    parts.screen = screen;
    // Replaces the worker's pauses with nothing, so the test does not spend real time in them.
    parts.pause = [](std::chrono::milliseconds) {};
    // The worker shares the screen object, and the test keeps its own pointer so that it can read
    // the count after the worker is done.
    auto worker = labels::TGeraEtiquetaTesteira::CriarEtq(e, false, parts);

    // The worker waits for the screen thread, which is inside LibExit now.
    host::callLibExit();
    // Nothing waits between LibExit and this check, so LibExit itself must return only after the
    // worker has ended. If it blocked the screen thread without answering, the two would wait for
    // each other.
    EXPECT_TRUE(worker->processoTerminado());
    EXPECT_EQ(screen->calls, 10) << "every screen step was answered during LibExit";
    // Looks from another connection, which sees only committed rows, so the worker's entry lot was
    // really saved and not cut off by the exit.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE nome_terminal = 'LIBEXIT'")),
              QStringLiteral("1"));
}

// With no window to ask in (before DBSync, after LibExit) a question gets the safe
// answer, never a silent Yes, and leaves a line on standard error.
TEST_F(LifecycleTest, WithoutAPrompterQuestionsGetTheSafeAnswerAndALine) {
    // A sync installs a prompter, so it is taken away here to get the state without a window.
    core::setPrompter(nullptr);
    // The safe answer is the one that does nothing: No where there is no Cancel button, Cancel
    // where there is one. A box with only OK has no other answer.
    struct Case {
        core::MsgButtons buttons;
        core::MsgResult expected;
        const char* said;
    } cases[] = {
        {core::MsgButtons::YesNo, core::MsgResult::No, "answered No"},
        {core::MsgButtons::YesNoCancel, core::MsgResult::Cancel, "answered Cancel"},
        {core::MsgButtons::OkCancel, core::MsgResult::Cancel, "answered Cancel"},
        {core::MsgButtons::Ok, core::MsgResult::Ok, "answered OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        ::testing::internal::CaptureStderr();
        const core::MsgResult got = core::showMessage(QStringLiteral("Deseja estornar\na etiqueta?"),
                                                      core::MsgIcon::Question, c.buttons);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(got, c.expected);
        // The question was asked with a line break in it, but is expected with a space there, so
        // that each message takes one line on standard error.
        EXPECT_NE(err.find("Deseja estornar a etiqueta?"), std::string::npos) << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
    }
    // confirm goes the same way, and its false means that the caller must not go ahead.
    EXPECT_FALSE(core::confirm(QStringLiteral("Confirma?")));
}
