// Station login against the demo plant: real password checks, the lines an operator
// may choose, the refusals of the confirmation and the modal station screen.

#include "AccessFixture.h"

#include "access/StationScreenFactory.h"
#include "access/StationScreenView.h"
#include "access/TF_ImpressaoEtiquetasLogin.h"
#include "db/Services.h"
#include "ui/common/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

namespace {

// Station screen stand-in: keeps what the login does to it.
class FakeStation : public QDialog, public acesso::StationScreenView {
public:
    using QDialog::QDialog;
    // Each flag starts opposite to what GoodLoginOpensTheStationScreenModally expects for a line
    // without stages, so a setter that is not called makes that test fail instead of passing by
    // luck.
    bool processo = true, produtos = true, saldo = false, etiqueta = true;
    int largura = 0, alturaPanel3 = 0;
    QVariant processoDetalhe;

    void setPnlProcessoVisible(bool v) override { processo = v; }
    bool pnlProcessoVisible() const override { return processo; }
    // The fixed sizes 40, 300 and 30 feed the layout sums checked later: panel height 195 - 30 -
    // 40 = 125 and screen width 1023 + 12 - 300 = 735. Changing one means changing those
    // expectations too.
    int pnlProcessoHeight() const override { return 40; }
    void setPnlProdutosProcessosVisible(bool v) override { produtos = v; }
    int pnlProdutosProcessosWidth() const override { return 300; }
    void setB_SaldoProducaoVisible(bool v) override { saldo = v; }
    void setPnlEtiquetaVisible(bool v) override { etiqueta = v; }
    bool pnlEtiquetaVisible() const override { return etiqueta; }
    int pnlEtiquetaHeight() const override { return 30; }
    void setPanel3Height(int h) override { alturaPanel3 = h; }
    void setScreenWidth(int w) override { largura = w; }
    void selectProcessoDetalhe(const QVariant& id) override { processoDetalhe = id; }
};

// Reads the lines as the operator sees them, by display text and in list order, so tests can ask
// for a line by name.
QStringList linhas(const TF_ImpressaoEtiquetasLogin& login) {
    QStringList out;
    for (int i = 0; i < login.DBLookupComboBox2->count(); ++i)
        out << login.DBLookupComboBox2->itemText(i);
    return out;
}

}  // namespace

// Puts a FakeStation in place of the real station screen through the factory, counting how many
// were made and watching the latest one. A test can therefore tell "never created" (created is 0)
// from "created and already freed" (created is 1, station is null).
class LoginTest : public AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        created = 0;
        station = nullptr;
        // The lambda keeps this fixture's address, so TearDown has to clear the factory before the
        // fixture object goes away.
        acesso::setStationScreenFactory([this](TF_ImpressaoEtiquetasLogin* login) {
            ++created;
            // The login is the parent and the fixture holds only a QPointer, which turns null by
            // itself once the screen is deleted. The fixture must not delete it.
            station = new FakeStation(login);
            return station.data();
        });
    }
    void TearDown() override {
        acesso::setStationScreenFactory(nullptr);
        AccessTest::TearDown();
    }

    // Shows a fresh login for the host's user (FormShow runs).
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> abreLogin() {
        auto login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        login->show();
        return login;
    }
    void confirma(TF_ImpressaoEtiquetasLogin& login, const QString& senha) {
        // Puts the password in directly, without key events;
        // CapitalsTypedIntoThePasswordArriveInLowerCase types it key by key instead.
        login.Edit2->setText(senha);
        // trigger() runs the whole login before it returns, including any message box and the
        // modal station screen. The ScriptedDialogs that close them must therefore be set up
        // before confirma is called.
        login.Ok1->trigger();
    }

    int created = 0;
    QPointer<FakeStation> station;
};

TEST_F(LoginTest, WrongPasswordIsRefusedButThePrinterPortIsSaved) {
    hostAsDemo(QStringLiteral("OPERADOR"));
    // Starts from a known port that differs from the LPT2 chosen below, so the final query can
    // only find LPT2 if the login wrote it.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_balanca SET porta_impressora_1 = 'TSPRN' WHERE estacao = 'ESTACAO-SERIAL'"));
    auto login = abreLogin();
    EXPECT_EQ(login->Edit1->text(), QStringLiteral("OPERADOR"));
    EXPECT_TRUE(login->Edit1->isReadOnly());
    EXPECT_EQ(login->ComboBox1->currentText(), QStringLiteral("TSPRN"));

    // Changed before the failing confirmation: the port has to be saved even though the password
    // is then refused.
    login->ComboBox1->setCurrentText(QStringLiteral("LPT2"));
    ui::ScriptedDialogs dialogs;
    dialogs.answer(QMessageBox::Ok);
    confirma(*login, QStringLiteral("nao-e-esta"));

    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Senha e usuário não combinam !")));
    EXPECT_FALSE(login->conectou);
    EXPECT_TRUE(login->current_user.isEmpty());
    EXPECT_FALSE(login->Database_Login.connected());
    EXPECT_EQ(created, 0);
    EXPECT_TRUE(login->isVisible());
    EXPECT_TRUE(login->Edit2->text().isEmpty());  // the typed password does not stay around
    // Reads the table itself rather than the combo box, which would show LPT2 whether or not it
    // was saved.
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT porta_impressora_1 FROM kaldo_pcp.parametro_balanca WHERE estacao = 'ESTACAO-SERIAL'")),
              QStringLiteral("LPT2"));
}

// Every way of not proving the password ends in the same message and leaves the login
// usable: the right password afterwards gets through.
TEST_F(LoginTest, BadCredentialsEndInTheMessageAndTheLoginStaysUsable) {
    // One way of failing the password check. An empty user or server means that field keeps what
    // the host gives.
    struct Case {
        const char* name;
        QString user;      // empty: the host's user
        QString password;
        QString server;    // SERVER NAME of the host's parameters
        bool superHost;    // host connected as the cluster superuser (trusted socket)
    };
    // Built inside the test because demoPassword is only filled in by SetUpTestSuite. The unknown
    // user and the unreachable server get the correct demo password, so only the name or the
    // server can cause the refusal. In the last case a connection may well open, but without a
    // password being asked for it proves nothing and must be refused as well.
    const QList<Case> cases = {
        {"wrong password", {}, QStringLiteral("errada"), {}, false},
        {"empty password", {}, QString(), {}, false},
        {"unknown user", QStringLiteral("NINGUEM_SEM_ROLE"), demoPassword, {}, false},
        {"unreachable server", {}, demoPassword, QStringLiteral("127.0.0.1:1"), false},
        {"server that asks for no password", QStringLiteral("postgres"), QStringLiteral("qualquer"), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.superHost)
            hostAs({}, {});
        else
            hostAsDemo(QStringLiteral("SUPERVISOR"));
        // Set before the login is made; cases without a server of their own get an empty list.
        module->Database1.setParams(c.server.isEmpty() ? QStringList() : QStringList{QStringLiteral("SERVER NAME=") + c.server});
        auto login = abreLogin();
        if (!c.user.isEmpty())
            login->Edit1->setText(c.user);
        ui::ScriptedDialogs dialogs;
        dialogs.answer(QMessageBox::Ok);
        confirma(*login, c.password);
        EXPECT_EQ(dialogs.count(), 1);
        EXPECT_TRUE(dialogs.anyContains(QStringLiteral("Senha e usuário não combinam !")));
        EXPECT_FALSE(login->conectou);
        EXPECT_EQ(created, 0);
        // The real server is back before the second try on the same login window. In the
        // unreachable case that try can only succeed if the login takes the host's parameters at
        // confirmation time, not once when it is shown.
        module->Database1.setParams({});

        if (!c.superHost) {
            // The unknown user case left another name in the field, so the host's user is put back
            // before the good password is tried.
            login->Edit1->setText(QStringLiteral("SUPERVISOR"));
            ui::ScriptedDialogs again;
            // The good login opens the station screen modally; accepting it ends the modal loop
            // and lets confirma return.
            again.run([](QDialog* d) { d->accept(); });
            confirma(*login, demoPassword);
            EXPECT_TRUE(login->conectou);
            EXPECT_EQ(created, 1);
            // SetUp runs once per test and not per case, so the count is cleared by hand.
            // Otherwise the next case would find 1 where it expects no screen.
            created = 0;
        }
    }
}

TEST_F(LoginTest, CapitalsTypedIntoThePasswordArriveInLowerCase) {
    const QString role = makeRole(QStringLiteral("CAIXA"), QStringLiteral("minha senha 7"));
    tdb->exec(QStringLiteral("INSERT INTO kaldo_rh.funcionario (username, imprimir_etiqueta_desossa) VALUES ('%1', 1);"
                             "INSERT INTO kaldo_pcp.usuario_linha_producao (id_linha_producao, usuario) VALUES (1, '%1')")
                  .arg(role));
    hostAs(role, QStringLiteral("minha senha 7"));
    auto login = abreLogin();
    // The role was created with the lower case password and PostgreSQL compares passwords case by
    // case, so the login below succeeds only if the converted text is what gets sent.
    QTest::keyClicks(login->Edit2, QStringLiteral("MINHA Senha 7"));
    EXPECT_EQ(login->Edit2->text(), QStringLiteral("minha senha 7"));
    // "minha senha 7" has 13 characters, spaces included, hence 13 asterisks.
    EXPECT_EQ(login->Edit2->displayText(), QString(13, QLatin1Char('*')));

    ui::ScriptedDialogs dialogs;
    dialogs.run([](QDialog* d) { d->accept(); });
    // Triggers OK directly because confirma would overwrite the typed text with setText and skip
    // the conversion under test.
    login->Ok1->trigger();
    EXPECT_TRUE(login->conectou);
    EXPECT_EQ(login->current_user, role);
    EXPECT_EQ(created, 1);
}

TEST_F(LoginTest, LinesFollowTheOperatorsProcessTypes) {
    hostAsDemo(QStringLiteral("OPERADOR"));
    auto op = abreLogin();
    EXPECT_FALSE(linhas(*op).contains(QStringLiteral("Industrializados")));
    EXPECT_TRUE(linhas(*op).contains(QStringLiteral("Tendal")));
    EXPECT_FALSE(linhas(*op).contains(QStringLiteral("Desossa Desativada")));  // inactive

    // The first login is still alive here. hostAs lets the module adopt the new connection before
    // it closes the old one, so the module is not left on a closed connection.
    hostAsDemo(QStringLiteral("SUPERVISOR"));
    auto sup = abreLogin();
    EXPECT_TRUE(linhas(*sup).contains(QStringLiteral("Industrializados")));
    // An exact count, so a line that should be hidden is noticed as well; adding a line the
    // supervisor may use to the demo plant changes this number.
    EXPECT_EQ(linhas(*sup).size(), 7);
}

TEST_F(LoginTest, OperatorWithoutRightsSeesNoLineAndIsRefused) {
    hostAsDemo(QStringLiteral("CONSULTA"));
    auto login = abreLogin();
    EXPECT_EQ(login->DBLookupComboBox2->count(), 0);
    ui::ScriptedDialogs dialogs;
    dialogs.answer(QMessageBox::Ok);
    confirma(*login, demoPassword);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("O Usuário sem permissão para esta operação !")));
    EXPECT_TRUE(login->conectou);  // the password itself was right
    EXPECT_EQ(created, 0);
    EXPECT_TRUE(login->isVisible());
}

TEST_F(LoginTest, LineWithoutActiveOrderGivesTheStandardMessage) {
    hostAsDemo(QStringLiteral("OPERADOR"));
    auto login = abreLogin();
    ASSERT_TRUE(login->SelecionaLinha(7));
    ui::ScriptedDialogs dialogs;
    dialogs.accept();
    confirma(*login, demoPassword);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Não é possível iniciar a pesagem!")));
    EXPECT_TRUE(dialogs.last().contains(
        QStringLiteral("Não existe Ordem de Produção ativa  para a linha 7 - Miúdos Sem OP !")));
    EXPECT_EQ(created, 0);
    EXPECT_TRUE(login->isVisible());
}

TEST_F(LoginTest, PerPlaceProductionNeedsAPlaceForTheUser) {
    // Has to be switched on before the login is shown, since UsandoLocalProducao is already
    // checked right after abreLogin. The database is shared by the suite, so the setting goes back
    // to 0 at the end.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametros SET producao_por_local = 1 WHERE codigo_empresa = 1"));
    hostAsDemo(QStringLiteral("OPERADOR"));  // no production place
    {
        auto login = abreLogin();
        EXPECT_TRUE(login->UsandoLocalProducao);
        ui::ScriptedDialogs dialogs;
        dialogs.answer(QMessageBox::Ok);
        confirma(*login, demoPassword);
        ASSERT_EQ(dialogs.count(), 1);
        EXPECT_TRUE(dialogs.last().contains(
            QStringLiteral("Nenhhum \"Local de Produção\" cadastrado para o usuário OPERADOR.")));
        // The station screen is created first and the production place checked afterwards, so the
        // count is 1 although the operator never sees the screen.
        EXPECT_EQ(created, 1);
        EXPECT_TRUE(station.isNull());  // discarded without being shown
        // -1 means that no place was found; the supervisor below gets place 1.
        EXPECT_EQ(login->ID_Local_Producao, -1);
        EXPECT_EQ(login->result(), QDialog::Rejected);
        EXPECT_FALSE(login->isVisible());
    }
    hostAsDemo(QStringLiteral("SUPERVISOR"));
    {
        auto login = abreLogin();
        ui::ScriptedDialogs dialogs;
        dialogs.run([](QDialog* d) { d->accept(); });
        confirma(*login, demoPassword);
        EXPECT_EQ(login->ID_Local_Producao, 1);
        // The one window is the station screen itself, so no message came before it.
        EXPECT_EQ(dialogs.count(), 1);
    }
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametros SET producao_por_local = 0 WHERE codigo_empresa = 1"));
}

TEST_F(LoginTest, GoodLoginOpensTheStationScreenModally) {
    hostAsDemo(QStringLiteral("SUPERVISOR"));
    auto login = abreLogin();
    ASSERT_TRUE(login->SelecionaLinha(1));  // deboning, no stages
    EXPECT_TRUE(login->cmbProcessos->isHidden());

    // The checks inside the lambda run only if a window opens. This flag makes the test fail when
    // none did.
    bool sawScreen = false;
    ui::ScriptedDialogs dialogs;
    dialogs.run([&](QDialog* d) {
        sawScreen = true;
        // FakeStation has no Q_OBJECT macro, so qobject_cast cannot be used on it; dynamic_cast
        // works through the virtual QDialog base.
        auto* s = dynamic_cast<FakeStation*>(d);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(login->F_ImpressaoEtiquetas.data(), d);
        EXPECT_EQ(login->stationView(), s);
        // Line without stages: no process panels, balance button, narrower screen.
        EXPECT_FALSE(s->processo);
        EXPECT_FALSE(s->produtos);
        EXPECT_TRUE(s->saldo);
        // 1023 + 12 - 300 = 735, where 300 is the width FakeStation reports for the products panel
        // that is now hidden.
        EXPECT_EQ(s->largura, 1023 + 12 - 300);
        EXPECT_FALSE(s->etiqueta);
        // 195 - 30 - 40 = 125: the heights of the label panel and the process panel, both hidden,
        // are taken off.
        EXPECT_EQ(s->alturaPanel3, 195 - 30 - 40);

        // The station's line selector moves the login's line: a line in stages.
        ASSERT_TRUE(login->SelecionaLinha(2));
        EXPECT_TRUE(s->processo);
        EXPECT_FALSE(s->saldo);
        EXPECT_EQ(s->largura, 1023);
        EXPECT_EQ(s->processoDetalhe.toInt(), 1);  // first hand-weighed process: Corte
        d->accept();
    });
    confirma(*login, demoPassword);

    EXPECT_TRUE(sawScreen);
    EXPECT_TRUE(login->conectou);
    EXPECT_EQ(login->current_user, QStringLiteral("SUPERVISOR"));
    // Converted to a whole number before printing so that its text can be compared with the oid as
    // the database writes it.
    EXPECT_EQ(QString::number(qint64(login->codigo_user)),
              tdb->scalar(QStringLiteral("SELECT oid FROM pg_roles WHERE rolname = 'SUPERVISOR'")));
    EXPECT_EQ(login->v_origem, QStringLiteral("D"));
    EXPECT_EQ(login->Q_DireitosUsuarioEstorno.fieldByName(QStringLiteral("tipo_permissao_estorno")).asString(),
              QStringLiteral("T"));
    EXPECT_TRUE(station.isNull());  // freed when it closed
    EXPECT_EQ(login->result(), QDialog::Accepted);
    EXPECT_EQ(created, 1);
}

TEST_F(LoginTest, LinesInStagesOfferTheirHandWeighedProcesses) {
    hostAsDemo(QStringLiteral("OPERADOR"));
    auto login = abreLogin();
    int changes = 0;
    QObject::connect(login.get(), &TF_ImpressaoEtiquetasLogin::linhaAlterada, [&] { ++changes; });
    const int row = login->DBLookupComboBox2->findText(QStringLiteral("Desossa Suína em Etapas"));
    ASSERT_GE(row, 0);
    // Emitted by hand because QComboBox sends activated only for a user's choice, not when code
    // changes the index. The row travels as the signal's argument; the emit does not move the
    // combo's current index.
    emit login->DBLookupComboBox2->activated(row);  // the operator picks it
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(login->cmbProcessos->isHidden());
    ASSERT_EQ(login->cmbProcessos->count(), 2);  // Toalete is weighed automatically
    EXPECT_EQ(login->cmbProcessos->itemText(0), QStringLiteral("Corte"));
    EXPECT_EQ(login->cmbProcessos->itemText(1), QStringLiteral("Embalagem"));
    EXPECT_EQ(login->v_origem, QStringLiteral("D"));

    emit login->DBLookupComboBox2->activated(login->DBLookupComboBox2->findText(QStringLiteral("Tendal")));
    EXPECT_TRUE(login->cmbProcessos->isHidden());
    EXPECT_EQ(login->v_origem, QStringLiteral("T"));
}

// With the host's connection gone, activating the login fails: the error is shown
// once, and closing it (which activates the login again) does not bring it back, so
// the operator can still cancel.
TEST_F(LoginTest, LostConnectionOnActivationIsReportedOnce) {
    hostAsDemo(QStringLiteral("OPERADOR"));
    auto login = abreLogin();
    // The login must become active once while the connection still works, so that the failure
    // below comes from a later activation and not from the first one.
    login->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(login->isActiveWindow());

    // PQbackendPID reads the number libpq keeps on the client side. Ending that backend from the
    // suite's own database object leaves the host's PGconn in place but dead.
    tdb->exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(PQbackendPID(host)));
    ui::ScriptedDialogs dialogs;
    dialogs.answer(QMessageBox::Ok);
    for (int i = 0; i < 3; ++i) {
        login->activateWindow();
        QApplication::processEvents();
        // Qt sends ActivationChange only when the active state really changes, and the window may
        // already be active, so the event is also sent directly. Only one answer is queued; a
        // repeated error would show up in the counts below.
        QEvent activated(QEvent::ActivationChange);
        QCoreApplication::sendEvent(login.get(), &activated);
    }
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.unexpected(), 0);

    login->Cancel1->trigger();
    EXPECT_FALSE(login->isVisible());
    EXPECT_EQ(created, 0);
}

// The window system showing the login again (restore, "show desktop") while the
// station is open is no new show: line, place and key list 0 stay as they were.
TEST_F(LoginTest, ASpontaneousShowOfTheLoginLeavesTheOpenStationAlone) {
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametros SET producao_por_local = 1 WHERE codigo_empresa = 1"));
    hostAsDemo(QStringLiteral("SUPERVISOR"));
    auto login = abreLogin();
    // The aggregate is sorted, so two readings differ only when the contents of the list differ,
    // not when rows come back in another order.
    auto keyList0 = [] {
        db::Query q;
        q.setSql(QStringLiteral("SELECT string_agg(caracter, ',' ORDER BY caracter) FROM kaldo.clausula_in WHERE chave = 0"));
        q.open();
        return q.field(0).asString();
    };
    QString lista;
    // Declared outside the lambda with values no successful run leaves behind, so the checks after
    // confirma fail if the station never opened.
    double local = -1;
    QVariant linha;
    ui::ScriptedDialogs dialogs;
    dialogs.run([&](QDialog* d) {
        // At the station: another line chosen, and a mark in key list 0 that a
        // rewrite of the list would lose.
        ASSERT_TRUE(login->SelecionaLinha(2));
        db::InsereClausulaIn(0, QStringLiteral("X"));
        lista = keyList0();
        local = login->ID_Local_Producao;
        linha = login->Q_Linha.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value();

        QShowEvent restored;
        // An event built in code counts as sent by the program. This QtTest helper sets the flag
        // that marks it as coming from the window system, which is the case under test.
        QSpontaneKeyEvent::setSpontaneous(&restored);
        QApplication::instance()->notify(login.get(), &restored);  // sendEvent would clear the flag

        EXPECT_EQ(login->ID_Local_Producao, local);
        EXPECT_EQ(login->Q_Linha.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value(), linha);
        EXPECT_EQ(keyList0(), lista);
        d->accept();
    });
    confirma(*login, demoPassword);
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametros SET producao_por_local = 0 WHERE codigo_empresa = 1"));

    EXPECT_EQ(local, 1);
    EXPECT_EQ(linha.toInt(), 2);
    EXPECT_TRUE(lista.contains(QStringLiteral("X")));
    EXPECT_EQ(created, 1);
}
