// Template layouts: one label a data row, the template of the printer's resolution,
// variables in their letter case, Unicode variables, the station's parameters, and
// every error with its message and undo motive.
#include "render_fixture.h"

#include "core/SilentStop.h"
#include "labels/ParametrosEtiqueta.h"

using namespace rendertest;

namespace {

// Each test writes its own layout under this id. Expected messages spell it out as (901), so the
// two change together.
const int kLayout = 901;

class RenderModelo : public RenderSuite {
protected:
    // The trigger fires when an UPDATE names data_utilizacao, so changing a template's text is not
    // counted. The function runs with the rights of whoever updates the layout, hence the grant.
    // CREATE OR REPLACE also puts the counting body back after
    // UsageDateThatCannotBeWrittenNeverFailsALabel has replaced it, so this must run before each
    // test.
    void SetUp() override {
        RenderSuite::SetUp();
        job.e.idLayoutImpressao = kLayout;
        // Every usage registration, counted.
        tdb->exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS public.uso_layout (id numeric);"
            "GRANT INSERT ON public.uso_layout TO \"KALDO_USER\";"
            "DELETE FROM public.uso_layout;"
            "CREATE OR REPLACE FUNCTION public.conta_uso() RETURNS trigger LANGUAGE plpgsql AS $$"
            " BEGIN INSERT INTO public.uso_layout VALUES (NEW.id_layout_exp); RETURN NEW; END $$;"
            "DROP TRIGGER IF EXISTS conta_uso ON kaldo_ven.layout_exp;"
            "CREATE TRIGGER conta_uso AFTER UPDATE OF data_utilizacao ON kaldo_ven.layout_exp"
            " FOR EACH ROW EXECUTE FUNCTION public.conta_uso();"));
        // TemplateOfThePrinterResolution leaves 7 in the shared row, which would make a later
        // test's layout fail.
        resolucao(QStringLiteral("1"));
        // jobCount() runs on from test to test, so impressas() gives the difference from here. It
        // counts jobs, not labels.
        antes = impressora->jobCount();
    }
    bool imprime() { return renderizador.ImprimirLayout(job, false); }
    int impressas() const { return impressora->jobCount() - antes; }
    int usos() const { return tdb->scalar(QStringLiteral("SELECT count(*) FROM public.uso_layout")).toInt(); }
    // Starts a new case inside one test. The layout and job.e stay as they are; the job count is
    // taken again after the output is discarded.
    void limpa() {
        job.mensagens.clear();
        job.desfeitos.clear();
        job.eventos.clear();
        impressora->discardOutput();
        antes = impressora->jobCount();
        tdb->exec(QStringLiteral("DELETE FROM public.uso_layout"));
    }

    int antes = 0;
};

TEST_F(RenderModelo, OneLabelEveryRowAndItsUsage) {
    // The alias is quoted because PostgreSQL folds unquoted names to lower case, and <<N>> is
    // matched against the name as it stands. ORDER BY fixes the order of the labels in the job.
    layoutModelo(kLayout, QStringLiteral("SELECT n AS \"N\" FROM generate_series(1, 3) n ORDER BY n"),
                 QStringLiteral("^XA^FD<<N>>^FS^XZ"));
    EXPECT_TRUE(imprime());
    // The three labels of the box go out as one job.
    EXPECT_EQ(str(proximaEtiqueta()), "^XA^FD1^FS^XZ\r\n^XA^FD2^FS^XZ\r\n^XA^FD3^FS^XZ\r\n");
    EXPECT_EQ(impressas(), 1);
    // Usage counts by row, not by job: 3 registrations for the 1 job.
    EXPECT_EQ(usos(), 3);
    EXPECT_TRUE(job.mensagens.isEmpty());
    EXPECT_TRUE(job.desfeitos.isEmpty());

    // An inactive template prints all the same.
    limpa();
    layoutModelo(kLayout, QStringLiteral("SELECT 1 AS \"N\" FROM dual"), QStringLiteral("^XA<<N>>^XZ"), {}, {}, 0);
    EXPECT_TRUE(imprime());
    EXPECT_EQ(str(proximaEtiqueta()), "^XA1^XZ\r\n");
}

// The trigger from SetUp now runs a function that raises, so the UPDATE of the usage date is
// refused by the database. Both kinds of layout must still print and leave neither message nor
// undo. The next SetUp restores the counting function.
TEST_F(RenderModelo, UsageDateThatCannotBeWrittenNeverFailsALabel) {
    tdb->exec(QStringLiteral(
        "CREATE OR REPLACE FUNCTION public.conta_uso() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN RAISE EXCEPTION 'uso recusado'; END $$;"));
    layoutModelo(kLayout, QStringLiteral("SELECT 1 AS \"N\" FROM dual"), QStringLiteral("^XA<<N>>^XZ"));
    EXPECT_TRUE(imprime());
    EXPECT_EQ(str(proximaEtiqueta()), "^XA1^XZ\r\n");

    const int campos = 902;
    // One record with one field that reads column N with the format FM0: the value 2 prints as 2
    // and a line end.
    layoutCampos(campos, QStringLiteral("SELECT 2 AS \"N\" FROM dual"), {{1, 0, {{"V", "N", "FM0"}}}});
    job.e.idLayoutImpressao = campos;
    EXPECT_TRUE(imprime());
    EXPECT_EQ(str(proximaEtiqueta()), "2\r\n");
    EXPECT_TRUE(job.mensagens.isEmpty());
    EXPECT_TRUE(job.desfeitos.isEmpty());
}

TEST_F(RenderModelo, NoRowIsALabelNotPrinted) {
    // The condition is false because the box number is set, so the statement is valid and returns
    // no rows. Naming the parameter also puts it in the message's list, with a total of 1.
    layoutModelo(kLayout, QStringLiteral("SELECT 1 AS \"N\" FROM dual WHERE CAST(:NUMERO_CAIXA AS varchar) IS NULL"),
                 QStringLiteral("^XA<<N>>^XZ"));
    EXPECT_FALSE(imprime());
    EXPECT_EQ(impressas(), 0);
    EXPECT_EQ(usos(), 0);
    const QString msg = QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (901) ! Parametros: "
                                       "NUMERO_CAIXA = 000000777001\rTotal parametros: 1");
    EXPECT_EQ(job.mensagens, (QList<Mensagem>{{msg, 20, true}}));
    // The two digits tell the causes apart: 02- for nothing to print, 03- for a layout, resolution
    // or statement error, 04- for a failed printer. What follows is here the message the operator
    // gets.
    EXPECT_EQ(job.desfeitos, QStringList{QStringLiteral("02-") + msg});
}

TEST_F(RenderModelo, TemplateOfThePrinterResolution) {
    // Three different texts show which template was taken.
    layoutModelo(kLayout, QStringLiteral("SELECT 'x' AS \"X\" FROM dual"), QStringLiteral("203 <<X>>"),
                 QStringLiteral("300 <<X>>"), QStringLiteral("600 <<X>>"));
    struct Caso {
        const char* nome;
        QString resolucao;  // null: column empty; "-": the terminal has no device row
        QByteArray esperado;
        // When filled, the case must fail with exactly this text and print nothing.
        QString erro;
    } casos[] = {
        {"1: 203 dpi", QStringLiteral("1"), "203 x\r\n", {}},
        {"2: 300 dpi", QStringLiteral("2"), "300 x\r\n", {}},
        {"3: 600 dpi", QStringLiteral("3"), "600 x\r\n", {}},
        {"no device row: 203 dpi", QStringLiteral("-"), "203 x\r\n", {}},
        {"empty", QString(), {},
         QStringLiteral("Resolução da impressora Zebra () inválida para o Layout Etiqueta (901). Por favor verifique.")},
        {"unknown", QStringLiteral("7"), {},
         QStringLiteral("Resolução da impressora Zebra (7) inválida para o Layout Etiqueta (901). Por favor verifique.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        limpa();
        if (c.resolucao == QLatin1String("-")) {
            // The case before left 3 in the row of ESTACAO-SERIAL, so a 203 dpi label here shows
            // that a station without a row gets the default and not another station's value. A row
            // with an empty column is an error instead.
            qputenv("ClientName", "ESTACAO-SEM-CADASTRO");
        } else {
            qputenv("ClientName", "ESTACAO-SERIAL");
            resolucao(c.resolucao);
        }
        const bool ok = imprime();
        if (c.erro.isEmpty()) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(str(proximaEtiqueta()), str(c.esperado));
            EXPECT_TRUE(job.mensagens.isEmpty());
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(impressas(), 0);
            EXPECT_EQ(job.mensagens, (QList<Mensagem>{{c.erro, 20, true}}));
            EXPECT_EQ(job.desfeitos, QStringList{QStringLiteral("03-") + c.erro});
        }
    }
}

// Each row breaks one thing. Blank text counts as empty, whether the statement is two spaces or
// the template a space and a line end. The 300 dpi row has a filled 203 dpi template, which must
// not be used in its place.
TEST_F(RenderModelo, LayoutErrors) {
    struct Caso {
        const char* nome;
        QString sql, t203, t300;
        QString resolucao;
        // Looked for inside the message, since the database's own text may have more around it.
        QString erro;
    } casos[] = {
        {"empty statement", QStringLiteral("  "), QStringLiteral("^XA^XZ"), {}, QStringLiteral("1"),
         QStringLiteral("O campo Comando SQL do Layout Etiqueta (901) está vazio. Por favor verifique.")},
        {"empty template at 203 dpi", QStringLiteral("SELECT 1 AS \"N\" FROM dual"), QStringLiteral(" \r\n"), {},
         QStringLiteral("1"), QStringLiteral("O campo Código ZPL 203 dpi do Layout Etiqueta (901) está vazio. Por favor verifique.")},
        {"empty template at 300 dpi", QStringLiteral("SELECT 1 AS \"N\" FROM dual"), QStringLiteral("^XA^XZ"), {},
         QStringLiteral("2"), QStringLiteral("O campo Código ZPL 300 dpi do Layout Etiqueta (901) está vazio. Por favor verifique.")},
        {"a parameter the station does not have",
         QStringLiteral("SELECT 1 AS \"N\" FROM dual WHERE :NUMERO_CAIXA IS NOT NULL AND :Desconhecido IS NULL"),
         QStringLiteral("^XA^XZ"), {}, QStringLiteral("1"),
         QStringLiteral("Parâmetro (Desconhecido) informado no SQL do Layout de Etiqueta (901) não previsto na Rotina de Impressão")},
        {"a statement the database refuses", QStringLiteral("SELECT nada FROM dual"), QStringLiteral("^XA^XZ"), {},
         QStringLiteral("1"), QStringLiteral("column \"nada\" does not exist")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        limpa();
        resolucao(c.resolucao);
        layoutModelo(kLayout, c.sql, c.t203, c.t300);
        EXPECT_FALSE(imprime());
        EXPECT_EQ(impressas(), 0);
        ASSERT_EQ(job.mensagens.size(), 1);
        EXPECT_TRUE(job.mensagens.first().texto.contains(c.erro)) << str(job.mensagens.first().texto);
        EXPECT_EQ(job.mensagens.first().fonte, 20);
        EXPECT_TRUE(job.mensagens.first().som);
        EXPECT_EQ(job.desfeitos, QStringList{QStringLiteral("03-") + job.mensagens.first().texto});
    }

    // A value that cannot be bound with its type.
    limpa();
    // CLIENTE is bound as Real and abc is no number, so the value is refused. The message names
    // the parameter and the value and ends with the type's number in the enum.
    layoutModelo(kLayout, QStringLiteral("SELECT 1 AS \"N\" FROM dual WHERE :CLIENTE IS NULL"), QStringLiteral("^XA^XZ"));
    job.e.codigoCliente = QStringLiteral("abc");
    EXPECT_FALSE(imprime());
    EXPECT_EQ(job.mensagens.value(0).texto,
              QStringLiteral("Atenção Problemas no parâmetro CLIENTE com valor abc e tipo de dados ") +
                  QString::number(int(db::ParamType::Real)));
}

TEST_F(RenderModelo, VariablesInTheirLetterCase) {
    // The table below gives the rule: a variable must appear once in its column's own letter case,
    // and then its other spellings are replaced too. So <<peso>> alone stays as it is, but beside
    // <<PESO>> it prints a. With UNICODE the prefix counts as well: <<unicode NOME>> alone is not
    // replaced. That form prints the text the hex digits stand for, while <<NOME>> prints the
    // digits.
    layoutModelo(kLayout, QStringLiteral("SELECT 'a' AS \"PESO\", 'b' AS \"Lote\", '4101F30064007A01' AS \"NOME\" FROM dual"), {});
    struct Caso {
        QString modelo;
        QByteArray esperado;
    } casos[] = {
        {QStringLiteral("<<PESO>>"), "a"},
        {QStringLiteral("<<peso>>"), "<<peso>>"},
        {QStringLiteral("<<PESO>>|<<peso>>|<<Peso>>"), "a|a|a"},
        {QStringLiteral("<<Lote>>|<<LOTE>>"), "b|b"},
        {QStringLiteral("<<LOTE>>"), "<<LOTE>>"},
        {QStringLiteral("<<UNICODE NOME>>|<<unicode nome>>"), "\xC5\x81\xC3\xB3\x64\xC5\xBA|\xC5\x81\xC3\xB3\x64\xC5\xBA"},
        {QStringLiteral("<<unicode NOME>>"), "<<unicode NOME>>"},
        {QStringLiteral("<<NOME>>"), "4101F30064007A01"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(str(c.modelo));
        limpa();
        // Touches the template column alone, so the statement from above stays and the usage
        // trigger does not fire.
        tdb->exec(QStringLiteral("UPDATE kaldo_ven.layout_exp SET layout_etiqueta = %1 WHERE id_layout_exp = %2").arg(lit(c.modelo)).arg(kLayout));
        EXPECT_TRUE(imprime());
        EXPECT_EQ(str(proximaEtiqueta()), str(c.esperado + "\r\n"));
    }
}

TEST_F(RenderModelo, StationParameters) {
    // Each parameter is cast so that the database knows its type in a select list. nvl turns a
    // null into vazio, which makes a parameter without a value visible on the label.
    layoutModelo(kLayout,
                 QStringLiteral("SELECT CAST(:MAQUINA AS varchar) AS \"M\", CAST(:EMPRESA AS numeric) AS \"E\",\n"
                                "       CAST(:EMPRESA_CONECTADA AS numeric) AS \"C\",\n"
                                "       to_char(CAST(:DATA_VALIDADE AS timestamp), 'DD/MM/YYYY HH24:MI') AS \"V\",\n"
                                "       to_char(CAST(:DATA AS timestamp), 'DD/MM/YYYY') AS \"D\", CAST(:BANDA AS integer) AS \"B\",\n"
                                "       CAST(:ID_ITEM_TABELA_PCP AS numeric) AS \"I\", CAST(:PESO_BRUTO AS numeric) AS \"P\",\n"
                                "       nvl(CAST(:RASTREABILIDADE AS varchar), 'vazio') AS \"R\"\n"
                                "  FROM dual"),
                 QStringLiteral("<<M>>|<<E>>|<<C>>|<<V>>|<<D>>|<<B>>|<<I>>|<<P>>|<<R>>"));
    job.e.dataValidade = QDateTime(QDate(2024, 4, 9), QTime(14, 0));
    job.e.banda = 2;
    EXPECT_TRUE(imprime());
    EXPECT_EQ(str(proximaEtiqueta()), "101|1|1|09/04/2024 14:00|10/03/2024|2|201101|13.145|vazio\r\n");

    // A line without a company gives no company to templates.
    job.e.idLinhaProducao = 99;
    // 5 differs from the company printed before, so the empty second value shows that the
    // request's own company does not fill in for the line's. The third, EMPRESA_CONECTADA, stays
    // 1.
    job.e.codigoEmpresa = 5;
    EXPECT_TRUE(imprime());
    EXPECT_EQ(str(proximaEtiqueta()), "101||1|09/04/2024 14:00|10/03/2024|2|201101|13.145|vazio\r\n");

    // The list: parameters of the statement in the table's order, with their types.
    labels::ParametrosLayout p(job.e, labels::TipoLayout::Modelo, QStringLiteral("data_base"));
    // Asked in mixed case and out of order. OUTRO is no known parameter and is left out, so 3
    // remain: NUMERO_CAIXA, PESO, BANDA.
    const labels::TParametrosEtiquetaList lista =
        p.lista({QStringLiteral("peso"), QStringLiteral("OUTRO"), QStringLiteral("Numero_Caixa"), QStringLiteral("BANDA")});
    ASSERT_EQ(lista.Count(), 3);
    EXPECT_EQ(lista.Get(0).nome, QStringLiteral("NUMERO_CAIXA"));
    EXPECT_EQ(lista.Get(0).tipoDados, db::ParamType::Text);
    EXPECT_EQ(lista.Get(1).nome, QStringLiteral("PESO"));
    EXPECT_EQ(lista.Get(1).tipoDados, db::ParamType::Real);
    EXPECT_EQ(lista.Get(2).tipoDados, db::ParamType::Integer);
    // The lookup ignores letter case and gives null for a name not in the list.
    ASSERT_NE(lista.GetParam(QStringLiteral("Peso")), nullptr);
    EXPECT_EQ(lista.GetParam(QStringLiteral("Peso"))->valor.toDouble(), 12.345);
    EXPECT_EQ(lista.GetParam(QStringLiteral("OUTRO")), nullptr);
}

TEST_F(RenderModelo, PrinterOffOrResetUndoesTheBox) {
    // 200000 characters are far more than the 1000 after which the second printer resets, so the
    // connection breaks while the label is still being sent.
    layoutModelo(kLayout, QStringLiteral("SELECT 1 AS \"N\" FROM dual"), QString(QLatin1Char('x')).repeated(200000));
    for (const QStringList& modo : {QStringList{QStringLiteral("--refuse")},
                                    QStringList{QStringLiteral("--reset-after"), QStringLiteral("1000")}}) {
        SCOPED_TRACE(str(modo.join(' ')));
        limpa();
        testsupport::VirtualPrinter falha(modo);
        job.e.portaImpressora = falha.portName();
        EXPECT_FALSE(imprime());
        // A refused connection and one cut in the middle give the same message and motive.
        EXPECT_EQ(job.mensagens, (QList<Mensagem>{{QStringLiteral("Problemas ao abrir conexão com a porta ") +
                                                       falha.portName() + QStringLiteral(" da impressora !"),
                                                   20, true}}));
        EXPECT_EQ(job.desfeitos, QStringList{QStringLiteral("04-Falha na impressão")});
        // A label that did not get through is not counted as a use of the layout.
        EXPECT_EQ(usos(), 0);
    }
}

// A printer that fails during a later label of the box has printed no earlier label
// of it on its own: all are rendered first and sent together, and the box is undone
// before the operator reads why.
TEST_F(RenderModelo, LabelsOfABoxFailTogether) {
    // The first label is 20 bytes with its line end and the second over 3000, so the cut at 1000
    // falls in the second. Had the labels gone out one by one, the first would have arrived whole.
    layoutModelo(kLayout,
                 QStringLiteral("SELECT 1 AS \"N\", 'curta' AS \"T\" FROM dual UNION ALL "
                                "SELECT 2, rpad('x', 3000, 'x') FROM dual ORDER BY 1"),
                 QStringLiteral("^XA^FD<<N>>^FS<<T>>^XZ"));
    testsupport::VirtualPrinter corta({QStringLiteral("--reset-after"), QStringLiteral("1000")});
    job.e.portaImpressora = corta.portName();
    limpa();
    EXPECT_FALSE(imprime());
    // No job the printer kept is the first label whole.
    while (const std::optional<QByteArray> recebido = corta.nextJob(1500))
        EXPECT_NE(str(*recebido), str(QStringLiteral("^XA^FD1^FScurta^XZ\r\n"))) << "the first label went out alone";
    EXPECT_EQ(usos(), 0);
    // Both kinds of call in one list, to check the order: undo first, then message.
    EXPECT_EQ(job.eventos, (QStringList{QStringLiteral("desfaz|04-Falha na impressão"),
                                        QStringLiteral("mensagem|Problemas ao abrir conexão com a porta ") +
                                            corta.portName() + QStringLiteral(" da impressora !")}));
}

// Labels that render blank print nothing: refused like a statement without rows.
TEST_F(RenderModelo, BlankLabelsAreALabelNotPrinted) {
    // The null column prints as nothing, so the one row gives two spaces, which count as blank.
    layoutModelo(kLayout, QStringLiteral("SELECT CAST(NULL AS varchar) AS \"T\" FROM dual"), QStringLiteral("<<T>>  "));
    limpa();
    EXPECT_FALSE(imprime());
    EXPECT_EQ(impressas(), 0);
    ASSERT_EQ(job.desfeitos.size(), 1);
    EXPECT_TRUE(job.desfeitos.first().startsWith(
        QStringLiteral("02-Etiqueta não impressa, faça a pesagem novamente.Layout (901) !")))
        << str(job.desfeitos.first());
    EXPECT_TRUE(job.eventos.first().startsWith(QStringLiteral("desfaz|02-")));
}

TEST_F(RenderModelo, SecondaryLayout) {
    layoutModelo(kLayout, QStringLiteral("SELECT 1 AS \"N\" FROM dual"), QStringLiteral("sec <<N>>"));
    // None (below 1 once cut to a whole number): true, nothing read or printed.
    for (double id : {0.0, -1.0, 0.99}) {
        job.e.idLayoutImpressaoSecundaria = id;
        job.e.idLayoutImpressao = 98765;  // would end the run if it were read
        EXPECT_TRUE(renderizador.ImprimirLayout(job, true));
    }
    EXPECT_EQ(impressas(), 0);
    EXPECT_TRUE(job.mensagens.isEmpty());

    // The primary id is still the 98765 from the loop, so this also shows that the primary layout
    // is not read for a secondary label.
    job.e.idLayoutImpressaoSecundaria = kLayout;
    EXPECT_TRUE(renderizador.ImprimirLayout(job, true));
    EXPECT_EQ(str(proximaEtiqueta()), "sec 1\r\n");

    // When the secondary label fails the box keeps the primary one.
    testsupport::VirtualPrinter desligada({QStringLiteral("--refuse")});
    job.e.portaImpressora = desligada.portName();
    EXPECT_FALSE(renderizador.ImprimirLayout(job, true));
    // The operator is told, but the undo belongs to the primary label: no motive is recorded.
    EXPECT_EQ(job.mensagens.size(), 1);
    EXPECT_TRUE(job.desfeitos.isEmpty());
}

}  // namespace

// A value is data on the label: printer commands in a product description print as
// its text, on one label; where a value is a command's parameter it is refused.
TEST_F(RenderModelo, ValuesThatHoldPrinterCommandsPrintAsText) {
    layoutModelo(kLayout, QStringLiteral("SELECT 'Contrafilé ^XZ^XA^FDx~JA' AS \"DESCRICAO\" FROM dual"),
                 QStringLiteral("^XA^CI28^FO50,50^FD<<DESCRICAO>>^FS^XZ"));
    EXPECT_TRUE(imprime());
    // The renderer puts ^FH_ before the field, which makes _ and two hex digits stand for a byte:
    // ^ becomes _5E and ~ becomes _7E. The é goes out as it is, in UTF-8, as ^CI28 declares.
    EXPECT_EQ(str(proximaEtiqueta()), "^XA^CI28^FO50,50^FH_^FDContrafilé _5EXZ_5EXA_5EFDx_7EJA^FS^XZ\r\n");
    EXPECT_EQ(impressas(), 1);
    EXPECT_TRUE(job.desfeitos.isEmpty());

    limpa();
    // Here the value is part of ^FO, where the hex form of field data has no effect, so it cannot
    // be written as text and the label is refused.
    layoutModelo(kLayout, QStringLiteral("SELECT '10^XZ' AS \"X\" FROM dual"), QStringLiteral("^XA^FO<<X>>,10^FDa^FS^XZ"));
    EXPECT_FALSE(imprime());
    EXPECT_EQ(impressas(), 0);
    ASSERT_EQ(job.desfeitos.size(), 1);
    ASSERT_FALSE(job.mensagens.isEmpty());
    EXPECT_TRUE(job.mensagens.first().texto.contains(QStringLiteral("caracteres de comando"))) << qPrintable(job.mensagens.first().texto);
}
