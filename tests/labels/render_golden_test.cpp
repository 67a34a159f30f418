// The demo layouts for a fixed box: the bytes the printer receives are the golden
// files, and each golden label, drawn by the virtual printer, carries the box number
// in a barcode that reads back from the picture.
//
// KALDO_UPDATE_GOLDEN=1 writes the files anew (check each by eye and picture).
#include "render_fixture.h"

#include "labels/PrinterOutput.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

using namespace rendertest;

namespace {

struct CasoOuro {
    const char* arquivo;  // under tests/labels/golden
    double layout;
    bool secundario;
    QString resolucao;
    // Dots per millimetre, to match resolucao: 203 / 25.4 is about 8, 300 gives 12 and 600 gives
    // 24. A value that does not match draws the label at the wrong size.
    int dpmm;             // of the picture
    QString numeroCaixa;
    QString produto;      // code; sequential = code
};

// Both tests run through this table. The first three rows print one box and layout at three
// resolutions; the last goes through the secondary layout. A new row needs its golden file, and
// its box number among those SetUp records.
const CasoOuro kCasos[] = {
    {"etiqueta_caixa_203dpi.zpl", 1, false, QStringLiteral("1"), 8, QStringLiteral("000000777001"), QStringLiteral("1001")},
    {"etiqueta_caixa_300dpi.zpl", 1, false, QStringLiteral("2"), 12, QStringLiteral("000000777001"), QStringLiteral("1001")},
    {"etiqueta_caixa_600dpi.zpl", 1, false, QStringLiteral("3"), 24, QStringLiteral("000000777001"), QStringLiteral("1001")},
    {"etiqueta_caixa_campos.zpl", 2, false, QStringLiteral("1"), 8, QStringLiteral("000000778001"), QStringLiteral("1002")},
    {"etiqueta_exportacao.zpl", 3, true, QStringLiteral("1"), 8, QStringLiteral("000000777001"), QStringLiteral("1001")},
};

// Without KALDO_SOURCE_DIR the sources are taken to be two levels above the executable:
// /src/build/tests gives /src. The result ends in a slash because callers append the file name to
// it directly.
QString pastaOuro() {
    QString fonte = qEnvironmentVariable("KALDO_SOURCE_DIR");
    if (fonte.isEmpty())
        fonte = QCoreApplication::applicationDirPath() + QStringLiteral("/../..");
    return fonte + QStringLiteral("/tests/labels/golden/");
}

class RenderGolden : public RenderSuite {
protected:
    // The boxes are recorded once for the suite, since its database outlives a test and a second
    // run would insert the same numbers again under new ids.
    void SetUp() override {
        RenderSuite::SetUp();
        if (!registradas) {
            for (const QString& caixa : {QStringLiteral("000000777001"), QStringLiteral("000000778001")}) {
                labels::TEtiqueta e = pedido(caixa);
                if (caixa.endsWith(QLatin1String("778001"))) {
                    e.codigoProduto = QStringLiteral("1002");
                    e.sequencialProduto = 1002;
                    e.pesoLiquido = 24.5;
                }
                registraCaixa(e);
            }
            registradas = true;
        }
    }
    static inline bool registradas = false;
};

TEST_F(RenderGolden, DemoLayoutsGiveTheGoldenBytes) {
    // In this mode the rendering is still checked, but the bytes overwrite the file instead of
    // being compared.
    const bool atualiza = qEnvironmentVariableIntValue("KALDO_UPDATE_GOLDEN") == 1;
    for (const CasoOuro& c : kCasos) {
        SCOPED_TRACE(c.arquivo);
        resolucao(c.resolucao);
        job.mensagens.clear();
        // A new request for each row, so the secondary layout id or product of one row does not
        // reach the next. pedido sets no port, hence the line after.
        job.e = pedido(c.numeroCaixa);
        job.e.portaImpressora = impressora->portName();
        job.e.codigoProduto = c.produto;
        job.e.sequencialProduto = c.produto.toDouble();
        if (c.secundario) {
            job.e.idLayoutImpressaoSecundaria = c.layout;
        } else {
            job.e.idLayoutImpressao = c.layout;
        }
        impressora->discardOutput();
        EXPECT_TRUE(renderizador.ImprimirLayout(job, c.secundario));
        EXPECT_TRUE(job.mensagens.isEmpty()) << str(job.mensagens.value(0).texto);
        const std::optional<QByteArray> recebido = proximaEtiqueta();
        ASSERT_TRUE(recebido.has_value());
        QFile ouro(pastaOuro() + QLatin1String(c.arquivo));
        if (atualiza) {
            ASSERT_TRUE(ouro.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ouro.write(*recebido);
            continue;
        }
        // Opened without text mode, so the line ends take part in the comparison byte for byte.
        ASSERT_TRUE(ouro.open(QIODevice::ReadOnly)) << str(ouro.fileName());
        EXPECT_EQ(str(recebido), str(ouro.readAll()));
    }
}

// zbarimg's reading of the barcodes in a picture (one line each).
QStringList codigosDe(const QString& png) {
    // With --raw zbarimg prints the data without the barcode type in front. A picture with no
    // barcode gives an empty list, and a program that cannot start gives the same text as one that
    // runs too long.
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png});
    if (!p.waitForFinished(60000))
        return {QStringLiteral("<zbarimg did not finish>")};
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST_F(RenderGolden, GoldenLabelsCarryTheBoxNumberInTheirBarcode) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        << "zbarimg (Debian zbar-tools) is missing: run scripts/install-deps.sh";
    for (const CasoOuro& c : kCasos) {
        SCOPED_TRACE(c.arquivo);
        QFile ouro(pastaOuro() + QLatin1String(c.arquivo));
        ASSERT_TRUE(ouro.open(QIODevice::ReadOnly)) << str(ouro.fileName());
        const QByteArray zpl = ouro.readAll();

        // Each case gets its own printer, as the scale is set when it starts. The file's bytes go
        // to it directly, without a new rendering, so this judges the stored label.
        testsupport::VirtualPrinter desenho({QStringLiteral("--preview"), QStringLiteral("--dpmm"), QString::number(c.dpmm)});
        auto saida = labels::portOutput(desenho.portName(), labels::PrinterTimeouts{});
        ASSERT_TRUE(saida->open());
        ASSERT_TRUE(saida->write(zpl));
        ASSERT_TRUE(saida->finish());
        ASSERT_TRUE(saida->close());
        const QString linha = desenho.waitLine(QStringLiteral("picture "), 60000);
        ASSERT_FALSE(linha.isEmpty()) << "no picture of the label";
        const QString png = linha.mid(int(qstrlen("picture ")));
        // Compared as a whole list: a missing barcode or a second one fails as well as a wrong
        // number.
        EXPECT_EQ(codigosDe(png), QStringList{c.numeroCaixa});
        // QFile::copy does not overwrite, so a picture already in that folder stays as it was.
        if (qEnvironmentVariableIsSet("KALDO_GOLDEN_PICTURES"))
            QFile::copy(png, qEnvironmentVariable("KALDO_GOLDEN_PICTURES") + QLatin1Char('/') +
                                 QString::fromLatin1(c.arquivo) + QStringLiteral(".png"));
    }
}

}  // namespace
