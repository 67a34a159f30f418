// The station's printer light: green while the network printer is ready, red with the
// state as its tip, grey for a port without status; it follows each label and asks the
// printer by itself while no label is printed, never while the print lock is taken.
#include "printer_fixture.h"

#include "labels/PrintLock.h"
#include "labels/PrinterReadiness.h"
#include "labels/PrinterStatusWatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

using namespace labels;
using namespace printertest;
using testsupport::VirtualPrinter;
using Light = PrinterStatusWatch::Light;

namespace {

class PrinterLight : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("KALDO_PRINTER_LIGHT_MS", "300");
        qputenv("KALDO_PRINTER_STATUS_MS", "200");
        printerStatusBoard().clear();
    }
    void TearDown() override {
        qunsetenv("KALDO_PRINTER_LIGHT_MS");
        qunsetenv("KALDO_PRINTER_STATUS_MS");
    }
    // Runs the screen thread's loop until the light shows `light` (and the tip, when
    // given) or the time is up; true when it did.
    static bool showsWithin(const PrinterStatusWatch& w, Light light, const QString& tip = {}, int ms = 3000) {
        QDeadlineTimer t(ms);
        while (!t.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (w.light() == light && (tip.isEmpty() || w.tip() == tip))
                return true;
        }
        return false;
    }
};

TEST_F(PrinterLight, FollowsEachStateOfTheNetworkPrinter) {
    VirtualPrinter impressora;
    PrinterStatusWatch luz(impressora.portName());
    int mudancas = 0;
    QObject::connect(&luz, &PrinterStatusWatch::changed, [&] { ++mudancas; });
    EXPECT_TRUE(showsWithin(luz, Light::Green, QStringLiteral("Impressora pronta")));
    struct {
        const char* comando;
        Light luz;
        const char* dica;
    } passos[] = {
        {"pause", Light::Red, "Impressora em pausa"},
        {"ready", Light::Green, "Impressora pronta"},
        {"head-open", Light::Red, "Impressora não responde"},
        {"paper-out", Light::Red, "Impressora não responde"},
        {"ready", Light::Green, "Impressora pronta"},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p.comando);
        impressora.control(QString::fromLatin1(p.comando));
        EXPECT_TRUE(showsWithin(luz, p.luz, QString::fromUtf8(p.dica))) << str(luz.tip());
    }
    EXPECT_GE(mudancas, 5);
}

TEST_F(PrinterLight, FollowsTheLabelsAtOnceAndWaitsForThePrintLock) {
    qputenv("KALDO_PRINTER_LIGHT_MS", "60000");
    VirtualPrinter impressora;
    PrinterStatusWatch luz(impressora.portName());
    ASSERT_TRUE(showsWithin(luz, Light::Green));
    // A label's own status query moves the light; the light does not ask meanwhile.
    impressora.control(QStringLiteral("pause"));
    EXPECT_FALSE(showsWithin(luz, Light::Red, {}, 600));
    PrinterReadiness::check(impressora.portName(), PrinterTimeouts::fromSettings());
    EXPECT_TRUE(showsWithin(luz, Light::Red, QStringLiteral("Impressora em pausa"), 1000));

    // A worker holds the print lock: the light keeps what it knows.
    qputenv("KALDO_PRINTER_LIGHT_MS", "200");
    PrinterStatusWatch outra(impressora.portName());
    const PrintLock::Ticket t = printLock().takeTicket();
    printLock().acquire(t);
    impressora.control(QStringLiteral("ready"));
    EXPECT_FALSE(showsWithin(outra, Light::Green, {}, 800));
    printLock().release(t);
    EXPECT_TRUE(showsWithin(outra, Light::Green));
}

TEST_F(PrinterLight, GreyWithoutStatus) {
    QTemporaryDir tmp;
    for (const QString& porta : {tmp.filePath(QStringLiteral("saida.prn")), QStringLiteral("LPT1"), QStringLiteral("GENERIC")}) {
        PrinterStatusWatch luz(porta);
        EXPECT_FALSE(showsWithin(luz, Light::Green, {}, 400));
        EXPECT_EQ(luz.light(), Light::Grey);
        EXPECT_EQ(str(luz.tip()), "Impressora sem informação de estado");
    }
    VirtualPrinter antiga({QStringLiteral("--no-status")});
    PrinterStatusWatch luz(antiga.portName());
    EXPECT_FALSE(showsWithin(luz, Light::Green, {}, 800));
    EXPECT_EQ(luz.light(), Light::Grey);
    EXPECT_EQ(printerStatusBoard().support(antiga.portName()), PrinterStatusBoard::Support::Silent);
}

}  // namespace
