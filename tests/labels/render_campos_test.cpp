// Field layouts: what the database makes of each kind of field, how records become
// lines, the data statement's parameters, the temporary file, and every way a field
// layout fails (message, undo motive, nothing printed).
#include "render_fixture.h"

#include "core/SilentStop.h"
#include "labels/ArquivoEtiqueta.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace rendertest;
using labels::ArquivoEtiqueta;

namespace {

// Stores a field layout in the database, prints it through the renderer to a virtual printer, and
// compares the bytes received, the operator's messages and the undo motives. layoutCampos() writes
// the data statement and the records under one layout number, imprime() renders them for the
// shared job, and proximaEtiqueta() gives what the printer got. The job collects messages, undo
// motives and their common order over several prints, so a test that prints more than once empties
// those lists in between. Failures of the primary layout undo the box; those of the secondary
// layout leave it alone.
const int kLayout = 900;

// One row of values of every column kind, and the box number as a parameter.
const QString kDados = QStringLiteral(
    "SELECT 'ABCDEFG' AS \"LONGO\", 'AB' AS \"CURTO\", CAST(12.5 AS numeric) AS \"VALOR\",\n"
    "       CAST(7 AS integer) AS \"INTEIRO\", CAST(2.25 AS double precision) AS \"REAL\",\n"
    "       CAST('2024-04-09 00:00:00' AS timestamp(0)) AS \"VALIDADE\", CAST(NULL AS varchar) AS \"NADA\",\n"
    "       CAST(:NUMERO_CAIXA AS varchar) AS \"CAIXA\", true AS \"LOGICO\", 'it''s' AS \"ASPAS\"\n"
    "  FROM dual");

class RenderCampos : public RenderSuite {
protected:
    // The base set-up runs first because the lines after it use its job and printer. The count
    // taken last lets impressas() tell the jobs of this test from earlier ones.
    void SetUp() override {
        RenderSuite::SetUp();
        job.e.idLayoutImpressao = kLayout;
        antes = impressora->jobCount();
    }
    // false selects the primary layout, whose failure undoes the box; the tests of the secondary
    // layout call the renderer directly with true.
    bool imprime() { return renderizador.ImprimirLayout(job, false); }
    int impressas() const { return impressora->jobCount() - antes; }
    // Bare file names, without the folder; the list is empty as well when the folder does not
    // exist.
    QStringList arquivosNaPasta() const { return QDir(ArquivoEtiqueta::pasta()).entryList(QDir::Files); }

    int antes = 0;
};

// ---------------------------------------------------------------- fields

struct CasoCampo {
    const char* nome;
    // A record is its number, a flag that is 1 for fixed widths, and its fields. A field is its
    // kind (V a column, C a constant, U Unicode text), the column or text, the format model, the
    // width and a trim flag.
    std::vector<Registro> registros;
    QByteArray esperado;  // what the printer receives
};

TEST_F(RenderCampos, EachKindOfFieldAsTheDatabaseFormatsIt) {
    // In a fixed record the value is formatted and trimmed first, then cut or padded: 12.5 with
    // model 9990D0 gets leading blanks, becomes "12,5" and is filled to width 6 as "12,5" and two
    // blanks. Blanks at the end of a record's line go afterwards, so "AB" padded to 5 and followed
    // by a record ">" still gives "AB>". A null takes no width at all, so "(" and ")" meet.
    const CasoCampo casos[] = {
        {"fixed text of width 5 cut to five letters",
         {{1, 1, {{"V", "LONGO", {}, "5"}}}, {2, 0, {{"C", "|"}}}},
         "ABCDE|\r\n"},
        {"fixed text of width 5 padded with blanks",
         {{1, 1, {{"V", "CURTO", {}, "5"}, {"C", "|", {}, "1"}}}},
         "AB   |\r\n"},
        {"blanks at the end of a record's line are removed",
         {{1, 1, {{"C", "<", {}, "1"}, {"V", "CURTO", {}, "5"}}}, {2, 0, {{"C", ">"}}}},
         "<AB>\r\n"},
        {"number with FM9990D00: decimal comma",
         {{1, 0, {{"V", "VALOR", "FM9990D00"}}}},
         "12,50\r\n"},
        {"integer and double precision columns take the number models too",
         {{1, 0, {{"V", "INTEIRO", "FM000"}, {"C", "/"}, {"V", "REAL", "FM9G990D000"}}}},
         "007/2,250\r\n"},
        {"fixed number trimmed, then padded",
         {{1, 1, {{"V", "VALOR", "9990D0", "6"}, {"C", "|", {}, "1"}}}},
         "12,5  |\r\n"},
        {"date with its model",
         {{1, 0, {{"V", "VALIDADE", "DD/MM/YYYY"}}}},
         "09/04/2024\r\n"},
        {"trimmed constant and free text",
         {{1, 0, {{"C", "[", {}, {}, 0}, {"C", "  x  ", {}, {}, 1}, {"C", "]"}}}},
         "[x]\r\n"},
        {"trim also in a fixed record",
         {{1, 1, {{"C", "[", {}, "1"}, {"C", "  y  ", {}, "9", 1}, {"C", "]", {}, "1"}}}},
         "[y]\r\n"},
        {"a constant with a quote, a column with a quote",
         {{1, 0, {{"C", "d'A"}, {"C", " "}, {"V", "ASPAS"}}}},
         "d'A it's\r\n"},
        {"null stays empty, also in a fixed record",
         {{1, 1, {{"C", "(", {}, "1"}, {"V", "NADA", {}, "3"}, {"C", ")", {}, "1"}}}},
         "()\r\n"},
        {"a boolean column prints nothing",
         {{1, 0, {{"C", "a"}, {"V", "LOGICO"}, {"C", "b"}}}},
         "ab\r\n"},
        {"the box number from the station's parameter",
         {{1, 0, {{"V", "CAIXA"}}}},
         "000000777001\r\n"},
        {"records become lines joined by the printer output in order",
         {{1, 0, {{"C", "^XA"}}}, {2, 0, {{"C", "^FD"}, {"V", "CURTO"}, {"C", "^FS"}}}, {3, 0, {{"C", "^XZ"}}}},
         "^XA^FDAB^FS^XZ\r\n"},
    };
    for (const CasoCampo& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case replaces the layout under the same number, so every print has to work from the
        // newly stored fields.
        layoutCampos(kLayout, kDados, c.registros);
        job.mensagens.clear();
        job.desfeitos.clear();
        // Drops what an earlier case left unread; otherwise one failed case would shift the labels
        // of all cases after it.
        impressora->discardOutput();
        EXPECT_TRUE(imprime());
        EXPECT_EQ(str(proximaEtiqueta()), str(c.esperado));
        EXPECT_TRUE(job.mensagens.isEmpty()) << str(job.mensagens.value(0).texto);
        EXPECT_TRUE(job.desfeitos.isEmpty());
    }
    // The temporary file is gone once the label was sent; the folder is the user's.
    EXPECT_TRUE(arquivosNaPasta().isEmpty());
    // The word struct is needed because a function of the same name hides the type.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ArquivoEtiqueta::pasta()).constData(), &st), 0);
    // The mask removes the file type bits and leaves the permissions: everything for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(RenderCampos, RowsAndRecords) {
    // Two data rows: the record lines of each row once, the second row's after the first's.
    layoutCampos(kLayout,
                 QStringLiteral("SELECT 'a' AS \"P\", 1 AS \"N\" FROM dual UNION ALL SELECT 'b', 2 FROM dual ORDER BY 2"),
                 {{1, 0, {{"C", "<"}, {"V", "P"}}}, {2, 0, {{"V", "N", "FM0"}, {"C", ">"}}}});
    EXPECT_TRUE(imprime());
    // Row a gives the lines "<a" and "1>", row b gives "<b" and "2>"; the printer output joins the
    // four in that order. The statement sorts by its second column because UNION ALL promises no
    // order of its own.
    EXPECT_EQ(str(proximaEtiqueta()), "<a1><b2>\r\n");

}

// A value is data on the label: printer commands in it print as text; where it is a
// command's parameter the label is refused and the box taken back.
TEST_F(RenderCampos, ValuesThatHoldPrinterCommandsPrintAsText) {
    layoutCampos(kLayout, QStringLiteral("SELECT 'Carne ^XZ^XA~JA' AS \"P\" FROM dual"),
                 {{1, 0, {{"C", "^XA^FO10,10^FD"}, {"V", "P"}, {"C", "^FS^XZ"}}}});
    EXPECT_TRUE(imprime());
    // In the value each ^ becomes _5E and each ~ becomes _7E, their ASCII codes in hexadecimal.
    // The ^FH_ placed before ^FD tells the printer to read the underscore as the start of such a
    // code. Commands in the layout's constants pass unchanged.
    EXPECT_EQ(str(proximaEtiqueta()), "^XA^FO10,10^FH_^FDCarne _5EXZ_5EXA_7EJA^FS^XZ\r\n");
    EXPECT_TRUE(job.desfeitos.isEmpty());

    // Here the value lands between ^FO and its comma. Hexadecimal codes are understood in field
    // data only, so there is no way to write this value as text and the label is refused.
    layoutCampos(kLayout, QStringLiteral("SELECT '10^XZ' AS \"P\" FROM dual"),
                 {{1, 0, {{"C", "^XA^FO"}, {"V", "P"}, {"C", ",10^FDa^FS^XZ"}}}});
    EXPECT_FALSE(imprime());
    // Stops the test on an empty list, since first() needs an element. The first print left no
    // undo, so the single entry belongs to the second.
    ASSERT_EQ(job.desfeitos.size(), 1);
    EXPECT_TRUE(job.desfeitos.first().startsWith(QStringLiteral("03-"))) << qPrintable(job.desfeitos.first());
}

// A label with nothing to print is refused like a layout without a data row: no label
// would come out, so the box must not stay recorded as printed.
TEST_F(RenderCampos, LabelWithNothingToPrintIsRefusedLikeOneWithoutData) {
    // Just the beginning is compared, because the parameter list that follows depends on each
    // case's statement.
    const QString semDados = QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (900) ! Parametros: ");
    struct Caso {
        const char* nome;
        QString sql;
        std::vector<Registro> registros;
    } casos[] = {
        {"no fields: one empty line per row", QStringLiteral("SELECT 1 AS \"N\" FROM dual UNION ALL SELECT 2 FROM dual"), {}},
        {"only blank lines", kDados, {{1, 0, {{"C", "   "}}}, {2, 1, {{"V", "NADA", {}, "5"}}}}},
        {"blank U text", kDados, {{1, 0, {{"U", "NADA"}}}}},
    };
    // Every case has data rows and still prints nothing: two rows without fields give two empty
    // lines, a constant of blanks is trimmed away, and the null column gives no text either in a
    // fixed record or as U text.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        layoutCampos(kLayout, c.sql, c.registros);
        job.mensagens.clear();
        job.desfeitos.clear();
        job.eventos.clear();
        antes = impressora->jobCount();
        EXPECT_FALSE(imprime());
        EXPECT_EQ(impressas(), 0);
        ASSERT_EQ(job.mensagens.size(), 1);
        EXPECT_TRUE(job.mensagens.first().texto.startsWith(semDados)) << str(job.mensagens.first().texto);
        EXPECT_EQ(job.mensagens.first().fonte, 20);
        // The motive has the code "02-" and the full message, the same as for a statement that
        // returns no row.
        EXPECT_EQ(job.desfeitos, QStringList{QStringLiteral("02-") + job.mensagens.first().texto});
        // eventos keeps undo and messages in one sequence, which the two separate lists cannot
        // show.
        EXPECT_TRUE(job.eventos.first().startsWith(QStringLiteral("desfaz|02-")));
    }
}

// Every failure takes the box back before the operator sees why: while a message stays
// open, the box it speaks of must count nowhere.
TEST_F(RenderCampos, EveryFailureUndoesTheBoxBeforeItsMessage) {
    testsupport::VirtualPrinter desligada({QStringLiteral("--refuse")});
    struct Caso {
        const char* nome;
        std::vector<Registro> registros;
        int ativo;
        bool recusa;  // the printer refuses
        const char* motivo;
        // An inactive layout is told twice, first as inactive and then as a rendering error; the
        // other cases give one message.
        int mensagens;
    } casos[] = {
        {"inactive layout", {{1, 0, {{"C", "ok"}}}}, 0, false, "03-", 2},
        {"unknown column", {{1, 0, {{"V", "NAO_EXISTE"}}}}, 1, false, "03-", 1},
        {"printer refuses the file", {{1, 0, {{"C", "ok"}}}}, 1, true, "04-Falha na impressão", 1},
        {"printer refuses the U text", {{1, 0, {{"U", "CAIXA"}}}}, 1, true, "04-Falha na impressão", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        layoutCampos(kLayout, kDados, c.registros, c.ativo);
        job.mensagens.clear();
        job.desfeitos.clear();
        job.eventos.clear();
        // Chosen anew for each case, so a refused connection can be the cause only where the case
        // asks for it.
        job.e.portaImpressora = c.recusa ? desligada.portName() : impressora->portName();
        EXPECT_FALSE(imprime());
        // One undo and the expected messages: three events for the inactive layout, two for the
        // others. The check must stop the test here because the next lines read the first event.
        ASSERT_EQ(job.eventos.size(), 1 + c.mensagens) << str(job.eventos.join(QLatin1Char('\n')));
        EXPECT_TRUE(job.eventos.first().startsWith(QStringLiteral("desfaz|") + QString::fromUtf8(c.motivo)))
            << str(job.eventos.first());
        // With every later event a message, a second undo in the same print would be noticed.
        for (int i = 1; i < job.eventos.size(); ++i)
            EXPECT_TRUE(job.eventos.at(i).startsWith(QStringLiteral("mensagem|")));
    }
    // Back to the printer that accepts, so the missing layout below is the only thing that can
    // fail.
    job.e.portaImpressora = impressora->portName();

    // A layout that does not exist: undone, then told, then the run ends.
    job.eventos.clear();
    job.e.idLayoutImpressao = 98765;
    // The exception leaves the renderer after both events were recorded, so the undo does not
    // depend on the caller catching it.
    EXPECT_THROW(imprime(), core::SilentStop);
    EXPECT_EQ(job.eventos, (QStringList{QStringLiteral("desfaz|03-Verifique a existência do Layout Informado(98765)!"),
                                        QStringLiteral("mensagem|Verifique a existência do Layout Informado(98765)!")}));
}

TEST_F(RenderCampos, ParametersTheTableDoesNotNameStayNull) {
    // nvl() makes a null visible: DESCONHECIDO prints "nulo" and ID_TABELA_PCP prints "sem ordem".
    // An unknown parameter is therefore bound as null and does not make the statement fail.
    layoutCampos(kLayout,
                 QStringLiteral("SELECT nvl(CAST(:DESCONHECIDO AS varchar), 'nulo') AS \"X\",\n"
                                "       to_char(CAST(:DATA_VALIDADE AS timestamp), 'DD/MM/YYYY HH24:MI') AS \"V\",\n"
                                "       CAST(:MAQUINA AS varchar) AS \"M\", CAST(:CODIGO_EMPRESA AS numeric) AS \"E\",\n"
                                "       nvl(CAST(:ID_TABELA_PCP AS varchar), 'sem ordem') AS \"T\"\n"
                                "  FROM dual"),
                 {{1, 0, {{"V", "X"}, {"C", "|"}, {"V", "V"}, {"C", "|"}, {"V", "M"}, {"C", "|"}, {"V", "E", "FM0"},
                          {"C", "|"}, {"V", "T"}}}});
    // The 14:00 is there to be lost: the label must show 00:00.
    job.e.dataValidade = QDateTime(QDate(2024, 4, 9), QTime(14, 0));
    EXPECT_TRUE(imprime());
    // The expiry date without its time; the terminal's device row; the line's company;
    // a template-only parameter is not bound for field layouts.
    EXPECT_EQ(str(proximaEtiqueta()), "nulo|09/04/2024 00:00|101|1|sem ordem\r\n");

    // A line without a company falls back to the request's company.
    job.e.idLinhaProducao = 99;
    job.e.codigoEmpresa = 5;
    // The layout is the one already stored; from the first print to this one just the company
    // changes, from 1 to 5.
    EXPECT_TRUE(imprime());
    EXPECT_EQ(str(proximaEtiqueta()), "nulo|09/04/2024 00:00|101|5|sem ordem\r\n");
}

TEST_F(RenderCampos, UnicodeFieldsGoStraightToThePrinterAsText) {
    // "Łódź" as hexadecimal UTF-16LE.
    layoutCampos(kLayout, QStringLiteral("SELECT '4101F30064007A01' AS \"NOME\", '  x ' AS \"ESPACO\" FROM dual"),
                 {{1, 0, {{"C", "^FD"}, {"U", "NOME"}, {"C", "^FS"}}}, {2, 0, {{"V", "ESPACO"}}}});
    // Two bytes make a character, low byte first: 4101 is U+0141, F300 is U+00F3, 6400 is "d" and
    // 7A01 is U+017A. In the expected text below, "d" is written \x64 because a plain d after \xB3
    // would be read as one more hexadecimal digit. The blanks around "x" stay, unlike the blanks
    // at the end of a line that goes through the file.
    EXPECT_TRUE(imprime());
    // Every value in order, untrimmed, as UTF-8; no file.
    EXPECT_EQ(str(proximaEtiqueta()), str(QString::fromUtf8("^FD\xC5\x81\xC3\xB3\x64\xC5\xBA^FS  x \r\n").toUtf8()));
    EXPECT_TRUE(job.impressaodllVisto);
    // impressaodll must be false again once the print has returned; the failed Unicode print
    // further down demands the same.
    EXPECT_FALSE(job.impressaodll);
    EXPECT_TRUE(arquivosNaPasta().isEmpty());
}

// ---------------------------------------------------------------- failures

struct CasoFalha {
    const char* nome;
    QString sql;
    std::vector<Registro> registros;
    QString erro;  // the end of the rendering-error message
};

TEST_F(RenderCampos, RenderingErrorsUndoWithTheirMessage) {
    // Errors of the database and of the renderer reach the operator alike. NAO_EXISTE is stopped
    // by name before the database complains, while "curto" gets past that check and fails in the
    // statement, where a quoted name must match CURTO in letter case. An empty width leaves
    // nothing where a number belongs, so the parser stumbles over the closing bracket.
    const CasoFalha casos[] = {
        {"a data statement that does not parse", QStringLiteral("SELEC 1 AS \"X\" FROM dual"),
         {{1, 0, {{"C", "a"}}}}, QStringLiteral("syntax error at or near \"SELEC\"")},
        {"a field naming no column", kDados, {{1, 0, {{"V", "NAO_EXISTE"}}}},
         QStringLiteral("Campo 'NAO_EXISTE' não encontrado.")},
        {"an empty width in a fixed record", kDados, {{1, 1, {{"V", "CURTO"}}}},
         QStringLiteral("syntax error at or near \")\"")},
        {"a column named in another letter case", kDados, {{1, 0, {{"V", "curto"}}}},
         QStringLiteral("column \"curto\" does not exist")},
    };
    for (const CasoFalha& c : casos) {
        SCOPED_TRACE(c.nome);
        layoutCampos(kLayout, c.sql, c.registros);
        job.mensagens.clear();
        job.desfeitos.clear();
        antes = impressora->jobCount();
        EXPECT_FALSE(imprime());
        EXPECT_EQ(impressas(), 0);
        ASSERT_EQ(job.mensagens.size(), 1);
        // The fixed beginning names the layout by number and description; the cause follows after
        // two carriage returns.
        const QString inicio = QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r900 - Layout de teste 900!\r\r");
        const Mensagem& m = job.mensagens.first();
        EXPECT_TRUE(m.texto.startsWith(inicio)) << str(m.texto);
        EXPECT_TRUE(m.texto.contains(c.erro)) << str(m.texto);
        // Rendering errors use font size 9, while the short notices in these tests use 20.
        EXPECT_EQ(m.fonte, 9);
        EXPECT_TRUE(m.som);
        // The motive repeats the entire message behind "03-", so what is stored with the undone
        // box matches what the operator read.
        EXPECT_EQ(job.desfeitos, QStringList{QStringLiteral("03-") + m.texto});
    }
    // A failed rendering may not leave its temporary file behind either.
    EXPECT_TRUE(arquivosNaPasta().isEmpty());
}

TEST_F(RenderCampos, InactiveLayoutTwoMessagesOneUndo) {
    layoutCampos(kLayout, kDados, {{1, 0, {{"C", "a"}}}}, 0);
    EXPECT_FALSE(imprime());
    EXPECT_EQ(impressas(), 0);
    // With no database error to quote, the message ends in "Operation aborted".
    const QString erro = QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r900 - Layout de teste 900!\r\rOperation aborted");
    EXPECT_EQ(job.mensagens, (QList<Mensagem>{
                                 {QStringLiteral("O Layout Informado(900) encontra-se inativo! Por favor, verifique!"), 20, true},
                                 {erro, 9, true},
                             }));
    // The undo carries the text of the second message, not the notice that the layout is inactive.
    EXPECT_EQ(job.desfeitos, QStringList{QStringLiteral("03-") + erro});
}

TEST_F(RenderCampos, NoRowUndoesWithTheParameterList) {
    // NUMERO_CAIXA has a value, so IS NULL is false and the statement runs correctly but returns
    // no row. Both parameters are in the condition, so both must appear in the message.
    layoutCampos(kLayout,
                 QStringLiteral("SELECT 'x' AS \"X\" FROM dual WHERE CAST(:NUMERO_CAIXA AS varchar) IS NULL AND :PESO > 0"),
                 {{1, 0, {{"V", "X"}}}});
    EXPECT_FALSE(imprime());
    EXPECT_EQ(impressas(), 0);
    // Parameters are listed in the order of the statement, each ended by a carriage return, with
    // their count last. The weight appears with a decimal point here, not with the comma that
    // number models put on a label.
    const QString msg = QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (900) ! Parametros: "
                                       "NUMERO_CAIXA = 000000777001\rPESO = 12.345\rTotal parametros: 2");
    EXPECT_EQ(job.mensagens, (QList<Mensagem>{{msg, 20, true}}));
    EXPECT_EQ(job.desfeitos, QStringList{QStringLiteral("02-") + msg});
}

TEST_F(RenderCampos, PrinterFailuresUndoWithFailedPrinting) {
    testsupport::VirtualPrinter desligada({QStringLiteral("--refuse")});
    job.e.portaImpressora = desligada.portName();

    // Through the file.
    layoutCampos(kLayout, kDados, {{1, 0, {{"C", "^XA"}}}});
    EXPECT_FALSE(imprime());
    ASSERT_EQ(job.mensagens.size(), 1);
    // The route through the file and the direct Unicode route below word this message differently,
    // but both give the same undo motive.
    EXPECT_EQ(job.mensagens.first(),
              (Mensagem{QStringLiteral("Problemas ao abrir a porta ") + desligada.portName() + QStringLiteral(" da impressora !"), 20, true}));
    EXPECT_EQ(job.desfeitos, QStringList{QStringLiteral("04-Falha na impressão")});
    // The file had been written before the port refused, and it is removed all the same.
    EXPECT_TRUE(arquivosNaPasta().isEmpty());

    // As Unicode text: the same, where the output used to fail silently.
    job.mensagens.clear();
    job.desfeitos.clear();
    // The U field is what sends this label down the direct route; 4100 is the letter "A".
    layoutCampos(kLayout, QStringLiteral("SELECT '4100' AS \"H\" FROM dual"), {{1, 0, {{"U", "H"}}}});
    EXPECT_FALSE(imprime());
    EXPECT_EQ(job.mensagens, (QList<Mensagem>{{QStringLiteral("Problemas ao abrir conexão com a porta ") +
                                                   desligada.portName() + QStringLiteral(" da impressora !"),
                                               20, true}}));
    EXPECT_EQ(job.desfeitos, QStringList{QStringLiteral("04-Falha na impressão")});
    EXPECT_FALSE(job.impressaodll);
}

TEST_F(RenderCampos, SecondaryLayoutFailureKeepsTheBox) {
    testsupport::VirtualPrinter desligada({QStringLiteral("--refuse")});
    job.e.portaImpressora = desligada.portName();
    // Both layout numbers of the job now point to the same layout; the true passed below is what
    // makes this a secondary print.
    job.e.idLayoutImpressaoSecundaria = kLayout;
    layoutCampos(kLayout, kDados, {{1, 0, {{"C", "^XA"}}}});
    EXPECT_FALSE(renderizador.ImprimirLayout(job, true));
    EXPECT_EQ(job.mensagens.size(), 1);
    // The operator is told, but the box is not undone because the primary label is a print of its
    // own.
    EXPECT_TRUE(job.desfeitos.isEmpty());
}

TEST_F(RenderCampos, TemporaryFileNames) {
    EXPECT_EQ(labels::nomeSeguro(QStringLiteral("000123-AB_c")), QStringLiteral("000123-AB_c"));
    // Every character other than a letter without accent, a digit, a hyphen or an underscore
    // becomes one underscore: "../" gives three, the slash one, and the blank, the accented letter
    // and the asterisk three more. No path separator survives, so the name cannot leave the
    // folder.
    EXPECT_EQ(labels::nomeSeguro(QStringLiteral("../12/34 é*")), QStringLiteral("___12_34___"));

    layoutCampos(kLayout, kDados, {{1, 0, {{"C", "ok"}}}});
    // A clock that stands still makes the second name predictable: 10 March 2024 at 09:30:05 gives
    // "100324_09_30_05".
    renderizador.relogio = [] { return QDateTime(QDate(2024, 3, 10), QTime(9, 30, 5)); };
    // The folder has to exist before the test can put its own file there, ahead of any print.
    QDir().mkpath(ArquivoEtiqueta::pasta());
    const QString base = QDir(ArquivoEtiqueta::pasta()).filePath(QStringLiteral("etiqueta_000000777001"));
    const QString comHora = base + QStringLiteral("100324_09_30_05");

    // A name in use: the label goes out under the name with the time; the other file stays.
    QFile(base).open(QIODevice::WriteOnly);
    // The renderer finds the plain name taken, so it writes, sends and removes the file with the
    // time in its name.
    EXPECT_TRUE(imprime());
    EXPECT_EQ(str(proximaEtiqueta()), "ok\r\n");
    EXPECT_EQ(arquivosNaPasta(), QStringList{QStringLiteral("etiqueta_000000777001")});

    // Still taken after eleven changes: a rendering error, nothing sent, nobody's file deleted.
    QFile(comHora).open(QIODevice::WriteOnly);
    // The name with the time is now taken too, and as the clock returns the same moment on every
    // call, no retry can find a free one.
    antes = impressora->jobCount();
    EXPECT_FALSE(imprime());
    EXPECT_EQ(impressas(), 0);
    ASSERT_EQ(job.mensagens.size(), 1);
    EXPECT_TRUE(job.mensagens.first().texto.endsWith(QStringLiteral("\r\rOperation aborted")));
    EXPECT_EQ(job.desfeitos.size(), 1);
    // Both files put there by the test survive: the renderer removes what it created itself, not a
    // file it found.
    EXPECT_EQ(arquivosNaPasta().size(), 2);
}

TEST_F(RenderCampos, FolderOfAnotherUserIsRefused) {
    // Giving a folder to another owner needs root, so an ordinary user skips the test.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand the folder to another user";
    layoutCampos(kLayout, kDados, {{1, 0, {{"C", "ok"}}}});
    QDir().mkpath(ArquivoEtiqueta::pasta());
    // Root could still write into this folder, so the refusal has to come from comparing the
    // owner, not from a failed write.
    ASSERT_EQ(::chown(QFile::encodeName(ArquivoEtiqueta::pasta()).constData(), 65534, 65534), 0);
    EXPECT_FALSE(imprime());
    ASSERT_EQ(job.mensagens.size(), 1);
    EXPECT_TRUE(job.mensagens.first().texto.contains(QStringLiteral("pertence a outro usuário"))) << str(job.mensagens.first().texto);
    EXPECT_EQ(job.desfeitos.size(), 1);
}

// Each system user of the machine renders into a folder of their own: one that another
// account made before (the old shared "<tmp>/KALDO") is not in the way.
TEST_F(RenderCampos, SecondUserOfTheMachinePrintsFieldLayouts) {
    layoutCampos(kLayout, kDados, {{1, 0, {{"C", "ok"}}}});
    const QString compartilhada = tmp.path() + QStringLiteral("/KALDO");
    ASSERT_TRUE(QDir().mkpath(compartilhada));
    // Root is not held back by permissions, so for root the folder gets another owner; an ordinary
    // user cannot give it away and takes the write permission from it instead.
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(QFile::encodeName(compartilhada).constData(), 65534, 65534), 0);
    else
        ASSERT_EQ(::chmod(QFile::encodeName(compartilhada).constData(), 0555), 0);

    QTemporaryDir runtime;
    // Set explicitly because a runtime folder counts only when it is closed to others; the third
    // case shows one that is passed over.
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    struct Caso {
        const char* nome;
        QString xdg;        // XDG_RUNTIME_DIR
        QString dentroDe;   // the folder the label files go into lies here
    } casos[] = {
        {"no runtime folder: a folder of the user in the temporary folder", QString(), tmp.path()},
        {"the user's runtime folder", runtime.path(), runtime.path()},
        {"a runtime folder open to others is not used", compartilhada, tmp.path()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.xdg.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", c.xdg.toLocal8Bit());
        // Asked after the variable is set, since the folder is worked out from the environment on
        // each call.
        const QString pasta = ArquivoEtiqueta::pasta();
        EXPECT_NE(QDir::cleanPath(pasta), QDir::cleanPath(compartilhada));
        // The label folder must lie directly inside the expected one, so its parent is compared
        // and not just the start of the path.
        EXPECT_EQ(QFileInfo(pasta).absolutePath(), QFileInfo(c.dentroDe).absoluteFilePath());
        job.mensagens.clear();
        job.desfeitos.clear();
        impressora->discardOutput();
        EXPECT_TRUE(imprime());
        EXPECT_EQ(str(proximaEtiqueta()), "ok\r\n");
        EXPECT_TRUE(job.mensagens.isEmpty()) << str(job.mensagens.value(0).texto);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(pasta).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // Mode 0700 alone would also fit a folder of someone else, so the owner is checked as
        // well.
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
    // Keeps a folder that belongs to this test from reaching the tests after it.
    qunsetenv("XDG_RUNTIME_DIR");
}

TEST_F(RenderCampos, MissingLayoutEndsTheRun) {
    job.e.idLayoutImpressao = 98765;
    EXPECT_THROW(imprime(), core::SilentStop);
    const QString msg = QStringLiteral("Verifique a existência do Layout Informado(98765)!");
    EXPECT_EQ(job.mensagens, (QList<Mensagem>{{msg, 20, true}}));
    EXPECT_EQ(job.desfeitos, QStringList{QStringLiteral("03-") + msg});

    // A missing secondary layout: the same message, the box keeps its primary label.
    job.mensagens.clear();
    job.desfeitos.clear();
    // A number with a fraction shows that the layout number is printed as it is, without being cut
    // to a whole number; 98765 above appears without decimals.
    job.e.idLayoutImpressaoSecundaria = 98765.5;
    // A missing secondary layout ends the run as well; what differs from the primary one is that
    // no undo is recorded.
    EXPECT_THROW(renderizador.ImprimirLayout(job, true), core::SilentStop);
    EXPECT_EQ(job.mensagens, (QList<Mensagem>{{QStringLiteral("Verifique a existência do Layout Informado(98765.5)!"), 20, true}}));
    EXPECT_TRUE(job.desfeitos.isEmpty());
}

}  // namespace
