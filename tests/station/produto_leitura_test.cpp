// Codes reaching the product field: keystrokes with internal labels, barcode mode
// with its keyboard-wedge timer and GTIN-13 lookup, the serial reader on a
// pseudo-terminal, and the order label of an earlier process.
#include "produto_fixture.h"

#include "db/Query.h"
#include "devices/DataPacket.h"
#include "devices/SerialPort.h"
#include "station/AcessoTela.h"
#include "station/ScaleConnections.h"
#include "corrections/TF_ImpressaoEtiquetaConferencia.h"
#include "support/Pty.h"

#include <QComboBox>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class ProdutoLeituraTest : public ProdutoFixture {
protected:
    void digita(const QString& texto, bool enter = true) {
        QTest::keyClicks(screen->Edit2, texto);
        if (enter)
            QTest::keyClick(screen->Edit2, Qt::Key_Return);
    }
};

// Order item 200303 (order 2003, line 3), Língua 4101, four digits not used.
const QString kInternaLingua = QStringLiteral("0000200303000041010001");
const QString kInternaFigado = QStringLiteral("0000200303000030010002");

TEST_F(ProdutoLeituraTest, InternalLabelEntersItsProductAndRefusesAnother) {
    ui::ScriptedDialogs dialogs;
    double item = 0;
    QString codigoNaJanela;
    // The read-labels window gets the code that was scanned; the operator reads a
    // second piece and confirms.
    dialogs.run([&](QDialog* d) {
        auto* janela = qobject_cast<TF_ImpressaoEtiquetaConferencia*>(d);
        ASSERT_TRUE(janela);
        item = janela->vIdItemTabelaPCP;
        // The scanned code was read into the list before the window showed.
        if (janela->qEtq.recordCount() == 1)
            codigoNaJanela = janela->qEtq.fieldByName(QStringLiteral("CODBAR_ETIQUETA")).asString();
        EXPECT_TRUE(janela->edtCodBarManual->text().isEmpty());
        janela->edtCodBarManual->setText(QStringLiteral("0000200303000041010003"));
        janela->edtCodBarManualExit();
        janela->SpeedButton2->click();
    });
    auto* s = abre(3);
    digita(kInternaLingua);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(s->Edit2->text(), QStringLiteral("4101"));
    EXPECT_EQ(s->Label5->text(), QStringLiteral("Língua Bovina Congelada"));
    EXPECT_EQ(item, 200303);
    EXPECT_EQ(codigoNaJanela, kInternaLingua);
    EXPECT_EQ(s->AdrockSpinEdit1->value(), 2);
    EXPECT_TRUE(s->AdrockSpinEdit1->isReadOnly());
    ASSERT_EQ(s->produtoEmProducao.etiquetaInterna.size(), 2);
    EXPECT_EQ(s->produtoEmProducao.etiquetaInterna.at(1).CODIGO_BARRA, QStringLiteral("0000200303000041010003"));
    EXPECT_TRUE(s->produtoEmProducao.codigoProtudoEtiquetaInterna.isEmpty());

    // A label of Fígado while the box holds Língua: refused, Língua stays.
    QList<int> tamanhos;
    dialogs.run(aceita(tamanhos));
    digita(kInternaFigado);
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_TRUE(dialogs.last().contains(
        QStringLiteral("Etiqueta pertence ao produto (3001), diferente do produto da produção!")));
    EXPECT_EQ(tamanhos, QList<int>{20});
    EXPECT_EQ(s->Edit2->text(), QStringLiteral("4101"));
    EXPECT_EQ(s->Label5->text(), QStringLiteral("Língua Bovina Congelada"));
    EXPECT_EQ(s->produtoEmProducao.etiquetaInterna.size(), 2);

    // F3 opens the window again with the labels read; cancelling empties the box's list.
    int lidas = -1;
    dialogs.run([&](QDialog* d) {
        lidas = qobject_cast<TF_ImpressaoEtiquetaConferencia*>(d)->qEtq.recordCount();
        d->reject();
    });
    QTest::keyClick(s->Edit2, Qt::Key_F3);
    EXPECT_EQ(lidas, 2);
    EXPECT_TRUE(s->produtoEmProducao.etiquetaInterna.isEmpty());
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(ProdutoLeituraTest, ChangingProductAsksBeforeDroppingLabelsRead) {
    ui::ScriptedDialogs dialogs;
    dialogs.run([&](QDialog* d) {
        auto* janela = qobject_cast<TF_ImpressaoEtiquetaConferencia*>(d);
        janela->qEtq.append();
        janela->qEtq.fieldByName(QStringLiteral("CODBAR_ETIQUETA")).setAsString(kInternaLingua);
        janela->qEtq.fieldByName(QStringLiteral("CODIGO_PRODUTO")).setAsFloat(4101);
        janela->qEtq.post();
        janela->SpeedButton2->click();
    });
    auto* s = abre(3);
    entra(QStringLiteral("4101"));
    ASSERT_EQ(s->produtoEmProducao.etiquetaInterna.size(), 1);
    // No: the product and its labels stay.
    dialogs.answer(QMessageBox::No);
    entra(QStringLiteral("3001"));
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?")));
    EXPECT_EQ(s->Edit2->text(), QStringLiteral("4101"));
    EXPECT_EQ(s->produtoEmProducao.etiquetaInterna.size(), 1);
    // Yes: the labels go, the other product comes.
    dialogs.answer(QMessageBox::Yes);
    entra(QStringLiteral("3001"));
    EXPECT_EQ(dialogs.count(), 3);
    EXPECT_TRUE(s->produtoEmProducao.etiquetaInterna.isEmpty());
    EXPECT_TRUE(s->produtoEmProducao.etiquetasLidas().isEmpty());
    EXPECT_EQ(s->Label5->text(), QStringLiteral("Fígado Bovino Congelado"));
}

TEST_F(ProdutoLeituraTest, BarcodeModeTakesDigitsAndErasesSlowTyping) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(6);  // Industrializados identifies products by barcode
    ASSERT_TRUE(AcessoTela(s).IdentificaProdutoPorBarra());

    // Letters never appear; digits typed without Enter in time are thrown away.
    digita(QStringLiteral("a7b8"), false);
    EXPECT_EQ(s->Edit2->text(), QStringLiteral("78"));
    EXPECT_EQ(s->produtoEmProducao.codigoEAN13Lido, QStringLiteral("78"));
    ASSERT_TRUE(s->TimerLeitorUSB->isActive());
    s->TimerLeitorUSBTimer();
    EXPECT_TRUE(s->Edit2->text().isEmpty());
    EXPECT_TRUE(s->produtoEmProducao.codigoEAN13Lido.isEmpty());
    EXPECT_TRUE(s->produtoEmProducao.codigoProtudoEtiquetaInterna.isEmpty());
    EXPECT_FALSE(s->TimerLeitorUSB->isActive());

    // A scan ending with Enter loads its product, which the timer then leaves alone.
    digita(QStringLiteral("7891000060018"));
    EXPECT_EQ(s->Edit2->text(), QStringLiteral("6001"));
    EXPECT_EQ(s->Label5->text(), QStringLiteral("Hambúrguer Bovino 56 g"));
    EXPECT_EQ(s->produtoEmProducao.codigoEAN13LidoOld, QStringLiteral("7891000060018"));
    EXPECT_FALSE(s->TimerLeitorUSB->isActive());
    EXPECT_EQ(dialogs.count(), 0);

    // Not GTIN-13 rows: the DUN-14 of Picanha, and a GTIN of another company.
    tdb->exec(QStringLiteral("INSERT INTO kaldo_ven.produto_ean (sequencial_produto, codigo_ean, codigo_empresa, padrao) "
                             "VALUES (6002, '7891000069998', 2, '13')"));
    for (const char* codigo : {"17891000010010", "7891000069998"}) {
        QList<int> tamanhos;
        dialogs.clear();
        dialogs.run(aceita(tamanhos));
        digita(QLatin1String(codigo));
        ASSERT_EQ(dialogs.count(), 1) << codigo;
        EXPECT_TRUE(dialogs.last().contains(
            QStringLiteral("Produto não localizado. Verifique o código GTIN-13 informado.")));
        EXPECT_EQ(tamanhos, QList<int>{15});
        EXPECT_TRUE(s->Edit2->text().isEmpty());
        EXPECT_TRUE(s->Label5->text().isEmpty());
        EXPECT_TRUE(s->produtoEmProducao.codigoEAN13LidoOld.isEmpty());
    }
    tdb->exec(QStringLiteral("DELETE FROM kaldo_ven.produto_ean WHERE codigo_ean = '7891000069998'"));
}

TEST_F(ProdutoLeituraTest, SerialReaderEntersProducts) {
    testsupport::Pty pty;
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_balanca SET tipo_leitor = 'S', porta_leitor = '%1', "
                             "string_inicio_leitor = NULL, string_fim_leitor = chr(13) WHERE id_parametro_balanca = 101")
                  .arg(pty.slavePath()));
    struct Restaura {
        ~Restaura() {
            tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_balanca SET tipo_leitor = 'U', porta_leitor = NULL, "
                                     "string_fim_leitor = NULL WHERE id_parametro_balanca = 101"));
        }
    } restaura;
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    ASSERT_TRUE(s->devices()->leitorAberto());
    pty.write("  1002\r");
    QTRY_COMPARE(s->Edit2->text(), QStringLiteral("1002"));
    EXPECT_EQ(s->Label5->text(), QStringLiteral("Contrafilé Bovino Resfriado"));
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_FALSE(s->devices()->ComPortLeitor->discardNull());

    // In barcode mode the reader's code is a GTIN-13 and the field is read-only.
    screen.reset();
    s = abre(6);
    EXPECT_TRUE(s->Edit2->isReadOnly());
    pty.write("7891000060018\r");
    QTRY_COMPARE(s->Edit2->text(), QStringLiteral("6001"));
    EXPECT_EQ(s->produtoEmProducao.codigoEAN13LidoOld, QStringLiteral("7891000060018"));
    EXPECT_EQ(s->Label5->text(), QStringLiteral("Hambúrguer Bovino 56 g"));
}

TEST_F(ProdutoLeituraTest, ReaderPacketsOfAnyBytesNeverBreakTheStation) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    QRandomGenerator gerador(12);
    const QStringList formas{QStringLiteral("F"), QStringLiteral("OP"), QStringLiteral("="), QStringLiteral("0000200303"),
                             QString()};
    for (int i = 0; i < 150; ++i) {
        QString pacote = formas.at(i % formas.size());
        const int tamanhoPacote = i % 10 == 0 ? 4000 : int(gerador.bounded(40));
        for (int k = 0; k < tamanhoPacote; ++k)
            pacote += QChar(char16_t(i % 3 == 0 ? gerador.bounded(0x20, 0x7f) : gerador.bounded(0, 0x100)));
        if (!s->Edit2->isEnabled()) {
            ASSERT_TRUE(ui::guarded(s, [&] { s->B_ProducaoClick(); }));
        }
        ui::guarded(s, [&] { s->DataPacketLeitorPacket(pacote); });
        s->devices()->DataPacketLeitor->feed(pacote);
    }
    // Still a working station.
    if (!s->Edit2->isEnabled()) {
        ASSERT_TRUE(ui::guarded(s, [&] { s->B_ProducaoClick(); }));
    }
    dialogs.clear();
    ui::guarded(s, [&] { s->DataPacketLeitorPacket(QStringLiteral("1001\r\n")); });
    EXPECT_EQ(s->Label5->text(), QStringLiteral("Picanha Bovina Resfriada"));
}

TEST_F(ProdutoLeituraTest, OrderLabels) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(5, 5);  // Embutidos em Etapas, stuffing
    ASSERT_FALSE(s->pnlEtiqueta->isHidden());
    auto le = [&](const QString& texto) {
        s->edtEtiqueta->setText(texto);
        return ui::guarded(s, [&] { s->edtEtiquetaExit(); });
    };

    // The mixing's label of the massa: stuffing and cooking are grouped, so the
    // station makes the product whose sheet uses the massa.
    ASSERT_TRUE(le(QStringLiteral("OP0000020055001")));
    EXPECT_EQ(s->Edit2->text(), QStringLiteral("5002"));
    EXPECT_EQ(s->Label5->text(), QStringLiteral("Linguiça Toscana 5 kg"));
    EXPECT_EQ(s->ordemAtual(), 2005);
    EXPECT_TRUE(s->edtEtiqueta->text().isEmpty());
    EXPECT_EQ(dialogs.count(), 0);

    // An order number: the first open item of the order at this process.
    entra(QStringLiteral("5003"));
    ASSERT_TRUE(le(QStringLiteral("2005")));
    EXPECT_EQ(s->Edit2->text(), QStringLiteral("5002"));
    EXPECT_EQ(s->ordemAtual(), 2005);

    // Without grouped processes the massa itself is made here.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.linha_producao_processo SET agrupar = NULL WHERE id_linha_producao_processo = 6"));
    const bool lido = le(QStringLiteral("OP0000020055001"));
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.linha_producao_processo SET agrupar = 'EMB' WHERE id_linha_producao_processo = 6"));
    ASSERT_TRUE(lido);
    EXPECT_EQ(s->Edit2->text(), QStringLiteral("5001"));
    EXPECT_EQ(s->ordemAtual(), 2005);
    EXPECT_EQ(dialogs.count(), 0);

    // No product after the order, an order id that is no number, an unknown order.
    for (const char* texto : {"OP000002005", "20X5", "999999", "OP0000020055003"}) {
        SCOPED_TRACE(texto);
        QList<int> tamanhos;
        dialogs.clear();
        dialogs.run(aceita(tamanhos));
        if (!s->Edit2->isEnabled()) {
            ASSERT_TRUE(ui::guarded(s, [&] { s->B_ProducaoClick(); }));
        }
        le(QLatin1String(texto));
        ASSERT_EQ(dialogs.count(), 1);
        EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Ordem de Produção não Localizada para a Etiqueta Lida!")));
        EXPECT_EQ(tamanhos, QList<int>{15});
        EXPECT_TRUE(s->edtEtiqueta->text().isEmpty());
        EXPECT_TRUE(s->ctx.AbortaProcesso);
        EXPECT_FALSE(s->Edit2->isEnabled());
    }
}

}  // namespace
