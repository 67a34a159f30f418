// The read-labels window on the demo plant: order item 200303 of Língua (4101) on
// line 3, whose boxes need the internal label of every piece. The window opens when
// the product is entered; the operator reads codes into it by hand, by a
// keyboard-wedge reader (typed keys) and as QR codes.
#include "produto_fixture.h"

#include "corrections/TF_ImpressaoEtiquetaConferencia.h"
#include "db/Query.h"

#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class EtiquetasLidasTest : public ProdutoFixture {
protected:
    // Queues the window: `naJanela` runs inside it, then confirms (F5) unless it
    // closed the window itself. Messages the window shows are queued after it.
    void janela(const std::function<void(TF_ImpressaoEtiquetaConferencia*)>& naJanela) {
        dialogs.run([this, naJanela](QDialog* d) {
            auto* j = qobject_cast<TF_ImpressaoEtiquetaConferencia*>(d);
            ASSERT_TRUE(j);
            naJanela(j);
            if (j->isVisible())
                QTest::keyClick(j, Qt::Key_F5);
        });
    }
    // Língua entered on line 3 opens the window.
    void entraLingua() {
        abre(3);
        entra(QStringLiteral("4101"));
    }
    static void le(TF_ImpressaoEtiquetaConferencia* j, const QString& codigo) {
        // As leaving the field does: through the guard that routes errors to the dialog.
        j->edtCodBarManual->setText(codigo);
        ui::guarded(j, [j] { j->edtCodBarManualExit(); });
    }
    ui::ScriptedDialogs dialogs;
    QList<int> tamanhos;
};

TEST_F(EtiquetasLidasTest, EachRefusalInItsOrderKeepsWhatWasRead) {
    struct Caso {
        QString codigo;
        QString mensagem;  // empty: accepted
        int lidas;
    };
    const QList<Caso> casos = {
        {QStringLiteral("000020030300004101001"), QStringLiteral("Código de Barras Inválido, deverá possuir 22 posições!"), 0},
        {QStringLiteral("0000200303000041010001"), {}, 1},
        {QStringLiteral("0000200303000041010001"), QStringLiteral("Etiqueta já Lida!"), 1},
        {QStringLiteral("0000200303000041020001"),
         QStringLiteral("Etiqueta pertence ao produto (00004102), diferente do produto da produção!"), 1},
        {QStringLiteral("0000200304000041010002"),
         QStringLiteral("Etiqueta Lida não pertence a ordem de Produção Selecionada !"), 1},
        {QStringLiteral("0000200303000041010050"), QStringLiteral("Etiqueta Interna não encontrada!"), 1},
        {QStringLiteral("0000200303000041010099"),
         QStringLiteral("Etiqueta interna já foi lida já na montagem da caixa ( 000900420001)!"), 1},
        {QStringLiteral("  0000200303000041010002 "), {}, 2},
    };
    QStringList lidasVistas, campos;
    janela([&](TF_ImpressaoEtiquetaConferencia* j) {
        EXPECT_EQ(j->vIdItemTabelaPCP, 200303);
        for (const Caso& c : casos) {
            le(j, c.codigo);
            lidasVistas << j->lblLidas->text();
            campos << j->edtCodBarManual->text();
        }
        le(j, QStringLiteral("00002003030000410100AB"));
        campos << j->edtCodBarManual->text();
        EXPECT_EQ(j->lblLidas->text(), QStringLiteral("002"));
    });
    for (const Caso& c : casos)
        if (!c.mensagem.isEmpty())
            dialogs.run(aceita(tamanhos));
    // A code with letters where numbers belong reaches the error dialog.
    dialogs.run([](QDialog* d) { d->accept(); });
    entraLingua();
    ASSERT_EQ(lidasVistas.size(), casos.size());
    int m = 1;
    for (int i = 0; i < casos.size(); ++i) {
        EXPECT_EQ(lidasVistas.at(i), QStringLiteral("%1").arg(casos.at(i).lidas, 3, 10, QLatin1Char('0')))
            << casos.at(i).codigo.toStdString();
        if (!casos.at(i).mensagem.isEmpty()) {
            ASSERT_GT(dialogs.count(), m);
            EXPECT_TRUE(dialogs.at(m).contains(casos.at(i).mensagem)) << casos.at(i).mensagem.toStdString();
            ++m;
        }
    }
    ASSERT_EQ(dialogs.count(), m + 1);
    EXPECT_TRUE(dialogs.at(m).contains(QStringLiteral("'00AB' não é um valor inteiro válido")));
    EXPECT_EQ(tamanhos, QList<int>(m - 1, 20));
    for (const QString& c : campos)
        EXPECT_TRUE(c.isEmpty());
    // Confirmed: the box has two pieces, the labels read, read-only count.
    ASSERT_EQ(screen->produtoEmProducao.etiquetaInterna.size(), 2);
    EXPECT_EQ(screen->produtoEmProducao.etiquetaInterna.at(0).ID, 5001);
    EXPECT_EQ(screen->produtoEmProducao.etiquetaInterna.at(1).CODIGO_BARRA, QStringLiteral("0000200303000041010002"));
    EXPECT_EQ(screen->AdrockSpinEdit1->value(), 2);
    EXPECT_TRUE(screen->AdrockSpinEdit1->isReadOnly());
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(EtiquetasLidasTest, FirstLabelMayBeAnyProductOfTheItemLaterOnesFollowIt) {
    janela([&](TF_ImpressaoEtiquetaConferencia* j) {
        le(j, QStringLiteral("0000200303000041020003"));  // Rabo into the empty list
        le(j, QStringLiteral("0000200303000041020004"));  // Rabo after it
        le(j, QStringLiteral("0000200303000041010003"));  // Língua refused
        EXPECT_EQ(j->lblLidas->text(), QStringLiteral("002"));
    });
    dialogs.run(aceita(tamanhos));
    entraLingua();
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_TRUE(dialogs.at(1).contains(
        QStringLiteral("Etiqueta pertence ao produto (00004101), diferente do produto da produção!")));
    EXPECT_EQ(tamanhos, QList<int>{20});
    EXPECT_EQ(screen->AdrockSpinEdit1->value(), 2);
}

TEST_F(EtiquetasLidasTest, TypedKeysQrCodesAndTheWedgeDeadline) {
    QString aposTimer, qr;
    janela([&](TF_ImpressaoEtiquetaConferencia* j) {
        ASSERT_FALSE(j->edtCodBarManual->isReadOnly());  // this terminal's reader is a keyboard wedge
        j->edtCodBarManual->setFocus();
        // A wedge slower than its second: the partial text is lost.
        QTest::keyClicks(j->edtCodBarManual, QStringLiteral("00002003030000"));
        EXPECT_TRUE(j->TimerLeitorUSB->isActive());
        j->TimerLeitorUSBTimer();  // its second is up
        aposTimer = j->edtCodBarManual->text();
        EXPECT_EQ(j->lblLidas->text(), QStringLiteral("000"));
        // A QR code: "=", the 22 digits, "&" and whatever else it carries.
        QTest::keyClicks(j->edtCodBarManual, QStringLiteral("=0000200303000041010007&LOTE=12"));
        qr = j->edtCodBarManual->text();
        QTest::keyClick(j->edtCodBarManual, Qt::Key_Return);
        EXPECT_EQ(j->lblLidas->text(), QStringLiteral("001"));
        // Typed within the second and Enter.
        j->edtCodBarManual->setFocus();
        QTest::keyClicks(j->edtCodBarManual, QStringLiteral("0000200303000041010008"));
        QTest::keyClick(j->edtCodBarManual, Qt::Key_Return);
        EXPECT_EQ(j->lblLidas->text(), QStringLiteral("002"));
    });
    entraLingua();
    EXPECT_TRUE(aposTimer.isEmpty());
    EXPECT_EQ(qr, QStringLiteral("0000200303000041010007"));
    ASSERT_EQ(screen->produtoEmProducao.etiquetaInterna.size(), 2);
    EXPECT_EQ(screen->produtoEmProducao.etiquetaInterna.at(0).CODIGO_BARRA, QStringLiteral("0000200303000041010007"));
    EXPECT_EQ(dialogs.count(), 1);
}

TEST_F(EtiquetasLidasTest, EscClosesAtOnceTheCancelButtonAsksAndZeroesThePieces) {
    // Esc: no question, the pieces as they were.
    janela([&](TF_ImpressaoEtiquetaConferencia* j) {
        le(j, QStringLiteral("0000200303000041010010"));
        screen->AdrockSpinEdit1->setValue(5);
        QTest::keyClick(j, Qt::Key_Escape);
    });
    entraLingua();
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(screen->AdrockSpinEdit1->value(), 5);
    EXPECT_TRUE(screen->produtoEmProducao.etiquetaInterna.isEmpty());

    // The button with labels read: No keeps the window, Yes zeroes the pieces.
    dialogs.clear();
    bool abertaAposNao = false;
    dialogs.run([&](QDialog* d) {
        auto* j = qobject_cast<TF_ImpressaoEtiquetaConferencia*>(d);
        le(j, QStringLiteral("0000200303000041010011"));
        screen->AdrockSpinEdit1->setValue(5);
        j->SpeedButton1->click();
        abertaAposNao = j->isVisible();
        j->SpeedButton1->click();
    });
    dialogs.answer(QMessageBox::No);
    dialogs.answer(QMessageBox::Yes);
    QTest::keyClick(screen->Edit2, Qt::Key_F3);
    ASSERT_EQ(dialogs.count(), 3);
    EXPECT_TRUE(abertaAposNao);
    EXPECT_TRUE(dialogs.at(1).contains(QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?")));
    EXPECT_EQ(screen->AdrockSpinEdit1->value(), 0);
    EXPECT_TRUE(screen->produtoEmProducao.etiquetaInterna.isEmpty());

    // Without labels the button closes at once.
    dialogs.clear();
    dialogs.run([&](QDialog* d) { qobject_cast<TF_ImpressaoEtiquetaConferencia*>(d)->SpeedButton1->click(); });
    QTest::keyClick(screen->Edit2, Qt::Key_F3);
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

}  // namespace
