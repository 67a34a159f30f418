// The virtual label printer keeps the graphics (~DG) it receives: it names each one,
// draws a job of graphics alone as pictures of them, and draws later labels that
// recall them (^XG) with them.
#include "printer_fixture.h"

#include <QImage>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using printertest::readFile;
using testsupport::VirtualPrinter;

// Sends one job and waits until the printer has stored it (it closes its side).
void envia(quint16 porta, const QByteArray& dados) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(porta);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::send(fd, dados.constData(), size_t(dados.size()), MSG_NOSIGNAL), dados.size());
    ::shutdown(fd, SHUT_WR);
    char c;
    EXPECT_EQ(::recv(fd, &c, 1, 0), 0);
    ::close(fd);
}

int escuros(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                ++n;
    return n;
}

// A 32 x 32 dot square, all black: 4 bytes a row, 128 bytes.
QByteArray quadrado(const char* nome) {
    return QByteArray("~DG") + nome + ",128,4," + QByteArray(256, 'F');
}

TEST(PrinterSimGrf, GraphicsAreNamedDrawnAndRecalledByLaterLabels) {
    VirtualPrinter impressora({QStringLiteral("--preview")});
    envia(impressora.port(), quadrado("R:QUADRO") + "\r\n" + quadrado("MARCA.GRF"));
    QStringList linhas = impressora.linesUntil(QStringLiteral("previews of job 1 done"), 60000);
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_TRUE(linhas.contains(QStringLiteral("graphic R:QUADRO.GRF: 128 bytes, 32 x 32 dots (job 1)")))
        << linhas.join('\n').toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("graphic R:MARCA.GRF: 128 bytes, 32 x 32 dots (job 1)")));
    const QString base = impressora.folder() + QStringLiteral("/job-000001");
    // The job is kept as it came; each graphic gets its picture, with a margin of 20 dots.
    EXPECT_EQ(readFile(base + QStringLiteral(".zpl")), quadrado("R:QUADRO") + "\r\n" + quadrado("MARCA.GRF"));
    for (const char* n : {"-1.png", "-2.png"}) {
        const QImage img(base + QLatin1String(n));
        ASSERT_FALSE(img.isNull()) << n;
        EXPECT_EQ(img.size(), QSize(72, 72));
        EXPECT_EQ(escuros(img), 32 * 32);
    }

    // A later label recalls one of them where it says.
    envia(impressora.port(), "^XA^PW200^LL100^FO100,50^XGR:QUADRO.GRF,1,1^FS^XZ");
    linhas = impressora.linesUntil(QStringLiteral("previews of job 2 done"), 60000);
    const QImage etiqueta(impressora.folder() + QStringLiteral("/job-000002-1.png"));
    ASSERT_FALSE(etiqueta.isNull()) << linhas.join('\n').toStdString();
    EXPECT_EQ(escuros(etiqueta.copy(100, 50, 32, 32)), 32 * 32);
    EXPECT_EQ(escuros(etiqueta), 32 * 32);
}

}  // namespace
