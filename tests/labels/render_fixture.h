/*
 * Puts a rendering between real database rows and a printer whose bytes can be read back. A test
 * writes a layout, sets the printer resolution, fills job.e, hands job to renderizador, then
 * compares the bytes that arrived and the calls kept in the job. Database, connection, data module
 * and printer are static and last for a suite, so rows one test writes are still there for the
 * next. Job, renderer and temporary directory are new for each test, and SetUp must run before
 * they are used, as it sets the request and its port.
 */
#pragma once

// Shared pieces of the layout rendering tests: a database of the demo plant reached
// as the demo operator, a virtual label printer, the worker side of a rendering
// recorded (messages, undo motives, Impressaodll), a fixed box and a way to write
// layouts of one's own.
#include "db/DataModule.h"
#include "labels/EtiquetaZPL.h"
#include "labels/TEtiqueta.h"

#include "support/TestDatabase.h"
#include "support/VirtualPrinter.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace rendertest {

struct Mensagem {
    QString texto;
    int fonte = 0;
    bool som = false;
    bool operator==(const Mensagem&) const = default;
};

// GoogleTest finds this through the namespace of Mensagem, so it has to stay in rendertest;
// without it a failed comparison would print raw bytes.
inline void PrintTo(const Mensagem& m, std::ostream* os) {
    *os << '"' << m.texto.toStdString() << "\" (" << m.fonte << (m.som ? ", sound)" : ")");
}

inline std::string str(const QString& s) { return s.toStdString(); }
inline std::string str(const QByteArray& b) { return b.toStdString(); }
// When no job came the text is <no job>, so comparing it with the expected bytes fails readably
// instead of reading an empty optional.
inline std::string str(const std::optional<QByteArray>& b) { return b ? b->toStdString() : std::string("<no job>"); }

// The worker's side of one rendering, recorded.
class JobGravado : public labels::RenderJob {
public:
    labels::TEtiqueta e;
    QString base = QStringLiteral("data_base");
    // These lists grow with each call and nothing here empties them, so a test that renders more
    // than once clears them itself.
    QList<Mensagem> mensagens;
    QStringList desfeitos;
    // Undos ("desfaz|" + motive) and messages ("mensagem|" + text) in the order they came.
    QStringList eventos;
    // Holds the last value set, while impressaodllVisto keeps a true: after true and then false,
    // this is false and the other still true.
    bool impressaodll = false;
    bool impressaodllVisto = false;  // set at some point of the rendering

    const labels::TEtiqueta& etiqueta() const override { return e; }
    QString dataBaseNameThread() const override { return base; }
    void MostraMensagem(const QString& m, int f, bool s) override {
        mensagens.append({m, f, s});
        eventos << QStringLiteral("mensagem|") + m;
    }
    // Records the motive and reports success without touching the database, so a recorded box row
    // stays and the renderer goes on as after a completed undo.
    bool DesfazGeracao(const QString& motivo) override {
        desfeitos << motivo;
        eventos << QStringLiteral("desfaz|") + motivo;
        return true;
    }
    void setImpressaodll(bool v) override {
        impressaodll = v;
        impressaodllVisto = impressaodllVisto || v;
    }
};

// A field of a layout written by a test: tipo "C" constant, "V" / "U" column.
struct Campo {
    QString tipo;
    QString conteudo;
    QString formato = {};
    QString tamanho = {};  // empty: none
    int elimina = 0;
};
struct Registro {
    int ordem;
    int fixo;
    std::vector<Campo> campos;
};

// The demo plant as the demo operator, one virtual printer, the station's terminal
// ESTACAO-SERIAL, and the server clock at 10/03/2024 09:30.
class RenderSuite : public ::testing::Test {
protected:
    // An exception is kept as text for SetUp to report, so each test of the suite fails with the
    // cause. The pointers after the failing step stay null, which TearDownTestSuite allows for.
    static void SetUpTestSuite() {
        try {
            tdb = new testsupport::TestDatabase();
            conn = tdb->connect(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
            modulo = new db::TDataModule_Library();
            modulo->Database1.adopt(conn);
            impressora = new testsupport::VirtualPrinter();
        } catch (const std::exception& e) {
            erroPreparo = e.what();
        }
    }
    // Undone in reverse order: the module before the connection it uses, the connection before its
    // database. Deleting a null pointer does nothing, so a half-finished preparation passes here
    // too, and the nulls at the end let a later suite start afresh.
    static void TearDownTestSuite() {
        delete impressora;
        delete modulo;
        if (conn)
            PQfinish(conn);
        delete tdb;
        impressora = nullptr;
        modulo = nullptr;
        conn = nullptr;
        tdb = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(erroPreparo.empty()) << erroPreparo;
        ASSERT_TRUE(tmp.isValid());
        // The temporary label files of this test alone.
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        // The station whose settings the renderer looks up: the same name as in the request and in
        // the row resolucao() updates.
        qputenv("ClientName", "ESTACAO-SERIAL");
        qputenv("KALDO_PRINTER_CONNECT_MS", "2000");
        qputenv("KALDO_PRINTER_WRITE_MS", "2000");
        tdb->pinClock(QStringLiteral("2024-03-10 09:30:00"));
        // The printer is shared by the suite, so a label an earlier test left unread would
        // otherwise be taken for this test's first one.
        impressora->discardOutput();
        job.e = pedido(QStringLiteral("000000777001"));
        job.e.portaImpressora = impressora->portName();
    }
    // The environment belongs to the process, and TMPDIR names a directory that goes away with
    // this test.
    void TearDown() override {
        qunsetenv("TMPDIR");
        qunsetenv("ClientName");
        qunsetenv("KALDO_PRINTER_CONNECT_MS");
        qunsetenv("KALDO_PRINTER_WRITE_MS");
    }

    // The request of a weighed box of Picanha (1001) on line 1, order 2011 item 201101.
    static labels::TEtiqueta pedido(const QString& numeroCaixa) {
        labels::TEtiqueta e;
        e.numeroCaixa = numeroCaixa;
        e.codigoProduto = QStringLiteral("1001");
        e.sequencialProduto = 1001;
        // The weights agree with each other: box 0.6 + packaging 0.2 = tare 0.8, and net 12.345 +
        // 0.8 = gross 13.145. Change them together.
        e.pesoLiquido = 12.345;
        e.pesoBruto = 13.145;
        e.tara = 0.8;
        e.taraCaixa = 0.6;
        e.taraEmbalagem = 0.2;
        e.qtdPC = 8;
        e.numeroLote = 1;
        e.idParametroLote = 1;
        e.dataProducao = QDateTime(QDate(2024, 3, 10), QTime(0, 0));
        e.dataImpressa = QDateTime(QDate(2024, 3, 10), QTime(0, 0));
        // Thirty days after production.
        e.dataValidade = QDateTime(QDate(2024, 4, 9), QTime(0, 0));
        e.idLinhaProducao = 1;
        e.codigoEmpresa = 1;
        e.idIdioma = 1;
        e.idTabelaPcp = 2011;
        e.idItemTabelaPcp = 201101;
        e.codigoSif = QStringLiteral("4567");
        e.nomeTerminal = QStringLiteral("ESTACAO-SERIAL");
        e.idLayoutImpressao = 1;
        return e;
    }

    // Records the box of a request as the worker would have (the columns layouts read).
    void registraCaixa(const labels::TEtiqueta& e, double id = 0) {
        // Without an id the rows are numbered 700001, 700002 and so on from a counter kept for the
        // whole process, so boxes of different tests do not share an id in the one database.
        const double idLote = id != 0 ? id : 700000 + (++s_caixas);
        tdb->exec(QStringLiteral(
                      "INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso,"
                      " id_parametro_lote, data_validade, quantidade, tara_total, tara_embalagem, tara_caixa, codigo_sif,"
                      " id_linha_producao, id_tabela_pcp, id_item_tabela_pcp, nome_terminal, producao)"
                      " VALUES (%1, '%2', '%3', %4, %5, %6, '%7', %8, %9, %10, %11, '%12', %13, %14, %15, '%16', 1)")
                      .arg(idLote)
                      .arg(e.numeroCaixa, e.dataProducao.toString(QStringLiteral("yyyy-MM-dd")))
                      .arg(e.sequencialProduto)
                      .arg(e.pesoLiquido)
                      .arg(e.idParametroLote)
                      .arg(e.dataValidade.toString(QStringLiteral("yyyy-MM-dd")))
                      .arg(e.qtdPC)
                      .arg(e.tara)
                      .arg(e.taraEmbalagem)
                      .arg(e.taraCaixa)
                      .arg(e.codigoSif)
                      .arg(e.idLinhaProducao)
                      .arg(e.idTabelaPcp.value_or(0))
                      .arg(e.idItemTabelaPcp.value_or(0))
                      .arg(e.nomeTerminal));
    }

    // An SQL literal with its apostrophes doubled: d'agua gives 'd''agua'. A null or empty string
    // gives '' and not NULL, so callers that need NULL choose it themselves. The copy is there
    // because replace changes its string in place.
    static QString lit(const QString& s) { return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

    // A field layout of the test's own (records and fields replaced).
    void layoutCampos(int id, const QString& sql, const std::vector<Registro>& registros, int ativo = 1) {
        // Fields are found through their records, so they are deleted first; with the records gone
        // they could no longer be matched to the layout. The single arg fills all the %1 marks.
        tdb->exec(QStringLiteral("DELETE FROM kaldo_ven.layout_exp_campo WHERE id_layout_exp_registro IN"
                                 " (SELECT id_layout_exp_registro FROM kaldo_ven.layout_exp_registro WHERE id_layout_exp = %1);"
                                 "DELETE FROM kaldo_ven.layout_exp_registro WHERE id_layout_exp = %1;"
                                 "DELETE FROM kaldo_ven.layout_exp WHERE id_layout_exp = %1;")
                      .arg(id));
        // novo_layout 0 marks a layout made of fields; layoutModelo writes 1 for a template.
        tdb->exec(QStringLiteral("INSERT INTO kaldo_ven.layout_exp (id_layout_exp, descricao, sql, ativo, novo_layout)"
                                 " VALUES (%1, 'Layout de teste %1', %2, %3, 0)")
                      .arg(id)
                      .arg(lit(sql))
                      .arg(ativo));
        for (const Registro& r : registros) {
            // Ids are built from the parent's: layout 902, record 1, field 1 give 90201 and
            // 9020101. Record order and number of fields must stay below 100, or the ids of
            // neighbours meet.
            const int idRegistro = id * 100 + r.ordem;
            tdb->exec(QStringLiteral("INSERT INTO kaldo_ven.layout_exp_registro VALUES (%1, %2, %3, %4)")
                          .arg(idRegistro)
                          .arg(id)
                          .arg(r.ordem)
                          .arg(r.fixo));
            int ordem = 0;
            for (const Campo& c : r.campos) {
                ++ordem;
                tdb->exec(QStringLiteral("INSERT INTO kaldo_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro,"
                                         " ordem, tipo, conteudo, formato, tamanho, elimina_espaco_vazio, nome)"
                                         " VALUES (%1, %2, %3, %4, %5, %6, %7, %8, 'campo')")
                              .arg(idRegistro * 100 + ordem)
                              .arg(idRegistro)
                              .arg(ordem)
                              .arg(lit(c.tipo), lit(c.conteudo))
                              .arg(c.formato.isEmpty() ? QStringLiteral("NULL") : lit(c.formato))
                              .arg(c.tamanho.isEmpty() ? QStringLiteral("NULL") : c.tamanho)
                              .arg(c.elimina));
            }
        }
    }

    // A template layout of the test's own; an empty template stays empty.
    void layoutModelo(int id, const QString& sql, const QString& t203, const QString& t300 = {},
                      const QString& t600 = {}, int ativo = 1) {
        // Deletes the layout row alone and no records, so an id used with layoutCampos is not to
        // be reused here.
        tdb->exec(QStringLiteral("DELETE FROM kaldo_ven.layout_exp WHERE id_layout_exp = %1").arg(id));
        tdb->exec(QStringLiteral("INSERT INTO kaldo_ven.layout_exp (id_layout_exp, descricao, sql, ativo, novo_layout,"
                                 " layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi)"
                                 " VALUES (%1, 'Modelo de teste %1', %2, %3, 1, %4, %5, %6)")
                      .arg(id)
                      .arg(lit(sql))
                      .arg(ativo)
                      .arg(lit(t203), lit(t300), lit(t600)));
    }

    // A null QString stores NULL, an empty one ''. The value stays in the shared database after
    // the test, so a test that depends on it sets it first.
    void resolucao(const QString& valor) {
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_balanca SET resolucao_impressora_zebra = %1"
                                 " WHERE estacao = 'ESTACAO-SERIAL'")
                      .arg(valor.isNull() ? QStringLiteral("NULL") : lit(valor)));
    }

    // The next label the virtual printer received (nothing within a short time: none).
    std::optional<QByteArray> proximaEtiqueta(int timeoutMs = 5000) { return impressora->nextJob(timeoutMs); }
    // No further label within a short wait.
    bool nadaImpresso() { return !impressora->nextJob(300).has_value(); }

    static inline std::string erroPreparo;
    static inline testsupport::TestDatabase* tdb = nullptr;
    static inline PGconn* conn = nullptr;
    static inline db::TDataModule_Library* modulo = nullptr;
    static inline testsupport::VirtualPrinter* impressora = nullptr;
    static inline int s_caixas = 0;

    QTemporaryDir tmp;
    JobGravado job;
    labels::EtiquetaZPL renderizador;
};

}  // namespace rendertest
