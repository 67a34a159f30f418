// The virtual label printer (printer-sim): jobs kept and numbered, the test modes as
// a sender sees them, and the label pictures of --preview.
#include "printer_fixture.h"

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

using namespace printertest;
using testsupport::VirtualPrinter;

namespace {

// A plain TCP sender, as a station or a spooler backend would be.
class Remetente {
public:
    // The result of connect is kept rather than asserted, because one of the test modes is
    // expected to refuse. errno is read in the same expression, before another call can overwrite
    // it.
    explicit Remetente(quint16 port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connectError = ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 0 : errno;
    }
    ~Remetente() { ::close(m_fd); }
    int connectError() const { return m_connectError; }
    // Sends what it can within timeoutMs; the number of bytes taken.
    qint64 send(const QByteArray& data, int timeoutMs = 2000) {
        qint64 sent = 0;
        // timeoutMs limits each wait for room, not the whole transfer, so a slow but steady reader
        // can keep this loop going longer. Empty data returns 0 without waiting.
        while (sent < data.size()) {
            pollfd p{m_fd, POLLOUT, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                break;
            // POLLOUT only promises some room. Without MSG_DONTWAIT a large send would block until
            // the peer took everything, and the time-out would never apply. MSG_NOSIGNAL turns a
            // write to a closed connection into an error instead of a SIGPIPE that ends the test
            // process.
            const ssize_t n = ::send(m_fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0)
                break;
            sent += n;
        }
        return sent;
    }
    // Closes only the sending half: the printer sees the end of the data, while waitForClose can
    // still receive on the same socket.
    void endOfJob() { ::shutdown(m_fd, SHUT_WR); }
    // 0 when the printer closed its side, else the error (ETIMEDOUT when it did not).
    int waitForClose(int timeoutMs = 5000) {
        pollfd p{m_fd, POLLIN, 0};
        // poll also wakes for a reset or hang-up, though only POLLIN is asked for, so those reach
        // the recv below. A failed poll is reported as a time-out too.
        if (::poll(&p, 1, timeoutMs) <= 0)
            return ETIMEDOUT;
        char c;
        const ssize_t n = ::recv(m_fd, &c, 1, 0);
        // End of stream gives 0 and a reset gives its errno. A byte from the printer counts as
        // EPROTO, since the callers expect a close and no answer.
        return n == 0 ? 0 : (n < 0 ? errno : EPROTO);
    }

private:
    // Owned by this object and closed in its destructor. A copy would close the same descriptor
    // twice, so keep senders as locals.
    int m_fd = -1;
    int m_connectError = 0;
};

// A missing index gives an empty list, because readFile returns no bytes for it. Skipping empty
// parts drops the piece after the last line end, so the size is the number of entries.
QStringList indexLines(const QString& folder) {
    return QString::fromUtf8(readFile(folder + QStringLiteral("/index.txt"))).split('\n', Qt::SkipEmptyParts);
}

// Counts pixels darker than mid-grey, which tolerates smoothed edges. A null image has no rows and
// gives 0, so check that a picture loaded before trusting a zero.
int darkPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                ++n;
    return n;
}

TEST(PrinterSim, KeepsEachConnectionAsANumberedJobBeforeClosing) {
    VirtualPrinter printer;
    // The second job starts with a NUL, so its length is given: three binary bytes plus " raw"
    // make 7. Without it the array would end at the NUL and be empty.
    const QByteArray jobs[] = {QByteArrayLiteral("^XA^FDum^FS^XZ\r\n"), QByteArray("\x00\xFF\xE7 raw", 7)};
    for (int i = 0; i < 2; ++i) {
        Remetente r(printer.port());
        ASSERT_EQ(r.connectError(), 0);
        ASSERT_EQ(r.send(jobs[i]), jobs[i].size());
        r.endOfJob();
        ASSERT_EQ(r.waitForClose(), 0);
        // Closed only once stored.
        const QString file = printer.folder() + QStringLiteral("/job-%1.zpl").arg(i + 1, 6, 10, QLatin1Char('0'));
        EXPECT_EQ(str(readFile(file)), str(jobs[i]));
    }
    // A connection without data is no job.
    {
        Remetente r(printer.port());
        r.endOfJob();
        EXPECT_EQ(r.waitForClose(), 0);
    }
    EXPECT_FALSE(printer.waitLine(QStringLiteral("connection from ")).isEmpty());
    EXPECT_EQ(printer.jobCount(), 2);
    const QStringList index = indexLines(printer.folder());
    ASSERT_EQ(index.size(), 2);
    // Tab-separated time, sender, byte count and file name; the last two are captured. The closing
    // anchor rejects a further field, such as the "reset" mark of a broken job.
    static const QRegularExpression linha(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT[0-9:.]+\\t127\\.0\\.0\\.1:\\d+\\t(\\d+)\\t(job-\\d{6}\\.zpl)$"));
    for (int i = 0; i < 2; ++i) {
        const auto m = linha.match(index[i]);
        ASSERT_TRUE(m.hasMatch()) << index[i].toStdString();
        EXPECT_EQ(m.captured(1).toInt(), jobs[i].size());
        EXPECT_EQ(m.captured(2), QStringLiteral("job-%1.zpl").arg(i + 1, 6, 10, QLatin1Char('0')));
    }

    // Started again on the same folder, the numbers go on.
    VirtualPrinter again({QStringLiteral("--dir"), printer.folder()});
    Remetente r(again.port());
    r.send("^XA^XZ");
    r.endOfJob();
    EXPECT_EQ(r.waitForClose(), 0);
    // Two jobs are already in the folder and the empty connection used no number, so this one is
    // 3.
    EXPECT_TRUE(again.waitLine(QStringLiteral("job 3: 6 bytes from 127.0.0.1:")).contains(QLatin1String("job-000003.zpl")));
}

TEST(PrinterSim, TestModesAsTheSenderSeesThem) {
    {
        VirtualPrinter refuse({QStringLiteral("--refuse")});
        Remetente r(refuse.port());
        EXPECT_EQ(r.connectError(), ECONNREFUSED);
    }
    {
        VirtualPrinter reset({QStringLiteral("--reset-after"), QStringLiteral("5")});
        Remetente r(reset.port());
        ASSERT_EQ(r.connectError(), 0);
        r.send("0123456789");
        EXPECT_EQ(r.waitForClose(), ECONNRESET);
        // Of the ten bytes sent, the first five are kept as a job despite the reset.
        EXPECT_EQ(str(reset.nextJob()), "01234");
        const QStringList index = indexLines(reset.folder());
        ASSERT_EQ(index.size(), 1);
        EXPECT_TRUE(index[0].endsWith(QLatin1String("\treset"))) << index[0].toStdString();
    }
    {
        VirtualPrinter stopped({QStringLiteral("--stop-reading")});
        Remetente r(stopped.port());
        ASSERT_EQ(r.connectError(), 0);
        // 16 MiB is meant to exceed what the socket buffers hold, so that the sender stalls when
        // nobody reads.
        const QByteArray big(16 * 1024 * 1024, 'x');
        EXPECT_LT(r.send(big, 300), big.size());
        r.endOfJob();
        EXPECT_EQ(r.waitForClose(300), ETIMEDOUT);
        EXPECT_EQ(stopped.jobCount(), 0);
    }
}

TEST(PrinterSim, PreviewDrawsEachLabelOfAJob) {
    VirtualPrinter printer({QStringLiteral("--preview")});
    // A box label as the station prints it, a label the renderer cannot draw (bad
    // graphic data), and a small label with its own size.
    const QByteArray caixa = QByteArrayLiteral(
        "^XA^CI28^PW800^LL600^LH0,0"
        "^FO40,30^A0N,50,50^FDCox\xC3\xA3o mole^FS"
        "^FO40,100^A0N,30,30^FDPeso l\xC3\xADquido: 12,345 kg^FS"
        "^FO40,150^A0N,30,30^FDLote 4711  Val. 31/12/2026^FS"
        "^FO40,230^BY3^BCN,150,Y,N,N^FD7891234567895^FS"
        "^XZ");
    const QByteArray ruim = QByteArrayLiteral("^XA^FO50,50^GFA,10,10,1,ZZZZ^FS^XZ");
    const QByteArray pequena = QByteArrayLiteral("^XA^PW400^LL200^FO20,20^A0N,40,40^FDTerceira^FS^XZ");
    Remetente r(printer.port());
    // The extra 4 bytes are the two CR LF pairs between the three labels.
    ASSERT_EQ(r.send(caixa + "\r\n" + ruim + "\r\n" + pequena), caixa.size() + ruim.size() + pequena.size() + 4);
    r.endOfJob();
    ASSERT_EQ(r.waitForClose(), 0);

    const QString base = printer.folder() + QStringLiteral("/job-000001");
    const QStringList linhas = printer.linesUntil(QStringLiteral("previews of job 1 done"), 60000);
    // Expected are the job line, one line for each of the three labels, and the closing line. This
    // must be an ASSERT, since the checks below index into the list.
    ASSERT_EQ(linhas.size(), 5) << linhas.join('\n').toStdString();
    EXPECT_TRUE(linhas[0].startsWith(QLatin1String("job 1: ")));
    EXPECT_EQ(linhas[1], QStringLiteral("picture ") + base + QStringLiteral("-1.png"));
    EXPECT_TRUE(linhas[2].startsWith(QLatin1String("no picture for job 1 label 2: "))) << linhas[2].toStdString();
    // The failed label keeps its number: the third picture is -3, not -2, and drawing goes on
    // after the failure.
    EXPECT_EQ(linhas[3], QStringLiteral("picture ") + base + QStringLiteral("-3.png"));

    const QImage primeira(base + QStringLiteral("-1.png"));
    ASSERT_FALSE(primeira.isNull());
    EXPECT_EQ(primeira.size(), QSize(800, 600));
    // Text and a barcode: a good part of the label is dark, and only where drawn.
    EXPECT_GT(darkPixels(primeira), 5000);
    // The lowest element is the barcode, which starts at row 230 and is 150 high, ending at 380.
    // Rows 500 to 599 must therefore be blank.
    EXPECT_EQ(darkPixels(primeira.copy(0, 500, 800, 100)), 0);
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("-2.png")));
    const QImage terceira(base + QStringLiteral("-3.png"));
    // A picture that failed to load has size 0 x 0, so this check catches a missing file as well.
    EXPECT_EQ(terceira.size(), QSize(400, 200));
    EXPECT_GT(darkPixels(terceira), 100);
    // The job itself is kept whole.
    EXPECT_EQ(readFile(base + QStringLiteral(".zpl")).size(), caixa.size() + ruim.size() + pequena.size() + 4);

    // A job without labels gets no pictures.
    Remetente texto(printer.port());
    texto.send("plain text\r\n");
    texto.endOfJob();
    ASSERT_EQ(texto.waitForClose(), 0);
    // Waiting for the closing line comes first; otherwise the missing picture could simply be one
    // not drawn yet.
    EXPECT_EQ(printer.waitLine(QStringLiteral("previews of job "), 60000), QStringLiteral("previews of job 2 done"));
    EXPECT_FALSE(QFileInfo::exists(printer.folder() + QStringLiteral("/job-000002-1.png")));
}

}  // namespace
