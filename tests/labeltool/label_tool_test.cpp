// kaldo-label against a demo plant database of the suite's own, connected as its own
// read-only role: the bytes it renders for a recorded box are the bytes the label worker
// sent to the virtual printer for that box; sample values draw every active demo
// layout; check --all names what is wrong with a broken layout in the station's words.
#include "labels/worker_fixture.h"

#include "labels/EtiquetaZPL.h"
#include "support/VirtualPrinter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

using namespace labeltest;

namespace {

// Finds the built tool under KALDO_BINARY_DIR, or, when that is unset or empty, one directory
// above the test binary's own. The path is made absolute because roda starts the program from the
// test's temporary directory, not from here.
QString programa() {
    const QString bin = qEnvironmentVariable("KALDO_BINARY_DIR");
    const QString p = (bin.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..") : bin) +
                      QStringLiteral("/apps/label-tool/kaldo-label");
    return QFileInfo(p).absoluteFilePath();
}

// What one run of the tool left behind. Both streams are decoded as UTF-8, since the expected
// messages carry accents.
struct Saida {
    int codigo = -1;
    QString out;
    QString err;
};

// Brings two ways to one label together on the suite's database: imprime runs the worker inside
// this process, roda starts kaldo-label as a process of its own. Files pass between the tool and
// the tests through tmp, which is new for each test because the fixture object is.
class LabelTool : public WorkerTest {
protected:
    void SetUp() override {
        WorkerTest::SetUp();
        // Set in this process, so the worker running here sees them, and so does the tool, because
        // roda copies this environment.
        qputenv("KALDO_PRINTER_CONNECT_MS", "2000");
        qputenv("KALDO_PRINTER_WRITE_MS", "2000");
        // Temporary files that follow TMPDIR land beside the requested output, so the refusal
        // test's check for an empty directory would catch one left there.
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
    }
    void TearDown() override {
        // The directory behind TMPDIR is removed together with the fixture, so the variable must
        // not stay set after the test.
        qunsetenv("KALDO_PRINTER_CONNECT_MS");
        qunsetenv("KALDO_PRINTER_WRITE_MS");
        qunsetenv("TMPDIR");
    }
    // The box the worker prints with the real rendering, as the station asks for it.
    void imprime(const QString& porta, double layout) {
        TEtiqueta e = boxRequest();
        e.sequencialProduto = 1001;
        e.idParametroLote = 1;
        e.codigoSif = QStringLiteral("4567");
        e.portaImpressora = porta;
        e.idLayoutImpressao = layout;
        labels::LabelWorkerParts p = parts();
        // The real renderer replaces the fixture's own in this copy of the parts; with it the
        // label's bytes reach the port given in `porta`.
        p.renderer = std::make_shared<labels::EtiquetaZPL>();
        // Waits for the worker to end, so the box is recorded and any message is on the screen
        // before the next line looks.
        TGeraEtiquetaTesteira::CriarEtq(std::move(e), false, p)->WaitFor();
        // A fatal assertion leaves only this function. The caller runs on, which is why it still
        // checks for itself that a label arrived.
        ASSERT_TRUE(screen->messages().empty()) << screen->messages().front().toStdString();
    }
    // kaldo-label as the label tool's read-only role, through the libpq variables.
    Saida roda(const QStringList& args) {
        const testsupport::ClusterInfo c = testsupport::cluster();
        // Starts from the whole environment, so variables a test sets with qputenv just before the
        // call reach the tool as well.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGHOST"), c.host);
        env.insert(QStringLiteral("PGPORT"), c.port);
        env.insert(QStringLiteral("PGDATABASE"), tdb->name());
        env.insert(QStringLiteral("PGUSER"), QStringLiteral("KALDO_ETIQUETA"));
        env.insert(QStringLiteral("PGPASSWORD"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        // A libpq service's settings take precedence over the PG* variables, so one set on the
        // developer's machine would lead the tool away from the suite's database.
        env.remove(QStringLiteral("PGSERVICE"));
        QProcess p;
        p.setProcessEnvironment(env);
        // A file the tool wrote under a relative name would also end up in tmp, where the tests
        // can see it.
        p.setWorkingDirectory(tmp.path());
        p.start(programa(), args);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(p.waitForFinished(60000)) << "kaldo-label did not end";
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // A file that is missing or cannot be opened reads as empty. The callers compare with content
    // known not to be empty or look for a piece of text, so a missing output fails the test
    // instead of passing.
    static QByteArray le(const QString& arquivo) {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The sequence number padded to nine digits, followed by the 4567 that imprime puts in
    // codigoSif: 7100 gives 000007100 and then 0000071004567.
    static QString numeroDaCaixa(qint64 sequencia) {
        return QStringLiteral("%1").arg(sequencia, 9, 10, QLatin1Char('0')) + QStringLiteral("4567");
    }
    QString arquivo(const QString& nome) const { return tmp.path() + QLatin1Char('/') + nome; }

    QTemporaryDir tmp;
};

// Each case sets the terminal's resolution, lets the worker record and print a box, takes the
// bytes from the virtual printer and asks the tool for the same box and layout. The tool gets no
// --dpi here, so it has to arrive at the worker's resolution by itself.
TEST_F(LabelTool, BoxRendersTheBytesTheWorkerSentToThePrinter) {
    testsupport::VirtualPrinter impressora;
    struct Caso {
        const char* nome;
        double layout;
        const char* resolucao;  // of the terminal that records the box
        qint64 sequencia;
        // Text that must be in the printed job before the two outputs are compared. It proves that
        // the case took its intended path: layout 1 has a print width (^PW) of 800 dots with
        // resolution '1' and of 1200 with '2'.
        QByteArray trecho;
    } casos[] = {
        {"template, 203 dpi", 1, "1", 7100, "^PW800"},
        {"template, 300 dpi of the terminal", 1, "2", 7200, "^PW1200"},
        {"field layout", 2, "1", 7300, "^CI27"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_balanca SET resolucao_impressora_zebra = '%1' "
                                 "WHERE estacao = 'ESTACAO-SERIAL'").arg(QLatin1String(c.resolucao)));
        // Every case has its own sequence number, hence its own box and its own output file;
        // nothing from an earlier case can satisfy a later one.
        nextBoxNumber(c.sequencia);
        imprime(impressora.portName(), c.layout);
        const std::optional<QByteArray> enviado = impressora.nextJob();
        ASSERT_TRUE(enviado.has_value());
        ASSERT_TRUE(enviado->contains(c.trecho));

        const QString out = arquivo(QStringLiteral("caixa-%1.zpl").arg(c.sequencia));
        const Saida s = roda({QStringLiteral("render"), QStringLiteral("--layout"), QString::number(c.layout),
                              QStringLiteral("--box"), numeroDaCaixa(c.sequencia), QStringLiteral("--out"), out});
        ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
        EXPECT_EQ(le(out), *enviado);
    }
    // The database is shared by the suite, so the terminal gets resolution '1' back. It also gives
    // the --dpi step below a resolution to win over.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_balanca SET resolucao_impressora_zebra = '1' WHERE estacao = 'ESTACAO-SERIAL'"));

    // --dpi wins over the terminal's resolution.
    const QString out = arquivo(QStringLiteral("600.zpl"));
    // Box 7100 was printed above at 800 dots wide. Rendering the same recorded box with --dpi 600
    // must give 2400, with the box number unchanged.
    const Saida s = roda({QStringLiteral("render"), QStringLiteral("--layout"), QStringLiteral("1"), QStringLiteral("--box"),
                          numeroDaCaixa(7100), QStringLiteral("--dpi"), QStringLiteral("600"), QStringLiteral("--out"), out});
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_TRUE(le(out).contains("^PW2400"));
    EXPECT_TRUE(le(out).contains("^FD0000071004567^FS"));
}

// The picture of a box is the one the virtual printer drew of the label it got, byte
// for byte, whether the renderer starts from its unpacked copy or from the package.
TEST_F(LabelTool, PictureOfABoxIsTheVirtualPrintersPicture) {
    // The installation unpacked the renderer (scripts/install-deps.sh): the quick start
    // is the one compared below.
    {
        QProcess node;
        const QString fonte = qEnvironmentVariable("KALDO_SOURCE_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/../.."));
        node.setWorkingDirectory(fonte + QStringLiteral("/apps/printer-sim"));
        node.start(QStringLiteral("node"), {QStringLiteral("render-zpl.mjs")});
        ASSERT_TRUE(node.waitForStarted(10000));
        // End of input tells the renderer that no label follows: it has to print its ready line
        // and end by itself within the wait below.
        node.closeWriteChannel();
        ASSERT_TRUE(node.waitForFinished(30000));
        // The whole line is compared, so a renderer that starts but does not report itself
        // prepared fails here, before any picture is compared.
        EXPECT_EQ(node.readAllStandardOutput().trimmed().toStdString(), R"({"ready":true,"prepared":true})");
    }
    testsupport::VirtualPrinter impressora({QStringLiteral("--preview")});
    nextBoxNumber(7400);
    imprime(impressora.portName(), 1);
    const QString linha = impressora.waitLine(QStringLiteral("picture "), 30000);
    ASSERT_FALSE(linha.isEmpty()) << "the virtual printer drew no picture";
    // The printer announces a picture as "picture " and its path; mid(8) drops that
    // eight-character prefix.
    const QByteArray impresso = le(linha.mid(8).trimmed());
    // The PNG signature also rules out the empty result of le, so the comparisons below cannot
    // pass on two unreadable files.
    ASSERT_TRUE(impresso.startsWith("\x89PNG"));

    for (const char* pacote : {"0", "1"}) {
        SCOPED_TRACE(std::string("KALDO_RENDERER_PACKAGE=") + pacote);
        qputenv("KALDO_RENDERER_PACKAGE", pacote);
        const QString png = arquivo(QStringLiteral("caixa-%1.png").arg(QLatin1String(pacote)));
        const Saida s = roda({QStringLiteral("render"), QStringLiteral("--layout"), QStringLiteral("1"), QStringLiteral("--box"),
                              numeroDaCaixa(7400), QStringLiteral("--png"), png});
        // Cleared before the assertion, which may leave the test, so the setting cannot reach a
        // later one.
        qunsetenv("KALDO_RENDERER_PACKAGE");
        ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
        // Compared inside EXPECT_TRUE so that a failure prints the message and not the bytes of
        // two images.
        EXPECT_TRUE(le(png) == impresso) << "the picture differs from the virtual printer's";
    }
}

// The box label of order 2001 carries the box's slaughter lots and date: the demo's newest
// Picanha box of that order came from lots 101, 102 and 103, slaughtered on 08/03/2024.
TEST_F(LabelTool, BoxLabelOfOrder2001CarriesItsSlaughterLots) {
    // The box is already in the demo data, so no worker runs. The same fields must appear at each
    // of the three densities.
    for (const char* dpi : {"203", "300", "600"}) {
        SCOPED_TRACE(dpi);
        const QString out = arquivo(QStringLiteral("abate-%1.zpl").arg(QLatin1String(dpi)));
        const Saida s = roda({QStringLiteral("render"), QStringLiteral("--layout"), QStringLiteral("5"), QStringLiteral("--box"),
                              QStringLiteral("000900000006"), QStringLiteral("--dpi"), QLatin1String(dpi),
                              QStringLiteral("--out"), out});
        ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
        const QByteArray zpl = le(out);
        // Each text is a whole field from ^FD to ^FS, so ^FD1001^FS is not satisfied by a longer
        // number that merely starts with 1001.
        for (const char* campo : {"^FDLote Abate^FS", "^FD101, 102, 103^FS", "^FDData Abate^FS", "^FD08/03/2024^FS",
                                  "^FD000900000006^FS", "^FD1001^FS"})
            EXPECT_TRUE(zpl.contains(campo)) << campo << "\n" << zpl.toStdString();
    }
}

TEST_F(LabelTool, SampleDrawsEveryActiveDemoLayout) {
    // The pallet labels find a pallet: the newest one is the sample.
    tdb->exec(QStringLiteral("INSERT INTO kaldo_pcp.pallet (id_pallet, sequencial_produto, data_abertura, situacao) "
                             "VALUES (880001, 1451, sysdate(), 'C')"));
    const QStringList ativos = tdb->scalar(QStringLiteral("SELECT string_agg(CAST(id_layout_exp AS varchar), ' ' ORDER BY id_layout_exp) "
                                                          "FROM kaldo_ven.layout_exp WHERE ativo = 1"))
                                   .split(QLatin1Char(' '));
    // An exact list: a layout added to the demo as active, or left active by another test, fails
    // here until the list is changed. The order is numeric, hence 5 before 451.
    EXPECT_EQ(ativos, (QStringList{"1", "2", "3", "5", "451", "452", "461"}));
    for (const QString& id : ativos) {
        SCOPED_TRACE(id.toStdString());
        const QString png = arquivo(QStringLiteral("amostra-%1.png").arg(id));
        const Saida s = roda({QStringLiteral("render"), QStringLiteral("--layout"), id, QStringLiteral("--sample"),
                              QStringLiteral("--png"), png});
        ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
        EXPECT_TRUE(le(png).startsWith("\x89PNG")) << s.out.toStdString();
        EXPECT_TRUE(s.out.contains(QStringLiteral("picture ") + png)) << s.out.toStdString();
    }
    // A layout whose statement finds nothing for the values is still drawn, from sample
    // values of its columns, and says so: a designer sees it before any box exists.
    for (const char* id : {"1", "2"}) {
        SCOPED_TRACE(id);
        const QString png = arquivo(QStringLiteral("sem-caixa-%1.png").arg(QLatin1String(id)));
        // No box has this number, so the statement finds no row. With --sample that is a note and
        // exit code 0; the refusal test below asks for the same number with --box and gets an
        // error. The value given with --set must still be printed.
        const Saida s = roda({QStringLiteral("render"), QStringLiteral("--layout"), QLatin1String(id), QStringLiteral("--sample"),
                              QStringLiteral("--set"), QStringLiteral("NUMERO_CAIXA=0000000014567"), QStringLiteral("--png"), png,
                              QStringLiteral("--out"), png + QStringLiteral(".zpl")});
        ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
        EXPECT_TRUE(s.out.contains(QStringLiteral("note: the data statement found no row"))) << s.out.toStdString();
        EXPECT_TRUE(le(png).startsWith("\x89PNG"));
        EXPECT_TRUE(le(png + QStringLiteral(".zpl")).contains("^FD0000000014567^FS"));
    }
    // A value of one's own for a parameter of the statement.
    const Saida s = roda({QStringLiteral("render"), QStringLiteral("--layout"), QStringLiteral("451"), QStringLiteral("--sample"),
                          QStringLiteral("--set"), QStringLiteral("ID_PALLET=880001")});
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    // Without --out or --png the label's ZPL goes to standard output. The pallet number is padded
    // to ten digits: 880001 becomes 0000880001.
    EXPECT_TRUE(s.out.contains(QStringLiteral("^FD0000880001^FS"))) << s.out.toStdString();
}

TEST_F(LabelTool, BadInputIsRefusedWithTheRenderersMessagesAndWritesNothing) {
    // One text holding the number of layouts and the latest usage date, or '-' when no layout has
    // one. It is read again after the refused runs and must be equal.
    const QString antes = tdb->scalar(QStringLiteral("SELECT count(*) || '/' || nvl(max(CAST(data_utilizacao AS varchar)), '-') "
                                                     "FROM kaldo_ven.layout_exp"));
    const QString caixasAntes = tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada"));
    struct Caso {
        const char* nome;
        QStringList args;
        // All of these must appear in the error output, in any order.
        QStringList mensagens;
    } casos[] = {
        {"no such layout", {"--layout", "99", "--sample"}, {"Verifique a existência do Layout Informado(99)!"}},
        {"inactive field layout", {"--layout", "4", "--sample"},
         {"O Layout Informado(4) encontra-se inativo! Por favor, verifique!",
          "Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\n4 - Etiqueta caixa antiga (inativa)!\n\nOperation aborted"}},
        {"box not recorded", {"--layout", "1", "--box", "0000000014567"},
         {"Etiqueta não impressa, faça a pesagem novamente.", "Layout (1) Etiqueta caixa 100x150"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share both file names. That works because neither file may exist after any of
        // them.
        const QString out = arquivo(QStringLiteral("nada.zpl"));
        const QString png = arquivo(QStringLiteral("nada.png"));
        const Saida s = roda(QStringList{QStringLiteral("render")} + c.args +
                             QStringList{QStringLiteral("--out"), out, QStringLiteral("--png"), png});
        EXPECT_EQ(s.codigo, 1);
        for (const QString& m : c.mensagens)
            EXPECT_TRUE(s.err.contains(m)) << s.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_FALSE(QFile::exists(png));
    }
    // It records nothing: no box, no usage date of a layout.
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT count(*) || '/' || nvl(max(CAST(data_utilizacao AS varchar)), '-') "
                                         "FROM kaldo_ven.layout_exp")), antes);
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada")), caixasAntes);
    // tmp is the output directory, the working directory and TMPDIR at once, so this also covers
    // files the tool was not asked for. Only plain, visible files are listed.
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(LabelTool, CheckAllNamesWhatIsWrongWithEachBrokenLayout) {
    tdb->exec(QStringLiteral("INSERT INTO kaldo_pcp.pallet (id_pallet, sequencial_produto, data_abertura, situacao) "
                             "VALUES (880002, 1451, sysdate(), 'C') ON CONFLICT DO NOTHING"));
    const Saida bom = roda({QStringLiteral("check"), QStringLiteral("--all")});
    EXPECT_EQ(bom.codigo, 0) << bom.out.toStdString();
    // The number counts checks, which the lines below name by layout and density, not layouts.
    EXPECT_TRUE(bom.out.contains(QStringLiteral("15 checked, 0 failed"))) << bom.out.toStdString();

    // Each row is broken in one way: a parameter the printing does not know, no template text, a
    // table that does not exist, a statement without a row, a single NULL value that leaves the
    // label blank, and a field layout that has no fields.
    tdb->exec(QStringLiteral(
        "INSERT INTO kaldo_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, layout_etiqueta, layout_etiqueta_300dpi) VALUES"
        " (901, 'Parâmetro desconhecido', 1, 1, 'SELECT 1 AS \"X\" FROM dual WHERE 1 = :PARAMETRO_NOVO', '^XA^FD<<X>>^FS^XZ', NULL),"
        " (902, 'Sem modelo 203', 1, 1, 'SELECT 1 AS \"X\" FROM dual', NULL, NULL),"
        " (903, 'Comando errado', 1, 1, 'SELECT x FROM kaldo_ven.tabela_que_nao_existe', '^XA^XZ', NULL),"
        " (904, 'Sem linha', 1, 1, 'SELECT 1 AS \"X\" FROM dual WHERE 1 = 0', '^XA^FD<<X>>^FS^XZ', NULL),"
        " (905, 'Em branco', 1, 1, 'SELECT CAST(NULL AS varchar) AS \"X\" FROM dual', '<<X>>', NULL),"
        " (906, 'Campos sem campos', 1, 0, 'SELECT 1 AS \"X\" FROM dual', NULL, NULL)"));
    const Saida s = roda({QStringLiteral("check"), QStringLiteral("--all")});
    EXPECT_EQ(s.codigo, 1);
    const struct {
        const char* layout;
        const char* mensagem;
    } esperados[] = {
        {"layout 901 \"Parâmetro desconhecido\" 203 dpi: FAILED",
         "Parâmetro (PARAMETRO_NOVO) informado no SQL do Layout de Etiqueta (901) não previsto na Rotina de Impressão"},
        {"layout 902 \"Sem modelo 203\" 203 dpi: FAILED",
         "O campo Código ZPL 203 dpi do Layout Etiqueta (902) está vazio. Por favor verifique."},
        {"layout 903 \"Comando errado\" 203 dpi: FAILED", "tabela_que_nao_existe"},
        {"layout 904 \"Sem linha\" 203 dpi: FAILED (no row)", "Etiqueta não impressa, faça a pesagem novamente.Layout (904)"},
        // A label that would print nothing is refused like one without data.
        {"layout 905 \"Em branco\" 203 dpi: FAILED", "Etiqueta não impressa, faça a pesagem novamente.Layout (905)"},
        {"layout 906 \"Campos sem campos\" (campos): FAILED", "Etiqueta não impressa, faça a pesagem novamente.Layout (906)"},
    };
    for (const auto& e : esperados) {
        const QString linha = QString::fromUtf8(e.layout);
        // The message is looked for only in the 400 characters from its layout's own line, which
        // ties it to that layout. The assertion comes first because indexOf gives -1 when the line
        // is absent.
        const qsizetype at = s.out.indexOf(linha);
        ASSERT_GE(at, 0) << e.layout << "\n" << s.out.toStdString();
        EXPECT_TRUE(s.out.mid(at, 400).contains(QString::fromUtf8(e.mensagem))) << s.out.mid(at, 400).toStdString();
    }
    // Each broken layout adds one check, and that one fails: 15 + 6 = 21.
    EXPECT_TRUE(s.out.contains(QStringLiteral("21 checked, 6 failed"))) << s.out.toStdString();
    // These rows are active layouts in the shared database; left behind, they would fail the exact
    // list in the sample test and the count of 15 above.
    tdb->exec(QStringLiteral("DELETE FROM kaldo_ven.layout_exp WHERE id_layout_exp BETWEEN 901 AND 906"));

    // A template that sends a value as printer commands on purpose is named, and prints.
    tdb->exec(QStringLiteral(
        "INSERT INTO kaldo_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, layout_etiqueta) VALUES"
        " (907, 'Logotipo do cliente', 1, 1, 'SELECT ''^FO1,1^GB9,9,1^FS'' AS \"LOGO\" FROM dual', '^XA<<ZPL LOGO>>^XZ')"));
    const Saida zpl = roda({QStringLiteral("check"), QStringLiteral("--layout"), QStringLiteral("907")});
    EXPECT_EQ(zpl.codigo, 0) << zpl.out.toStdString();
    // The <<ZPL LOGO>> form sends the column's value as commands. The check reports the column by
    // name, yet the exit code stays 0, so this is a notice and not a failure.
    EXPECT_TRUE(zpl.out.contains(QStringLiteral("layout 907 \"Logotipo do cliente\": printer commands from values: LOGO")))
        << zpl.out.toStdString();
    tdb->exec(QStringLiteral("DELETE FROM kaldo_ven.layout_exp WHERE id_layout_exp = 907"));
    // One layout alone.
    const Saida um = roda({QStringLiteral("check"), QStringLiteral("--layout"), QStringLiteral("2")});
    EXPECT_EQ(um.codigo, 0) << um.out.toStdString();
}

}  // namespace
