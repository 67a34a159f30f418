// GRF graphics at the station on the demo plant: the button after a product entry and
// on a line change, the layouts of the order (key list 99), the package window's
// pre-marking and selection buttons, the port window and its file, and the sending of
// the files to a virtual printer, a private spooler queue and file ports, with the
// result lines, statuses and sending records. Order 2061 (product 1461) prints layout
// 461, which needs packages 3 (LOGO.GRF) and 7 (SELO.GRF); the demo also has packages
// 1 and 5.
#include "produto_fixture.h"

#include "db/Query.h"
#include "labels/PortaGrf.h"
#include "station/TF_ImpressaoEtiquetaInternaGRF.h"
#include "station/TF_ImpressaoEtiquetaInternaGRF_Enviar.h"
#include "station/TF_PortaImpressao.h"
#include "support/PrivateCups.h"
#include "support/VirtualPrinter.h"
#include "ui/common/CheckQueryModel.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <map>
#include <ostream>

// Failures show texts, not their bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Pacotes = TF_ImpressaoEtiquetaInternaGRF;
using Envio = TF_ImpressaoEtiquetaInternaGRF_Enviar;

// Fixture for driving the GRF windows without an operator. The helpers queue steps in a
// ScriptedDialogs and only then call the station's button handler, because the windows are modal
// and the handler returns after they have closed. Each step runs on a window as it opens, so steps
// must be queued in the order in which the windows appear. The port file, the current folder and
// the table of sending records are set up afresh per test, while database, login and screen come
// from ProdutoFixture.
class GrfTest : public ProdutoFixture {
protected:
    void SetUp() override {
        ProdutoFixture::SetUp();
        // A configuration folder and a current folder of the test's own.
        ASSERT_TRUE(config.isValid() && atual.isValid());
        // An unset variable is kept as an empty value and put back as one, which the XDG rules
        // treat the same way as unset.
        antigoConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        antigaPasta = QDir::currentPath();
        // A relative file port is resolved against the current folder, so its output lands here
        // and not where the tests were started.
        QDir::setCurrent(atual.path());
        // Without this, registros() would also count files sent by earlier tests.
        tdb->exec(QStringLiteral("DELETE FROM kaldo_pcp.arquivos_grf_impressao"));
    }
    void TearDown() override {
        ProdutoFixture::TearDown();
        // The temporary folder is deleted when the fixture object is destroyed, after TearDown, so
        // the process has to leave it first.
        QDir::setCurrent(antigaPasta);
        qputenv("XDG_CONFIG_HOME", antigoConfig);
    }

    // The station on line 1 with Costela Bovina (order 2061) entered.
    TF_ImpressaoEtiquetas* abreCostela() {
        auto* s = abre(1);
        entra(QStringLiteral("1461"));
        // A function that returns a value cannot use ASSERT_EQ, because that macro returns without
        // one; a wrong order is reported and the test goes on.
        EXPECT_EQ(s->ordemAtual(), 2061);
        return s;
    }

    // Opens the package window from the station's button; `passo` runs on it while it
    // is shown, then it is left with "&Sair".
    void comPacotes(ui::ScriptedDialogs& dialogs, const std::function<void(Pacotes*)>& passo) {
        // A failed ASSERT inside `passo` returns from `passo` alone, so the window is still closed
        // and the button handler can return.
        dialogs.run([passo](QDialog* d) {
            auto* w = qobject_cast<Pacotes*>(d);
            ASSERT_NE(w, nullptr) << d->metaObject()->className();
            passo(w);
            w->B_Sair->click();
        });
        ASSERT_TRUE(ui::guarded(screen.get(), [this] { screen->btnCarregarGRFClick(); }));
    }

    // Maps the package code in column 1 to its tick. The map sorts by code, so comparisons do not
    // depend on the order of the rows; rows with the same code would share one entry.
    static std::map<int, bool> marcas(Pacotes* w) {
        std::map<int, bool> m;
        auto* modelo = w->modeloPacotes();
        for (int r = 0; r < modelo->rowCount(); ++r)
            m[modelo->index(r, 1).data().toInt()] = modelo->checked(r);
        return m;
    }

    // Writes the bytes exactly as given, so that a test decides on blanks and line ends itself.
    // The folder is created first because the configuration folder starts empty, and the file is
    // closed on return, before any window reads it.
    static void gravaPortIni(const QByteArray& conteudo) {
        QDir().mkpath(labels::PortaGrf::pasta());
        QFile f(labels::PortaGrf::caminho());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
    }

    // Records of sent files: file name -> count.
    std::map<QString, int> registros() const {
        // string_agg gives NULL for an empty table, and SkipEmptyParts keeps an empty text from
        // counting as a file without a name. For example, "LOGO.GRF,SELO.GRF,LOGO.GRF" becomes
        // LOGO.GRF 2 and SELO.GRF 1. This relies on file names without commas.
        std::map<QString, int> m;
        const QString linhas = tdb->scalar(QStringLiteral(
            "SELECT string_agg(nome_arquivo, ',' ORDER BY id_arquivos_grf_impressao) FROM kaldo_pcp.arquivos_grf_impressao"));
        for (const QString& n : linhas.split(QLatin1Char(','), Qt::SkipEmptyParts))
            ++m[n];
        return m;
    }

    // Expected contents are read from the table that holds the files, so a changed demo graphic
    // needs no change in the comparisons.
    QString conteudo(const QString& nome) const {
        return tdb->scalar(QStringLiteral("SELECT arquivo FROM kaldo_pcp.arquivos_grf WHERE nome_arquivo = '%1'").arg(nome));
    }

    // The package window ticks only the demo label's packages (3 and 7), the files are
    // listed and the send window opens; `passo` runs on it.
    void comEnvio(ui::ScriptedDialogs& dialogs, const std::function<void(Envio*)>& passo) {
        // The click on btnConfirmar opens the send window and does not return until that window is
        // closed. The second step therefore runs inside this one, and B_Sair is clicked last.
        dialogs.run([](QDialog* d) {
            auto* w = qobject_cast<Pacotes*>(d);
            ASSERT_NE(w, nullptr);
            w->btnConfirmar->click();
            w->B_Sair->click();
        });
        // Has to be queued before the button handler is called below, since by the time the send
        // window opens the test itself is blocked.
        dialogs.run([passo](QDialog* d) {
            auto* e = qobject_cast<Envio*>(d);
            ASSERT_NE(e, nullptr) << d->metaObject()->className();
            passo(e);
            e->close();
        });
        ASSERT_TRUE(ui::guarded(screen.get(), [this] { screen->btnCarregarGRFClick(); }));
    }

    // One text per file, made of the name, the tick and the status: "LOGO.GRF=1:" is ticked and
    // not yet sent, "LOGO.GRF=0:Enviado com sucesso!" is sent and unticked. A single comparison
    // thus covers all three and the row order.
    static QStringList status(Envio* e) {
        QStringList s;
        auto* m = e->modeloArquivos();
        for (int r = 0; r < m->rowCount(); ++r)
            s << m->index(r, 1).data().toString() + QLatin1Char('=') + (m->checked(r) ? QStringLiteral("1:") : QStringLiteral("0:")) +
                     m->index(r, 4).data().toString();
        return s;
    }

    QTemporaryDir config;
    QTemporaryDir atual;
    QByteArray antigoConfig;
    QString antigaPasta;
};

TEST_F(GrfTest, ButtonAfterProductEntryHiddenOnLineChange) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    EXPECT_FALSE(s->btnCarregarGRF->isVisibleTo(s));
    EXPECT_EQ(s->btnCarregarGRF->text(), QStringLiteral("&Carregar GRF"));
    entra(QStringLiteral("1461"));
    EXPECT_TRUE(s->btnCarregarGRF->isVisibleTo(s));
    // Any order's product shows it, whatever its layouts need.
    ASSERT_TRUE(login->SelecionaLinha(3));
    // The new line is chosen in the login, and the station takes it over in the handler of its
    // combo box, which is called directly because no list is really opened.
    ASSERT_TRUE(ui::guarded(s, [&] { s->DBLookupComboBox2CloseUp(); }));
    EXPECT_FALSE(s->btnCarregarGRF->isVisibleTo(s));
    ASSERT_TRUE(ui::guarded(s, [&] { s->B_ProducaoClick(); }));
    entra(QStringLiteral("3001"));
    EXPECT_TRUE(s->btnCarregarGRF->isVisibleTo(s));
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(GrfTest, LayoutsOfTheOrderWithZerosAndPreMarking) {
    ui::ScriptedDialogs dialogs;
    abreCostela();
    comPacotes(dialogs, [this](Pacotes* w) {
        // Item 206101: layout 461, no secondary, reprocessing or pallet layout; the
        // plant's homogeneous pallet label 452.
        db::Query q;
        q.setSql(QStringLiteral("SELECT numero FROM kaldo.clausula_in WHERE chave = 99 ORDER BY numero"));
        q.open();
        QStringList ids;
        for (q.first(); !q.eof(); q.next())
            ids << q.fieldByName(QStringLiteral("numero")).asString();
        // A layout the order does not have stays in the list as 0, which explains the five rows:
        // three zeros, the pallet label 452 and the item's layout 461.
        EXPECT_EQ(ids, (QStringList{"0", "0", "0", "452", "461"}));
        // No layout 0: the used layouts are the two real ones.
        EXPECT_EQ(w->Q_Layout.recordCount(), 2);
        EXPECT_EQ(w->PageControl1->currentWidget(), w->tsPacotes);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Selecionar Pacotes GRF"));
        EXPECT_TRUE(w->btnConfirmar->isEnabled());
        // Layout 461 brings 3 and 7, and 452 needs no package at this point. Packages 1 and 5 are
        // listed as well, so that the operator can add them by hand.
        EXPECT_EQ(marcas(w), (std::map<int, bool>{{1, false}, {3, true}, {5, false}, {7, true}}));
        EXPECT_EQ(w->modeloPacotes()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Código Pacote"));
        EXPECT_EQ(w->modeloPacotes()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Descrição Pacote"));
    });
    // Leaving empties the order's layouts.
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo.clausula_in_sessao WHERE chave = 99")), QStringLiteral("0"));

    // Package 3 needed twice (the pallet label needs it too): 7 is still ticked.
    tdb->exec(QStringLiteral("INSERT INTO kaldo_ven.layout_exp_grf (id_layout_exp, id_pacote_grf) VALUES (452, 3)"));
    comPacotes(dialogs, [](Pacotes* w) {
        EXPECT_EQ(marcas(w), (std::map<int, bool>{{1, false}, {3, true}, {5, false}, {7, true}}));
    });
    // GrfTest itself resets nothing but the sending records, so a test takes back its own changes
    // to the demo data.
    tdb->exec(QStringLiteral("DELETE FROM kaldo_ven.layout_exp_grf WHERE id_layout_exp = 452"));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(GrfTest, SelectionButtonsAndTicks) {
    ui::ScriptedDialogs dialogs;
    abreCostela();
    comPacotes(dialogs, [](Pacotes* w) {
        // Starts from the pre-marking, 3 and 7 ticked, so the inversion must leave exactly 1 and
        // 5.
        w->b_InverterSelecao->click();
        EXPECT_EQ(marcas(w), (std::map<int, bool>{{1, true}, {3, false}, {5, true}, {7, false}}));
        w->b_SelecionarTodos->click();
        EXPECT_EQ(marcas(w), (std::map<int, bool>{{1, true}, {3, true}, {5, true}, {7, true}}));
        w->b_DesmarcarTodos->click();
        EXPECT_EQ(marcas(w), (std::map<int, bool>{{1, false}, {3, false}, {5, false}, {7, false}}));
        // A tick in the grid is posted to the row at once.
        auto* m = w->modeloPacotes();
        // All rows were unticked just before, so a 1 in SELECIONADO can only come from this call.
        // It is read from the query and not from the model, which shows that the tick has reached
        // the row.
        ASSERT_TRUE(m->setData(m->index(2, 0), Qt::Checked, Qt::CheckStateRole));
        w->Q_Grf.moveTo(2);
        EXPECT_EQ(w->Q_Grf.fieldByName(QStringLiteral("SELECIONADO")).asInteger(), 1);
        EXPECT_EQ(w->b_InverterSelecao->toolTip(), QStringLiteral("Inverter Seleção"));
    });

    // Esc leaves as "&Sair" does: the order's layouts are emptied.
    dialogs.run([this](QDialog* d) {
        // Counting the five layouts while the window is open proves that the 0 after it comes from
        // leaving with Esc, and not from a list that was never filled. comPacotes() would not do
        // here, because it leaves with B_Sair.
        EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo.clausula_in_sessao WHERE chave = 99")),
                  QStringLiteral("5"));
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
    });
    ASSERT_TRUE(ui::guarded(screen.get(), [this] { screen->btnCarregarGRFClick(); }));
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo.clausula_in_sessao WHERE chave = 99")),
              QStringLiteral("0"));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(GrfTest, PortFileRoundTripAndRefusals) {
    ui::ScriptedDialogs dialogs;
    // The port is read from the 8th character on, without the blanks around it.
    gravaPortIni("[PORTA]    tcp://10.0.0.7:9100   \r\n");
    {
        TF_PortaImpressao p;
        p.show();
        EXPECT_EQ(p.windowTitle(), QStringLiteral("Porta Impressão"));
        EXPECT_EQ(p.ComboBox1->currentText(), QStringLiteral("tcp://10.0.0.7:9100"));
        EXPECT_EQ(p.ComboBox1->count(), 11);
        EXPECT_EQ(p.b_OK->toolTip(), QStringLiteral("Confirma a Porta de Impressão"));
        // An empty choice is refused and the file stays.
        p.ComboBox1->setEditText(QStringLiteral("   "));
        // The answer must be waiting before the click, since the message box blocks it. Three
        // blanks count as no choice, and the window stays open, so the next lines go on with the
        // same one.
        dialogs.answer(QMessageBox::Ok);
        p.b_OK->click();
        EXPECT_EQ(dialogs.last().texts.value(0), QStringLiteral("A porta de impressão não foi selecionada!"));
        EXPECT_TRUE(p.isVisible());
        p.ComboBox1->setEditText(QStringLiteral("LPT2"));
        p.b_OK->click();
        EXPECT_FALSE(p.isVisible());
    }
    QFile f(labels::PortaGrf::caminho());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The seven characters of "[PORTA]" and one blank come before the port. Reading from the 8th
    // character on and trimming takes away the blank and the line end, which leaves "LPT2".
    EXPECT_EQ(f.readAll(), QByteArray("[PORTA] LPT2\n"));
    f.close();
    EXPECT_EQ(labels::PortaGrf::le(), QStringLiteral("LPT2"));
    // Tests the read bits of group and others; what the owner may do is not looked at.
    EXPECT_EQ(QFile::permissions(labels::PortaGrf::pasta()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    // A folder that cannot be written: a clear error, the window stays open.
    QDir(config.path()).removeRecursively();
    QDir().mkpath(config.path());
    // A plain file under the folder's name makes creating the folder fail even for root, whom
    // withdrawn write permissions would not stop.
    QFile bloqueio(QDir(config.path()).filePath(QStringLiteral("kaldo-station")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    {
        TF_PortaImpressao p;
        p.show();
        // A port that cannot be read gives an empty box and no error on opening; the error comes
        // with the attempt to save.
        EXPECT_EQ(p.ComboBox1->currentText(), QString());
        p.ComboBox1->setEditText(QStringLiteral("COM3"));
        dialogs.answer(QMessageBox::Ok);
        p.b_OK->click();
        EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Não foi possível gravar a porta de impressão")));
        EXPECT_TRUE(p.isVisible());
    }
    // The refused save must not leave a port file that a later reading would take for a choice.
    EXPECT_FALSE(labels::PortaGrf::existe());
}

TEST_F(GrfTest, PortChosenFromThePackageWindow) {
    ui::ScriptedDialogs dialogs;
    abreCostela();
    // No port yet: the files are not listed.
    dialogs.run([](QDialog* d) {
        auto* w = qobject_cast<Pacotes*>(d);
        ASSERT_NE(w, nullptr);
        // Each click opens the next scripted window from inside this step: the first btnConfirmar
        // the message about the missing port, btnPorta the port window, and the second
        // btnConfirmar the send window. The three steps queued below follow that order.
        w->btnConfirmar->click();
        w->btnPorta->click();
        w->btnConfirmar->click();
        w->B_Sair->click();
    });
    dialogs.answer(QMessageBox::Ok);  // no port
    dialogs.run([](QDialog* d) {
        auto* p = qobject_cast<TF_PortaImpressao*>(d);
        ASSERT_NE(p, nullptr);
        p->ComboBox1->setEditText(QStringLiteral("saida-grf.txt"));
        p->b_OK->click();
    });
    dialogs.run([](QDialog* d) {
        auto* e = qobject_cast<Envio*>(d);
        ASSERT_NE(e, nullptr);
        // The port saved a moment ago applies at once, without reopening the package window.
        EXPECT_EQ(e->sPorta, QStringLiteral("saida-grf.txt"));
        EXPECT_EQ(e->windowTitle(), QStringLiteral("Selecionar Arquivos"));
        e->close();
    });
    ASSERT_TRUE(ui::guarded(screen.get(), [this] { screen->btnCarregarGRFClick(); }));
    // Guards the access to at(1). Windows are numbered as they opened: 0 the package window, 1 the
    // message, 2 the port window, 3 the send window, hence the count of 4.
    ASSERT_GE(dialogs.count(), 2);
    EXPECT_EQ(dialogs.at(1).texts.value(0), QStringLiteral("A porta de impressão não foi selecionada!"));
    EXPECT_EQ(dialogs.count(), 4);
    EXPECT_EQ(dialogs.unexpected(), 0);

    // Packages without files, and none ticked.
    tdb->exec(QStringLiteral("INSERT INTO kaldo_pcp.pacote_grf (id_pacote_grf, descricao) VALUES (9, 'Vazio')"));
    comPacotes(dialogs, [&](Pacotes* w) {
        w->b_DesmarcarTodos->click();
        auto* m = w->modeloPacotes();
        // The four demo packages and the new package 9 make five rows. The test takes the new one
        // to be the last, at index 4, and stops here if that row does not exist.
        ASSERT_EQ(m->rowCount(), 5);
        m->setData(m->index(4, 0), Qt::Checked, Qt::CheckStateRole);
        dialogs.answer(QMessageBox::Ok);
        w->btnConfirmar->click();
        // A ticked package without files gets the same refusal as no tick at all, because what
        // counts is whether there is a file to send.
        EXPECT_EQ(dialogs.last().texts.value(0),
                  QStringLiteral("É Necessário selecionar ao menos um pacote com arquivo!"));
        w->b_DesmarcarTodos->click();
        dialogs.answer(QMessageBox::Ok);
        w->btnConfirmar->click();
        EXPECT_EQ(dialogs.last().texts.value(0),
                  QStringLiteral("É Necessário selecionar ao menos um pacote com arquivo!"));
    });
    tdb->exec(QStringLiteral("DELETE FROM kaldo_pcp.pacote_grf WHERE id_pacote_grf = 9"));
    EXPECT_EQ(dialogs.unexpected(), 0);
    // Opening and closing the send window without sending leaves no record.
    EXPECT_TRUE(registros().empty());
}

TEST_F(GrfTest, SendsTheFilesToTheVirtualPrinterAndRecordsThem) {
    ui::ScriptedDialogs dialogs;
    // Must be running before the port file is written, because its port name is known only then.
    testsupport::VirtualPrinter impressora;
    gravaPortIni(("[PORTA] " + impressora.portName()).toUtf8());
    abreCostela();
    comEnvio(dialogs, [&](Envio* e) {
        EXPECT_EQ(status(e), (QStringList{"LOGO.GRF=1:", "SELO.GRF=1:"}));
        dialogs.answer(QMessageBox::Ok);
        e->btnConfirmar->click();
        EXPECT_EQ(dialogs.last().className, QStringLiteral("QMessageBox"));
        EXPECT_EQ(dialogs.last().texts.value(0), QStringLiteral("Procedimento de Envio concluído!"));
        EXPECT_EQ(e->Memo1->toPlainText(),
                  QStringLiteral("SUCESSO: Arquivo LOGO.GRF OK!\nSUCESSO: Arquivo SELO.GRF OK!"));
        // A successful file loses its tick, so pressing the button again cannot send it twice by
        // accident; the next press finds nothing to send.
        EXPECT_EQ(status(e), (QStringList{"LOGO.GRF=0:Enviado com sucesso!", "SELO.GRF=0:Enviado com sucesso!"}));
        // Nothing ticked any more.
        dialogs.answer(QMessageBox::Ok);
        e->btnConfirmar->click();
        EXPECT_EQ(dialogs.last().texts.value(0), QStringLiteral("É Necessário selecionar ao menos um arquivo!"));
        // The refused press has also cleared the result lines of the run before, so old successes
        // are not taken for new ones.
        EXPECT_TRUE(e->Memo1->toPlainText().isEmpty());
    });
    // Both arrive as they are kept, one job each.
    const auto logo = impressora.nextJob();
    const auto selo = impressora.nextJob();
    // Both jobs are dereferenced below, so the test has to stop here if one did not arrive.
    ASSERT_TRUE(logo && selo);
    EXPECT_EQ(*logo, conteudo(QStringLiteral("LOGO.GRF")).toUtf8());
    EXPECT_EQ(*selo, conteudo(QStringLiteral("SELO.GRF")).toUtf8());
    // ~DG is the ZPL command that stores a graphic in the printer, so the job begins with the
    // file's own command and with nothing put in front of it.
    EXPECT_TRUE(logo->startsWith("~DGR:LOGO,"));
    EXPECT_EQ(registros(), (std::map<QString, int>{{"LOGO.GRF", 1}, {"SELO.GRF", 1}}));
    // Joins all records into one text in the order of their ids. A NULL in one of the columns
    // would turn that record's text into NULL and string_agg would leave it out, so a missing
    // value fails the comparison too. The single arg() fills both places marked %1.
    EXPECT_EQ(tdb->scalar(QStringLiteral(
                  "SELECT string_agg(id_arquivos_grf || '|' || descricao_pacote || '|' || usuario_impressao || '|' || "
                  "estacao_trabalho || '|' || porta_impressao || '|' || to_char(data_impressao, 'dd/mm/yyyy hh24:mi'), ';' "
                  "ORDER BY id_arquivos_grf_impressao) FROM kaldo_pcp.arquivos_grf_impressao")),
              QStringLiteral("301|Logotipo Kaldo|SUPERVISOR|ESTACAO-SERIAL|%1|10/03/2024 12:00;"
                             "701|Selo de inspeção SIF|SUPERVISOR|ESTACAO-SERIAL|%1|10/03/2024 12:00")
                  .arg(impressora.portName()));
    // The ids come from the sequence.
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT count(DISTINCT id_arquivos_grf_impressao) FROM kaldo_pcp.arquivos_grf_impressao")),
              QStringLiteral("2"));

    // Sending the same files again records them again.
    comEnvio(dialogs, [&](Envio* e) {
        // A newly opened send window has the files ticked again, whatever was recorded before; the
        // cleared ticks belong to the window that sent them.
        dialogs.answer(QMessageBox::Ok);
        e->btnConfirmar->click();
    });
    EXPECT_EQ(registros(), (std::map<QString, int>{{"LOGO.GRF", 2}, {"SELO.GRF", 2}}));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(GrfTest, ASecondPressSendsOnlyWhatFailed) {
    ui::ScriptedDialogs dialogs;
    // Cuts every connection after 5000 bytes: LOGO.GRF (4498) gets through, SELO.GRF not.
    testsupport::VirtualPrinter cortada({QStringLiteral("--reset-after"), QStringLiteral("5000")});
    testsupport::VirtualPrinter boa;
    // The test depends on the cut falling between the two sizes, so a change to the demo files
    // shows up here and not as a puzzling result further down. size() counts characters, which
    // equal bytes as long as the files are plain ASCII.
    ASSERT_LT(conteudo(QStringLiteral("LOGO.GRF")).size(), 5000);
    ASSERT_GT(conteudo(QStringLiteral("SELO.GRF")).size(), 5000);
    gravaPortIni(("[PORTA] " + cortada.portName()).toUtf8());
    abreCostela();
    comEnvio(dialogs, [&](Envio* e) {
        dialogs.answer(QMessageBox::Ok);
        e->btnConfirmar->click();
        EXPECT_EQ(dialogs.last().texts.value(0),
                  QStringLiteral("Procedimento de Envio concluído com falhas, verifique e tente novamente!"));
        const QStringList linhas = e->Memo1->toPlainText().split(QLatin1Char('\n'));
        ASSERT_EQ(linhas.size(), 2);
        EXPECT_EQ(linhas[0], QStringLiteral("SUCESSO: Arquivo LOGO.GRF OK!"));
        // Only the beginning and the end are fixed; the text between them is the reason for the
        // broken connection and is left open.
        EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("FALHA: "))) << linhas[1].toStdString();
        EXPECT_TRUE(linhas[1].endsWith(QStringLiteral(". Arquivo SELO.GRF"))) << linhas[1].toStdString();
        // The failed file keeps its tick and the sent one loses it, and this alone decides what
        // the second press sends.
        EXPECT_EQ(status(e), (QStringList{"LOGO.GRF=0:Enviado com sucesso!", "SELO.GRF=1:Falhou"}));
        // Checked between the two presses: a file that did not get through has no record yet.
        EXPECT_EQ(registros(), (std::map<QString, int>{{"LOGO.GRF", 1}}));

        // The printer is back: only the failed file goes.
        e->sPorta = boa.portName();
        dialogs.answer(QMessageBox::Ok);
        e->btnConfirmar->click();
        EXPECT_EQ(dialogs.last().texts.value(0), QStringLiteral("Procedimento de Envio concluído!"));
        // The list holds the lines of the latest press only, so LOGO.GRF no longer appears.
        EXPECT_EQ(e->Memo1->toPlainText(), QStringLiteral("SUCESSO: Arquivo SELO.GRF OK!"));
        EXPECT_EQ(status(e), (QStringList{"LOGO.GRF=0:Enviado com sucesso!", "SELO.GRF=0:Enviado com sucesso!"}));
    });
    const auto selo = boa.nextJob();
    ASSERT_TRUE(selo);
    EXPECT_EQ(*selo, conteudo(QStringLiteral("SELO.GRF")).toUtf8());
    // A second job here would mean that LOGO.GRF had gone out again.
    EXPECT_EQ(boa.jobCount(), 1);
    EXPECT_EQ(registros(), (std::map<QString, int>{{"LOGO.GRF", 1}, {"SELO.GRF", 1}}));
}

TEST_F(GrfTest, PortsThatCannotTakeTheFilesCountAsFailures) {
    ui::ScriptedDialogs dialogs;
    testsupport::VirtualPrinter recusa({QStringLiteral("--refuse")});
    // A value left in the environment must not give LPT9 a destination, since its case below
    // expects a refusal.
    qunsetenv("KALDO_LPT9");
    struct Caso {
        QString porta;
        QString linha;      // the line of LOGO.GRF
        bool caixaErro;     // an error box per file
    };
    // GENERIC is not a valid port and opens an error box per file, whereas the other three are
    // accepted as ports and fail on opening, with nothing but a result line. The path under /proc
    // fails for root as well, as no files can be created there.
    const QList<Caso> casos = {
        {QStringLiteral("GENERIC"), QStringLiteral("FALHA: Porta inválida! (GENERIC). Arquivo LOGO.GRF"), true},
        {recusa.portName(), QStringLiteral("FALHA: Acesso Negado. Arquivo LOGO.GRF"), false},
        {QStringLiteral("LPT9"), QStringLiteral("FALHA: Acesso Negado. Arquivo LOGO.GRF"), false},
        {QStringLiteral("/proc/kaldo/nao-existe.grf"), QStringLiteral("FALHA: Acesso Negado. Arquivo LOGO.GRF"), false},
    };
    // A port is needed just to get as far as the send window; each case then sets sPorta on the
    // open window.
    gravaPortIni("[PORTA] GENERIC\n");
    abreCostela();
    comEnvio(dialogs, [&](Envio* e) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.porta.toStdString());
            e->sPorta = c.porta;
            // Restarts the count of windows, so that at(0) and count() refer to this case and not
            // to the windows opened before it.
            dialogs.clear();
            if (c.caixaErro)
                dialogs.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
            dialogs.answer(QMessageBox::Ok);
            e->btnConfirmar->click();
            // With error boxes there is one for each of the two files plus the closing message, 3
            // in all; otherwise the closing message alone.
            ASSERT_EQ(dialogs.count(), c.caixaErro ? 3 : 1);
            if (c.caixaErro) {
                EXPECT_EQ(dialogs.at(0).texts.value(0), QStringLiteral("Porta inválida! (GENERIC)"));
                EXPECT_EQ(dialogs.at(1).texts.value(0), QStringLiteral("Porta inválida! (GENERIC)"));
            }
            EXPECT_EQ(dialogs.last().texts.value(0),
                      QStringLiteral("Procedimento de Envio concluído com falhas, verifique e tente novamente!"));
            // The expected line of the second file differs from the first in the name only, so
            // LPT9 gives "FALHA: Acesso Negado. Arquivo SELO.GRF".
            QString selo = c.linha;
            selo.replace(QStringLiteral("LOGO.GRF"), QStringLiteral("SELO.GRF"));
            EXPECT_EQ(e->Memo1->toPlainText(), c.linha + QLatin1Char('\n') + selo);
            // Since failed files stay ticked, the next case sends both again without ticking
            // anything.
            EXPECT_EQ(status(e), (QStringList{"LOGO.GRF=1:Falhou", "SELO.GRF=1:Falhou"}));
        }
    });
    EXPECT_TRUE(registros().empty());
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(GrfTest, FilePortsSpoolerQueueAndADatabaseErrorForOneFile) {
    ui::ScriptedDialogs dialogs;
    // A relative file port lands in the current folder, unchanged.
    gravaPortIni("[PORTA] grf-saida.txt\n");
    abreCostela();
    // The record of SELO.GRF fails; LOGO.GRF is still sent and recorded.
    tdb->exec(QStringLiteral(
        "CREATE FUNCTION kaldo_pcp.grf_teste_falha() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.nome_arquivo = 'SELO.GRF' THEN RAISE EXCEPTION 'registro recusado'; END IF; RETURN NEW; END $$"));
    tdb->exec(QStringLiteral("CREATE TRIGGER grf_teste_falha BEFORE INSERT ON kaldo_pcp.arquivos_grf_impressao "
                             "FOR EACH ROW EXECUTE FUNCTION kaldo_pcp.grf_teste_falha()"));
    comEnvio(dialogs, [&](Envio* e) {
        dialogs.answer(QMessageBox::Ok);
        e->btnConfirmar->click();
        const QStringList linhas = e->Memo1->toPlainText().split(QLatin1Char('\n'));
        // Two files give three lines because SELO.GRF has two: it was sent, and then its record
        // was refused. The record is written after the sending, so its failure cannot take the
        // sending back.
        ASSERT_EQ(linhas.size(), 3);
        EXPECT_EQ(linhas[0], QStringLiteral("SUCESSO: Arquivo LOGO.GRF OK!"));
        EXPECT_EQ(linhas[1], QStringLiteral("SUCESSO: Arquivo SELO.GRF OK!"));
        EXPECT_TRUE(linhas[2].startsWith(QStringLiteral("FALHA: "))) << linhas[2].toStdString();
        EXPECT_TRUE(linhas[2].contains(QStringLiteral("registro recusado"))) << linhas[2].toStdString();
        EXPECT_TRUE(linhas[2].endsWith(QStringLiteral(". Arquivo SELO.GRF")));
        // Unticked although it failed: the port already has the file, and another press would send
        // it a second time. Compare the cut connection in the test above, where the file never
        // arrived whole and stays ticked.
        EXPECT_EQ(status(e).value(1), QStringLiteral("SELO.GRF=0:Falhou"));
        EXPECT_EQ(dialogs.last().texts.value(0),
                  QStringLiteral("Procedimento de Envio concluído com falhas, verifique e tente novamente!"));
    });
    // The trigger goes first, as PostgreSQL refuses to drop a function that a trigger still uses.
    // Both must be gone before the spooler part below, which records SELO.GRF again. A failed
    // ASSERT in the step above leaves only that step, so these lines still run.
    tdb->exec(QStringLiteral("DROP TRIGGER grf_teste_falha ON kaldo_pcp.arquivos_grf_impressao"));
    tdb->exec(QStringLiteral("DROP FUNCTION kaldo_pcp.grf_teste_falha()"));
    EXPECT_EQ(registros(), (std::map<QString, int>{{"LOGO.GRF", 1}}));
    QFile saida(QDir(atual.path()).filePath(QStringLiteral("grf-saida.txt")));
    ASSERT_TRUE(saida.open(QIODevice::ReadOnly));
    // Each file replaces the one before: the last one sent is there as it is kept.
    EXPECT_EQ(saida.readAll(), conteudo(QStringLiteral("SELO.GRF")).toUtf8());

    // "TSPRN" and "PRN": a text job on the spooler's current printer.
    if (!testsupport::PrivateCups::available())
        GTEST_SKIP() << "cupsd is not installed";
    // Started before the queue is made, because the queue's address contains its port number.
    testsupport::VirtualPrinter zebra;
    testsupport::PrivateCups cups;
    cups.addRawQueue(QStringLiteral("ZEBRA-EXPEDICAO"), QStringLiteral("socket://127.0.0.1:%1").arg(zebra.port()));
    // TSPRN and PRN name no queue, so the jobs can reach this printer only if it is the default
    // one.
    cups.setDefault(QStringLiteral("ZEBRA-EXPEDICAO"));
    for (const QString& porta : {QStringLiteral("TSPRN"), QStringLiteral("PRN")}) {
        SCOPED_TRACE(porta.toStdString());
        // Replaces the port of the round before; comEnvio() then opens new windows, which read the
        // file again.
        gravaPortIni(("[PORTA] " + porta).toUtf8());
        comEnvio(dialogs, [&](Envio* e) {
            dialogs.answer(QMessageBox::Ok);
            e->btnConfirmar->click();
            EXPECT_EQ(dialogs.last().texts.value(0), QStringLiteral("Procedimento de Envio concluído!"));
        });
        // The spooler passes jobs on in its own time, after the send window has reported success,
        // hence the explicit waiting time. If nothing arrives, the error log of the private
        // spooler is shown with the failure.
        const auto logo = zebra.nextJob(20000);
        const auto selo = zebra.nextJob(20000);
        ASSERT_TRUE(logo && selo) << cups.errorLog().toStdString();
        // The raw queue must hand the bytes on untouched, since a filter for text or pages would
        // spoil the graphic commands.
        EXPECT_EQ(*logo, conteudo(QStringLiteral("LOGO.GRF")).toUtf8());
        EXPECT_EQ(*selo, conteudo(QStringLiteral("SELO.GRF")).toUtf8());
    }
    EXPECT_EQ(dialogs.unexpected(), 0);
}

}  // namespace
