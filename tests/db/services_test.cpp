/*
 * Tests the db services against a real test database: company and user lookups, sequences, key
 * lists and layout usage dates, then the plain text helpers, which run without adopting a
 * connection. The parameterized suite shares one test database and one data module. Each of its
 * tests adopts a new connection into the module's Database1, through which the services work
 * without being handed a connection. Because the database, the module and the process environment
 * outlive a single test, tests put back what a later one would notice, such as the company, the
 * clock, the configuration row and ClientName.
 */
#include "db/DataModule.h"
#include "db/Query.h"
#include "db/Services.h"
#include "db/Transaction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QThread>

#include <memory>

using namespace db;

namespace {

// Every service runs as the superuser and as a demo operator: a grant the station's
// role lacks shows up as a failure of the operator's run.
class Services : public ::testing::TestWithParam<const char*> {
protected:
    // Runs once for the whole suite, both users included, so rows written in the superuser's run
    // are still there in the operator's. A test that depends on a starting state has to set it up
    // itself.
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        module = std::make_unique<TDataModule_Library>();
    }
    static void TearDownTestSuite() {
        // Taken down in the reverse order of creation, so the module never outlives the database
        // it works on.
        module.reset();
        tdb.reset();
    }
    // An empty parameter means the default login of connect(); a name logs in with the demo
    // password. A new connection for each test means that session settings and session-owned key
    // lists do not leak into the next one.
    void SetUp() override {
        conn = user().isEmpty() ? tdb->connect()
                                : tdb->connect(user(), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        module->Database1.adopt(conn);
    }
    void TearDown() override {
        // The fixture opened the connection and closes it. Detaching first keeps Database1 from
        // holding a PGconn that PQfinish has already freed.
        module->Database1.detach();
        PQfinish(conn);
    }
    static QString user() { return QString::fromLatin1(GetParam()); }

    static std::unique_ptr<testsupport::TestDatabase> tdb;
    static std::unique_ptr<TDataModule_Library> module;
    PGconn* conn = nullptr;
};
std::unique_ptr<testsupport::TestDatabase> Services::tdb;
std::unique_ptr<TDataModule_Library> Services::module;

INSTANTIATE_TEST_SUITE_P(Roles, Services, ::testing::Values("", "OPERADOR"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             // GoogleTest does not accept an empty test name, so the empty user
                             // needs a word of its own. The test looks at the first character: ""
                             // starts with the terminator and becomes SUPERUSER, while "OPERADOR"
                             // is used as it stands.
                             return std::string(*i.param ? i.param : "SUPERUSER");
                         });

TEST_P(Services, CompanyUserAndClock) {
    // Zero and negative codes both stand for all companies, whereas a positive code without a row,
    // such as 99, gives an empty string. The name comes back in capitals, accents included,
    // although the column holds it in mixed case.
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-3), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(1), QStringLiteral("FRIGORÍFICO DEMONSTRAÇÃO LTDA"));
    EXPECT_EQ(NomeEmpresa(99), QString());
    EXPECT_EQ(UsuarioBanco(), user().isEmpty() ? QStringLiteral("postgres") : user());

    EXPECT_EQ(EmpresaAtual(), 1);
    module->SetEmpresa(7);
    EXPECT_EQ(EmpresaAtual(), 7);
    // The module is shared by the suite, so a company left at 7 would break the check for 1 in the
    // next user's run.
    module->SetEmpresa(1);

    tdb->pinClock(QStringLiteral("2026-03-01 05:59:59"));
    EXPECT_EQ(DataHoraServidor(), QDateTime(QDate(2026, 3, 1), QTime(5, 59, 59)));
    tdb->pinClock({});
    // With the clock released, the server's time must be near the client's again. The margin of a
    // day leaves room for the two using different time zones.
    EXPECT_LT(qAbs(DataHoraServidor().secsTo(QDateTime::currentDateTime())), 24 * 3600);
}

TEST_P(Services, LookupsReturnNullWithoutRow) {
    EXPECT_EQ(BuscaValor(QStringLiteral("KALDO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                         QStringLiteral("CODIGO_EMPRESA"), 1.0).toString(),
              QStringLiteral("Frigorífico Demonstração Ltda"));
    // The extra condition is added to the key: company 1 was found just above, but with this
    // condition no row is left, and the result is null rather than an error.
    EXPECT_TRUE(BuscaValor(QStringLiteral("KALDO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                           QStringLiteral("CODIGO_EMPRESA"), 1.0, QStringLiteral("CODIGO_PLANTA IS NULL")).isNull());
    // The key is bound: a hostile key finds nothing and breaks nothing.
    EXPECT_TRUE(BuscaValor(QStringLiteral("KALDO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                           QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("x' or '1'='1")).isNull());
    EXPECT_EQ(ValorConfiguracao(QStringLiteral("utiliza_rendimento")).toString(), QStringLiteral("N"));
    tdb->exec(QStringLiteral("DELETE FROM kaldo.config_kaldo"));
    EXPECT_TRUE(ValorConfiguracao(QStringLiteral("utiliza_rendimento")).isNull());
    // Restores the row for later tests from the column defaults alone. The next user's run expects
    // "N" for the same setting, so that default has to stay "N".
    tdb->exec(QStringLiteral("INSERT INTO kaldo.config_kaldo DEFAULT VALUES"));
}

TEST_P(Services, SequencesAndTheirMissingNameMessage) {
    // Recreated in each run, because a sequence left by the previous user would already be past
    // 41.
    tdb->exec(QStringLiteral("DROP SEQUENCE IF EXISTS kaldo_pcp.seq_caixa; CREATE SEQUENCE kaldo_pcp.seq_caixa START 41"));
    // Blanks around the name and its case do not matter: this spelling draws 41 and the lower-case
    // one draws 42 from the same sequence.
    EXPECT_EQ(ProximoValorSequencia(QStringLiteral("  KALDO_PCP.SEQ_CAIXA ")), 41.0);
    EXPECT_EQ(ProximoValorSequencia(QStringLiteral("kaldo_pcp.seq_caixa")), 42.0);
    try {
        ProximoValorSequencia(QStringLiteral(" kaldo_pcp.seq_cixa "));
        FAIL();
    } catch (const DbError& e) {
        // The message carries the name trimmed, without the blanks it was passed with.
        EXPECT_EQ(e.message(), QStringLiteral("Sequence kaldo_pcp.seq_cixa não existe!"));
    }
}

TEST_P(Services, KeyListColumnsByValueType) {
    LimpaClausulaIn(5);
    InsereClausulaIn(5, 12.5);
    InsereClausulaIn(5, 7);
    InsereClausulaIn(5, QDate(2026, 12, 15));
    InsereClausulaIn(5, QStringLiteral("D"));
    EXPECT_EQ(tdb->scalar(QStringLiteral("select count(*) from kaldo.clausula_in_sessao where chave = 5")), QStringLiteral("4"));
    Query q;
    // PostgreSQL sorts nulls last in ascending order, so the rows come as 7, 12.5, the date, then
    // the text. Each value fills one column and leaves the other two null, which is what makes
    // this order predictable.
    q.setSql(QStringLiteral("select numero, data, caracter from kaldo.clausula_in where chave = 5 order by numero, data, caracter"));
    q.open();
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("numero")).asFloat(), 7);
    q.next();
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("numero")).asFloat(), 12.5);
    q.next();
    EXPECT_EQ(q.fieldByName(QStringLiteral("data")).asDateTime().date(), QDate(2026, 12, 15));
    EXPECT_TRUE(q.fieldByName(QStringLiteral("numero")).isNull());
    q.next();
    EXPECT_EQ(q.fieldByName(QStringLiteral("caracter")).asString(), QStringLiteral("D"));

    // None of these may be squeezed into a column: a bool is not taken as a number, an invalid
    // variant is not stored as an empty row, and a 64-bit integer is refused where the plain int 7
    // was accepted.
    for (const QVariant& bad : {QVariant(true), QVariant(), QVariant(qint64(1) << 40), QVariant(QStringList{"x"})}) {
        try {
            InsereClausulaIn(5, bad);
            FAIL() << bad.typeName();
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Tipo de dado inválido!"));
        }
    }
    LimpaClausulaIn(5);
    EXPECT_EQ(tdb->scalar(QStringLiteral("select count(*) from kaldo.clausula_in where chave = 5")), QStringLiteral("0"));
}

// A whole list in one statement: texts that look like array syntax or NULL stay texts,
// every value in its column, the old rows gone; an equal list sends nothing, but a list
// written inside a transaction that rolled back is written again.
TEST_P(Services, KeyListWrittenWholeInOneStatement) {
    int enviados = 0;
    // The observer holds a reference to a local counter, so it must be removed before this test
    // returns; a later statement would otherwise write to a dead variable.
    setStatementObserver([&enviados](const QByteArray&, std::chrono::nanoseconds) { ++enviados; });
    // Gives each row as number|date|text with "-" for null, so 12.5 reads "12.5|-|-" and a value
    // in the wrong column shows at once.
    auto linhas = [] {
        Query q;
        q.setSql(QStringLiteral("select coalesce(to_char(numero, 'FM990.0'), '-') || '|' || "
                                "coalesce(to_char(data, 'yyyy-mm-dd'), '-') || '|' || coalesce(caracter, '-') l "
                                "from kaldo.clausula_in where chave = 6 order by numero, data, caracter"));
        q.open();
        QStringList l;
        for (; !q.eof(); q.next())
            l << q.fieldByName(QStringLiteral("l")).asString();
        return l;
    };
    InsereClausulaIn(6, 99.0);  // a row of the old list
    GravaClausulaIn(6, {12.5, 7, QDate(2026, 12, 15), QStringLiteral("NULL"), QStringLiteral("a\"b,c}"),
                        QStringLiteral("x\\y")});
    // "NULL" is expected ahead of the text starting with a small "a", so this order relies on the
    // database sorting capitals before small letters.
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("7.0|-|-"), QStringLiteral("12.5|-|-"), QStringLiteral("-|2026-12-15|-"),
                                     QStringLiteral("-|-|NULL"), QStringLiteral("-|-|a\"b,c}"), QStringLiteral("-|-|x\\y")}));

    // The counter restarts here so that it measures the repeated call alone. It stays at 0, so the
    // comparison with the last list is made on the client, without asking the server.
    enviados = 0;
    GravaClausulaIn(6, {12.5, 7, QDate(2026, 12, 15), QStringLiteral("NULL"), QStringLiteral("a\"b,c}"),
                        QStringLiteral("x\\y")});
    EXPECT_EQ(enviados, 0);
    GravaClausulaIn(6, {3});
    // Removing the six old rows and writing the new one together cost a single statement.
    EXPECT_EQ(enviados, 1);
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("3.0|-|-")});

    {
        // The table goes back to 3 after the rollback. If the service still remembered {4} as
        // written, the same call after this block would look like a repetition, send nothing and
        // leave 3 in place.
        Transaction t(Database::byName(QStringLiteral("Data_Base")));
        GravaClausulaIn(6, {4});
        t.rollback();
    }
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("3.0|-|-")});
    GravaClausulaIn(6, {4});  // the rolled-back write does not count as the session's list
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("4.0|-|-")});
    GravaClausulaIn(6, {});
    EXPECT_TRUE(linhas().isEmpty());
    EXPECT_THROW(GravaClausulaIn(6, {QVariant(true)}), DbError);
    setStatementObserver({});
}

TEST_P(Services, KeyListsArePrivateToTheirConnection) {
    // A second station fills the same key at the same time.
    PGconn* other = tdb->connect();
    // Gives the first value of a query, or an empty string for a command, a failure or no rows.
    // The insert below therefore returns nothing useful, and the select after it proves that it
    // worked.
    auto run = [other](const char* sql) {
        PGresult* r = PQexec(other, sql);
        QString v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
        PQclear(r);
        return v;
    };
    LimpaClausulaIn(9);
    InsereClausulaIn(9, 100.0);
    run("insert into kaldo.clausula_in (chave, numero) values (9, 200)");
    // Shows "200" and not "100,200": the row written under the same key by the service's
    // connection is out of sight here.
    EXPECT_EQ(run("select string_agg(numero::text, ',') from kaldo.clausula_in where chave = 9"), QStringLiteral("200"));
    Query q;
    q.setSql(QStringLiteral("select numero from kaldo.clausula_in where chave = 9"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("numero")).asInteger(), 100);
    // clearing one station's list leaves the other's alone
    LimpaClausulaIn(9);
    EXPECT_EQ(run("select count(*) from kaldo.clausula_in where chave = 9"), QStringLiteral("1"));
    // The process id has to be read while the connection exists, since PQfinish frees it. The loop
    // below then waits up to 500 times 10 ms, about five seconds, for that backend to disappear,
    // because its rows count as abandoned only once it is gone.
    const int otherPid = PQbackendPID(other);
    PQfinish(other);
    // the server lets the backend go a moment after the client leaves
    for (int i = 0; i < 500 && tdb->scalar(QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(otherPid)) != QLatin1String("0"); ++i)
        QThread::msleep(10);
    // rows of a connection that went away are dropped on the next write
    InsereClausulaIn(9, 1.0);
    // Counts the rows of every session. The 100 was cleared above, so a count of 2 would mean that
    // the departed station's 200 had survived this write.
    EXPECT_EQ(tdb->scalar(QStringLiteral("select count(*) from kaldo.clausula_in_sessao where chave = 9")), QStringLiteral("1"));
}

TEST_P(Services, LayoutUseIsRecorded) {
    // A fixed clock lets the recorded date be compared to the second.
    tdb->pinClock(QStringLiteral("2026-12-15 10:00:00"));
    RegistraUsoLayout(QStringLiteral("data_base"), 1);
    EXPECT_EQ(tdb->scalar(QStringLiteral("select data_utilizacao from kaldo_ven.layout_exp where id_layout_exp = 1")),
              QStringLiteral("2026-12-15 10:00:00"));
    tdb->pinClock({});
}

// The usage date's commit does not wait for the disk, and that never reaches a
// transaction of the caller's: the box recorded in it keeps its durable commit.
TEST_P(Services, LayoutUseLeavesTheCommitOfTheCallersTransactionAlone) {
    Database& d = Database::byName(QStringLiteral("data_base"));
    auto valor = [&] {
        Query q(d);
        q.setSql(QStringLiteral("SELECT current_setting('synchronous_commit') v"));
        q.open();
        return q.fieldByName(QStringLiteral("v")).asString();
    };
    // Sets the session's value outright, so the checks do not depend on how the server is
    // configured.
    Query on(d);
    on.setSql(QStringLiteral("SET synchronous_commit = on"));
    on.execSql();
    {
        Transaction t(d);
        RegistraUsoLayout(QStringLiteral("data_base"), 1);
        // Read while the transaction is still open, because a setting local to the transaction
        // would last until its end and vanish by itself afterwards. Checking only after the commit
        // would miss it.
        EXPECT_EQ(valor(), QStringLiteral("on"));
        t.commit();
    }
    RegistraUsoLayout(QStringLiteral("data_base"), 1);
    EXPECT_EQ(valor(), QStringLiteral("on")) << "the usage date's own setting ends with its statement";
}

TEST(TextServices, TerminalName) {
    // The fallback name is the host name cut to 15 characters and put in capitals. An unset,
    // empty, too short or otherwise unacceptable ClientName leads to it; an accepted one is
    // trimmed and capitalized, as "  linha2  " becomes "LINHA2".
    const QString computer = QSysInfo::machineHostName().left(15).toUpper();
    struct Case { const char* client; QString expected; } cases[] = {
        {nullptr, computer},       {"", computer},           {"Console", computer},
        {"MS Sans Serif", computer}, {"abc", computer},      {" ab ", computer},
        {"term?01", computer},     {"caixa-03", QStringLiteral("CAIXA-03")},
        {"  linha2  ", QStringLiteral("LINHA2")},
    };
    for (const auto& c : cases) {
        if (c.client)
            qputenv("ClientName", c.client);
        else
            qunsetenv("ClientName");
        EXPECT_EQ(ObtemNomeTerminal(), c.expected) << (c.client ? c.client : "(unset)");
    }
    // A character beyond ASCII, here U+00FF encoded as UTF-8, also sends the name back to the
    // computer's.
    qputenv("ClientName", QString(QStringLiteral("ab") + QChar(0xFF) + QStringLiteral("cd")).toUtf8());
    EXPECT_EQ(ObtemNomeTerminal(), computer);
    qunsetenv("ClientName");
}

TEST(TextServices, ReplaceAll) {
    // The replacement contains the searched text, so inserted text must not be searched again or
    // this would never end.
    EXPECT_EQ(SubstituiTexto(QStringLiteral("a.b.c"), QStringLiteral("."), QStringLiteral("..")), QStringLiteral("a..b..c"));
    // Matches are taken from the left without overlapping: the first two letters become "b" and
    // the last "a" stays.
    EXPECT_EQ(SubstituiTexto(QStringLiteral("aaa"), QStringLiteral("aa"), QStringLiteral("b")), QStringLiteral("ba"));
    EXPECT_EQ(SubstituiTexto(QStringLiteral("Abc"), QStringLiteral("a"), QStringLiteral("x")), QStringLiteral("Abc"));
    // An empty search text matches nothing and leaves the input as it was.
    EXPECT_EQ(SubstituiTexto(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
    Query q;
    q.setSql(QStringList{QStringLiteral("select :p, 'X'"), QStringLiteral("from X")});
    q.paramByName(QStringLiteral("p")).setAsString(QStringLiteral("kept"));
    // The replacement works on the plain text of each line, so the quoted 'X' changes as well as
    // the table name. The value already bound to :p has to survive the change of SQL.
    SubstituiNoSQL(q, QStringLiteral("X"), QStringLiteral("dual"));
    EXPECT_EQ(q.sql(), (QStringList{"select :p, 'dual'", "from dual"}));
    EXPECT_EQ(q.paramByName(QStringLiteral("p")).value().toString(), QStringLiteral("kept"));
}

TEST(TextServices, BlockSwitch) {
    // In the switched-off form the whole block is one SQL comment and its parameter is written
    // with a doubled colon. Switching on closes the comment around the markers and turns ::desc
    // into :desc; switching off must give back exactly the same text.
    const QString dead = QStringLiteral("select * from t\nwhere 1=1\n/*DESCRICAO(R) and d like ::desc DESCRICAO(R)*/\norder by 1");
    const QString live = QStringLiteral("select * from t\nwhere 1=1\n/*DESCRICAO(I)*/ and d like :desc /*DESCRICAO(F)*/\norder by 1");
    EXPECT_EQ(AlternaTrechoSQL(dead, {QStringLiteral("DESCRICAO")}, true), live);
    EXPECT_EQ(AlternaTrechoSQL(live, {QStringLiteral("DESCRICAO")}, false), dead);
    // already in the asked state, or another name: unchanged
    EXPECT_EQ(AlternaTrechoSQL(live, {QStringLiteral("DESCRICAO")}, true), live);
    EXPECT_EQ(AlternaTrechoSQL(dead, {QStringLiteral("OUTRO")}, true), dead);
    // two blocks of one name, and two names
    const QString two = QStringLiteral("/*A(R) x=::a A(R)*/ /*B(R) y=::b B(R)*/ /*A(R) z=::c A(R)*/");
    EXPECT_EQ(AlternaTrechoSQL(two, {QStringLiteral("A"), QStringLiteral("B")}, true),
              QStringLiteral("/*A(I)*/ x=:a /*A(F)*/ /*B(I)*/ y=:b /*B(F)*/ /*A(I)*/ z=:c /*A(F)*/"));
    // the query's parameters follow the switch
    Query q;
    q.setSql(dead);
    // The doubled colon inside the comment is not taken for a parameter, so there is nothing to
    // bind until the block is switched on.
    EXPECT_TRUE(q.paramNames().isEmpty());
    AlternaTrechoSQL(q, {QStringLiteral("DESCRICAO")}, true);
    EXPECT_EQ(q.paramNames(), QStringList{QStringLiteral("desc")});
}

TEST(TextServices, ValueAfterEqualsAndHex) {
    // The result is cut to 22 characters: of the 25 digits after the equals sign the last three
    // are dropped. The next case shows the same cut on text that has no equals sign.
    EXPECT_EQ(ValorAposIgual(QStringLiteral("ID=1234567890123456789012345")), QStringLiteral("1234567890123456789012"));
    EXPECT_EQ(ValorAposIgual(QStringLiteral("12345678901234567890123456")), QStringLiteral("1234567890123456789012"));
    EXPECT_EQ(ValorAposIgual(QStringLiteral("A=12")), QStringLiteral("12"));
    EXPECT_EQ(ValorAposIgual(QStringLiteral("short")), QStringLiteral("short"));
    // The first equals sign is the one that splits; later ones belong to the value.
    EXPECT_EQ(ValorAposIgual(QStringLiteral("a=b=c")), QStringLiteral("b=c"));

    // Each character is four hex digits with the low byte first: 4100 is U+0041, "A", and 4200 is
    // U+0042, "B".
    EXPECT_EQ(HexParaUnicode(QStringLiteral("41004200")), QStringLiteral("AB"));
    EXPECT_EQ(HexParaUnicode(QStringLiteral("e700e3006f00")), QStringLiteral("ção"));
    EXPECT_EQ(HexParaUnicode(QStringLiteral("410042")), QStringLiteral("A"));   // odd byte ignored
    EXPECT_EQ(HexParaUnicode(QStringLiteral("4100420")), QStringLiteral("A"));  // odd digit ignored
    EXPECT_EQ(HexParaUnicode(QString()), QString());
}

}  // namespace
