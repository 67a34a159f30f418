// The station screen at the lines' 1280 x 1024: every caption, button and figure it shows
// is read whole (nothing cut, elided or laid over another), with products whose long
// descriptions, pallet panels and full toolbars fill it most.
#include "produto_fixture.h"

#include "station/BotaoBarra.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QFile>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

class TextosInteiros : public ProdutoFixture {
protected:
    // What is cut on the screen, one line each.
    QStringList cortados() const {
        QStringList out;
        const auto labels = screen->findChildren<QLabel*>();
        for (QLabel* l : labels) {
            if (!l->isVisible() || l->text().isEmpty() || l->textFormat() == Qt::RichText ||
                Qt::mightBeRichText(l->text()))
                continue;
            const QRect r = l->contentsRect();
            const QFontMetrics fm(l->font());
            const bool cabe = l->wordWrap() ? l->heightForWidth(l->width()) <= l->height()
                                            : fm.size(Qt::TextShowMnemonic, l->text()).width() <= r.width() + 1;
            if (!cabe)
                out << QStringLiteral("label %1 \"%2\" %3x%4").arg(l->objectName(), l->text()).arg(r.width()).arg(r.height());
        }
        const auto botoes = screen->findChildren<QAbstractButton*>();
        for (QAbstractButton* b : botoes) {
            if (!b->isVisible() || b->text().isEmpty())
                continue;
            if (b->width() < b->sizeHint().width())
                out << QStringLiteral("button %1 \"%2\" %3 < %4")
                           .arg(b->objectName(), b->text())
                           .arg(b->width())
                           .arg(b->sizeHint().width());
        }
        return out;
    }
};

// Run in a program of its own on an offscreen screen of 1280 x 1024 (the suite's is
// smaller and windows do not grow beyond it).
TEST(TextosInteirosTela, NothingIsCutAt1280x1024) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("tela.json"));
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"windowFrameMargins": false, "screens": [{"name": "linha", "x": 0, "y": 0, "width": 1280, "height": 1024,
                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("KALDO_TELA_1280"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=TextosInteiros.OnTheLinesScreen")});
    ASSERT_TRUE(p.waitForFinished(240000));
    const QString saida = QString::fromUtf8(p.readAll());
    EXPECT_EQ(p.exitCode(), 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("[       OK ] TextosInteiros.OnTheLinesScreen"))) << saida.toStdString();
}

TEST_F(TextosInteiros, OnTheLinesScreen) {
    if (qEnvironmentVariableIsEmpty("KALDO_TELA_1280"))
        GTEST_SKIP() << "runs inside NothingIsCutAt1280x1024";
    struct Caso { int linha; const char* produto; };
    // Pallet panel and every toolbar button (1452, 1453), the lot group (1001), long
    // descriptions of 30 to 35 characters (1452, 1453, 1443, 4441 on the carcass line).
    for (const Caso& c : {Caso{1, "1452"}, Caso{1, "1453"}, Caso{1, "1443"}, Caso{1, "1001"}, Caso{4, "4441"}}) {
        SCOPED_TRACE(std::string(c.produto));
        ui::ScriptedDialogs dialogs;
        auto* s = abre(c.linha);
        // The lines' screen (the station runs maximised on it).
        s->setWindowState(Qt::WindowNoState);
        s->setGeometry(0, 0, 1280, 1024);
        QApplication::processEvents();
        ASSERT_EQ(s->size(), QSize(1280, 1024));
        entra(QString::fromLatin1(c.produto));
        // The layouts of the groups, then of the screen, settle one after the other.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        ASSERT_FALSE(s->Label5->text().isEmpty());
        EXPECT_EQ(cortados(), QStringList()) << s->Label5->text().toStdString();
        // A description that wraps keeps its own lines, above the pieces and the lot
        // description, never under them.
        EXPECT_LT(s->Label5->geometry().bottom(), s->AdrockSpinEdit1->geometry().top());
        EXPECT_LT(s->Label5->geometry().bottom(), s->Label16->geometry().top());
    }
}

TEST(BotaoBarra, CaptionsBreakAfterTheirKeyOrInTheMiddle) {
    struct Caso { const char* texto; const char* linhas; };
    for (const Caso& c : {Caso{"<F1> Pr&odução", "<F1>\nPr&odução"}, Caso{"<Alt+F11>&Est. Última", "<Alt+F11>\n&Est. Última"},
                          Caso{"<Alt+F9>Lote", "<Alt+F9>\nLote"}, Caso{"Saldo &Produção", "Saldo\n&Produção"},
                          Caso{"Carregar GRF", "Carregar\nGRF"}, Caso{"<F9> &Ler Pré-Etiqueta", "<F9> &Ler\nPré-Etiqueta"},
                          Caso{"<F10>2ª &Via", "<F10>\n2ª &Via"}, Caso{"&Sair", "&Sair"}})
        EXPECT_EQ(station::BotaoBarra::emDuasLinhas(QString::fromUtf8(c.texto)), QString::fromUtf8(c.linhas));
}

}  // namespace
