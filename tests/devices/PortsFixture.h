#pragma once

// Shared pieces of the port tests: a prompter that records every message, a private
// temporary folder (PORT.INI lands there) and COM names that map to nothing unless
// a test points them at a pseudo-terminal.
#include "core/Prompt.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace portstest {

struct Message {
    QString text;
    core::MsgIcon icon;
    QString caption;
};

class RecordingPrompter : public core::Prompter {
public:
    core::MsgResult message(const QString& text, core::MsgIcon icon, core::MsgButtons, const QString& caption) override {
        messages.append({text, icon, caption});
        return core::MsgResult::Ok;
    }
    QStringList texts() const {
        QStringList t;
        for (const auto& m : messages)
            t << m.text;
        return t;
    }
    QList<Message> messages;
};

class PortsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        qputenv("KALDO_COM_PATTERN", QByteArray("/nonexistent/kaldo-com{n}"));
        for (int n = 1; n <= 20; ++n)
            qunsetenv(QByteArray("KALDO_COM") + QByteArray::number(n));
        core::setPrompter(&prompter);
    }
    void TearDown() override {
        core::setPrompter(nullptr);
        qputenv("TMPDIR", oldTmp);
        qunsetenv("KALDO_COM_PATTERN");
        for (int n = 1; n <= 20; ++n)
            qunsetenv(QByteArray("KALDO_COM") + QByteArray::number(n));
    }
    static void mapCom(int n, const QString& path) {
        qputenv(QByteArray("KALDO_COM") + QByteArray::number(n), path.toLocal8Bit());
    }
    QString iniPath() const { return QDir(tmp.path()).filePath("QUIVERNA/PORT.INI"); }

    QTemporaryDir tmp;
    QByteArray oldTmp;
    RecordingPrompter prompter;
};

}  // namespace portstest
