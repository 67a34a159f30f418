// Replays the fuzz corpus through the same entry the libFuzzer target uses, so the
// normal suite exercises it without clang: every file, and every prefix of it (a
// frame cut anywhere).
#include "devices/RotinaBalancaFuzz.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QString pastaCorpus() {
    const QString fonte = qEnvironmentVariable("KALDO_SOURCE_DIR");
    if (!fonte.isEmpty())
        return fonte + QStringLiteral("/fuzz/corpus");
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../fuzz/corpus");
}

}  // namespace

TEST(DecoderCorpus, EveryFileAndPrefixDecodesWithoutFault) {
    const QDir dir(pastaCorpus());
    const QStringList arquivos = dir.entryList(QDir::Files);
    ASSERT_GE(arquivos.size(), 10) << qPrintable(dir.absolutePath());
    for (const QString& nome : arquivos) {
        SCOPED_TRACE(nome.toStdString());
        QFile f(dir.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray dados = f.readAll();
        for (qsizetype n = 0; n <= dados.size(); ++n)
            EXPECT_EQ(devices::exercitaDecodificadores(reinterpret_cast<const uint8_t*>(dados.constData()), size_t(n)), 0);
    }
}
