#pragma once

// Shared pieces of the printer output tests: a private spooler with two raw queues on
// two virtual printers, the worker's message step recorded, the jobs the spooler kept.
#include "labels/CupsSpooler.h"
#include "labels/ImpressoraSaida.h"
#include "labels/PrinterStatusBoard.h"

#include "support/PrivateCups.h"
#include "support/VirtualPrinter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace printertest {

// What the worker's message step was asked to show.
struct Mensagem {
    QString texto;
    int fonte = 0;
    bool som = false;
    bool operator==(const Mensagem&) const = default;
};

inline void PrintTo(const Mensagem& m, std::ostream* os) {
    *os << '"' << m.texto.toStdString() << "\" (" << m.fonte << (m.som ? ", sound)" : ")");
}

struct Mensagens {
    QList<Mensagem> lista;
    labels::MensagemOperador passo() {
        return [this](const QString& t, int f, bool s) { lista.append({t, f, s}); };
    }
};

// A job the spooler kept: its title and document format.
struct JobInfo {
    int id = 0;
    QString queue;
    QString title;
    QString format;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
};

// The newest job of the spooler named by CUPS_SERVER.
inline JobInfo lastJob() {
    JobInfo info;
    cupsSetServer(nullptr);
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
    if (!http)
        return info;
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < n; ++i) {
        if (jobs[i].id > info.id) {
            info.id = jobs[i].id;
            info.queue = QString::fromUtf8(jobs[i].dest);
            info.title = QString::fromUtf8(jobs[i].title);
            info.format = QString::fromUtf8(jobs[i].format);
            info.state = jobs[i].state;
        }
    }
    cupsFreeJobs(n, jobs);
    httpClose(http);
    return info;
}

// Byte strings compared as std::string: a failure prints them readably.
inline std::string str(const QByteArray& b) { return b.toStdString(); }
inline std::string str(const QString& s) { return s.toStdString(); }
inline std::string str(const std::optional<QByteArray>& b) { return b ? b->toStdString() : std::string("<no job>"); }

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// One spooler for the suite: queue "ESCRITORIO" (the default) on one virtual printer,
// "ZEBRA-GENERIC-1" on another. Every test starts with the default as the current
// printer, short printer time-outs and a private current folder.
class SpoolerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        try {
            escritorio = new testsupport::VirtualPrinter();
            zebra = new testsupport::VirtualPrinter();
            cups = new testsupport::PrivateCups();
            cups->addRawQueue(QStringLiteral("ZEBRA-GENERIC-1"), QStringLiteral("socket://127.0.0.1:%1").arg(zebra->port()));
            cups->addRawQueue(QStringLiteral("ESCRITORIO"), QStringLiteral("socket://127.0.0.1:%1").arg(escritorio->port()));
            cups->setDefault(QStringLiteral("ESCRITORIO"));
        } catch (const std::exception& e) {
            setupError = e.what();
        }
    }
    static void TearDownTestSuite() {
        delete cups;
        delete zebra;
        delete escritorio;
        cups = nullptr;
        zebra = escritorio = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(setupError.empty()) << setupError;
        ASSERT_TRUE(tmp.isValid());
        oldCwd = QDir::currentPath();
        QDir::setCurrent(tmp.path());
        qputenv("KALDO_PRINTER_CONNECT_MS", "2000");
        qputenv("KALDO_PRINTER_WRITE_MS", "2000");
        labels::spooler::setCurrentPrinter({});
        // Every printer of a test is new to the process, whatever port it got.
        labels::printerStatusBoard().clear();
    }
    void TearDown() override {
        QDir::setCurrent(oldCwd);
        qunsetenv("KALDO_PRINTER_CONNECT_MS");
        qunsetenv("KALDO_PRINTER_WRITE_MS");
        labels::spooler::setCurrentPrinter({});
    }
    QString path(const QString& name) const { return tmp.filePath(name); }

    static inline std::string setupError;
    static inline testsupport::PrivateCups* cups = nullptr;
    static inline testsupport::VirtualPrinter* escritorio = nullptr;
    static inline testsupport::VirtualPrinter* zebra = nullptr;
    QTemporaryDir tmp;
    QString oldCwd;
    Mensagens msgs;
};

}  // namespace printertest
