// Start-up and LibExit: what exists when, and that nothing comes back after LibExit.
#include "HostFixture.h"

#include "core/Prompt.h"
#include "db/DataModule.h"
#include "host/Entries.h"
#include "host/Lifecycle.h"
#include "host/PrintLock.h"
#include "ui/common/Dialogs.h"
#include "ui/common/TF_Erro.h"
#include "ui/common/TF_PesquisaGlobal.h"
#include "ui/common/TF_PesquisaGlobal2.h"
#include "ui/common/TF_PesquisaGlobal5.h"
#include "ui/common/TF_PesquisaGlobal5Report.h"

#include <libpq-fe.h>

using LifecycleTest = HostFixture;

TEST_F(LifecycleTest, LibExitFreesEverythingKeepsTheHostConnectionAndNeverRebuilds) {
    EXPECT_NE(F_PesquisaGlobal, nullptr);
    EXPECT_NE(F_PesquisaGlobal2, nullptr);
    EXPECT_NE(F_PesquisaGlobal5, nullptr);
    EXPECT_NE(F_PesquisaGlobal5Report, nullptr);
    EXPECT_NE(F_Erro, nullptr);
    ASSERT_NE(db::DataModule_Library, nullptr);
    std::mutex* lock = &host::printLock();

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
    EXPECT_EQ(&host::printLock(), lock) << "the print lock lives until the process ends";

    // Calls after LibExit do nothing at all.
    ui::ScriptedDialogs dialogs;
    host::callDBSync(conn);
    host::callLogin(true);
    host::callLogin(false);
    host::callLibExit();
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_FALSE(host::startUp());
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_EQ(db::DataModule_Library, nullptr);
    EXPECT_TRUE(host::isFinished());
}

// With no window to ask in (before DBSync, after LibExit) a question gets the safe
// answer, never a silent Yes, and leaves a line on standard error.
TEST_F(LifecycleTest, WithoutAPrompterQuestionsGetTheSafeAnswerAndALine) {
    core::setPrompter(nullptr);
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
        EXPECT_NE(err.find("Deseja estornar a etiqueta?"), std::string::npos) << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
    }
    EXPECT_FALSE(core::confirm(QStringLiteral("Confirma?")));
}
