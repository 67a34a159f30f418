// The label window on its own, against the demo plant as the supervisor: the newest
// box of a product, the F3 lookups and the descriptions shown on leaving a field, the
// checks of OK in both modes, a keyboard reader's readings, a barcode its layout cannot
// cut, the OK sound, and the reader port's settings kept in PORT.INI ("<F8> Configurar").
#include "corrections/TF_ConfiguracaoPorta.h"
#include "corrections/TF_ImpressaoEtiquetasDetalhe.h"
#include "db/DataModule.h"
#include "devices/IniFile.h"
#include "devices/SerialPort.h"
#include "support/Pty.h"
#include "support/TestDatabase.h"
#include "ui/common/ErrorSound.h"
#include "ui/common/Guard.h"
#include "ui/common/ScriptedDialogs.h"
#include "ui/common/TF_PesquisaGlobal5.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using correcoes::TF_ImpressaoEtiquetasDetalhe;

class DetalheJanelaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        module = std::make_unique<db::TDataModule_Library>();
        host = tdb->connect(QStringLiteral("SUPERVISOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        module->Database1.adopt(host);
    }
    static void TearDownTestSuite() {
        module.reset();
        if (host)
            PQfinish(host);
        tdb.reset();
    }
    void SetUp() override {
        antigoTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        leitor("U", QString());
        // A window nobody expected is answered and counted, never left waiting.
        guarda = std::make_unique<ui::ScriptedDialogs>();
    }
    void TearDown() override {
        janela.reset();
        EXPECT_EQ(guarda->count(), 0) << "unexpected window: " << guarda->last().texts.join('/').toStdString();
        guarda.reset();
        qputenv("TMPDIR", antigoTmp);
    }

    // The terminal's reader: "S" serial on `porta`, "L" keyboard reader, "U" none.
    static void leitor(const char* tipo, const QString& porta) {
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_balanca SET tipo_leitor = '%1', porta_leitor = %2"
                                 " WHERE estacao = 'ESTACAO-SERIAL'")
                      .arg(QLatin1String(tipo), porta.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(porta)));
    }
    // A box of product `produto` (sequencial = code in the demo) on order 2001.
    static QString caixa(qint64 id, int produto = 1001, const QString& numero = {}) {
        const QString n = numero.isEmpty() ? QStringLiteral("%1").arg(id, 12, 10, QLatin1Char('0')) : numero;
        tdb->exec(QStringLiteral("INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, numero_caixa, nome_terminal, id_tabela_pcp,"
                                 " id_item_tabela_pcp, sequencial_produto, producao, peso, tara_total, quantidade,"
                                 " data_etiqueta, data_producao, usuario_criacao)"
                                 " VALUES (%1, '%2', 'ESTACAO-SERIAL', 2001, 200101, %3, 1, 20, 0.8, 8, sysdate(), sysdate(),"
                                 " 'SUPERVISOR')")
                      .arg(id)
                      .arg(n)
                      .arg(produto));
        return n;
    }
    // The reversal's window, shown as the station shows it, in typing mode.
    TF_ImpressaoEtiquetasDetalhe* abre(const QString& modo = QStringLiteral("ESTORNO_PRODUCAO")) {
        correcoes::ContextoDetalhe c;
        c.nomeTerminal = QStringLiteral("ESTACAO-SERIAL");
        c.estacaoEmCorrecao = true;
        janela = std::make_unique<TF_ImpressaoEtiquetasDetalhe>(c);
        janela->origemChamada = modo;
        janela->empresaLinha = 1;
        janela->show();
        janela->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(janela.get()));
        return janela.get();
    }
    static void manual(TF_ImpressaoEtiquetasDetalhe* j) {
        if (!j->AdrockRadioButton2->isChecked()) {
            j->AdrockRadioButton2->setEnabled(true);
            j->AdrockRadioButton2->click();
        }
    }
    static void digita(TF_ImpressaoEtiquetasDetalhe* j, const QString& numero) {
        manual(j);
        j->CheckBox1->click();
        j->Edit1->setText(numero);
        ui::guarded(j, [&] { j->Edit1Exit(); });
    }

    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::TDataModule_Library> module;
    static inline PGconn* host = nullptr;
    QTemporaryDir tmp;
    QByteArray antigoTmp;
    std::unique_ptr<TF_ImpressaoEtiquetasDetalhe> janela;
    std::unique_ptr<ui::ScriptedDialogs> guarda;
};

// "Produto": the product's newest box still in stock fills the details; an unknown
// product, a code that is no number and a product whose boxes all left give the
// message and leave OK off; an empty field looks nothing up.
TEST_F(DetalheJanelaTest, ProductModeShowsTheNewestBoxInStock) {
    caixa(995000001, 1003);
    const QString nova = caixa(995000002, 1003);
    caixa(995000003, 1004);
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET expedido = 1 WHERE sequencial_produto = 1004"));
    auto* j = abre();
    manual(j);
    ASSERT_TRUE(j->CheckBox2->isEnabled()) << "the reversal keeps Produto as made";
    j->CheckBox2->click();
    EXPECT_FALSE(j->Edit2->isReadOnly());
    EXPECT_TRUE(j->Edit1->isReadOnly());
    EXPECT_TRUE(j->SpeedButton5->isEnabled());

    const struct {
        QString produto;
        bool mensagem;
        bool ok;
        QString serie;
    } casos[] = {
        {QStringLiteral("1003"), false, true, nova},
        {QStringLiteral("99999"), true, false, QString()},
        {QStringLiteral("abc"), true, false, QString()},
        {QStringLiteral("1004"), true, false, QString()},
        {QString(), false, false, QString()},
    };
    for (const auto& c : casos) {
        j->SpeedButton2->setEnabled(false);
        j->limpaDetalhes();
        ui::ScriptedDialogs dialogs;
        if (c.mensagem)
            dialogs.accept();
        j->Edit2->setText(c.produto);
        ASSERT_TRUE(ui::guarded(j, [&] { j->btnPesquisaProduto->click(); }));
        EXPECT_EQ(dialogs.anyContains(QStringLiteral("Produto inválido ou com caixas já expedidas!")), c.mensagem)
            << c.produto.toStdString();
        EXPECT_EQ(dialogs.unexpected(), 0) << c.produto.toStdString() << " " << dialogs.last().texts.join('/').toStdString();
        EXPECT_EQ(j->okHabilitado(), c.ok) << c.produto.toStdString();
        EXPECT_EQ(j->lblDetNumeroSerie->text(), c.serie) << c.produto.toStdString();
    }
    j->Edit2->setText(QStringLiteral("1003"));
    ui::guarded(j, [&] { j->btnPesquisaProduto->click(); });
    EXPECT_EQ(j->lblDetProduto->text(), QStringLiteral("00001003 - Alcatra Bovina Resfriada"));
    EXPECT_EQ(j->lblDetPesoBruto->text(), QStringLiteral("20.800"));
    EXPECT_TRUE(j->Edit1->text().isEmpty()) << "the label field stays empty";
}

// F3 opens the lookup of the field; the row chosen is written into the field and its
// description shown beside it. Leaving a field shows the description of what it holds.
TEST_F(DetalheJanelaTest, LookupsAndDescriptionsOnLeaving) {
    auto* j = abre(QStringLiteral("ESTORNO_PRODUCAO"));
    manual(j);
    j->CheckBox2->click();
    struct Caso {
        QLineEdit* campo;
        QLabel* descricao;
        QString procura, valor, texto;
    };
    const Caso casos[] = {
        {j->Edit2, j->lblProduto, QStringLiteral("Alcatra Bovina Resf"), QStringLiteral("1003"), QStringLiteral("Alcatra Bovina Resfriada")},
        {j->edtMotivoEstorno, j->lblMotivoEstorno, QStringLiteral("DANIFICADA"), QStringLiteral("3"),
         QStringLiteral("ETIQUETA DANIFICADA")},
        {j->Edit3, j->lblMotivoSegundaVia, QStringLiteral("ILEGIVEL"), QStringLiteral("2"), QStringLiteral("ETIQUETA ILEGIVEL")},
    };
    for (const Caso& c : casos) {
        QStringList colunas;
        ui::ScriptedDialogs dialogs;
        dialogs.run([&](QDialog* d) {
            auto* p = qobject_cast<TF_PesquisaGlobal5*>(d);
            ASSERT_NE(p, nullptr);
            for (int i = 0; i < p->ComboBox1->count(); ++i)
                colunas << p->ComboBox1->itemText(i);
            p->ComboBox2->setCurrentIndex(2);  // "Contendo"
            p->Word_Search->setText(c.procura);
            p->B_LocalizaClick();  // one row: taken
        });
        c.campo->setFocus();
        QTest::keyClick(c.campo, Qt::Key_F3);
        EXPECT_EQ(colunas, (QStringList{QStringLiteral("Código"), QStringLiteral("Descrição")}));
        EXPECT_EQ(c.campo->text(), c.valor);
        EXPECT_EQ(c.descricao->text(), c.texto);

        // A lookup cancelled changes nothing.
        ui::ScriptedDialogs cancela;
        cancela.reject();
        QTest::keyClick(c.campo, Qt::Key_F3);
        EXPECT_EQ(c.campo->text(), c.valor);
        EXPECT_EQ(cancela.count(), 1);
    }
    // Leaving with "0" or an unknown number clears the description; a known one shows it.
    j->CheckBox1->click();
    j->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(j));
    const struct {
        QString texto, descricao;
    } saidas[] = {{QStringLiteral("1"), QStringLiteral("PESO INCORRETO")}, {QStringLiteral("0"), QString()},
                  {QStringLiteral("77"), QString()}, {QStringLiteral("2"), QStringLiteral("PRODUTO ERRADO")}};
    for (const auto& s : saidas) {
        j->edtMotivoEstorno->setFocus();
        j->edtMotivoEstorno->setText(s.texto);
        j->Edit1->setFocus();  // leaves the motive
        EXPECT_EQ(j->lblMotivoEstorno->text(), s.descricao) << s.texto.toStdString();
    }
}

// OK in each mode: a cancelled label, an empty and an unknown motive keep the window
// open; Cancel remembers it was pressed and looks nothing up afterwards.
TEST_F(DetalheJanelaTest, OkChecksPerModeAndCancel) {
    const QString cancelada = caixa(995000010);
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET cancelado = 1 WHERE id_lote_entrada = 995000010"));
    auto* j = abre();
    digita(j, cancelada);
    ASSERT_TRUE(j->okHabilitado());
    j->edtMotivoEstorno->setText(QStringLiteral("1"));
    {
        ui::ScriptedDialogs dialogs;
        dialogs.accept();
        j->SpeedButton2Click();
        EXPECT_TRUE(dialogs.anyContains(QStringLiteral("Etiqueta está Cancelada!")));
        EXPECT_TRUE(j->isVisible());
    }

    const QString numero = caixa(995000011);
    auto* n = abre(QStringLiteral("NORMAL"));
    EXPECT_TRUE(n->pnlMotivoSegundaVia->isVisibleTo(n));
    EXPECT_FALSE(n->pnlMotivoEstorno->isVisibleTo(n));
    digita(n, numero);
    const struct {
        QString motivo, texto;
        bool fecha;
    } casos[] = {
        {QString(), QStringLiteral("É necessário informar o motivo!"), false},
        {QStringLiteral("9"), QStringLiteral("O Motivo de Estorno informado(9) não foi encontrado!"), false},
        {QStringLiteral("1"), QString(), true},
    };
    for (const auto& c : casos) {
        ui::ScriptedDialogs dialogs;
        if (!c.texto.isEmpty())
            dialogs.accept();
        n->Edit3->setText(c.motivo);
        n->SpeedButton2Click();
        EXPECT_EQ(n->isVisible(), !c.fecha) << c.motivo.toStdString();
        if (!c.texto.isEmpty())
            EXPECT_TRUE(dialogs.anyContains(c.texto)) << c.motivo.toStdString();
        EXPECT_EQ(dialogs.unexpected(), 0);
    }
    EXPECT_EQ(n->result(), QDialog::Accepted);

    auto* k = abre();
    manual(k);
    k->SpeedButton1Click();
    EXPECT_TRUE(k->cancelou);
    EXPECT_EQ(k->result(), QDialog::Rejected);
    ui::ScriptedDialogs nada;
    k->Edit1->setText(QStringLiteral("123"));
    ui::guarded(k, [&] { k->Edit1Exit(); });
    EXPECT_EQ(nada.count(), 0);
}

// A keyboard reader (reader type "L") types its whole barcode into the label field: a
// reading of a layout's length is decoded to its box number, a number typed by hand
// is kept, and either goes through the window's checks (the closed order among them).
TEST_F(DetalheJanelaTest, KeyboardReaderReadingsAndTypedNumbers) {
    leitor("L", QString());
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_numero_etiqueta SET imprime_empresa = 0 WHERE codigo_empresa = 1"));
    const QString curta = caixa(995000020, 1001, QStringLiteral("995000020"));
    const QString longa = caixa(995000021);
    const struct {
        QString leitura, serie;
        bool ok;
        const char* mensagem;
    } casos[] = {
        {curta + QStringLiteral("001"), curta, true, nullptr},      // barcode: nine digits and the plant code
        {curta, curta, true, nullptr},                              // typed by hand
        {QStringLiteral("995000999001"), QString(), false, "Número de Etiqueta inexistente !"},
        {longa, QString(), false, "Número de Etiqueta inexistente !"},  // cut to nine characters
    };
    auto* j = abre();
    for (const auto& c : casos) {
        ui::ScriptedDialogs dialogs;
        if (c.mensagem)
            dialogs.accept();
        digita(j, c.leitura);
        EXPECT_EQ(j->lblDetNumeroSerie->text(), c.serie) << c.leitura.toStdString();
        EXPECT_EQ(j->okHabilitado(), c.ok) << c.leitura.toStdString();
        if (c.mensagem)
            EXPECT_TRUE(dialogs.anyContains(QString::fromUtf8(c.mensagem))) << c.leitura.toStdString();
        EXPECT_EQ(dialogs.unexpected(), 0) << c.leitura.toStdString();
    }
    // A decoded box of a closed order: the order's message, OK off.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET situacao = 'E' WHERE id_tabela_pcp = 2001"));
    ui::ScriptedDialogs encerrada;
    encerrada.accept();
    digita(j, curta + QStringLiteral("001"));
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET situacao = 'A' WHERE id_tabela_pcp = 2001;"
                             "UPDATE kaldo_pcp.parametro_numero_etiqueta SET imprime_empresa = 1 WHERE codigo_empresa = 1"));
    EXPECT_TRUE(encerrada.anyContains(QStringLiteral("A Ordem de Produção 2001 já foi encerrada.")));
    EXPECT_FALSE(j->okHabilitado());
}

// A layout of the reading's length whose box number lies outside the reading, or that
// has no box number at all: "Código de barra inválido !", nothing looked up.
TEST_F(DetalheJanelaTest, BarcodeTheLayoutCannotCut) {
    tdb->exec(QStringLiteral(
        "INSERT INTO kaldo_pcp.parametro_codigo_barras (id_parametro_codigo_barras, descricao, campo_chave)"
        " VALUES (95, 'CURTA', 14), (96, 'SEM CAIXA', 15);"
        "INSERT INTO kaldo_pcp.item_parametro_codigo_barras (id_item_parametro_codigo_barras, id_parametro_codigo_barras,"
        " coluna_relacionada, posicao, qtd_digitos) VALUES (95, 95, 'NUMERO_CAIXA', 10, 9), (96, 96, 'CODIGO_FABRICA', 1, 3)"));
    auto* j = abre();
    for (const QString leitura : {QStringLiteral("12345678901234"), QStringLiteral("123456789012345")}) {
        ui::ScriptedDialogs dialogs;
        dialogs.accept();
        ASSERT_TRUE(ui::guarded(j, [&] { j->DataPacketLeitorPacket(leitura + QStringLiteral("\r\n")); }));
        ASSERT_EQ(dialogs.count(), 1) << leitura.toStdString();
        EXPECT_TRUE(dialogs.at(0).contains(QStringLiteral("Código de barra inválido !")));
        EXPECT_TRUE(j->Edit1->text().isEmpty());
        EXPECT_FALSE(j->okHabilitado());
    }
}

// The OK sound of a reading: the installation's file when it exists, else the beep.
TEST_F(DetalheJanelaTest, OkSoundFromTheInstallationElseTheBeep) {
    struct Gravador : ui::SoundPlayer {
        QStringList tocados;
        int bipes = 0;
        void play(const QString& f) override { tocados << f; }
        void beep() override { ++bipes; }
    } gravador;
    ui::setSoundPlayer(&gravador);
    const QString arquivo = tmp.filePath(QStringLiteral("ok.wav"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
    f.close();
    const QString numero = caixa(995000030);
    for (const QString som : {arquivo, tmp.filePath(QStringLiteral("falta.wav"))}) {
        qputenv("KALDO_SOUND_OK", som.toLocal8Bit());
        gravador.tocados.clear();
        gravador.bipes = 0;
        auto* j = abre();
        ASSERT_TRUE(ui::guarded(j, [&] { j->DataPacketLeitorPacket(numero + QStringLiteral("\r\n")); }));
        EXPECT_TRUE(j->okHabilitado());
        EXPECT_EQ(gravador.tocados, som == arquivo ? QStringList{arquivo} : QStringList{}) << som.toStdString();
        EXPECT_EQ(gravador.bipes, som == arquivo ? 0 : 1) << som.toStdString();
    }
    qunsetenv("KALDO_SOUND_OK");
    ui::setSoundPlayer(nullptr);
}

// "<F8> Configurar" on a serial reader: the port is closed, its settings shown; what
// the operator chose is kept in PORT.INI under the reader's section and the port opens
// again with it and reads. Cancel keeps the settings as they were; a port that does
// not exist is named and leaves the light red.
TEST_F(DetalheJanelaTest, F8SettingsDialogKeepsTheReaderPortInPortIni) {
    testsupport::Pty pty;
    leitor("S", pty.slavePath());
    const QString numero = caixa(995000040);
    auto* j = abre();
    ASSERT_TRUE(j->B_ConfigScanner->isVisibleTo(j));
    ASSERT_TRUE(j->ComPortLeitor->connected());
    const QString ini = QDir(tmp.path()).filePath(QStringLiteral("QUIVERNA/PORT.INI"));
    auto valor = [&](const char* chave) {
        devices::IniFile f(ini);
        f.load();
        return f.value(QStringLiteral("ComPortLeitor"), QLatin1String(chave));
    };

    bool fechadaDuranteDialogo = false;
    QString portaMostrada;
    ui::ScriptedDialogs dialogs;
    dialogs.accept([&](QDialog* d) {
        auto* c = qobject_cast<correcoes::TF_ConfiguracaoPorta*>(d);
        ASSERT_NE(c, nullptr);
        fechadaDuranteDialogo = !j->ComPortLeitor->connected();
        portaMostrada = c->cmbPorta->currentText();
        c->cmbVelocidade->setCurrentText(QStringLiteral("19200"));
        c->cmbParidade->setCurrentIndex(c->cmbParidade->findText(QStringLiteral("Par")));
        c->cmbBitsDados->setCurrentIndex(c->cmbBitsDados->findText(QStringLiteral("7")));
        c->cmbBitsParada->setCurrentIndex(c->cmbBitsParada->findText(QStringLiteral("2")));
        c->SpeedButton2Click();
    });
    QTest::keyClick(j, Qt::Key_F8);
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(fechadaDuranteDialogo);
    EXPECT_EQ(portaMostrada, pty.slavePath());
    EXPECT_EQ(valor("Port"), pty.slavePath());
    EXPECT_EQ(valor("BaudRate"), QStringLiteral("19200"));
    EXPECT_EQ(valor("Parity"), QStringLiteral("Even"));
    EXPECT_EQ(valor("DataBits"), QStringLiteral("7"));
    EXPECT_EQ(valor("StopBits"), QStringLiteral("2"));
    ASSERT_TRUE(j->ComPortLeitor->connected());
    EXPECT_EQ(j->ComPortLeitor->baudRate(), 19200);
    EXPECT_TRUE(j->StatusLeitor->styleSheet().contains(QStringLiteral("#00c000")));

    // Still reads after being set up again.
    pty.write(numero.toLatin1() + "\r\n");
    QElapsedTimer t;
    t.start();
    while (j->Edit1->text().isEmpty() && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(j->Edit1->text(), numero);

    // A bad speed is refused in the dialog; Cancel then keeps what was set.
    ui::ScriptedDialogs cancela;
    cancela.run([&](QDialog* d) {
        auto* c = qobject_cast<correcoes::TF_ConfiguracaoPorta*>(d);
        c->cmbVelocidade->setCurrentText(QStringLiteral("rápido"));
        c->SpeedButton2Click();
        EXPECT_TRUE(c->isVisible());
        c->SpeedButton1Click();
    });
    cancela.accept();  // the speed's warning
    QTest::keyClick(j, Qt::Key_F8);
    EXPECT_TRUE(cancela.anyContains(QStringLiteral("Velocidade inválida: rápido")));
    EXPECT_EQ(valor("BaudRate"), QStringLiteral("19200"));
    EXPECT_TRUE(j->ComPortLeitor->connected());

    // A port that is not there: named to the operator, the light red.
    ui::ScriptedDialogs outra;
    outra.accept([&](QDialog* d) {
        auto* c = qobject_cast<correcoes::TF_ConfiguracaoPorta*>(d);
        c->cmbPorta->setCurrentText(tmp.filePath(QStringLiteral("ttyNADA")));
        c->SpeedButton2Click();
    });
    outra.accept();
    QTest::keyClick(j, Qt::Key_F8);
    EXPECT_TRUE(outra.anyContains(QStringLiteral("não existe ou está indisponível"))) << outra.count();
    EXPECT_FALSE(j->ComPortLeitor->connected());
    EXPECT_TRUE(j->StatusLeitor->styleSheet().contains(QStringLiteral("#d00000")));
    EXPECT_EQ(valor("Port"), tmp.filePath(QStringLiteral("ttyNADA")));
}

}  // namespace

namespace {

// With a serial reader and typing allowed, the window opens on "Leitor" with the
// keyboard there; an arrow key chooses "Manual" and the label can be typed at once.
TEST_F(DetalheJanelaTest, ReaderFirstThenManualByTheArrowKey) {
    testsupport::Pty pty;
    leitor("S", pty.slavePath());
    const QString numero = caixa(995000050);
    auto* j = abre();
    EXPECT_TRUE(j->AdrockRadioButton1->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), j->AdrockRadioButton1)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    EXPECT_TRUE(j->AdrockRadioButton1->styleSheet().contains(QStringLiteral("red")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCoreApplication::processEvents();
    EXPECT_TRUE(j->AdrockRadioButton2->isChecked());
    EXPECT_FALSE(j->Edit1->isReadOnly());
    EXPECT_EQ(QApplication::focusWidget(), j->Edit1);
    QTest::keyClicks(j->Edit1, numero);
    QTest::keyClick(j->Edit1, Qt::Key_Tab);
    EXPECT_EQ(j->lblDetNumeroSerie->text(), numero);
    EXPECT_EQ(QApplication::focusWidget(), j->edtMotivoEstorno);
}

}  // namespace

namespace {

// The reader's light follows its port: green once opened, red when the reader goes.
TEST_F(DetalheJanelaTest, ReaderLightGoesRedWhenTheReaderIsLost) {
    testsupport::Pty pty;
    leitor("S", pty.slavePath());
    auto* j = abre();
    ASSERT_TRUE(j->StatusLeitor->styleSheet().contains(QStringLiteral("#00c000")));
    pty.closeMaster();
    QElapsedTimer t;
    t.start();
    while (j->ComPortLeitor->connected() && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(j->ComPortLeitor->connected());
    EXPECT_TRUE(j->StatusLeitor->styleSheet().contains(QStringLiteral("#d00000")));
}

}  // namespace
