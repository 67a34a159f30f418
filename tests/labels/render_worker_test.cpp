// A weighed box through the label worker with the real rendering and a virtual
// printer: the demo layouts come out of the printer for the box the worker recorded;
// a printer that is off or cuts the connection takes the box back with its motive.
#include "labels/ArquivoEtiqueta.h"
#include "worker_fixture.h"

#include "labels/EtiquetaZPL.h"
#include "support/VirtualPrinter.h"

#include <QDir>
#include <QTemporaryDir>

using namespace labeltest;

namespace {

using Strings = std::vector<QString>;

class RenderWorker : public WorkerTest {
protected:
    void SetUp() override {
        WorkerTest::SetUp();
        qputenv("KALDO_PRINTER_CONNECT_MS", "2000");
        qputenv("KALDO_PRINTER_WRITE_MS", "2000");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        renderizador = std::make_shared<labels::EtiquetaZPL>();
    }
    void TearDown() override {
        qunsetenv("KALDO_PRINTER_CONNECT_MS");
        qunsetenv("KALDO_PRINTER_WRITE_MS");
        qunsetenv("TMPDIR");
    }
    TGeraEtiquetaTesteira::Handle imprime(TEtiqueta e) {
        labels::LabelWorkerParts p = parts();
        p.renderer = renderizador;
        auto w = TGeraEtiquetaTesteira::CriarEtq(std::move(e), false, p);
        w->WaitFor();
        return w;
    }
    // The demo box of Picanha on line 1, to the given printer and layout.
    static TEtiqueta caixa(const QString& porta, double layout) {
        TEtiqueta e = boxRequest();
        e.sequencialProduto = 1001;
        e.idParametroLote = 1;
        e.codigoSif = QStringLiteral("4567");
        e.portaImpressora = porta;
        e.idLayoutImpressao = layout;
        return e;
    }
    // The box number the worker draws for a sequence value (company 1, plant 4567).
    static QString numeroDaCaixa(qint64 sequencia) {
        return QStringLiteral("%1").arg(sequencia, 9, 10, QLatin1Char('0')) + QStringLiteral("4567");
    }
    static int caixas(const QString& numero) {
        return count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%1'").arg(numero));
    }
    static QString motivo(const QString& numero) {
        return scalar(QStringLiteral("SELECT string_agg(motivo, ' / ') FROM kaldo_pcp.lote_entrada_nao_impressa WHERE numero_caixa = '%1'")
                          .arg(numero));
    }

    QTemporaryDir tmp;
    std::shared_ptr<labels::EtiquetaZPL> renderizador;
};

TEST_F(RenderWorker, WeighedBoxComesOutOfThePrinterWithItsNumber) {
    testsupport::VirtualPrinter impressora;
    struct Caso {
        const char* nome;
        double layout;
        qint64 sequencia;
        QByteArray trecho;  // something only this layout prints
    } casos[] = {
        {"template", 1, 5100, "^CI28"},
        {"field layout", 2, 5200, "^CI27"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        nextBoxNumber(c.sequencia);
        const QString numero = numeroDaCaixa(c.sequencia);
        imprime(caixa(impressora.portName(), c.layout));
        const std::optional<QByteArray> etiqueta = impressora.nextJob();
        ASSERT_TRUE(etiqueta.has_value());
        EXPECT_TRUE(etiqueta->contains("^FD" + numero.toLatin1() + "^FS")) << etiqueta->toStdString();
        EXPECT_TRUE(etiqueta->contains("12,345 kg")) << etiqueta->toStdString();
        EXPECT_TRUE(etiqueta->contains(c.trecho));
        EXPECT_EQ(caixas(numero), 1);
        EXPECT_TRUE(screen->messages().empty()) << screen->messages().front().toStdString();
        EXPECT_EQ(screen->count(QStringLiteral("MostraConfirmacao")), 1);
        EXPECT_TRUE(QDir(labels::ArquivoEtiqueta::pasta()).entryList(QDir::Files).isEmpty());
    }

    // The export item prints its Polish label after the box label.
    SetUp();
    nextBoxNumber(5300);
    TEtiqueta e = caixa(impressora.portName(), 1);
    e.idLayoutImpressaoSecundaria = 3;
    e.idItemTabelaPcp = 201101;
    imprime(e);
    const std::optional<QByteArray> primeira = impressora.nextJob();
    const std::optional<QByteArray> segunda = impressora.nextJob();
    ASSERT_TRUE(primeira && segunda);
    EXPECT_TRUE(primeira->contains("^FD0000053004567^FS"));
    EXPECT_TRUE(segunda->contains(QString::fromUtf8("Picanha wołowa chłodzona").toUtf8())) << segunda->toStdString();
    EXPECT_TRUE(segunda->contains("Exportação União Europeia"));
}

TEST_F(RenderWorker, PrinterOffOrCuttingTheConnectionTakesTheBoxBack) {
    // The box, its shelf position and its slaughter-lot link are gone again, the
    // motive is kept with the box number, and the next box prints.
    testsupport::VirtualPrinter boa;
    struct Caso {
        const char* nome;
        QStringList modo;
        double layout;
        qint64 sequencia;
    } casos[] = {
        {"off, template", {QStringLiteral("--refuse")}, 1, 6100},
        {"off, field layout", {QStringLiteral("--refuse")}, 2, 6200},
        {"reset mid-label, template", {QStringLiteral("--reset-after"), QStringLiteral("100")}, 1, 6300},
        {"reset mid-label, field layout", {QStringLiteral("--reset-after"), QStringLiteral("100")}, 2, 6400},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        testsupport::VirtualPrinter desligada(c.modo);
        nextBoxNumber(c.sequencia);
        const QString numero = numeroDaCaixa(c.sequencia);
        TEtiqueta e = caixa(desligada.portName(), c.layout);
        e.atualizaPrateleira = true;
        e.tipoPrateleira = QStringLiteral("A");
        e.atualizaLoteAbate = 1;
        e.listaLoteAbate = std::vector<labels::TLoteAbate>{{12, 5}};
        // Follow-up rows of the box while the operator reads why it was not printed.
        const QString seguidores = QStringLiteral(
            "SELECT (SELECT count(*) FROM kaldo_pcp.item_prateleira p JOIN kaldo_pcp.lote_entrada l USING (id_lote_entrada)"
            "         WHERE l.numero_caixa = '%1') || '/' ||"
            "       (SELECT count(*) FROM kaldo_pcp.lote_entrada_lote_abate a JOIN kaldo_pcp.lote_entrada l USING (id_lote_entrada)"
            "         WHERE l.numero_caixa = '%1')").arg(numero);
        QString naMensagem;
        screen->onMessage = [&](const QString&) { naMensagem = scalar(seguidores); };
        auto w = imprime(std::move(e));
        EXPECT_TRUE(w->processoTerminado());
        // Undone before the operator reads why: nothing of it counts while the message is open.
        EXPECT_EQ(naMensagem, QStringLiteral("0/0"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada_nao_impressa WHERE numero_caixa = '%1'")
                             .arg(numero)),
                  QStringLiteral("1"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.item_prateleira p JOIN kaldo_pcp.lote_entrada_nao_impressa n"
                                        " USING (id_lote_entrada) WHERE n.numero_caixa = '%1'").arg(numero)),
                  QStringLiteral("0"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada_lote_abate a JOIN kaldo_pcp.lote_entrada_nao_impressa n"
                                        " USING (id_lote_entrada) WHERE n.numero_caixa = '%1'").arg(numero)),
                  QStringLiteral("0"));
        EXPECT_EQ(caixas(numero), 0);
        EXPECT_EQ(motivo(numero), QStringLiteral("04-Falha na impressão"));
        ASSERT_EQ(screen->messages().size(), 1u);
        // The printer output's own message: opening, or sending when the connection was cut.
        EXPECT_TRUE(screen->messages().front().startsWith(QStringLiteral("20|1|Problemas ao ")))
            << screen->messages().front().toStdString();
        EXPECT_EQ(screen->count(QStringLiteral("MostraConfirmacao")), 0);

        // The print lock is free again: the next box prints.
        SetUp();
        imprime(caixa(boa.portName(), c.layout));
        EXPECT_TRUE(boa.nextJob().has_value());
    }
}

TEST_F(RenderWorker, RenderingErrorsTakeTheBoxBackOnce) {
    // The inactive demo field layout: two messages, one undo.
    nextBoxNumber(7100);
    testsupport::VirtualPrinter impressora;
    imprime(caixa(impressora.portName(), 4));
    const QString numero = QStringLiteral("0000071004567");
    EXPECT_EQ(caixas(numero), 0);
    const QString erro = QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r4 - Etiqueta caixa antiga (inativa)!\r\rOperation aborted");
    EXPECT_EQ(motivo(numero), QStringLiteral("03-") + erro);
    EXPECT_EQ(screen->messages(), (Strings{QStringLiteral("20|1|O Layout Informado(4) encontra-se inativo! Por favor, verifique!"),
                                          QStringLiteral("9|1|") + erro}));
    EXPECT_EQ(impressora.jobCount(), 0);

    // A layout that does not exist: the box goes back and the run ends.
    SetUp();
    nextBoxNumber(7200);
    TEtiqueta e = caixa(impressora.portName(), 98765);
    e.qtdEtiquetas = 3;
    imprime(e);
    const QString msg = QStringLiteral("Verifique a existência do Layout Informado(98765)!");
    EXPECT_EQ(motivo(QStringLiteral("0000072004567")), QStringLiteral("03-") + msg);
    EXPECT_EQ(screen->messages(), Strings{QStringLiteral("20|1|") + msg});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada_nao_impressa WHERE numero_caixa LIKE '00000720_4567'")), 1)
        << "no further label of the request";
}

TEST_F(RenderWorker, SecondCopyThatFailsKeepsItsBox) {
    testsupport::VirtualPrinter boa;
    testsupport::VirtualPrinter desligada({QStringLiteral("--refuse")});
    nextBoxNumber(8100);
    imprime(caixa(boa.portName(), 1));
    const QString numero = QStringLiteral("0000081004567");
    const QString id = scalar(QStringLiteral("SELECT id_lote_entrada FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%1'").arg(numero));
    ASSERT_FALSE(id.isEmpty());

    SetUp();
    TEtiqueta e;
    e.imprimeTesteira = true;
    e.seta2ViaImpressa = true;
    e.qtdEtiquetas = 1;
    e.numeroCaixa = numero;
    e.idLoteEntrada = id.toDouble();
    e.idMotivoSegundaVia = 3;
    e.nomeTerminal = QStringLiteral("ESTACAO-SERIAL");
    e.idLinhaProducao = 1;
    e.idLayoutImpressao = 1;
    e.portaImpressora = desligada.portName();
    imprime(e);
    EXPECT_EQ(caixas(numero), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT segunda_via FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%1'").arg(numero)),
              QStringLiteral("0"));
    EXPECT_EQ(screen->messages().size(), 1u);
}

}  // namespace
